// The database becomes unreachable in the middle of work (its storage refuses writes, its server goes
// away), or a workstation may only read it: the user reads a clear message, the row stays in edit as
// typed, nothing stored is lost, and the same edit is saved once the database can be written again.
#include "data/DataModule.h"
#include "engine/Connection.h"
#include "engine/EngineError.h"
#include "platform/FakeClock.h"
#include "platform/ScriptedDialogs.h"
#include "tests/reliability/ServerLink.h"
#include "tests/support/TestDatabase.h"

#include <QProcess>
#include <QRegularExpression>
#include <QUrl>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <functional>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// From refuseWrites() to allowWrites(), this process may not write to any file past its first byte, as
// when the disk under the database fails or the share holding it drops: the kernel refuses the write.
rlimit writesAllowed{};

void refuseWrites()
{
    std::signal(SIGXFSZ, SIG_IGN); // a refused write is an error, not the end of the process
    getrlimit(RLIMIT_FSIZE, &writesAllowed);
    rlimit limit = writesAllowed;
    limit.rlim_cur = 1;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        qFatal("cannot limit file writes");
}

void allowWrites()
{
    setrlimit(RLIMIT_FSIZE, &writesAllowed);
}

// The patient's name as a connection of its own reads it.
QString storedName(const QString& location, qint64 nf)
{
    auto connection = engine::Connection::createDefault(u"Inspector"_s);
    connection->open(location);
    const QList<QVariantList> rows = connection->select(u"select NOME from Klvid where NF = ?"_s, {nf});
    return rows.isEmpty() ? QString() : rows[0].value(0).toString();
}

// The message speaks Portuguese to the user: no statement, no text of the database's own.
void checkMessage(const QString& message, const QString& expectedPart)
{
    QVERIFY2(message.contains(expectedPart, Qt::CaseInsensitive), qPrintable(message));
    static const QRegularExpression place(u"«[^»]*»"_s);
    const QString words = QString(message).remove(place);
    for (const char* technical : {"Instrução", "UPDATE", "INSERT", "COMMIT", "database", "disk", "SQLite", "error",
                                  "server", "connection", "QPSQL"})
        QVERIFY2(!words.contains(QLatin1StringView(technical), Qt::CaseInsensitive), qPrintable(message));
}

// A workstation in a process of its own, working as a user who owns none of the database's files:
// renames the anchor patient and reports what the edit and the post said.
int runReadOnlyWorkstation(const QString& directory)
{
    if (geteuid() == 0) { // file modes do not stop root: work as a user who owns nothing here
        const passwd* nobody = getpwnam("nobody");
        if (!nobody || setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0)
            return 7;
    }
    auto say = [](const QString& line) {
        std::fputs(qPrintable(line + u'\n'), stdout);
        std::fflush(stdout);
    };
    try {
        engine::Aliases::define(u"Vizoviv2"_s, directory);
        platform::ScriptedDialogs dialogs;
        platform::FakeClock clock{QDateTime(QDate(2026, 12, 12), QTime(10, 30))};
        data::DataModule module(dialogs, clock);
        auto& patients = module.patients;
        if (!patients.locate(u"NF"_s, 1))
            return 3;
        say(u"READ "_s + patients.fieldByName(u"NOME"_s).asString());
        auto refused = [&](const engine::EngineError& error) {
            say(u"REFUSED %1 %2\t%3"_s.arg(patients.isEditing() ? u"EDIT"_s : u"BROWSE"_s,
                                           patients.fieldByName(u"NOME"_s).asString(),
                                           QString(error.message()).replace(u'\n', u' ')));
        };
        try {
            patients.edit(); // the start of an edit is logged
        } catch (const engine::EngineError& error) {
            refused(error);
        }
        patients.fieldByName(u"NOME"_s).setAsString(u"RENOMEADO"_s);
        try {
            patients.post();
            say(u"POSTED"_s);
        } catch (const engine::EngineError& error) {
            refused(error);
        }
        return 0;
    } catch (const engine::EngineError& error) { // the start-up failed
        say(u"FAILED\t"_s + QString(error.message()).replace(u'\n', u' '));
        return 2;
    }
}

} // namespace

class UnreachableTest : public QObject {
    Q_OBJECT

    // Work stored, then an edit posted while the database cannot be reached, then posted again once it
    // can: the database is reached through location, and checked directly at stored.
    static void postThroughAFault(const QString& location, const QString& stored, const std::function<void()>& cutOff,
                                  const std::function<void()>& restore, const QString& expectedPart)
    {
        engine::Aliases::define(u"Vizoviv2"_s, location);
        platform::ScriptedDialogs dialogs;
        platform::FakeClock clock{QDateTime(QDate(2026, 12, 12), QTime(10, 30))};
        data::DataModule module(dialogs, clock);
        auto& patients = module.patients;

        QVERIFY(patients.locate(u"NF"_s, 1));
        patients.edit();
        patients.fieldByName(u"NOME"_s).setAsString(u"PRIMEIRO GRAVADO"_s);
        patients.post();

        QVERIFY(patients.locate(u"NF"_s, 2));
        patients.edit();
        patients.fieldByName(u"NOME"_s).setAsString(u"SEGUNDO À ESPERA"_s);
        QString message;
        cutOff();
        try {
            patients.post();
        } catch (const engine::EngineError& error) {
            message = error.message();
        }
        restore();
        QVERIFY2(!message.isEmpty(), "the post reported success while nothing could be written");
        checkMessage(message, expectedPart);
        QVERIFY(patients.isEditing());
        QCOMPARE(patients.fieldByName(u"NF"_s).asInteger(), 2);
        QCOMPARE(patients.fieldByName(u"NOME"_s).asString(), u"SEGUNDO À ESPERA"_s);
        QCOMPARE(storedName(stored, 1), u"PRIMEIRO GRAVADO"_s);
        QCOMPARE(storedName(stored, 2), u"SEGUNDO"_s);

        // It is back: the same post goes through, and work goes on.
        patients.post();
        QVERIFY(!patients.isEditing());
        QCOMPARE(storedName(stored, 2), u"SEGUNDO À ESPERA"_s);
        patients.append();
        patients.fieldByName(u"NOME"_s).setAsString(u"TERCEIRO"_s);
        patients.post();
        QCOMPARE(storedName(stored, patients.fieldByName(u"NF"_s).asInteger()), u"TERCEIRO"_s);
        QCOMPARE(storedName(stored, 1), u"PRIMEIRO GRAVADO"_s);
    }

private slots:
    void storageRefusingWritesKeepsTheEdit()
    {
        SKIP_ON_TEST_SERVER("the database file's storage");
        TestDatabase db;
        QCOMPARE(db.addPatient(u"PRIMEIRO"_s), 1);
        QCOMPARE(db.addPatient(u"SEGUNDO"_s), 2);
        postThroughAFault(db.location(), db.location(), refuseWrites, allowWrites, u"deixou de estar acessível"_s);
    }

    // The server stops, or the network to it drops, and comes back.
    void serverStoppedKeepsTheEdit()
    {
        if (!onTestServer())
            QSKIP("PostgreSQL only: run as test_unreachable_postgres, on the test server");
        TestDatabase db;
        QCOMPARE(db.addPatient(u"PRIMEIRO"_s), 1);
        QCOMPARE(db.addPatient(u"SEGUNDO"_s), 2);
        QUrl throughLink(db.location());
        ServerLink link(quint16(throughLink.port(5432)));
        throughLink.setPort(link.port());
        postThroughAFault(
            throughLink.toString(), db.location(), [&] { link.cut(); }, [&] { link.restore(); }, u"servidor"_s);
    }

    // A workstation started while the folder could only be read: it reads, refuses to write with a
    // message that says how to get going again, and a workstation started once the folder can be
    // written saves the same edit.
    void readOnlyDatabaseKeepsTheEdit()
    {
        SKIP_ON_TEST_SERVER("the database file's modes");
        TestDatabase db;
        QCOMPARE(db.addPatient(u"ÂNCORA"_s), 1);
        const QString directory = db.location();
        const QString file = directory + u"/klv.sqlite"_s;
        const QStringList paths{directory, file, file + u"-wal"_s, file + u"-shm"_s};
        auto allow = [&](QFile::Permissions write) {
            const auto read = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
            const auto enter = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
            for (const QString& path : paths)
                QVERIFY2(!QFileInfo::exists(path)
                             || QFile::setPermissions(path, read | write
                                                                | (path == directory ? enter : QFile::Permissions())),
                         qPrintable(path));
        };
        auto runWorkstation = [&] {
            QProcess workstation;
            workstation.start(QCoreApplication::applicationFilePath(), {u"--read-only-workstation"_s, directory});
            if (!workstation.waitForFinished(20000))
                qWarning() << "workstation:" << workstation.readAllStandardError();
            return QString::fromUtf8(workstation.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        };

        allow(QFile::Permissions());
        const QStringList said = runWorkstation();
        QCOMPARE(said.size(), 3);
        QCOMPARE(said[0], u"READ ÂNCORA"_s);
        const QStringList expected{u"REFUSED EDIT ÂNCORA"_s, u"REFUSED EDIT RENOMEADO"_s};
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(said[i + 1].section(u'\t', 0, 0), expected[i]);
            checkMessage(said[i + 1].section(u'\t', 1), u"feche o programa e abra-o de novo"_s);
        }
        QCOMPARE(storedName(directory, 1), u"ÂNCORA"_s);

        const auto write = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
        allow(write);
        QCOMPARE(runWorkstation(), (QStringList{u"READ ÂNCORA"_s, u"POSTED"_s}));
        QCOMPARE(storedName(directory, 1), u"RENOMEADO"_s);

        // Alone on the folder (no workstation has the database open, its side files are gone), it
        // cannot even read it, and says so in the same words at start-up.
        db.connection().close();
        QVERIFY(!QFileInfo::exists(file + u"-wal"_s));
        allow(QFile::Permissions());
        const QStringList alone = runWorkstation();
        allow(write);
        QCOMPARE(alone.size(), 1);
        QCOMPARE(alone[0].section(u'\t', 0, 0), u"FAILED"_s);
        checkMessage(alone[0].section(u'\t', 1), u"feche o programa e abra-o de novo"_s);
    }
};

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--read-only-workstation") == 0)
        return runReadOnlyWorkstation(QString::fromLocal8Bit(argv[2]));
    UnreachableTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_unreachable.moc"
