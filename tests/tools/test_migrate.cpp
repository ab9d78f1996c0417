// Tests of klv-migrate: a whole practice copied row for row and value for value, and what it refuses.
// The targets are of the backend the test process runs on (a directory, or a database on the test server).
#include "data/CopyInProgress.h"
#include "data/DataModule.h"
#include "data/SchemaCreation.h"
#include "engine/Connection.h"
#include "engine/EngineError.h"
#include "platform/FakeClock.h"
#include "platform/ScriptedDialogs.h"
#include "tests/support/TestLocation.h"
#include "tools/DemoDatabase.h"
#include "tools/PracticeMigration.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <csignal>

using namespace Qt::StringLiterals;

namespace {

const QString Tool = QStringLiteral(KLV_MIGRATE_TOOL);

// A memo as typed at a Windows workstation: accents, the euro sign, tabs, both kinds of line break.
const QString Memo = u"Alergia à penicilina.\r\nAnestesia: só com vasoconstritor — confirmar.\n\tÇÃÕ ÁÉÍÓÚ ãõç €\r\n"_s;

// A radiograph's bytes: a bitmap header, every byte value, zeros in the middle, and some bulk.
QByteArray pictureBytes()
{
    QByteArray bytes("BM\x00\x00\x36\x00", 6);
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    QRandomGenerator random(42);
    for (int i = 0; i < 300000; ++i)
        bytes.append(char(random.bounded(256)));
    return bytes;
}

struct Process {
    int exitCode = -1;
    QString out;
    QString err;
};

Process runTool(const QStringList& arguments, const QByteArray& input = {})
{
    QProcess process;
    process.start(Tool, arguments);
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(600000))
        qFatal("klv-migrate did not end");
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// A value as text that tells its kind, so that null, empty text and an empty picture all differ,
// and dates keep their milliseconds.
QString canonical(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return u"<null>"_s;
    switch (value.metaType().id()) {
    case QMetaType::QByteArray: return u"bytes:"_s + QString::fromLatin1(value.toByteArray().toHex());
    case QMetaType::QDateTime: return u"moment:"_s + value.toDateTime().toString(u"yyyy-MM-dd HH:mm:ss.zzz"_s);
    case QMetaType::QDate: return u"date:"_s + value.toDate().toString(Qt::ISODate);
    case QMetaType::QTime: return u"time:"_s + value.toTime().toString(u"HH:mm:ss.zzz"_s);
    case QMetaType::Double: return u"real:"_s + QString::number(value.toDouble(), 'g', 17);
    case QMetaType::Bool: return value.toBool() ? u"true"_s : u"false"_s;
    case QMetaType::QString: return u"text:"_s + value.toString();
    default: return u"number:"_s + QString::number(value.toLongLong());
    }
}

// Every row of a table in the order stored, each value decoded by its column's type.
QList<QStringList> storedRows(engine::Connection& connection, const engine::TableInfo& info)
{
    engine::Backend& backend = connection.backend();
    QStringList columns;
    for (const engine::ColumnInfo& column : info.columns)
        columns.append(backend.quoteIdentifier(column.name));
    auto statement = backend.prepare(u"SELECT "_s + columns.join(u", "_s) + u" FROM "_s
                                     + backend.quoteIdentifier(info.name) + u" ORDER BY "_s + backend.rowIdColumn());
    QList<QStringList> rows;
    while (statement->next()) {
        QStringList row;
        for (int c = 0; c < info.columns.size(); ++c)
            row.append(canonical(backend.decode(statement->value(c), info.columns[c].type)));
        rows.append(row);
    }
    return rows;
}

// The indexes other than the key's own (which one backend lists and another does not).
QString describeIndexes(const engine::TableInfo& info)
{
    QStringList indexes;
    for (const engine::IndexInfo& index : info.indexes)
        if (!index.unique || index.fields.join(u',').toLower() != info.primaryKey.join(u',').toLower())
            indexes.append((index.unique ? u"unique "_s : QString()) + index.name.toLower() + u'('
                           + index.fields.join(u',').toLower() + u')');
    indexes.sort();
    return indexes.join(u"; "_s);
}

QString describeColumns(const engine::TableInfo& info)
{
    QStringList columns;
    for (const engine::ColumnInfo& column : info.columns)
        columns.append(u"%1 %2(%3)%4"_s.arg(column.name.toLower(), engine::fieldTypeName(column.type))
                           .arg(column.size)
                           .arg(column.notNull ? u" not null"_s : QString()));
    return columns.join(u", "_s) + u" key "_s + info.primaryKey.join(u',').toLower();
}

// The target holds the source's tables with the same columns, key and indexes, and the same rows in
// the same order with the same values.
void compareDatabases(engine::Connection& source, engine::Connection& target)
{
    QStringList sourceTables = source.backend().tableNames();
    QStringList targetTables = target.backend().tableNames();
    for (QStringList* names : {&sourceTables, &targetTables}) {
        for (QString& name : *names)
            name = name.toLower();
        names->sort();
    }
    QCOMPARE(targetTables, sourceTables);
    for (const QString& name : std::as_const(sourceTables)) {
        const engine::TableInfo from = *source.backend().describeTable(name);
        const std::optional<engine::TableInfo> to = target.backend().describeTable(name);
        QVERIFY2(to, qPrintable(name));
        QCOMPARE(describeColumns(*to), describeColumns(from));
        QCOMPARE(describeIndexes(*to), describeIndexes(from));
        const QList<QStringList> expected = storedRows(source, from);
        const QList<QStringList> copied = storedRows(target, *to);
        QVERIFY2(copied.size() == expected.size(),
                 qPrintable(u"%1: %2 rows, expected %3"_s.arg(name).arg(copied.size()).arg(expected.size())));
        for (qsizetype r = 0; r < expected.size(); ++r)
            for (qsizetype c = 0; c < expected[r].size(); ++c)
                QVERIFY2(copied[r][c] == expected[r][c],
                         qPrintable(u"%1 row %2 column %3: %4, expected %5"_s.arg(name).arg(r).arg(
                             from.columns[c].name, copied[r][c].left(80), expected[r][c].left(80))));
    }
}

// The values a copy must carry exactly, read back from a copy through the local dialect.
void checkSpecialValues(engine::Connection& copy)
{
    const QList<QVariantList> patient =
        copy.select(u"select NOME, OUTROS, DNASC, IDADE, MORADA from Klvid where NF = 5000"_s);
    QCOMPARE(patient.size(), 1);
    QCOMPARE(patient[0][0].toString(), u"JOSÉ ÁLVARO DA CONCEIÇÃO"_s);
    QCOMPARE(patient[0][1].toString(), Memo);
    QCOMPARE(patient[0][2].toDateTime(), QDateTime(QDate(1961, 2, 28), QTime(23, 59, 58, 987)));
    QCOMPARE(patient[0][3].toInt(), 32767);
    QVERIFY(patient[0][4].isNull());
    QVERIFY(copy.select(u"select NF from Klvid where NF = 10"_s).isEmpty());

    const QList<QVariantList> pictures = copy.select(u"select IMAGEM, NOTAS from \"RAIOX.DB\" order by NUMIMG"_s);
    QCOMPARE(pictures.size(), 3);
    QCOMPARE(pictures[0][0].toByteArray(), pictureBytes());
    QCOMPARE(pictures[0][1].toString(), Memo);
    QVERIFY(pictures[1][0].isNull());
    // An empty picture is a value, not a missing one.
    QVERIFY(!pictures[2][0].isNull());
    QCOMPARE(pictures[2][0].toByteArray(), QByteArray());

    const QList<QVariantList> task = copy.select(u"select Dia, Hora, Aviso, Temp6 from Tarefa where Medico = 1"_s);
    QCOMPARE(task.size(), 1);
    QCOMPARE(task[0][0].toDate(), QDate(2024, 2, 29));
    QCOMPARE(task[0][1].toTime(), QTime(13, 45, 10, 250));
    QCOMPARE(task[0][2].toBool(), true);
    QCOMPARE(task[0][3].toBool(), false);

    // Numbering goes on where the source's would: past the deleted patient 5001, and after the log's last.
    copy.execute(u"insert into Klvid (NOME) values (:n)"_s, {u"NOVO PACIENTE"_s});
    QCOMPARE(copy.select(u"select NF from Klvid where NOME = 'NOVO PACIENTE'"_s).value(0).value(0).toInt(), 5002);
    const int lastLog = copy.select(u"select max(id) from \"logs.db\""_s).value(0).value(0).toInt();
    copy.execute(u"insert into \"logs.db\" (app) values ('KLV')"_s);
    QCOMPARE(copy.select(u"select max(id) from \"logs.db\""_s).value(0).value(0).toInt(), lastLog + 1);
}

// Rows of every table, the copy's mark left out, by lower-case name.
QMap<QString, qint64> countsOf(engine::Connection& connection)
{
    QMap<QString, qint64> counts;
    for (const QString& table : connection.backend().tableNames())
        if (!data::isCopyMarkTable(table))
            counts.insert(table.toLower(),
                          connection.select(u"select count(*) from "_s + connection.backend().quoteIdentifier(table))
                              .value(0)
                              .value(0)
                              .toLongLong());
    return counts;
}

// What the application says on opening location: empty when it opens it.
QString applicationRefusal(const QString& location)
{
    platform::ScriptedDialogs dialogs;
    dialogs.answerNo(); // no new practice in an empty target
    platform::FakeClock clock{QDateTime(QDate(2026, 12, 13), QTime(9, 0))};
    engine::Aliases::define(u"Vizoviv2"_s, location);
    QString refusal;
    try {
        data::DataModule module(dialogs, clock);
    } catch (const engine::EngineError& error) {
        refusal = error.message();
    } catch (const engine::Abort&) {
    }
    engine::Aliases::forget(u"Vizoviv2"_s);
    return refusal;
}

int rowsIn(engine::Connection& connection)
{
    int rows = 0;
    for (const QString& table : connection.backend().tableNames())
        rows += connection.select(u"select count(*) from "_s + connection.backend().quoteIdentifier(table))
                    .value(0)
                    .value(0)
                    .toInt();
    return rows;
}

} // namespace

class TestMigrate : public QObject {
    Q_OBJECT

    QTemporaryDir m_source;

    std::unique_ptr<engine::Connection> open(const QString& location, const QString& name)
    {
        auto connection = engine::Connection::createDefault(name);
        connection->open(location);
        return connection;
    }

private slots:
    // The demo practice, plus the values a copy most easily spoils: pictures, memos, dates to the
    // millisecond, empty fields, numbers at the ends of their range, gaps in the numbering.
    void initTestCase()
    {
        QVERIFY(m_source.isValid());
        auto db = open(m_source.path(), u"MigrateFixture"_s);
        tools::fillDemoPractice(*db, QDate(2024, 6, 12));
        db->execute(
            u"insert into Klvid (NF, NOME, OUTROS, DNASC, IDADE) values (:nf, :nome, :outros, :dnasc, :idade)"_s,
            {5000, u"JOSÉ ÁLVARO DA CONCEIÇÃO"_s, Memo, QDateTime(QDate(1961, 2, 28), QTime(23, 59, 58, 987)), 32767});
        db->execute(u"insert into Klvid (NOME, IDADE) values ('SÓ O NOME', -32768)"_s);
        db->execute(u"delete from Klvid where NF = 10"_s);
        db->execute(u"delete from Klvid where NOME = 'SÓ O NOME'"_s); // the last number given is gone
        db->execute(u"insert into \"RAIOX.DB\" (NFRX, NUMIMG, IMAGEM, NOTAS) values (3, 1, :img, :notas)"_s,
                    {pictureBytes(), Memo});
        db->execute(u"insert into \"RAIOX.DB\" (NFRX, NUMIMG, NOTAS) values (3, 2, '')"_s);
        db->execute(u"insert into \"RAIOX.DB\" (NFRX, NUMIMG, IMAGEM) values (3, 3, :img)"_s, {QByteArray("", 0)});
        db->execute(u"insert into Tarefa (Medico, Dia, Hora, Assunto, Texto, Aviso, Temp6, Temp3) "
                    u"values (1, :dia, :hora, 'Telefonar ao laboratório', :texto, True, False, -2147483648)"_s,
                    {QDate(2024, 2, 29), QTime(13, 45, 10, 250), Memo});
        for (int i = 0; i < 30; ++i)
            db->execute(
                u"insert into \"logs.db\" (data, app, tabela, accao, descr) values (:d, 'KLV', 'Pacientes', 'gravado', :t)"_s,
                {QDateTime(QDate(2024, 6, 12), QTime(9, 0).addMSecs(i * 1234567)), u"Ficha n.º %1"_s.arg(i)});
        db->execute(u"insert into \"posicao.DB\" (form, t, l, h, w) values (100, 10, 20, 600, 800)"_s);
        db->execute(
            u"insert into BDTR (NFTR, DENTE, TRATAMENTO, DATA, honor, CC, CF) values (3, '36', 'RESTAURAÇÃO - CLASSE II', :d, 0.1, -1, 1)"_s,
            {QDateTime(QDate(2024, 6, 12), QTime(10, 11, 12, 999))});
    }

    // To the target and back to a directory: every table, row and value, both ways.
    void copiesEveryRowAndValue()
    {
        TestLocation target;
        QTemporaryDir back;
        Process run = runTool({m_source.path(), target.location()});
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        QVERIFY2(run.out.contains(u"as contagens coincidem"_s), qPrintable(run.out));
        QVERIFY2(run.out.contains(QRegularExpression(u"Klvid +50 +50"_s)), qPrintable(run.out));
        run = runTool({target.location(), back.path()});
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));

        auto source = open(m_source.path(), u"MigrateSource"_s);
        auto copy = open(target.location(), u"MigrateCopy"_s);
        auto copyBack = open(back.path(), u"MigrateBack"_s);
        for (engine::Connection* connection : {copy.get(), copyBack.get()}) {
            compareDatabases(*source, *connection);
            if (QTest::currentTestFailed())
                return;
            checkSpecialValues(*connection);
            if (QTest::currentTestFailed())
                return;
        }
    }

    // Nothing is written to a target in which any table holds a row, even one table of one row.
    void refusesATargetThatHoldsData()
    {
        TestLocation target;
        auto db = open(target.location(), u"MigrateFull"_s);
        db->execute(u"create table posicao (form integer, t integer, l integer, h integer, w integer)"_s);
        db->execute(u"create table Klvid (NF autoinc, NOME char(50))"_s);
        db->execute(u"insert into posicao (form) values (100)"_s);
        const QStringList tablesBefore = db->backend().tableNames();
        db->close();

        const Process run = runTool({m_source.path(), target.location()});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(u"já tem dados: posicao (1 registo)"_s), qPrintable(run.err));
        QVERIFY2(run.err.contains(u"nada foi escrito"_s), qPrintable(run.err));

        db = open(target.location(), u"MigrateFull"_s);
        QCOMPARE(db->backend().tableNames(), tablesBefore);
        QCOMPARE(rowsIn(*db), 1);
        QCOMPARE(db->describeTable(u"Klvid"_s)->columns.size(), 2);
    }

    // Tables the target already has without rows (a practice opened once and left empty) are made
    // again as the source has them.
    void copiesOverEmptyTables()
    {
        TestLocation target;
        auto db = open(target.location(), u"MigrateEmpty"_s);
        db->execute(u"create table Klvid (NF autoinc, NOME char(10))"_s);
        db->close();

        const Process run = runTool({m_source.path(), target.location()});
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        db = open(target.location(), u"MigrateEmpty"_s);
        auto source = open(m_source.path(), u"MigrateSource"_s);
        compareDatabases(*source, *db);
    }

    // A text longer than its column (the sibling product may write one into the local file): a
    // directory keeps it whole; a server refuses it, and the message names table, row and column.
    void textLongerThanItsColumn()
    {
        QTemporaryDir source;
        TestLocation target;
        {
            auto db = open(source.path(), u"MigrateLong"_s);
            db->execute(u"create table notas (codigo char(5), texto memo)"_s);
            db->execute(u"insert into notas (codigo, texto) values ('ABC', 'curto')"_s);
            db->execute(u"insert into notas (codigo) values ('ABCDEFGH')"_s);
        }
        const Process run = runTool({source.path(), target.location()});
        auto copy = open(target.location(), u"MigrateLongCopy"_s);
        if (!onTestServer()) {
            QVERIFY2(run.exitCode == 0, qPrintable(run.err));
            QCOMPARE(copy->select(u"select codigo from notas where texto is null"_s).value(0).value(0).toString(),
                     u"ABCDEFGH"_s);
            return;
        }
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(
            run.err.contains(
                u"A cópia falhou na tabela notas: O registo n.º 2 (pela ordem em que foram gravados) "
                u"não cabe no destino: a coluna codigo tem um texto de 8 caracteres, mais do que os 5 da coluna."_s),
            qPrintable(run.err));
        QVERIFY2(run.err.contains(u"foram apagadas"_s), qPrintable(run.err));
        QVERIFY(copy->backend().tableNames().isEmpty());
    }

    // A zero character in a memo (written by another program into the local file): a directory keeps it;
    // a server refuses it, and the message names table, row and column, without the statement.
    void zeroCharacterInAText()
    {
        QTemporaryDir source;
        TestLocation target;
        {
            auto db = open(source.path(), u"MigrateZero"_s);
            db->execute(u"create table notas (codigo char(5), texto memo)"_s);
            db->execute(u"insert into notas (codigo, texto) values ('A', 'curto')"_s);
            db->execute(u"insert into notas (codigo, texto) values ('B', :t)"_s, {u"antes"_s + QChar(0) + u"depois"_s});
        }
        const Process run = runTool({source.path(), target.location()});
        if (!onTestServer()) {
            QVERIFY2(run.exitCode == 0, qPrintable(run.err));
            auto copy = open(target.location(), u"MigrateZeroCopy"_s);
            QCOMPARE(copy->select(u"select texto from notas where codigo = 'B'"_s).value(0).value(0).toString(),
                     u"antes"_s + QChar(0) + u"depois"_s);
            return;
        }
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(u"A cópia falhou na tabela notas: O registo n.º 2 (pela ordem em que foram "
                                  u"gravados) não cabe no destino: a coluna texto tem um carácter nulo (código 0) "
                                  u"na posição 6"_s)
                     && !run.err.contains(u"INSERT"_s),
                 qPrintable(run.err));
    }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        const QString missing =
            QDir::tempPath() + u"/klv-migrate-sem-pasta-%1"_s.arg(QCoreApplication::applicationPid());
        QTest::newRow("help") << QStringList{u"--help"_s} << 0
                              << u"Utilização: klv-migrate [--resume | --replace] ORIGEM DESTINO"_s;
        QTest::newRow("one location") << QStringList{missing} << 2 << u"Utilização"_s;
        QTest::newRow("unknown option") << QStringList{u"--depressa"_s, missing, missing} << 2 << u"Utilização"_s;
        QTest::newRow("same location") << QStringList{missing, missing + u"/"_s} << 1 << u"a mesma base de dados"_s;
        QTest::newRow("missing source") << QStringList{missing, missing + u"-destino"_s} << 1 << u"A pasta de origem"_s;
        QTest::newRow("unreachable server")
            << QStringList{u"postgresql://klv@127.0.0.1:1/clinica"_s, missing + u"-destino"_s} << 1
            << u"Não foi possível abrir a origem postgresql://klv@127.0.0.1:1/clinica"_s;
        QTest::newRow("password in the location")
            << QStringList{u"postgresql://klv:segredo@127.0.0.1:1/clinica"_s, missing + u"-destino"_s} << 1
            << u"Não foi possível abrir a origem postgresql://klv@127.0.0.1:1/clinica"_s;
        QTest::newRow("resume and replace together")
            << QStringList{u"--resume"_s, u"--replace"_s, missing, missing + u"-destino"_s} << 2 << u"não vão juntos"_s;
        QTest::newRow("unreachable target")
            << QStringList{m_source.path(), u"postgresql://klv@127.0.0.1:1/clinica"_s} << 1
            << u"Não foi possível abrir o destino postgresql://klv@127.0.0.1:1/clinica"_s;
    }

    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        const Process run = runTool(arguments);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2((run.out + run.err).contains(message), qPrintable(run.out + run.err));
        QVERIFY2(!(run.out + run.err).contains(u"segredo"_s), qPrintable(run.out + run.err));
        // A refused copy makes no target folder.
        if (exitCode != 0 && arguments.size() == 2 && !arguments[1].contains(u"://"_s))
            QVERIFY(!QFileInfo::exists(arguments[1]));
    }

    // A folder without a database is refused and stays without one.
    void refusesAFolderWithoutADatabase()
    {
        QTemporaryDir empty, target;
        const Process run = runTool({empty.path(), target.path()});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(u"não tem uma base de dados do KLV"_s), qPrintable(run.err));
        QVERIFY(QDir(empty.path()).isEmpty());
        QVERIFY(QDir(target.path()).isEmpty());
    }

    // A copy killed at any moment leaves a target that is absent (no table yet) or marked: the
    // application refuses a marked one, naming the commands; --resume or --replace then completes it
    // with every table's rows equal to the source's.
    void killedCopyIsRefusedThenCompleted()
    {
        QTemporaryDir big;
        {
            auto db = open(big.path(), u"MigrateBig"_s);
            tools::fillDemoPractice(*db, QDate(2024, 6, 12));
            db->startTransaction();
            for (int i = 0; i < 60000; ++i)
                db->execute(u"insert into \"logs.db\" (data, app, tabela, accao, descr) "
                            u"values (:d, 'KLV', 'Tratamentos', 'gravado', :t)"_s,
                            {QDateTime(QDate(2024, 6, 12), QTime(9, 0)), u"Registo de actividade n.º %1"_s.arg(i)});
            db->commit();
        }
        auto source = open(big.path(), u"MigrateBigSource"_s);
        const QMap<QString, qint64> expected = countsOf(*source);
        QElapsedTimer whole;
        whole.start();
        {
            TestLocation target;
            const Process run = runTool({big.path(), target.location()});
            QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        }
        const qint64 copyMs = std::max<qint64>(whole.elapsed(), 200);

        QRandomGenerator random(20261213);
        int refused = 0;
        for (int attempt = 0; attempt < 10; ++attempt) {
            TestLocation target;
            QProcess copy;
            copy.start(Tool, {big.path(), target.location()});
            QVERIFY(copy.waitForStarted());
            QThread::msleep(random.bounded(quint32(copyMs)));
            ::kill(pid_t(copy.processId()), SIGKILL);
            copy.waitForFinished(60000);
            const QString context = u"killed at attempt %1"_s.arg(attempt);

            bool marked = false;
            bool whole = false;
            {
                auto left = open(target.location(), u"MigrateLeft"_s);
                marked = data::copyInProgress(*left).has_value();
                // Whole or absent: without the mark the target is the complete copy or holds no table.
                const QMap<QString, qint64> counts = countsOf(*left);
                QVERIFY2(marked || counts.isEmpty() || counts == expected, qPrintable(context));
                whole = !marked && !counts.isEmpty();
            }
            if (whole) { // killed after the copy had ended: a practice the application opens
                QCOMPARE(applicationRefusal(target.location()), QString());
                continue;
            }
            if (marked) {
                ++refused;
                const QString refusal = applicationRefusal(target.location());
                QVERIFY2(refusal.contains(u"não chegou ao fim"_s) && refusal.contains(u"klv-migrate --resume"_s)
                             && refusal.contains(u"klv-migrate --replace"_s),
                         qPrintable(context + u": "_s + refusal));
            }
            const bool resume = attempt % 2 == 0;
            const Process finish = runTool({resume ? u"--resume"_s : u"--replace"_s, big.path(), target.location()},
                                           resume ? QByteArray() : QByteArray("sim\n"));
            QVERIFY2(finish.exitCode == 0, qPrintable(context + u": "_s + finish.out + finish.err));
            auto done = open(target.location(), u"MigrateDone"_s);
            QVERIFY2(!data::copyInProgress(*done), qPrintable(context));
            QCOMPARE(countsOf(*done), expected);
            QCOMPARE(applicationRefusal(target.location()), QString());
        }
        qInfo("%d of 10 kills left a marked target", refused);
    }

    // The source changes between a copy stopped half-way and its resume: rows added, changed (the count
    // unchanged) and deleted in tables already copied and in tables not yet reached. The resume makes again
    // the copied tables the source changed, says which, keeps the others, and ends with the source's rows
    // value for value.
    void resumeAfterTheSourceChanged()
    {
        QTemporaryDir changing;
        {
            auto db = open(changing.path(), u"MigrateChanging"_s);
            tools::fillDemoPractice(*db, QDate(2024, 6, 12));
        }
        TestLocation target;
        struct Stopped {};
        {
            auto source = open(changing.path(), u"MigrateChangingSource"_s);
            auto copy = engine::Connection::createDefault(u"MigrateStopped"_s);
            tools::openTarget(*copy, target.location());
            tools::MigrationSettings settings;
            // Stopped as a kill would, when the tables before MATERAIS are done (tables go in name order).
            settings.progress = [](const tools::MigrationProgress& progress) {
                if (progress.table == u"MATERAIS"_s)
                    throw Stopped{};
            };
            QVERIFY_THROWS_EXCEPTION(Stopped, tools::copyPractice(*source, *copy, settings));
        }
        {
            auto left = open(target.location(), u"MigrateStoppedLeft"_s);
            const std::optional<data::CopyMark> mark = data::copyInProgress(*left);
            QVERIFY(mark);
            QCOMPARE(mark->tablesDone.keys(), (QStringList{u"BDTR"_s, u"CONVENCAO"_s, u"EMPRESA"_s, u"EXAME"_s,
                                                           u"KLVP"_s, u"Klvid"_s, u"LinhasC"_s}));
        }
        {
            auto db = open(changing.path(), u"MigrateChanging"_s);
            // Copied: a name changed (as many rows as before), a treatment added and another deleted.
            db->execute(u"update Klvid set NOME = 'ANA MARIA REIS' where NF = 3"_s);
            db->execute(u"insert into BDTR (NFTR, DENTE, TRATAMENTO, honor, CC, CF) "
                        u"values (1, '11', 'DESTARTARIZAÇÃO', 25, 0, 0)"_s);
            db->execute(u"delete from BDTR where NFTR = 2"_s);
            // Not yet copied: a doctor changed, an appointment added and another deleted.
            db->execute(u"update MEDICO set TELEFONE1 = '912 345 678' where CODIGO = 1"_s);
            db->execute(u"insert into agenda (codmedico, data, hora, nomeag, estado) "
                        u"values (1, :d, '18:00', 'RUI PATRÍCIO', 'C')"_s,
                        {QDateTime(QDate(2026, 12, 14), QTime(0, 0))});
            db->execute(u"delete from agenda where hora = '10:00'"_s);
        }
        auto source = open(changing.path(), u"MigrateChangingSource"_s);
        {
            auto copy = engine::Connection::createDefault(u"MigrateResumed"_s);
            tools::openTarget(*copy, target.location());
            tools::MigrationSettings settings;
            settings.target.mode = tools::TargetMode::Resume;
            QStringList notices;
            settings.notice = [&](const QString& notice) { notices.append(notice); };
            QStringList copied;
            settings.progress = [&](const tools::MigrationProgress& progress) {
                if (!copied.contains(progress.table))
                    copied.append(progress.table);
            };
            const QList<tools::TableCount> counts = tools::copyPractice(*source, *copy, settings);
            QCOMPARE(notices.size(), 1);
            QVERIFY2(notices[0].contains(u"A origem mudou desde a cópia interrompida em: BDTR, Klvid."_s),
                     qPrintable(notices[0]));
            QVERIFY2(!copied.contains(u"EXAME"_s) && !copied.contains(u"KLVP"_s), qPrintable(copied.join(u' ')));
            for (const tools::TableCount& count : counts)
                QVERIFY2(count.matches(), qPrintable(count.table));
        }
        auto copy = open(target.location(), u"MigrateResumedCopy"_s);
        QVERIFY(!data::copyInProgress(*copy));
        compareDatabases(*source, *copy);
    }

    // A target left half-way is refused by a plain copy, which names both ways out; a replace asks,
    // naming the tables and their rows, and an answer other than "sim" keeps the target as it was.
    void replaceAsksBeforeEmptying()
    {
        TestLocation target;
        {
            auto db = open(target.location(), u"MigrateHalf"_s);
            data::markCopyStarted(*db, u"klv-migrate"_s, m_source.path(), QDateTime(QDate(2026, 12, 13), QTime(9, 5)));
            db->execute(u"create table Klvid (NF autoinc, NOME char(50))"_s);
            db->execute(u"insert into Klvid (NOME) values ('ANA')"_s);
            db->execute(u"insert into Klvid (NOME) values ('RUI')"_s);
        }
        Process run = runTool({m_source.path(), target.location()});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(u"não chegou ao fim"_s) && run.err.contains(u"klv-migrate --resume"_s)
                     && run.err.contains(u"klv-migrate --replace"_s) && run.err.contains(u"13/12/2026 09:05"_s),
                 qPrintable(run.err));

        run = runTool({u"--replace"_s, m_source.path(), target.location()}, "não\n");
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(u"Klvid (2 registos)"_s) && run.err.contains(u"Nada foi apagado"_s),
                 qPrintable(run.err));
        {
            auto db = open(target.location(), u"MigrateHalf"_s);
            QVERIFY(data::copyInProgress(*db));
            QCOMPARE(countsOf(*db), (QMap<QString, qint64>{{u"klvid"_s, 2}}));
        }

        run = runTool({u"--replace"_s, m_source.path(), target.location()}, "sim\n");
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        auto source = open(m_source.path(), u"MigrateSource"_s);
        auto copy = open(target.location(), u"MigrateHalf"_s);
        QVERIFY(!data::copyInProgress(*copy));
        compareDatabases(*source, *copy);
    }

    // A practice kept without the sibling product's reference tables: its copy gets them, empty, so
    // that it runs on its own; the source is left as it was.
    void copyOfAPracticeWithoutReferenceTablesGetsThem()
    {
        QTemporaryDir source;
        TestLocation target;
        {
            auto db = open(source.path(), u"MigrateAlone"_s);
            data::createMissingTables(*db);
            db->execute(u"insert into Klvid (NOME) values ('ANA')"_s);
        }
        const Process run = runTool({source.path(), target.location()});
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        auto copy = open(target.location(), u"MigrateAloneCopy"_s);
        auto original = open(source.path(), u"MigrateAlone"_s);
        for (const QString& table : {u"MEDICO"_s, u"EXAME"_s, u"CONVENCAO"_s}) {
            QVERIFY2(copy->tableExists(table), qPrintable(table));
            QCOMPARE(copy->select(u"select count(*) from "_s + table).value(0).value(0).toInt(), 0);
            QVERIFY2(!original->tableExists(table), qPrintable(table));
        }
        QCOMPARE(copy->select(u"select NOME from Klvid"_s).value(0).value(0).toString(), u"ANA"_s);
    }

    // A failure after some tables and part of a table were written says which table, and leaves a
    // target that a second try accepts and fills.
    void failureInTheMiddleLeavesTheTargetEmpty()
    {
        TestLocation target;
        auto source = open(m_source.path(), u"MigrateSource"_s);
        auto copy = engine::Connection::createDefault(u"MigrateCopy"_s);
        tools::openTarget(*copy, target.location());
        tools::MigrationSettings settings;
        settings.rowsPerTransaction = 50;
        settings.progress = [](const tools::MigrationProgress& progress) {
            if (progress.table == u"Klvid"_s && progress.copied >= 50)
                throw engine::EngineError(u"ligação perdida"_s);
        };
        try {
            tools::copyPractice(*source, *copy, settings);
            QFAIL("the copy went on");
        } catch (const tools::MigrationFailed& failure) {
            QCOMPARE(failure.table(), u"Klvid"_s);
            QVERIFY2(failure.message().contains(u"A cópia falhou na tabela Klvid: ligação perdida"_s),
                     qPrintable(failure.message()));
            QVERIFY2(failure.message().contains(u"foram apagadas"_s), qPrintable(failure.message()));
        }
        QVERIFY(copy->backend().tableNames().isEmpty());

        const QList<tools::TableCount> counts = tools::copyPractice(*source, *copy);
        QVERIFY(std::all_of(counts.cbegin(), counts.cend(),
                            [](const tools::TableCount& count) { return count.matches(); }));
        compareDatabases(*source, *copy);
    }
};

QTEST_GUILESS_MAIN(TestMigrate)
#include "test_migrate.moc"
