// The practice's tables made for Paradox tables: the system's definitions, or the source's own fields.
#include "paradox/TablePlan.h"

#include "data/TableDefinitions.h"
#include "paradox/ParadoxTable.h"

#include <QFileInfo>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace paradox {

namespace {

// The sibling product's tables, spelled as the system's statements name them.
const QStringList SiblingNames = {u"agenda"_s, u"factura"_s, u"linhas"_s, u"LinhasC"_s, u"PagParc"_s};

// The column type, in the local dialect, that keeps a Paradox field's values.
QString localType(const ParadoxField& field)
{
    // Number, Currency and BCD all become float, so field.decimals is not used. Only Alpha carries
    // its length into the column.
    switch (field.type) {
    case ParadoxType::Alpha: return u"char(%1)"_s.arg(field.length);
    case ParadoxType::Short: return u"smallint"_s;
    case ParadoxType::Long: return u"integer"_s;
    case ParadoxType::AutoInc: return u"autoinc"_s;
    case ParadoxType::Number:
    case ParadoxType::Currency:
    case ParadoxType::Bcd: return u"float"_s;
    case ParadoxType::Date: return u"date"_s;
    case ParadoxType::Time: return u"time"_s;
    case ParadoxType::Timestamp: return u"timestamp"_s;
    case ParadoxType::Logical: return u"boolean"_s;
    case ParadoxType::Memo:
    case ParadoxType::FormattedMemo: return u"memo"_s;
    case ParadoxType::Graphic: return u"graphic"_s;
    case ParadoxType::Blob:
    case ParadoxType::Ole:
    case ParadoxType::Bytes: return u"blob"_s;
    }
    // Reached for a type byte the enum does not name, such as 0x07; such a field is kept as blob.
    return u"blob"_s;
}

} // namespace

QString localName(const QString& name)
{
    // For example, Nome stays bare, while N.º becomes "N.º", and a name holding a quote, a"b,
    // becomes "a""b".
    static const QRegularExpression plain(u"^[A-Za-z_][A-Za-z0-9_]*$"_s);
    return plain.match(name).hasMatch() ? name : u'"' + QString(name).replace(u"\""_s, u"\"\""_s) + u'"';
}

QString tableNameFor(const QString& file)
{
    // completeBaseName drops only the last suffix, so RAIOX.DB gives RAIOX. A system table returns
    // its definition's own name; siblings match case-insensitively, so AGENDA gives agenda.
    const QString base = QFileInfo(file).completeBaseName();
    if (const data::TableDefinition* system = data::findTableDefinition(base))
        return system->name;
    for (const QString& sibling : SiblingNames)
        if (sibling.compare(base, Qt::CaseInsensitive) == 0)
            return sibling;
    return base;
}

TablePlan planTable(const QString& name, const ParadoxTable& source)
{
    // The definition is copied so that appending the source's extra fields leaves the shared one
    // untouched.
    if (const data::TableDefinition* system = data::findTableDefinition(name)) {
        data::TableDefinition table = *system;
        QStringList lookups;
        for (const ParadoxField& field : source.fields()) {
            // Lookup fields are listed, not added as columns. Fields the system already has keep
            // the system's type; only unknown ones are appended, in source order.
            if (table.lookup(field.name))
                lookups.append(field.name);
            else if (!table.field(field.name))
                table.fields.append(data::FieldDefinition{field.name, localType(field), false, {}});
        }
        return {table.name, table.createStatement(), table.indexStatements(), lookups};
    }
    QStringList columns;
    for (const ParadoxField& field : source.fields())
        columns.append(localName(field.name) + u' ' + localType(field));
    QStringList key;
    // The key is the first keyFieldCount() fields, bounded by how many fields there are.
    for (int i = 0; i < source.keyFieldCount() && i < source.fields().size(); ++i)
        key.append(localName(source.fields()[i].name));
    // Example: a key of just an autoinc first field gets no primary key clause, while a key of
    // Ficha and Data gives "primary key (Ficha, Data)".
    const bool autoincKey = key.size() == 1 && source.fields().first().type == ParadoxType::AutoInc;
    if (!key.isEmpty() && !autoincKey)
        columns.append(u"primary key ("_s + key.join(u", "_s) + u')');
    // Tables that are not the system's get no index statements and no lookup fields.
    return {name, u"create table "_s + localName(name) + u" ("_s + columns.join(u", "_s) + u')', {}, {}};
}

} // namespace paradox
