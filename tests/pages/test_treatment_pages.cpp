// Tests of the treatments and plans pages: typed rows, orders, lookups, deletion, descaling, saving.
#include "app/pages/ArchTreatment.h"
#include "app/pages/PlansPage.h"
#include "app/pages/TreatmentsPage.h"
#include "controls/DBGrid.h"
#include "controls/DBMemo.h"
#include "controls/DataSource.h"
#include "data/DataModule.h"
#include "platform/FakeClock.h"
#include "platform/ScriptedDialogs.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/WidgetLookup.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>
#include <QtTest>

using namespace Qt::StringLiterals;
using app::pages::Descaling;
using app::pages::PlansPage;
using app::pages::TreatmentsPage;

namespace {

// The fixed time the fake clock reports; new rows' DATAI and descaling's DATA are expected to
// equal it.
const QDateTime Now(QDate(2026, 3, 20), QTime(10, 30));

controls::DBGrid* treatmentsGrid(QWidget* page)
{
    return widget<controls::DBGrid>(page, u"treatmentsGrid"_s);
}

// A data module over a test database, the main window's three sources, and a window with a page.
struct Fixture {
    TestDatabase db;
    platform::ScriptedDialogs dialogs;
    platform::FakeClock clock{Now};
    std::unique_ptr<data::DataModule> module;
    std::unique_ptr<QWidget> window;
    controls::DataSource* patients = nullptr;
    controls::DataSource* treatments = nullptr;
    controls::DataSource* plans = nullptr;
    QLineEdit* elsewhere = nullptr; // somewhere for the focus to go
    // Counts calls of the module's treatmentDeleted hook; ctrlDeleteWithoutQuestion expects
    // exactly one.
    int deletions = 0;

    data::DataModule& start()
    {
        module = std::make_unique<data::DataModule>(dialogs, clock);
        // The hook is set before any page exists, so every deletion made through the pages is
        // counted.
        module->hooks.treatmentDeleted = [this] { ++deletions; };
        window = std::make_unique<QWidget>();
        window->resize(900, 600);
        new QVBoxLayout(window.get());
        patients = new controls::DataSource(&module->patients, window.get());
        treatments = new controls::DataSource(&module->treatments, window.get());
        plans = new controls::DataSource(&module->plans, window.get());
        for (controls::DataSource* source : {patients, treatments, plans})
            source->setErrorReporter([this](const QString& message) { dialogs.message(message); });
        // A plain line edit in the same window; moving focus to it makes a grid or memo lose
        // focus.
        elsewhere = new QLineEdit(window.get());
        window->layout()->addWidget(elsewhere);
        return *module;
    }
    // Builds and shows the treatments page over the patients and treatments sources.
    TreatmentsPage* treatmentsPage() { return show(new TreatmentsPage(*module, patients, treatments)); }
    // Builds and shows the plans page over the patients and plans sources.
    PlansPage* plansPage() { return show(new PlansPage(*module, patients, plans)); }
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
    engine::Table& bdtr() { return module->treatments; }
    // A value of the stored BDTR rows, read through the database, in insertion order.
    QVariantList stored(const QString& table, const QString& field)
    {
        QVariantList values;
        // Reads the database, not the dataset, so only posted rows appear; the table and field
        // names are spliced into the SQL text.
        for (const QVariantList& row : db.connection().select(u"select %1 from %2 order by rowid"_s.arg(field, table)))
            values.append(row.value(0));
        return values;
    }
    static void focus(QWidget* widget)
    {
        widget->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
    }
};

// The texts of one column of a grid, top to bottom.
QStringList columnTexts(controls::DBGrid* grid, int column)
{
    QStringList texts;
    // Reads display text through the grid's model, so lookup columns give their shown text, not
    // their key.
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        texts.append(grid->model()->index(row, column).data().toString());
    return texts;
}

QStringList choiceTexts(controls::DBGrid* grid, int column)
{
    QStringList texts;
    // Lists the texts of the choices the grid's model offers for a column, dropping the keys; the
    // list only changes when the model reads its choices again.
    for (const auto& [key, text] : grid->tableModel()->choices(column))
        texts.append(text);
    return texts;
}

QPoint cellCentre(controls::DBGrid* grid, int row, int column)
{
    // The centre of a cell in viewport coordinates, where mouse clicks must be sent.
    return grid->visualRect(grid->model()->index(row, column)).center();
}

// Keys as the user types them: each goes to the widget that has the focus (a cell's editor once open).
void typeKeys(const QString& text)
{
    // Each character goes through toLatin1, so the typed texts keep to plain Latin-1 letters and
    // spaces.
    for (const QChar c : text)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}
void pressKey(Qt::Key key)
{
    QTest::keyClick(QApplication::focusWidget(), key);
    QCoreApplication::processEvents(); // an editor commits Enter a moment later
}

// The row the grid shows as current (its cursor and its row marker) and the dataset's current row
// must be one: returns what differs, empty when they agree.
QString currentRowMismatch(controls::DBGrid* grid, controls::DBMemo* memo, int memoColumn)
{
    // Four views must agree: the grid's current index, the row marker, the model's current row,
    // and the field value shown both in the cell and in the memo.
    const int gridRow = grid->currentIndex().row();
    QString marker;
    int markerRow = -1;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        if (!grid->model()->headerData(row, Qt::Vertical).toString().isEmpty())
            markerRow = row;
    const QString shown = grid->model()->index(gridRow, memoColumn).data().toString();
    engine::Dataset* dataset = grid->tableModel()->dataset();
    const QString current = dataset->fieldByName(grid->fieldName(memoColumn)).asString();
    if (markerRow != gridRow || grid->tableModel()->currentModelRow() != gridRow || shown != current
        || memo->toPlainText() != current)
        return u"grid row %1 (%2), marker %3, dataset row %4 (%5), memo %6"_s.arg(gridRow)
            .arg(shown)
            .arg(markerRow)
            .arg(grid->tableModel()->currentModelRow())
            .arg(current, memo->toPlainText());
    return QString();
}

} // namespace

class TreatmentPagesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal)); }

    void lineTypedWithoutToothOrDate()
    {
        Fixture f;
        const int nf = f.db.addPatient(u"ANA"_s);
        f.db.addTreatment(nf, u"11"_s, u"EXODONTIA"_s, Now.addDays(-3), 65280, {{u"CF"_s, 1}});
        f.start();
        TreatmentsPage* page = f.treatmentsPage();
        controls::DBGrid* grid = treatmentsGrid(page);
        Fixture::focus(grid);
        // The cursor is put on column 2, the treatment text, before Insert.
        grid->setCurrentIndex(grid->model()->index(0, 2));
        QTest::keyClick(grid, Qt::Key_Insert);
        QCOMPARE(f.bdtr().state(), engine::DatasetState::Insert);
        const int row = grid->currentIndex().row();
        QVERIFY(grid->model()->setData(grid->model()->index(row, 2), u"LIMPEZA"_s));
        // The new row's position is not fixed, so the move goes to whichever neighbour exists.
        QTest::keyClick(grid, row == 0 ? Qt::Key_Down : Qt::Key_Up); // another row: the typed one is saved
        QCOMPARE(f.bdtr().state(), engine::DatasetState::Browse);
        QCOMPARE(f.stored(u"BDTR"_s, u"TRATAMENTO"_s), (QVariantList{u"EXODONTIA"_s, u"LIMPEZA"_s}));
        const QVariantList teeth = f.stored(u"BDTR"_s, u"DENTE"_s);
        QVERIFY(teeth.at(1).isNull() || teeth.at(1).toString().isEmpty());
        QVERIFY(f.stored(u"BDTR"_s, u"DATA"_s).at(1).isNull());
        QCOMPARE(f.stored(u"BDTR"_s, u"CF"_s).at(1).toInt(), 0);
        QVERIFY(!f.stored(u"BDTR"_s, u"CF"_s).at(1).isNull());
        QCOMPARE(f.stored(u"BDTR"_s, u"NFTR"_s).at(1).toInt(), nf);
        QCOMPARE(f.stored(u"BDTR"_s, u"DATAI"_s).at(1).toDateTime(), Now);
    }

    // A new row typed at the top of either grid and left by Down, by Enter then Down or by a click:
    // the row is saved (and goes to the end), and the grid's cursor, its row marker, the header memo
    // and the dataset stand on the same row, the one the user moved to; typing then changes that row.
    void leavingANewRowKeepsGridAndDatasetTogether_data()
    {
        QTest::addColumn<bool>("plans");
        QTest::addColumn<QString>("leave");
        // Eight rows: each grid combined with each of the four ways of leaving the new row.
        for (const bool plans : {false, true})
            for (const QString& leave : {u"down"_s, u"enter, down"_s, u"click"_s, u"cancel"_s})
                QTest::addRow("%s, %s", plans ? "plans" : "treatments", qPrintable(leave)) << plans << leave;
    }
    void leavingANewRowKeepsGridAndDatasetTogether()
    {
        QFETCH(bool, plans);
        QFETCH(QString, leave);
        Fixture f;
        const int nf = f.db.addPatient(u"ANA"_s);
        const QStringList texts{u"PRIMEIRA CONSULTA"_s, u"SEGUNDA"_s, u"TERCEIRA"_s};
        for (const QString& text : texts) {
            if (plans)
                f.db.addPlan(nf, u"ACCAO"_s, text);
            else
                f.db.addTreatment(nf, u"11"_s, text);
        }
        f.start();
        controls::DBGrid* grid = nullptr;
        controls::DBMemo* memo = nullptr;
        if (plans) {
            PlansPage* page = f.plansPage();
            grid = widget<controls::DBGrid>(page, u"plansGrid"_s);
            memo = widget<controls::DBMemo>(page, u"descriptionMemo"_s);
        } else {
            TreatmentsPage* page = f.treatmentsPage();
            grid = treatmentsGrid(page);
            memo = widget<controls::DBMemo>(page, u"treatmentMemo"_s);
        }
        // Plans show DESCRICAO from KLVP in column 1; treatments show TRATAMENTO from BDTR in
        // column 2.
        const int column = plans ? 1 : 2;
        const QString table = plans ? u"KLVP"_s : u"BDTR"_s;
        const QString field = plans ? u"DESCRICAO"_s : u"TRATAMENTO"_s;
        engine::Dataset* dataset = grid->tableModel()->dataset();
        Fixture::focus(grid);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, 0, column));
        // "Novo Registo" of the navigator: a new row where the first one was.
        QVERIFY(f.treatments->attempt([dataset] { dataset->insert(); }));
        QCOMPARE(grid->currentIndex().row(), 0);
        QVERIFY2(currentRowMismatch(grid, memo, column).isEmpty(), qPrintable(currentRowMismatch(grid, memo, column)));
        // After Down, or Enter then Down, the saved row moves to the end and the cursor lands on
        // the row that was under it, the first text. Cancelling returns to that same row.
        QString expected = texts[0]; // the row shown under the new one
        if (leave == u"cancel") {
            // Typed, then cancelled: the row current before the insertion is current again.
            typeKeys(u"NOVA LINHA"_s);
            QVERIFY(f.treatments->attempt([dataset] { dataset->cancel(); }));
        } else {
            typeKeys(u"NOVA LINHA"_s);
            if (leave == u"enter, down")
                pressKey(Qt::Key_Return);
            if (leave == u"click") {
                // While the new row sits at row 0, row 2 shows the second text, so clicking there
                // makes it current.
                expected = texts[1];
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, 2, column));
            } else {
                pressKey(Qt::Key_Down);
            }
        }
        // Pending events are processed so a deferred editor commit has finished before the state
        // is checked.
        QCoreApplication::processEvents();
        QCOMPARE(dataset->state(), engine::DatasetState::Browse);
        QStringList stored = texts;
        if (leave != u"cancel")
            stored.append(u"NOVA LINHA"_s);
        QCOMPARE(f.stored(table, field), QVariantList(stored.begin(), stored.end()));
        QVERIFY2(currentRowMismatch(grid, memo, column).isEmpty(), qPrintable(currentRowMismatch(grid, memo, column)));
        QCOMPARE(memo->toPlainText(), expected);

        // Typing now changes the row the grid shows, and only that one.
        typeKeys(u"ALTERADO"_s);
        pressKey(Qt::Key_Return);
        QVERIFY(f.treatments->attempt([dataset] { dataset->post(); }));
        // Only the text of the row the memo showed becomes "ALTERADO"; every other stored value
        // stays.
        stored[stored.indexOf(expected)] = u"ALTERADO"_s;
        QCOMPARE(f.stored(table, field), QVariantList(stored.begin(), stored.end()));
        QVERIFY2(currentRowMismatch(grid, memo, column).isEmpty(), qPrintable(currentRowMismatch(grid, memo, column)));
    }

    void untouchedNewRowDroppedWhenFocusLeaves_data()
    {
        // An untouched new row is dropped when focus leaves the grid, leaving one row and Browse.
        // A row with typed text stays in Insert with two rows and is not saved by the focus
        // change.
        QTest::addColumn<bool>("typed");
        QTest::newRow("untouched: dropped") << false;
        QTest::newRow("typed: kept until saved") << true;
    }
    void untouchedNewRowDroppedWhenFocusLeaves()
    {
        QFETCH(bool, typed);
        Fixture f;
        const int nf = f.db.addPatient(u"ANA"_s);
        f.db.addTreatment(nf, u"11"_s, u"EXODONTIA"_s);
        f.start();
        TreatmentsPage* page = f.treatmentsPage();
        Fixture::focus(treatmentsGrid(page));
        QTest::keyClick(treatmentsGrid(page), Qt::Key_Insert);
        if (typed)
            QVERIFY(treatmentsGrid(page)->model()->setData(
                treatmentsGrid(page)->model()->index(treatmentsGrid(page)->currentIndex().row(), 2), u"X"_s));
        Fixture::focus(f.elsewhere);
        QCOMPARE(f.bdtr().state(), typed ? engine::DatasetState::Insert : engine::DatasetState::Browse);
        QCOMPARE(treatmentsGrid(page)->model()->rowCount(), typed ? 2 : 1);
    }

    void rowSavedWhenPatientChanges()
    {
        Fixture f;
        const int ana = f.db.addPatient(u"ANA"_s);
        f.db.addPatient(u"RUI"_s);
        f.db.addTreatment(ana, u"11"_s, u"EXODONTIA"_s);
        f.start();
        TreatmentsPage* page = f.treatmentsPage();
        Fixture::focus(widget<controls::DBMemo>(page, u"treatmentMemo"_s));
        widget<controls::DBMemo>(page, u"treatmentMemo"_s)->selectAll();
        QTest::keyClicks(widget<controls::DBMemo>(page, u"treatmentMemo"_s), u"EXODONTIA DIFÍCIL"_s);
        f.module->patients.next();
        QCOMPARE(f.stored(u"BDTR"_s, u"TRATAMENTO"_s), QVariantList{u"EXODONTIA DIFÍCIL"_s});
        QCOMPARE(treatmentsGrid(page)->model()->rowCount(), 0);
    }

    void orders()
    {
        Fixture f;
        const int nf = f.db.addPatient(u"ANA"_s);
        f.db.addTreatment(nf, u"21"_s, u"B"_s, QDateTime(QDate(2026, 1, 5), QTime(9, 0)));
        f.db.addTreatment(nf, u"11"_s, u"A"_s, QDateTime(QDate(2026, 2, 1), QTime(9, 0)));
        f.db.addTreatment(nf, u"21"_s, u"C"_s, QDateTime(QDate(2026, 1, 1), QTime(9, 0)));
        f.start();
        TreatmentsPage* page = f.treatmentsPage();
        QVERIFY(widget<QAction>(page, u"dateOrderAction"_s)->isChecked());
        QVERIFY(!widget<QAction>(page, u"toothOrderAction"_s)->isChecked());
        // B is made current so that each order change can be shown to keep the current row.
        QVERIFY(f.module->treatments.locate(u"TRATAMENTO"_s, u"B"_s));
        Fixture::focus(treatmentsGrid(page));
        // Ctrl+D switches to tooth order and Ctrl+A switches back; the two actions are checked one
        // at a time.
        QTest::keyClick(treatmentsGrid(page), Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(f.bdtr().indexFieldNames(), u"NFTR;DENTE;DATA"_s);
        QCOMPARE(columnTexts(treatmentsGrid(page), 2), (QStringList{u"A"_s, u"C"_s, u"B"_s})); // 21 in date order
        QCOMPARE(f.bdtr().fieldByName(u"TRATAMENTO"_s).asString(), u"B"_s);                    // the current row stays
        QVERIFY(widget<QAction>(page, u"toothOrderAction"_s)->isChecked());
        QVERIFY(!widget<QAction>(page, u"dateOrderAction"_s)->isChecked());
        QTest::keyClick(treatmentsGrid(page), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(f.bdtr().indexFieldNames(), u"NFTR"_s);
        QCOMPARE(columnTexts(treatmentsGrid(page), 2), (QStringList{u"B"_s, u"A"_s, u"C"_s}));
        QVERIFY(widget<QAction>(page, u"dateOrderAction"_s)->isChecked());
        QVERIFY(!widget<QAction>(page, u"toothOrderAction"_s)->isChecked());
    }

    void procedureAddedMeanwhileSeenAfterClick()
    {
        Fixture f;
        const int nf = f.db.addPatient(u"ANA"_s);
        f.db.addTreatment(nf, u"11"_s, u"EXODONTIA"_s);
        f.db.addProcedure(u"A1"_s, u"Consulta"_s);
        f.start();
        TreatmentsPage* page = f.treatmentsPage();
        controls::DBGrid* grid = treatmentsGrid(page);
        QCOMPARE(grid->fieldName(4), u"RECEBIDO"_s);
        // The procedure added after the page opened only appears in column 4's choices once a cell
        // of that column is clicked; a click on column 3 leaves the list as it was.
        f.db.addProcedure(u"B2"_s, u"Raio X"_s); // another program adds a code
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, 0, 3));
        QVERIFY(!choiceTexts(grid, 4).contains(u"Raio X"_s)); // another column: not read again
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, 0, 4));
        QCOMPARE(choiceTexts(grid, 4), (QStringList{u"Consulta"_s, u"Raio X"_s}));
        // Choosing it stores the code.
        QVERIFY(grid->model()->setData(grid->model()->index(0, 4), u"B2"_s, controls::DatasetTableModel::KeyRole));
        f.bdtr().post();
        QCOMPARE(f.stored(u"BDTR"_s, u"CODEXF"_s), QVariantList{u"B2"_s});
        QCOMPARE(grid->model()->index(0, 4).data().toString(), u"Raio X"_s);
    }

    void doctorChoice_data()
    {
        QTest::addColumn<bool>("plans");
        QTest::newRow("treatments") << false;
        QTest::newRow("plans") << true;
    }
    void doctorChoice()
    {
        QFETCH(bool, plans);
        Fixture f;
        const int nf = f.db.addPatient(u"ANA"_s);
        f.db.addTreatment(nf, u"11"_s, u"EXODONTIA"_s);
        f.db.addPlan(nf, u"CONSULTA"_s);
        f.db.addDoctor(u"DR. ANTIGO"_s, {}, false);
        const int active = f.db.addDoctor(u"DR. ATIVO"_s);
        f.start();
        controls::DBGrid* grid =
            plans ? widget<controls::DBGrid>(f.plansPage(), u"plansGrid"_s) : treatmentsGrid(f.treatmentsPage());
        const int column = plans ? 3 : 5;
        QCOMPARE(grid->fieldName(column), u"Medico1"_s);
        QCOMPARE(choiceTexts(grid, column), QStringList{u"DR. ATIVO"_s});
        QVERIFY(grid->model()->setData(grid->model()->index(0, column), u"DR. ATIVO"_s));
        engine::Table& table = plans ? f.module->plans : f.module->treatments;
        table.post();
        QCOMPARE(f.stored(plans ? u"KLVP"_s : u"BDTR"_s, u"medico"_s), QVariantList{active});
    }

    void ctrlDeleteWithoutQuestion_data()
    {
        QTest::addColumn<bool>("restricted");
        QTest::newRow("all rows listed") << false;
        QTest::newRow("grid restricted to the top view") << true;
    }
    void ctrlDeleteWithoutQuestion()
    {
        QFETCH(bool, restricted);
        Fixture f;
        const int nf = f.db.addPatient(u"ANA"_s);
        f.db.addTreatment(nf, u"11"_s, u"PRÓTESE"_s, Now, 12632256, {{u"CF"_s, 1}});
        if (restricted)
            f.db.addTreatment(nf, u"31"_s, u"PRÓTESE"_s, Now, 12632256, {{u"CF"_s, 2}});
        f.start();
        TreatmentsPage* page = f.treatmentsPage();
        if (restricted) {
            // With the filter, only the CF 1 row is listed, so the CF 2 row must survive the
            // deletion.
            f.bdtr().setFilter(u"CF = 1 or CF = 0"_s);
            f.bdtr().setFiltered(true);
        }
        QCOMPARE(treatmentsGrid(page)->model()->rowCount(), 1);
        Fixture::focus(treatmentsGrid(page));
        QTest::keyClick(treatmentsGrid(page), Qt::Key_Delete, Qt::ControlModifier);
        QVERIFY(f.dialogs.calls.isEmpty());
        QCOMPARE(treatmentsGrid(page)->model()->rowCount(), 0);
        QCOMPARE(f.deletions, 1);
        QCOMPARE(f.stored(u"BDTR"_s, u"CF"_s), restricted ? QVariantList{2} : QVariantList{});
    }

    void planCtrlDeleteAndTypedRow()
    {
        Fixture f;
        const int nf = f.db.addPatient(u"ANA"_s);
        f.db.addPlan(nf, u"CONSULTA"_s, u"primeira"_s);
        f.start();
        PlansPage* page = f.plansPage();
        controls::DBGrid* grid = widget<controls::DBGrid>(page, u"plansGrid"_s);
        Fixture::focus(grid);
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        QVERIFY(f.dialogs.calls.isEmpty());
        QCOMPARE(f.db.count(u"KLVP"_s), 0);
        QTest::keyClick(grid, Qt::Key_Insert);
        QVERIFY(grid->model()->setData(grid->model()->index(0, 0), u"LIMPEZA"_s));
        QVERIFY(grid->model()->setData(grid->model()->index(0, 2), u"2"_s));
        f.module->plans.post();
        QCOMPARE(f.stored(u"KLVP"_s, u"NFP"_s), QVariantList{nf});
        QCOMPARE(f.stored(u"KLVP"_s, u"NCE"_s), QVariantList{2});
        QCOMPARE(f.stored(u"KLVP"_s, u"DATAI"_s).at(0).toDateTime(), Now);
    }

    void descaling_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("text");
        // Each menu item adds one row, already posted, with its fixed text. CC is 2, CF is 0, the
        // fee is 0 and DATA is the clock's time. The tooth and CX, CY and CR are left null.
        QTest::newRow("upper") << u"Dentição Superior"_s << u"DESTARTARIZAÇÃO DENTIÇÃO SUPERIOR"_s;
        QTest::newRow("lower") << u"Dentição Inferior"_s << u"DESTARTARIZAÇÃO DENTIÇÃO INFERIOR"_s;
        QTest::newRow("complete") << u"Completa"_s << u"DESTARTARIZAÇÃO COMPLETA"_s;
    }
    void descaling()
    {
        QFETCH(QString, item);
        QFETCH(QString, text);
        Fixture f;
        const int nf = f.db.addPatient(u"ANA"_s);
        f.start();
        TreatmentsPage* page = f.treatmentsPage();
        QAction* action = nullptr;
        // The action is found by its shown text; with duplicates, the last match wins.
        for (QAction* candidate : widget<QMenu>(page, u"descalingMenu"_s)->actions())
            if (candidate->text() == item)
                action = candidate;
        QVERIFY(action);
        action->trigger();
        QCOMPARE(f.bdtr().state(), engine::DatasetState::Browse);
        QCOMPARE(f.stored(u"BDTR"_s, u"TRATAMENTO"_s), QVariantList{text});
        QCOMPARE(f.stored(u"BDTR"_s, u"NFTR"_s), QVariantList{nf});
        QCOMPARE(f.stored(u"BDTR"_s, u"CC"_s), QVariantList{2});
        QCOMPARE(f.stored(u"BDTR"_s, u"CF"_s), QVariantList{0});
        QCOMPARE(f.stored(u"BDTR"_s, u"honor"_s).at(0).toDouble(), 0.0);
        QCOMPARE(f.stored(u"BDTR"_s, u"DATA"_s).at(0).toDateTime(), Now);
        for (const QString& empty : {u"DENTE"_s, u"CX"_s, u"CY"_s, u"CR"_s})
            QVERIFY2(f.stored(u"BDTR"_s, empty).at(0).isNull(), qPrintable(empty));
        QCOMPARE(treatmentsGrid(page)->model()->rowCount(), 1);
    }

    void archRowNeedsAPatient()
    {
        Fixture f;
        f.start();
        TreatmentsPage* page = f.treatmentsPage();
        QVERIFY(!page->appendArchTreatment());
        QVERIFY(!page->descale(Descaling::Complete));
        QCOMPARE(f.db.count(u"BDTR"_s), 0);
        // A new patient not yet saved has no number.
        f.module->patients.append();
        QVERIFY(!page->appendArchTreatment());
        QCOMPARE(f.bdtr().state(), engine::DatasetState::Browse);
    }
};

QTEST_MAIN(TreatmentPagesTest)
#include "test_treatment_pages.moc"
