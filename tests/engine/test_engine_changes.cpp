// Tests of change detection per table (another connection's commits to one table leave what was read of
// the others valid, and are seen in the tables they touch) and of the places of rows found without
// reading every key, at the edges of the cursor's pages.
#include "engine/Table.h"
#include "tests/engine/EngineTestUtil.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using engine::Table;

namespace {

const QStringList trackedTables{u"Klvid"_s, u"BDTR"_s, u"KLVP"_s, u"RAIOX.DB"_s, u"Tarefa.DB"_s};

struct Marks {
    QHash<QString, engine::ChangeMark> byTable;
};

Marks marksOf(engine::Connection& connection)
{
    Marks marks;
    for (const QString& table : trackedTables)
        marks.byTable.insert(table, connection.changeMark(engine::storedTableName(table)));
    return marks;
}

QStringList changedTables(const Marks& before, const Marks& after)
{
    QStringList changed;
    for (const QString& table : trackedTables)
        if (!after.byTable.value(table).unchangedSince(before.byTable.value(table)))
            changed.append(table);
    return changed;
}

// Patients whose names repeat after `names` of them, one town in seven empty.
void fillPatients(TestDatabase& db, int count, int names)
{
    db.connection().startTransaction();
    const QStringList towns{u"BRAGA"_s, u"ÉVORA"_s, u"FARO"_s};
    for (int i = 0; i < count; ++i) {
        QVariantMap fields;
        if (i % 7 != 0)
            fields.insert(u"CIDADE"_s, towns[i % 3]);
        db.addPatient(u"DOENTE %1"_s.arg(i % names, 4, 10, QChar(u'0')), fields);
    }
    db.connection().commit();
}

// Orders with ties and empty values, and the same order in plain SQL.
void addOrders()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("sqlOrder");
    QTest::newRow("NF") << u"NF"_s << u"NF"_s;
    QTest::newRow("NOME, ties") << u"NOME"_s << u"NOME, NF"_s;
    QTest::newRow("CIDADE;NOME, empty towns first")
        << u"CIDADE;NOME"_s << u"CIDADE IS NOT NULL, CIDADE, NOME IS NOT NULL, NOME, NF"_s;
}

QList<int> numbersInOrder(TestDatabase& db, const QString& sqlOrder)
{
    QList<int> numbers;
    for (const QVariantList& row : db.connection().select(u"select NF from Klvid order by "_s + sqlOrder))
        numbers.append(row.value(0).toInt());
    return numbers;
}

// The patient numbers from the current row to the last (forwards) or to the first, in the table's order.
QList<int> numbersFromCurrent(Table& table, bool forwards)
{
    QList<int> numbers;
    while (forwards ? !table.eof() : !table.bof()) {
        const int number = int(table.fieldByName(u"NF"_s).asInteger());
        forwards ? numbers.append(number) : numbers.prepend(number);
        forwards ? table.next() : table.prior();
    }
    return numbers;
}

} // namespace

class EngineChangesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal)); }

    // A commit by another connection changes the mark of the table it wrote, and of no other.
    void othersCommitMarkOnlyTheirTable_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QVariantList>("params");
        QTest::addColumn<QStringList>("changed");
        QTest::newRow("adds a treatment") << u"insert into BDTR (NFTR, DENTE, TRATAMENTO) values (:n, '11', 'X')"_s
                                          << QVariantList{1} << QStringList{u"BDTR"_s};
        QTest::newRow("changes a patient")
            << u"update Klvid set TELEF = '123' where NF = :n"_s << QVariantList{2} << QStringList{u"Klvid"_s};
        QTest::newRow("adds a patient") << u"insert into Klvid (NOME) values (:n)"_s << QVariantList{u"ZACARIAS"_s}
                                        << QStringList{u"Klvid"_s};
        QTest::newRow("deletes a plan") << u"delete from KLVP where NFP = :n"_s << QVariantList{1}
                                        << QStringList{u"KLVP"_s};
        QTest::newRow("writes a task, agenda of the sibling product")
            << u"insert into \"Tarefa.DB\" (Medico, Dia, Hora, Assunto) values (1, :d, '10:00', 'x')"_s
            << QVariantList{QDate(2024, 5, 6)} << QStringList{u"Tarefa.DB"_s};
        QTest::newRow("writes nothing") << u"update Klvid set TELEF = '1' where NF = :n"_s << QVariantList{999}
                                        << QStringList{u"Klvid"_s};
    }

    void othersCommitMarkOnlyTheirTable()
    {
        QFETCH(QString, statement);
        QFETCH(QVariantList, params);
        QFETCH(QStringList, changed);
        TestDatabase db;
        db.connection().trackChanges(trackedTables);
        db.addPatient(u"ANA"_s);
        db.addPatient(u"BEATRIZ"_s);
        db.addPlan(1, u"PLANO"_s);
        auto other = otherConnection(db.location());
        const Marks before = marksOf(db.connection());
        QCOMPARE(changedTables(before, marksOf(db.connection())), QStringList());
        other->execute(statement, params);
        const Marks after = marksOf(db.connection());
        // A statement that writes no row is still a write to the table on the server (statement
        // triggers); on SQLite the counters count rows.
        if (params == QVariantList{999}) {
            QVERIFY(changedTables(before, after).isEmpty() || changedTables(before, after) == changed);
            return;
        }
        QCOMPARE(changedTables(before, after), changed);
    }

    // What a table read stays valid through others' commits to other tables; the rows another connection
    // changes or adds in the table itself are seen at the next refresh, here past the first pages.
    void refreshSeesOnlyItsOwnTableChanges()
    {
        TestDatabase db;
        db.connection().trackChanges(trackedTables);
        db.connection().startTransaction();
        for (int i = 0; i < 300; ++i)
            db.addPatient(u"DOENTE %1"_s.arg(i, 4, 10, QChar(u'0')));
        db.connection().commit();
        auto other = otherConnection(db.location());

        Table patients(db.connection(), u"patients"_s, u"Klvid"_s);
        patients.setIndexFieldNames(u"NOME"_s);
        patients.open();
        QVERIFY(patients.locate(u"NOME"_s, u"DOENTE 0250"_s, {}));
        const int row = patients.recNo();
        const engine::ChangeMark mark = db.connection().changeMark(u"Klvid"_s);

        other->execute(u"insert into BDTR (NFTR, DENTE, TRATAMENTO) values (1, '11', 'X')"_s);
        patients.refresh();
        QVERIFY(db.connection().changeMark(u"Klvid"_s).unchangedSince(mark));
        QCOMPARE(patients.recNo(), row);
        QCOMPARE(patients.fieldByName(u"NOME"_s).asString(), u"DOENTE 0250"_s);

        other->execute(u"update Klvid set NOME = 'DOENTE 0250 B' where NOME = 'DOENTE 0250'"_s);
        patients.refresh();
        QCOMPARE(patients.fieldByName(u"NOME"_s).asString(), u"DOENTE 0250 B"_s);
        QCOMPARE(patients.recNo(), row);

        other->execute(u"insert into Klvid (NOME) values ('AAA PRIMEIRO')"_s);
        patients.refresh();
        QCOMPARE(patients.fieldByName(u"NOME"_s).asString(), u"DOENTE 0250 B"_s);
        QCOMPARE(patients.recNo(), row + 1);
        QCOMPARE(patients.recordCount(), 301);
        patients.first();
        QCOMPARE(patients.fieldByName(u"NOME"_s).asString(), u"AAA PRIMEIRO"_s);

        other->execute(u"delete from Klvid where NOME = 'DOENTE 0299'"_s);
        patients.refresh();
        QCOMPARE(patients.recordCount(), 300);
        patients.last();
        QCOMPARE(patients.fieldByName(u"NOME"_s).asString(), u"DOENTE 0298"_s);
    }

    // Our own writes through plain statements are counted too, and a rollback is never taken for
    // "nothing changed".
    void ownStatementsAndRollbacksChangeTheMark()
    {
        TestDatabase db;
        db.connection().trackChanges(trackedTables);
        db.addPatient(u"ANA"_s);
        engine::ChangeMark mark = db.connection().changeMark(u"Klvid"_s);
        db.connection().execute(u"update Klvid set TELEF = '9' where NF = 1"_s);
        QVERIFY(!db.connection().changeMark(u"Klvid"_s).unchangedSince(mark));

        mark = db.connection().changeMark(u"Klvid"_s);
        db.connection().startTransaction();
        db.connection().execute(u"update Klvid set TELEF = '8' where NF = 1"_s);
        const engine::ChangeMark inside = db.connection().changeMark(u"Klvid"_s);
        QVERIFY(!inside.unchangedSince(mark));
        db.connection().rollback();
        QVERIFY(!db.connection().changeMark(u"Klvid"_s).unchangedSince(inside));
    }

    // A row reached on a freshly opened table (its place counted, not read from every key) has the place
    // plain SQL gives it, in orders with empty values and ties, at the edges of the pages; moves from it
    // and the count agree too.
    void placesAtPageEdges_data() { addOrders(); }

    void placesAtPageEdges()
    {
        QFETCH(QString, order);
        QFETCH(QString, sqlOrder);
        TestDatabase db;
        fillPatients(db, 600, 250);
        const QList<int> numbers = numbersInOrder(db, sqlOrder);

        for (const int place : {0, 1, 63, 64, 65, 127, 128, 255, 256, 257, 320, 511, 512, 598, 599}) {
            Table patients(db.connection(), u"patients"_s, u"Klvid"_s);
            patients.setIndexFieldNames(order);
            patients.open();
            QVERIFY(patients.locate(u"NF"_s, numbers[place], {}));
            QCOMPARE(patients.recNo(), place + 1);
            patients.next();
            QCOMPARE(patients.fieldByName(u"NF"_s).asInteger(), numbers[std::min(place + 1, 599)]);
            QCOMPARE(patients.eof(), place == 599);
            patients.prior();
            patients.prior();
            // From the last row next() stays there: two steps back reach the one before the last but one.
            QCOMPARE(patients.fieldByName(u"NF"_s).asInteger(), numbers[place == 599 ? 597 : std::max(place - 1, 0)]);
            QCOMPARE(patients.recordCount(), 600);
        }
    }

    // On a table large enough that a found row's place is estimated rather than counted, the rows from it
    // to either end are the ones plain SQL gives, without a row twice or left out, and the places are
    // exact once an end is reached; in orders with ties and empty values.
    void estimatedPlacesReachTheEnds_data() { addOrders(); }

    void estimatedPlacesReachTheEnds()
    {
        QFETCH(QString, order);
        QFETCH(QString, sqlOrder);
        TestDatabase db;
        fillPatients(db, 5000, 1700); // more than a table counts the places of
        const QList<int> numbers = numbersInOrder(db, sqlOrder);
        const int count = int(numbers.size());

        for (const int place : {0, 1, 130, count / 3, count - 130, count - 2, count - 1}) {
            Table forth(db.connection(), u"patients"_s, u"Klvid"_s);
            forth.setIndexFieldNames(order);
            forth.open();
            QVERIFY(forth.locate(u"NF"_s, numbers[place], {}));
            QVERIFY(forth.recNo() >= 1 && forth.recNo() <= count);
            QCOMPARE(numbersFromCurrent(forth, true), numbers.mid(place));
            QCOMPARE(forth.recNo(), count);
            QCOMPARE(forth.recordCount(), count);

            Table back(db.connection(), u"patients"_s, u"Klvid"_s);
            back.setIndexFieldNames(order);
            back.open();
            QVERIFY(back.locate(u"NF"_s, numbers[place], {}));
            QCOMPARE(numbersFromCurrent(back, false), numbers.mid(0, place + 1));
            QCOMPARE(back.recNo(), 1);
            back.moveBy(place);
            QCOMPARE(back.fieldByName(u"NF"_s).asInteger(), numbers[place]);
        }
    }

    // A row whose place is an estimate keeps it through others' inserts and deletes before and after it;
    // the walks from it to either end then read the table as it is now, and the count follows.
    void estimatedPlaceThroughOthersChanges()
    {
        TestDatabase db;
        db.connection().trackChanges(trackedTables);
        fillPatients(db, 5000, 1700); // more than a table counts the places of
        auto other = otherConnection(db.location());
        const QList<int> numbers = numbersInOrder(db, u"NOME, NF"_s);
        const int located = numbers[numbers.size() / 2];

        Table patients(db.connection(), u"patients"_s, u"Klvid"_s);
        patients.setIndexFieldNames(u"NOME"_s);
        patients.open();
        QVERIFY(patients.locate(u"NF"_s, located, {}));
        const int recNo = patients.recNo();
        patients.next();
        patients.prior();
        other->execute(u"insert into Klvid (NOME) values ('AAA PRIMEIRO')"_s);
        other->execute(u"delete from Klvid where NF = :n"_s, {numbers.last()});
        other->execute(u"delete from Klvid where NF = :n"_s, {numbers[numbers.size() / 2 + 1]});
        patients.refresh();
        QCOMPARE(patients.fieldByName(u"NF"_s).asInteger(), located);
        QCOMPARE(patients.recNo(), recNo);

        const QList<int> now = numbersInOrder(db, u"NOME, NF"_s);
        const int place = int(now.indexOf(located));
        QCOMPARE(numbersFromCurrent(patients, true), now.mid(place));
        QCOMPARE(patients.recNo(), int(now.size()));
        QCOMPARE(patients.recordCount(), int(now.size()));
        QVERIFY(patients.locate(u"NF"_s, located, {}));
        QCOMPARE(numbersFromCurrent(patients, false), now.mid(0, place + 1));
        QCOMPARE(patients.recNo(), 1);
    }

    // Tracking again changes nothing; a table another connection drops and makes again without its
    // triggers is checked as a whole again rather than taken as unchanged.
    void trackingAgainAndTablesMadeAgain()
    {
        TestDatabase db;
        db.connection().trackChanges(trackedTables);
        db.addPatient(u"ANA"_s);
        const engine::ChangeMark mark = db.connection().changeMark(u"Klvid"_s);
        QVERIFY(mark.counter.has_value());
        db.connection().trackChanges(trackedTables);
        QVERIFY(db.connection().changeMark(u"Klvid"_s).unchangedSince(mark));
        QVERIFY(!db.connection().backend().tableNames().contains(engine::changeCounterTable));

        auto other = otherConnection(db.location());
        other->execute(u"drop table \"Tarefa.DB\""_s);
        other->execute(u"create table \"Tarefa.DB\" (Medico integer, Assunto varchar(20))"_s);
        QVERIFY(!db.connection().changeMark(u"Tarefa"_s).counter.has_value());
        QVERIFY(db.connection().changeMark(u"Klvid"_s).unchangedSince(mark));
        other->execute(u"insert into \"Tarefa.DB\" (Medico, Assunto) values (1, 'x')"_s);
        const engine::ChangeMark untracked = db.connection().changeMark(u"Tarefa"_s);
        other->execute(u"insert into \"Tarefa.DB\" (Medico, Assunto) values (2, 'y')"_s);
        QVERIFY(!db.connection().changeMark(u"Tarefa"_s).unchangedSince(untracked));
    }
};

QTEST_GUILESS_MAIN(EngineChangesTest)
#include "test_engine_changes.moc"
