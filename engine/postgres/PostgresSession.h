// The connection to a PostgreSQL server and what every statement on it shares: the transaction's
// state, the busy wait, the statement still reading its rows, connecting again after a loss.
#pragma once

#include "engine/EngineError.h"
#include "engine/postgres/PostgresLocation.h"

#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

class QSqlError;

namespace engine {

class PostgresStatement;

// The connection went away under a statement; caught where the statement began.
struct LostConnection {};

// A lock another workstation holds outlasted one try.
class ServerBusy : public DatabaseUnavailable {
public:
    using DatabaseUnavailable::DatabaseUnavailable;
};

// Each try waits this long on the server for a lock another workstation holds; between tries the
// interface is kept alive.
inline constexpr int postgresBusyStepMs = 100;
inline constexpr int postgresConnectTimeoutSeconds = 5;

class PostgresSession {
public:
    PostgresLocation where;
    QString qtName;
    bool open = false;
    bool connected = false;
    quint64 generation = 0; // a new connection prepares statements again
    // Grows with every schema statement, rollback and new connection: descriptions of tables read
    // before it are read again.
    quint64 schemaGeneration = 0;
    int busyMs = 5000;
    std::function<void()> whileWaiting;
    bool pausing = false;
    bool inTransaction = false;
    bool transactionLost = false;   // the connection went away inside it
    bool transactionFailed = false; // a statement failed inside it: the server undid it
    qint64 lastInsertId = 0;
    QSet<PostgresStatement*> statements;
    PostgresStatement* reading = nullptr; // has rows not yet read on the connection

    QSqlDatabase database() const { return QSqlDatabase::database(qtName, false); }
    bool alive() const;

    void connect();
    void disconnect(); // after a loss: every statement forgets its server-side part
    void ensureConnected();
    // Before a statement runs: the one still reading reads the rest; a transaction undone says so.
    void beforeStatement(PostgresStatement* statement);
    void pause();

    // Runs work; a lost connection outside a transaction is made again and work tried once more
    // when retry allows it (nothing was written).
    template <typename Work>
    void run(bool retry, Work&& work)
    {
        for (int attempt = 0;; ++attempt) {
            ensureConnected();
            try {
                work();
                return;
            } catch (const LostConnection&) {
                const bool wasInTransaction = inTransaction;
                disconnect();
                if (!retry || wasInTransaction || attempt > 0)
                    throw DatabaseUnavailable(lostMessage());
            }
        }
    }

    // One statement of the server's SQL as written, no parameters; throws LostConnection.
    void execute(const QString& sql);
    // Runs several statements as one: all of them or none (a savepoint inside a transaction).
    void executeAtomically(const QStringList& statements);
    // The failure of a statement: LostConnection, ServerBusy or the error in words.
    [[noreturn]] void throwFailure(const QSqlError& error, const QString& sql);

    QString lostMessage() const;
    static QString undoneMessage();
    static bool isBusy(const QSqlError& error);
    static EngineError errorFor(const QSqlError& error, const QString& sql);
};

// A connection of its own to a location (a check, the integrity check's thread), under a name no
// one else uses; gone with the object.
class PostgresOwnConnection {
public:
    explicit PostgresOwnConnection(const PostgresLocation& where);
    ~PostgresOwnConnection();
    PostgresOwnConnection(const PostgresOwnConnection&) = delete;
    PostgresOwnConnection& operator=(const PostgresOwnConnection&) = delete;
    bool isOpen() const { return m_open; }
    const QString& error() const { return m_error; }
    QSqlDatabase database() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
    bool m_open = false;
    QString m_error;
};

// The first line of a server's message, without its level ("ERROR:") and code.
QString postgresFirstLine(QString text);
// Why a connection to where failed, in words, naming the server.
QString postgresUnreachableMessage(const PostgresLocation& where, const QString& reason);

} // namespace engine
