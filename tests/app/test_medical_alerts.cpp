// Tests of the medical alerts: each risky answer given and taken back on the questionnaire's controls
// shows and hides its words on the strip above the notebook; the strip follows the current patient and
// a cancelled edit; the chart windows' status line; the practice's own rules.
#include "app/pages/ClinicalHistoryPage.h"
#include "app/pages/PageWidgets.h"
#include "chart/ChartWindow.h"
#include "chart/ChartWindows.h"
#include "controls/DBCheckBox.h"
#include "controls/DBComboBox.h"
#include "controls/DBNavigator.h"
#include "data/MedicalAlerts.h"
#include "tests/support/AppFixture.h"

#include <QLabel>
#include <QtTest>

using namespace Qt::StringLiterals;
using Button = controls::DBNavigator::Button;

namespace {

constexpr int HistoryPage = 1;

struct Fixture : AppFixture {
    app::pages::ClinicalHistoryPage* history()
    {
        return widget<app::pages::ClinicalHistoryPage>(&main(), u"ClinicalHistoryPage"_s);
    }
    QLabel* strip() { return widget<QLabel>(&main(), u"medicalAlertStrip"_s); }
    QString stripText() { return strip()->isVisible() ? strip()->text() : QString(); }
    void press(Button button) { QTest::mouseClick(navigator()->button(button), Qt::LeftButton); }
    QString stored(int nf, const QString& field)
    {
        return db.connection()
            .select(u"select %1 from Klvid where NF = :nf"_s.arg(field), {nf})
            .value(0)
            .value(0)
            .toString();
    }
    QLabel* alertLine(int view) { return widget<QLabel>(&klv->Charts().window(view), u"alertLine"_s); }
};

// Gives or takes back the answer of field through the page's own control: a tick, the type of hepatitis
// chosen in its box, the medicines typed.
void answer(Fixture& f, const QString& field, bool give)
{
    app::pages::ClinicalHistoryPage* page = f.history();
    if (field == u"R15"_s) {
        auto* box = widget<controls::DBComboBox>(page, u"hepatitisBox"_s);
        box->setFocus();
        if (give) {
            box->setCurrentIndex(1);
            emit box->activated(1);
        } else {
            // The choice box offers no empty choice: the type is taken back in the row itself.
            f.dm().patients.edit();
            f.dm().patients.fieldByName(u"R15"_s).setAsString(QString());
        }
    } else if (field == u"MEDIC"_s) {
        auto* box = widget<app::pages::PageEdit>(page, u"DBEdit_MEDIC"_s);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        if (give)
            QTest::keyClicks(box, u"varfarina"_s);
        else
            QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClick(box, Qt::Key_Tab);
    } else {
        controls::DBCheckBox* box = page->questionBox(field);
        if (!box)
            box = widget<controls::DBCheckBox>(page, u"DBCheckBox_"_s + field);
        QVERIFY2(box, qPrintable(field));
        QCOMPARE(box->isChecked(), !give);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    }
}

} // namespace

class TestMedicalAlerts : public QObject {
    Q_OBJECT

private slots:
    // Every default rule, driven through the questionnaire: the words show while the answer is being
    // given, stay once saved, and go when the answer is taken back and saved.
    void eachAnswerShowsAndHidesItsAlert_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("words");
        const QString yes = u"True"_s;
        QTest::newRow("anticoagulants") << u"R1"_s << yes << u"Anticoagulantes"_s;
        QTest::newRow("penicillin") << u"R2"_s << yes << u"Alergia à penicilina"_s;
        QTest::newRow("other allergy") << u"R3"_s << yes << u"Alergia a medicamentos"_s;
        QTest::newRow("rheumatic fever") << u"R6"_s << yes << u"Febre reumática"_s;
        QTest::newRow("bleeds at extraction") << u"R7"_s << yes << u"Sangra na extracção"_s;
        QTest::newRow("bleeds when hurt") << u"R8"_s << yes << u"Hemorragias"_s;
        QTest::newRow("diabetes") << u"R9"_s << yes << u"Diabetes"_s;
        QTest::newRow("epilepsy") << u"R10"_s << yes << u"Epilepsia"_s;
        QTest::newRow("heart") << u"R11"_s << yes << u"Doença cardíaca"_s;
        QTest::newRow("hepatitis with its type") << u"R15"_s << u"B"_s << u"Hepatite B"_s;
        QTest::newRow("AIDS") << u"R16"_s << yes << u"SIDA"_s;
        QTest::newRow("glaucoma") << u"R17"_s << yes << u"Glaucoma"_s;
        QTest::newRow("drug use") << u"R18"_s << yes << u"Toxicodependência"_s;
        QTest::newRow("under medical treatment") << u"TRMED"_s << yes << u"Sob tratamento médico"_s;
        QTest::newRow("medicines named") << u"MEDIC"_s << u"VARFARINA"_s << u"Medicamentos: VARFARINA"_s;
    }

    void eachAnswerShowsAndHidesItsAlert()
    {
        QFETCH(QString, field);
        QFETCH(QString, stored);
        QFETCH(QString, words);
        Fixture f;
        const int nf =
            f.db.addPatient(u"ANA"_s, {{u"R4"_s, u"True"_s}, {u"R12"_s, u"True"_s}}); // no alert of their own
        QVERIFY(f.startShown());
        f.page(HistoryPage);
        QVERIFY(!f.strip()->isVisible());

        answer(f, field, true);
        QCOMPARE(f.stripText(), u"ALERTA MÉDICO: "_s + words);
        f.press(Button::Post);
        QCOMPARE(f.stored(nf, field), stored);
        QCOMPARE(f.stripText(), u"ALERTA MÉDICO: "_s + words);

        answer(f, field, false);
        QVERIFY(!f.strip()->isVisible());
        f.press(Button::Post);
        QVERIFY(f.stored(nf, field) != stored);
        QVERIFY(!f.strip()->isVisible());
    }

    // The strip follows the current patient, lists several alerts in the rules' order, and goes back to
    // what is stored when an edit is cancelled; the chart windows' status line does the same.
    void followsThePatientAndTheCharts()
    {
        Fixture f;
        const int none = f.db.addPatient(u"ANA"_s);
        const int several = f.db.addPatient(u"RUI"_s, {{u"R9"_s, u"True"_s}, {u"R1"_s, u"True"_s}, {u"R15"_s, u"C"_s}});
        QVERIFY(f.startShown());
        QVERIFY(f.dm().patients.locate(u"NF"_s, none));
        QVERIFY(!f.strip()->isVisible());

        f.press(Button::Next);
        QCOMPARE(f.dm().patients.fieldByName(u"NF"_s).asInteger(), several);
        QCOMPARE(f.stripText(), u"ALERTA MÉDICO: Anticoagulantes · Diabetes · Hepatite C"_s);

        QTest::mouseClick(f.chartButton(1), Qt::LeftButton);
        QLabel* line = f.alertLine(1);
        QVERIFY(line->isVisible());
        QVERIFY2(line->text().startsWith(u"Anticoagulantes · Diab"_s),
                 qPrintable(line->text())); // cut to the narrow window
        QCOMPARE(line->toolTip(), u"Anticoagulantes\nDiabetes\nHepatite C"_s);
        QVERIFY(line->geometry().bottom() < line->parentWidget()->height()); // on the status line
        QCOMPARE(line->parentWidget(), widget<QLabel>(&f.klv->Charts().window(1), u"statusLine"_s));

        f.page(HistoryPage);
        answer(f, u"R1"_s, false);
        QCOMPARE(f.stripText(), u"ALERTA MÉDICO: Diabetes · Hepatite C"_s);
        QCOMPARE(line->toolTip(), u"Diabetes\nHepatite C"_s);
        f.press(Button::Cancel);
        QCOMPARE(f.stripText(), u"ALERTA MÉDICO: Anticoagulantes · Diabetes · Hepatite C"_s);

        f.press(Button::Prior);
        QVERIFY(!f.strip()->isVisible());
        QVERIFY(!line->isVisible());
        QTest::mouseClick(f.chartButton(1), Qt::LeftButton);
    }

    // The wording is the practice's: its table of rules, made with the defaults, changed by hand.
    void rulesAreThePracticeTable()
    {
        Fixture f;
        f.db.addPatient(u"ANA"_s, {{u"R1"_s, u"True"_s}, {u"PA"_s, u"ALTA"_s}, {u"R9"_s, u"True"_s}});
        QVERIFY(f.start());
        QCOMPARE(f.dm().patientAlerts.rules(), data::defaultAlertRules());
        QCOMPARE(f.db.count(u"ALERTAS"_s), int(data::defaultAlertRules().size()));
        f.klv.reset();

        f.db.connection().execute(u"update ALERTAS set TEXTO = 'ANTICOAGULADO' where CAMPO = 'R1'"_s);
        f.db.connection().execute(u"delete from ALERTAS where CAMPO = 'R9'"_s);
        f.db.connection().execute(
            u"insert into ALERTAS (ORDEM, CAMPO, RESPOSTA, TEXTO) values (0, 'PA', 'alta', 'Hipertenso')"_s);
        f.db.connection().execute(
            u"insert into ALERTAS (ORDEM, CAMPO, RESPOSTA, TEXTO) values (99, 'NAOHA', '*', 'Nunca')"_s);
        QVERIFY(f.startShown());
        QCOMPARE(f.stripText(), u"ALERTA MÉDICO: Hipertenso · ANTICOAGULADO"_s);
    }
};

QTEST_MAIN(TestMedicalAlerts)
#include "test_medical_alerts.moc"
