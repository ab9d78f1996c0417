// Test databases in temporary directories or on the PostgreSQL test server.
#include "tests/support/TestLocation.h"

#include "engine/EngineError.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QtDebug>

using namespace Qt::StringLiterals;

namespace {

QString serverLocation()
{
    // Empty when the variable is unset, which the constructor then rejects as an invalid server.
    return qEnvironmentVariable("KLV_TEST_POSTGRES");
}

// Runs one statement on the server's administration database, on a connection of its own.
void administer(const QString& statement)
{
    const QUrl server(serverLocation());
    const QString connectionName = u"klv-test-admin"_s;
    QString error;
    {
        QSqlDatabase admin = QSqlDatabase::addDatabase(u"QPSQL"_s, connectionName);
        admin.setHostName(server.host());
        admin.setPort(server.port(5432));
        admin.setUserName(server.userName());
        admin.setDatabaseName(server.path().mid(1));
        if (!admin.open())
            error = admin.lastError().text();
        else if (QSqlQuery query(admin); !query.exec(statement))
            error = query.lastError().text();
        admin.close();
    }
    // Removed after the scope has released admin and query, and also on failure, so the next call
    // can add the same connection name again.
    QSqlDatabase::removeDatabase(connectionName);
    if (!error.isEmpty())
        throw engine::EngineError(u"Servidor de teste %1: %2 (%3)"_s.arg(serverLocation(), error, statement));
}

} // namespace

bool onTestServer()
{
    return qEnvironmentVariable("KLV_TEST_BACKEND") == "postgres"_L1;
}

TestLocation::TestLocation()
{
    // The directory is needed on both backends, so it is checked before the backend is chosen.
    if (!m_dir.isValid())
        throw engine::EngineError(u"Não foi possível criar a pasta temporária: %1"_s.arg(m_dir.errorString()));
    if (!onTestServer())
        return;
    const QUrl server(serverLocation());
    if (!server.isValid() || server.host().isEmpty())
        throw engine::EngineError(u"KLV_TEST_BACKEND=postgres pede em KLV_TEST_POSTGRES o servidor de teste "
                                  "(postgresql://postgres@127.0.0.1:PORTA/postgres), que ./scripts/test arranca."_s);
    // Unique among the test processes sharing the server.
    static int made = 0;
    // Process id, per-process counter and a random number, for example klv_test_4242_1_731.
    m_database = u"klv_test_%1_%2_%3"_s.arg(QCoreApplication::applicationPid())
                     .arg(++made)
                     .arg(QRandomGenerator::global()->generate() % 100000);
    administer(u"create database %1"_s.arg(m_database));
    QUrl database = server;
    // Same host, port and user as the server URL; only the database in the path changes.
    database.setPath(u'/' + m_database);
    m_location = database.toString();
}

TestLocation::~TestLocation()
{
    if (m_database.isEmpty())
        return;
    // A destructor must not throw, so a failed drop is only reported as a warning.
    try {
        administer(u"drop database if exists %1 with (force)"_s.arg(m_database));
    } catch (const engine::EngineError& error) {
        qWarning("%s", error.what());
    }
}
