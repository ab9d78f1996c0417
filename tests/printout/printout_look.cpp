// printout_look DIR OUT: not a test; grabs the printout window and the preview of a job to PNG files
// in OUT, for looking at them (the patient is the first of the database in DIR).
#include "chart/ChartWindows.h"
#include "data/DataModule.h"
#include "engine/Connection.h"
#include "platform/ScriptedDialogs.h"
#include "platform/Sound.h"
#include "platform/SystemClock.h"
#include "printing/ReportPreview.h"
#include "printout/PrintoutWindow.h"

#include <QApplication>
#include <QDir>
#include <QScrollArea>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal));
    if (argc != 3)
        return 2;
    engine::Aliases::define(QStringLiteral("Vizoviv2"), QDir(QString::fromLocal8Bit(argv[1])).absolutePath());
    const QDir out(QString::fromLocal8Bit(argv[2]));
    platform::ScriptedDialogs dialogs;
    platform::SystemClock clock;
    platform::RecordingSound sound;
    data::DataModule dm(dialogs, clock);
    chart::ChartWindows charts(dm, sound);
    printout::PrintoutWindow window(dm, charts);
    window.show();
    QApplication::processEvents();
    window.grab().save(out.filePath(QStringLiteral("printout-window.png")));
    window.setItemIndex(printout::PrintoutWindow::IdentDentPT);
    const printing::Document job = window.printJob();
    printing::ReportPreview preview(job, dialogs);
    preview.show();
    QApplication::processEvents();
    preview.grab().save(out.filePath(QStringLiteral("preview.png")));
    return 0;
}
