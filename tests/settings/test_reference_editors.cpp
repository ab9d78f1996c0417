// Tests of the reference-table windows "Médicos", "Exames" and "Convenções": rows typed in them reach
// every list that offers them, every change is logged, a doctor whom rows name is made inactive instead
// of deleted, and a practice without the tables is asked before they are made.
#include "controls/DBCheckBox.h"
#include "controls/DBEdit.h"
#include "controls/DBGrid.h"
#include "controls/DBLookupComboBox.h"
#include "controls/DBNavigator.h"
#include "schedule/Agenda.h"
#include "schedule/TaskManager.h"
#include "settings/DoctorsEditor.h"
#include "settings/ReferenceTableEditor.h"
#include "tests/support/AppFixture.h"

#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;
using controls::DBNavigator;
using platform::DialogCall;

namespace {

// AppFixture with the constructor calling db.createSiblingTables() before any test adds rows or
// starts the application; the helpers below open editors from the main menu, press navigator
// buttons and read back rows, log entries and grid choices.
struct Fixture : AppFixture {
    Fixture() { db.createSiblingTables(); }

    template <typename Editor>
    Editor* open(const QString& item)
    {
        // Returns nullptr in three cases: the menu item is missing, triggering it made no editor,
        // or the editor was not exposed in time; missingTablesAreMadeOnlyWhenAsked relies on null
        // meaning the window did not open after answering No.
        QAction* action = menuItem(item);
        if (!action)
            return nullptr;
        action->trigger();
        // findChild searches only the main window's descendants and takes the first match, so an
        // editor must be parented to the main window to be found here.
        Editor* editor = main().findChild<Editor*>();
        if (editor && !QTest::qWaitForWindowExposed(editor))
            return nullptr;
        return editor;
    }
    void click(QWidget* window, DBNavigator::Button button)
    {
        // Each editor must hold its navigator under the object name "navigator"; the click goes to
        // that navigator's button, as a user's mouse click would.
        QTest::mouseClick(widget<DBNavigator>(window, u"navigator"_s)->button(button), Qt::LeftButton);
    }
    QList<QVariantList> rows(const QString& sql) { return db.connection().select(sql); }
    // Pairs of (accao, descr) from the "logs.db" rows whose tabela equals the given name, in id
    // order, so tests can compare the whole sequence or just its last entry.
    QList<QStringList> log(const QString& table)
    {
        QList<QStringList> entries;
        for (const QVariantList& row :
             rows(u"select accao, descr from \"logs.db\" where tabela = '%1' order by id"_s.arg(table)))
            entries.append({row[0].toString(), row[1].toString()});
        return entries;
    }
    QStringList choices(const QString& field)
    {
        // Finds the main window's treatmentsGrid column whose field name matches and returns only
        // the texts of its model's choices, in the model's order, dropping the keys.
        auto* grid = widget<controls::DBGrid>(&main(), u"treatmentsGrid"_s);
        for (int column = 0; column < grid->model()->columnCount(); ++column)
            if (grid->fieldName(column) == field) {
                QStringList texts;
                for (const auto& [key, text] : grid->tableModel()->choices(column))
                    texts.append(text);
                return texts;
            }
        // A marker instead of an empty list, so a test that expects no choices fails if the column
        // is absent rather than passing.
        return {u"(no column)"_s};
    }
};

// Texts of every item of the box, in index order.
QStringList items(QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts.append(box->itemText(i));
    return texts;
}

// Keys as the user types them: each goes to the widget that has the focus (a cell's editor once open).
void typeKeys(const QString& text)
{
    // One keyClicks call per character, each sent to the focus widget of that moment, so a key
    // that opens a cell editor sends the following characters into that editor.
    for (const QChar c : text)
        QTest::keyClicks(QApplication::focusWidget(), QString(c));
}

} // namespace

class ReferenceEditorsTest : public QObject {
    Q_OBJECT
private slots:
    // Set once before every test, so texts and numbers the windows format follow Portuguese
    // (Portugal) conventions.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal)); }

    // A doctor typed into "Médicos" is stored, logged, offered by the treatments grid, the task
    // manager and the agenda, and opens the agenda with the password given (typed masked).
    void addedDoctorReachesEveryDoctorList()
    {
        Fixture f;
        // A patient with a treatment, so the main window has a treatments grid to read choices
        // from.
        const int nf = f.db.addPatient(u"ANA"_s);
        f.db.addTreatment(nf, u"11"_s, u"EXODONTIA"_s);
        QVERIFY(f.startShown());
        auto* editor = f.open<settings::DoctorsEditor>(u"&Médicos..."_s);
        QVERIFY(editor);
        // Insert opens a new record; the typed fields are stored only by the Post below.
        f.click(editor, DBNavigator::Button::Insert);
        auto* name = widget<controls::DBEdit>(editor, u"nameEdit"_s);
        auto* password = widget<controls::DBEdit>(editor, u"passwordEdit"_s);
        // The password box must be masked before anything is typed into it.
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        name->setFocus();
        QTest::keyClicks(name, u"DRA. RITA SOUSA"_s);
        password->setFocus();
        QTest::keyClicks(password, u"r1t4"_s);
        // keyClicks targets the widget directly, so no focus change is needed for this box.
        QTest::keyClicks(widget<controls::DBEdit>(editor, u"appointmentLengthEdit"_s), u"30"_s);
        f.click(editor, DBNavigator::Button::Post);
        QCOMPARE(f.dialogs.calls.size(), 0);
        // ACTIVO is true although nothing set it, CODIGO is 1 for the first doctor, and DURACAO
        // keeps the 30 typed.
        QCOMPARE(f.rows(u"select CODIGO, NOME, PASSWRD, ACTIVO, DURACAO from MEDICO"_s),
                 (QList<QVariantList>{{1, u"DRA. RITA SOUSA"_s, u"r1t4"_s, true, 30}}));
        // The log text is "registo: <code>  Médico: <name>" with two spaces between parts.
        QCOMPARE(f.log(u"Médicos"_s), (QList<QStringList>{{u"gravado"_s, u"registo: 1  Médico: DRA. RITA SOUSA"_s}}));

        QCOMPARE(f.choices(u"Medico1"_s), QStringList{u"DRA. RITA SOUSA"_s});
        auto* taskDoctors = widget<controls::DBLookupComboBox>(f.klv->taskManager(), u"doctorBox"_s);
        QCOMPARE(items(taskDoctors), QStringList{u"DRA. RITA SOUSA"_s});

        schedule::Agenda& agenda = f.klv->agenda();
        agenda.show();
        QVERIFY(QTest::qWaitForWindowExposed(&agenda));
        auto* agendaDoctors = widget<controls::DBLookupComboBox>(&agenda, u"doctorBox"_s);
        QCOMPARE(items(agendaDoctors), QStringList{u"DRA. RITA SOUSA"_s});
        auto* agendaPassword = widget<QLineEdit>(&agenda, u"passwordEdit"_s);
        QTest::keyClicks(agendaPassword, u"r1t4"_s);
        QTest::keyClick(agendaPassword, Qt::Key_Return);
        // The agenda's open button is checked after Return with the doctor's own password, and no
        // dialog is shown on the way.
        QVERIFY(widget<QToolButton>(&agenda, u"openButton"_s)->isChecked());
        QCOMPARE(f.dialogs.calls.size(), 0);
    }

    // A doctor whom a patient, a treatment, a plan or a task names is never deleted: making him
    // inactive is offered, and he leaves the doctor lists; one whom nothing names is deleted, logged.
    void doctorNamedByRowsIsMadeInactive_data()
    {
        // namedBy is the table whose row names the doctor; use is the phrase the delete question
        // must contain, empty when nothing names him.
        QTest::addColumn<QString>("namedBy");
        QTest::addColumn<QString>("use");
        QTest::newRow("treatment") << u"BDTR"_s << u"1 tratamento"_s;
        QTest::newRow("plan") << u"KLVP"_s << u"1 plano"_s;
        QTest::newRow("task") << u"Tarefa.DB"_s << u"1 tarefa"_s;
        QTest::newRow("patient") << u"Klvid"_s << u"1 ficha de paciente"_s;
        QTest::newRow("nothing") << QString() << QString();
    }
    void doctorNamedByRowsIsMadeInactive()
    {
        QFETCH(QString, namedBy);
        QFETCH(QString, use);
        Fixture f;
        // addDoctor returns the doctor's code, put into each referring row below.
        const int doctor = f.db.addDoctor(u"DR. RUI"_s, u"x"_s);
        // Only the "patient" row gives the patient a MEDICO; every other row creates a patient
        // without one.
        const int nf =
            f.db.addPatient(u"ANA"_s, namedBy == u"Klvid" ? QVariantMap{{u"MEDICO"_s, doctor}} : QVariantMap{});
        if (namedBy == u"BDTR")
            f.db.addTreatment(nf, u"11"_s, u"EXODONTIA"_s, {}, 0, {{u"medico"_s, doctor}});
        if (namedBy == u"KLVP")
            f.db.addPlan(nf, u"CONSULTA"_s, {}, {{u"medico"_s, doctor}});
        if (namedBy == u"Tarefa.DB")
            f.db.insert(u"Tarefa.DB"_s,
                        {{u"Medico"_s, doctor}, {u"Dia"_s, QDate(2026, 12, 12)}, {u"Hora"_s, QTime(9, 0)}});
        QVERIFY(f.startShown());
        auto* editor = f.open<settings::DoctorsEditor>(u"&Médicos..."_s);
        QVERIFY(editor);
        // Yes is scripted before Delete, so the single question is answered Yes: it deletes an
        // unnamed doctor and accepts making a named one inactive.
        f.dialogs.answerYes();
        f.click(editor, DBNavigator::Button::Delete);
        const QStringList asked = f.dialogs.texts(DialogCall::Kind::Confirm);
        // Exactly one question is asked in each case.
        QCOMPARE(asked.size(), 1);
        if (use.isEmpty()) {
            QCOMPARE(asked[0], u"Deseja apagar o médico «DR. RUI» ?"_s);
            QCOMPARE(f.db.count(u"MEDICO"_s), 0);
            QCOMPARE(f.log(u"Médicos"_s),
                     (QList<QStringList>{{u"apagar"_s, u"registo: %1  Médico: DR. RUI"_s.arg(doctor)}}));
            return;
        }
        // For example, the "treatment" row must contain "não pode ser apagado: há 1 tratamento em
        // seu nome".
        QVERIFY2(asked[0].contains(u"não pode ser apagado: há %1 em seu nome"_s.arg(use)), qPrintable(asked[0]));
        // The row stays, with ACTIVO false.
        QCOMPARE(f.rows(u"select NOME, ACTIVO from MEDICO"_s), (QList<QVariantList>{{u"DR. RUI"_s, false}}));
        QVERIFY(!widget<controls::DBCheckBox>(editor, u"activeBox"_s)->isChecked());
        // An inactive doctor is no longer offered by the treatments grid.
        QCOMPARE(f.choices(u"Medico1"_s), QStringList());
        // Only the last log entry is checked; making the doctor inactive logs a save, "gravado",
        // not "apagar".
        QCOMPARE(f.log(u"Médicos"_s).last(),
                 (QStringList{u"gravado"_s, u"registo: %1  Médico: DR. RUI"_s.arg(doctor)}));
    }

    // Procedure codes and health systems typed in their grids: stored, logged and offered at once.
    void codesTypedInTheGrid_data()
    {
        // typed holds the cells separated by tabs; stored selects the two columns they must land
        // in; entry is the log table name and the expected log text.
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("entry");
        // An exam's log names its typed code, A1, while a health system's names the number 1,
        // which was never typed.
        QTest::newRow("Exames") << u"E&xames..."_s << u"A1\tConsulta"_s << u"select CODIGO, DESCRICAO from EXAME"_s
                                << QStringList{u"Exames"_s, u"registo: A1  Exame: Consulta"_s};
        QTest::newRow("Convenções") << u"&Convenções..."_s << u"ADSE\tServicos Sociais"_s
                                    << u"select SIGLA, NOME from CONVENCAO"_s
                                    << QStringList{u"Convenções"_s, u"registo: 1  Convenção: ADSE"_s};
    }
    void codesTypedInTheGrid()
    {
        QFETCH(QString, item);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QStringList, entry);
        Fixture f;
        const int nf = f.db.addPatient(u"ANA"_s);
        f.db.addTreatment(nf, u"11"_s, u"EXODONTIA"_s);
        QVERIFY(f.startShown());
        auto* editor = f.open<settings::ReferenceTableEditor>(item);
        QVERIFY(editor);
        auto* grid = widget<controls::DBGrid>(editor, u"recordsGrid"_s);
        grid->setFocus();
        // The Insert key on the grid starts a new row, without the navigator.
        QTest::keyClick(grid, Qt::Key_Insert);
        // Each cell is typed and then left with Tab; processEvents lets the grid handle the open
        // or closed cell editor before the next cell's keys arrive.
        for (const QString& cell : typed.split(u'\t')) {
            typeKeys(cell);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCoreApplication::processEvents();
        }
        f.click(editor, DBNavigator::Button::Post);
        QCOMPARE(f.dialogs.calls.size(), 0);
        const QStringList parts = typed.split(u'\t');
        // Both cells are stored exactly as typed.
        QCOMPARE(f.rows(stored), (QList<QVariantList>{{parts[0], parts[1]}}));
        QCOMPARE(f.log(entry[0]), (QList<QStringList>{{u"gravado"_s, entry[1]}}));
        // A new exam is offered at once by the treatments grid's RECEBIDO column; a new health
        // system must be found in the data module's healthSystems dataset.
        if (entry[0] == u"Exames")
            QCOMPARE(f.choices(u"RECEBIDO"_s), QStringList{u"Consulta"_s});
        else
            QVERIFY(f.dm().healthSystems.locate(u"SIGLA"_s, u"ADSE"_s));
    }

    // A practice without the reference tables: the editor asks first; No makes nothing, Yes makes
    // them empty and opens the window, and the next start says nothing.
    void missingTablesAreMadeOnlyWhenAsked()
    {
        Fixture f;
        // All three reference tables are dropped before the application starts.
        for (const QString& table : {u"MEDICO"_s, u"EXAME"_s, u"CONVENCAO"_s})
            f.db.connection().execute(u"drop table "_s + table);
        QVERIFY(f.startShown());
        // Starting shows exactly one message; the calls are cleared so the counts below start from
        // zero.
        QCOMPARE(f.dialogs.texts(DialogCall::Kind::Message).size(), 1);
        f.dialogs.calls.clear();
        f.dialogs.answerNo();
        // After No, open finds no editor, one question has been asked, and MEDICO is still
        // missing.
        QVERIFY(!f.open<settings::DoctorsEditor>(u"&Médicos..."_s));
        QCOMPARE(f.dialogs.texts(DialogCall::Kind::Confirm).size(), 1);
        QVERIFY2(f.dialogs.texts(DialogCall::Kind::Confirm)[0].contains(u"Deseja criá-las agora, vazias?"_s),
                 qPrintable(f.dialogs.texts(DialogCall::Kind::Confirm)[0]));
        QVERIFY(!f.db.connection().tableExists(u"MEDICO"_s));

        f.dialogs.answerYes();
        // After Yes, the editor opens and is visible, and all three tables exist, not only MEDICO.
        auto* editor = f.open<settings::DoctorsEditor>(u"&Médicos..."_s);
        QVERIFY(editor && editor->isVisible());
        for (const QString& table : {u"MEDICO"_s, u"EXAME"_s, u"CONVENCAO"_s})
            QVERIFY2(f.db.connection().tableExists(table), qPrintable(table));
        // The doctors dataset is open after the tables are made.
        QVERIFY(f.dm().doctors.isActive());
        QCOMPARE(f.dialogs.texts(DialogCall::Kind::Message), QStringList());
    }
};

// Creates the application and runs every private slot, each _data slot feeding rows to the test of
// the same name.
QTEST_MAIN(ReferenceEditorsTest)
#include "test_reference_editors.moc"
