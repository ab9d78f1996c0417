// Turns statements of the local SQL dialect into SQLite's SQL.
#pragma once

#include "engine/Backend.h"

namespace engine {

// Table names with a .DB extension lose it; :Name markers become positional; the local column
// types (autoinc, timestamp, Blob(n, 1) ...) become declared types SQLite keeps; True and False
// become 1 and 0; an unnamed aggregate column is named as the local engine names it ("SUM OF honor").
// A column compared with a marker bound to a date or a moment (momentMarkers, by marker position) is
// compared as the moment it names, whatever text form it is stored in.
TranslatedSql translateToSqlite(const QString& localSql, const QList<MomentMarker>& momentMarkers = {});

} // namespace engine
