// grab_pages DIR: saves pictures of the record pages, the search windows and the clinic window, filled with sample
// rows.
#include "app/pages/AdditionalPage.h"
#include "app/pages/ClinicalHistoryPage.h"
#include "app/pages/DentitionPicture.h"
#include "app/pages/PatientPage.h"
#include "app/pages/ProsthesisPage.h"
#include "controls/DBEdit.h"
#include "controls/DataSource.h"
#include "data/DataModule.h"
#include "platform/FakeClock.h"
#include "platform/ScriptedDialogs.h"
#include "search/AdvancedSearch.h"
#include "search/QuickSearch.h"
#include "search/UpperCaseEdit.h"
#include "settings/ClinicSettings.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/WidgetLookup.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// The widget is shown and events are processed, so its layout and paints are done before the grab.
// A failed save is printed but does not stop the remaining pictures.
void save(QWidget* widget, const QString& path)
{
    widget->show();
    QCoreApplication::processEvents();
    const bool saved = widget->grab().save(path);
    std::printf("%s %s\n", saved ? "saved" : "FAILED", qPrintable(path));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal));
    // Without an argument the pictures go to the current directory.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(folder);

    TestDatabase db;
    // This patient's number keys the treatments and the prosthesis row below, and its many filled
    // columns fill the record pages.
    const int ana = db.addPatient(u"ANA MARIA SILVA"_s, {{u"MORADA"_s, u"RUA DAS FLORES, 12"_s},
                                                         {u"CPOSTAL"_s, u"1000100"_s},
                                                         {u"CIDADE"_s, u"LISBOA"_s},
                                                         {u"DNASC"_s, QDateTime(QDate(1980, 5, 2), QTime())},
                                                         {u"IDADE"_s, 45},
                                                         {u"SEXO"_s, u"F"_s},
                                                         {u"ESTADO"_s, u"CASADO"_s},
                                                         {u"TELEF"_s, u"213456789"_s},
                                                         {u"R1"_s, u"True"_s},
                                                         {u"R15"_s, u"B"_s},
                                                         {u"PA"_s, u"NORMAL"_s},
                                                         {u"OUTROS"_s, u"Alergia ao látex."_s}});
    // Further names let both searches list several matches for "MA" and "SIL".
    for (const QString& name :
         {u"SILVIO COSTA"_s, u"JOSE SILVESTRE"_s, u"MANUEL MATOS"_s, u"MARIA SOUSA"_s, u"RUI PEREIRA"_s})
        db.addPatient(name);
    // Each of the seven teeth gets the same treatment and the same last argument.
    for (const QString& tooth : {u"11"_s, u"16"_s, u"26"_s, u"36"_s, u"46"_s, u"41"_s, u"28"_s})
        db.addTreatment(ana, tooth, u"PRÓTESE"_s, {}, 12632256);
    // The PROTESE row points to the patient through NFPROT and fills notes for two teeth.
    db.insert(u"PROTESE"_s, {{u"NFPROT"_s, ana}, {u"D11"_s, u"Coroa cerâmica"_s}, {u"D46"_s, u"Ponte 45-47"_s}});
    db.insert(u"MATERAIS"_s, {{u"REF"_s, u"ALG-01"_s},
                              {u"NOME"_s, u"Alginato"_s},
                              {u"CUSTO"_s, 12},
                              {u"CUSTO_UNID"_s, u"Embalagem"_s},
                              {u"NUMMAT"_s, 1}});
    db.insert(u"CONVENCAO"_s, {{u"SIGLA"_s, u"ADSE"_s}});
    db.addDoctor(u"DRA. HELENA COSTA"_s);
    // The logo is drawn into the database directory, and its path is stored in EMPRESA below for
    // the clinic window.
    const QString logo = QDir(db.directory()).filePath(u"logo.png"_s);
    {
        QImage picture(240, 220, QImage::Format_RGB32);
        picture.fill(QColor(0x20, 0x60, 0xA0));
        QPainter painter(&picture);
        painter.setPen(Qt::white);
        painter.setFont(QFont(u"DejaVu Sans"_s, 40, QFont::Bold));
        painter.drawText(picture.rect(), Qt::AlignCenter, u"KLV"_s);
        // The painter is ended before the image is saved, so the text is already drawn.
        painter.end();
        picture.save(logo);
    }
    db.insert(u"EMPRESA"_s, {{u"NOMEE"_s, u"Clínica Dentária Sorriso"_s},
                             {u"MORADAE"_s, u"Av. da Liberdade, 100"_s},
                             {u"CPE"_s, u"1250145"_s},
                             {u"LOCALE"_s, u"LISBOA"_s},
                             {u"LOGOTE"_s, logo}});

    platform::ScriptedDialogs dialogs;
    platform::FakeClock clock(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
    // The module is built only after every row above exists.
    data::DataModule module(dialogs, clock);
    // One data source for patients is shared by all four pages, so they show the same record; the
    // additional page also gets the materials source.
    controls::DataSource patients(&module.patients);
    controls::DataSource materials(&module.materials);

    app::pages::PatientPage page0(module, &patients);
    page0.resize(880, 520);
    save(&page0, folder + u"/page0_ficha.png"_s);
    app::pages::ClinicalHistoryPage page1(module, &patients);
    page1.resize(880, 520);
    save(&page1, folder + u"/page1_historia.png"_s);
    app::pages::ProsthesisPage page2(module, &patients);
    page2.resize(880, 520);
    // The marks are drawn before the grab, and the marked dentition image is taken from this page
    // below.
    page2.drawProsthesisMarks();
    save(&page2, folder + u"/page2_proteses.png"_s);
    app::pages::AdditionalPage page3(module, &patients, &materials);
    page3.resize(880, 520);
    save(&page3, folder + u"/page3_adicional.png"_s);
    // The clean picture is scaled three times, keeping its proportions; the marked one uses
    // scaled's default, which ignores them.
    app::pages::DentitionPicture::cleanPicture()
        .scaled(243 * 3, 262 * 3, Qt::KeepAspectRatio, Qt::SmoothTransformation)
        .save(folder + u"/dentition_x3.png"_s);
    widget<app::pages::DentitionPicture>(&page2, u"dentitionPicture"_s)
        ->image()
        .scaled(243 * 3, 262 * 3)
        .save(folder + u"/dentition_marked_x3.png"_s);

    // The searches get empty callbacks, since nothing is chosen in them here.
    search::QuickSearch quick(module, [] {});
    quick.show();
    // Typing into the name box makes the search list the matching patients before the picture is
    // taken.
    QTest::keyClicks(widget<QLineEdit>(&quick, u"nameBox"_s), u"MA"_s);
    save(&quick, folder + u"/search_quick.png"_s);
    search::AdvancedSearch advanced(module, [] {});
    advanced.show();
    QTest::keyClicks(widget<QLineEdit>(&advanced, u"nameBox"_s), u"SIL"_s);
    save(&advanced, folder + u"/search_advanced.png"_s);

    settings::ClinicSettings clinic(module);
    clinic.show();
    // The activation event is sent directly rather than left to the window system to deliver.
    QEvent activation(QEvent::WindowActivate);
    QApplication::sendEvent(&clinic, &activation);
    // Focus is put on the NOMEE edit, so the picture shows it focused.
    widget<QWidget>(&clinic, u"DBEdit_NOMEE"_s)->setFocus();
    save(&clinic, folder + u"/settings_empresa.png"_s);
    return 0;
}
