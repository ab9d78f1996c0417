// Tests of what only the server backend has: the hidden row identity, keys and order that ignore case,
// real dates and bytes, a lost connection made again, locks of another workstation, server locations
// and the password file. They run against the server KLV_TEST_POSTGRES names and are skipped without it.
#include "engine/Connection.h"
#include "engine/EngineError.h"
#include "engine/Query.h"
#include "engine/Table.h"
#include "engine/postgres/PostgresLocation.h"
#include "tests/engine/EngineTestUtil.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

using namespace Qt::StringLiterals;
using engine::Connection;
using engine::EngineError;
using engine::FieldType;
using engine::Table;

namespace {

// Administration of the test server: databases made and dropped, connections cut.
class Server {
public:
    Server() : m_where(engine::PostgresLocation::parse(qEnvironmentVariable("KLV_TEST_POSTGRES")))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QPSQL"_s, u"admin"_s);
        db.setHostName(m_where.host);
        db.setPort(m_where.port);
        db.setDatabaseName(m_where.database);
        db.setUserName(m_where.user);
        if (!db.open())
            qFatal("KLV_TEST_POSTGRES: %s", qPrintable(db.lastError().text()));
    }
    ~Server()
    {
        QSqlDatabase::database(u"admin"_s).close();
        QSqlDatabase::removeDatabase(u"admin"_s);
    }
    void run(const QString& sql)
    {
        QSqlQuery query(QSqlDatabase::database(u"admin"_s));
        if (!query.exec(sql))
            qFatal("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
    }
    QString location(const QString& database) const
    {
        engine::PostgresLocation where = m_where;
        where.database = database;
        return where.text();
    }
    // Ends every connection of the application to the database, as a server restart does.
    void cutConnections(const QString& database)
    {
        run(u"SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '%1' AND pid <> pg_backend_pid()"_s
                .arg(database));
    }

private:
    engine::PostgresLocation m_where;
};

// A database of its own on the server, dropped afterwards.
class ScratchDatabase {
public:
    explicit ScratchDatabase(Server& server)
        : m_server(server), m_name(u"klv_backend_"_s + QUuid::createUuid().toString(QUuid::Id128).left(12))
    {
        m_server.run(u"CREATE DATABASE "_s + m_name);
    }
    ~ScratchDatabase() { m_server.run(u"DROP DATABASE IF EXISTS "_s + m_name + u" WITH (FORCE)"_s); }
    const QString& name() const { return m_name; }
    QString location() const { return m_server.location(m_name); }
    std::unique_ptr<Connection> connect(const QString& connectionName = u"Zuvazezo"_s) const
    {
        auto connection = Connection::createDefault(connectionName);
        connection->open(location());
        return connection;
    }

private:
    Server& m_server;
    QString m_name;
};

} // namespace

class PostgresBackendTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<Server> m_server;

private slots:
    void init()
    {
        if (qstrcmp(QTest::currentDataTag(), "sqlite") == 0)
            return;
        if (qEnvironmentVariableIsEmpty("KLV_TEST_POSTGRES"))
            QSKIP("KLV_TEST_POSTGRES names no server");
        if (!m_server)
            m_server = std::make_unique<Server>();
    }
    void cleanupTestCase() { m_server.reset(); }

    // A copy keeps its autoinc numbers, and the next one given is above them all, also above a
    // deleted last row's and a floor the copy asks for; on both backends.
    void autoIncrementFollowsACopy_data()
    {
        QTest::addColumn<bool>("server");
        QTest::newRow("sqlite") << false;
        QTest::newRow("postgresql") << true;
    }

    void autoIncrementFollowsACopy()
    {
        QFETCH(bool, server);
        QTemporaryDir directory;
        std::unique_ptr<ScratchDatabase> scratch;
        std::unique_ptr<Connection> db;
        if (server) {
            scratch = std::make_unique<ScratchDatabase>(*m_server);
            db = scratch->connect();
        } else {
            db = Connection::createDefault(u"Zuvazezo"_s);
            db->open(directory.path());
        }
        db->execute(u"create table \"logs.db\" (id autoinc, descr char(254))"_s);
        QCOMPARE(db->backend().nextAutoIncrement(u"logs"_s), 1);
        for (int i = 0; i < 3; ++i)
            db->execute(u"insert into \"logs.db\" (descr) values ('x')"_s);
        db->execute(u"delete from \"logs.db\" where id = 3"_s);
        QCOMPARE(db->backend().nextAutoIncrement(u"logs"_s), 4); // the deleted number is not given again
        db->execute(u"insert into \"logs.db\" (id, descr) values (20, 'copiado')"_s);
        db->backend().followAutoIncrement(u"logs"_s);
        QCOMPARE(db->backend().nextAutoIncrement(u"logs"_s), 21);
        db->backend().followAutoIncrement(u"logs"_s, 30);
        db->execute(u"insert into \"logs.db\" (descr) values ('seguinte')"_s);
        QCOMPARE(db->select(u"select max(id) from \"logs.db\""_s).value(0).value(0).toInt(), 30);
        QCOMPARE(db->backend().nextAutoIncrement(u"logs"_s), 31);
    }

    // A table is described from the catalogs once, yet a column added, a table dropped and a table made
    // in a transaction then undone are told as they are now.
    void descriptionFollowsSchemaChanges()
    {
        ScratchDatabase scratch(*m_server);
        auto db = scratch.connect();
        db->execute(u"create table Klvid (NF autoinc, NOME char(50))"_s);
        QCOMPARE(db->describeTable(u"Klvid"_s)->columns.size(), 2);
        db->execute(u"alter table Klvid add MORADA char(50)"_s);
        QCOMPARE(db->describeTable(u"Klvid"_s)->columns.size(), 3);
        Table patients(*db, u"patients"_s, u"Klvid"_s);
        patients.open();
        QCOMPARE(patients.fieldByName(u"MORADA"_s).type(), FieldType::String);
        patients.close();

        db->startTransaction();
        db->execute(u"create table Tarefa (Assunto char(20))"_s);
        QVERIFY(db->tableExists(u"Tarefa"_s));
        db->rollback();
        QVERIFY(!db->tableExists(u"Tarefa"_s));

        db->execute(u"drop table Klvid"_s);
        QVERIFY(!db->tableExists(u"Klvid"_s));
    }

    // Tables without a key of their own: rows are told apart by the hidden identity, which no
    // statement of the system sees, even after columns were added behind it.
    void hiddenRowIdentity()
    {
        ScratchDatabase scratch(*m_server);
        auto db = scratch.connect();
        db->execute(u"create table \"posicao.DB\" (form integer, t integer, l integer, h integer, w integer)"_s);
        db->execute(u"insert into posicao values (1, 2, 3, 4, 5)"_s);
        db->execute(u"alter table posicao add Nota char(10)"_s);
        db->execute(u"insert into posicao values (1, 2, 3, 4, 5, 'segunda')"_s);

        engine::Query query(*db, u"Query"_s);
        query.setSql(u"select * from posicao"_s);
        query.open();
        QStringList names;
        for (int i = 0; i < query.fieldCount(); ++i)
            names << query.fields().at(i)->name();
        QCOMPARE(names, (QStringList{u"form"_s, u"t"_s, u"l"_s, u"h"_s, u"w"_s, u"Nota"_s}));
        QCOMPARE(query.recordCount(), 2);
        const auto info = db->describeTable(u"posicao.db"_s);
        QVERIFY(info);
        QCOMPARE(info->name, u"posicao"_s);
        QCOMPARE(info->columns.size(), 6);
        QCOMPARE(info->columns.last().name, u"Nota"_s);

        // Two equal rows: the second is edited and the first deleted, each by its own identity.
        Table table(*db, u"windowPositions"_s, u"posicao.DB"_s);
        table.open();
        table.last();
        table.edit();
        table.fieldByName(u"w"_s).setAsInteger(50);
        table.post();
        table.first();
        table.remove();
        QCOMPARE(db->select(u"select w, Nota from posicao"_s), (QList<QVariantList>{{qlonglong(50), u"segunda"_s}}));
        table.append();
        table.fieldByName(u"form"_s).setAsInteger(7);
        table.post();
        const qint64 id = db->backend().lastInsertId();
        QCOMPARE(db->select(u"select klv_row from posicao where form = 7"_s).value(0).value(0).toLongLong(), id);
    }

    // Text keeps its case and compares ignoring it, accented letters included: a key refuses the same
    // name in other capitals, an empty key part counts once, the order and a prefix search ignore case.
    void textIgnoresCaseButKeepsIt()
    {
        ScratchDatabase scratch(*m_server);
        auto db = scratch.connect();
        db->execute(u"create table CONV (SIGLA char(10), NOME char(50), primary key (SIGLA))"_s);
        for (const QString& name : {u"b"_s, u"Álvaro"_s, u"alberto"_s, u"ANA"_s, u"Zé"_s})
            db->execute(u"insert into CONV (SIGLA, NOME) values (:s, :n)"_s, {name.left(3), name});
        const QString violation = u"Violação de chave: já existe um registo com a mesma chave."_s;
        QCOMPARE(engineErrorOf([&] { db->execute(u"insert into CONV (SIGLA) values ('ANA')"_s); }), violation);
        QCOMPARE(engineErrorOf([&] { db->execute(u"insert into CONV (SIGLA) values ('álv')"_s); }), violation);
        QCOMPARE(engineErrorOf([&] { db->execute(u"insert into CONV (SIGLA) values ('Alv')"_s); }),
                 QString()); // accent counts
        db->execute(u"insert into CONV (NOME) values ('sem sigla')"_s);
        QCOMPARE(engineErrorOf([&] { db->execute(u"insert into CONV (NOME) values ('outra')"_s); }), violation);

        Table table(*db, u"Table"_s, u"CONV"_s);
        table.setIndexFieldNames(u"NOME"_s);
        table.setFilter(u"NOME <> 'sem sigla'"_s);
        table.setFiltered(true);
        table.open();
        QCOMPARE(columnTexts(table, u"NOME"_s), (QStringList{u"alberto"_s, u"Álvaro"_s, u"ANA"_s, u"b"_s, u"Zé"_s}));
        QVERIFY(table.locate(u"NOME"_s, u"ÁL"_s, engine::CaseInsensitive | engine::PartialKey));
        QCOMPARE(table.fieldByName(u"NOME"_s).asString(), u"Álvaro"_s);
        QVERIFY(table.locate(u"NOME"_s, u"al"_s, engine::CaseInsensitive | engine::PartialKey));
        QCOMPARE(table.fieldByName(u"NOME"_s).asString(), u"alberto"_s);
        QVERIFY(table.locate(u"NOME"_s, u"zÉ"_s, engine::CaseInsensitive));
        QVERIFY(!table.locate(u"NOME"_s, u"zÉ"_s, 0)); // case counts
        QVERIFY(!table.locate(u"NOME"_s, u"an"_s, engine::PartialKey));
        QVERIFY(table.locate(u"NOME"_s, u"AN"_s, engine::PartialKey));
        // A pattern ignores the case of ASCII letters, as the local engine's LIKE.
        QCOMPARE(db->select(u"select NOME from CONV where NOME like 'a%' order by NOME"_s),
                 (QList<QVariantList>{{u"alberto"_s}, {u"ANA"_s}}));
        table.setFilter(u"NOME = 'ana'"_s); // a filter compares as the column does
        QCOMPARE(columnTexts(table, u"NOME"_s), QStringList{u"ANA"_s});
    }

    // Dates, times and timestamps are the server's own types and come back as stored; pictures and
    // memos byte for byte; booleans as booleans.
    void valuesComeBackAsStored()
    {
        ScratchDatabase scratch(*m_server);
        auto db = scratch.connect();
        db->execute(
            u"create table T (D timestamp, DIA date, HORA time, IMAGEM Blob(10, 5), TEXTO Blob(240, 1), OK boolean)"_s);
        QByteArray picture;
        for (int i = 0; i < 70000; ++i)
            picture.append(char(i % 256));
        const QDateTime moment(QDate(2024, 10, 27), QTime(1, 30, 15, 123));
        const QString memo = u"linha 1\r\nlinha 2 \\ 'aspas' \"duplas\" ção"_s;
        {
            Table table(*db, u"T"_s, u"T"_s);
            table.open();
            table.append();
            table.fieldByName(u"D"_s).setAsDateTime(moment);
            table.fieldByName(u"DIA"_s).setValue(QDate(1899, 12, 30));
            table.fieldByName(u"HORA"_s).setValue(QTime(23, 59, 59, 999));
            table.fieldByName(u"IMAGEM"_s).setValue(picture);
            table.fieldByName(u"TEXTO"_s).setAsString(memo);
            table.fieldByName(u"OK"_s).setAsBoolean(true);
            table.post();
        }
        Table table(*db, u"T"_s, u"T"_s);
        table.open();
        QCOMPARE(table.fieldByName(u"D"_s).asDateTime(), moment);
        QCOMPARE(table.fieldByName(u"DIA"_s).asDate(), QDate(1899, 12, 30));
        QCOMPARE(table.fieldByName(u"HORA"_s).value().toTime(), QTime(23, 59, 59, 999));
        QCOMPARE(table.fieldByName(u"IMAGEM"_s).value().toByteArray(), picture);
        QCOMPARE(table.fieldByName(u"TEXTO"_s).asString(), memo);
        QCOMPARE(table.fieldByName(u"OK"_s).asBoolean(), true);
        const auto info = db->describeTable(u"T"_s);
        QCOMPARE(info->columns[0].type, FieldType::DateTime);
        QCOMPARE(info->columns[3].type, FieldType::Graphic);
        QCOMPARE(info->columns[4].type, FieldType::Memo);
        QCOMPARE(db->select(u"select pg_typeof(D), extract(hour from D) from T where D = :d and OK = True"_s, {moment}),
                 (QList<QVariantList>{{u"timestamp without time zone"_s, 1.0}}));
        QCOMPARE(db->select(u"select count(*) from T where DIA < :d"_s, {QDate(1900, 1, 1)}).value(0).value(0).toInt(),
                 1);
    }

    // The server restarting cuts the connection: the next statement makes it again and work goes
    // on; a transaction it cut reports failure and stores nothing.
    void lostConnectionIsMadeAgain()
    {
        ScratchDatabase scratch(*m_server);
        auto db = scratch.connect();
        db->execute(u"create table T (N integer, NOME char(20))"_s);
        db->execute(u"insert into T (N) values (1)"_s);
        engine::Query count(*db, u"Count"_s);
        count.setSql(u"select count(*) from T"_s);

        m_server->cutConnections(scratch.name());
        QCOMPARE(db->select(u"select count(*) from T"_s).value(0).value(0).toInt(), 1);

        db->startTransaction();
        db->execute(u"insert into T (N) values (2)"_s);
        m_server->cutConnections(scratch.name());
        const QString lost = engineErrorOf([&] { db->execute(u"insert into T (N) values (3)"_s); });
        QVERIFY2(lost.contains(u"deixou de responder"_s) && !lost.contains(u"Instrução"_s), qPrintable(lost));
        QVERIFY(!engineErrorOf([&] { db->commit(); }).isEmpty());
        db->rollback();
        QCOMPARE(db->select(u"select count(*) from T"_s).value(0).value(0).toInt(), 1);

        // A post after the cut: its transaction begins on a new connection.
        Table table(*db, u"T"_s, u"T"_s);
        table.open();
        m_server->cutConnections(scratch.name());
        table.append();
        table.fieldByName(u"N"_s).setAsInteger(4);
        table.post();
        count.open();
        QCOMPARE(count.fields().at(0)->asInteger(), 2);

        // A cut while rows are being read: the reader is told, and the next read works.
        db->execute(u"insert into T (N) select generate_series(10, 400)"_s);
        auto statement = db->backend().prepare(u"SELECT N FROM t ORDER BY N"_s);
        QVERIFY(statement->next());
        m_server->cutConnections(scratch.name());
        int rows = 1;
        const QString cut = engineErrorOf([&] {
            while (statement->next())
                ++rows;
        });
        // Rows already on their way are read whole; otherwise the reader learns that they stopped.
        QVERIFY2(cut.isEmpty() ? rows == 393 : cut.contains(u"deixou de responder"_s), qPrintable(cut));
        QCOMPARE(db->select(u"select count(*) from T"_s).value(0).value(0).toInt(), 393);
    }

    // Another workstation holds a row: a write waits, keeps the windows painted, then says so.
    void lockHeldByAnotherWorkstation()
    {
        ScratchDatabase scratch(*m_server);
        auto first = scratch.connect(u"Primeiro"_s);
        auto second = scratch.connect(u"Segundo"_s);
        first->execute(u"create table T (N integer, NOME char(20))"_s);
        first->execute(u"insert into T (N) values (1)"_s);
        first->startTransaction();
        first->execute(u"update T set NOME = 'a' where N = 1"_s);
        int pauses = 0;
        second->setBusyWait(400, [&] { ++pauses; });
        QElapsedTimer waited;
        waited.start();
        second->startTransaction();
        const QString busy = engineErrorOf([&] { second->execute(u"update T set NOME = 'b' where N = 1"_s); });
        QCOMPARE(
            busy,
            u"Outro posto de trabalho está a ocupar a base de dados; nada foi gravado.\nTente de novo dentro de momentos."_s);
        QVERIFY(waited.elapsed() >= 400);
        QVERIFY(pauses > 0);
        // A transaction reads one snapshot, taken before the other let go: the one that waited undoes
        // its transaction, as a refused post does, and the same write succeeds in a new one.
        first->commit();
        second->rollback();
        second->startTransaction();
        second->execute(u"update T set NOME = 'b' where N = 1"_s);
        second->commit();
        QCOMPARE(first->select(u"select NOME from T"_s).value(0).value(0).toString(), u"b"_s);
    }

    // Server locations: a password never in it, a database that is not there told in words, and
    // whether the system's tables are there.
    void serverLocations()
    {
        const QString withPassword = u"postgresql://klv:segredo@127.0.0.1:5432/klv"_s;
        const QString refused = engineErrorOf([&] { Connection::databaseExists(withPassword); });
        QVERIFY2(refused.contains(u"PGPASSWORD"_s) && !refused.contains(u"segredo"_s), qPrintable(refused));
        QVERIFY(!engineErrorOf([&] { engine::PostgresLocation::parse(u"postgresql://127.0.0.1:5432/"_s); }).isEmpty());

        const QString missing = m_server->location(u"klv_nao_existe"_s);
        QVERIFY(!Connection::databaseExists(missing));
        auto connection = Connection::createDefault(u"Zuvazezo"_s);
        const QString told = engineErrorOf([&] { connection->open(missing); });
        QVERIFY2(told.contains(u"não existe no servidor"_s), qPrintable(told));

        ScratchDatabase scratch(*m_server);
        QVERIFY(!Connection::databaseExists(scratch.location()));
        scratch.connect()->execute(u"create table Klvid (NF autoinc, NOME char(50))"_s);
        QVERIFY(Connection::databaseExists(scratch.location()));

        const QString unreachable =
            engineErrorOf([&] { Connection::databaseExists(u"postgresql://postgres@127.0.0.1:1/klv"_s); });
        QVERIFY2(unreachable.contains(u"127.0.0.1:1"_s), qPrintable(unreachable));
    }

    // A password file others may read is refused before the server is asked.
    void passwordFileReadableByOthers()
    {
        ScratchDatabase scratch(*m_server);
        QTemporaryDir dir;
        const QString file = dir.filePath(u"pgpass"_s);
        QFile pass(file);
        QVERIFY(pass.open(QIODevice::WriteOnly));
        pass.write("*:*:*:*:naoimporta\n");
        pass.close();
        const QByteArray oldFile = qgetenv("PGPASSFILE");
        const QByteArray oldPassword = qgetenv("PGPASSWORD");
        qputenv("PGPASSFILE", file.toLocal8Bit());
        qunsetenv("PGPASSWORD");
        pass.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                            | QFileDevice::ReadOther);
        auto connection = Connection::createDefault(u"Zuvazezo"_s);
        const QString refused = engineErrorOf([&] { connection->open(scratch.location()); });
        pass.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QString accepted = engineErrorOf([&] { connection->open(scratch.location()); });
        oldFile.isNull() ? qunsetenv("PGPASSFILE") : qputenv("PGPASSFILE", oldFile);
        if (!oldPassword.isNull())
            qputenv("PGPASSWORD", oldPassword);
        QVERIFY2(refused.contains(u"chmod 600"_s) && refused.contains(file), qPrintable(refused));
        QCOMPARE(accepted, QString());
    }
};

QTEST_GUILESS_MAIN(PostgresBackendTest)
#include "test_postgres_backend.moc"
