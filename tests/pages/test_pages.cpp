// Tests of the patient record pages: sex guess, age, looks, questionnaire, prosthesis notes and dots, materials.
#include "app/pages/AdditionalPage.h"
#include "app/pages/ClinicalHistoryPage.h"
#include "app/pages/DentitionPicture.h"
#include "app/pages/PageWidgets.h"
#include "app/pages/PatientPage.h"
#include "app/pages/ProsthesisPage.h"
#include "controls/Colors.h"
#include "controls/DBCheckBox.h"
#include "controls/DBComboBox.h"
#include "controls/DBLookupComboBox.h"
#include "controls/DBRadioGroup.h"
#include "controls/DataSource.h"
#include "data/DataModule.h"
#include "platform/FakeClock.h"
#include "platform/ScriptedDialogs.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/WidgetLookup.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QtTest>

using namespace Qt::StringLiterals;
using app::pages::DentitionPicture;
using app::pages::PageEdit;

namespace {

// The colour value that every prosthesis row below is added with; the restoration row uses 255
// instead and must produce no dot.
constexpr qint32 ProsthesisColour = 12632256;

// A data module over a test database, the patient and materials sources, and a window to hold a page.
struct Fixture {
    // Tests add their rows here before start(), so the data module built there reads them from its
    // first query.
    TestDatabase db;
    platform::ScriptedDialogs dialogs;
    // A fixed clock keeps computed ages predictable; ageOnEnteringTheBox moves it with setNow
    // before start().
    platform::FakeClock clock{QDateTime(QDate(2026, 3, 20), QTime(10, 0))};
    // Made in start() rather than in the constructor, so the database can be filled first.
    std::unique_ptr<data::DataModule> module;
    std::unique_ptr<QWidget> window;
    // Both sources are parented to the window, so the window owns them; they stay null until
    // start() runs.
    controls::DataSource* patients = nullptr;
    controls::DataSource* materials = nullptr;

    // Builds the module over the scripted dialogs and fake clock, then a window with a vertical
    // layout and one data source for patients and one for materials; show() later adds pages to
    // that layout.
    data::DataModule& start()
    {
        module = std::make_unique<data::DataModule>(dialogs, clock);
        window = std::make_unique<QWidget>();
        window->resize(900, 600);
        // The layout installs itself on the window through its parent argument; show() reaches it
        // with window->layout().
        new QVBoxLayout(window.get());
        patients = new controls::DataSource(&module->patients, window.get());
        materials = new controls::DataSource(&module->materials, window.get());
        for (controls::DataSource* source : {patients, materials})
            source->setErrorReporter([this](const QString& message) { dialogs.message(message); });
        return *module;
    }
    // Focus-driven behaviour needs an active window, since focus-in and focus-out events only
    // arrive there. A window that fails to activate only warns, and later focus checks then fail
    // on their own.
    template <typename Page>
    Page* show(Page* page)
    {
        window->layout()->addWidget(page);
        window->show();
        QApplication::setActiveWindow(window.get());
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("the test window did not become active");
        return page;
    }
    engine::Table& table1() { return module->patients; }
    // Reads the current row's value as the table holds it, including unposted edits, not what the
    // database has stored.
    QString patientValue(const QString& field) { return module->patients.fieldByName(field).asString(); }
    // Moves the keyboard focus as the Tab key does.
    static void focus(QWidget* widget)
    {
        widget->setFocus(Qt::TabFocusReason);
        // Processing events lets the focus-out and focus-in handlers run before the caller checks
        // their effects.
        QCoreApplication::processEvents();
    }
};

QColor background(QWidget* widget)
{
    // The Base role is the box's background; looksSwitchOnFocus compares it with the expected
    // colour.
    return widget->palette().color(QPalette::Base);
}

QColor foreground(QWidget* widget)
{
    // The Text role is the box's text colour, compared in the same way.
    return widget->palette().color(QPalette::Text);
}

bool isRed(QRgb pixel)
{
    // Only strongly red pixels count, so gum and enamel tones are never counted, while faint
    // anti-aliased edges of a dot may not count either.
    return qRed(pixel) > 200 && qGreen(pixel) < 80 && qBlue(pixel) < 80;
}

int redPixels(const QImage& image)
{
    // Scans every pixel, so the count covers every dot on the picture.
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += isRed(image.pixel(x, y));
    return count;
}

} // namespace

class PagesTest : public QObject {
    Q_OBJECT
private slots:
    // The expected messages and the dash in the displayed postal code assume the Portuguese
    // locale, set once before any test.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal)); }

    // ---- page 0 -------------------------------------------------------------------------

    // A value a box's field refuses is told in the user's terms: the box's caption and what it expects.
    void refusedTypedValueNamesTheCaption_data()
    {
        // field is the bound field name, typed is the text the user enters and message is the
        // expected start of the shown message.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("% Utente")
            << u"PERUTENTE"_s << u"abc"_s
            << u"«abc» não é válido em «% Utente»: escreva um número inteiro entre -32768 e 32767."_s;
        // 40000 is above the upper bound of 32767 that the message states, so a well-formed number
        // is refused too.
        QTest::newRow("% Utente, too large")
            << u"PERUTENTE"_s << u"40000"_s
            << u"«40000» não é válido em «% Utente»: escreva um número inteiro entre -32768 e 32767."_s;
        // Only the start of the message is compared, so whatever the message adds after "escreva
        // uma data" is not fixed.
        QTest::newRow("Dt. Nasc.") << u"DNASC"_s << u"ontem"_s
                                   << u"«ontem» não é válido em «Dt. Nasc.»: escreva uma data"_s;
    }
    void refusedTypedValueNamesTheCaption()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        // Finds the box by its bound field, replaces its text with the typed value and leaves it.
        // It then expects exactly one message that uses the caption and never the raw field name.
        Fixture f;
        f.db.addPatient(u"ANA"_s);
        f.start();
        auto* page = f.show(new app::pages::PatientPage(*f.module, f.patients));
        controls::DBEdit* box = nullptr;
        // If several boxes are bound to the field, the last one found is used; none at all fails
        // the QVERIFY below.
        for (controls::DBEdit* edit : page->findChildren<controls::DBEdit*>())
            if (edit->dataField() == field)
                box = edit;
        QVERIFY(box);
        Fixture::focus(box);
        // Selecting everything first makes the typed text replace the stored value instead of
        // being added to it.
        box->selectAll();
        QTest::keyClicks(box, typed);
        // Leaving the box is what commits the text and raises the refusal.
        Fixture::focus(widget<PageEdit>(page, u"nameBox"_s));
        const QStringList shown = f.dialogs.texts(platform::DialogCall::Kind::Message);
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].startsWith(message), qPrintable(shown[0]));
        // For example, "PERUTENTE" must not show up in a message about the "% Utente" box.
        QVERIFY(!shown[0].contains(field));
    }

    void sexFromName_data()
    {
        // The cases show the rule: a capital A ending the first word gives F, anything else gives
        // M. "RUI COSTA" gives M because only the second word ends in A. A leading space makes the
        // first word empty, so " ANA SILVA" gives M. With no space the last letter decides.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("sex");
        QTest::newRow("first word ends in A") << u"MARIA SILVA"_s << u"F"_s;
        QTest::newRow("first word ends in another letter") << u"JOAO SILVA"_s << u"M"_s;
        QTest::newRow("ends in A only after the first word") << u"RUI COSTA"_s << u"M"_s;
        QTest::newRow("the single letter A") << u"A SILVA"_s << u"F"_s;
        QTest::newRow("leading space") << u" ANA SILVA"_s << u"M"_s;
        QTest::newRow("no space, last letter A") << u"MARIA"_s << u"F"_s;
        QTest::newRow("no space, last letter not A") << u"RUI"_s << u"M"_s;
        QTest::newRow("small a does not count") << u"ana silva"_s << u"M"_s;
    }
    void sexFromName()
    {
        QFETCH(QString, name);
        QFETCH(QString, sex);
        Fixture f;
        // SEXO starts as "?", so both F and M are visible changes.
        f.db.addPatient(u"X"_s, {{u"SEXO"_s, u"?"_s}});
        f.start();
        auto* page = f.show(new app::pages::PatientPage(*f.module, f.patients));
        // The guess is only made while the table is being edited, as
        // sexLeftAloneWhenBrowsingOrOffPage shows, so the test edits first.
        f.table1().edit();
        f.table1().fieldByName(u"NOME"_s).setAsString(name);
        // The name is set straight on the field; entering and leaving the name box is what
        // triggers the guess.
        Fixture::focus(widget<PageEdit>(page, u"nameBox"_s));
        Fixture::focus(widget<PageEdit>(page, u"ageBox"_s));
        QCOMPARE(f.patientValue(u"SEXO"_s), sex);
    }

    void sexGuessedFromTypedName()
    {
        Fixture f;
        f.db.addPatient(u"X"_s);
        f.start();
        auto* page = f.show(new app::pages::PatientPage(*f.module, f.patients));
        // Here the user types the name. It is stored in capitals, so "luisa reis" becomes "LUISA
        // REIS", ends its first word in A and gives F.
        Fixture::focus(widget<PageEdit>(page, u"nameBox"_s));
        widget<PageEdit>(page, u"nameBox"_s)->selectAll();
        QTest::keyClicks(widget<PageEdit>(page, u"nameBox"_s), u"luisa reis"_s);
        Fixture::focus(widget<PageEdit>(page, u"ageBox"_s));
        QCOMPARE(f.patientValue(u"NOME"_s), u"LUISA REIS"_s);
        QCOMPARE(f.patientValue(u"SEXO"_s), u"F"_s);
        // Item 1 of the sex group is the F choice, so the radio group follows the field.
        QCOMPARE(widget<controls::DBRadioGroup>(page, u"sexGroup"_s)->itemIndex(), 1);
    }

    void sexLeftAloneWhenBrowsingOrOffPage()
    {
        Fixture f;
        // The stored M contradicts what the name would give, so any guess shows up as a change.
        f.db.addPatient(u"ANA SILVA"_s, {{u"SEXO"_s, u"M"_s}});
        f.start();
        auto* page = f.show(new app::pages::PatientPage(*f.module, f.patients));
        // Browsing: leaving the box changes nothing and does not start an edit.
        Fixture::focus(widget<PageEdit>(page, u"nameBox"_s));
        Fixture::focus(widget<PageEdit>(page, u"ageBox"_s));
        QCOMPARE(f.patientValue(u"SEXO"_s), u"M"_s);
        QCOMPARE(f.table1().state(), engine::DatasetState::Browse);
        // Editing, but page 0 is no longer the current page.
        bool current = false;
        // isCurrentPage is a replaceable callable; here it reads the local flag so the page can be
        // made current or not.
        page->isCurrentPage = [&current] { return current; };
        f.table1().edit();
        Fixture::focus(widget<PageEdit>(page, u"nameBox"_s));
        Fixture::focus(widget<PageEdit>(page, u"ageBox"_s));
        QCOMPARE(f.patientValue(u"SEXO"_s), u"M"_s);
        // Only when the table is editing and the page is current does leaving the name box
        // overwrite M with F.
        current = true;
        Fixture::focus(widget<PageEdit>(page, u"nameBox"_s));
        Fixture::focus(widget<PageEdit>(page, u"ageBox"_s));
        QCOMPARE(f.patientValue(u"SEXO"_s), u"F"_s);
    }

    void ageOnEnteringTheBox_data()
    {
        // today is the clock's date and age is the expected whole years. The year only counts once
        // both the month and the day of birth are reached: the birthday gives 36 and the day
        // before gives 35. A later month gives 36 even when its day number is smaller.
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("age");
        // Born on 20 March 1990.
        QTest::newRow("the 10th of the birth month") << QDate(2026, 3, 10) << 35;
        QTest::newRow("the birthday") << QDate(2026, 3, 20) << 36;
        QTest::newRow("the 25th of the birth month") << QDate(2026, 3, 25) << 36;
        QTest::newRow("the day before the birthday") << QDate(2026, 3, 19) << 35;
        QTest::newRow("an earlier month") << QDate(2026, 2, 28) << 35;
        QTest::newRow("a later month, earlier day") << QDate(2026, 4, 1) << 36;
    }
    void ageOnEnteringTheBox()
    {
        QFETCH(QDate, today);
        QFETCH(int, age);
        Fixture f;
        // IDADE starts at 1, so a recomputed age is always a visible change.
        f.db.addPatient(u"RUI"_s, {{u"DNASC"_s, QDateTime(QDate(1990, 3, 20), QTime())}, {u"IDADE"_s, 1}});
        f.clock.setNow(QDateTime(today, QTime(9, 0)));
        f.start();
        auto* page = f.show(new app::pages::PatientPage(*f.module, f.patients));
        // Entering the age box alone puts the table into Edit and writes the age, both to the
        // field and to the box's text.
        Fixture::focus(widget<PageEdit>(page, u"ageBox"_s));
        QCOMPARE(f.table1().state(), engine::DatasetState::Edit);
        QCOMPARE(f.table1().fieldByName(u"IDADE"_s).asInteger(), age);
        QCOMPARE(widget<PageEdit>(page, u"ageBox"_s)->text(), QString::number(age));
    }

    void ageLeftAloneWithoutBirthDate()
    {
        Fixture f;
        // With no birth date, entering the age box neither starts an edit nor touches the stored
        // 40.
        f.db.addPatient(u"RUI"_s, {{u"IDADE"_s, 40}});
        f.start();
        auto* page = f.show(new app::pages::PatientPage(*f.module, f.patients));
        Fixture::focus(widget<PageEdit>(page, u"ageBox"_s));
        QCOMPARE(f.table1().state(), engine::DatasetState::Browse);
        QCOMPARE(f.table1().fieldByName(u"IDADE"_s).asInteger(), 40);
    }

    void postalCodeStoredAsSevenDigits()
    {
        Fixture f;
        f.db.addPatient(u"RUI"_s);
        f.start();
        auto* page = f.show(new app::pages::PatientPage(*f.module, f.patients));
        Fixture::focus(widget<PageEdit>(page, u"postalCodeBox"_s));
        // The box shows a dash, but only the seven digits reach the column: "1000-100" is stored
        // as "1000100".
        QTest::keyClicks(widget<PageEdit>(page, u"postalCodeBox"_s), u"1000-100"_s);
        Fixture::focus(widget<PageEdit>(page, u"nameBox"_s));
        // The post is needed because the check reads the database, not the table's buffer.
        f.table1().post();
        QCOMPARE(f.db.connection().select(u"select CPOSTAL from Klvid"_s).value(0).value(0).toString(), u"1000100"_s);
        QCOMPARE(widget<PageEdit>(page, u"postalCodeBox"_s)->text(), u"1000-100"_s);
    }

    void looksSwitchOnFocus_data()
    {
        // page picks which page is built, 0 to 3. The four colour columns are integers that
        // controls::colorFromBgr turns into the background and text colours expected at rest and
        // with focus.
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("box");
        QTest::addColumn<quint32>("rest");
        QTest::addColumn<quint32>("focused");
        QTest::addColumn<quint32>("restText");
        QTest::addColumn<quint32>("focusedText");
        // The name box looks the same with or without focus; it is the only box also checked for a
        // bold font.
        QTest::newRow("name") << 0 << u"nameBox"_s << 16767152u << 16767152u << 8404992u << 8404992u;
        QTest::newRow("address") << 0 << u"DBEdit_MORADA"_s << 12451839u << 65535u << 0u << 8388608u;
        QTest::newRow("marital status") << 0 << u"maritalStatusBox"_s << 12451839u << 65535u << 0u << 8388608u;
        QTest::newRow("doctor") << 0 << u"doctorBox"_s << 12451839u << 65535u << 0u << 8388608u;
        QTest::newRow("notes") << 0 << u"notesMemo"_s << 12451839u << 65535u << 0u << 8388608u;
        QTest::newRow("medicines") << 1 << u"DBEdit_MEDIC"_s << 12451839u << 65535u << 0u << 8388608u;
        QTest::newRow("blood pressure") << 1 << u"bloodPressureBox"_s << 12451839u << 65535u << 0u << 8388608u;
        // Tooth boxes, the material name and the material unit have their own rest look, unlike
        // the other listed boxes.
        QTest::newRow("tooth 11") << 2 << u"DBEditD11"_s << 16777215u << 65535u << 8388608u << 8388608u;
        QTest::newRow("moulds") << 3 << u"DBEdit_MN"_s << 12451839u << 65535u << 0u << 8388608u;
        QTest::newRow("material name") << 3 << u"materialNameBox"_s << 16777215u << 65535u << 8388608u << 8388608u;
        QTest::newRow("material unit") << 3 << u"DBComboBox_QME_UNID"_s << 16777215u << 65535u << 8388608u << 8388608u;
    }
    void looksSwitchOnFocus()
    {
        QFETCH(int, page);
        QFETCH(QString, box);
        QFETCH(quint32, rest);
        QFETCH(quint32, focused);
        QFETCH(quint32, restText);
        QFETCH(quint32, focusedText);
        Fixture f;
        f.db.addPatient(u"RUI"_s);
        data::DataModule& data = f.start();
        QWidget* shown = nullptr;
        // Any page number other than 0 to 2 builds the AdditionalPage, which alone takes the
        // materials source.
        switch (page) {
        case 0: shown = new app::pages::PatientPage(data, f.patients); break;
        case 1: shown = new app::pages::ClinicalHistoryPage(data, f.patients); break;
        case 2: shown = new app::pages::ProsthesisPage(data, f.patients); break;
        default: shown = new app::pages::AdditionalPage(data, f.patients, f.materials); break;
        }
        f.show(shown);
        auto* widget = shown->findChild<QWidget*>(box);
        QVERIFY(widget);
        // A separate line edit gives the focus somewhere to go, so the box is checked at rest,
        // with focus, and at rest again.
        auto* other = new QLineEdit(f.window.get());
        f.window->layout()->addWidget(other);
        Fixture::focus(other);
        QCOMPARE(background(widget), controls::colorFromBgr(rest));
        QCOMPARE(foreground(widget), controls::colorFromBgr(restText));
        Fixture::focus(widget);
        QCOMPARE(background(widget), controls::colorFromBgr(focused));
        QCOMPARE(foreground(widget), controls::colorFromBgr(focusedText));
        Fixture::focus(other);
        QCOMPARE(background(widget), controls::colorFromBgr(rest));
        QCOMPARE(foreground(widget), controls::colorFromBgr(restText));
        // Only the name box is expected to be bold.
        if (box == u"nameBox")
            QVERIFY(widget->font().bold());
    }

    void plainLookBoxesKeepTheirColours()
    {
        Fixture f;
        f.db.addPatient(u"RUI"_s);
        f.start();
        auto* page = f.show(new app::pages::ClinicalHistoryPage(*f.module, f.patients));
        // The hepatitis combo and the R1 question box must keep their palette on focus, unlike the
        // boxes in looksSwitchOnFocus.
        for (QWidget* widget : std::initializer_list<QWidget*>{widget<controls::DBComboBox>(page, u"hepatitisBox"_s),
                                                               page->questionBox(u"R1"_s)}) {
            const QPalette before = widget->palette();
            Fixture::focus(widget);
            QCOMPARE(widget->palette(), before);
        }
    }

    void lookupListsStoreTheirKeys()
    {
        Fixture f;
        f.db.addPatient(u"RUI"_s);
        f.db.insert(u"CONVENCAO"_s, {{u"SIGLA"_s, u"ADSE"_s}});
        f.db.insert(u"CONVENCAO"_s, {{u"SIGLA"_s, u"SAMS"_s}});
        // The false argument makes this doctor inactive, and inactive doctors are left out of the
        // doctor list, so it holds only one entry.
        f.db.addDoctor(u"DR. RETIRADO"_s, {}, false);
        const int active = f.db.addDoctor(u"DRA. ATIVA"_s);
        f.start();
        auto* page = f.show(new app::pages::PatientPage(*f.module, f.patients));
        // Both health systems are listed, but only the active doctor.
        QCOMPARE(widget<controls::DBLookupComboBox>(page, u"healthSystemBox"_s)->count(), 2);
        QCOMPARE(widget<controls::DBLookupComboBox>(page, u"doctorBox"_s)->count(), 1);
        QCOMPARE(widget<controls::DBLookupComboBox>(page, u"doctorBox"_s)->itemText(0), u"DRA. ATIVA"_s);
        widget<controls::DBLookupComboBox>(page, u"healthSystemBox"_s)->setCurrentIndex(1);
        // setCurrentIndex alone does not emit activated, which Qt emits only on user choice, so
        // the signal is sent by hand to make the box store the choice.
        emit widget<controls::DBLookupComboBox>(page, u"healthSystemBox"_s)->activated(1);
        widget<controls::DBLookupComboBox>(page, u"doctorBox"_s)->setCurrentIndex(0);
        emit widget<controls::DBLookupComboBox>(page, u"doctorBox"_s)->activated(0);
        // The lookups store keys: the health system's SIGLA and the doctor's number returned by
        // addDoctor.
        QCOMPARE(f.patientValue(u"BENIF"_s), u"SAMS"_s);
        QCOMPARE(f.table1().fieldByName(u"MEDICO"_s).asInteger(), active);
    }

    // ---- page 1 -------------------------------------------------------------------------

    void questionnaireWritesTrueFalseAndHepatitisType()
    {
        // Clicking a question box stores the strings "True" or "False". R15 has no box and takes
        // the hepatitis type from a combo instead: index 1 stores "B". The post then writes all
        // four to the database.
        Fixture f;
        f.db.addPatient(u"RUI"_s);
        f.start();
        auto* page = f.show(new app::pages::ClinicalHistoryPage(*f.module, f.patients));
        for (const QString& field : {u"R1"_s, u"R18"_s, u"R17"_s}) {
            controls::DBCheckBox* box = page->questionBox(field);
            QVERIFY2(box, qPrintable(field));
            QCOMPARE(box->toolTip(), u"Sim ou Não"_s);
            // The click lands 5 pixels from the left, on the check indicator rather than on the
            // caption.
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
            QCOMPARE(f.patientValue(field), u"True"_s);
        }
        // A second click on R1 turns it back to "False".
        QTest::mouseClick(page->questionBox(u"R1"_s), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(f.patientValue(u"R1"_s), u"False"_s);
        QVERIFY(!page->questionBox(u"R15"_s));
        widget<controls::DBComboBox>(page, u"hepatitisBox"_s)->setCurrentIndex(1);
        emit widget<controls::DBComboBox>(page, u"hepatitisBox"_s)->activated(1);
        QCOMPARE(f.patientValue(u"R15"_s), u"B"_s);
        f.table1().post();
        QCOMPARE(f.db.connection().select(u"select R1, R17, R18, R15 from Klvid"_s).value(0),
                 (QVariantList{u"False"_s, u"True"_s, u"True"_s, u"B"_s}));
    }

    // ---- page 2 -------------------------------------------------------------------------

    void prosthesisDotsForTeeth11And46()
    {
        Fixture f;
        // Each dot is centred at the tooth's origin plus (53, 38), inside a 10 by 10 square from
        // (48, 33) to (58, 43). Tooth 11's origin (65, 7) puts its centre at (118, 45). Tooth 46
        // has two rows but must get one dot, and the other patient's tooth 31 must not show.
        const int nf = f.db.addPatient(u"ANA"_s);
        const int other = f.db.addPatient(u"RUI"_s);
        f.db.addTreatment(nf, u"11"_s, u"PRÓTESE"_s, {}, ProsthesisColour);
        f.db.addTreatment(nf, u"46"_s, u"PRÓTESE"_s, {}, ProsthesisColour);
        f.db.addTreatment(nf, u"46"_s, u"PRÓTESE"_s, {}, ProsthesisColour);   // twice: the same dot
        f.db.addTreatment(nf, u"21"_s, u"RESTAURAÇÃO"_s, {}, 255);            // another kind: no dot
        f.db.addTreatment(nf, u"55"_s, u"PRÓTESE"_s, {}, ProsthesisColour);   // a milk tooth: no dot
        f.db.addTreatment(nf, QString(), u"PRÓTESE"_s, {}, ProsthesisColour); // no tooth: skipped
        f.db.addTreatment(other, u"31"_s, u"PRÓTESE"_s, {}, ProsthesisColour);
        f.start();
        auto* page = f.show(new app::pages::ProsthesisPage(*f.module, f.patients));
        // The clean picture has no red at all, so every red pixel counted below comes from a dot.
        QCOMPARE(redPixels(DentitionPicture::cleanPicture()), 0);
        page->drawProsthesisMarks();
        const QImage& image = widget<DentitionPicture>(page, u"dentitionPicture"_s)->image();
        QCOMPARE(image.size(), QSize(243, 262));
        QCOMPARE(image.pixel(65 + 53, 7 + 38), qRgb(255, 0, 0));   // tooth 11
        QCOMPARE(image.pixel(22 + 53, 144 + 38), qRgb(255, 0, 0)); // tooth 46
        // Exactly two dots, each inside its square from (x + 48, y + 33) to (x + 58, y + 43).
        const QRect dot11(65 + 48, 7 + 33, 10, 10);
        const QRect dot46(22 + 48, 144 + 33, 10, 10);
        int inside = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (isRed(image.pixel(x, y))) {
                    QVERIFY2(dot11.contains(x, y) || dot46.contains(x, y), qPrintable(u"red at %1,%2"_s.arg(x).arg(y)));
                    ++inside;
                }
        // More than 80 red pixels across both squares means each dot fills, on average, more than
        // 40 of its 100 pixels.
        QVERIFY(inside > 2 * 40);
        // The dots have a black outline.
        QCOMPARE(image.pixel(65 + 48, 7 + 38), qRgb(0, 0, 0));

        // The next patient: the picture is cleaned first, then that patient's one dot.
        const int singleDots = inside;
        f.table1().next();
        page->drawProsthesisMarks();
        QCOMPARE(widget<DentitionPicture>(page, u"dentitionPicture"_s)->image().pixel(74 + 53, 181 + 38),
                 qRgb(255, 0, 0)); // tooth 31
        // The second patient has one dot, so its red count doubled must equal the two-dot count,
        // provided each dot has the same number of red pixels.
        QCOMPARE(redPixels(widget<DentitionPicture>(page, u"dentitionPicture"_s)->image()) * 2, singleDots);
        // Without marks: the clean picture.
        f.db.connection().execute(u"delete from BDTR where NFTR = ?"_s, {other});
        page->drawProsthesisMarks();
        QCOMPARE(widget<DentitionPicture>(page, u"dentitionPicture"_s)->image(), DentitionPicture::cleanPicture());
    }

    void everyDotFallsOnItsTooth()
    {
        const QImage& clean = DentitionPicture::cleanPicture();
        // Teeth 11 to 18, 21 to 28, 31 to 38 and 41 to 48: 32 permanent teeth, each of which must
        // have a dot centre.
        QList<int> teeth;
        for (int quadrant = 1; quadrant <= 4; ++quadrant)
            for (int tooth = 1; tooth <= 8; ++tooth)
                teeth.append(quadrant * 10 + tooth);
        for (int tooth : teeth) {
            // dotCentre is dereferenced directly, so it must hold a value for each of the 32
            // teeth.
            const QPoint centre = *DentitionPicture::dotCentre(tooth);
            const QPainterPath outline = DentitionPicture::toothOutline(tooth);
            QVERIFY2(outline.contains(QPointF(centre)), qPrintable(QString::number(tooth)));
            // The dot's middle stands on the tooth's own crown, not on a neighbour's.
            for (int neighbour : teeth)
                if (neighbour != tooth)
                    QVERIFY2(!DentitionPicture::toothOutline(neighbour).contains(QPointF(centre)),
                             qPrintable(u"%1 on %2"_s.arg(tooth).arg(neighbour)));
            // Enamel there (ivory, or a fissure on it): not the white background, the pink gum or an outline.
            const QRgb pixel = clean.pixel(centre);
            // A pixel passes when it is not pure white, its red is above 180, its red exceeds its
            // green by less than 20 (which rules out pink) and its blue is at most 5 above its
            // green.
            QVERIFY2(pixel != qRgb(255, 255, 255) && qRed(pixel) > 180 && qRed(pixel) - qGreen(pixel) < 20
                         && qGreen(pixel) + 5 >= qBlue(pixel),
                     qPrintable(u"%1: %2"_s.arg(tooth).arg(pixel, 8, 16)));
        }
        // Tooth 55 has neither a mark position nor an outline, which is why its prosthesis row
        // earlier drew nothing.
        QVERIFY(!DentitionPicture::markPosition(55));
        QVERIFY(DentitionPicture::toothOutline(55).isEmpty());
    }

    void toothNoteCreatesTheProsthesisRow()
    {
        Fixture f;
        const int nf = f.db.addPatient(u"ANA SILVA"_s);
        f.db.addPatient(u"RUI COSTA"_s);
        f.start();
        auto* page = f.show(new app::pages::ProsthesisPage(*f.module, f.patients));
        // The label carries the current patient's name and changes when the patients table moves.
        QCOMPARE(widget<QLabel>(page, u"patientNameLabel"_s)->text(), u"Nome do Paciente : ANA SILVA"_s);
        PageEdit* box = page->toothBox(46);
        QVERIFY(box);
        Fixture::focus(box);
        // Typing a note for tooth 46 and moving to tooth 11 writes no PROTESE row yet; the count
        // stays 0.
        QTest::keyClicks(box, u"Coroa metalo-ceramica"_s);
        Fixture::focus(page->toothBox(11));
        QCOMPARE(f.db.count(u"PROTESE"_s), 0);
        // Moving to another patient saves the note.
        f.table1().next();
        QCOMPARE(widget<QLabel>(page, u"patientNameLabel"_s)->text(), u"Nome do Paciente : RUI COSTA"_s);
        QCOMPARE(f.db.connection().select(u"select NFPROT, D46 from PROTESE"_s),
                 (QList<QVariantList>{{nf, u"Coroa metalo-ceramica"_s}}));
        // The next patient has no note, so the box is empty. There is no tooth 19, so it has no
        // box at all.
        QCOMPARE(page->toothBox(46)->text(), QString());
        QVERIFY(!page->toothBox(19));
    }

    // ---- page 3 -------------------------------------------------------------------------

    void materialInsertNumbersAndFocusesName()
    {
        Fixture f;
        f.db.addPatient(u"RUI"_s);
        // The existing NUMMAT values are 1 and 2, so the new material should be given 3.
        f.db.insert(u"MATERAIS"_s, {{u"REF"_s, u"A1"_s}, {u"NOME"_s, u"RESINA"_s}, {u"NUMMAT"_s, 1}});
        f.db.insert(u"MATERAIS"_s, {{u"REF"_s, u"B2"_s}, {u"NOME"_s, u"GESSO"_s}, {u"NUMMAT"_s, 2}});
        f.start();
        auto* page = f.show(new app::pages::AdditionalPage(*f.module, f.patients, f.materials));
        f.module->materials.insert();
        // materialInserted is called by hand after insert(), and it sets NUMMAT and moves the
        // focus to the name box.
        page->materialInserted();
        QCOMPARE(f.module->materials.fieldByName(u"NUMMAT"_s).asInteger(), 3);
        QVERIFY(widget<PageEdit>(page, u"materialNameBox"_s)->hasFocus());
        QTest::keyClicks(widget<PageEdit>(page, u"materialNameBox"_s), u"Alginato"_s);
        f.module->materials.post();
        QCOMPARE(f.db.connection().select(u"select NOME, NUMMAT from MATERAIS where NUMMAT = 3"_s),
                 (QList<QVariantList>{{u"Alginato"_s, 3}}));
    }
};

// QTEST_MAIN creates the QApplication that the widgets and focus handling need.
QTEST_MAIN(PagesTest)
#include "test_pages.moc"
