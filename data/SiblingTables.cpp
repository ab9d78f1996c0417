// Creates the sibling product's tables for the demo database tool and the tests.
#include "data/SiblingTables.h"

#include "engine/Connection.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace data {

void createSiblingTables(engine::Connection& connection)
{
    struct Sibling {
        QString name;
        QString statement;
    };
    // Each entry pairs the name that tableExists checks with the statement that makes the table.
    // The tables are made one by one, in this order, with no shared transaction.
    const QList<Sibling> tables = {
        {u"agenda"_s, u"create table agenda (codmedico smallint, data timestamp, hora char(20), nomeag char(50), "
                      u"codexame char(6), estado char(1), notasag char(239))"_s},
        {u"factura"_s,
         u"create table factura (numero integer, data timestamp, total float, tipo char(3), CODUE integer)"_s},
        {u"linhas"_s,
         u"create table linhas (numerof integer, tipof char(3), codexf char(6), precof float, CODUTENTEF integer)"_s},
        {u"LinhasC"_s, u"create table LinhasC (CODUTENTEC integer)"_s},
        {u"PagParc"_s, u"create table PagParc (CODPACPP integer)"_s},
    };
    // A table that exists is not compared with its statement; its columns stay exactly as they
    // are.
    for (const Sibling& table : tables)
        if (!connection.tableExists(table.name))
            connection.execute(table.statement);
}

} // namespace data
