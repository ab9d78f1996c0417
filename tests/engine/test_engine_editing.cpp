// Tests of the engine's row states and events, appending and inserting, master/detail links and lookups.
#include "engine/EngineError.h"
#include "engine/Query.h"
#include "engine/Table.h"
#include "tests/engine/EngineTestUtil.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using engine::DatasetState;
using engine::Table;

namespace {

// Records the name of every event a dataset fires.
struct EventLog {
    // Names are appended in firing order and stay until take() is called, so a comparison sees
    // every event since the previous take.
    QStringList names;

    // Overwrites every handler listed below on the dataset, so any handler set earlier is
    // replaced. Attach before open() so that beforeOpen is recorded. Each handler captures this,
    // so the log must stay alive for as long as the dataset can fire events.
    void attach(engine::Dataset& dataset)
    {
        auto& e = dataset.events;
        // Builds one handler per event name. The name pointer is kept as is; that is fine here
        // because every argument is a string literal with static storage.
        const auto record = [this](const char* name) {
            return [this, name](engine::Dataset&) { names << QString::fromLatin1(name); };
        };
        e.beforeOpen = record("beforeOpen");
        e.afterOpen = record("afterOpen");
        e.beforeClose = record("beforeClose");
        e.afterClose = record("afterClose");
        e.beforeInsert = record("beforeInsert");
        e.afterInsert = record("afterInsert");
        e.onNewRecord = record("onNewRecord");
        e.beforeEdit = record("beforeEdit");
        e.afterEdit = record("afterEdit");
        e.beforePost = record("beforePost");
        e.afterPost = record("afterPost");
        e.beforeCancel = record("beforeCancel");
        e.afterCancel = record("afterCancel");
        e.beforeDelete = record("beforeDelete");
        e.afterDelete = record("afterDelete");
        e.beforeScroll = record("beforeScroll");
        e.afterScroll = record("afterScroll");
        e.afterRefresh = record("afterRefresh");
    }

    // Returns the collected names and leaves the list empty, so each QCOMPARE in the tests checks
    // only the events raised by the steps since the last take.
    QStringList take() { return std::exchange(names, {}); }
};

// A patient table in NF order with details of treatments linked on NFTR, as the data module links them.
struct PatientsWithTreatments {
    // Declared before the tables because members are built in declaration order, and both tables
    // use db.connection() in their initialisers.
    TestDatabase db;
    Table patients{db.connection(), u"patients"_s, u"Klvid"_s};
    Table treatments{db.connection(), u"treatments"_s, u"BDTR"_s};

    // Treatments are added out of tooth order (11, 21, 18) so that the NFTR;DENTE index has real
    // work to do: ANA-11 must come before ANA-18 whatever the insertion order. The patient numbers
    // 1 to 3 follow the order of addPatient.
    PatientsWithTreatments()
    {
        db.addPatient(u"ANA"_s);   // 1: two treatments
        db.addPatient(u"BRUNO"_s); // 2: none
        db.addPatient(u"CARLA"_s); // 3: one
        db.addTreatment(1, u"11"_s, u"ANA-11"_s);
        db.addTreatment(3, u"21"_s, u"CARLA-21"_s);
        db.addTreatment(1, u"18"_s, u"ANA-18"_s);
        patients.setIndexFieldNames(u"NF"_s);
        // The master is opened before the detail is linked and opened, so the detail first filters
        // on ANA's NF, which is 1.
        patients.open();
        treatments.setIndexFieldNames(u"NFTR;DENTE"_s);
        // Links the detail's NFTR to the master's NF. From here on the treatments dataset shows
        // only the current patient's rows.
        treatments.setMasterSource(&patients, u"NF"_s, u"NFTR"_s);
        treatments.open();
    }

    // Reads the TRATAMENTO column of the rows the detail currently shows, in index order.
    QStringList treatmentTexts() { return columnTexts(treatments, u"TRATAMENTO"_s); }
    // Reads straight from BDTR and bypasses both datasets, so it shows only what was actually
    // posted. The where text is appended as given.
    QString storedText(const QString& where)
    {
        return db.connection().select(u"select TRATAMENTO from BDTR where "_s + where).value(0).value(0).toString();
    }
};

} // namespace

class EngineEditingTest : public QObject {
    Q_OBJECT
private slots:
    // Set once for the whole test case, so any locale-dependent text or formatting follows
    // Portugal's rules.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal)); }

    void eventsRunInOrder()
    {
        TestDatabase db;
        db.addPatient(u"ANA"_s);
        db.addPatient(u"BRUNO"_s);
        Table table(db.connection(), u"patients"_s, u"Klvid"_s);
        EventLog log;
        log.attach(table);

        table.open();
        // Opening fires afterScroll with no beforeScroll, because there was no earlier current row
        // to leave.
        QCOMPARE(log.take(), (QStringList{u"beforeOpen"_s, u"afterOpen"_s, u"afterScroll"_s}));
        table.next();
        QCOMPARE(log.take(), (QStringList{u"beforeScroll"_s, u"afterScroll"_s}));
        table.edit();
        QCOMPARE(log.take(), (QStringList{u"beforeEdit"_s, u"afterEdit"_s}));
        table.fieldByName(u"MORADA"_s).setAsString(u"RUA"_s);
        table.post();
        QCOMPARE(log.take(), (QStringList{u"beforePost"_s, u"afterPost"_s}));
        table.append();
        // Appending leaves the current row (beforeScroll) before onNewRecord fills the new row.
        // afterScroll comes last, once the new row is current.
        QCOMPARE(log.take(), (QStringList{u"beforeInsert"_s, u"beforeScroll"_s, u"onNewRecord"_s, u"afterInsert"_s,
                                          u"afterScroll"_s}));
        table.fieldByName(u"NOME"_s).setAsString(u"CARLA"_s);
        table.post();
        QCOMPARE(log.take(), (QStringList{u"beforePost"_s, u"afterPost"_s}));
        table.edit();
        table.cancel();
        QCOMPARE(log.take(), (QStringList{u"beforeEdit"_s, u"afterEdit"_s, u"beforeCancel"_s, u"afterCancel"_s}));
        table.remove();
        // A delete scrolls to a remaining row between beforeDelete and afterDelete.
        QCOMPARE(log.take(), (QStringList{u"beforeDelete"_s, u"beforeScroll"_s, u"afterDelete"_s, u"afterScroll"_s}));
        table.refresh();
        QCOMPARE(log.take(), QStringList{u"afterRefresh"_s});
        // Moving with a modified edit posts it before the scroll.
        table.first();
        // Clears the events fired by first(), so the next comparison starts from the edit.
        log.take();
        table.edit();
        table.fieldByName(u"MORADA"_s).setAsString(u"OUTRA"_s);
        table.next();
        // next() with a modified edit fires a full post cycle before its own scroll events. If the
        // post were skipped, the MORADA change would be lost.
        QCOMPARE(log.take(), (QStringList{u"beforeEdit"_s, u"afterEdit"_s, u"beforePost"_s, u"afterPost"_s,
                                          u"beforeScroll"_s, u"afterScroll"_s}));
        table.close();
        QCOMPARE(log.take(), (QStringList{u"beforeClose"_s, u"afterClose"_s}));
        // The two seeded rows plus CARLA, minus the one row removed, give 2. Edit and cancel added
        // nothing.
        QCOMPARE(db.count(u"Klvid"_s), 2);
    }

    void queryRefreshRunsAgainAndFiresItsEvent()
    {
        TestDatabase db;
        db.createSiblingTables();
        db.addInvoice(1, 7, QDateTime(QDate(2024, 1, 2), QTime(10, 0)), 50);
        engine::Query query(db.connection(), u"invoices"_s);
        query.setSql(u"select numero from factura where codue = :codue"_s);
        query.setParam(u"codue"_s, 7);
        int refreshes = 0;
        query.events.afterRefresh = [&](engine::Dataset&) { ++refreshes; };
        query.open();
        // Only invoice 1 exists when the query opens. Invoice 2 is added afterwards to show that
        // refresh runs the statement again with the same :codue value.
        QCOMPARE(query.recordCount(), 1);
        db.addInvoice(2, 7, QDateTime(QDate(2024, 1, 3), QTime(10, 0)), 70);
        query.refresh();
        QCOMPARE(refreshes, 1);
        QCOMPARE(columnTexts(query, u"numero"_s), (QStringList{u"1"_s, u"2"_s}));
    }

    // A rule that throws Abort abandons the operation and leaves the dataset as it was.
    void abortLeavesDatasetAsItWas_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("handler");
        // The state is stored as an int because the enum is not registered as a test data type.
        QTest::addColumn<int>("expectedState"); // DatasetState after the abort
        QTest::newRow("edit") << u"edit"_s << u"beforeEdit"_s << int(DatasetState::Browse);
        QTest::newRow("insert") << u"insert"_s << u"beforeInsert"_s << int(DatasetState::Browse);
        QTest::newRow("append, scroll refused") << u"append"_s << u"beforeScroll"_s << int(DatasetState::Browse);
        QTest::newRow("post") << u"post"_s << u"beforePost"_s << int(DatasetState::Edit);
        // next() while an edit is pending must post first, so a refused beforePost stops the move
        // itself.
        QTest::newRow("move with a pending edit") << u"editThenNext"_s << u"beforePost"_s << int(DatasetState::Edit);
        QTest::newRow("delete") << u"delete"_s << u"beforeDelete"_s << int(DatasetState::Browse);
        QTest::newRow("next") << u"next"_s << u"beforeScroll"_s << int(DatasetState::Browse);
        // reopen closes the table first, so open() has real work to do and the refused open leaves
        // it Inactive.
        QTest::newRow("open") << u"reopen"_s << u"beforeOpen"_s << int(DatasetState::Inactive);
    }

    void abortLeavesDatasetAsItWas()
    {
        QFETCH(QString, operation);
        QFETCH(QString, handler);
        QFETCH(int, expectedState);
        TestDatabase db;
        db.addPatient(u"ANA"_s);
        db.addPatient(u"BRUNO"_s);
        db.addPatient(u"CARLA"_s);
        Table table(db.connection(), u"patients"_s, u"Klvid"_s);
        table.open();
        // Starting on the middle row lets the checks below show that the current row did not move
        // after the abort.
        table.next(); // on BRUNO
        bool ran = false;
        // ran proves the Abort came from this handler and not from a refusal somewhere else in the
        // engine.
        const engine::Dataset::Handler refuse = [&](engine::Dataset&) {
            ran = true;
            throw engine::Abort();
        };
        auto& e = table.events;
        // Turns the handler name into the address of its member. Any name not matched falls
        // through to beforeOpen.
        engine::Dataset::Handler* slot = handler == u"beforeEdit"     ? &e.beforeEdit
                                         : handler == u"beforeInsert" ? &e.beforeInsert
                                         : handler == u"beforeScroll" ? &e.beforeScroll
                                         : handler == u"beforePost"   ? &e.beforePost
                                         : handler == u"beforeDelete" ? &e.beforeDelete
                                                                      : &e.beforeOpen;
        // The pending edit is made before the refusing handler is installed, so the edit itself is
        // not refused, only the post or the move.
        if (operation == u"post" || operation == u"editThenNext") {
            table.edit();
            table.fieldByName(u"MORADA"_s).setAsString(u"RUA"_s);
        }
        // The close also happens before the handler is installed, so a refused beforeClose could
        // not interfere.
        if (operation == u"reopen")
            table.close();
        *slot = refuse;

        QVERIFY_THROWS_EXCEPTION(engine::Abort, {
            if (operation == u"edit")
                table.edit();
            else if (operation == u"insert")
                table.insert();
            else if (operation == u"append")
                table.append();
            else if (operation == u"post")
                table.post();
            else if (operation == u"editThenNext")
                table.next();
            else if (operation == u"delete")
                table.remove();
            else if (operation == u"next")
                table.next();
            else
                table.open();
        });
        QVERIFY(ran);
        *slot = nullptr;
        QCOMPARE(int(table.state()), expectedState);
        QCOMPARE(db.count(u"Klvid"_s), 3);
        // No row in the database has a MORADA, which shows that the refused post or move never
        // wrote the pending edit.
        QCOMPARE(
            db.connection().select(u"select count(*) from Klvid where MORADA is not null"_s).value(0).value(0).toInt(),
            0);
        // An Inactive table has no rows or fields to read, so the remaining checks only apply to
        // an open table.
        if (expectedState == int(DatasetState::Inactive))
            return;
        QCOMPARE(table.recordCount(), 3);
        QCOMPARE(table.fieldByName(u"NOME"_s).asString(), u"BRUNO"_s);
        if (expectedState == int(DatasetState::Edit)) {
            QCOMPARE(table.fieldByName(u"MORADA"_s).asString(), u"RUA"_s); // the edit is still there to post
            // Posting after the abort updates BRUNO in place, so the count stays at 3.
            table.post();
            QCOMPARE(db.count(u"Klvid"_s), 3);
        }
    }

    void appendAndInsertPositions()
    {
        TestDatabase db;
        for (const QString& name : {u"ANA"_s, u"BRUNO"_s, u"CARLA"_s})
            db.addPatient(name);
        Table table(db.connection(), u"patients"_s, u"Klvid"_s);
        table.setIndexFieldNames(u"NOME"_s);
        table.open();
        table.next();
        // insertionRow is -1 while no row is being inserted.
        QCOMPARE(table.insertionRow(), -1);

        table.insert();
        QCOMPARE(table.state(), DatasetState::Insert);
        // insertionRow is 0-based: BRUNO, the current row, is at index 1 in NOME order. recNo is
        // 1-based and reads 0 while inserting.
        QCOMPARE(table.insertionRow(), 1); // at the current row
        QCOMPARE(table.recordCount(), 3);  // the new row is not counted
        QCOMPARE(table.recNo(), 0);
        table.cancel();
        QCOMPARE(table.fieldByName(u"NOME"_s).asString(), u"BRUNO"_s);

        table.append();
        // Append places the new row at index 3, which equals the record count, so it comes after
        // the last row.
        QCOMPARE(table.insertionRow(), 3); // after the last row
        table.fieldByName(u"NOME"_s).setAsString(u"ABEL"_s);
        table.post();
        // Once saved, the row stands where the order puts it and is current.
        QCOMPARE(table.fieldByName(u"NOME"_s).asString(), u"ABEL"_s);
        // After the post the order is ABEL, ANA, BRUNO, CARLA. The saved row is current at 1-based
        // position 1.
        QCOMPARE(table.recNo(), 1);
        QCOMPARE(table.recordCount(), 4);
        // NF was never set by the test, yet the next number after the three seeded patients is 4.
        QCOMPARE(table.fieldByName(u"NF"_s).asInteger(), 4); // numbered by the engine
    }

    void positionsAfterEditAndDelete()
    {
        TestDatabase db;
        for (const QString& name : {u"ANA"_s, u"BRUNO"_s, u"CARLA"_s, u"DUARTE"_s})
            db.addPatient(name);
        Table table(db.connection(), u"patients"_s, u"Klvid"_s);
        table.setIndexFieldNames(u"NOME"_s);
        table.open();
        // Setting a field while browsing is refused. A non-empty message from engineErrorOf means
        // the engine raised an error.
        QVERIFY(!engineErrorOf([&] { table.fieldByName(u"NOME"_s).setAsString(u"X"_s); }).isEmpty()); // browsing

        // A changed key moves the row in the order; it stays current.
        table.edit();
        table.fieldByName(u"NOME"_s).setAsString(u"ZITA"_s);
        table.post();
        QCOMPARE(table.fieldByName(u"NOME"_s).asString(), u"ZITA"_s);
        // ANA, renamed ZITA, moves from first to fourth in NOME order and is still the current
        // row.
        QCOMPARE(table.recNo(), 4);
        QVERIFY(table.eof() || table.recNo() == table.recordCount());

        // Rows are now BRUNO, CARLA, DUARTE, ZITA. Removing CARLA makes the following row, DUARTE,
        // current.
        QVERIFY(table.locate(u"NOME"_s, u"CARLA"_s));
        table.remove(); // a middle row: the next one becomes current
        QCOMPARE(table.fieldByName(u"NOME"_s).asString(), u"DUARTE"_s);
        table.last();
        table.remove(); // the last row: the new last one
        // Removing ZITA, the last row, makes DUARTE current, since it is now the last row.
        QCOMPARE(table.fieldByName(u"NOME"_s).asString(), u"DUARTE"_s);
        table.remove();
        table.remove();
        QVERIFY(table.isEmpty());
        QVERIFY(table.eof() && table.bof());
        // Removing from an empty table raises an engine error instead of doing nothing.
        QVERIFY(!engineErrorOf([&] { table.remove(); }).isEmpty());
        QCOMPARE(db.count(u"Klvid"_s), 0);
    }

    // The patient deletion rule deletes the detail rows from within the master's before-delete event.
    void beforeDeleteRuleMayDeleteDetailRows()
    {
        PatientsWithTreatments f;
        int detailDeletes = 0;
        f.treatments.events.afterDelete = [&](engine::Dataset&) { ++detailDeletes; };
        // The loop tests isEmpty rather than counting, because each detail remove changes the
        // detail's rows. first() starts the loop from ANA's first treatment.
        f.patients.events.beforeDelete = [&](engine::Dataset&) {
            f.treatments.first();
            while (!f.treatments.isEmpty())
                f.treatments.remove();
        };
        f.patients.remove(); // ANA
        // ANA's two treatments fire the detail's afterDelete twice. CARLA-21 stays in BDTR, so one
        // row remains, and the master then stands on BRUNO, who has no treatments.
        QCOMPARE(detailDeletes, 2);
        QCOMPARE(f.patients.fieldByName(u"NOME"_s).asString(), u"BRUNO"_s);
        QCOMPARE(f.treatments.recordCount(), 0);
        QCOMPARE(f.db.count(u"BDTR"_s), 1);
        f.patients.next();
        QCOMPARE(f.treatmentTexts(), QStringList{u"CARLA-21"_s});
    }

    void requiredFieldIsRefusedAtPost()
    {
        TestDatabase db;
        Table table(db.connection(), u"patients"_s, u"Klvid"_s);
        table.open();
        table.append();
        table.fieldByName(u"MORADA"_s).setAsString(u"RUA"_s);
        const QString message = engineErrorOf([&] { table.post(); });
        // The message may name the field by its label or by its column, so either spelling is
        // accepted.
        QVERIFY2(message.contains(u"Nome"_s) || message.contains(u"NOME"_s), qPrintable(message));
        // A refused post keeps the row in Insert, so the user can fill in NOME and post again.
        QCOMPARE(table.state(), DatasetState::Insert);
        QCOMPARE(db.count(u"Klvid"_s), 0);
    }

    void untouchedNewRowIsDropped()
    {
        TestDatabase db;
        db.addPatient(u"ANA"_s);
        db.addPatient(u"BRUNO"_s);
        Table table(db.connection(), u"patients"_s, u"Klvid"_s);
        // A value set while the new row is made does not count as a change by the user.
        table.events.onNewRecord = [](engine::Dataset& d) { d.fieldByName(u"SEXO"_s).setAsString(u"M"_s); };
        table.open();
        table.append();
        // Moving off the unchanged appended row drops it instead of posting it, so both counts
        // stay at 2 and ANA is current.
        table.first();
        QCOMPARE(table.state(), DatasetState::Browse);
        QCOMPARE(table.recordCount(), 2);
        QCOMPARE(db.count(u"Klvid"_s), 2);
        QCOMPARE(table.fieldByName(u"NOME"_s).asString(), u"ANA"_s);
    }

    void detailShowsAndFollowsMaster()
    {
        PatientsWithTreatments f;
        QCOMPARE(f.treatmentTexts(), (QStringList{u"ANA-11"_s, u"ANA-18"_s}));
        f.patients.next();
        // BRUNO has no treatments, so the detail is empty instead of showing rows from the
        // previous master.
        QVERIFY(f.treatments.isEmpty());
        QCOMPARE(f.treatments.recordCount(), 0);
        f.patients.next();
        QCOMPARE(f.treatmentTexts(), QStringList{u"CARLA-21"_s});
        f.patients.first();
        QCOMPARE(f.treatments.recordCount(), 2);
        QVERIFY(f.patients.locate(u"NOME"_s, u"CARLA"_s));
        QCOMPARE(f.treatmentTexts(), QStringList{u"CARLA-21"_s});
        // findKey looks up the key value 2, which is BRUNO, and the detail follows to his empty
        // list.
        QVERIFY(f.patients.findKey({2}));
        QCOMPARE(f.treatments.recordCount(), 0);
        // Changing the master's order keeps the link working. After first() the master stands on
        // ANA again.
        f.patients.setIndexFieldNames(u"NOME"_s);
        f.patients.first();
        QCOMPARE(f.treatmentTexts(), (QStringList{u"ANA-11"_s, u"ANA-18"_s}));
        // A new patient being inserted has no treatments.
        f.patients.append();
        // While the master is inserting a row, the detail has no NF to match and shows nothing.
        // Cancelling brings back ANA's two rows.
        QCOMPARE(f.treatments.recordCount(), 0);
        f.patients.cancel();
        QCOMPARE(f.treatments.recordCount(), 2);
    }

    void newDetailRowGetsMasterKey()
    {
        PatientsWithTreatments f;
        f.patients.last(); // CARLA, 3
        f.treatments.append();
        // NFTR is filled from the master's NF (CARLA, 3) as soon as the row is appended, before
        // any field is set.
        QCOMPARE(f.treatments.fieldByName(u"NFTR"_s).asInteger(), 3);
        f.treatments.fieldByName(u"DENTE"_s).setAsString(u"31"_s);
        f.treatments.fieldByName(u"TRATAMENTO"_s).setAsString(u"NOVO"_s);
        f.treatments.post();
        // Under NFTR;DENTE, tooth 31 sorts after 21, so NOVO comes second.
        QCOMPARE(f.treatmentTexts(), (QStringList{u"CARLA-21"_s, u"NOVO"_s}));
        QCOMPARE(
            f.db.connection().select(u"select NFTR from BDTR where TRATAMENTO = 'NOVO'"_s).value(0).value(0).toInt(),
            3);
    }

    void editingEmptyDetailInserts()
    {
        PatientsWithTreatments f;
        QVERIFY(f.patients.findKey({2}));
        // Editing an empty detail switches to Insert instead of failing, and the new row takes
        // BRUNO's NF, 2, as its NFTR.
        f.treatments.edit();
        QCOMPARE(f.treatments.state(), DatasetState::Insert);
        f.treatments.fieldByName(u"TRATAMENTO"_s).setAsString(u"BRUNO-1"_s);
        f.treatments.post();
        QCOMPARE(f.treatmentTexts(), QStringList{u"BRUNO-1"_s});
        QCOMPARE(
            f.db.connection().select(u"select NFTR from BDTR where TRATAMENTO = 'BRUNO-1'"_s).value(0).value(0).toInt(),
            2);
    }

    // A pending detail edit is saved before the master moves, whatever moves it.
    void pendingDetailEditPostedWhenMasterMoves_data()
    {
        QTest::addColumn<QString>("move");
        // Each row name is also the move performed. Any name not matched below, here only
        // "delete", removes the patient.
        for (const char* move : {"next", "last", "findKey", "locate", "refresh", "order", "append", "delete", "close"})
            QTest::newRow(move) << QString::fromLatin1(move);
    }

    void pendingDetailEditPostedWhenMasterMoves()
    {
        QFETCH(QString, move);
        PatientsWithTreatments f;
        // ANA's treatments sort as 11 then 18, so last() lands on ANA-18, the row found later by
        // NFTR = 1 and DENTE = '18'.
        f.treatments.last(); // ANA-18
        f.treatments.edit();
        f.treatments.fieldByName(u"TRATAMENTO"_s).setAsString(u"MUDADO"_s);
        if (move == u"next")
            f.patients.next();
        else if (move == u"last")
            f.patients.last();
        else if (move == u"findKey")
            f.patients.findKey({3});
        else if (move == u"locate")
            f.patients.locate(u"NOME"_s, u"BRUNO"_s);
        else if (move == u"refresh")
            f.patients.refresh();
        else if (move == u"order")
            f.patients.setIndexFieldNames(u"NOME"_s);
        else if (move == u"append")
            f.patients.append();
        else if (move == u"close")
            f.patients.close();
        else
            f.patients.remove(); // the patient's own deletion
        // Every kind of master move must leave the detail in Browse with the change saved, checked
        // by reading the database directly.
        QCOMPARE(f.treatments.state(), DatasetState::Browse);
        QCOMPARE(f.storedText(u"NFTR = 1 and DENTE = '18'"_s), u"MUDADO"_s);
    }

    void untouchedNewDetailRowIsDroppedWhenMasterMoves()
    {
        PatientsWithTreatments f;
        f.treatments.append();
        // The appended detail row was never changed, so moving the master drops it. BDTR keeps its
        // three rows and ANA still shows two.
        f.patients.next();
        QCOMPARE(f.db.count(u"BDTR"_s), 3);
        f.patients.first();
        QCOMPARE(f.treatments.recordCount(), 2);
    }

    // The doctor's name looked up through the doctors table filtered on active doctors.
    void lookupThroughFilteredTable_data()
    {
        QTest::addColumn<QVariant>("doctor");
        QTest::addColumn<QString>("expected");
        QTest::newRow("active") << QVariant(1) << u"DR. ACTIVO"_s;
        // Doctor 2 exists but is inactive, so the filtered doctors table hides it and the lookup
        // reads empty, just as it does for an unknown code or a null MEDICO.
        QTest::newRow("inactive") << QVariant(2) << QString();
        QTest::newRow("missing") << QVariant(99) << QString();
        QTest::newRow("none") << QVariant() << QString();
    }

    void lookupThroughFilteredTable()
    {
        QFETCH(QVariant, doctor);
        QFETCH(QString, expected);
        TestDatabase db;
        // Checks that the codes the data rows rely on really are 1 and 2.
        QCOMPARE(db.addDoctor(u"DR. ACTIVO"_s, u"x"_s, true), 1);
        QCOMPARE(db.addDoctor(u"DR. INACTIVO"_s, u"y"_s, false), 2);
        db.addPatient(u"ANA"_s, {{u"MEDICO"_s, doctor}});
        db.addPatient(u"BRUNO"_s, {{u"MEDICO"_s, 1}});
        Table doctors(db.connection(), u"doctors"_s, u"MEDICO"_s);
        doctors.setIndexFieldNames(u"CODIGO;NOME"_s);
        doctors.setFilter(u"Activo = 'True'"_s);
        doctors.setFiltered(true);
        doctors.open();
        Table patients(db.connection(), u"patients"_s, u"Klvid"_s);
        // MEDICO1, 100 wide, takes the patient's MEDICO, finds the doctors row whose CODIGO
        // matches it, and shows that row's NOME.
        patients.addLookupField(u"MEDICO1"_s, 100, {u"MEDICO"_s, &doctors, u"CODIGO"_s, u"NOME"_s});
        patients.open();
        engine::Field& name = patients.fieldByName(u"MEDICO1"_s);
        QVERIFY(name.isLookup());
        QCOMPARE(name.asString(), expected);
        // After last(), BRUNO is current. valueAt reads the lookup for ANA at row 0 and BRUNO at
        // row 1 without moving the table.
        patients.last(); // a grid reads the rows it does not stand on
        QCOMPARE(patients.valueAt(0, name).toString(), expected);
        QCOMPARE(patients.valueAt(1, name).toString(), u"DR. ACTIVO"_s);
    }

    void lookupFollowsKeyAndIsReadOnly()
    {
        TestDatabase db;
        db.addDoctor(u"DR. UM"_s);
        db.addDoctor(u"DR. DOIS"_s);
        db.addPatient(u"ANA"_s);
        db.addTreatment(1, u"11"_s, u"X"_s, {}, 0, {{u"medico"_s, 1}});
        Table doctors(db.connection(), u"doctors"_s, u"MEDICO"_s);
        doctors.setFilter(u"Activo = 'True'"_s);
        doctors.setFiltered(true);
        doctors.open();
        Table treatments(db.connection(), u"treatments"_s, u"BDTR"_s);
        // The key column is written in lower case here, as the treatments table names it.
        treatments.addLookupField(u"Medico1"_s, 100, {u"medico"_s, &doctors, u"CODIGO"_s, u"NOME"_s});
        treatments.open();
        QCOMPARE(treatments.fieldByName(u"Medico1"_s).asString(), u"DR. UM"_s);
        treatments.edit();
        treatments.fieldByName(u"medico"_s).setAsInteger(2);
        // The lookup follows a key changed during the edit, before anything is posted.
        QCOMPARE(treatments.fieldByName(u"Medico1"_s).asString(), u"DR. DOIS"_s);
        // Writing to a lookup field is refused; it can only change through its key.
        QVERIFY(!engineErrorOf([&] { treatments.fieldByName(u"Medico1"_s).setAsString(u"DR. UM"_s); }).isEmpty());
        treatments.post();
        // A doctor made inactive by someone else disappears from the lookup at once.
        db.connection().execute(u"update MEDICO set ACTIVO = False where CODIGO = 2"_s);
        // The doctors table is neither refreshed nor reopened, yet doctor 2 already reads empty
        // after the direct update.
        QCOMPARE(treatments.fieldByName(u"Medico1"_s).asString(), QString());
    }
};

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(EngineEditingTest)
#include "test_engine_editing.moc"
