// A connection to the database directory named by an alias, shared by every table and query.
#pragma once

#include "engine/Backend.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

namespace engine {

class Dataset;

// The kinds of database a location names (see Location.h), each reached by a backend of its own.
enum class BackendKind { Embedded, Server };
// Makes a backend of a kind. The core links no backend: whoever creates a connection gives the maker.
using BackendMaker = std::unique_ptr<Backend> (*)(BackendKind kind);

// Taken before reading a table; see unchangedSince.
struct ChangeMark {
    qint64 others = -1;            // the backend's count of other connections' commits to the database
    quint64 ours = 0;              // our own writes that may touch the table
    std::optional<qint64> counter; // the table's own change counter (every writer's), when it has one
    quint64 uncounted = 0;         // what even the counter may not show: schema changes, rollbacks
    // Nobody wrote to the table between earlier and this mark: neither others' commits nor our writes
    // anywhere, or its counter unchanged. The first holds through our own writes the caller adopts.
    bool unchangedSince(const ChangeMark& earlier) const
    {
        return (others == earlier.others && ours == earlier.ours)
               || (counter && earlier.counter && *counter == *earlier.counter && uncounted == earlier.uncounted);
    }
};

class Connection {
public:
    // A connection on the embedded backend until a location needs the other one, made by makeBackend.
    Connection(QString connectionName, BackendMaker makeBackend);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The connection with the SQLite backend, the embedded default, able to reach a server too.
    // Defined in klv_engine_backends (engine/backends/), which knows both backends.
    static std::unique_ptr<Connection> createDefault(const QString& connectionName);
    // The kind of backend that reaches location: a server's, or the embedded one for a directory.
    static BackendKind backendKindFor(const QString& location);

    const QString& name() const { return m_name; }
    Backend& backend() { return *m_backend; }

    // Opens the database the alias names (see Aliases).
    void openAlias(const QString& alias);
    // Opens the database at location: a directory or a server (see Location.h), with the backend
    // that reaches it.
    void open(const QString& location);
    // Whether location already holds a database, asked of the backend that reaches it, without
    // creating anything. Throws when a server cannot be reached. Defined in klv_engine_backends.
    static bool databaseExists(const QString& location);
    void close();
    bool isOpen() const;
    const QString& aliasName() const { return m_alias; }
    QString location() const { return m_backend->location(); }
    // Empty when the open database reads back sound; otherwise what is damaged. Reads every page:
    // on a large database this takes seconds (see IntegrityCheck to run it on another thread).
    QString checkIntegrity() { return m_backend->integrityCheck()->run(); }
    // While another workstation holds the database, statements try again for up to totalMs,
    // running whileWaiting between tries; then they fail with a message that says so.
    void setBusyWait(int totalMs, std::function<void()> whileWaiting);

    // From now on every write on this connection is refused (a damaged database the user will not
    // work in); reads go on.
    void refuseWrites();

    // Runs one statement of the local dialect with parameters bound by position.
    // Returns the number of rows written.
    int execute(const QString& localSql, const QVariantList& params = {});
    // Runs a select of the local dialect and returns its rows, values decoded by their declared types.
    QList<QVariantList> select(const QString& localSql, const QVariantList& params = {});

    bool tableExists(const QString& tableName);
    std::optional<TableInfo> describeTable(const QString& tableName);

    // A prepared statement in the backend's SQL, kept for the life of the connection.
    BackendStatement& cached(const QString& nativeSql);
    // The same, ready to run with the values bound to their markers. Throws EngineError when the
    // statement's markers and the values differ in number.
    BackendStatement& prepared(const BoundSql& nativeSql);
    // A local statement in the backend's SQL, translated once.
    const TranslatedSql& translate(const QString& localSql);
    // The same, with what each marker is bound to (Backend::translateComparingMoments).
    const TranslatedSql& translate(const QString& localSql, const QList<MomentMarker>& momentMarkers);
    static bool isSchemaStatement(const QString& nativeSql);
    void forgetStatements(); // after schema changes

    // Our own writes: to one stored table, or (empty name) to tables we cannot tell.
    void noteWrite(const QString& storedTable = QString());
    ChangeMark changeMark(const QString& storedTable);
    // Keeps a change counter for each of the tables (see Backend::trackChanges), so that a commit to
    // one table leaves what was read of the others valid. A database that cannot be written goes on
    // without them.
    void trackChanges(const QStringList& tableNames);

    void startTransaction();
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }

    // Datasets on this connection, so that schema changes and rollbacks can reach them.
    void attach(Dataset* dataset);
    void detach(Dataset* dataset);
    const QList<Dataset*>& datasets() const { return m_datasets; }

private:
    QString m_name;
    QString m_alias;
    BackendMaker m_makeBackend;
    BackendKind m_kind = BackendKind::Embedded;
    std::unique_ptr<Backend> m_backend;
    QHash<QString, std::shared_ptr<BackendStatement>> m_statements;
    QHash<QString, TranslatedSql> m_translations;
    QList<Dataset*> m_datasets;
    QHash<QString, quint64> m_tableWrites;
    quint64 m_otherWrites = 0;
    quint64 m_schemaOrRollbacks = 0; // what even a table's change counter may not show
    bool m_inTransaction = false;
    int m_busyMs = 5000;
    std::function<void()> m_whileWaiting;
};

// Where each alias points: defined at start-up (command line) or the per-user default. An alias names
// a directory or a server (see Location.h).
class Aliases {
public:
    static void define(const QString& alias, const QString& location);
    static void forget(const QString& alias);
    // The location of the alias; an alias never defined names a folder of that name in the
    // per-user data directory.
    static QString directory(const QString& alias);
    // Whether the alias was pointed somewhere at start-up, rather than naming its default folder.
    static bool isDefined(const QString& alias);
    static QString defaultDirectory(const QString& alias);
};

} // namespace engine
