// Tests of the engine's SQL: the system's statements run unchanged, parameters bind by position, dates compare
// in their canonical form.
#include "engine/EngineError.h"
#include "engine/Query.h"
#include "engine/Table.h"
#include "tests/engine/EngineTestUtil.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;
using engine::FieldType;
using engine::Query;
using engine::Table;

namespace {

QDateTime at(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

// The data module's runner: the query's text replaced, its parameters removed, at most one parameter
// added under a name of its own, then opened (true when rows came back) or executed.
bool runSql(Query& query, const QString& text, const QVariant& param, bool open)
{
    // Closes first so the text can be replaced, then clears the parameters; the one parameter is
    // always named Param whatever the markers are called, so it binds only by position.
    query.close();
    query.setSql(text);
    query.clearParams();
    if (!param.isNull())
        query.addParam(u"Param"_s, param);
    if (open) {
        query.open();
        // True when the open query has at least one row; the execSql branch always returns false.
        return !query.isEmpty();
    }
    query.execSql();
    return false;
}

// Returns the engine's type name for a column, or "(no table)" / "(no column)"; the size
// out-parameter is filled only when a pointer is given.
QString typeOf(engine::Connection& connection, const QString& table, const QString& column, int* size = nullptr)
{
    const auto info = connection.describeTable(table);
    if (!info)
        return u"(no table)"_s;
    const int index = info->columnIndex(column);
    if (index < 0)
        return u"(no column)"_s;
    if (size)
        *size = info->columns[index].size;
    return engine::fieldTypeName(info->columns[index].type);
}

// The table name is quoted because it contains a dot; the test expects Blob(240, 1) to come back
// as a Memo and the three key columns as the primary key.
const QString taskTableStatement =
    u"CREATE TABLE \"Tarefa.DB\" (Medico Integer, Dia Date, Hora Time, Assunto Char(254), "
    u"Texto Blob(240, 1), Estado Char(100), Aviso Boolean, Temp1 Char(100), Temp2 Char(100), "
    u"Temp3 Integer, Temp4 Integer, Temp5 Date, Temp6 Boolean, PRIMARY KEY (Medico, Dia, Hora))"_s;

} // namespace

class EngineSqlTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal)); }

    void taskTableCreation()
    {
        TestDatabase db;
        Query query(db.connection(), u"Query"_s);
        // Dropped through runSql without engineErrorOf, so the drop is expected to succeed before
        // the create runs on a fresh name.
        runSql(query, u"drop table \"Tarefa.DB\""_s, {}, false);
        QVERIFY(!db.connection().tableExists(u"Tarefa.DB"_s));
        runSql(query, taskTableStatement, {}, false);

        const auto info = db.connection().describeTable(u"Tarefa.DB"_s);
        QVERIFY(info);
        QCOMPARE(info->primaryKey, (QStringList{u"Medico"_s, u"Dia"_s, u"Hora"_s}));
        const QList<QPair<QString, FieldType>> types{
            {u"Medico"_s, FieldType::Integer}, {u"Dia"_s, FieldType::Date},   {u"Hora"_s, FieldType::Time},
            {u"Assunto"_s, FieldType::String}, {u"Texto"_s, FieldType::Memo}, {u"Aviso"_s, FieldType::Boolean},
            {u"Temp3"_s, FieldType::Integer},  {u"Temp5"_s, FieldType::Date}, {u"Temp6"_s, FieldType::Boolean}};
        // Looked up as Tarefa, without .DB, and expected to describe the same table.
        for (const auto& [column, type] : types)
            QCOMPARE(typeOf(db.connection(), u"Tarefa"_s, column), engine::fieldTypeName(type));

        Table tasks(db.connection(), u"tasks"_s, u"Tarefa.DB"_s);
        tasks.open();
        // Appends one task through the Table API; Texto gets 600 characters, more than the 240 in
        // the Blob declaration, and the test expects all of them back.
        const auto add = [&](int doctor, const QDate& day, const QTime& time, const QString& subject) {
            tasks.append();
            tasks.fieldByName(u"Medico"_s).setAsInteger(doctor);
            tasks.fieldByName(u"Dia"_s).setValue(day);
            tasks.fieldByName(u"Hora"_s).setValue(time);
            tasks.fieldByName(u"Assunto"_s).setAsString(subject);
            tasks.fieldByName(u"Texto"_s).setAsString(QString(600, u'x'));
            tasks.post();
        };
        // Rows are added out of key order: sorted by (Medico, Dia, Hora) they become A1 (1, 5
        // March 18:00), A2 (1, 6 March), A (2, 5 March 09:00) and B (2, 5 March 09:30).
        add(2, QDate(2024, 3, 5), QTime(9, 30), u"B"_s);
        add(1, QDate(2024, 3, 6), QTime(8, 0), u"A2"_s);
        add(2, QDate(2024, 3, 5), QTime(9, 0), u"A"_s);
        add(1, QDate(2024, 3, 5), QTime(18, 0), u"A1"_s);
        // Rows come in key order.
        QCOMPARE(columnTexts(tasks, u"Assunto"_s), (QStringList{u"A1"_s, u"A2"_s, u"A"_s, u"B"_s}));
        // columnTexts leaves the last row current, which is B, as its time 09:30 confirms.
        QCOMPARE(tasks.fieldByName(u"Texto"_s).asString().size(), 600);
        QCOMPARE(tasks.fieldByName(u"Hora"_s).asTime(), QTime(9, 30));
        QCOMPARE(tasks.fieldByName(u"Dia"_s).asDate(), QDate(2024, 3, 5));

        // The key refuses a second task at the same doctor, day and time.
        tasks.append();
        // Same doctor, day and time as task A, so the post violates the primary key.
        tasks.fieldByName(u"Medico"_s).setAsInteger(2);
        tasks.fieldByName(u"Dia"_s).setValue(QDate(2024, 3, 5));
        tasks.fieldByName(u"Hora"_s).setValue(QTime(9, 0));
        const QString message = engineErrorOf([&] { tasks.post(); });
        QVERIFY2(message.contains(u"Tarefa.DB"_s), qPrintable(message));
        // The failed post keeps the row in Insert state, so cancel is needed to drop it; the count
        // stays at four.
        QCOMPARE(tasks.state(), engine::DatasetState::Insert);
        tasks.cancel();
        QCOMPARE(tasks.recordCount(), 4);

        // Created again over an existing table: the engine's error.
        QVERIFY(!engineErrorOf([&] { runSql(query, taskTableStatement, {}, false); }).isEmpty());
    }

    // The four look-ups in the sibling product's accounting tables.
    void accountingLookups_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        // Each statement uses a :C_Pac marker, but runSql supplies the value under the name Param,
        // so it binds by position.
        QTest::newRow("Factura") << u"select * from Factura where CODUE = :C_Pac"_s << u"factura"_s << u"CODUE"_s;
        QTest::newRow("Linhas") << u"select * from Linhas where CODUTENTEF = :C_Pac"_s << u"linhas"_s
                                << u"CODUTENTEF"_s;
        QTest::newRow("LinhasC") << u"select * from LinhasC where CODUTENTEC = :C_Pac"_s << u"LinhasC"_s
                                 << u"CODUTENTEC"_s;
        QTest::newRow("PagParc") << u"select * from PagParc where CODPACPP = :C_Pac"_s << u"PagParc"_s << u"CODPACPP"_s;
    }

    void accountingLookups()
    {
        QFETCH(QString, statement);
        QFETCH(QString, table);
        QFETCH(QString, column);
        TestDatabase db;
        Query query(db.connection(), u"Query"_s);
        // Without the sibling product's tables: the engine's error names the statement.
        const QString message = engineErrorOf([&] { runSql(query, statement, 7, true); });
        QVERIFY2(message.contains(table, Qt::CaseInsensitive), qPrintable(message));

        db.createSiblingTables();
        // A single row with 7 in the looked-up column: 7 finds it and 8 returns no rows, so runSql
        // gives false.
        db.insert(table, {{column, 7}});
        QVERIFY(runSql(query, statement, 7, true));
        QCOMPARE(query.recordCount(), 1);
        QCOMPARE(query.fieldByName(column).asInteger(), 7);
        QVERIFY(!runSql(query, statement, 8, true));
    }

    void patientQueries()
    {
        TestDatabase db;
        // EVA gets file number 5 and is added before ANA (2), so the expected ANA, EVA order comes
        // from the numbers, not from insertion.
        db.addPatient(u"EVA"_s, {{u"NF"_s, 5}});
        db.addPatient(u"ANA"_s, {{u"NF"_s, 2}});
        db.addTreatment(2, u"11"_s, u"P1"_s, {}, 12632256);
        db.addTreatment(2, u"21"_s, u"P2"_s, {}, 12632256);
        db.addTreatment(2, u"31"_s, u"X"_s, {}, 0);
        db.addTreatment(5, u"41"_s, u"P3"_s, {}, 12632256);

        Query pesquisa(db.connection(), u"patientNames"_s);
        pesquisa.setSql(u"Select NF, NOME from KLVID"_s);
        pesquisa.open();
        QCOMPARE(columnTexts(pesquisa, u"NOME"_s), (QStringList{u"ANA"_s, u"EVA"_s})); // file-number order
        // After columnTexts the last row, EVA with NF 5, is current.
        QCOMPARE(pesquisa.fieldByName(u"NF"_s).asInteger(), 5);

        Query prot(db.connection(), u"prosthesisTeeth"_s);
        // Only treatments of patient 2 with colour 12632256 pass: teeth 11 and 21, while X (colour
        // 0) and patient 5's P3 are left out.
        prot.setSql(u"select DENTE from BDTR where NFTR = :N and CC = 12632256"_s);
        prot.setParam(u"N"_s, 2);
        prot.open();
        QCOMPARE(prot.fieldByName(u"DENTE"_s).type(), FieldType::String);
        QCOMPARE(prot.fieldByName(u"DENTE"_s).size(), 2);
        QCOMPARE(columnTexts(prot, u"DENTE"_s), (QStringList{u"11"_s, u"21"_s}));
    }

    void countStatements_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("expected");
        // Two patients, three treatments and an empty klvp; an empty table must count as "0", not
        // come back empty.
        QTest::newRow("patients") << u"select count(nf) from klvid"_s << u"2"_s;
        QTest::newRow("treatments") << u"select count(*) from bdtr"_s << u"3"_s;
        QTest::newRow("plans, none") << u"select count(*) from klvp"_s << u"0"_s;
    }

    void countStatements()
    {
        QFETCH(QString, statement);
        QFETCH(QString, expected);
        TestDatabase db;
        db.addPatient(u"ANA"_s);
        db.addPatient(u"EVA"_s);
        for (const QString& tooth : {u"11"_s, u"12"_s, u"13"_s})
            db.addTreatment(1, tooth, u"X"_s);
        Query query(db.connection(), u"Query"_s);
        QVERIFY(runSql(query, statement, {}, true));
        // The only column of the count is read as text and compared with the expected digits.
        QCOMPARE(query.fields().first()->asString(), expected);
    }

    void agendaOfTheDay()
    {
        TestDatabase db;
        db.createSiblingTables();
        db.addProcedure(u"CONS"_s, u"Consulta"_s);
        db.addProcedure(u"DEST"_s, u"Destartarização"_s);
        const QDateTime day = at(2024, 3, 5);
        // EVA at 09:30 and ANA at 10:00 for doctor 1 on the day are the expected rows. The join on
        // codigo = codexame drops the XXXX row, and the doctor and exact-date conditions drop the
        // rest, including the row at 08:00 on the same day.
        db.addAgenda(1, day, u"10:00"_s, u"ANA"_s, u"CONS"_s, u"1"_s, u"primeira vez"_s);
        db.addAgenda(1, day, u"09:30"_s, u"EVA"_s, u"DEST"_s, u"0"_s);
        db.addAgenda(1, day, u"11:00"_s, u"SEM CODIGO"_s, u"XXXX"_s); // no such procedure: not listed
        db.addAgenda(2, day, u"09:00"_s, u"OUTRO MEDICO"_s, u"CONS"_s);
        db.addAgenda(1, day.addDays(1), u"08:00"_s, u"AMANHA"_s, u"CONS"_s);
        db.addAgenda(1, at(2024, 3, 5, 8, 0), u"08:00"_s, u"COM HORA"_s, u"CONS"_s); // not at 00:00

        Query agenda(db.connection(), u"doctorAppointments"_s);
        agenda.setSql(QStringList{
            u"select codmedico,notasag,data,estado,codexame,nomeag,hora,descricao"_s, u"from agenda,exame"_s,
            u"where data = :Data and codigo = codexame and codmedico = :Cmed"_s, u"order by hora"_s});
        // Two distinct markers, :Data and :Cmed, yield two parameters.
        QCOMPARE(agenda.params().size(), 2);
        agenda.setParam(u"Data"_s, day);
        agenda.setParam(u"Cmed"_s, 1);
        agenda.open();
        // Ordered by hora, "09:30" comes before "10:00", so EVA is first.
        QCOMPARE(columnTexts(agenda, u"nomeag"_s), (QStringList{u"EVA"_s, u"ANA"_s}));
        agenda.first();
        QCOMPARE(agenda.fieldByName(u"descricao"_s).asString(), u"Destartarização"_s);
        // No notes were given for EVA, which are expected to read as an empty string.
        QCOMPARE(agenda.fieldByName(u"notasag"_s).asString(), QString());
        QCOMPARE(agenda.fieldByName(u"codmedico"_s).type(), FieldType::SmallInt);
        QCOMPARE(agenda.fieldByName(u"data"_s).asDateTime(), day);
        agenda.next();
        QCOMPARE(agenda.fieldByName(u"notasag"_s).asString(), u"primeira vez"_s);
        QCOMPARE(agenda.fieldByName(u"estado"_s).asString(), u"1"_s);

        // The day given as a date finds the same rows.
        agenda.close();
        // A QDate parameter is expected to match the same midnight rows as the QDateTime did.
        agenda.setParam(u"Data"_s, QDate(2024, 3, 5));
        agenda.open();
        QCOMPARE(agenda.recordCount(), 2);
    }

    void activeDoctorList()
    {
        TestDatabase db;
        db.addDoctor(u"DR. UM"_s, u"Abc1"_s, true);
        db.addDoctor(u"DR. DOIS"_s, u"x"_s, false);
        db.addDoctor(u"DR. TRES"_s, QString(), true);
        Query passw(db.connection(), u"doctorPasswords"_s);
        // The statement is given as several lines; DR. DOIS is inactive and left out.
        passw.setSql(QStringList{u"select nome, passwrd, codigo from medico"_s, u"where Activo = True"_s});
        passw.open();
        QCOMPARE(columnTexts(passw, u"nome"_s), (QStringList{u"DR. UM"_s, u"DR. TRES"_s}));
        passw.first();
        QCOMPARE(passw.fieldByName(u"passwrd"_s).asString(), u"Abc1"_s);
        // Codes 1 and 3 show that the codes follow insertion order, with the inactive doctor
        // holding 2.
        QCOMPARE(passw.fieldByName(u"codigo"_s).asInteger(), 1);
        passw.next();
        // A doctor added with a null password reads back as an empty string.
        QCOMPARE(passw.fieldByName(u"passwrd"_s).asString(), QString());
        QCOMPARE(passw.fieldByName(u"codigo"_s).asInteger(), 3);
    }

    void patientAccount()
    {
        TestDatabase db;
        db.createSiblingTables();
        db.addProcedure(u"CONS"_s, u"Consulta"_s);
        db.addProcedure(u"EXT"_s, u"Extracção"_s);
        const QDateTime when = at(2024, 2, 1, 15, 45);
        db.addInvoice(10, 7, when, 95.5);
        db.addInvoiceLine(10, 7, u"CONS"_s, 40);
        db.addInvoiceLine(10, 7, u"EXT"_s, 55.5);
        // Line NADA has no procedure and is dropped by the join on exame; the VD line shares
        // invoice number 10 but is expected to be left out by tipof = tipo, and invoice 11 belongs
        // to patient 8.
        db.addInvoiceLine(10, 7, u"NADA"_s, 1);           // no such procedure: not listed
        db.addInvoiceLine(10, 7, u"CONS"_s, 99, u"VD"_s); // another document type with the same number
        db.addInvoice(11, 8, when, 40);
        db.addInvoiceLine(11, 8, u"CONS"_s, 40);

        Query fact(db.connection(), u"invoices"_s);
        fact.setSql(QStringList{u"select numero, data, total, descricao, precof "_s, u"from factura, linhas, exame "_s,
                                u"where numerof = numero and "_s, u"tipof = tipo and "_s,
                                u"codexf = exame.codigo and "_s, u"codue = :codue"_s});
        fact.setParam(u"codue"_s, 7);
        fact.open();
        QCOMPARE(fact.recordCount(), 2);
        QStringList rows;
        for (fact.first(); !fact.eof(); fact.next())
            rows << fact.fieldByName(u"descricao"_s).asString() + u'='
                        + QString::number(fact.fieldByName(u"precof"_s).asFloat());
        // Sorted because the statement has no order by, so the row order is not fixed.
        rows.sort();
        QCOMPARE(rows, (QStringList{u"Consulta=40"_s, u"Extracção=55.5"_s}));
        // Both rows belong to invoice 10, so the header fields read the same after the loop
        // whichever row is current.
        QCOMPARE(fact.fieldByName(u"numero"_s).asInteger(), 10);
        QCOMPARE(fact.fieldByName(u"data"_s).asDateTime(), when);
        QCOMPARE(fact.fieldByName(u"total"_s).type(), FieldType::Float);
        QCOMPARE(fact.fieldByName(u"total"_s).asFloat(), 95.5);
    }

    // The production statistics: distinct visits and the sum of fees between two dates.
    void statistics_data()
    {
        QTest::addColumn<QString>("countFilter");
        QTest::addColumn<QString>("sumFilter");
        QTest::addColumn<int>("count");
        QTest::addColumn<QVariant>("sum"); // null when no row passes
        // Over 1 to 31 January: visits (1, 10 Jan 10:00), (2, 31 Jan 00:00) and (3, 15 Jan) give
        // 3, and fees 50 + 25 + 10 + 30 give 115.
        QTest::newRow("all") << QString() << QString() << 3 << QVariant(115.0);
        // Only colour 16777215 with one canal: patient 1's visit (50 + 25) and patient 2's
        // midnight row (10) give two visits and 85.
        QTest::newRow("one canal") << u" and CC=16777215 and CR=1"_s << u" and CC=16777215 and CR=1"_s << 2
                                   << QVariant(85.0);
        // The count and sum filters are written with and without spaces around the equals, and
        // both are expected to work.
        QTest::newRow("restorations") << u" and CC=0"_s << u" and CC = 0"_s << 1 << QVariant(30.0);
        // No row passes, so the count is 0 and the sum is expected to be null.
        QTest::newRow("no row passes") << u" and CC=65280"_s << u" and CC=65280"_s << 0 << QVariant();
    }

    void statistics()
    {
        QFETCH(QString, countFilter);
        QFETCH(QString, sumFilter);
        QFETCH(int, count);
        QFETCH(QVariant, sum);
        TestDatabase db;
        const auto treatment = [&](int nf, const QDateTime& when, int colour, int canals, double fee) {
            db.addTreatment(nf, u"11"_s, u"X"_s, when, colour, {{u"CR"_s, canals}, {u"honor"_s, fee}});
        };
        // Both rows share patient 1 and the same moment, so distinct counts them as one visit
        // while the sum adds both fees.
        treatment(1, at(2024, 1, 10, 10, 0), 16777215, 1, 50);
        treatment(1, at(2024, 1, 10, 10, 0), 16777215, 1, 25);  // the same visit
        treatment(2, at(2024, 1, 31), 16777215, 1, 10);         // on the last day at 00:00: counted
        treatment(2, at(2024, 1, 31, 9, 0), 16777215, 1, 1000); // later that day: after the range
        treatment(3, at(2023, 12, 31, 23, 59), 16777215, 1, 7); // the year before
        treatment(3, at(2024, 1, 15), 0, 0, 30);
        treatment(3, at(2024, 2, 1), 16777215, 1, 2000); // the month after

        Query bordo(db.connection(), u"statisticsCount"_s);
        bordo.setSql(u"select distinct nftr, data from bdtr where data >= :D1 and data <= :D2"_s + countFilter);
        // Date bounds compare as midnight, so the upper bound 31 January keeps 00:00 on that day
        // and leaves out 09:00.
        bordo.setParam(u"D1"_s, QDate(2024, 1, 1));
        bordo.setParam(u"D2"_s, QDate(2024, 1, 31));
        bordo.open();
        QCOMPARE(bordo.recordCount(), count);

        Query bordo1(db.connection(), u"statisticsSum"_s);
        bordo1.setSql(u"select sum(honor) from bdtr where data >= :D1 and data <= :D2"_s + sumFilter);
        bordo1.setParam(u"D1"_s, QDate(2024, 1, 1));
        bordo1.setParam(u"D2"_s, QDate(2024, 1, 31));
        bordo1.open();
        QCOMPARE(bordo1.fieldCount(), 1);
        // The sum's column is named "SUM OF honor", and the test reaches it only by that name.
        engine::Field& total = bordo1.fieldByName(u"SUM OF honor"_s);
        QCOMPARE(total.name(), u"SUM OF honor"_s);
        QCOMPARE(total.isNull(), sum.isNull());
        if (sum.isNull()) {
            // A null sum is expected to read as empty text and as 0.0.
            QCOMPARE(total.asString(), QString());
            QCOMPARE(total.asFloat(), 0.0);
        } else {
            QCOMPARE(total.asFloat(), sum.toDouble());
        }
    }

    void parametersBindByPosition()
    {
        TestDatabase db;
        db.addPatient(u"ANA"_s);
        db.addPatient(u"BRUNO"_s);
        db.addTreatment(1, u"11"_s, u"JAN"_s, at(2024, 1, 10));
        db.addTreatment(1, u"12"_s, u"MAR"_s, at(2024, 3, 10));

        Query query(db.connection(), u"Query"_s);
        query.setSql(u"select NOME from Klvid where NF = :Nf"_s);
        query.clearParams();
        // The parameter named Id fills the :Nf marker because binding is by position; 2 selects
        // BRUNO.
        query.addParam(u"Id"_s, 2);
        query.open();
        QCOMPARE(query.fieldByName(u"NOME"_s).asString(), u"BRUNO"_s);

        // Two markers take the parameters in order, whatever their names.
        query.close();
        query.setSql(u"select TRATAMENTO from bdtr where data >= :D1 and data <= :D2"_s);
        query.clearParams();
        // D2 is added first, so by position data >= 1 March and data <= 31 December keeps MAR;
        // binding by name would make the range 31 December to 1 March and keep nothing.
        query.addParam(u"D2"_s, QDate(2024, 3, 1));
        query.addParam(u"D1"_s, QDate(2024, 12, 31));
        query.open();
        QCOMPARE(columnTexts(query, u"TRATAMENTO"_s), QStringList{u"MAR"_s});

        // Names made by the text are found ignoring case.
        query.close();
        query.setSql(u"select TRATAMENTO from bdtr where data >= :D1 and data <= :D2"_s);
        // setSql made the parameters from the markers, so setParam finds D2 even when written as
        // d2; 1 January to 1 February keeps JAN.
        query.setParam(u"d2"_s, QDate(2024, 2, 1));
        query.setParam(u"D1"_s, QDate(2024, 1, 1));
        query.open();
        QCOMPARE(columnTexts(query, u"TRATAMENTO"_s), QStringList{u"JAN"_s});

        // A name written twice binds both of its markers, and the names after it keep their own values.
        query.close();
        query.setSql(
            u"select TRATAMENTO from bdtr where (data >= :D1 and data <= :D2) or (data = :D1 and DENTE = :Tooth)"_s);
        // D1 is written twice but is one parameter, giving three in all.
        QCOMPARE(query.params().size(), 3);
        query.setParam(u"D1"_s, at(2024, 3, 10));
        query.setParam(u"D2"_s, at(2024, 12, 31));
        query.setParam(u"Tooth"_s, u"11"_s);
        query.open();
        // The first group keeps MAR on 10 March; JAN has tooth 11 but its date is 10 January, so
        // the second group adds nothing.
        QCOMPARE(columnTexts(query, u"TRATAMENTO"_s), QStringList{u"MAR"_s});

        // A marker without a parameter: the engine's error names it.
        query.close();
        // Every parameter is removed while the markers stay, so open must fail, name D1 and leave
        // the query inactive.
        query.clearParams();
        const QString message = engineErrorOf([&] { query.open(); });
        QVERIFY2(message.contains(u"D1"_s), qPrintable(message));
        QVERIFY(!query.isActive());

        // Values are given as a list in marker order; execute returns the number of rows changed,
        // here 1.
        QCOMPARE(db.connection().execute(u"update Klvid set MORADA = :a where NF = :b"_s, {u"RUA"_s, 1}), 1);
        QCOMPARE(db.connection().select(u"select MORADA from Klvid where NF = :x"_s, {1}).value(0).value(0).toString(),
                 u"RUA"_s);
    }

    // Date-times are stored in one canonical form: equality is exact and ranges order by time.
    void dateTimeCanonicalForm()
    {
        TestDatabase db;
        db.addPatient(u"ANA"_s);
        db.addTreatment(1, u"11"_s, u"MEIA-NOITE"_s, at(2024, 3, 5));
        db.addTreatment(1, u"12"_s, u"MANHA"_s, at(2024, 3, 5, 10, 0));
        db.addTreatment(1, u"13"_s, u"DIA SEGUINTE"_s, at(2024, 3, 6));
        db.addTreatment(1, u"14"_s, u"ANO ANTERIOR"_s, at(2023, 12, 31, 23, 59));
        db.addTreatment(1, u"15"_s, u"OUTUBRO"_s, at(2024, 10, 1));
        // One written through a table field, as a window writes it.
        Table treatments(db.connection(), u"treatments"_s, u"BDTR"_s);
        treatments.open();
        treatments.append();
        treatments.fieldByName(u"NFTR"_s).setAsInteger(1);
        // "02/02/24" is written as text through the field, as a window would write it, and is
        // expected to be stored as 2 February 2024.
        treatments.fieldByName(u"DATA"_s).setAsString(u"02/02/24"_s);
        treatments.fieldByName(u"TRATAMENTO"_s).setAsString(u"FEVEREIRO"_s);
        treatments.post();

        Query query(db.connection(), u"Query"_s);
        const auto matching = [&](const QString& where, const QVariant& value) {
            query.close();
            query.setSql(u"select TRATAMENTO from bdtr where "_s + where + u" order by data"_s);
            // setSql created one parameter from :Data, and its value is set in place.
            query.params().first().value = value;
            query.open();
            return columnTexts(query, u"TRATAMENTO"_s);
        };
        QCOMPARE(matching(u"data = :Data"_s, at(2024, 3, 5)), QStringList{u"MEIA-NOITE"_s});
        // A date parameter matches only the midnight row of that day, not MANHA at 10:00.
        QCOMPARE(matching(u"data = :Data"_s, QDate(2024, 3, 5)), QStringList{u"MEIA-NOITE"_s});
        QCOMPARE(matching(u"data = :Data"_s, at(2024, 3, 5, 10, 0)), QStringList{u"MANHA"_s});
        QCOMPARE(matching(u"data = :Data"_s, QDate(2024, 2, 2)), QStringList{u"FEVEREIRO"_s});
        // Ordered by data, FEVEREIRO (2 February) comes first, and ANO ANTERIOR in 2023 is left
        // out.
        QCOMPARE(matching(u"data >= :Data"_s, QDate(2024, 1, 1)),
                 (QStringList{u"FEVEREIRO"_s, u"MEIA-NOITE"_s, u"MANHA"_s, u"DIA SEGUINTE"_s, u"OUTUBRO"_s}));
        // Strictly before 5 March, so MEIA-NOITE at that midnight is left out.
        QCOMPARE(matching(u"data < :Data"_s, QDate(2024, 3, 5)), (QStringList{u"ANO ANTERIOR"_s, u"FEVEREIRO"_s}));
    }

    // A range compares moments, whatever form the other program stored them in: a row just inside or
    // just outside a bound, on the bound's own day or another, in every form, is kept or left as its
    // moment says, for each comparison and on either side of the marker.
    void rangesOverEveryStoredForm()
    {
        TestDatabase db;
        const QList<QDateTime> moments{at(2024, 1, 9, 23, 59),
                                       at(2024, 1, 10),
                                       at(2024, 1, 10, 9, 59),
                                       at(2024, 1, 10, 10, 0),
                                       at(2024, 1, 10, 10, 1),
                                       at(2024, 1, 10, 23, 59),
                                       at(2024, 1, 11),
                                       QDateTime(QDate(2024, 1, 10), QTime(10, 0, 0, 1)),
                                       QDateTime(QDate(2024, 1, 10), QTime(23, 59, 59, 999)),
                                       at(2023, 12, 31, 23, 59),
                                       at(2025, 2, 1)};
        int rows = 0;
        QList<QDateTime> stored;
        for (const QDateTime& moment : moments) {
            // Each moment is written in several text forms: two with milliseconds always, two with
            // seconds only when the milliseconds are zero, minutes only when seconds and
            // milliseconds are zero, and a bare date only at midnight. For example, 10 January
            // 00:00 gets six rows and 10:00:00.001 gets two.
            QStringList forms{moment.toString(u"yyyy-MM-dd HH:mm:ss.zzz"_s),
                              moment.toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s)};
            if (moment.time().msec() == 0)
                forms << moment.toString(u"yyyy-MM-dd HH:mm:ss"_s) << moment.toString(u"yyyy-MM-ddTHH:mm:ss"_s);
            if (moment.time().second() == 0 && moment.time().msec() == 0)
                forms << moment.toString(u"yyyy-MM-dd HH:mm"_s);
            if (moment.time() == QTime(0, 0))
                forms << moment.toString(u"yyyy-MM-dd"_s);
            for (const QString& text : std::as_const(forms)) {
                // The text goes into the statement as a literal so it is stored exactly as
                // written; it is also the tratamento value, and each row gets a new nftr.
                db.connection().execute(
                    u"insert into bdtr (nftr, data, tratamento) values (:n, '"_s + text + u"', :t)"_s, {++rows, text});
                // stored gets one entry per inserted row, so its indexes match the table's rows.
                stored.append(moment);
            }
        }
        Query query(db.connection(), u"Query"_s);
        const auto counted = [&](const QString& where, const QVariant& value) {
            query.close();
            query.setSql(u"select count(*) from bdtr where "_s + where);
            query.params().first().value = value;
            query.open();
            return int(query.fields().at(0)->asInteger());
        };
        const QDateTime bound = at(2024, 1, 10, 10, 0);
        struct Case {
            QString where;
            std::function<bool(const QDateTime&)> keeps;
        };
        const QList<Case> cases{
            {u"data >= :M"_s, [&](const QDateTime& m) { return m >= bound; }},
            {u"data > :M"_s, [&](const QDateTime& m) { return m > bound; }},
            {u"data <= :M"_s, [&](const QDateTime& m) { return m <= bound; }},
            {u"data < :M"_s, [&](const QDateTime& m) { return m < bound; }},
            {u"data = :M"_s, [&](const QDateTime& m) { return m == bound; }},
            {u":M <= data"_s, [&](const QDateTime& m) { return bound <= m; }},
            {u":M > data"_s, [&](const QDateTime& m) { return bound > m; }},
        };
        for (const Case& c : cases) {
            // The expected count comes from comparing QDateTime values in C++, so it does not
            // depend on how the engine stores or compares dates.
            const int expected = int(std::count_if(stored.cbegin(), stored.cend(), c.keeps));
            // Every case must keep some rows and drop others, or it could not tell a right
            // comparison from a wrong one.
            QVERIFY(expected > 0 && expected < stored.size());
            QCOMPARE(counted(c.where, bound), expected);
        }
        // Bounds of whole days: a date (its midnight) and a day's last moment.
        const QDateTime dayEnd(QDate(2024, 1, 10), QTime(23, 59, 59, 999));
        const QList<QPair<QString, QVariant>> dayBounds{{u"data >= :D"_s, QDate(2024, 1, 10)},
                                                        {u"data < :D"_s, QDate(2024, 1, 10)},
                                                        {u"data <= :D"_s, QDate(2024, 1, 10)},
                                                        {u"data > :D"_s, QDate(2024, 1, 10)},
                                                        {u"data >= :D"_s, at(2024, 1, 10)},
                                                        {u"data <= :E"_s, dayEnd},
                                                        {u"data > :E"_s, dayEnd},
                                                        {u"data >= :E"_s, dayEnd},
                                                        {u"data < :E"_s, dayEnd}};
        for (const auto& [where, value] : dayBounds) {
            // A QDate bound is taken as the start of its day, which the test expects the engine to
            // use too.
            const QDateTime m0 =
                value.metaType().id() == QMetaType::QDate ? value.toDate().startOfDay() : value.toDateTime();
            // The operator is the where text's second word, e.g. ">=" from "data >= :D".
            const QString op = where.section(u' ', 1, 1);
            const int expected = int(std::count_if(stored.cbegin(), stored.cend(), [&](const QDateTime& m) {
                return op == u">="_s ? m >= m0 : op == u">"_s ? m > m0 : op == u"<="_s ? m <= m0 : m < m0;
            }));
            QCOMPARE(counted(where, value), expected);
        }
    }

    void errorsNameTheStatement()
    {
        TestDatabase db;
        Query query(db.connection(), u"Query"_s);
        // frm is a typo for from, so open fails; the test reads the details, not the message.
        query.setSql(u"select NOME frm Klvid"_s);
        // The statement is in the details, for the log and the box's Detalhes part.
        QString details;
        try {
            query.open();
        } catch (const engine::EngineError& error) {
            details = error.details();
        }
        QVERIFY2(details.contains(u"frm"_s), qPrintable(details));
        QString message;
        message = engineErrorOf([&] { db.connection().execute(u"insert into NAOHA (a) values (1)"_s); });
        QVERIFY2(message.contains(u"NAOHA"_s), qPrintable(message));
        // The unterminated text is expected to be refused already in setSql, before any open.
        message = engineErrorOf([&] { query.setSql(u"select * from Klvid where NOME = 'ANA"_s); });
        QVERIFY2(!message.isEmpty(), "an unterminated text is refused");
        message = engineErrorOf([&] { db.connection().execute(u"create"_s); });
        QVERIFY2(!message.isEmpty(), "a statement cut short is refused");
    }
};

QTEST_GUILESS_MAIN(EngineSqlTest)
#include "test_engine_sql.moc"
