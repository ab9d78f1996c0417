// Turns statements of the local SQL dialect into PostgreSQL's SQL.
#pragma once

#include "engine/Backend.h"

namespace engine {

// The hidden row identity every table made through the dialect carries as its last column.
inline constexpr const char* postgresRowColumn = "klv_row";
// Text columns keep their case and compare ignoring it (an ICU collation made by the backend).
inline constexpr const char* postgresTextCollation = "klv_nocase";
// Pictures are bytes like other blobs; a domain of their own tells them apart in the catalogs.
inline constexpr const char* postgresGraphicType = "klv_graphic";
// 16-bit fields are stored as 32-bit integers under a name of their own: the engine keeps their range,
// and a wider number compared with them (a patient number past 32767 against a detail's link) finds
// nothing instead of failing, as in the embedded engine.
inline constexpr const char* postgresSmallIntType = "klv_smallint";

// A table, column or index name as the server stores it: its ASCII letters in lower case (what the
// server makes of the same name unquoted), so that names match whatever their case.
QString postgresStoredName(const QString& name);
// The stored name quoted for a statement.
QString postgresIdentifier(const QString& name);

// Names lose a .DB extension and their case (the declared spelling goes into the catalog's comments);
// :Name markers become positional; the local column types become PostgreSQL's (see the statement of
// a created table); a select names its unnamed columns as written ("SUM OF honor" for an aggregate).
// A statement that needs several becomes a script: statements joined by "; ".
TranslatedSql translateToPostgres(const QString& localSql);

} // namespace engine
