// Statements on the SQLite file: prepared once and run with values bound by position, or several run
// as one.
#pragma once

#include "engine/Backend.h"

#include <QStringList>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class BusyWait;
class SqliteBackend;

// A prepared statement; a first step that finds the database held by another writer tries again
// while the busy wait lasts.
class SqliteStatement : public BackendStatement {
public:
    SqliteStatement(sqlite3* db, sqlite3_stmt* stmt, QString sql, std::shared_ptr<BusyWait> busy);
    ~SqliteStatement() override;

    void bind(int index, const QVariant& value) override;
    int parameterCount() const override;
    bool next() override;
    void reset() override;
    int columnCount() const override;
    QString columnName(int column) const override;
    FieldType columnType(int column, int* size) const override;
    QVariant value(int column) const override;
    qint64 integerValue(int column) const override;
    int changes() const override { return m_changes; }

private:
    void bindOne(int index, const QVariant& value);
    int bindText(int i, const QString& text);

    sqlite3* m_db;
    sqlite3_stmt* m_stmt;
    QString m_sql;
    std::shared_ptr<BusyWait> m_busy;
    QVariantList m_bound;
    bool m_stepping = false;
    int m_changes = 0;
};

// Several statements run in order as one (a table and the index of its key), all or none.
class SqliteScript : public BackendStatement {
public:
    SqliteScript(SqliteBackend& backend, QStringList statements)
        : m_backend(backend), m_statements(std::move(statements))
    {
    }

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
    SqliteBackend& m_backend;
    QStringList m_statements;
};

} // namespace engine
