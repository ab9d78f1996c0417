// The reference tables (doctors, procedures, health systems): which ones a practice lacks, and how it is told.
#pragma once

#include <QString>
#include <QStringList>

namespace engine {
class Connection;
}

namespace data {

// The reference tables the database lacks, in the order MEDICO, EXAME, CONVENCAO.
QStringList missingReferenceTables(engine::Connection& connection);

// What the user is told when some are missing: which ones, who keeps them and where to make them.
QString missingReferenceTablesMessage(const QStringList& tables);

} // namespace data
