// Tests of the engine's tables: opening by name, key orders, cursor moves, refresh, searches and typed fields.
#include "engine/EngineError.h"
#include "engine/Table.h"
#include "tests/engine/EngineTestUtil.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using engine::EngineError;
using engine::Table;

namespace {

// Patients CARLOS, ANA, BEATRIZ, DANIEL with file numbers 1 to 4.
void addFourPatients(TestDatabase& db)
{
    // Insertion order sets the file numbers, so NF order is CARLOS, ANA, BEATRIZ, DANIEL while
    // name order is ANA, BEATRIZ, CARLOS, DANIEL; later tests rely on the two orders differing,
    // e.g. record 3 is BEATRIZ by NF but CARLOS by name.
    for (const QString& name : {u"CARLOS"_s, u"ANA"_s, u"BEATRIZ"_s, u"DANIEL"_s})
        db.addPatient(name);
}

// Builds one comparable line per row from the named fields joined by '|': NFTR 1, DENTE 11 and
// DATA 31 Dec 2023 23:00 give "1|11|2023-12-31 23:00".
QString rowText(const engine::Dataset& dataset, const QStringList& fields)
{
    QStringList parts;
    for (const QString& field : fields) {
        const engine::Field& f = dataset.fieldByName(field);
        // Date-times get a fixed pattern because asString follows the regional format set in
        // initTestCase (writeTypedValues reads DNASC back as 05/03/2024), which would make the
        // expected rows depend on the locale.
        parts << (f.type() == engine::FieldType::DateTime ? f.asDateTime().toString(u"yyyy-MM-dd HH:mm"_s)
                                                          : f.asString());
    }
    return parts.join(u'|');
}

} // namespace

// Each slot builds its own TestDatabase, so no rows, order or current row carry from one test, or
// one data row, to the next.
class EngineCursorTest : public QObject {
    Q_OBJECT
private slots:
    // Fixes the default locale for the whole run, so decimal commas such as "12,5" and short dates
    // such as "05/03/24" are parsed and printed the same way on any machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal)); }

    // Names come in mixed case, with and without the .DB ending; each row gives one field that
    // must exist once the table is open, which shows the right table was reached.
    void openByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("field");
        QTest::newRow("RAIOX.DB") << u"RAIOX.DB"_s << u"NFRX"_s;
        QTest::newRow("Tarefa.DB") << u"Tarefa.DB"_s << u"Assunto"_s;
        QTest::newRow("posicao.DB") << u"posicao.DB"_s << u"form"_s;
        QTest::newRow("logs.db") << u"logs.db"_s << u"accao"_s;
        QTest::newRow("Klvid") << u"Klvid"_s << u"NOME"_s;
        QTest::newRow("BDTR") << u"BDTR"_s << u"NFTR"_s;
        QTest::newRow("raiox, no extension, other case") << u"raiox"_s << u"IMAGEM"_s;
        QTest::newRow("KLVID.DB, extension added") << u"KLVID.DB"_s << u"NF"_s;
    }

    void openByName()
    {
        QFETCH(QString, name);
        QFETCH(QString, field);
        TestDatabase db;
        Table table(db.connection(), u"T"_s, name);
        table.open();
        QVERIFY(table.isActive());
        QVERIFY(table.findField(field));
        // tableName gives the name back exactly as passed, so "raiox" stays lower case with no
        // extension.
        QCOMPARE(table.tableName(), name);
    }

    // Opening a missing table throws an EngineError; engineErrorOf returns its message, and an
    // empty string when nothing is thrown, which writeTypedValues relies on.
    void openMissingTableNamesIt()
    {
        TestDatabase db;
        Table table(db.connection(), u"T"_s, u"NAOHA.DB"_s);
        const QString message = engineErrorOf([&] { table.open(); });
        QVERIFY2(message.contains(u"NAOHA"_s), qPrintable(message));
        // A failed open leaves the table inactive.
        QVERIFY(!table.isActive());
    }

    // The order is either a semicolon-separated list of field names or, when byIndexName is true,
    // an index name; an empty order keeps the table's own key. fields names the columns rowText
    // joins.
    void keyOrders_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("order");
        QTest::addColumn<bool>("byIndexName");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("expected");
        const QStringList nameField{u"NOME"_s};
        // With no order Klvid follows its key, which gives the same rows as NF: the insertion
        // order.
        QTest::newRow("Klvid, key") << u"Klvid"_s << QString() << false << nameField
                                    << QStringList{u"CARLOS"_s, u"ANA"_s, u"BEATRIZ"_s, u"DANIEL"_s};
        QTest::newRow("Klvid NF") << u"Klvid"_s << u"NF"_s << false << nameField
                                  << QStringList{u"CARLOS"_s, u"ANA"_s, u"BEATRIZ"_s, u"DANIEL"_s};
        QTest::newRow("Klvid NOME") << u"Klvid"_s << u"NOME"_s << false << nameField
                                    << QStringList{u"ANA"_s, u"BEATRIZ"_s, u"CARLOS"_s, u"DANIEL"_s};
        // The KLVIDEX_NO index orders by name, giving the same rows as the NOME field order.
        QTest::newRow("Klvid index KLVIDEX_NO") << u"Klvid"_s << u"KLVIDEX_NO"_s << true << nameField
                                                << QStringList{u"ANA"_s, u"BEATRIZ"_s, u"CARLOS"_s, u"DANIEL"_s};
        // Patient 1's two tooth-11 rows are ordered by DATA, so the 2023-12-31 row comes before
        // the 2024-01-02 one though inserted after it; patient 2's row is last though inserted
        // first.
        QTest::newRow("BDTR NFTR;DENTE;DATA")
            << u"BDTR"_s << u"NFTR;DENTE;DATA"_s << false << QStringList{u"NFTR"_s, u"DENTE"_s, u"DATA"_s}
            << QStringList{u"1|11|2023-12-31 23:00"_s, u"1|11|2024-01-02 09:00"_s, u"1|18|2024-01-01 10:00"_s,
                           u"2|21|2023-05-01 00:00"_s};
        // CODIGO leads, so rows come 1, 2, 3, although inserted as 3, 1, 2 and although SIGLA
        // alone would put ADSE first.
        QTest::newRow("CONVENCAO CODIGO;SIGLA")
            << u"CONVENCAO"_s << u"CODIGO;SIGLA"_s << false << QStringList{u"CODIGO"_s, u"SIGLA"_s}
            << QStringList{u"1|SAMS"_s, u"2|MEDIS"_s, u"3|ADSE"_s};
    }

    // Every table gets its rows for each data row, but only the table named by the data row is
    // opened and walked.
    void keyOrders()
    {
        QFETCH(QString, table);
        QFETCH(QString, order);
        QFETCH(bool, byIndexName);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, expected);
        TestDatabase db;
        addFourPatients(db);
        // Inserted out of key order, so that only the order can put them right.
        db.addTreatment(2, u"21"_s, u"A"_s, QDateTime(QDate(2023, 5, 1), QTime(0, 0)));
        db.addTreatment(1, u"18"_s, u"B"_s, QDateTime(QDate(2024, 1, 1), QTime(10, 0)));
        db.addTreatment(1, u"11"_s, u"C"_s, QDateTime(QDate(2024, 1, 2), QTime(9, 0)));
        db.addTreatment(1, u"11"_s, u"D"_s, QDateTime(QDate(2023, 12, 31), QTime(23, 0)));
        db.insert(u"CONVENCAO"_s, {{u"CODIGO"_s, 3}, {u"SIGLA"_s, u"ADSE"_s}});
        db.insert(u"CONVENCAO"_s, {{u"CODIGO"_s, 1}, {u"SIGLA"_s, u"SAMS"_s}});
        db.insert(u"CONVENCAO"_s, {{u"CODIGO"_s, 2}, {u"SIGLA"_s, u"MEDIS"_s}});

        Table t(db.connection(), u"T"_s, table);
        // The order is set before open(), so the first read already follows it.
        if (byIndexName)
            t.setIndexName(order);
        else
            t.setIndexFieldNames(order);
        t.open();
        QStringList rows;
        // eof() turns true only when next() moves past the last row (see walkAndEnds), so the last
        // row is still collected.
        for (t.first(); !t.eof(); t.next())
            rows << rowText(t, fields);
        QCOMPARE(rows, expected);
    }

    // Changing the order keeps the same row current while recNo gives its 1-based place in the new
    // order: BEATRIZ is record 3 by NF and 2 by name; CARLOS is 3 by the name index and 1 by NF.
    void orderChangeKeepsCurrentRow()
    {
        TestDatabase db;
        addFourPatients(db);
        Table table(db.connection(), u"patients"_s, u"Klvid"_s);
        table.setIndexFieldNames(u"NF"_s);
        table.open();
        table.setRecNo(3);
        QCOMPARE(table.fieldByName(u"NOME"_s).asString(), u"BEATRIZ"_s);

        table.setIndexFieldNames(u"NOME"_s);
        QCOMPARE(table.fieldByName(u"NOME"_s).asString(), u"BEATRIZ"_s);
        QCOMPARE(table.recNo(), 2);
        // next() now follows name order, so BEATRIZ is followed by CARLOS instead of DANIEL as in
        // NF order.
        table.next();
        QCOMPARE(table.fieldByName(u"NOME"_s).asString(), u"CARLOS"_s);

        // Switching from a field order to an index follows the same rule; KLVIDEX_NO orders by
        // name, so CARLOS stays record 3.
        table.setIndexName(u"KLVIDEX_NO"_s);
        QCOMPARE(table.fieldByName(u"NOME"_s).asString(), u"CARLOS"_s);
        QCOMPARE(table.recNo(), 3);

        table.setIndexFieldNames(u"NF"_s);
        QCOMPARE(table.fieldByName(u"NOME"_s).asString(), u"CARLOS"_s);
        QCOMPARE(table.recNo(), 1);
    }

    // The refused part must appear in the message: section(';', -1) takes "XPTO" from "NOME;XPTO",
    // and all of "KLVIDEX_XX", which has no ';'.
    void unknownOrderIsRefused_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<bool>("byIndexName");
        QTest::newRow("unknown field") << u"NOME;XPTO"_s << false;
        QTest::newRow("unknown index") << u"KLVIDEX_XX"_s << true;
    }

    // A refused order must leave everything as it was: the previous field order, the same current
    // row and the rows still in name order.
    void unknownOrderIsRefused()
    {
        QFETCH(QString, order);
        QFETCH(bool, byIndexName);
        TestDatabase db;
        addFourPatients(db);
        Table table(db.connection(), u"patients"_s, u"Klvid"_s);
        table.setIndexFieldNames(u"NOME"_s);
        table.open();
        // Record 2 in name order is BEATRIZ, the row that must still be current after the failure.
        table.setRecNo(2);
        const QString message = engineErrorOf([&] {
            if (byIndexName)
                table.setIndexName(order);
            else
                table.setIndexFieldNames(order);
        });
        QVERIFY2(message.contains(order.section(u';', -1)), qPrintable(message));
        QCOMPARE(table.indexFieldNames(), u"NOME"_s);
        QCOMPARE(table.fieldByName(u"NOME"_s).asString(), u"BEATRIZ"_s);
        QCOMPARE(columnTexts(table, u"NOME"_s), (QStringList{u"ANA"_s, u"BEATRIZ"_s, u"CARLOS"_s, u"DANIEL"_s}));
    }

    // first() sets bof() and last() sets eof() while staying on a real row; next() or prior() onto
    // an end row sets neither, only a move beyond an end does, and that move keeps the row.
    void walkAndEnds()
    {
        TestDatabase db;
        addFourPatients(db);
        Table table(db.connection(), u"patients"_s, u"Klvid"_s);
        table.setIndexFieldNames(u"NOME"_s);
        table.open();
        QCOMPARE(table.recordCount(), 4);
        QVERIFY(table.bof());
        QVERIFY(!table.eof());
        QCOMPARE(table.fieldByName(u"NOME"_s).asString(), u"ANA"_s);

        table.prior(); // before the first row: stays, begin-of-rows
        QVERIFY(table.bof());
        QCOMPARE(table.fieldByName(u"NOME"_s).asString(), u"ANA"_s);

        table.next();
        QVERIFY(!table.bof());
        QCOMPARE(table.fieldByName(u"NOME"_s).asString(), u"BEATRIZ"_s);

        table.last();
        // last() sets eof() at once although DANIEL is a real row; compare the next() onto DANIEL
        // below, which does not.
        QVERIFY(table.eof());
        QCOMPARE(table.fieldByName(u"NOME"_s).asString(), u"DANIEL"_s);
        table.prior();
        QVERIFY(!table.eof());
        QCOMPARE(table.fieldByName(u"NOME"_s).asString(), u"CARLOS"_s);
        table.next();
        QVERIFY(!table.eof()); // on the last row, not past it
        table.next();
        // The step past the end sets eof() and keeps DANIEL current instead of leaving no row.
        QVERIFY(table.eof());
        QCOMPARE(table.fieldByName(u"NOME"_s).asString(), u"DANIEL"_s);

        table.first();
        QVERIFY(table.bof());
        QCOMPARE(table.recNo(), 1);

        QStringList backwards;
        // Reaching ANA by prior() leaves bof() false, so ANA is collected; only the next prior()
        // sets it, ending the loop with four names.
        for (table.last(); !table.bof(); table.prior())
            backwards << table.fieldByName(u"NOME"_s).asString();
        QCOMPARE(backwards, (QStringList{u"DANIEL"_s, u"CARLOS"_s, u"BEATRIZ"_s, u"ANA"_s}));
    }

    // On an empty table both ends are set at once, next() and last() are quiet no-ops rather than
    // errors, and fields read as null with empty text.
    void emptyTable()
    {
        TestDatabase db;
        Table table(db.connection(), u"patients"_s, u"Klvid"_s);
        table.open();
        QVERIFY(table.isEmpty());
        QVERIFY(table.bof());
        QVERIFY(table.eof());
        QCOMPARE(table.recordCount(), 0);
        table.next();
        table.last();
        QVERIFY(table.eof());
        QVERIFY(table.fieldByName(u"NOME"_s).isNull());
        QCOMPARE(table.fieldByName(u"NOME"_s).asString(), QString());
    }

    // CARLOS starts as record 3 by name; ADELINA, inserted by another connection, sorts before
    // ANA, so after refresh the same row is record 4 of 5 and shows the other connection's MORADA.
    void refreshKeepsCurrentRowAndSeesOthers()
    {
        TestDatabase db;
        addFourPatients(db);
        Table table(db.connection(), u"patients"_s, u"Klvid"_s);
        table.setIndexFieldNames(u"NOME"_s);
        table.open();
        QVERIFY(table.locate(u"NOME"_s, u"CARLOS"_s));
        QCOMPARE(table.recNo(), 3);

        // otherConnection opens a second connection on the same database location, whose writes
        // stand for another user's.
        auto other = otherConnection(db.location());
        other->execute(u"insert into Klvid (NOME) values ('ADELINA')"_s);
        other->execute(u"update Klvid set MORADA = 'RUA NOVA' where NOME = 'CARLOS'"_s);

        table.refresh();
        QCOMPARE(table.recordCount(), 5);
        QCOMPARE(table.fieldByName(u"NOME"_s).asString(), u"CARLOS"_s);
        QCOMPARE(table.recNo(), 4);
        QCOMPARE(table.fieldByName(u"MORADA"_s).asString(), u"RUA NOVA"_s);

        // The current row deleted by the other user: the refresh lands on a neighbour without an error.
        other->execute(u"delete from Klvid where NOME = 'CARLOS'"_s);
        table.refresh();
        QCOMPARE(table.recordCount(), 4);
        // DANIEL, the row after the deleted CARLOS in name order, becomes current, and the count
        // falls back to 4.
        QCOMPARE(table.fieldByName(u"NOME"_s).asString(), u"DANIEL"_s);
    }

    // Others' inserts, changes and deletions reach a table at its next refresh, not before; a refresh
    // that finds nothing changed keeps the current row as it is.
    void othersChangesSeenAtTheNextRefresh()
    {
        TestDatabase db;
        addFourPatients(db);
        db.addPatient(u"ERNESTO"_s);
        Table table(db.connection(), u"patients"_s, u"Klvid"_s);
        table.setIndexFieldNames(u"NOME"_s);
        table.open();
        QVERIFY(table.locate(u"NOME"_s, u"CARLOS"_s));
        QCOMPARE(table.recordCount(), 5);
        // MORADA starts empty for CARLOS, so the later update shows only if the row is read again.
        QCOMPARE(table.fieldByName(u"MORADA"_s).asString(), QString());

        // A refresh with nothing changed keeps CARLOS current at record 3.
        table.refresh();
        QCOMPARE(table.fieldByName(u"NOME"_s).asString(), u"CARLOS"_s);
        QCOMPARE(table.recNo(), 3);

        auto other = otherConnection(db.location());
        other->execute(u"insert into Klvid (NOME) values ('ABEL')"_s);
        other->execute(u"update Klvid set MORADA = 'RUA NOVA' where NOME = 'CARLOS'"_s);
        other->execute(u"delete from Klvid where NOME = 'ERNESTO'"_s);
        // Until the refresh the table still shows the old count, MORADA and position, although the
        // other connection has already written.
        QCOMPARE(table.recordCount(), 5);
        QCOMPARE(table.fieldByName(u"MORADA"_s).asString(), QString());
        QCOMPARE(table.recNo(), 3);

        // ABEL in and ERNESTO out leave the count at 5, yet CARLOS moves from record 3 to 4
        // because ABEL sorts before it, so the count alone does not reveal the change.
        table.refresh();
        QCOMPARE(table.recordCount(), 5);
        QCOMPARE(table.recNo(), 4);
        QCOMPARE(table.fieldByName(u"MORADA"_s).asString(), u"RUA NOVA"_s);
        QCOMPARE(columnTexts(table, u"NOME"_s),
                 (QStringList{u"ABEL"_s, u"ANA"_s, u"BEATRIZ"_s, u"CARLOS"_s, u"DANIEL"_s}));
    }

    // What this connection writes is seen at once: by the table that wrote it, and by another view of
    // the same table at its refresh.
    void ownWritesSeenAtOnce()
    {
        // table follows NF order and view follows name order over the same Klvid rows and the same
        // connection.
        TestDatabase db;
        addFourPatients(db);
        Table table(db.connection(), u"patients"_s, u"Klvid"_s);
        table.setIndexFieldNames(u"NF"_s);
        table.open();
        Table view(db.connection(), u"patientList"_s, u"Klvid"_s);
        view.setIndexFieldNames(u"NOME"_s);
        view.open();
        QCOMPARE(view.recordCount(), 4);

        // After post the new row stays current, as record 5 of 5 in NF order.
        table.append();
        table.fieldByName(u"NOME"_s).setAsString(u"AARÃO"_s);
        table.post();
        QCOMPARE(table.recordCount(), 5);
        QCOMPARE(table.recNo(), 5);
        QCOMPARE(table.fieldByName(u"NOME"_s).asString(), u"AARÃO"_s);
        // first() in NF order is CARLOS, so the MORADA edit lands on the row that view later
        // finds.
        table.first();
        table.edit();
        table.fieldByName(u"MORADA"_s).setAsString(u"LARGO"_s);
        table.post();

        // view sees both writes at its own refresh; AARÃO sorts before ANA because "AA" precedes
        // "AN".
        view.refresh();
        QCOMPARE(view.recordCount(), 5);
        QCOMPARE(columnTexts(view, u"NOME"_s),
                 (QStringList{u"AARÃO"_s, u"ANA"_s, u"BEATRIZ"_s, u"CARLOS"_s, u"DANIEL"_s}));
        QVERIFY(view.locate(u"NOME"_s, u"CARLOS"_s));
        QCOMPARE(view.fieldByName(u"MORADA"_s).asString(), u"LARGO"_s);
    }

    // Rows appended to a table never counted (the audit log) take their place when it is asked for.
    void appendedRowsTakeTheirPlaceWhenAskedFor()
    {
        TestDatabase db;
        addFourPatients(db);
        // Opened with no order, so rows follow the key, which for Klvid matches NF; each posted
        // row stays current.
        Table table(db.connection(), u"auditLog"_s, u"Klvid"_s);
        table.open();
        for (const QString& name : {u"ERNESTO"_s, u"FILIPA"_s}) {
            table.append();
            table.fieldByName(u"NOME"_s).setAsString(name);
            table.post();
            QCOMPARE(table.fieldByName(u"NOME"_s).asString(), name);
        }
        // Two rows appended to four give six, and FILIPA, posted last, is record 6.
        QCOMPARE(table.recNo(), 6);
        QCOMPARE(table.recordCount(), 6);
        table.prior();
        QCOMPARE(table.fieldByName(u"NOME"_s).asString(), u"ERNESTO"_s);
        table.last();
        // An append begun from the last row reports insertionRow 6 with six rows present; cancel
        // drops the pending row and FILIPA is current again.
        table.append();
        QCOMPARE(table.insertionRow(), 6);
        table.cancel();
        QCOMPARE(table.fieldByName(u"NOME"_s).asString(), u"FILIPA"_s);
    }

    // Pages in name order continue after the last name seen: names equal but for case or accents,
    // in more rows than one page holds, come in the order the database gives, both ways, and far rows
    // read by place agree with it.
    void nameOrderWalkWithNamesEqualUpToCaseAndAccents()
    {
        // Eight spellings differing only by case or accent cycle over 1500 rows, 187 or 188 each,
        // so long runs of near-equal names must follow the database's own ordering rules.
        TestDatabase db;
        const QStringList names{u"ANA"_s, u"ana"_s,    u"ÁNA"_s,    u"ána"_s,
                                u"Ana"_s, u"ÁLVARO"_s, u"ALVARO"_s, u"álvaro"_s};
        // The 1700 inserts run in one transaction, committed before any table reads them.
        db.connection().startTransaction();
        for (int i = 0; i < 1500; ++i)
            db.connection().execute(u"insert into Klvid (NOME) values (?)"_s, {names[i % names.size()]});
        // Treatments of one patient, some without a tooth: empty values come first in the order.
        for (int i = 0; i < 200; ++i)
            db.connection().execute(u"insert into BDTR (NFTR, DENTE, DATA) values (1, ?, ?)"_s,
                                    {i % 3 ? QVariant(QString::number(11 + i % 5)) : QVariant(),
                                     QDateTime(QDate(2024, 1, 1 + i % 7), QTime(9, 0))});
        db.connection().commit();
        QStringList expected;
        // The expected order comes from the database itself, sorting by NOME with ties broken by
        // NF, so the test states no collation of its own; each entry is "NF NOME".
        for (const QVariantList& row : db.connection().select(u"select NF, NOME from Klvid order by NOME, NF"_s))
            expected << row.value(0).toString() + u' ' + row.value(1).toString();

        Table table(db.connection(), u"patients"_s, u"Klvid"_s);
        table.setIndexFieldNames(u"NOME"_s);
        table.open();
        auto current = [&] {
            return table.fieldByName(u"NF"_s).asString() + u' ' + table.fieldByName(u"NOME"_s).asString();
        };
        QStringList forwards;
        for (table.first(); !table.eof(); table.next())
            forwards << current();
        QCOMPARE(forwards, expected);
        QStringList backwards;
        // Prepending while walking backwards rebuilds the forward order, so one expected list
        // checks both directions.
        for (table.last(); !table.bof(); table.prior())
            backwards.prepend(current());
        QCOMPARE(backwards, expected);
        // valueAt takes a 0-based row index; rows at both ends and scattered in the middle, read
        // out of order, must match expected at the same index.
        for (const int row : {1499, 3, 777, 64, 63, 1200, 0}) {
            const engine::Field& nf = table.fieldByName(u"NF"_s);
            QCOMPARE(table.valueAt(row, nf).toString(), expected[row].section(u' ', 0, 0));
        }
        // setRecNo counts from 1 while expected and valueAt count from 0, so record 1000 is
        // expected[999].
        table.setRecNo(1000);
        QCOMPARE(current(), expected[999]);
        // next() from a row reached by position continues in the same order, giving
        // expected[1000].
        table.next();
        QCOMPARE(current(), expected[1000]);

        // The first name in the order beginning with the prefix, accented capitals included.
        QVERIFY(table.locate(u"NOME"_s, u"álv"_s, engine::CaseInsensitive | engine::PartialKey));
        QCOMPARE(table.fieldByName(u"NOME"_s).asString(), u"ÁLVARO"_s);
        // The row found must be the earliest ÁLVARO row of the expected order, not just any row
        // spelled ÁLVARO.
        QCOMPARE(current(), expected[expected.indexOf(QRegularExpression(u"^\\d+ ÁLVARO$"_s))]);
        // Without PartialKey the search lands on a row spelled ÁNA, not on the unaccented ANA.
        QVERIFY(table.locate(u"NOME"_s, u"ÁNA"_s, engine::CaseInsensitive));
        QCOMPARE(table.fieldByName(u"NOME"_s).asString(), u"ÁNA"_s);

        QStringList treatments;
        // rowIdColumn names the backend's row identifier column; as the last sort key it makes the
        // order total, since the 133 treatments with a tooth share only 5 teeth and 7 dates, so
        // many rows tie on NFTR, DENTE and DATA.
        const QString rowId = db.connection().backend().rowIdColumn();
        for (const QVariantList& row :
             db.connection().select(u"select %1 from BDTR order by NFTR, DENTE, DATA, %1"_s.arg(rowId)))
            treatments << row.value(0).toString();
        Table bdtr(db.connection(), u"treatments"_s, u"BDTR"_s);
        bdtr.setIndexFieldNames(u"NFTR;DENTE;DATA"_s);
        bdtr.open();
        QStringList walked;
        // Walking by currentRowId means rows equal in all three order fields must still come in
        // row-id order, the tie-break the SQL above uses.
        for (bdtr.first(); !bdtr.eof(); bdtr.next())
            walked << QString::number(bdtr.currentRowId());
        QCOMPARE(walked, treatments);
    }

    // Changing the order on an empty table keeps it empty with eof() true and recNo 0; after one
    // append, switching to an index keeps that row.
    void orderChangeOnEmptyTable()
    {
        TestDatabase db;
        Table table(db.connection(), u"patients"_s, u"Klvid"_s);
        table.setIndexFieldNames(u"NF"_s);
        table.open();
        table.setIndexFieldNames(u"NOME"_s);
        QVERIFY(table.isEmpty());
        QVERIFY(table.eof());
        QCOMPARE(table.recNo(), 0);
        table.append();
        table.fieldByName(u"NOME"_s).setAsString(u"ANA"_s);
        table.post();
        table.setIndexName(u"KLVIDEX_NO"_s);
        QCOMPARE(table.recordCount(), 1);
        QCOMPARE(table.fieldByName(u"NOME"_s).asString(), u"ANA"_s);
    }

    // findKey matches its values against the current order's fields, first value to first field.
    void findKey_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QVariantList>("key");
        QTest::addColumn<QString>("expected"); // the name made current; empty: not found
        QTest::newRow("number") << u"NF"_s << QVariantList{3} << u"BEATRIZ"_s;
        // Digits given as text are converted for the numeric NF field.
        QTest::newRow("number as text") << u"NF"_s << QVariantList{u"4"_s} << u"DANIEL"_s;
        QTest::newRow("missing number") << u"NF"_s << QVariantList{99} << QString();
        QTest::newRow("name") << u"NOME"_s << QVariantList{u"CARLOS"_s} << u"CARLOS"_s;
        // Whole values are compared, so "CARL" does not find CARLOS.
        QTest::newRow("name, not a prefix") << u"NOME"_s << QVariantList{u"CARL"_s} << QString();
    }

    void findKey()
    {
        QFETCH(QString, order);
        QFETCH(QVariantList, key);
        QFETCH(QString, expected);
        TestDatabase db;
        addFourPatients(db);
        Table table(db.connection(), u"patients"_s, u"Klvid"_s);
        table.setIndexFieldNames(order);
        table.open();
        // DANIEL is last in both NF and name order, so a failed search must leave DANIEL current
        // whichever order the row uses.
        table.last();
        const QString before = table.fieldByName(u"NOME"_s).asString();
        QCOMPARE(table.findKey(key), !expected.isEmpty());
        QCOMPARE(table.fieldByName(u"NOME"_s).asString(), expected.isEmpty() ? before : expected);
    }

    // Text that cannot be read as a number for NF raises an error naming the text, not a false
    // result, and ANA, record 2 by NF, stays current.
    void findKeyWithTextThatIsNotANumberIsRefused()
    {
        TestDatabase db;
        addFourPatients(db);
        Table table(db.connection(), u"patients"_s, u"Klvid"_s);
        table.setIndexFieldNames(u"NF"_s);
        table.open();
        table.setRecNo(2);
        const QString message = engineErrorOf([&] { table.findKey({u"12a"_s}); });
        QVERIFY2(message.contains(u"12a"_s), qPrintable(message));
        QCOMPARE(table.fieldByName(u"NOME"_s).asString(), u"ANA"_s);
    }

    // A key with fewer values than the order has fields matches on the leading fields only,
    // landing on the first match in the order.
    void findKeyOnCompositeOrder()
    {
        TestDatabase db;
        addFourPatients(db);
        db.addTreatment(1, u"18"_s, u"B"_s, QDateTime(QDate(2024, 1, 1), QTime(10, 0)));
        db.addTreatment(1, u"11"_s, u"C"_s, QDateTime(QDate(2024, 1, 2), QTime(9, 0)));
        db.addTreatment(1, u"11"_s, u"D"_s, QDateTime(QDate(2023, 12, 31), QTime(23, 0)));
        Table table(db.connection(), u"treatments"_s, u"BDTR"_s);
        table.setIndexFieldNames(u"NFTR;DENTE;DATA"_s);
        table.open();
        QVERIFY(table.findKey({1, u"18"_s}));
        QCOMPARE(table.fieldByName(u"TRATAMENTO"_s).asString(), u"B"_s);
        QVERIFY(table.findKey({1, u"11"_s})); // the first of two in the order
        // D's date, 2023-12-31, sorts before C's 2024-01-02, so D comes first of the two.
        QCOMPARE(table.fieldByName(u"TRATAMENTO"_s).asString(), u"D"_s);
        QVERIFY(table.findKey({1, u"11"_s, QDateTime(QDate(2024, 1, 2), QTime(9, 0))}));
        QCOMPARE(table.fieldByName(u"TRATAMENTO"_s).asString(), u"C"_s);
        // The full date-time must match; 00:00 is not 09:00, so nothing is found and C stays
        // current.
        QVERIFY(!table.findKey({1, u"11"_s, QDateTime(QDate(2024, 1, 2), QTime(0, 0))}));
        QCOMPARE(table.fieldByName(u"TRATAMENTO"_s).asString(), u"C"_s);
    }

    // With PartialKey and CaseInsensitive, locate takes the first row in the current order whose
    // name starts with the text: by NF, MARIA, added first, beats MANUEL; by name, MANUEL comes
    // first.
    void locatePrefixIgnoringCase_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // empty: not found
        QTest::newRow("first in number order") << u"NF"_s << u"MA"_s << u"MARIA"_s;
        QTest::newRow("first in name order") << u"NOME"_s << u"MA"_s << u"MANUEL"_s;
        QTest::newRow("lower case") << u"NOME"_s << u"ma"_s << u"MANUEL"_s;
        QTest::newRow("mixed case, longer") << u"NOME"_s << u"Mari"_s << u"MARIA"_s;
        QTest::newRow("whole name") << u"NOME"_s << u"ana maria"_s << u"ANA MARIA"_s;
        QTest::newRow("accented, lower case") << u"NOME"_s << u"âng"_s << u"ÂNGELA"_s;
        // "ARIA" occurs inside MARIA and ANA MARIA but begins neither, so nothing matches.
        QTest::newRow("contained further in does not count") << u"NOME"_s << u"ARIA"_s << QString();
        QTest::newRow("wildcard percent is plain text") << u"NOME"_s << u"%"_s << QString();
        // As LIKE patterns "%" would match every name and "A_A" would match ANA MARIA; compared as
        // plain text, neither finds a row.
        QTest::newRow("wildcard underscore is plain text") << u"NOME"_s << u"A_A"_s << QString();
        QTest::newRow("no match") << u"NOME"_s << u"X"_s << QString();
    }

    void locatePrefixIgnoringCase()
    {
        QFETCH(QString, order);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        TestDatabase db;
        for (const QString& name : {u"MARIA"_s, u"MANUEL"_s, u"ANA MARIA"_s, u"ÂNGELA"_s, u"ZEFERINO"_s})
            db.addPatient(name);
        Table table(db.connection(), u"patientList"_s, u"Klvid"_s);
        table.setIndexFieldNames(order);
        table.open();
        // ZEFERINO is made current first, so a failed search is seen to leave ZEFERINO, a name no
        // data row expects.
        QVERIFY(table.locate(u"NOME"_s, u"zeferino"_s, engine::CaseInsensitive));
        const bool found = table.locate(u"NOME"_s, text, engine::CaseInsensitive | engine::PartialKey);
        QCOMPARE(found, !expected.isEmpty());
        QCOMPARE(table.fieldByName(u"NOME"_s).asString(), found ? expected : u"ZEFERINO"_s);
    }

    // locate searches NF although the order is the name index; a miss on 40 leaves DANIEL current.
    void locateByNumber()
    {
        TestDatabase db;
        addFourPatients(db);
        Table table(db.connection(), u"patientList"_s, u"Klvid"_s);
        table.setIndexName(u"KLVIDEX_NO"_s);
        table.open();
        QVERIFY(table.locate(u"NF"_s, 4));
        QCOMPARE(table.fieldByName(u"NOME"_s).asString(), u"DANIEL"_s);
        QVERIFY(!table.locate(u"NF"_s, 40));
        QCOMPARE(table.fieldByName(u"NOME"_s).asString(), u"DANIEL"_s);
    }

    // gotoCurrent moves one view to the row current in another view of the same table; pesq opens
    // Klvid under the spelling KLVID.DB.
    void gotoCurrentBetweenViews()
    {
        TestDatabase db;
        addFourPatients(db);
        Table table1(db.connection(), u"patients"_s, u"Klvid"_s);
        table1.setIndexFieldNames(u"NF"_s);
        table1.open();
        Table pesq(db.connection(), u"patientList"_s, u"KLVID.DB"_s);
        pesq.setIndexName(u"KLVIDEX_NO"_s);
        pesq.open();
        QVERIFY(pesq.locate(u"NOME"_s, u"bea"_s, engine::CaseInsensitive | engine::PartialKey));

        // BEATRIZ, found in pesq's name order, is record 3 in table1's NF order.
        QVERIFY(table1.gotoCurrent(pesq));
        QCOMPARE(table1.fieldByName(u"NOME"_s).asString(), u"BEATRIZ"_s);
        QCOMPARE(table1.recNo(), 3);

        // A row the other view cannot show: no move.
        table1.setFilter(u"NF = 1"_s);
        // The filter leaves only CARLOS in table1, so BEATRIZ cannot be reached; gotoCurrent
        // returns false and CARLOS stays current.
        table1.setFiltered(true);
        QVERIFY(!table1.gotoCurrent(pesq));
        QCOMPARE(table1.fieldByName(u"NOME"_s).asString(), u"CARLOS"_s);

        Table other(db.connection(), u"treatments"_s, u"BDTR"_s);
        other.open();
        // For views of different tables gotoCurrent raises an error instead of returning false.
        QVERIFY(!engineErrorOf([&] { table1.gotoCurrent(other); }).isEmpty());
    }

    // Columns are read as they are first used; a column first read on another row (a grid) must
    // still be read for the current row.
    void columnFirstReadOnAnotherRow()
    {
        TestDatabase db;
        addFourPatients(db);
        Table table(db.connection(), u"patients"_s, u"Klvid"_s);
        table.open();
        // In key order row 0 is CARLOS, while the current row after last() is DANIEL.
        table.last();
        const engine::Field& name = table.fieldByName(u"NOME"_s);
        const QVariant first = table.valueAt(0, name);
        QVERIFY(!first.isNull());
        QVERIFY(!name.asString().isEmpty());
        QVERIFY(name.asString() != first.toString());
    }

    // Each row writes one value into the single patient's row; refused rows expect an error and no
    // stored text.
    void writeTypedValues_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected"); // the text read back; empty with refused
        QTest::addColumn<bool>("refused");
        // NOME holds 50 characters; 60 A's are cut to 50, not refused.
        QTest::newRow("text cut to its size") << u"NOME"_s << QVariant(QString(60, u'A')) << QString(50, u'A') << false;
        QTest::newRow("text(1) cut") << u"SEXO"_s << QVariant(u"FF"_s) << u"F"_s << false;
        // IDADE holds 16-bit integers, -32768 to 32767; values outside, letters and fractions such
        // as 3.5 are refused, not rounded or cut.
        QTest::newRow("int16 largest") << u"IDADE"_s << QVariant(32767) << u"32767"_s << false;
        QTest::newRow("int16 too large") << u"IDADE"_s << QVariant(40000) << QString() << true;
        QTest::newRow("int16 too small") << u"IDADE"_s << QVariant(-40000) << QString() << true;
        QTest::newRow("int16 from text") << u"IDADE"_s << QVariant(u"42"_s) << u"42"_s << false;
        QTest::newRow("int16 from text out of range") << u"IDADE"_s << QVariant(u"40000"_s) << QString() << true;
        QTest::newRow("int16 from letters") << u"IDADE"_s << QVariant(u"abc"_s) << QString() << true;
        QTest::newRow("int16 from a fraction") << u"IDADE"_s << QVariant(3.5) << QString() << true;
        // Under the Portuguese locale "05/03/24" is read day first, 5 March 2024, and read back as
        // 05/03/2024.
        QTest::newRow("date-time from regional short date")
            << u"DNASC"_s << QVariant(u"05/03/24"_s) << u"05/03/2024"_s << false;
        QTest::newRow("date-time from dd-mm-yyyy")
            << u"DNASC"_s << QVariant(u"05-03-1960"_s) << u"05/03/1960"_s << false;
        // 31 February does not exist, so the text is refused rather than rolled into March.
        QTest::newRow("date-time from nonsense") << u"DNASC"_s << QVariant(u"31-02-2024"_s) << QString() << true;
        // Empty text written to a number stores null, which reads back as empty text.
        QTest::newRow("empty text to a number is null") << u"IDADE"_s << QVariant(u""_s) << QString() << false;
    }

    // Refused values are checked on the edit buffer; accepted ones are posted and read through a
    // second Table, so the stored value, not the buffer, is compared.
    void writeTypedValues()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        QFETCH(bool, refused);
        TestDatabase db;
        // The patient starts with IDADE 7, SEXO M and a birth date, so each tested field already
        // holds a value a refusal must leave unchanged.
        const int nf = db.addPatient(
            u"ANA"_s, {{u"IDADE"_s, 7}, {u"SEXO"_s, u"M"_s}, {u"DNASC"_s, QDateTime(QDate(2000, 1, 2), QTime(0, 0))}});
        Table table(db.connection(), u"patients"_s, u"Klvid"_s);
        table.open();
        table.edit();
        engine::Field& f = table.fieldByName(field);
        const QVariant before = f.value();
        const QString message = engineErrorOf([&] { f.setValue(value); });
        QCOMPARE(!message.isEmpty(), refused);
        if (refused) {
            QVERIFY2(message.contains(field), qPrintable(message));
            QCOMPARE(f.value(), before); // nothing written, no wrap
            // A refusal keeps the table in Edit, so the edit can go on or be cancelled.
            QCOMPARE(table.state(), engine::DatasetState::Edit);
            return;
        }
        table.post();
        Table reread(db.connection(), u"T2"_s, u"Klvid"_s);
        reread.open();
        // The row is found by the file number addPatient returned.
        QVERIFY(reread.findKey({nf}));
        QCOMPARE(reread.fieldByName(field).asString(), expected);
    }

    // NFTR is refused at 40000 like IDADE, and the field stays null in the fresh append.
    void int16OutOfRangeInTreatmentNumber()
    {
        TestDatabase db;
        Table table(db.connection(), u"treatments"_s, u"BDTR"_s);
        table.open();
        table.append();
        const QString message = engineErrorOf([&] { table.fieldByName(u"NFTR"_s).setAsInteger(40000); });
        QVERIFY2(message.contains(u"NFTR"_s), qPrintable(message));
        QVERIFY(table.fieldByName(u"NFTR"_s).isNull());
        // CC takes larger integers: 3000000000 is refused while 16777215 is stored and read back
        // unchanged.
        QVERIFY(!engineErrorOf([&] { table.fieldByName(u"CC"_s).setAsInteger(qint64(3000000000)); }).isEmpty());
        table.fieldByName(u"CC"_s).setAsInteger(16777215);
        QCOMPARE(table.fieldByName(u"CC"_s).asInteger(), 16777215);
    }

    // Null fields read as empty text, 0, 0.0 or an invalid date-time; isNull tells a null IDADE
    // from a stored 0.
    void nullsReadAsEmptyOrZero()
    {
        TestDatabase db;
        db.addPatient(u"ANA"_s);
        db.addTreatment(1, u"11"_s, u"X"_s);
        Table patients(db.connection(), u"patients"_s, u"Klvid"_s);
        patients.open();
        QCOMPARE(patients.fieldByName(u"MORADA"_s).asString(), QString());
        QCOMPARE(patients.fieldByName(u"IDADE"_s).asInteger(), 0);
        QVERIFY(patients.fieldByName(u"IDADE"_s).isNull());
        QCOMPARE(patients.fieldByName(u"IDADE"_s).asString(), QString());
        QVERIFY(!patients.fieldByName(u"DNASC"_s).asDateTime().isValid());
        QCOMPARE(patients.fieldByName(u"OUTROS"_s).asString(), QString());
        Table treatments(db.connection(), u"treatments"_s, u"BDTR"_s);
        treatments.open();
        // honor was not given to addTreatment and reads as 0.0 and as empty text, not "0".
        QCOMPARE(treatments.fieldByName(u"honor"_s).asFloat(), 0.0);
        QCOMPARE(treatments.fieldByName(u"honor"_s).asString(), QString());
    }

    // Booleans read as the text True or False; field names are found regardless of case, as
    // "Activo" and "ACTIVO" name the same field.
    void booleansReadAsTrueAndFalse()
    {
        TestDatabase db;
        db.addDoctor(u"DR. ACTIVO"_s, u"a"_s, true);
        db.addDoctor(u"DR. INACTIVO"_s, u"b"_s, false);
        Table doctors(db.connection(), u"doctors"_s, u"MEDICO"_s);
        doctors.open();
        QCOMPARE(doctors.fieldByName(u"Activo"_s).asString(), u"True"_s);
        QVERIFY(doctors.fieldByName(u"ACTIVO"_s).asBoolean());
        doctors.next();
        QCOMPARE(doctors.fieldByName(u"ACTIVO"_s).asString(), u"False"_s);
        doctors.edit();
        // The text "True" is accepted for a boolean field and reads back as True after post.
        doctors.fieldByName(u"ACTIVO"_s).setAsString(u"True"_s);
        doctors.post();
        QCOMPARE(doctors.fieldByName(u"ACTIVO"_s).asString(), u"True"_s);
    }

    // honor is written as text with a decimal comma, parsed under the Portuguese locale, and read
    // back both as 12.5 and as the same text.
    void floatsAndPicturesRoundTrip()
    {
        TestDatabase db;
        db.addPatient(u"ANA"_s);
        Table treatments(db.connection(), u"treatments"_s, u"BDTR"_s);
        treatments.open();
        treatments.append();
        treatments.fieldByName(u"NFTR"_s).setAsInteger(1);
        treatments.fieldByName(u"honor"_s).setAsString(u"12,5"_s); // regional decimal comma
        treatments.post();
        QCOMPARE(treatments.fieldByName(u"honor"_s).asFloat(), 12.5);
        QCOMPARE(treatments.fieldByName(u"honor"_s).asString(), u"12,5"_s);

        // A zero byte sits between the 5000-byte run and "end", so the whole value must survive,
        // not only the part before it; each row appends its own digit to tell the two pictures
        // apart.
        const QByteArray picture = QByteArray("BM") + QByteArray(5000, '\x7f') + QByteArray(1, '\0') + "end";
        Table xrays(db.connection(), u"radiographs"_s, u"RAIOX.DB"_s);
        xrays.open();
        for (int i = 1; i <= 2; ++i) {
            xrays.append();
            xrays.fieldByName(u"NFRX"_s).setAsInteger(1);
            xrays.fieldByName(u"NUMIMG"_s).setAsInteger(i);
            xrays.fieldByName(u"IMAGEM"_s).setValue(picture + QByteArray::number(i));
            // 13 characters of text and 400 'ç', 413 characters in all, counted as characters
            // after reopening.
            xrays.fieldByName(u"NOTAS"_s).setAsString(u"Notas longas "_s + QString(400, u'ç'));
            xrays.post();
        }
        // Closing and reopening makes every value below a fresh read from the database.
        xrays.close();
        xrays.open();
        QCOMPARE(xrays.fieldByName(u"IMAGEM"_s).asBytes(), picture + "1");
        // valueAt reads row 1, the second picture, while row 0 stays current.
        QCOMPARE(xrays.valueAt(1, xrays.fieldByName(u"IMAGEM"_s)).toByteArray(), picture + "2");
        QCOMPARE(xrays.fieldByName(u"NOTAS"_s).asString().size(), 413);
        // Editing another field keeps the picture.
        xrays.edit();
        xrays.fieldByName(u"NUMIMG"_s).setAsInteger(9);
        xrays.post();
        QCOMPARE(xrays.fieldByName(u"IMAGEM"_s).asBytes(), picture + "1");
    }
};

// Runs the slots under a Qt application object without a GUI.
QTEST_GUILESS_MAIN(EngineCursorTest)
#include "test_engine_cursor.moc"
