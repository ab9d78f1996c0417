// The declared tables: their consistency, and the schema a fresh or older database gets from them.
#include "data/AuditChain.h"
#include "data/DeletedMarks.h"
#include "data/SchemaCreation.h"
#include "data/TableDefinitions.h"
#include "engine/EngineError.h"
#include "tests/support/TestDatabase.h"

#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Formats a type the same way for both sides of a comparison: a String of size 50 becomes its
// engine type name followed by "(50)", and any other type is just its engine name, so the size
// only appears where it matters.
QString typeText(engine::FieldType type, int size)
{
    return type == engine::FieldType::String ? u"%1(%2)"_s.arg(engine::fieldTypeName(type)).arg(size)
                                             : engine::fieldTypeName(type);
}

// One line per column, key and index, so that a difference shows as a readable diff.
QStringList describe(const engine::TableInfo& info)
{
    // Each column line is "name type" plus " not null" when the column is required, in the order
    // the engine reports the columns.
    QStringList lines;
    for (const engine::ColumnInfo& column : info.columns)
        lines.append(column.name + u' ' + typeText(column.type, column.size)
                     + (column.notNull ? u" not null"_s : QString()));
    // The key line is always written, even with no primary key, where it reads "key " with an
    // empty list; freshDatabaseHasDeclaredTables relies on that exact text.
    lines.append(u"key "_s + info.primaryKey.join(u", "_s));
    for (const engine::IndexInfo& index : info.indexes)
        lines.append(u"index "_s + index.name + u" ("_s + index.fields.join(u", "_s) + u')'
                     + (index.unique ? u" unique"_s : QString()));
    return lines;
}

// When the engine has no such table this yields the single line "(missing)", so comparing a
// dropped table fails as a readable difference rather than by dereferencing an empty result.
QStringList describe(engine::Connection& connection, const QString& table)
{
    const auto info = connection.describeTable(table);
    return info ? describe(*info) : QStringList{u"(missing)"_s};
}

// Mirrors the column lines of describe() from the declaration side, with field.required standing
// in for notNull, so declared and stored columns can be compared line by line.
QStringList declaredColumns(const data::TableDefinition& table)
{
    QStringList lines;
    for (const data::FieldDefinition& field : table.fields)
        lines.append(field.name + u' ' + typeText(field.type(), field.size())
                     + (field.required ? u" not null"_s : QString()));
    return lines;
}

// Takes the list by value and lowers each entry, so key and index field names compare regardless
// of the case the engine stores them in.
QStringList lower(QStringList names)
{
    for (QString& name : names)
        name = name.toLower();
    return names;
}

// Tables belonging to the sibling product: the application must never create them, and only the
// fixture's createSiblingTables makes them.
const QStringList SiblingTables = {u"agenda"_s, u"factura"_s, u"linhas"_s, u"LinhasC"_s, u"PagParc"_s};

// The columns the system's tables must have, written out here rather than taken from the
// declarations: "name type" in order, text(n) for text of n characters.
const QList<QPair<QString, QString>> ExpectedTables = {
    {u"Klvid"_s,
     u"NF autoinc, NOME text(50), MORADA text(50), DNASC datetime, NATUR text(20), D1CONS datetime, TELEF text(12), "
     u"PROF text(20), ESTADO text(12), RECOMEND text(50), BENIFIC text(15), MEDIC text(50), NOMEMU text(50), "
     u"OPERADOQ text(50), PA text(10), ULTVD text(15), ULTVDM text(50), RXPN text(50), MN text(50), PROTESE text(24), "
     u"R1 text(5), R2 text(5), R3 text(5), R4 text(5), R5 text(5), R6 text(5), R7 text(5), R8 text(5), R9 text(5), "
     u"R10 text(5), R11 text(5), R12 text(5), R13 text(5), R14 text(5), R15 text(5), R16 text(5), TRMED text(5), "
     u"OPERADO text(5), COSPE text(5), MEDO text(5), IDADE int16, BENIF text(10), APARELHOS text(10), CPOSTAL text(7), "
     u"CIDADE text(20), SEXO text(1), NCONTRIB text(9), NCONS int16, PERUTENTE int16, CENTROS text(50), "
     u"NCENTROS text(11), MEDICO int16, OUTROS memo, R17 text(5), R18 text(5), movel text(19)"_s},
    {u"BDTR"_s,
     u"NFTR int16, DATA datetime, DENTE text(2), honor float, CX int16, CY int16, CC int32, CR int16, CF int16, "
     u"TRATAMENTO text(254), DATAI datetime, CODEXF text(6), UDATAPAGA datetime, medico int16, notast text(254)"_s},
    {u"KLVP"_s,
     u"NFP int16, ACCAO text(15), NCE int16, DATAI datetime, DESCRICAO text(254), medico int16, notasp text(254)"_s},
    {u"PROTESE"_s,
     u"NFPROT int16, D11 text(50), D12 text(50), D13 text(50), D14 text(50), D15 text(50), D16 text(50), D17 text(50), "
     u"D18 text(50), D21 text(50), D22 text(50), D23 text(50), D24 text(50), D25 text(50), D26 text(50), D27 text(50), "
     u"D28 text(50), D31 text(50), D32 text(50), D33 text(50), D34 text(50), D35 text(50), D36 text(50), D37 text(50), "
     u"D38 text(50), D41 text(50), D42 text(50), D43 text(50), D44 text(50), D45 text(50), D46 text(50), D47 text(50), "
     u"D48 text(50)"_s},
    {u"RAIOX.DB"_s, u"NFRX int16, NUMIMG int16, IMAGEM graphic, NOTAS memo"_s},
    {u"MEDICO"_s,
     u"CODIGO autoinc, NOME text(50), MORADA text(50), CPOSTAL text(7), CIDADE text(25), SIGLA text(6), DNASC datetime, "
     u"CONTRIB text(9), TELEFONE1 text(15), TELEFONE2 text(15), TELEFONE3 text(15), NOTAS memo, DURACAO int16, "
     u"ESPECIALIDADE text(50), PASSWRD text(6), ACTIVO boolean"_s},
    {u"EXAME"_s, u"CODIGO text(6), DESCRICAO text(100)"_s},
    {u"MATERAIS"_s,
     u"REF text(20), NOME text(50), DESCRICAO text(254), CUSTO int16, CUSTO_UNID text(20), QME int16, QME_UNID text(20), "
     u"CONS int16, CONS_UNID text(20), EXAMES text(100), NUMMAT int16"_s},
    {u"EMPRESA"_s,
     u"MAXPAC int16, NOMEE text(60), DESCR1E text(60), DESCR2E text(60), TELEFAXE text(50), CPE text(7), LOCALE text(20), "
     u"CSE text(15), DESCR3E text(60), CONTRIBE text(9), LOGOTE text(254), MAXFACTURA int32, MAXVD int32, "
     u"MAXRECIBO int32, MAXDINT int32, MORADAE text(50), SERIE text(1), NVIAS int16, LARGP int16, ALTP int16"_s},
    {u"Tarefa.DB"_s,
     u"Medico int32, Dia date, Hora time, Assunto text(254), Texto memo, Estado text(100), Aviso boolean, "
     u"Temp1 text(100), Temp2 text(100), Temp3 int32, Temp4 int32, Temp5 date, Temp6 boolean"_s},
    {u"posicao.DB"_s, u"form int32, t int32, l int32, h int32, w int32"_s},
    {u"logs.db"_s,
     u"id autoinc, data datetime, app text(50), tabela text(50), accao text(50), descr text(254), hash text(64), marca text(100)"_s},
};

// A column written in the short form the expected list above uses.
QString columnText(const engine::ColumnInfo& column)
{
    using engine::FieldType;
    // Unlike typeText, this ignores notNull and uses the short names of ExpectedTables; for
    // example, a String of size 12 gives "text(12)".
    switch (column.type) {
    case FieldType::String: return u"text(%1)"_s.arg(column.size);
    case FieldType::SmallInt: return u"int16"_s;
    case FieldType::Integer: return u"int32"_s;
    case FieldType::AutoInc: return u"autoinc"_s;
    case FieldType::DateTime: return u"datetime"_s;
    case FieldType::Date: return u"date"_s;
    case FieldType::Time: return u"time"_s;
    case FieldType::Float: return u"float"_s;
    case FieldType::Memo: return u"memo"_s;
    case FieldType::Graphic: return u"graphic"_s;
    case FieldType::Boolean: return u"boolean"_s;
    // A type with no short form falls back to its engine name, so the comparison fails with that
    // name visible in the diff.
    default: return engine::fieldTypeName(column.type);
    }
}

} // namespace

// A Qt Test class where each private slot is one test, and a slot ending in _data feeds rows to
// the test of the same name; most tests build their own TestDatabase, so each starts from a fresh
// database.
class TestTableDefinitions : public QObject {
    Q_OBJECT

private slots:
    void findsTablesByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected"); // empty: not a table of the system

        // Lookup ignores case and tolerates the extension either way: "raiox" finds the stored
        // "RAIOX.DB", while "KLVID.DB" finds "Klvid", which is declared without one.
        QTest::newRow("as opened") << u"RAIOX.DB"_s << u"RAIOX.DB"_s;
        QTest::newRow("without extension") << u"raiox"_s << u"RAIOX.DB"_s;
        QTest::newRow("lower-case extension") << u"raiox.db"_s << u"RAIOX.DB"_s;
        QTest::newRow("extension added") << u"KLVID.DB"_s << u"Klvid"_s;
        QTest::newRow("other case") << u"klvid"_s << u"Klvid"_s;
        QTest::newRow("log") << u"LOGS"_s << u"logs.db"_s;
        QTest::newRow("tasks") << u"tarefa"_s << u"Tarefa.DB"_s;
        QTest::newRow("positions") << u"posicao"_s << u"posicao.DB"_s;
        // Names of the sibling product's tables must not resolve, even though they exist in a
        // database the fixture builds.
        QTest::newRow("sibling's table") << u"agenda"_s << QString();
        QTest::newRow("sibling's invoices") << u"factura"_s << QString();
        QTest::newRow("empty") << QString() << QString();
    }

    void findsTablesByName()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);

        // The two lookups must agree: findTableDefinition returns null for an unknown name, while
        // tableDefinition throws EngineError for it, including for an empty name.
        const data::TableDefinition* found = data::findTableDefinition(name);
        QCOMPARE(found ? found->name : QString(), expected);
        if (expected.isEmpty())
            QVERIFY_THROWS_EXCEPTION(engine::EngineError, data::tableDefinition(name));
        else
            QCOMPARE(data::tableDefinition(name).name, expected);
    }

    // Typing errors in the declarations: unknown types, keys, indexes or lookups naming missing fields.
    void definitionsAreConsistent()
    {
        // Shared across all tables and lowered, so two indexes whose names differ only in case,
        // even on different tables, count as a clash.
        QSet<QString> indexNames; // one name space for the indexes of the whole database
        for (const data::TableDefinition& table : data::systemTables()) {
            const QString where = table.name;
            // Fields and lookups of one table share this lowered set, so a lookup may not take the
            // name of a field or another lookup.
            QSet<QString> names;
            for (const data::FieldDefinition& field : table.fields) {
                QVERIFY2(!names.contains(field.name.toLower()), qPrintable(where + u": "_s + field.name));
                names.insert(field.name.toLower());
                // The message prints sqlType because type() is derived from it; Unknown means the
                // declared text was not recognised.
                QVERIFY2(field.type() != engine::FieldType::Unknown, qPrintable(where + u": "_s + field.sqlType));
                // A String with zero or negative size would make a column that cannot hold text,
                // so every String must give a positive size.
                if (field.type() == engine::FieldType::String)
                    QVERIFY2(field.size() > 0, qPrintable(where + u": "_s + field.name));
            }
            for (const QString& key : table.primaryKey)
                QVERIFY2(table.field(key), qPrintable(where + u" key: "_s + key));
            for (const data::IndexDefinition& index : table.indexes) {
                QVERIFY2(!indexNames.contains(index.name.toLower()), qPrintable(index.name));
                indexNames.insert(index.name.toLower());
                QVERIFY(!index.fields.isEmpty());
                for (const QString& field : index.fields)
                    QVERIFY2(table.field(field), qPrintable(where + u" index: "_s + field));
            }
            // Each lookup must name an existing key field and an existing field to follow, be
            // read-only with a positive size, and point at a declared source table that has both
            // the lookup key and the result field.
            for (const data::LookupDefinition& lookup : table.lookups) {
                const QString what = where + u'.' + lookup.name;
                QVERIFY2(!names.contains(lookup.name.toLower()), qPrintable(what));
                names.insert(lookup.name.toLower());
                QVERIFY2(table.field(lookup.keyField), qPrintable(what));
                QVERIFY2(table.field(lookup.after), qPrintable(what));
                QVERIFY(lookup.size > 0);
                QVERIFY(lookup.attributes.readOnly);
                const data::TableDefinition* source = data::findTableDefinition(lookup.lookupTable);
                QVERIFY2(source, qPrintable(what));
                QVERIFY2(source->field(lookup.lookupKey), qPrintable(what));
                QVERIFY2(source->field(lookup.resultField), qPrintable(what));
            }
        }
    }

    void declaresLookupsInPlace()
    {
        // Lookups appear among the declared names at their place: MEDICO1 sits between R18 and
        // movel, although ExpectedTables shows Klvid storing R18 directly followed by movel.
        const QStringList patient = data::tableDefinition(u"Klvid"_s).declaredFieldNames();
        QCOMPARE(patient.mid(patient.size() - 4), (QStringList{u"R17"_s, u"R18"_s, u"MEDICO1"_s, u"movel"_s}));
        const QStringList treatment = data::tableDefinition(u"BDTR"_s).declaredFieldNames();
        // From position 10 the declared BDTR names interleave RECEBIDO and Medico1, which are
        // absent from the stored BDTR columns in ExpectedTables.
        QCOMPARE(treatment.mid(10), (QStringList{u"DATAI"_s, u"RECEBIDO"_s, u"CODEXF"_s, u"UDATAPAGA"_s, u"medico"_s,
                                                 u"Medico1"_s, u"notast"_s}));
    }

    // The tables of a new database have the columns, types and sizes the system requires.
    void tablesHaveTheirColumns()
    {
        TestDatabase db;
        // Each expected string is split on ", " and compared in order, so a reordered, renamed,
        // resized or extra column fails; notNull is not part of this check.
        for (const auto& [table, expected] : ExpectedTables) {
            const auto info = db.connection().describeTable(table);
            QVERIFY2(info, qPrintable(table));
            QStringList made;
            for (const engine::ColumnInfo& column : info->columns)
                made.append(column.name + u' ' + columnText(column));
            QCOMPARE(made, expected.split(u", "_s));
        }
        // Of the health systems, the system names two columns only.
        const auto healthSystems = db.connection().describeTable(u"CONVENCAO"_s);
        // columnIndex is negative for a missing column; the other columns of CONVENCAO may be
        // anything.
        QVERIFY(healthSystems && healthSystems->columnIndex(u"CODIGO"_s) >= 0
                && healthSystems->columnIndex(u"SIGLA"_s) >= 0);
    }

    // Every table of a fresh database reads back as declared: names in order, types, sizes, keys, indexes.
    void freshDatabaseHasDeclaredTables()
    {
        TestDatabase db;
        for (const data::TableDefinition& table : data::systemTables()) {
            const auto info = db.connection().describeTable(table.name);
            QVERIFY2(info, qPrintable(table.name));
            // The engine's name for the table must be the declaration's storedName, which need not
            // be the name the table is looked up by.
            QCOMPARE(info->name, table.storedName());

            // A copy with key and indexes cleared makes describe() produce only the column lines
            // plus the bare "key " line, which is why "key " is appended to the declared side.
            engine::TableInfo columnsOnly = *info;
            columnsOnly.primaryKey.clear();
            columnsOnly.indexes.clear();
            QStringList expected = declaredColumns(table);
            expected.append(u"key "_s);
            QCOMPARE(describe(columnsOnly), expected);

            // Key field names are compared lowered, so only their order and identity matter, not
            // their case.
            QCOMPARE(lower(info->primaryKey), lower(table.primaryKey));
            for (const data::IndexDefinition& index : table.indexes) {
                // Only declared indexes are checked by name; an extra index on the stored table
                // would not fail this test.
                const engine::IndexInfo* stored = info->findIndex(index.name);
                QVERIFY2(stored, qPrintable(index.name));
                QCOMPARE(lower(stored->fields), lower(index.fields));
                QCOMPARE(stored->unique, index.unique);
            }
        }
    }

    // The statements the data module and the task manager run when a table is missing give the declared table.
    void ownCreationStatementsGiveTheDeclaredTable_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("statement");

        // The log statement lists six of the eight columns ExpectedTables gives the log, with
        // engine type spellings such as timestamp and char rather than the declared ones.
        QTest::newRow("log") << u"logs.db"_s
                             << u"create table \"logs.db\" (id autoinc, data timestamp, app char(50), tabela char(50), "
                                u"accao char(50), descr char(254))"_s;
        QTest::newRow("positions")
            << u"posicao.DB"_s << u"create table posicao (form integer, t integer, l integer, h integer, w integer)"_s;
        QTest::newRow("tasks")
            << u"Tarefa.DB"_s
            << u"CREATE TABLE \"Tarefa.DB\" (Medico Integer, Dia Date, Hora Time, Assunto Char(254), "
               u"Texto Blob(240, 1), Estado Char(100), Aviso Boolean, Temp1 Char(100), "
               u"Temp2 Char(100), Temp3 Integer, Temp4 Integer, Temp5 Date, Temp6 Boolean, "
               u"PRIMARY KEY (Medico, Dia, Hora))"_s;
    }

    void ownCreationStatementsGiveTheDeclaredTable()
    {
        QFETCH(QString, table);
        QFETCH(QString, statement);

        TestDatabase db;
        // The declared shape is captured from the freshly built table before it is dropped and
        // remade from the raw statement.
        const QStringList declared = describe(db.connection(), table);
        // sqlName is used for the drop so that names such as "logs.db", which need quoting, are
        // written the way the engine accepts them.
        db.connection().execute(u"drop table "_s + data::tableDefinition(table).sqlName());
        db.connection().execute(statement);
        // Both column-adding calls run for every row; the comparison only holds if they bring the
        // remade table up to the declared shape and leave the others as they were.
        data::addChainColumn(db.connection()); // as the data module does after making the log
        data::addDeletedMarkColumn(db.connection());
        QCOMPARE(describe(db.connection(), table), declared);
    }

    // A second run, and a run on a database with older tables, leave existing tables and rows alone.
    void creationLeavesExistingTablesAlone()
    {
        TestDatabase db;
        engine::Connection& connection = db.connection();
        // One patient and one treatment give rows whose survival shows that re-running creation
        // did not recreate or empty the tables.
        const int nf = db.addPatient(u"ANA SILVA"_s);
        db.addTreatment(nf, u"11"_s, u"Restauração"_s);

        QMap<QString, QStringList> before;
        for (const data::TableDefinition& table : data::systemTables())
            before.insert(table.name, describe(connection, table.name));

        // A second run on a complete database must change no table's description.
        data::createMissingTables(connection);
        for (const data::TableDefinition& table : data::systemTables())
            QCOMPARE(describe(connection, table.name), before.value(table.name));
        QCOMPARE(db.count(u"Klvid"_s), 1);
        QCOMPARE(db.count(u"BDTR"_s), 1);

        // An older plan table without its later columns, and two tables gone.
        connection.execute(u"drop table klvp"_s);
        connection.execute(u"create table klvp (NFP smallint, ACCAO char(15))"_s);
        connection.execute(u"drop table posicao"_s);
        connection.execute(u"drop table \"logs.db\""_s);
        const QStringList olderPlans = describe(connection, u"KLVP"_s);

        // Missing tables are recreated in their declared shape, but an existing table keeps its
        // older columns: no columns are added to it.
        data::createMissingTables(connection);
        // The table was dropped and made as "klvp" but is described as "KLVP", so this relies on
        // the engine resolving table names regardless of case.
        QCOMPARE(describe(connection, u"KLVP"_s), olderPlans);
        QCOMPARE(describe(connection, u"posicao.DB"_s), before.value(u"posicao.DB"_s));
        QCOMPARE(describe(connection, u"logs.db"_s), before.value(u"logs.db"_s));
        QCOMPARE(describe(connection, u"Klvid"_s), before.value(u"Klvid"_s));
        QCOMPARE(db.count(u"Klvid"_s), 1);
    }

    void requiredFieldsRefuseEmptyRows_data()
    {
        QTest::addColumn<QString>("statement");

        // Each statement leaves out the table's required field, so the engine's not-null rule must
        // reject the row.
        QTest::newRow("patient without name") << u"insert into klvid (MORADA) values ('Rua')"_s;
        QTest::newRow("treatment without patient") << u"insert into bdtr (DENTE) values ('11')"_s;
        QTest::newRow("plan without patient") << u"insert into klvp (ACCAO) values ('x')"_s;
    }

    void requiredFieldsRefuseEmptyRows()
    {
        QFETCH(QString, statement);
        TestDatabase db;
        QVERIFY_THROWS_EXCEPTION(engine::EngineError, db.connection().execute(statement));
    }

    // The application makes neither the sibling product's tables nor the reference tables it reads.
    void siblingAndReferenceTablesAreNotCreated()
    {
        {
            // A bare location with a default connection, without the fixture's setup, shows what
            // createMissingTables alone makes in an empty database.
            TestLocation place;
            auto connection = engine::Connection::createDefault(u"Zuvazezo"_s);
            connection->open(place.location());
            data::createMissingTables(*connection);
            // Reference tables are read but not made by the application, while its own tables such
            // as Klvid are.
            for (const QString& table : {u"MEDICO"_s, u"EXAME"_s, u"CONVENCAO"_s})
                QVERIFY2(!connection->tableExists(table), qPrintable(table));
            QVERIFY(connection->tableExists(u"Klvid"_s));
        }
        TestDatabase db;
        // The fixture's database starts without the sibling product's tables.
        for (const QString& table : SiblingTables)
            QVERIFY2(!db.connection().tableExists(table), qPrintable(table));

        // Running creation after the sibling tables exist must not drop or alter them.
        db.createSiblingTables();
        data::createMissingTables(db.connection()); // the sibling's tables are none of its business
        for (const QString& table : SiblingTables)
            QVERIFY2(db.connection().tableExists(table), qPrintable(table));
    }

    // The fixture's helpers write the columns the tables have, and numbers come back as the engine gave them.
    void fixtureRowsLand()
    {
        TestDatabase db;
        db.createSiblingTables();
        // addPatient returns the new patient's number, so consecutive patients differ by one.
        const int first = db.addPatient(u"ANA"_s);
        const int second = db.addPatient(u"RUI"_s, {{u"CPOSTAL"_s, u"1000001"_s}});
        QCOMPARE(second, first + 1);
        db.addTreatment(second, u"11"_s, u"Extracção"_s, QDateTime(QDate(2024, 3, 1), QTime(10, 0)), 255);
        db.addPlan(second, u"Limpeza"_s, u"Destartarização"_s);
        // A doctor added with false as the third argument must read back with ACTIVO false, which
        // the final select checks.
        const int doctor = db.addDoctor(u"DR. COSTA"_s, u"abc"_s, false);
        // With defaults only, addDoctor also returns the next code, one above the previous
        // doctor's.
        QCOMPARE(db.addDoctor(u"DRA. LIMA"_s), doctor + 1);
        db.addProcedure(u"A01"_s, u"Consulta"_s);
        db.addInvoice(7, second, QDateTime(QDate(2024, 3, 1), QTime()), 50.0);
        db.addInvoiceLine(7, second, u"A01"_s, 50.0);
        db.addAgenda(doctor, QDateTime(QDate(2024, 3, 2), QTime()), u"10:30"_s, u"RUI"_s, u"A01"_s);
        // The generic insert takes column-value pairs, here writing only the patient reference of
        // a PagParc row.
        db.insert(u"PagParc"_s, {{u"CODPACPP"_s, second}});

        // LinhasC expects zero because nothing above writes to it, which shows the other helpers
        // target only their own tables.
        const QList<QPair<QString, int>> counts = {
            {u"Klvid"_s, 2},   {u"BDTR"_s, 1},   {u"KLVP"_s, 1},   {u"MEDICO"_s, 2},  {u"EXAME"_s, 1},
            {u"factura"_s, 1}, {u"linhas"_s, 1}, {u"agenda"_s, 1}, {u"PagParc"_s, 1}, {u"LinhasC"_s, 0},
        };
        for (const auto& [table, expected] : counts)
            QCOMPARE(db.count(table), expected);
        // The doctor code is bound to :c, and value(0).value(0) takes the first column of the
        // first row.
        QCOMPARE(db.connection().select(u"select ACTIVO from MEDICO where CODIGO = :c"_s, {doctor}).value(0).value(0),
                 QVariant(false));
    }
};

// The moc include is needed because the Q_OBJECT test class is declared in this source file, and
// the GUI-less main runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestTableDefinitions)
#include "test_table_definitions.moc"
