// show_imaging_settings [julie|cdr]: shows the window "Configuração de ligação a Raio X" on a sample LM.ini, for a
// look.
#include "imaging/ImagingLinkSettings.h"
#include "platform/IniFile.h"
#include "platform/widgets/WidgetDialogs.h"
#include "tests/support/WidgetLookup.h"

#include <QApplication>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    // The temporary folder, and the LM.ini in it, are removed when main returns.
    QTemporaryDir work;
    const QString ini = work.filePath(u"LM.ini"_s);
    platform::IniFile sample(ini);
    sample.writeString(u"JULIE"_s, u"Executavel"_s, u"c:\\programas\\julie\\mj.exe"_s);
    sample.writeString(u"CDR"_s, u"Versao"_s, u"1"_s);
    sample.writeString(u"CDR"_s, u"Executavel"_s, u"/opt/cdr/obj"_s);
    sample.writeString(u"CDR"_s, u"Imagens"_s, u"/srv/radiografias"_s);
    platform::WidgetDialogs dialogs;
    // The lambda copies the ini path, so each call opens a new IniFile on the same sample; a null
    // window ends the tool with 1.
    auto* window = imaging::ImagingLinkSettings::open(
        dialogs, [ini] { return std::make_unique<platform::IniFile>(ini); }, nullptr);
    if (!window)
        return 1;
    // value(1) is empty when no argument is given, so only "julie" opens the Julie page; "cdr" or
    // nothing leaves the window's first page.
    if (application.arguments().value(1) == u"julie"_s)
        widget<QTabWidget>(window, u"pages"_s)->setCurrentIndex(imaging::ImagingLinkSettings::PageJulie);
    window->move(40, 40);
    return QApplication::exec();
}
