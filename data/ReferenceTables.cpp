// The reference tables a practice lacks, and the message that names them.
#include "data/ReferenceTables.h"

#include "engine/Connection.h"

using namespace Qt::StringLiterals;

namespace data {

namespace {

// Pairs a table's stored name with the words the message uses for it.
struct ReferenceTable {
    QString name;
    QString what; // as the message names it
};

// Built once, on the first call. Its order fixes the order of both the missing list and the
// message, whatever order the caller's list has.
const QList<ReferenceTable>& referenceTables()
{
    static const QList<ReferenceTable> tables{
        {u"MEDICO"_s, u"dos médicos"_s}, {u"EXAME"_s, u"dos exames"_s}, {u"CONVENCAO"_s, u"das convenções"_s}};
    return tables;
}

} // namespace

QStringList missingReferenceTables(engine::Connection& connection)
{
    QStringList missing;
    for (const ReferenceTable& table : referenceTables())
        if (!connection.tableExists(table.name))
            missing.append(table.name);
    return missing;
}

QString missingReferenceTablesMessage(const QStringList& tables)
{
    QStringList named;
    for (const ReferenceTable& table : referenceTables())
        if (tables.contains(table.name))
            named.append(u"%1 (%2)"_s.arg(table.what, table.name));
    // A single table stands alone. With more, the last one is joined by " e ", so three tables
    // give "A, B e C".
    const QString list =
        named.size() == 1 ? named.first() : named.mid(0, named.size() - 1).join(u", "_s) + u" e "_s + named.last();
    const QString missing =
        named.size() == 1 ? u"Falta nesta base de dados a tabela "_s : u"Faltam nesta base de dados as tabelas "_s;
    // The message's line breaks are lone carriage returns. The tables are named in the order
    // referenceTables gives.
    return u"ATENÇÃO:\r\r"_s + missing + list
           + u".\r\rEstas tabelas são mantidas pelo NCM, quando está instalado. Sem ele, crie-as e preencha-as em "
             u"«Acções» > «Parâmetros» > «Médicos...», «Exames...» e «Convenções...».\r"
             u"Até lá, essas listas ficam vazias."_s;
}

} // namespace data
