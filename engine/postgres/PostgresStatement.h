// Statements on a PostgreSQL server: prepared once and run with values bound by position, or run as
// written (tables, indexes, settings).
#pragma once

#include "engine/Backend.h"
#include "engine/EngineError.h"
#include "engine/postgres/PostgresCompletion.h"

#include <QList>
#include <QSqlQuery>
#include <memory>
#include <optional>

namespace engine {

class PostgresSession;

// The first word of a statement, in lower case.
QString postgresFirstWord(const QString& sql);

// A statement prepared on the server. Rows come one at a time; when another statement must run
// before all are read, the rest is read into memory first (the connection carries one result). A
// write inside a transaction runs under a savepoint, so that its failure, or a lock held by another
// workstation, leaves the transaction usable.
class PostgresStatement : public BackendStatement {
public:
    PostgresStatement(std::shared_ptr<PostgresSession> session, QString sql, bool returnsRowId,
                      QList<DeclaredColumn> declared = {});
    ~PostgresStatement() override;
    bool writes() const;
    void bind(int index, const QVariant& value) override;
    int parameterCount() const override { return int(m_bound.size()); }

    bool next() override;
    void reset() override;
    int columnCount() const override;
    QString columnName(int column) const override { return m_columns.value(column).name; }

    // The declared type of a table's own column (as the embedded engine gives it), else the
    // server's type of the value.
    FieldType columnType(int column, int* size) const override;
    QVariant value(int column) const override { return m_current.value(column); }

    int changes() const override { return m_changes; }

    // The connection is gone: the server-side statement with it.
    void dropServerPart();

    // Another statement needs the connection: what is left of this result is read now.
    void readRest();

private:
    enum class State { Idle, Running, Buffered };
    struct Column {
        QString name;
        int source = 0;
        int oid = 0;
        int length = 0;
    };

    void prepareOnServer();
    void forgetReading();

    // Runs the statement: a write to its end (under a savepoint inside a transaction, so that a
    // failure or a lock held by another workstation leaves the transaction usable), a select to its
    // first row. Lost connections are made again unless a transaction or a write was cut.
    void start();
    void execute();
    bool finishWrite();
    void readColumns();
    QVector<QVariant> currentRow() const;
    void finishReading();

    std::shared_ptr<PostgresSession> m_session;
    QString m_sql;
    QString m_kind;
    bool m_returnsRowId;
    bool m_asksRowId;
    QVariantList m_bound;
    QList<DeclaredColumn> m_declared;
    bool m_bounded; // a page: its rows read whole
    std::unique_ptr<QSqlQuery> m_query;
    quint64 m_generation = 0;
    State m_state = State::Idle;
    bool m_lost = false;
    QList<Column> m_columns;
    bool m_columnsKnown = false;
    QVector<QVariant> m_current;
    QList<QVector<QVariant>> m_buffer;
    std::optional<EngineError> m_deferred;
    int m_changes = 0;
};

// Statements the server does not prepare (tables, indexes, settings): run as written, several of
// them as one.
class PostgresScript : public BackendStatement {
public:
    PostgresScript(std::shared_ptr<PostgresSession> session, const QString& sql);
    void bind(int, const QVariant&) override;
    int parameterCount() const override { return 0; }
    bool next() override;
    void reset() override {}
    int columnCount() const override { return 0; }
    QString columnName(int) const override { return QString(); }
    FieldType columnType(int, int* size) const override;
    QVariant value(int) const override { return QVariant(); }
    int changes() const override { return 0; }

private:
    std::shared_ptr<PostgresSession> m_session;
    QStringList m_statements;
};

} // namespace engine
