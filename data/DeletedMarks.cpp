// The line of a deleted treatment row in the audit log: written, read back, and the column that holds it.
#include "data/DeletedMarks.h"

#include "engine/Connection.h"
#include "engine/Dataset.h"
#include "engine/Field.h"
#include "engine/TableInfo.h"

#include <QMap>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace data {

namespace {
// Writing and parsing share this format, milliseconds included, so a DATAI value comes back to the
// millisecond. A stored value in any other shape makes the parse reject the line.
const QString DateFormat = u"yyyy-MM-ddTHH:mm:ss.zzz"_s;
// The order matters twice. deletedMarkLine writes the fields in this order, so every line starts
// with "NFTR=", and readDeletedMarks' prefix search depends on that. parseDeletedMarkLine maps
// numbers[0] to numbers[5] by these same positions onto patient, view, x, y, colour and radius.
const QString IntegerFields[] = {u"NFTR"_s, u"CF"_s, u"CX"_s, u"CY"_s, u"CC"_s, u"CR"_s};
} // namespace

// Reads the dataset's current row. For example, NFTR 12, CF 1, CX 152, CY 229, CC 0, CR 5, DENTE
// "36 " and a null DATAI give "NFTR=12;CF=1;CX=152;CY=229;CC=0;CR=5;DENTE=36;DATAI=". The tooth is
// trimmed, and DATAI is left empty when the field is null.
QString deletedMarkLine(engine::Dataset& treatments)
{
    QStringList parts;
    for (const QString& name : IntegerFields)
        parts.append(name + u'=' + QString::number(treatments.fieldByName(name).asInteger()));
    parts.append(u"DENTE="_s + treatments.fieldByName(u"DENTE"_s).asString().trimmed());
    const engine::Field& recorded = treatments.fieldByName(u"DATAI"_s);
    parts.append(u"DATAI="_s + (recorded.isNull() ? QString() : recorded.asDateTime().toString(DateFormat)));
    return parts.join(u';');
}

std::optional<DeletedMark> parseDeletedMarkLine(const QString& line)
{
    QMap<QString, QString> values;
    // A line with no ';' is read as one part. Any part without '=', or starting with '=', rejects
    // the whole line. A repeated key keeps its last value, because insert overwrites the earlier
    // one.
    for (const QString& part : line.split(u';')) {
        const qsizetype equals = part.indexOf(u'=');
        if (equals <= 0)
            return std::nullopt;
        values.insert(part.left(equals), part.mid(equals + 1));
    }
    qint64 numbers[std::size(IntegerFields)] = {};
    for (size_t i = 0; i < std::size(IntegerFields); ++i) {
        bool ok = false;
        // A missing key gives an empty string, and toLongLong fails on it, so the absence of any
        // one of the six numbers rejects the line.
        numbers[i] = values.value(IntegerFields[i]).toLongLong(&ok);
        if (!ok)
            return std::nullopt;
    }
    // DATAI must be present, even if empty. DENTE may be absent, and then the tooth is an empty
    // string.
    if (!values.contains(u"DATAI"_s))
        return std::nullopt;
    DeletedMark mark;
    mark.patient = numbers[0];
    mark.view = int(numbers[1]);
    mark.x = int(numbers[2]);
    mark.y = int(numbers[3]);
    mark.colour = qint32(numbers[4]);
    mark.radius = int(numbers[5]);
    mark.tooth = values.value(u"DENTE"_s);
    const QString recorded = values.value(u"DATAI"_s);
    // An empty DATAI leaves recorded invalid, which matches a row that had no date.
    if (!recorded.isEmpty()) {
        mark.recorded = QDateTime::fromString(recorded, DateFormat);
        if (!mark.recorded.isValid())
            return std::nullopt;
    }
    return mark;
}

QList<DeletedMark> readDeletedMarks(engine::Connection& connection, qint64 patient)
{
    QList<DeletedMark> marks;
    const std::optional<engine::TableInfo> log = connection.describeTable(u"logs.db"_s);
    // Returns an empty list when there is no log table, or when it has no marca column, before any
    // select names that column.
    if (!log || log->columnIndex(u"marca"_s) < 0)
        return marks;
    // The pattern "NFTR=12;%" matches patient 12 but not patient 120, because the ';' ends the
    // number. Sorting by id keeps the entries in the order the log wrote them.
    const QList<QVariantList> rows =
        connection.select(u"select data, marca from \"logs.db\" where tabela = 'Tratamentos' and accao = 'apagar' "
                          u"and marca like :line order by id"_s,
                          {u"NFTR=%1;%"_s.arg(patient)});
    for (const QVariantList& row : rows) {
        // Lines that do not parse are skipped. The column's text is trimmed first, so trailing
        // spaces do not end up in the last value, DATAI.
        if (std::optional<DeletedMark> mark = parseDeletedMarkLine(row.value(1).toString().trimmed())) {
            mark->deleted = row.value(0).toDateTime();
            marks.append(*mark);
        }
    }
    return marks;
}

void addDeletedMarkColumn(engine::Connection& connection)
{
    const std::optional<engine::TableInfo> info = connection.describeTable(u"logs.db"_s);
    if (!info)
        return;
    bool changed = false;
    if (info->columnIndex(u"marca"_s) < 0) {
        connection.execute(u"alter table \"logs.db\" add marca char(100)"_s);
        changed = true;
    }
    // Only an index on marca alone counts, and the name comparison ignores case. An index with
    // marca among other fields does not count.
    const bool indexed = std::any_of(info->indexes.cbegin(), info->indexes.cend(), [](const engine::IndexInfo& index) {
        return index.fields.size() == 1 && index.fields.first().compare(u"marca"_s, Qt::CaseInsensitive) == 0;
    });
    if (!indexed) {
        connection.execute(u"create index LOGS_MARCA on \"logs.db\" (marca)"_s);
        changed = true;
    }
    // The connection's statements are forgotten only when this call has just added the column or
    // the index.
    if (changed)
        connection.forgetStatements();
}

} // namespace data
