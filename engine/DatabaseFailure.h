// Failures of the database said in the user's terms, with the database's own text kept as details.
#pragma once

#include "engine/EngineError.h"

namespace engine {

// The error for a failure of the database of the given kind: the message says, in Portuguese, what
// failed (the table or field, when known) and what to do; the details hold the database's own text
// and the statement. table and field may be empty: the table is then taken from the statement.
EngineError databaseFailure(ErrorKind kind, const QString& databaseText, const QString& sql, const QString& table = {},
                            const QString& field = {});

// The details of a database failure: its own text and the statement.
QString failureDetails(const QString& databaseText, const QString& sql);

// The first table a statement names (after from, into, update or table), without quotes; empty
// when none is found.
QString statementTable(const QString& sql);

} // namespace engine
