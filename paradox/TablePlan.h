// Which practice table a Paradox table becomes, and the statements that make it.
#pragma once

#include <QString>
#include <QStringList>

namespace paradox {

class ParadoxTable;

struct TablePlan {
    QString name;            // the practice's table: "Klvid", "RAIOX.DB", "agenda"
    QString createStatement; // in the local dialect
    QStringList indexStatements;
    QStringList lookupFields; // source fields the system computes (a doctor's name...), not stored
};

// The practice's table for a Paradox file ("RAIOX.DB" -> "RAIOX.DB", "KLVID.DB" -> "Klvid",
// "AGENDA.DB" -> "agenda"): the system's tables and the sibling product's as the system names them,
// others by the file's name.
QString tableNameFor(const QString& file);

// The system's definition of the table, with the source's fields the system lacks after its own, its
// key and indexes; or, for a table that is not the system's, the source's own fields and key.
TablePlan planTable(const QString& name, const ParadoxTable& source);

// A name as the local dialect reads it: bare when plain, between double quotes otherwise.
QString localName(const QString& name);

} // namespace paradox
