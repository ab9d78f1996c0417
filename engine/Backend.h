// The seam between the engine and a database server or library: each backend (engine/sqlite/,
// engine/postgres/) implements these classes; Connection picks the one a location needs.
#pragma once

#include "engine/BoundSql.h"
#include "engine/FieldType.h"
#include "engine/TableInfo.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

namespace engine {

// The table of change counters, one row per tracked table (see Backend::trackChanges); not one of the
// practice's tables.
inline const QString changeCounterTable = QStringLiteral("klv_changes");

struct ChangeCounts {
    qint64 others = -1;          // see Backend::othersChangeCount
    std::optional<qint64> table; // the table's change counter; none when it has no triggers
};

// A statement in the backend's own SQL, prepared once and run many times.
class BackendStatement {
public:
    virtual ~BackendStatement() = default;
    // Binds a value (typed: QString, integers, double, bool, QDate, QTime, QDateTime, QByteArray, null)
    // to the marker at position index (0-based), converting it to the stored form.
    virtual void bind(int index, const QVariant& value) = 0;
    virtual int parameterCount() const = 0;
    // Runs the statement or steps to its next row; false when no row is left.
    virtual bool next() = 0;
    virtual void reset() = 0; // ready to run again; bindings kept
    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    virtual FieldType columnType(int column, int* size) const = 0; // from the declared type
    virtual QVariant value(int column) const = 0;                  // in stored form; decode with Backend::decode
    virtual qint64 integerValue(int column) const { return value(column).toLongLong(); }
    virtual int changes() const = 0; // rows written by the last run
};

// Reads the whole database and tells what is damaged. run() may be called on any thread, once;
// cancel() (from any thread) makes it end early with nothing to tell.
class IntegrityCheck {
public:
    virtual ~IntegrityCheck() = default;
    virtual QString run() = 0; // empty when the database is sound; otherwise the first damage found
    virtual void cancel() = 0;
};

// A statement in the local dialect, turned into the backend's SQL.
struct TranslatedSql {
    QString sql;
    QStringList parameterNames; // the :Name markers in order of appearance
};

// What a marker is bound to, for comparing the columns it meets as moments: no date; a moment; a day's
// first moment (a date, or a moment at 00:00:00.000); a day's last moment (23:59:59.999), which ends a
// range of whole days.
enum class MomentMarker : char { None, Moment, DayStart, DayEnd };

class Backend {
public:
    virtual ~Backend() = default;

    virtual QString name() const = 0;
    // Opens the database at location (a directory for an embedded backend, a server address for
    // others; see Location.h), creating it when missing, under a connection name.
    virtual void open(const QString& location, const QString& connectionName) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual QString location() const = 0; // the database file or server the connection reaches
    // Whether location already holds a database of this backend.
    virtual bool databaseExists(const QString& location) const = 0;
    // A check of every page of the open database on a connection of its own, so that it may run on
    // another thread while the application works.
    virtual std::unique_ptr<IntegrityCheck> integrityCheck() const = 0;
    // A statement that finds the database held by another writer tries again for up to totalMs,
    // running whileWaiting between tries (the windows stay painted), then fails with a clear message.
    virtual void setBusyWait(int totalMs, std::function<void()> whileWaiting) = 0;

    virtual TranslatedSql translate(const QString& localSql) const = 0;
    // The same, with what each marker (by position) is bound to: a column compared with a date or a
    // moment is compared as the moment it holds. A backend that stores moments typed needs nothing
    // more than translate().
    virtual TranslatedSql translateComparingMoments(const QString& localSql,
                                                    const QList<MomentMarker>& momentMarkers) const
    {
        Q_UNUSED(momentMarkers);
        return translate(localSql);
    }
    virtual std::unique_ptr<BackendStatement> prepare(const QString& nativeSql) = 0;

    virtual std::optional<TableInfo> describeTable(const QString& storedName) = 0;
    virtual QStringList tableNames() = 0; // the stored tables, by stored name
    // A column that names one stored row, in every table, never part of the table's own columns.
    virtual QString rowIdColumn() const = 0;
    virtual qint64 lastInsertId() = 0; // the row identity of the last row inserted
    virtual QString quoteIdentifier(const QString& identifier) const = 0;
    virtual QString textCollation() const = 0; // appended to text comparisons that ignore case
    // A condition with one marker: the column (already quoted) holds exactly the marker's value,
    // a text's case counting; null holds null.
    virtual QString holdsSameValue(const QString& column, FieldType type) const = 0;
    virtual QString limitClause(int rows) const = 0; // appended to a select to read at most rows
    // Rows the next page of a walk reads once walked rows were read page after page in one direction; 0
    // leaves it to the engine. A backend whose round trip costs more than many rows reads larger pages
    // as the walk goes on.
    virtual int walkPageRows(int walked) const
    {
        Q_UNUSED(walked);
        return 0;
    }

    // Conditions on a text column (already quoted) in the backend's SQL.
    // Rows whose column begins with text (whole: equals it) ignoring the case of letters, accented
    // ones included. Several conditions may share the work; they follow each other in the column's
    // stored order, so the first that holds a match holds the first match in that order.
    virtual QList<BoundSql> startsWithIgnoringCase(const QString& column, const QString& text, bool whole) const = 0;
    // Case and accents counting: begins with text, equals text, holds text anywhere.
    virtual BoundSql startsWith(const QString& column, const QString& text) const = 0;
    virtual BoundSql equalsExactly(const QString& column, const QString& text) const = 0;
    virtual BoundSql contains(const QString& column, const QString& text) const = 0;

    // The number the next row stored in storedTable gets in its autoinc column (0 when it has none):
    // above every number given so far, even to rows since deleted.
    virtual qint64 nextAutoIncrement(const QString& storedTable) = 0;
    // After rows were stored with their own autoinc numbers (a copy), the next number given is above
    // the highest stored and at least atLeast.
    virtual void followAutoIncrement(const QString& storedTable, qint64 atLeast = 0) = 0;

    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;

    // A number that changes whenever another connection has committed to the database since it was
    // last read. A backend that cannot tell returns a new number each time, so callers re-read.
    virtual qint64 othersChangeCount() { return ++m_unknownChanges; }

    // Change counters per table kept by the database itself (a table of counters and triggers that add
    // one on every insert, update and delete, whoever writes). trackChanges makes what the stored tables
    // lack, dropping nothing; changeCounts reads the table's counter.
    virtual void trackChanges(const QStringList& storedTables) { Q_UNUSED(storedTables); }
    // othersChangeCount() and, when storedTable has one, its counter, read together.
    virtual ChangeCounts changeCounts(const QString& storedTable)
    {
        Q_UNUSED(storedTable);
        return {othersChangeCount(), std::nullopt};
    }

    // Converts between typed values and the stored form of a field type.
    virtual QVariant encode(const QVariant& typed, FieldType type) const = 0;
    virtual QVariant decode(const QVariant& stored, FieldType type) const = 0;

private:
    qint64 m_unknownChanges = 0;
};

} // namespace engine
