// Tests of change detection per table: another connection's commits to one table leave what was read of
// the others valid, and are seen in the tables they touch.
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
        if (!(before.byTable.value(table) == after.byTable.value(table)))
            changed.append(table);
    return changed;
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
        QCOMPARE(db.connection().changeMark(u"Klvid"_s), mark);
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
        QVERIFY(!(db.connection().changeMark(u"Klvid"_s) == mark));

        mark = db.connection().changeMark(u"Klvid"_s);
        db.connection().startTransaction();
        db.connection().execute(u"update Klvid set TELEF = '8' where NF = 1"_s);
        const engine::ChangeMark inside = db.connection().changeMark(u"Klvid"_s);
        QVERIFY(!(inside == mark));
        db.connection().rollback();
        QVERIFY(!(db.connection().changeMark(u"Klvid"_s) == inside));
    }

    // Tracking again changes nothing; a table another connection drops and makes again without its
    // triggers is checked as a whole again rather than taken as unchanged.
    void trackingAgainAndTablesMadeAgain()
    {
        TestDatabase db;
        db.connection().trackChanges(trackedTables);
        db.addPatient(u"ANA"_s);
        const engine::ChangeMark mark = db.connection().changeMark(u"Klvid"_s);
        QVERIFY(mark.counted);
        db.connection().trackChanges(trackedTables);
        QCOMPARE(db.connection().changeMark(u"Klvid"_s), mark);
        QVERIFY(!db.connection().backend().tableNames().contains(engine::changeCounterTable));

        auto other = otherConnection(db.location());
        other->execute(u"drop table \"Tarefa.DB\""_s);
        other->execute(u"create table \"Tarefa.DB\" (Medico integer, Assunto varchar(20))"_s);
        QVERIFY(!db.connection().changeMark(u"Tarefa"_s).counted);
        QCOMPARE(db.connection().changeMark(u"Klvid"_s), mark);
        other->execute(u"insert into \"Tarefa.DB\" (Medico, Assunto) values (1, 'x')"_s);
        const engine::ChangeMark untracked = db.connection().changeMark(u"Tarefa"_s);
        other->execute(u"insert into \"Tarefa.DB\" (Medico, Assunto) values (2, 'y')"_s);
        QVERIFY(!(db.connection().changeMark(u"Tarefa"_s) == untracked));
    }
};

QTEST_GUILESS_MAIN(EngineChangesTest)
#include "test_engine_changes.moc"
