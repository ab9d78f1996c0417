// Tests of the data grid and its model: rows as the dataset moves, inserts, posts and deletes; the
// dataset following the selection; cells written, looked up and refused; keys of the grid.
#include "ControlsTests.h"
#include "Fixture.h"

#include "controls/DBGrid.h"
#include "controls/DatasetTableModel.h"
#include "engine/EngineError.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QtTest>

using namespace Qt::StringLiterals;
using engine::DatasetState;

namespace {

// A patient's treatments in tooth order, with the doctor and procedure lookups of the data module.
struct Treatments {
    // Adds one patient, two active doctors and one inactive, two procedures, and one treatment for
    // each tooth with the description "T" plus the tooth. Doctors and procedures are opened before
    // treatments because the treatments' lookup fields read them.
    explicit Treatments(const QStringList& teeth)
    {
        nf = db.addPatient(u"ANA"_s);
        sousa = db.addDoctor(u"DR. SOUSA"_s);
        db.addDoctor(u"DR. RETIRADO"_s, {}, false);
        lima = db.addDoctor(u"DR. LIMA"_s);
        db.addProcedure(u"DES"_s, u"Destartarização"_s);
        db.addProcedure(u"RES"_s, u"Restauração"_s);
        for (const QString& tooth : teeth)
            db.addTreatment(nf, tooth, u"T"_s + tooth);
        doctors = systemTable(db, u"doctors"_s, u"MEDICO"_s);
        doctors->setFilter(u"Activo = 'True'"_s);
        doctors->setFiltered(true);
        doctors->open();
        procedures = systemTable(db, u"procedures"_s, u"EXAME"_s);
        procedures->open();
        treatments = systemTable(db, u"treatments"_s, u"BDTR"_s);
        // Ordering by patient, tooth and date keeps rows in tooth order. The insert and post
        // checks below depend on this, because a posted row moves to its tooth's place.
        treatments->setIndexFieldNames(u"NFTR;DENTE;DATA"_s);
        treatments->addLookupField(u"RECEBIDO"_s, 100,
                                   engine::LookupSpec{u"CODEXF"_s, procedures.get(), u"CODIGO"_s, u"DESCRICAO"_s});
        addDoctorLookup(*treatments, u"Medico1"_s, u"medico"_s, *doctors);
        treatments->open();
        // The recording source is made after open, on the opened treatments table.
        recording = std::make_unique<RecordingSource>(treatments.get());
    }
    controls::DataSource& source() { return recording->source; }
    QString tooth() const { return treatments->fieldByName(u"DENTE"_s).asString(); }

    TestDatabase db;
    int nf = 0;
    int sousa = 0;
    int lima = 0;
    std::unique_ptr<engine::Table> doctors;
    std::unique_ptr<engine::Table> procedures;
    std::unique_ptr<engine::Table> treatments;
    std::unique_ptr<RecordingSource> recording;
};

// Field names are matched case-insensitively. The result is -1 when no column shows the field.
int columnOf(const controls::DatasetTableModel& model, const QString& field)
{
    for (int column = 0; column < model.columnCount(); ++column)
        if (model.column(column).fieldName.compare(field, Qt::CaseInsensitive) == 0)
            return column;
    return -1;
}

QString cell(const controls::DatasetTableModel& model, int row, const QString& field)
{
    // This reads the display text. For a field with no column the index is invalid, and the text
    // is empty.
    return model.index(row, columnOf(model, field)).data().toString();
}

QStringList teeth(const controls::DatasetTableModel& model)
{
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row)
        result << cell(model, row, u"DENTE"_s);
    return result;
}

} // namespace

class GridTest : public QObject {
    Q_OBJECT
private slots:
    void modelFollowsInsertCancelPostDeleteAndReopen()
    {
        Treatments t({u"11"_s, u"21"_s, u"31"_s});
        controls::DatasetTableModel model;
        // The tester checks every change the model signals, and any inconsistency fails the
        // running test.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setDataSource(&t.source());
        QCOMPARE(teeth(model), (QStringList{u"11"_s, u"21"_s, u"31"_s}));
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

        // The new row shows where it is inserted; the row it stands on moves down and keeps its values.
        t.treatments->setRecNo(2);
        // Record 2 is tooth 21, model row 1. The insert places the new row at row 1, and
        // rowsInserted reports first = 1 (argument 1 of parent, first, last).
        t.treatments->insert();
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(inserted[0][1].toInt(), 1);
        QVERIFY(model.isInsertionRow(1));
        QCOMPARE(model.currentModelRow(), 1);
        QCOMPARE(teeth(model), (QStringList{u"11"_s, QString(), u"21"_s, u"31"_s}));
        // The vertical header marks the insertion row with "*".
        QCOMPARE(model.headerData(1, Qt::Vertical).toString(), u"*"_s);

        t.treatments->cancel();
        QCOMPARE(removed.size(), 1);
        QCOMPARE(removed[0][1].toInt(), 1);
        QCOMPARE(teeth(model), (QStringList{u"11"_s, u"21"_s, u"31"_s}));

        // An append puts the new row after the last one, at row 3.
        t.treatments->append();
        QCOMPARE(model.currentModelRow(), 3);
        t.treatments->fieldByName(u"NFTR"_s).setAsInteger(t.nf);
        t.treatments->fieldByName(u"DENTE"_s).setAsString(u"15"_s);
        QCOMPARE(cell(model, 3, u"DENTE"_s), u"15"_s);
        t.treatments->post();
        // On post, the index order moves tooth 15 between 11 and 21. The current row follows it to
        // row 1.
        QCOMPARE(teeth(model), (QStringList{u"11"_s, u"15"_s, u"21"_s, u"31"_s}));
        QCOMPARE(model.currentModelRow(), 1);

        // remove deletes the current row, which is tooth 15.
        t.treatments->remove();
        QCOMPARE(teeth(model), (QStringList{u"11"_s, u"21"_s, u"31"_s}));

        // Closing empties both rows and columns, and opening rebuilds them.
        t.treatments->close();
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.columnCount(), 0);
        t.treatments->open();
        QCOMPARE(model.rowCount(), 3);

        // Giving the source another dataset rebinds the model. The filtered doctors table shows
        // its two active doctors.
        t.source().setDataset(t.doctors.get());
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(cell(model, 1, u"NOME"_s), u"DR. LIMA"_s);
    }

    void cellsShowWhatTheFieldsShowForTheirRow()
    {
        Treatments t({});
        t.db.addTreatment(
            t.nf, u"11"_s, u"A"_s, QDateTime(QDate(2024, 1, 2), QTime(9, 30)), 0,
            {{u"honor"_s, 1500.5}, {u"CODEXF"_s, u"DES"_s}, {u"medico"_s, t.sousa}, {u"notast"_s, u"x"_s}});
        t.db.addTreatment(t.nf, u"12"_s, u"B"_s, QDateTime(QDate(2023, 12, 31), QTime(0, 0)), 0,
                          {{u"honor"_s, 0.0}, {u"CODEXF"_s, u"RES"_s}, {u"medico"_s, t.lima}});
        t.db.addTreatment(t.nf, u"13"_s, QString());
        // The treatments were added after open, so a refresh is needed to read them in.
        t.treatments->refresh();
        controls::DatasetTableModel model;
        model.setDataSource(&t.source());

        // Every row is read while the dataset stays on its first record. The model must therefore
        // give each row's own values, lookups included, not the current record's.
        QList<QStringList> read; // every row read while the dataset stands on the first
        for (int row = 0; row < model.rowCount(); ++row) {
            QStringList texts;
            for (int column = 0; column < model.columnCount(); ++column)
                texts << model.index(row, column).data().toString();
            read << texts;
        }
        QCOMPARE(read.size(), 3);
        for (int row = 0; row < model.rowCount(); ++row) {
            // recNo counts from 1 and model rows from 0, hence row + 1.
            t.treatments->setRecNo(row + 1);
            for (int column = 0; column < model.columnCount(); ++column) {
                const engine::Field* field = model.fieldAt(column);
                QVERIFY(field);
                QCOMPARE(read[row][column], field->displayText());
            }
        }
        QCOMPARE(read[0][columnOf(model, u"Medico1"_s)], u"DR. SOUSA"_s);
        QCOMPARE(read[1][columnOf(model, u"RECEBIDO"_s)], u"Restauração"_s);
    }

    void defaultColumnsAreTheVisibleFieldsUnderTheirLabels()
    {
        Treatments t({u"11"_s});
        controls::DatasetTableModel model;
        model.setDataSource(&t.source());
        // UDATAPAGA has no column because its attributes hide it. The notas column is headed with
        // its field label "Notas".
        QCOMPARE(columnOf(model, u"UDATAPAGA"_s), -1); // hidden
        QVERIFY(columnOf(model, u"RECEBIDO"_s) >= 0);
        QCOMPARE(model.headerData(columnOf(model, u"notast"_s), Qt::Horizontal).toString(), u"Notas"_s);

        // A column given a title shows it as written, spaces included. A column without a title
        // falls back to the field label.
        model.setColumns({controls::GridColumn(u"DENTE"_s, u" Dente  "_s), controls::GridColumn(u"notast"_s)});
        QCOMPARE(model.columnCount(), 2);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), u" Dente  "_s);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), u"Notas"_s);
    }

    void selectingARowMovesTheDatasetAndMovingTheDatasetSelectsItsRow()
    {
        Treatments t({u"11"_s, u"21"_s, u"31"_s});
        TestWindow window;
        auto* grid = window.add(new controls::DBGrid);
        grid->setRowSelect(true);
        grid->setDataSource(&t.source());
        QVERIFY(window.showActive());
        QCOMPARE(grid->currentIndex().row(), 0);

        // Selecting model row 2 moves to record 3. A click on row 1 then moves to record 2 and
        // selects the whole row.
        grid->setCurrentIndex(grid->model()->index(2, 1));
        QCOMPARE(t.treatments->recNo(), 3);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 2)).center());
        QCOMPARE(t.treatments->recNo(), 2);
        QVERIFY(grid->selectionModel()->isRowSelected(1, {}));

        t.treatments->last();
        QCOMPARE(grid->currentIndex().row(), 2);
        // Inserting from the last row places the new row at row 2. The current row stays 2, and
        // the count grows to 4.
        t.treatments->insert();
        QCOMPARE(grid->currentIndex().row(), 2);
        QCOMPARE(grid->model()->rowCount(), 4);
    }

    void leavingAChangedRowLandsOnTheChosenRow_data()
    {
        QTest::addColumn<int>("startRecNo");
        QTest::addColumn<bool>("inserting");
        QTest::addColumn<QString>("newTooth");
        QTest::addColumn<int>("chosenRow");
        QTest::addColumn<QString>("landsOn");
        // With tooth rows 11, 21 and 31: inserting at record 1 gives rows [new, 11, 21, 31], and
        // row 3 is 31. The new 15 then posts between 11 and 21, yet the grid still lands on 31.
        QTest::newRow("new row goes above the chosen one") << 1 << true << u"15"_s << 3 << u"31"_s;
        // Inserting at record 3 gives rows [11, 21, new, 31], and row 0 is 11. The new 45 posts
        // last.
        QTest::newRow("new row goes below the chosen one") << 3 << true << u"45"_s << 0 << u"11"_s;
        // Editing 11 to 25 and choosing row 1 (21) posts the rows as 21, 25, 31, and the grid
        // lands on 21.
        QTest::newRow("edited row moves down past the chosen one") << 1 << false << u"25"_s << 1 << u"21"_s;
        QTest::newRow("edited row moves down, chosen one below") << 1 << false << u"25"_s << 2 << u"31"_s;
        // Editing 31 to 05 and choosing row 1 (21) posts the rows as 05, 11, 21. The grid still
        // lands on 21, though its row number has changed.
        QTest::newRow("edited row moves up past the chosen one") << 3 << false << u"05"_s << 1 << u"21"_s;
    }

    void leavingAChangedRowLandsOnTheChosenRow()
    {
        QFETCH(int, startRecNo);
        QFETCH(bool, inserting);
        QFETCH(QString, newTooth);
        QFETCH(int, chosenRow);
        QFETCH(QString, landsOn);
        Treatments t({u"11"_s, u"21"_s, u"31"_s});
        TestWindow window;
        auto* grid = window.add(new controls::DBGrid);
        grid->setDataSource(&t.source());
        QVERIFY(window.showActive());
        t.treatments->setRecNo(startRecNo);
        if (inserting) {
            t.treatments->insert();
            t.treatments->fieldByName(u"NFTR"_s).setAsInteger(t.nf);
        } else {
            t.treatments->edit();
        }
        t.treatments->fieldByName(u"DENTE"_s).setAsString(newTooth);

        // Choosing another row posts the changed row first, which leaves the dataset in Browse.
        // The grid then goes to the record that the chosen row showed, even when the post reorders
        // the rows.
        grid->setCurrentIndex(grid->model()->index(chosenRow, 0));
        QCOMPARE(t.treatments->state(), DatasetState::Browse);
        QCOMPARE(t.tooth(), landsOn);
        QCOMPARE(cell(*grid->tableModel(), grid->currentIndex().row(), u"DENTE"_s), landsOn);
        // An insert adds one table row, while an edit keeps three.
        QCOMPARE(t.db.count(u"BDTR"_s), inserting ? 4 : 3);
    }

    void typedCellIsWrittenAndARefusedOneStaysOpen()
    {
        Treatments t({u"11"_s, u"21"_s});
        TestWindow window;
        auto* grid = window.add(new controls::DBGrid);
        grid->setDataSource(&t.source());
        QVERIFY(window.showActive());
        controls::DatasetTableModel& model = *grid->tableModel();

        // Editing the DENTE cell of row 1 opens a line-edit editor, which takes the focus.
        const QModelIndex tooth = model.index(1, columnOf(model, u"DENTE"_s));
        grid->setFocus(Qt::OtherFocusReason);
        grid->setCurrentIndex(tooth);
        grid->edit(tooth);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, u"48"_s);
        QTest::keyClick(editor, Qt::Key_Return);
        // Without this, the value would not yet be written when the checks below run.
        QCoreApplication::processEvents(); // the editor hands its value over once the key is done
        // The written cell puts the dataset into Edit without posting it.
        QCOMPARE(t.treatments->state(), DatasetState::Edit);
        QCOMPARE(t.tooth(), u"48"_s);

        const QModelIndex position = model.index(1, columnOf(model, u"CX"_s));
        grid->setCurrentIndex(position);
        grid->edit(position);
        editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        // The CX value 99999 is refused: one error is reported, the field stays null, and the
        // editor stays open holding the typed text.
        QTest::keyClicks(editor, u"99999"_s);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(t.recording->errors.size(), 1);
        QVERIFY(t.treatments->fieldByName(u"CX"_s).isNull());
        QCOMPARE(QApplication::focusWidget(), editor); // still open, with what was typed
        QCOMPARE(editor->text(), u"99999"_s);

        // A post asks the open cell again and is refused with it.
        QVERIFY_THROWS_EXCEPTION(engine::EngineError, t.treatments->post());
        // Escape closes the editor and drops its text. The post then succeeds with only the tooth
        // change.
        QTest::keyClick(editor, Qt::Key_Escape);
        QVERIFY(QApplication::focusWidget() != editor);
        t.treatments->post();
        QCOMPARE(t.db.connection().select(u"select count(*) from BDTR where DENTE = '48'"_s).value(0).value(0).toInt(),
                 1);
    }

    // A fee typed as the practice writes numbers: grouped Portuguese form, with or without the euro sign.
    void typedNumbersInPortugueseForm_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("stored"); // null: refused
        QTest::newRow("grouped, decimal comma") << u"honor"_s << u"1.250,75"_s << QVariant(1250.75);
        QTest::newRow("grouped millions") << u"honor"_s << u"1.250.000"_s << QVariant(1250000.0);
        QTest::newRow("with the euro sign") << u"honor"_s << u"€ 1.250,75"_s << QVariant(1250.75);
        QTest::newRow("ungrouped") << u"honor"_s << u"1250,75"_s << QVariant(1250.75);
        QTest::newRow("a decimal point") << u"honor"_s << u"12.5"_s << QVariant(12.5);
        // The value "12.5" is stored as 12.5, while "1.25.00" is refused with one error.
        QTest::newRow("groups of two refused") << u"honor"_s << u"1.25.00"_s << QVariant();
        // The whole-number CX column also takes dot grouping: "1.250" becomes 1250.
        QTest::newRow("grouped whole number") << u"CX"_s << u"1.250"_s << QVariant(1250);
    }

    void typedNumbersInPortugueseForm()
    {
        QFETCH(QString, column);
        QFETCH(QString, typed);
        QFETCH(QVariant, stored);
        Treatments t({u"11"_s});
        TestWindow window;
        auto* grid = window.add(new controls::DBGrid);
        grid->setDataSource(&t.source());
        QVERIFY(window.showActive());
        controls::DatasetTableModel& model = *grid->tableModel();
        const QModelIndex cell = model.index(0, columnOf(model, column));
        grid->setFocus(Qt::OtherFocusReason);
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->selectAll();
        for (const QChar c : typed) // the euro sign too, which keyClicks cannot type
            QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        if (stored.isNull()) {
            QCOMPARE(t.recording->errors.size(), 1);
            // Escape drops the refused text and closes the editor.
            QTest::keyClick(editor, Qt::Key_Escape);
            return;
        }
        QCOMPARE(t.recording->errors, QStringList());
        QCOMPARE(t.treatments->fieldByName(column).value(), stored);
    }

    // The treatment's date reads the same in its cell and in the cell's editor: the field's "dd-mm-yyyy".
    void dateEditsAsItShows()
    {
        Treatments t({});
        t.db.addTreatment(t.nf, u"11"_s, u"A"_s, QDateTime(QDate(2025, 6, 25), QTime(9, 15)));
        t.db.addTreatment(t.nf, u"12"_s, u"B"_s, QDateTime(QDate(2025, 6, 26), QTime(0, 0)));
        t.treatments->refresh();
        controls::DatasetTableModel model;
        model.setDataSource(&t.source());
        const int date = columnOf(model, u"DATA"_s);
        // The cell shows the date only. The edit text adds the time when it is not midnight, so
        // row 1, at 00:00, edits as the bare date.
        QCOMPARE(model.index(0, date).data().toString(), u"25-06-2025"_s);
        QCOMPARE(model.index(0, date).data(Qt::EditRole).toString(), u"25-06-2025 09:15:00"_s);
        QCOMPARE(model.index(1, date).data(Qt::EditRole).toString(), u"26-06-2025"_s);
        // What the editor shows is taken back as it was.
        QVERIFY(model.setData(model.index(1, date), u"27-06-2025 10:00:00"_s));
        QCOMPARE(t.treatments->fieldByName(u"DATA"_s).asDateTime(), QDateTime(QDate(2025, 6, 27), QTime(10, 0)));
    }

    void lookupCellsOfferTheLookupRowsAndStoreTheKey()
    {
        Treatments t({u"11"_s});
        TestWindow window;
        auto* grid = window.add(new controls::DBGrid);
        grid->setDataSource(&t.source());
        QVERIFY(window.showActive());
        controls::DatasetTableModel& model = *grid->tableModel();

        const QModelIndex doctor = model.index(0, columnOf(model, u"Medico1"_s));
        // The lookup cell is editable, and its editor is a combo box filled from the filtered
        // doctors. DR. RETIRADO is not among them.
        QVERIFY(model.flags(doctor) & Qt::ItemIsEditable);
        grid->setFocus(Qt::OtherFocusReason);
        grid->setCurrentIndex(doctor);
        grid->edit(doctor);
        auto* list = qobject_cast<QComboBox*>(QApplication::focusWidget());
        QVERIFY(list);
        QCOMPARE(list->count(), 2); // active doctors only
        QCOMPARE(list->itemText(1), u"DR. LIMA"_s);
        list->setCurrentIndex(1);
        // The pick is signalled as activated, the signal a user's choice emits. After it, the key
        // LIMA's number is in medico and the cell shows his name.
        emit list->activated(1);
        QCOMPARE(t.treatments->fieldByName(u"medico"_s).asInteger(), t.lima);
        QCOMPARE(doctor.data().toString(), u"DR. LIMA"_s);

        const QModelIndex procedure = model.index(0, columnOf(model, u"RECEBIDO"_s));
        // Text is matched to the procedure descriptions case-insensitively, and the key RES is
        // stored. Unknown text returns false, reports one error and leaves the key as it was.
        QVERIFY(model.setData(procedure, u"restauração"_s));
        QCOMPARE(t.treatments->fieldByName(u"CODEXF"_s).asString(), u"RES"_s);
        QVERIFY(!model.setData(procedure, u"Extracção"_s));
        QCOMPARE(t.recording->errors.size(), 1);
        QCOMPARE(t.treatments->fieldByName(u"CODEXF"_s).asString(), u"RES"_s);
    }

    void ctrlDeleteDeletesTheCurrentRow_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<int>("confirmation"); // -1: none asked, 0: declined, 1: accepted
        QTest::addColumn<bool>("abandoned");
        QTest::addColumn<int>("rowsLeft");
        // Row 1 (tooth 21) is current. A delete leaves two rows, 11 and 31, and every other case
        // keeps all three.
        QTest::newRow("without a question") << false << -1 << false << 2;
        QTest::newRow("confirmed") << false << 1 << false << 2;
        QTest::newRow("declined") << false << 0 << false << 3;
        QTest::newRow("read-only grid") << true << -1 << false << 3;
        QTest::newRow("abandoned by a rule") << false << -1 << true << 3;
    }

    void ctrlDeleteDeletesTheCurrentRow()
    {
        QFETCH(bool, readOnly);
        QFETCH(int, confirmation);
        QFETCH(bool, abandoned);
        QFETCH(int, rowsLeft);
        Treatments t({u"11"_s, u"21"_s, u"31"_s});
        if (abandoned)
            t.treatments->events.beforeDelete = [](engine::Dataset&) { throw engine::Abort(); };
        TestWindow window;
        auto* grid = window.add(new controls::DBGrid);
        grid->setDataSource(&t.source());
        grid->setReadOnly(readOnly);
        // A negative confirmation sets no question, so the grid deletes without asking.
        if (confirmation >= 0)
            grid->setDeleteConfirmation([confirmation] { return confirmation == 1; });
        QVERIFY(window.showActive());
        grid->setCurrentIndex(grid->model()->index(1, 0));

        grid->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(t.db.count(u"BDTR"_s), rowsLeft);
        QCOMPARE(grid->model()->rowCount(), rowsLeft);
        QVERIFY(t.recording->errors.isEmpty());
        if (rowsLeft == 2)
            QCOMPARE(teeth(*grid->tableModel()), (QStringList{u"11"_s, u"31"_s}));
    }

    void untouchedNewRowIsDroppedWhenTheFocusLeaves()
    {
        Treatments t({u"11"_s, u"21"_s});
        TestWindow window;
        auto* grid = window.add(new controls::DBGrid);
        grid->setDataSource(&t.source());
        QVERIFY(window.showActive());
        grid->setFocus(Qt::OtherFocusReason);

        // Insert starts a new row. Leaving the focus with nothing typed cancels it, so the count
        // goes from 3 back to 2.
        QTest::keyClick(grid, Qt::Key_Insert);
        QCOMPARE(t.treatments->state(), DatasetState::Insert);
        QCOMPARE(grid->model()->rowCount(), 3);
        window.focusElsewhere();
        QCOMPARE(t.treatments->state(), DatasetState::Browse);
        QCOMPARE(grid->model()->rowCount(), 2);

        grid->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(grid, Qt::Key_Insert);
        // Once a field holds a value, leaving the focus keeps the row in Insert; it is neither
        // posted nor dropped.
        t.treatments->fieldByName(u"DENTE"_s).setAsString(u"18"_s);
        window.focusElsewhere();
        QCOMPARE(t.treatments->state(), DatasetState::Insert);
    }

    void downOnTheLastRowAppendsOnce()
    {
        Treatments t({u"11"_s, u"21"_s});
        TestWindow window;
        auto* grid = window.add(new controls::DBGrid);
        grid->setDataSource(&t.source());
        QVERIFY(window.showActive());
        grid->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(t.treatments->recNo(), 2);
        QCOMPARE(t.treatments->state(), DatasetState::Browse);

        // A Down key on the last row appends a new row at row 2. A further Down on that untouched
        // new row does not append a second one.
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(t.treatments->state(), DatasetState::Insert);
        QCOMPARE(grid->currentIndex().row(), 2);
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(grid->model()->rowCount(), 3);

        // Escape cancels the appended row.
        QTest::keyClick(grid, Qt::Key_Escape);
        QCOMPARE(t.treatments->state(), DatasetState::Browse);
        QCOMPARE(grid->model()->rowCount(), 2);
    }

    // On a patient table large enough that a found row's place is estimated, the grid's current row is
    // the dataset's row after a search, the arrow keys and the jumps to either end.
    void gridRowIsTheDatasetRowOnALargeTable()
    {
        TestDatabase db;
        db.connection().startTransaction();
        // There are 5000 patients, and the names repeat every 1700 (i % 1700 written as four
        // digits). "DOENTE 0850", for example, belongs to i = 850, 2550 and 4250.
        for (int i = 0; i < 5000; ++i)
            db.addPatient(u"DOENTE %1"_s.arg(i % 1700, 4, 10, QChar(u'0')));
        db.connection().commit();
        auto patients = systemTable(db, u"patients"_s, u"Klvid"_s);
        patients->setIndexFieldNames(u"NOME"_s);
        patients->open();
        RecordingSource recording(patients.get());
        TestWindow window;
        auto* grid = window.add(new controls::DBGrid);
        grid->setColumns({{u"NF"_s}, {u"NOME"_s}});
        grid->setDataSource(&recording.source);
        QVERIFY(window.showActive());
        grid->setFocus(Qt::OtherFocusReason);
        // NF is column 0, so this reads the NF that the grid shows on its current row.
        auto shownNumber = [&] {
            return grid->model()->data(grid->model()->index(grid->currentIndex().row(), 0)).toString();
        };
        auto datasetNumber = [&] { return patients->fieldByName(u"NF"_s).asString(); };

        // A case-insensitive, partial locate on NOME finds a DOENTE 0850. The grid's current row
        // must show that same patient.
        QVERIFY(patients->locate(u"NOME"_s, u"doente 0850"_s, engine::CaseInsensitive | engine::PartialKey));
        QCOMPARE(patients->fieldByName(u"NOME"_s).asString(), u"DOENTE 0850"_s);
        QCOMPARE(shownNumber(), datasetNumber());
        // After each key, the grid's current row and the dataset's record must show the same NF.
        for (const Qt::Key key : {Qt::Key_Up, Qt::Key_Up, Qt::Key_Down, Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_Up}) {
            QTest::keyClick(grid, key);
            QCOMPARE(shownNumber(), datasetNumber());
        }
        QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(patients->recNo(), 1);
        QCOMPARE(shownNumber(), datasetNumber());
        QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(patients->recNo(), 5000);
        // Record 5000 counts from 1, while row 4999 is the last row counted from 0.
        QCOMPARE(grid->currentIndex().row(), 4999);
        QCOMPARE(shownNumber(), datasetNumber());
        QCOMPARE(recording.errors, QStringList());
    }

    void titleClickAndColumnEnterAreSignalled()
    {
        Treatments t({u"11"_s, u"21"_s});
        TestWindow window;
        auto* grid = window.add(new controls::DBGrid);
        grid->setColumns({controls::GridColumn(u"DATA"_s, u"Data"_s), controls::GridColumn(u"DENTE"_s, u" Dente  "_s)});
        grid->setDataSource(&t.source());
        QVERIFY(window.showActive());
        QSignalSpy titles(grid, &controls::DBGrid::titleClicked);
        QSignalSpy columns(grid, &controls::DBGrid::columnEntered);

        QHeaderView* header = grid->horizontalHeader();
        // The click lands 5 pixels inside the second section. titleClicked then carries the
        // column, 1, and its field name, DENTE.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
        QCOMPARE(titles.size(), 1);
        QCOMPARE(titles[0][0].toInt(), 1);
        QCOMPARE(titles[0][1].toString(), u"DENTE"_s);

        // Moving from column 0 to column 1 emits columnEntered once, carrying 1.
        grid->setCurrentIndex(grid->model()->index(0, 1));
        QCOMPARE(columns.size(), 1);
        QCOMPARE(columns[0][0].toInt(), 1);
    }
};

int runGridTests(int argc, char** argv)
{
    GridTest test;
    // qExec returns the number of failed tests.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_DBGrid.moc"
