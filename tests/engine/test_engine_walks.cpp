// Filtered and linked walks held against plain SQL on the same rows, row by row: filters of one to
// three conditions on text, number and date fields, in several orders, with and without a master,
// walked forward, backward, from the end and from a row located in the middle, on tables that end
// before, on and well past the cursor's page boundaries.
#include "engine/Table.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;
using engine::Table;

namespace {

const QStringList Names{u"ALICE"_s, u"ANA"_s,    u"ANTONIO"_s, u"BEATRIZ"_s, u"BRUNO"_s, u"CARLA"_s, u"DUARTE"_s,
                        u"EVA"_s,   u"FILIPE"_s, u"JOANA"_s,   u"LUIS"_s,    u"MARIA"_s, u"NUNO"_s,  u"ZACARIAS"_s};
const QDateTime Start(QDate(2019, 1, 1), QTime(9, 0));

// Patients numbered 1..size in insertion order, names, ages and first visits repeating in different
// cycles (with empty ages and visits among them); treatments: `size` for patient 1 interleaved with a
// third as many for patient 2, each stamped with a distinct, growing DATAI.
void fill(TestDatabase& db, int size)
{
    engine::Connection& connection = db.connection();
    connection.backend().begin();
    for (int i = 0; i < size; ++i) {
        QVariantMap patient{{u"SEXO"_s, i % 3 == 0 ? u"M"_s : u"F"_s}};
        if (i % 7 != 3)
            patient.insert(u"IDADE"_s, (i * 37) % 95);
        if (i % 5 != 2)
            patient.insert(u"D1CONS"_s, Start.addDays((i * 53) % 1800));
        db.addPatient(Names[(i * 5) % Names.size()] + u' ' + QString::number(i % 11), patient);
    }
    int stamp = 0;
    for (int i = 0; i < size; ++i) {
        for (int nf : {1, 2}) {
            if (nf == 2 && i % 3 != 0)
                continue;
            QVariantMap fields{{u"CF"_s, i % 4}, {u"DATAI"_s, Start.addSecs(++stamp)}};
            const QDateTime date = i % 6 == 5 ? QDateTime() : Start.addDays((i * 29) % 900);
            db.addTreatment(nf, QString::number(11 + i % 8), Names[(i * 3) % Names.size()], date, 0, fields);
        }
    }
    connection.backend().commit();
}

// One dataset to walk: its table, filter, order and link, the same selection in plain SQL, and the
// column that names each row.
struct Walk {
    QString table;
    QString filter;
    QString order;       // field names separated by ';'
    bool linked = false; // treatments of the patient 1 only
    QString sqlCondition;
    QVariantList sqlValues;
    QString identity;
};

QString sqlOrder(const QString& order, const QString& identity)
{
    return QString(order).replace(u';', u", "_s) + u", "_s + identity;
}

// The identities of the rows the walk must give, in order, read by plain SQL.
QVariantList expected(TestDatabase& db, const Walk& walk)
{
    QStringList conditions;
    if (walk.linked)
        conditions << u"NFTR = 1"_s;
    if (!walk.sqlCondition.isEmpty())
        conditions << u'(' + walk.sqlCondition + u')';
    QString sql = u"select %1 from %2"_s.arg(walk.identity, walk.table);
    if (!conditions.isEmpty())
        sql += u" where "_s + conditions.join(u" and "_s);
    sql += u" order by "_s + sqlOrder(walk.order, walk.identity);
    QVariantList ids;
    for (const QVariantList& row : db.connection().select(sql, walk.sqlValues))
        ids << row.value(0);
    return ids;
}

// The walked dataset, opened fresh, with the patient table it follows when linked.
struct Opened {
    std::unique_ptr<Table> patients;
    std::unique_ptr<Table> table;
};

Opened open(TestDatabase& db, const Walk& walk)
{
    Opened opened;
    opened.table = std::make_unique<Table>(db.connection(), u"Walked"_s, walk.table);
    if (walk.linked) {
        opened.patients = std::make_unique<Table>(db.connection(), u"Patients"_s, u"Klvid"_s);
        opened.patients->open();
        opened.table->setMasterSource(opened.patients.get(), u"NF"_s, u"NFTR"_s);
    }
    opened.table->setIndexFieldNames(walk.order);
    if (!walk.filter.isEmpty()) {
        opened.table->setFilter(walk.filter);
        opened.table->setFiltered(true);
    }
    opened.table->open();
    return opened;
}

QString identityOf(Table& table, const Walk& walk)
{
    return table.fieldByName(walk.identity).value().toString();
}

QStringList forward(Table& table, const Walk& walk)
{
    QStringList ids;
    for (table.first(); !table.eof(); table.next())
        ids << identityOf(table, walk);
    return ids;
}

// From the current row back to the first; returned in the dataset's order.
QStringList backwardFromCurrent(Table& table, const Walk& walk)
{
    QStringList ids;
    if (table.isEmpty())
        return ids;
    while (!table.bof()) {
        ids.prepend(identityOf(table, walk));
        table.prior();
    }
    return ids;
}

// From the current row on to the last.
QStringList forwardFromCurrent(Table& table, const Walk& walk)
{
    QStringList ids;
    if (table.isEmpty())
        return ids;
    while (!table.eof()) {
        ids << identityOf(table, walk);
        table.next();
    }
    return ids;
}

QList<Walk> walks()
{
    const QVariant from2020 = QDateTime(QDate(2020, 1, 1), QTime());
    const QVariant before2022 = QDateTime(QDate(2022, 1, 1), QTime());
    const QVariant fromJune2019 = QDateTime(QDate(2019, 6, 1), QTime());
    QList<Walk> list;
    const auto patients = [&](const QString& filter, const QString& sql, const QVariantList& values) {
        for (const QString& order : {u"NOME"_s, u"NF"_s, u"IDADE"_s, u"D1CONS;NOME"_s})
            list.append({u"Klvid"_s, filter, order, false, sql, values, u"NF"_s});
    };
    patients({}, {}, {});
    patients(u"IDADE >= 30 and IDADE <= 40"_s, u"IDADE >= 30 and IDADE <= 40"_s, {});
    patients(u"D1CONS >= 01-01-2020"_s, u"D1CONS >= :d"_s, {from2020});
    patients(u"NOME >= 'A' AND NOME <= 'B'"_s, u"NOME >= 'A' and NOME <= 'B'"_s, {});
    patients(u"SEXO >= 'F' AND SEXO <= 'F'"_s, u"SEXO = 'F'"_s, {});
    patients(u"SEXO = 'F' and IDADE >= 20 and D1CONS < 01-01-2022"_s, u"SEXO = 'F' and IDADE >= 20 and D1CONS < :d"_s,
             {before2022});
    patients(u"IDADE < 10 or IDADE > 90 or NOME = 'EVA 3'"_s, u"IDADE < 10 or IDADE > 90 or NOME = 'EVA 3'"_s, {});
    const auto treatments = [&](const QString& filter, const QString& sql, const QVariantList& values) {
        for (const QString& order : {u"NFTR;DENTE;DATA"_s, u"TRATAMENTO"_s, u"CF;DATA"_s})
            for (const bool linked : {false, true})
                list.append({u"BDTR"_s, filter, order, linked, sql, values, u"DATAI"_s});
    };
    treatments({}, {}, {});
    treatments(u"CF = 1"_s, u"CF = 1"_s, {});
    treatments(u"CF >= 1 and TRATAMENTO >= 'C'"_s, u"CF >= 1 and TRATAMENTO >= 'C'"_s, {});
    treatments(u"DATA >= 01-06-2019 and CF <> 2 and DENTE >= '13'"_s, u"DATA >= :d and CF <> 2 and DENTE >= '13'"_s,
               {fromJune2019});
    return list;
}

} // namespace

class EngineWalksTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    int m_size = -1;

    TestDatabase& database(int size)
    {
        if (size != m_size) {
            m_db.reset();
            m_db = std::make_unique<TestDatabase>();
            fill(*m_db, size);
            m_size = size;
        }
        return *m_db;
    }

private slots:
    void walksMatchPlainSql_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("walk");
        const QList<Walk> list = walks();
        for (const int size : {0, 1, 63, 64, 65, 129, 5000}) {
            for (int i = 0; i < list.size(); ++i) {
                const Walk& w = list[i];
                const QString name = u"%1 rows, %2%3 by %4 where %5"_s.arg(size).arg(
                    w.table, w.linked ? u" of one patient"_s : QString(), w.order,
                    w.filter.isEmpty() ? u"-"_s : w.filter);
                QTest::newRow(name.toUtf8().constData()) << size << i;
            }
        }
    }

    void walksMatchPlainSql()
    {
        QFETCH(int, size);
        QFETCH(int, walk);
        const Walk w = walks()[walk];
        TestDatabase& db = database(size);
        const QVariantList values = expected(db, w);
        QStringList rows;
        for (const QVariant& value : values)
            rows << value.toString();

        {
            Opened forth = open(db, w);
            QCOMPARE(forward(*forth.table, w), rows);
            QCOMPARE(forth.table->recordCount(), rows.size());
            // Back over the same rows, partly from what the walk read.
            forth.table->last();
            QCOMPARE(backwardFromCurrent(*forth.table, w), rows);
        }
        {
            Opened back = open(db, w);
            back.table->last();
            QCOMPARE(backwardFromCurrent(*back.table, w), rows);
        }
        if (rows.isEmpty())
            return;
        const int middle = int(rows.size()) / 2;
        {
            // Located in the middle of a fresh dataset, then on to the end.
            Opened located = open(db, w);
            QVERIFY(located.table->locate(w.identity, values[middle]));
            QCOMPARE(identityOf(*located.table, w), rows[middle]);
            QCOMPARE(forwardFromCurrent(*located.table, w), rows.mid(middle));
        }
        {
            // Placed by number in the middle, then back to the start.
            Opened placed = open(db, w);
            placed.table->setRecNo(middle + 1);
            QCOMPARE(identityOf(*placed.table, w), rows[middle]);
            QCOMPARE(backwardFromCurrent(*placed.table, w), rows.mid(0, middle + 1));
        }
    }

    // The quick search's locate (a name begun in lower case) on a filtered table lands on the first
    // row that plain SQL finds with the same filter, in the table's order.
    void nameSearchOnFilteredPatients_data()
    {
        QTest::addColumn<int>("walk");
        QTest::addColumn<QString>("typed");
        const QList<Walk> list = walks();
        for (int i = 0; i < list.size(); ++i) {
            if (list[i].table != u"Klvid")
                continue;
            for (const QString& typed : {u"an"_s, u"Maria 1"_s, u"z"_s, u"eva 3"_s}) {
                const QString name = u"%1 by %2 where %3"_s.arg(typed, list[i].order,
                                                                list[i].filter.isEmpty() ? u"-"_s : list[i].filter);
                QTest::newRow(name.toUtf8().constData()) << i << typed;
            }
        }
    }

    void nameSearchOnFilteredPatients()
    {
        QFETCH(int, walk);
        QFETCH(QString, typed);
        Walk w = walks()[walk];
        TestDatabase& db = database(5000);
        const QString condition = u"NOME like '"_s + typed.toUpper() + u"%'"_s;
        w.sqlCondition = w.sqlCondition.isEmpty() ? condition : u'(' + w.sqlCondition + u") and "_s + condition;
        const QVariantList found = expected(db, w);
        Opened opened = open(db, w);
        QCOMPARE(opened.table->locate(u"NOME"_s, typed, engine::CaseInsensitive | engine::PartialKey),
                 !found.isEmpty());
        if (!found.isEmpty())
            QCOMPARE(identityOf(*opened.table, w), found.first().toString());
    }
};

QTEST_GUILESS_MAIN(EngineWalksTest)
#include "test_engine_walks.moc"
