// Makes the appointment table where the sibling product is absent and adds the appointment book's columns.
#include "data/AppointmentSchema.h"

#include "engine/Connection.h"
#include "engine/EngineError.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace data {

namespace {

// True only when the table exists and lists the column. Names compare case-insensitively, so
// "KLVNF" matches "klvnf". A missing table counts as lacking the column.
bool hasColumn(engine::Connection& connection, const QString& table, const QString& column)
{
    const std::optional<engine::TableInfo> info = connection.describeTable(table);
    if (!info)
        return false;
    for (const engine::ColumnInfo& c : info->columns)
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void addColumn(engine::Connection& connection, const QString& table, const QString& column, const QString& type)
{
    // A missing table is skipped rather than created, so the EMPRESA columns are added only where
    // EMPRESA already exists. A present column makes the call a no-op.
    if (!connection.tableExists(table) || hasColumn(connection, table, column))
        return;
    try {
        // Table, column and type are pasted into the SQL unquoted, so each must be a plain
        // identifier or type text.
        connection.execute(u"alter table %1 add %2 %3"_s.arg(table, column, type));
    } catch (const engine::EngineError&) {
        // Another workstation added it meanwhile: what counts is that it is there now.
        if (!hasColumn(connection, table, column))
            throw;
    }
}

} // namespace

void prepareAppointmentTables(engine::Connection& connection)
{
    // If the create fails but the table exists afterwards, the failure is ignored, as addColumn
    // does for columns; any other failure is rethrown.
    if (!connection.tableExists(u"agenda"_s)) {
        try {
            connection.execute(u"create table agenda (codmedico smallint, data timestamp, hora char(20), "
                               u"nomeag char(50), codexame char(6), estado char(1), notasag char(239))"_s);
        } catch (const engine::EngineError&) {
            if (!connection.tableExists(u"agenda"_s))
                throw;
        }
    }
    // These calls run after agenda is ensured to exist, so its two columns can always be added.
    // Each call skips a column already present, which makes a repeated run change nothing.
    addColumn(connection, u"agenda"_s, QString::fromLatin1(appointmentLengthColumn), u"smallint"_s);
    addColumn(connection, u"agenda"_s, QString::fromLatin1(appointmentPatientColumn), u"integer"_s);
    addColumn(connection, u"EMPRESA"_s, QString::fromLatin1(openingHourColumn), u"char(5)"_s);
    addColumn(connection, u"EMPRESA"_s, QString::fromLatin1(closingHourColumn), u"char(5)"_s);
}

} // namespace data
