// grab_schedule DATABASE_DIR OUT_DIR: saves pictures of page 7, the agenda and the task manager on a demo practice.
#include "app/KlvApplication.h"
#include "app/MainWindow.h"
#include "app/TabbedNotebook.h"
#include "app/pages/AccountPage.h"
#include "controls/DBLookupComboBox.h"
#include "data/DataModule.h"
#include "engine/Connection.h"
#include "platform/HelpViewer.h"
#include "platform/Links.h"
#include "platform/RecordingImagingTransport.h"
#include "platform/ScriptedDialogs.h"
#include "platform/Sound.h"
#include "platform/SystemClock.h"
#include "schedule/Agenda.h"
#include "schedule/TaskManager.h"
#include "tests/support/WidgetLookup.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

void save(QWidget* widget, const QString& path)
{
    // Handles pending layout and paint events first, so the picture shows the widget's current
    // state.
    QCoreApplication::processEvents();
    const bool saved = widget->grab().save(path);
    // Prints one "saved" or "FAILED" line per picture. A failed save does not stop the run.
    std::printf("%s %s\n", saved ? "saved" : "FAILED", qPrintable(path));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // Sets the Portuguese locale before any page is built, so numbers and dates in the pictures
    // use its marks.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal));
    // Exits with 2 on missing arguments and 1 when start-up fails. Otherwise it exits with 0, even
    // after a failed save.
    if (argc < 3) {
        std::fprintf(stderr, "grab_schedule DATABASE_DIR OUT_DIR\n");
        return 2;
    }
    // Points the database alias at the directory given as the first argument.
    engine::Aliases::define(u"Vizoviv2"_s, QString::fromLocal8Bit(argv[1]));
    const QString out = QString::fromLocal8Bit(argv[2]);

    platform::ScriptedDialogs dialogs;
    platform::SystemClock clock;
    platform::RecordingLinks links;
    platform::RecordingHelpViewer help;
    platform::RecordingSound sound;
    platform::RecordingImagingTransport imaging;
    // Gives the application scripted dialogs, the system clock, and recording links, help, sound
    // and imaging. The dialogs object is scripted further down with answerInput.
    app::KlvApplication klv({dialogs, clock, links, help, sound, imaging});
    if (!klv.startUp(false))
        return 1;
    app::MainWindow& main = klv.mainWindow();
    main.show();
    widget<app::TabbedNotebook>(&main, u"notebook"_s)->setCurrentIndex(app::MainWindow::PageFact);
    // Steps forward at most 40 records until the account page totals at least 3 lines. If no such
    // patient is found by then, it saves the record it stopped on.
    for (int i = 0; i < 40 && widget<app::pages::AccountPage>(&main, u"AccountPage"_s)->totals().lines < 3; ++i)
        main.navigate(controls::DBNavigator::Button::Next);
    save(&main, out + u"/account.png"_s);

    schedule::Agenda& agenda = klv.agenda();
    agenda.show();
    // Types the password and presses Return in the agenda's password field before its list is
    // read.
    QTest::keyClicks(widget<QLineEdit>(&agenda, u"passwordEdit"_s), u"1234"_s);
    QTest::keyClick(widget<QLineEdit>(&agenda, u"passwordEdit"_s), Qt::Key_Return);
    if (auto* list = widget<QListWidget>(&agenda, u"appointmentsList"_s); list->count() > 0)
        list->setCurrentRow(1);
    save(&agenda, out + u"/agenda.png"_s);

    schedule::TaskManager* tasks = klv.taskManager();
    data::DataModule& dm = klv.dataModule();
    const QDate today = clock.today();
    // Each tuple is a day offset from today, an hour, a subject and a state: -2 is two days before
    // today.
    const QList<std::tuple<int, QTime, QString, QString>> rows{
        {0, QTime(9, 30), u"Ligar ao laboratório"_s, u"Activo"_s},
        {0, QTime(13, 0), u"Rever orçamento da Sra. Costa"_s, u"Em Espera..."_s},
        {1, QTime(10, 0), u"Encomendar alginato"_s, u"A Decorrer..."_s},
        {-2, QTime(18, 0), u"Reunião de equipa"_s, u"Completo"_s}};
    // Inserts the tasks straight into Tarefa.DB for doctor 1 with Aviso set, before the task
    // manager is shown.
    for (const auto& [offset, hour, subject, state] : rows)
        dm.database().execute(
            u"insert into \"Tarefa.DB\" (Medico, Dia, Hora, Assunto, Estado, Aviso) values (1, :d, :h, :a, :e, :w)"_s,
            {today.addDays(offset), hour, subject, state, true});
    tasks->show();
    // Queues "1234" as the answer to the next input dialog, so the prompt raised by choosing a
    // doctor is answered.
    dialogs.answerInput(u"1234"_s);
    auto* doctorBox = widget<QComboBox>(tasks, u"doctorBox"_s);
    doctorBox->showPopup();
    QAbstractItemView* view = doctorBox->view();
    // Clicks the centre of the popup's first row, choosing the first doctor as a user click would.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(0, 0)).center());
    QCoreApplication::processEvents();
    save(tasks, out + u"/tasks.png"_s);
    return 0;
}
