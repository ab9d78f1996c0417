// Look-ups over a table description, and the mapping of table names to stored names.
#include "engine/TableInfo.h"

using namespace Qt::StringLiterals;

namespace engine {

int TableInfo::columnIndex(const QString& column) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(column, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const IndexInfo* TableInfo::findIndex(const QString& indexName) const
{
    for (const IndexInfo& index : indexes)
        if (index.name.compare(indexName, Qt::CaseInsensitive) == 0)
            return &index;
    return nullptr;
}

QString storedTableName(const QString& name)
{
    QString stored = name.trimmed();
    if (stored.endsWith(u".db"_s, Qt::CaseInsensitive))
        stored.chop(3);
    return stored;
}

} // namespace engine
