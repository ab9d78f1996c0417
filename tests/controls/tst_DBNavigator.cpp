// Tests of the record navigator: enabled buttons by state, the click signal only after success,
// the box being typed into written by a post, and re-binding.
#include "ControlsTests.h"
#include "Fixture.h"

#include "controls/DBEdit.h"
#include "controls/DBNavigator.h"
#include "engine/EngineError.h"
#include "engine/Query.h"

#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;
using engine::DatasetState;
using Button = controls::DBNavigator::Button;

namespace {

// Names in the order of the Button values, because enabledButtons picks the name for Button(i) by
// index i; the expected strings in the data table follow the same order.
const QStringList buttonNames = {u"first"_s,  u"prior"_s, u"next"_s, u"last"_s,   u"insert"_s,
                                 u"delete"_s, u"edit"_s,  u"post"_s, u"cancel"_s, u"refresh"_s};

// Walks every button by number and joins the names of the enabled ones with single spaces, so a
// state is checked as one string such as "next last refresh"; with no button enabled the result is
// empty, which the closed and switched-off rows expect.
QString enabledButtons(const controls::DBNavigator& navigator)
{
    QStringList names;
    for (int i = 0; i < controls::DBNavigator::buttonCount; ++i)
        if (navigator.isButtonEnabled(Button(i)))
            names << buttonNames[i];
    return names.join(u' ');
}

// Three patients on a navigator.
struct Navigated {
    // Adds the patients and opens the table before binding, so the navigator starts on an open
    // dataset at its first row; it is bound through the recording source, whose errors list the
    // tests read.
    explicit Navigated(int patients = 3)
    {
        // Names come from a three-name list by position, so the default gives ANA, RUI and EVA in
        // that order.
        for (int i = 0; i < patients; ++i)
            db.addPatient(QStringList{u"ANA"_s, u"RUI"_s, u"EVA"_s}.value(i));
        table = systemTable(db, u"patients"_s, u"Klvid"_s);
        table->open();
        recording = std::make_unique<RecordingSource>(table.get());
        window.add(&navigator); // the navigator goes before the window, leaving it
        navigator.setDataSource(&recording->source);
    }
    // Turns each recorded clicked signal into its Button, in emission order, so tests compare the
    // whole sequence of successful actions.
    QList<Button> clicks() const
    {
        QList<Button> result;
        for (const QList<QVariant>& call : *spy)
            result << call[0].value<Button>();
        return result;
    }

    TestDatabase db;
    std::unique_ptr<engine::Table> table;
    std::unique_ptr<RecordingSource> recording;
    TestWindow window;
    controls::DBNavigator navigator;
    // Initialised after navigator because members are built in declaration order; destruction runs
    // backwards, so the spy and then the navigator go before the recording source and table they
    // refer to.
    std::unique_ptr<QSignalSpy> spy = std::make_unique<QSignalSpy>(&navigator, &controls::DBNavigator::clicked);
};

} // namespace

class NavigatorTest : public QObject {
    Q_OBJECT
private slots:
    // Each row gives space-separated steps and the buttons expected enabled afterwards, written in
    // button order; a step with no branch in the test, such as open, does nothing, so the first
    // row checks the state the fixture leaves.
    void buttonsFollowTheDataset_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("enabled");
        QTest::newRow("just opened") << u"open"_s << u"next last insert delete edit refresh"_s;
        QTest::newRow("moved on") << u"next"_s << u"first prior next last insert delete edit refresh"_s;
        QTest::newRow("at the end") << u"last"_s << u"first prior insert delete edit refresh"_s;
        QTest::newRow("past the end") << u"next next next"_s << u"first prior insert delete edit refresh"_s;
        QTest::newRow("editing") << u"edit"_s << u"next last insert delete post cancel refresh"_s;
        QTest::newRow("inserting") << u"insert"_s << u"first prior next last insert delete post cancel refresh"_s;
        QTest::newRow("posted") << u"next edit post"_s << u"first prior next last insert delete edit refresh"_s;
        QTest::newRow("empty") << u"empty"_s << u"insert edit refresh"_s;
        QTest::newRow("closed") << u"close"_s << QString();
        QTest::newRow("source switched off") << u"disable"_s << QString();
        QTest::newRow("query rows") << u"query"_s << u"next last refresh"_s;
    }

    void buttonsFollowTheDataset()
    {
        QFETCH(QString, steps);
        QFETCH(QString, enabled);
        Navigated n;
        // Made outside the loop so that the query the navigator gets bound to by the query step
        // still exists when the buttons are compared.
        engine::Query query(n.db.connection(), u"query"_s);
        for (const QString& step : steps.split(u' ')) {
            // Navigation and editing go through doAction as a click would; the remaining steps
            // change the table or the source directly, so the navigator has to notice them on its
            // own.
            if (step == u"next"_s)
                n.navigator.doAction(Button::Next);
            else if (step == u"last"_s)
                n.navigator.doAction(Button::Last);
            else if (step == u"edit"_s)
                n.navigator.doAction(Button::Edit);
            else if (step == u"insert"_s)
                n.navigator.doAction(Button::Insert);
            else if (step == u"post"_s)
                n.navigator.doAction(Button::Post);
            else if (step == u"empty"_s)
                n.table->setFilter(u"NOME = 'NINGUÉM'"_s), n.table->setFiltered(true);
            else if (step == u"close"_s)
                n.table->close();
            else if (step == u"disable"_s)
                n.recording->source.setEnabled(false);
            else if (step == u"query"_s) {
                query.setSql(u"select NOME from Klvid"_s);
                query.open();
                // Rebinds the source to an open query; for it the expected row leaves only next,
                // last and refresh enabled.
                n.recording->source.setDataset(&query);
            }
        }
        QCOMPARE(enabledButtons(n.navigator), enabled);
        // None of the steps may end in a reported error, so each state is reached only by
        // successful actions.
        QVERIFY(n.recording->errors.isEmpty());
    }

    void moveToTheEndByTheTableItselfIsSeen()
    {
        Navigated n;
        n.table->last();
        // Lets pending events run before the check, so the test holds whether the navigator
        // updates at once or from a posted event.
        QCoreApplication::processEvents();
        QVERIFY(!n.navigator.isButtonEnabled(Button::Next));
        QVERIFY(!n.navigator.isButtonEnabled(Button::Last));
    }

    void clickedOnlyAfterTheActionWentThrough()
    {
        Navigated n;
        QTest::mouseClick(n.navigator.button(Button::Next), Qt::LeftButton);
        // Starting on the first row, one Next lands on record number 2, and the click is signalled
        // once.
        QCOMPARE(n.table->recNo(), 2);
        QCOMPARE(n.clicks(), QList<Button>{Button::Next});

        // A rule that abandons the deletion: nothing shown, nothing signalled, the row stays.
        n.table->events.beforeDelete = [](engine::Dataset&) { throw engine::Abort(); };
        // An Abort from beforeDelete is swallowed: the three rows remain, no error is recorded and
        // the click count stays at one.
        QTest::mouseClick(n.navigator.button(Button::Delete), Qt::LeftButton);
        QCOMPARE(n.db.count(u"Klvid"_s), 3);
        QVERIFY(n.recording->errors.isEmpty());
        QCOMPARE(n.clicks().size(), 1);

        // A rule that refuses the deletion: shown, not signalled.
        n.table->events.beforeDelete = [](engine::Dataset&) { throw engine::EngineError(u"Não pode apagar."_s); };
        // An EngineError makes doAction return false, and its message reaches the recording
        // source.
        QVERIFY(!n.navigator.doAction(Button::Delete));
        QCOMPARE(n.recording->errors, QStringList{u"Não pode apagar."_s});
        QCOMPARE(n.clicks().size(), 1);

        // Declined by the confirmation, then accepted.
        n.table->events.beforeDelete = nullptr;
        bool answer = false;
        // The confirmation captures answer by reference, so changing it between the two calls
        // flips the result without setting a new callback.
        n.navigator.setDeleteConfirmation([&answer] { return answer; });
        QVERIFY(!n.navigator.doAction(Button::Delete));
        QCOMPARE(n.db.count(u"Klvid"_s), 3);
        answer = true;
        QVERIFY(n.navigator.doAction(Button::Delete));
        QCOMPARE(n.db.count(u"Klvid"_s), 2);
        // Only the Next and the accepted Delete were signalled; the aborted, refused and declined
        // deletions left no trace.
        QCOMPARE(n.clicks(), (QList<Button>{Button::Next, Button::Delete}));
    }

    void postWritesTheBoxBeingTypedInto()
    {
        Navigated n;
        TestWindow& window = n.window;
        auto* name = window.add(new controls::DBEdit);
        name->setDataSource(&n.recording->source);
        name->setDataField(u"NOME"_s);
        auto* age = window.add(new controls::DBEdit);
        age->setDataSource(&n.recording->source);
        age->setDataField(u"IDADE"_s);
        QVERIFY(window.showActive());

        name->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(name, u"NA"_s);
        QTest::mouseClick(n.navigator.button(Button::Post), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), name); // the buttons never take the focus
        QCOMPARE(n.table->state(), DatasetState::Browse);
        QCOMPARE(n.db.connection().select(u"select NOME from Klvid where NF = 1"_s).value(0).value(0).toString(),
                 u"ANANA"_s);
        QCOMPARE(n.clicks(), QList<Button>{Button::Post});

        // An age out of range is refused: the post stops, the error is shown, the text stays.
        age->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(age, u"99999"_s);
        QTest::mouseClick(n.navigator.button(Button::Post), Qt::LeftButton);
        QCOMPARE(n.recording->errors.size(), 1);
        QVERIFY2(n.recording->errors[0].startsWith(
                     u"«99999» não é válido em «%1»"_s.arg(n.table->fieldByName(u"IDADE"_s).displayLabel())),
                 qPrintable(n.recording->errors[0]));
        QCOMPARE(n.table->state(), DatasetState::Edit);
        QCOMPARE(age->text(), u"99999"_s);
        QCOMPARE(n.clicks().size(), 1);

        age->selectAll();
        QTest::keyClicks(age, u"42"_s);
        QVERIFY(n.navigator.doAction(Button::Post));
        QCOMPARE(n.table->fieldByName(u"IDADE"_s).asInteger(), 42);
    }

    // The patients table sits on its last row, where Next is disabled; after rebinding to plans,
    // Next is enabled and moves plans to record 2 while patients stays at 3, so the navigator
    // reads and acts on the new dataset only.
    void rebindingFollowsTheNewDataset()
    {
        Navigated n;
        n.table->last();
        auto plans = systemTable(n.db, u"plans"_s, u"KLVP"_s);
        n.db.addPlan(1, u"EXTRAIR"_s);
        n.db.addPlan(1, u"LIMPAR"_s);
        plans->open();
        controls::DataSource planSource(plans.get());

        n.navigator.setDataSource(&planSource);
        QVERIFY(n.navigator.isButtonEnabled(Button::Next));
        QVERIFY(n.navigator.doAction(Button::Next));
        QCOMPARE(plans->recNo(), 2);
        QCOMPARE(n.table->recNo(), 3);
    }

    void hintsAndHiddenButtons()
    {
        Navigated n;
        const QStringList hints = {u"Primeiro"_s,     u"Anterior"_s,        u"Próximo"_s,          u"Último"_s,
                                   u"Novo Registo"_s, u"Remover Registo"_s, u"Editar o Registo"_s, u"Gravar"_s,
                                   u"Cancelar"_s,     u"Actualizar"_s};
        // Hints are given in button order; each becomes both the hint and the button's status tip.
        n.navigator.setHints(hints);
        for (int i = 0; i < controls::DBNavigator::buttonCount; ++i) {
            QCOMPARE(n.navigator.hint(Button(i)), hints[i]);
            QCOMPARE(n.navigator.button(Button(i))->statusTip(), hints[i]);
        }
        n.navigator.setButtonVisible(Button::Delete, false);
        QVERIFY(!n.navigator.isButtonVisible(Button::Delete));
        // Hiding a button does not disable its action: doAction still deletes, taking the table
        // from three rows to two.
        QVERIFY(n.navigator.doAction(Button::Delete)); // the menu's delete still works
        QCOMPARE(n.db.count(u"Klvid"_s), 2);
    }
};

int runNavigatorTests(int argc, char** argv)
{
    NavigatorTest test;
    // Runs every private slot of the test object as a test function and returns qExec's result,
    // zero when all passed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_DBNavigator.moc"
