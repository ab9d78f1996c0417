// Tests of the text boxes: edit mode on typing, writing on leave, masks, letter case, refusals, memo, caption.
#include "ControlsTests.h"
#include "Fixture.h"

#include "controls/DBComboBox.h"
#include "controls/DBEdit.h"
#include "controls/DBMemo.h"
#include "controls/DBText.h"
#include "engine/EngineError.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QtTest>

using namespace Qt::StringLiterals;
using engine::DatasetState;

namespace {

// Patients ANA and RUI on a source, and a window with a box bound to one of their fields.
struct PatientBox {
    // Adds ANA with any extra column values from firstPatient, then RUI with defaults, opens the
    // table and binds a new box to field, so every test starts in Browse on ANA's row.
    PatientBox(const QString& field, const QVariantMap& firstPatient = {})
    {
        db.addPatient(u"ANA"_s, firstPatient);
        db.addPatient(u"RUI"_s);
        patients = systemTable(db, u"patients"_s, u"Klvid"_s);
        patients->open();
        source = std::make_unique<RecordingSource>(patients.get());
        edit = window.add(new controls::DBEdit);
        edit->setDataSource(&source->source);
        edit->setDataField(field);
    }
    // Reads the column straight from the database for the row with NF 1, so it shows only what a
    // post has written, not the table's unposted buffer.
    QString stored(const QString& column)
    {
        return db.connection().select(u"select %1 from Klvid where NF = 1"_s.arg(column)).value(0).value(0).toString();
    }

    TestDatabase db;
    std::unique_ptr<engine::Table> patients;
    std::unique_ptr<RecordingSource> source;
    TestWindow window;
    controls::DBEdit* edit;
};

} // namespace

class EditBoxTest : public QObject {
    Q_OBJECT
private slots:
    void typingEditsAndLeavingWrites()
    {
        PatientBox box(u"NOME"_s);
        QVERIFY(box.window.showActive());
        box.edit->setFocus(Qt::OtherFocusReason);
        // A key press puts the row in Edit, but the text stays in the box until it is left, so the
        // field still holds ANA.
        QTest::keyClicks(box.edit, u"X"_s);
        QCOMPARE(box.patients->state(), DatasetState::Edit);
        QCOMPARE(box.patients->fieldByName(u"NOME"_s).asString(), u"ANA"_s); // not written yet
        QVERIFY(box.edit->hasPendingEdit());

        // Leaving the box writes its text into the field without posting; the database sees it
        // only after post.
        box.window.focusElsewhere();
        QCOMPARE(box.patients->fieldByName(u"NOME"_s).asString(), u"ANAX"_s);
        QVERIFY(!box.edit->hasPendingEdit());
        box.patients->post();
        QCOMPARE(box.stored(u"NOME"_s), u"ANAX"_s);
        QVERIFY(box.source->errors.isEmpty());
    }

    void enterWritesAndEscapeRestores()
    {
        PatientBox box(u"MORADA"_s, {{u"MORADA"_s, u"RUA A"_s}});
        QVERIFY(box.window.showActive());
        box.edit->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(box.edit, u"1"_s);
        // Return writes the text while keeping the focus, so the later Escape goes back to RUA A1
        // rather than the RUA A the row started with.
        QTest::keyClick(box.edit, Qt::Key_Return);
        QCOMPARE(box.patients->fieldByName(u"MORADA"_s).asString(), u"RUA A1"_s);

        QTest::keyClicks(box.edit, u"23"_s);
        QTest::keyClick(box.edit, Qt::Key_Escape);
        QCOMPARE(box.edit->text(), u"RUA A1"_s);
        box.window.focusElsewhere();
        QCOMPARE(box.patients->fieldByName(u"MORADA"_s).asString(), u"RUA A1"_s);
    }

    void followsTheRowAndDropsTypingOnCancel()
    {
        PatientBox box(u"NOME"_s);
        QVERIFY(box.window.showActive());
        box.edit->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(box.edit, u"ZZ"_s);
        // Cancelling while text is pending drops it and shows the field again, so leaving
        // afterwards writes nothing and the row stays in Browse.
        box.patients->cancel();
        QCOMPARE(box.edit->text(), u"ANA"_s);
        QVERIFY(!box.edit->hasPendingEdit());

        box.window.focusElsewhere();
        QCOMPARE(box.patients->state(), DatasetState::Browse);
        box.patients->next();
        QCOMPARE(box.edit->text(), u"RUI"_s);
    }

    // Rows pair what is typed with the digits stored and the dashed form shown at rest: a typed
    // dash is not stored, and four digits alone show as 4000-.
    void postalCodeStoresTheDigitsAndShowsTheDash_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("whole code") << u"4000123"_s << u"4000123"_s << u"4000-123"_s;
        QTest::newRow("typed with its dash") << u"1000-100"_s << u"1000100"_s << u"1000-100"_s;
        QTest::newRow("first part only") << u"4000"_s << u"4000"_s << u"4000-"_s;
        QTest::newRow("nothing") << QString() << QString() << QString();
    }

    void postalCodeStoresTheDigitsAndShowsTheDash()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        PatientBox box(u"CPOSTAL"_s, {{u"CPOSTAL"_s, u"1000001"_s}});
        // The stored 1000001 is shown with its dash even before the window appears.
        QCOMPARE(box.edit->text(), u"1000-001"_s); // at rest, as the field shows it
        QVERIFY(box.window.showActive());

        box.edit->setFocus(Qt::OtherFocusReason);
        QCOMPARE(box.edit->displayText(), u"1000-001"_s); // under the mask
        // Selecting all and deleting empties the mask first, so the typed text replaces 1000001
        // rather than joining it.
        box.edit->selectAll();
        QTest::keyClick(box.edit, Qt::Key_Delete);
        QTest::keyClicks(box.edit, typed);
        box.window.focusElsewhere();

        QCOMPARE(box.patients->fieldByName(u"CPOSTAL"_s).asString(), stored);
        QCOMPARE(box.edit->text(), shown);
        // The database receives the same digit-only value the field held.
        box.patients->post();
        QCOMPARE(box.stored(u"CPOSTAL"_s), stored);
    }

    void upperCaseBoxTurnsLettersToCapitalsAsTyped()
    {
        PatientBox box(u"NOME"_s);
        box.edit->setCharCase(controls::DBEdit::CharCase::Upper);
        QVERIFY(box.window.showActive());
        box.edit->setFocus(Qt::OtherFocusReason);
        box.edit->selectAll();
        // Lower-case letters, accented ones included, become capitals as typed: joão shows as
        // JOÃO.
        typeText(box.edit, u"joão"_s);
        QCOMPARE(box.edit->text(), u"JOÃO"_s);

        box.edit->insert(u" da silva"_s); // as a paste from the menu would
        QCOMPARE(box.edit->text(), u"JOÃO DA SILVA"_s);
        box.window.focusElsewhere();
        QCOMPARE(box.patients->fieldByName(u"NOME"_s).asString(), u"JOÃO DA SILVA"_s);
    }

    void pastedTextPutsTheRowInEditMode()
    {
        PatientBox box(u"NOME"_s);
        QVERIFY(box.window.showActive());
        box.edit->setFocus(Qt::OtherFocusReason);
        // Moves the cursor to the end without selecting, so the insert appends to ANA, giving
        // ANANA, with no key pressed.
        box.edit->end(false);
        box.edit->insert(u"NA"_s);
        QCOMPARE(box.patients->state(), DatasetState::Edit);
        QCOMPARE(box.edit->text(), u"ANANA"_s);
        box.window.focusElsewhere();
        QCOMPARE(box.patients->fieldByName(u"NOME"_s).asString(), u"ANANA"_s);
    }

    void textIsCutToTheFieldSize()
    {
        PatientBox box(u"CIDADE"_s); // text(20)
        QVERIFY(box.window.showActive());
        box.edit->setFocus(Qt::OtherFocusReason);
        // Thirty-one characters are typed; the box keeps the first twenty, which is what reaches
        // the field.
        typeText(box.edit, u"VILA NOVA DE FAMALICÃO DO NORTE"_s);
        QCOMPARE(box.edit->text().size(), 20);
        box.window.focusElsewhere();
        QCOMPARE(box.patients->fieldByName(u"CIDADE"_s).asString(), u"VILA NOVA DE FAMALIC"_s);
    }

    // Each row types a value its field refuses: 70000 into the age, a word into a number, and a
    // day that February lacks.
    void refusedValueIsReportedAndTheTextKept_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::newRow("integer out of range") << u"IDADE"_s << u"70000"_s;
        QTest::newRow("not a number") << u"NCONS"_s << u"doze"_s;
        QTest::newRow("not a date") << u"DNASC"_s << u"31-02-2020"_s;
    }

    void refusedValueIsReportedAndTheTextKept()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        PatientBox box(field);
        QVERIFY(box.window.showActive());
        box.edit->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(box.edit, typed);
        box.window.focusElsewhere();

        // Leaving reports exactly one error, keeps the typed text pending in the box and leaves
        // the field null.
        QCOMPARE(box.source->errors.size(), 1);
        // Named as the user knows the box (here, without a caption, by the field's label), with what was typed.
        const QString label = box.patients->fieldByName(field).displayLabel();
        QVERIFY2(box.source->errors[0].startsWith(u"«%1» não é válido em «%2»: "_s.arg(typed, label)),
                 qPrintable(box.source->errors[0]));
        QCOMPARE(box.edit->text(), typed);
        QVERIFY(box.edit->hasPendingEdit());
        QVERIFY(box.patients->fieldByName(field).isNull());

        // The post asks the box for its text again, and the refusal stops the post.
        QVERIFY_THROWS_EXCEPTION(engine::EngineError, box.patients->post());
        // The refused post leaves the row in Edit, and the box still shows what was typed.
        QCOMPARE(box.patients->state(), DatasetState::Edit);
        QCOMPARE(box.edit->text(), typed);
    }

    void showsTheDisplayFormatAtRestAndTheRawValueWhenFocused_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("atRest");
        QTest::addColumn<QString>("focused");
        // The fee 20.5 shows currency-formatted at rest and as the plain number with a decimal
        // comma while focused.
        QTest::newRow("fee") << u"honor"_s << u"€ 20,50"_s << u"20,5"_s;
        // A date edits in the form it shows, as in the grid.
        QTest::newRow("date") << u"DATA"_s << u"05-03-2024"_s << u"05-03-2024"_s;
    }

    void showsTheDisplayFormatAtRestAndTheRawValueWhenFocused()
    {
        QFETCH(QString, field);
        QFETCH(QString, atRest);
        QFETCH(QString, focused);
        TestDatabase db;
        const int nf = db.addPatient(u"ANA"_s);
        // One treatment whose DATA is 5 March 2024 and whose honor is 20.5, the values the rows
        // expect.
        db.addTreatment(nf, u"11"_s, u"RESTAURAÇÃO"_s, QDateTime(QDate(2024, 3, 5), QTime(0, 0)), 0,
                        {{u"honor"_s, 20.5}});
        auto treatments = systemTable(db, u"treatments"_s, u"BDTR"_s);
        treatments->open();
        controls::DataSource source(treatments.get());
        TestWindow window;
        auto* edit = window.add(new controls::DBEdit);
        edit->setDataSource(&source);
        edit->setDataField(field);
        QVERIFY(window.showActive());

        QCOMPARE(edit->text(), atRest);
        edit->setFocus(Qt::OtherFocusReason);
        QCOMPARE(edit->text(), focused);
        window.focusElsewhere();
        QCOMPARE(edit->text(), atRest);
        // Focusing and leaving without typing only switch between the two texts; the row stays in
        // Browse.
        QCOMPARE(treatments->state(), DatasetState::Browse);
    }

    void readOnlyBoxesDoNotEdit()
    {
        PatientBox box(u"NF"_s); // numbered by the engine
        auto* address = box.window.add(new controls::DBEdit);
        address->setDataSource(&box.source->source);
        address->setDataField(u"MORADA"_s);
        address->setReadOnly(true);
        QVERIFY(box.window.showActive());
        // The NF box is read-only through its field and the address box through setReadOnly;
        // typing into either leaves the row in Browse.
        for (controls::DBEdit* edit : {box.edit, address}) {
            edit->setFocus(Qt::OtherFocusReason);
            QTest::keyClicks(edit, u"9"_s);
            QVERIFY(edit->isReadOnly());
            QCOMPARE(box.patients->state(), DatasetState::Browse);
        }
    }

    void abandonedEditSwallowsTheKey()
    {
        PatientBox box(u"NOME"_s);
        box.patients->events.beforeEdit = [](engine::Dataset&) { throw engine::Abort(); };
        QVERIFY(box.window.showActive());
        box.edit->setFocus(Qt::OtherFocusReason);
        // An Abort from beforeEdit drops the key: the text stays ANA, the row stays in Browse and
        // nothing is reported.
        QTest::keyClicks(box.edit, u"X"_s);
        QCOMPARE(box.edit->text(), u"ANA"_s);
        QCOMPARE(box.patients->state(), DatasetState::Browse);
        QVERIFY(box.source->errors.isEmpty());
    }

    // Control characters pasted into a box never reach the text or the field: tabs and line breaks
    // are spaces (a memo keeps its line breaks), the others go.
    void controlCharactersAreKeptOut_data()
    {
        QTest::addColumn<QString>("control"); // edit, choice or memo
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("stored");
        QTest::newRow("name") << u"edit"_s << u"NOME"_s << u"ANA\u0001 SIL\u0007VA\tX"_s << u"ANA SILVA X"_s;
        QTest::newRow("address on two lines") << u"edit"_s << u"MORADA"_s << u"RUA A\r\nLOTE 2"_s << u"RUA A LOTE 2"_s;
        QTest::newRow("choice") << u"choice"_s << u"ESTADO"_s << u"CASADO\u0007"_s << u"CASADO"_s;
        QTest::newRow("memo") << u"memo"_s << u"OUTROS"_s << u"linha 1\r\nlinha\u0007 2\tfim"_s
                              << u"linha 1\nlinha 2 fim"_s;
    }
    void controlCharactersAreKeptOut()
    {
        QFETCH(QString, control);
        QFETCH(QString, field);
        QFETCH(QString, pasted);
        QFETCH(QString, stored);
        TestDatabase db;
        db.addPatient(u"ANA"_s);
        auto patients = systemTable(db, u"patients"_s, u"Klvid"_s);
        patients->open();
        controls::DataSource source(patients.get());
        TestWindow window;
        // box is the widget that takes the keys, which is the combo's line edit for a choice, and
        // shown reads the text each kind of control displays.
        QWidget* box = nullptr;
        std::function<QString()> shown;
        if (control == u"memo") {
            auto* memo = window.add(new controls::DBMemo);
            memo->setDataSource(&source);
            memo->setDataField(field);
            box = memo;
            shown = [memo] { return memo->toPlainText(); };
        } else if (control == u"choice") {
            auto* choice = window.add(new controls::DBComboBox);
            choice->setDataSource(&source);
            choice->setDataField(field);
            choice->setFreeText(true);
            box = choice->lineEdit();
            shown = [choice] { return choice->currentText(); };
        } else {
            auto* edit = window.add(new controls::DBEdit);
            edit->setDataSource(&source);
            edit->setDataField(field);
            box = edit;
            shown = [edit] { return edit->text(); };
        }
        QVERIFY(window.showActive());
        box->setFocus(Qt::OtherFocusReason);
        // Ctrl+A selects the current text, so the Ctrl+V paste replaces it rather than adding to
        // it.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QGuiApplication::clipboard()->setText(pasted);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(shown(), stored);
        window.focusElsewhere();
        // The paste alone puts the row in Edit, and leaving writes the cleaned text to the field.
        QCOMPARE(patients->state(), DatasetState::Edit);
        QCOMPARE(patients->fieldByName(field).asString(), stored);
    }

    void memoIsWrittenWhenLeftOrPosted()
    {
        TestDatabase db;
        db.addPatient(u"ANA"_s, {{u"OUTROS"_s, u"alergia"_s}});
        auto patients = systemTable(db, u"patients"_s, u"Klvid"_s);
        patients->open();
        controls::DataSource source(patients.get());
        TestWindow window;
        auto* memo = window.add(new controls::DBMemo);
        memo->setDataSource(&source);
        memo->setDataField(u"OUTROS"_s);
        QCOMPARE(memo->toPlainText(), u"alergia"_s);
        QVERIFY(window.showActive());

        memo->setFocus(Qt::OtherFocusReason);
        // The cursor goes to the end so the typed text follows alergia.
        memo->moveCursor(QTextCursor::End);
        typeText(memo, u" à penicilina"_s);
        QCOMPARE(patients->state(), DatasetState::Edit);
        window.focusElsewhere();
        QCOMPARE(patients->fieldByName(u"OUTROS"_s).asString(), u"alergia à penicilina"_s);

        memo->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(memo, Qt::Key_Return);
        QTest::keyClicks(memo, u"asma"_s);
        // Posting while the memo has focus still collects its text, including the line break from
        // Return.
        patients->post(); // with the focus still in the memo
        QCOMPARE(patients->fieldByName(u"OUTROS"_s).asString(), u"alergia à penicilina\nasma"_s);
    }

    void captionFollowsTheRow()
    {
        TestDatabase db;
        const int nf = db.addPatient(u"ANA"_s);
        db.addTreatment(nf, u"11"_s, u"A"_s, {}, 0, {{u"honor"_s, 20.0}});
        db.addTreatment(nf, u"12"_s, u"B"_s, {}, 0, {{u"honor"_s, 7.25}});
        auto treatments = systemTable(db, u"treatments"_s, u"BDTR"_s);
        treatments->open();
        controls::DataSource source(treatments.get());
        controls::DBText caption;
        caption.setDataSource(&source);
        caption.setDataField(u"honor"_s);
        // The caption shows the fee in its display format and follows the row when the table
        // moves.
        QCOMPARE(caption.text(), u"€ 20,00"_s);
        treatments->next();
        QCOMPARE(caption.text(), u"€ 7,25"_s);
        // Switching the source off blanks the caption.
        source.setEnabled(false);
        QCOMPARE(caption.text(), QString());
    }
};

int runEditBoxTests(int argc, char** argv)
{
    EditBoxTest test;
    // Returns qExec's result, zero when every test passed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_EditBoxes.moc"
