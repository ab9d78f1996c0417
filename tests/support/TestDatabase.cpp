// A throw-away database of the system for tests.
#include "tests/support/TestDatabase.h"

#include "data/SchemaCreation.h"
#include "data/SiblingTables.h"

using namespace Qt::StringLiterals;

namespace {

// Defined by the constructor and forgotten by the destructor only while it still points at this
// database.
const QString DatabaseAlias = u"Vizoviv2"_s;

// A table name as a statement writes it: with an extension, between double quotes.
QString sqlTableName(const QString& table)
{
    // Only names with a dot are quoted: "logs.db" gains quotes, while Klvid stays as it is.
    return table.contains(u'.') ? u'"' + table + u'"' : table;
}

} // namespace

TestDatabase::TestDatabase(const QString& connectionName)
{
    m_connection = engine::Connection::createDefault(connectionName);
    // m_place is declared before m_connection, so its location already exists here.
    m_connection->open(location());
    // The system tables come first and the reference tables after them, then the alias is defined
    // once both are in place.
    data::createMissingTables(*m_connection);
    data::createReferenceTables(*m_connection);
    engine::Aliases::define(DatabaseAlias, location());
}

TestDatabase::~TestDatabase()
{
    // Another fixture made later may have taken the alias over.
    if (engine::Aliases::directory(DatabaseAlias) == location())
        engine::Aliases::forget(DatabaseAlias);
    m_connection.reset(); // before the database goes
}

void TestDatabase::createSiblingTables()
{
    data::createSiblingTables(*m_connection);
}

void TestDatabase::insert(const QString& table, const QVariantMap& values)
{
    QStringList markers;
    // One marker per value, :v0, :v1 and so on. A QVariantMap gives keys() and values() in the
    // same sorted key order, so {NFTR: 1, CC: 0} becomes "(CC, NFTR) values (:v0, :v1)" with the
    // values 0 and 1 in that order.
    for (int i = 0; i < values.size(); ++i)
        markers.append(u":v%1"_s.arg(i));
    m_connection->execute(u"insert into %1 (%2) values (%3)"_s.arg(sqlTableName(table), values.keys().join(u", "_s),
                                                                   markers.join(u", "_s)),
                          values.values());
}

int TestDatabase::count(const QString& table)
{
    // The first column of the first row; an empty result turns into 0 through value()'s defaults.
    return m_connection->select(u"select count(*) from "_s + sqlTableName(table)).value(0).value(0).toInt();
}

int TestDatabase::lastNumber(const QString& table, const QString& column)
{
    // The highest value in the column, read as the number the last insert received; an empty table
    // or a null maximum gives 0.
    return m_connection->select(u"select max(%1) from %2"_s.arg(column, table)).value(0).value(0).toInt();
}

int TestDatabase::addPatient(const QString& name, const QVariantMap& fields)
{
    QVariantMap values = fields;
    // The name argument replaces any NOME that fields carried.
    values.insert(u"NOME"_s, name);
    insert(u"Klvid"_s, values);
    // The new patient's NF is taken to be the highest NF in Klvid after the insert.
    return lastNumber(u"Klvid"_s, u"NF"_s);
}

void TestDatabase::addTreatment(int nf, const QString& tooth, const QString& text, const QDateTime& date, qint32 colour,
                                const QVariantMap& fields)
{
    QVariantMap values = fields;
    values.insert(u"NFTR"_s, nf);
    values.insert(u"DENTE"_s, tooth);
    values.insert(u"TRATAMENTO"_s, text);
    // An invalid date leaves DATA out of the insert altogether instead of writing a null date.
    if (date.isValid())
        values.insert(u"DATA"_s, date);
    values.insert(u"CC"_s, colour);
    // NFTR, DENTE, TRATAMENTO and CC always come from the arguments and override fields, but CF is
    // 0 only when fields gave none.
    if (!values.contains(u"CF"_s))
        values.insert(u"CF"_s, 0);
    insert(u"BDTR"_s, values);
}

void TestDatabase::addPlan(int nf, const QString& action, const QString& description, const QVariantMap& fields)
{
    QVariantMap values = fields;
    values.insert(u"NFP"_s, nf);
    values.insert(u"ACCAO"_s, action);
    values.insert(u"DESCRICAO"_s, description);
    insert(u"KLVP"_s, values);
}

int TestDatabase::addDoctor(const QString& name, const QString& password, bool active)
{
    // The brace list builds the QVariantMap, so the columns come out in key order: ACTIVO, NOME,
    // PASSWRD.
    insert(u"MEDICO"_s, {{u"NOME"_s, name}, {u"PASSWRD"_s, password}, {u"ACTIVO"_s, active}});
    return lastNumber(u"MEDICO"_s, u"CODIGO"_s);
}

void TestDatabase::addProcedure(const QString& code, const QString& description)
{
    insert(u"EXAME"_s, {{u"CODIGO"_s, code}, {u"DESCRICAO"_s, description}});
}

void TestDatabase::addInvoice(int number, int patient, const QDateTime& date, double total, const QString& type)
{
    // The sibling product's tables use these column names, mostly in lower case, as the statement
    // passes them.
    insert(u"factura"_s,
           {{u"numero"_s, number}, {u"data"_s, date}, {u"total"_s, total}, {u"tipo"_s, type}, {u"CODUE"_s, patient}});
}

void TestDatabase::addInvoiceLine(int number, int patient, const QString& procedure, double price, const QString& type)
{
    insert(u"linhas"_s, {{u"numerof"_s, number},
                         {u"tipof"_s, type},
                         {u"codexf"_s, procedure},
                         {u"precof"_s, price},
                         {u"CODUTENTEF"_s, patient}});
}

void TestDatabase::addAgenda(int doctor, const QDateTime& day, const QString& time, const QString& patientName,
                             const QString& procedure, const QString& state, const QString& notes)
{
    insert(u"agenda"_s, {{u"codmedico"_s, doctor},
                         {u"data"_s, day},
                         {u"hora"_s, time},
                         {u"nomeag"_s, patientName},
                         {u"codexame"_s, procedure},
                         {u"estado"_s, state},
                         {u"notasag"_s, notes}});
}
