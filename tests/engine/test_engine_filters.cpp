// Tests of the engine's filters: every form the system writes, and the refusals that leave the filter as it was.
#include "engine/EngineError.h"
#include "engine/Table.h"
#include "tests/engine/EngineTestUtil.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using engine::Table;

namespace {

// Builds a date-time from its parts, with hour and minute defaulting to zero, so at(2020, 1, 15)
// is midnight on that day.
QDateTime at(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

// Patients, treatments with view codes, doctors and tasks that each filter form picks from.
void fill(TestDatabase& db)
{
    // Adds one patient with file number, sex and age; D1CONS is set only for a valid date-time, so
    // the patient given QDateTime() has no first visit and no date range can pick him.
    const auto patient = [&](int nf, const QString& name, const QString& sex, int age, const QDateTime& firstVisit) {
        QVariantMap fields{{u"NF"_s, nf}, {u"SEXO"_s, sex}, {u"IDADE"_s, age}};
        if (firstVisit.isValid())
            fields.insert(u"D1CONS"_s, firstVisit);
        db.addPatient(name, fields);
    };
    // The first visits sit on the edges of 2020: BRUNO on 2019-12-31 and DIANA on 2021-01-01 fall
    // just outside it, CARLA lies on its last day at midnight, and CATARINA has a time of day
    // inside it.
    patient(1, u"ANA"_s, u"F"_s, 35, at(2020, 1, 15));
    // Ages 3 and 100 expose a text comparison: as text '3' lies between '20' and '40' and '100'
    // lies below '20', so comparing as text would wrongly take BRUNO.
    patient(2, u"BRUNO"_s, u"M"_s, 3, at(2019, 12, 31));
    patient(3, u"CARLA"_s, u"F"_s, 100, at(2020, 12, 31));
    patient(4, u"DIANA"_s, u"F"_s, 20, at(2021, 1, 1));
    patient(5, u"CATARINA"_s, u"F"_s, 40, at(2020, 6, 30, 10, 30));
    patient(6, u"ZACARIAS"_s, u"M"_s, 20, QDateTime());
    patient(12, u"LUIS"_s, u"M"_s, 50, at(2022, 2, 2));

    // Patient 1 has three treatments and patient 3 has two, each with its own CF code, so every CF
    // filter has a known subset and a master link can split that subset by patient.
    db.addTreatment(1, u"11"_s, u"T-CF0"_s, {}, 0, {{u"CF"_s, 0}});
    db.addTreatment(1, u"12"_s, u"T-CF3"_s, {}, 0, {{u"CF"_s, 3}});
    db.addTreatment(1, u"13"_s, u"T-CF2"_s, {}, 0, {{u"CF"_s, 2}});
    db.addTreatment(3, u"14"_s, u"C-CF3"_s, {}, 0, {{u"CF"_s, 3}});
    db.addTreatment(3, u"15"_s, u"C-CF1"_s, {}, 0, {{u"CF"_s, 1}});

    // Only DR. B is added inactive, so "Activo = 'True'" is expected to keep DR. A and DR. C.
    db.addDoctor(u"DR. A"_s, {}, true);
    db.addDoctor(u"DR. B"_s, {}, false);
    db.addDoctor(u"DR. C"_s, {}, true);

    // Inserts one task for a doctor code on a day, always at 09:00, straight into Tarefa.DB.
    const auto task = [&](int doctor, const QDate& day, const QString& subject) {
        db.insert(u"Tarefa.DB"_s,
                  {{u"Medico"_s, doctor}, {u"Dia"_s, day}, {u"Hora"_s, QTime(9, 0)}, {u"Assunto"_s, subject}});
    };
    // Doctor 2's tasks fall the year before, the day before, on 2024-03-05, in a later month and
    // the next year, and doctor 3 has a task on the same day, so "medico =2 and dia >= 05-03-2024"
    // keeps HOJE, ABRIL and PROXIMO ANO.
    task(2, QDate(2023, 12, 31), u"ANO PASSADO"_s);
    task(2, QDate(2024, 3, 4), u"ONTEM"_s);
    task(2, QDate(2024, 3, 5), u"HOJE"_s);
    task(2, QDate(2024, 4, 1), u"ABRIL"_s);
    task(2, QDate(2025, 1, 1), u"PROXIMO ANO"_s);
    task(3, QDate(2024, 3, 5), u"OUTRO MEDICO"_s);
}

// The column whose texts identify rows in each tested table; Klvid and MEDICO both fall back to
// NOME.
QString keyField(const QString& table)
{
    if (table == u"BDTR")
        return u"TRATAMENTO"_s;
    if (table == u"Tarefa.DB")
        return u"Assunto"_s;
    return u"NOME"_s;
}

} // namespace

class EngineFiltersTest : public QObject {
    Q_OBJECT
private slots:
    // The Portuguese (Portugal) default locale is what the short date built in forms_data and the
    // day-first date texts are written against.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal)); }

    void forms_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("expected");
        // Written by the default locale, so this filter uses exactly the short format that locale
        // produces.
        const QString shortDate = QLocale().toString(QDate(2024, 3, 5), QLocale::ShortFormat);
        const QStringList fromMarch5{u"HOJE"_s, u"ABRIL"_s, u"PROXIMO ANO"_s};
        QTest::newRow("active doctors") << u"MEDICO"_s << u"Activo = 'True'"_s << QStringList{u"DR. A"_s, u"DR. C"_s};
        QTest::newRow("one view") << u"BDTR"_s << u"CF = 3"_s << QStringList{u"T-CF3"_s, u"C-CF3"_s};
        QTest::newRow("one view or none")
            << u"BDTR"_s << u"CF = 3 or CF = 0"_s << QStringList{u"T-CF0"_s, u"T-CF3"_s, u"C-CF3"_s};
        QTest::newRow("no blank after equals") << u"BDTR"_s << u"CF =2"_s << QStringList{u"T-CF2"_s};
        QTest::newRow("patient number") << u"Klvid"_s << u"NF = 12"_s << QStringList{u"LUIS"_s};
        QTest::newRow("tasks from a short date")
            << u"Tarefa.DB"_s << u"medico =2 and dia >= "_s + shortDate << fromMarch5;
        QTest::newRow("tasks from dd-mm-yyyy") << u"Tarefa.DB"_s << u"medico =2 and dia >= 05-03-2024"_s << fromMarch5;
        QTest::newRow("tasks of the doctor") << u"Tarefa.DB"_s << u"medico =3"_s << QStringList{u"OUTRO MEDICO"_s};
        // SEXO between 'F' and 'F' acts as an equality, and DIANA is left out because 'DIANA'
        // sorts after the upper bound 'D'.
        QTest::newRow("text ranges") << u"Klvid"_s << u"NOME>='A' AND NOME<='D' AND SEXO>='F' AND SEXO<='F'"_s
                                     << QStringList{u"ANA"_s, u"CARLA"_s, u"CATARINA"_s};
        // The same rows are expected as in upper case, so text comparisons in a filter must ignore
        // case.
        QTest::newRow("text ranges typed in lower case")
            << u"Klvid"_s << u"NOME>='a' AND NOME<='d' AND SEXO>='f' AND SEXO<='f'"_s
            << QStringList{u"ANA"_s, u"CARLA"_s, u"CATARINA"_s};
        // Compared as numbers, 20 to 40 keeps ages 35, 20, 40 and 20; BRUNO (3) and CARLA (100)
        // would swap the result if the values were compared as text.
        QTest::newRow("number range compares numbers")
            << u"Klvid"_s << u"IDADE>='20' AND IDADE<='40'"_s
            << QStringList{u"ANA"_s, u"DIANA"_s, u"CATARINA"_s, u"ZACARIAS"_s};
        QTest::newRow("date range across years") << u"Klvid"_s << u"D1CONS>='01-01-2020' AND D1CONS<='31-12-2020'"_s
                                                 << QStringList{u"ANA"_s, u"CARLA"_s, u"CATARINA"_s};
        // Two-digit years must be read as 2020 for this range to give the same rows as the
        // four-digit one.
        QTest::newRow("date range in short dates") << u"Klvid"_s << u"D1CONS>='01/01/20' AND D1CONS<='31/12/20'"_s
                                                   << QStringList{u"ANA"_s, u"CARLA"_s, u"CATARINA"_s};
        // A range across New Year: BRUNO on its lower bound and ANA on its upper bound at midnight
        // are both kept.
        QTest::newRow("date range within a year")
            << u"Klvid"_s << u"D1CONS>='31-12-2019' AND D1CONS<='15-01-2020'"_s << QStringList{u"ANA"_s, u"BRUNO"_s};
    }

    void forms()
    {
        QFETCH(QString, table);
        QFETCH(QString, filter);
        QFETCH(QStringList, expected);
        TestDatabase db;
        fill(db);
        Table t(db.connection(), u"T"_s, table);
        t.open();
        // Counted before any filter, so switching the filter off can be checked against the full
        // count.
        const int all = t.recordCount();
        t.setFilter(filter);
        t.setFiltered(true);
        // Rows are compared in the order the table yields them, not merely as a set.
        QCOMPARE(columnTexts(t, keyField(table)), expected);
        QCOMPARE(t.recordCount(), expected.size());
        // Switched off and on again without closing.
        t.setFiltered(false);
        QCOMPARE(t.recordCount(), all);
        t.setFiltered(true);
        QCOMPARE(t.recordCount(), expected.size());
        // Set before opening.
        Table closed(db.connection(), u"T2"_s, table);
        closed.setFilter(filter);
        closed.setFiltered(true);
        closed.open();
        QCOMPARE(columnTexts(closed, keyField(table)), expected);
    }

    // Each row is a filter the engine must refuse; the refusals test checks both that the message
    // quotes the filter and that the earlier filter is kept.
    void refusals_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("named"); // what the message names besides the filter text
        QTest::newRow("no value") << u"NOME >="_s << QString();
        QTest::newRow("two operators") << u"IDADE = = 3"_s << QString();
        QTest::newRow("no operator") << u"IDADE 3"_s << QString();
        QTest::newRow("unclosed parenthesis") << u"(IDADE = 3"_s << QString();
        QTest::newRow("unknown word") << u"IDADE = 3 xor SEXO = 'F'"_s << QString();
        QTest::newRow("dangling and") << u"NOME = 'ANA' and"_s << QString();
        QTest::newRow("unknown field") << u"XPTO = 1"_s << u"XPTO"_s;
        // The doubled quote is the usual SQL escape for an apostrophe, and this refusal is
        // expected to name NOME.
        QTest::newRow("quote inside a value") << u"NOME = 'O''NEIL'"_s << u"NOME"_s;
        // A single quote ends the value after O, which leaves NEIL' as stray text.
        QTest::newRow("stray quote") << u"NOME = 'O'NEIL'"_s << QString();
        QTest::newRow("memo field") << u"OUTROS = 'x'"_s << u"OUTROS"_s;
        QTest::newRow("letters for a number") << u"IDADE >= 'abc'"_s << u"IDADE"_s;
        QTest::newRow("unquoted letters for a number") << u"IDADE = abc"_s << u"IDADE"_s;
        QTest::newRow("text longer than its field") << u"SEXO = 'FF'"_s << u"SEXO"_s;
        QTest::newRow("number out of range") << u"IDADE = 40000"_s << u"IDADE"_s;
        QTest::newRow("date that does not exist") << u"D1CONS >= '31-02-2020'"_s << u"D1CONS"_s;
        // Nesting deep enough to exhaust the stack (or the database's expression limit) is refused.
        QTest::newRow("29,000 brackets") << QString(29000, u'(') + u"IDADE = 3"_s + QString(29000, u')') << u"32"_s;
        // Thirty-three nested nots are expected to be refused with a message naming 32.
        QTest::newRow("33 nots") << u"not "_s.repeated(33) + u"IDADE = 3"_s << u"32"_s;
        QStringList terms;
        // The values cycle through 0..99, so repetition does not shrink the count; 501 comparisons
        // are expected to be refused with a message naming 500.
        for (int i = 0; i < 501; ++i)
            terms << u"IDADE = %1"_s.arg(i % 100);
        QTest::newRow("501 comparisons") << terms.join(u" or "_s) << u"500"_s;
    }

    void deepButBoundedConditionsAreAccepted()
    {
        TestDatabase db;
        fill(db);
        Table t(db.connection(), u"mailingPatients"_s, u"Klvid"_s);
        t.open();
        // Every level of brackets the parser takes, alternating operators so that none is redundant,
        // around the most comparisons it takes.
        QString nested = u"NOME = 'LUIS'"_s;
        // Each level wraps the text, e.g. level 0 gives "(NOME = 'LUIS' or IDADE < 0)" and level 1
        // adds "and IDADE >= 0"; IDADE < 0 matches no one and IDADE >= 0 matches everyone, so the
        // whole nest still selects only LUIS.
        for (int level = 0; level < engine::MaxFilterDepth; ++level)
            nested = u"(%1 %2 IDADE %3 0)"_s.arg(nested, level % 2 ? u"and"_s : u"or"_s, level % 2 ? u">="_s : u"<"_s);
        QStringList terms{nested};
        // The nest holds MaxFilterDepth + 1 comparisons and counts as one term, so the loop stops
        // when the total comparisons reach exactly MaxFilterTerms; the added names match no
        // patient.
        while (terms.size() + engine::MaxFilterDepth < engine::MaxFilterTerms)
            terms << u"NOME = 'NOME%1'"_s.arg(terms.size());
        t.setFilter(terms.join(u" or "_s));
        t.setFiltered(true);
        QCOMPARE(columnTexts(t, u"NOME"_s), QStringList{u"LUIS"_s});
    }

    void refusals()
    {
        QFETCH(QString, filter);
        QFETCH(QString, named);
        TestDatabase db;
        fill(db);
        Table t(db.connection(), u"mailingPatients"_s, u"Klvid"_s);
        t.open();

        // Refused while another filter is on: that filter stays.
        t.setFilter(u"SEXO = 'M'"_s);
        t.setFiltered(true);
        t.last();
        // engineErrorOf runs the lambda and returns the EngineError message; an empty message
        // would mean nothing was refused.
        QString message = engineErrorOf([&] { t.setFilter(filter); });
        QVERIFY2(message.contains(filter), qPrintable(message));
        if (!named.isEmpty())
            QVERIFY2(message.contains(named), qPrintable(message));
        QCOMPARE(t.filter(), u"SEXO = 'M'"_s);
        QVERIFY(t.isFiltered());
        QCOMPARE(t.fieldByName(u"NOME"_s).asString(), u"LUIS"_s);
        QCOMPARE(columnTexts(t, u"NOME"_s), (QStringList{u"BRUNO"_s, u"ZACARIAS"_s, u"LUIS"_s}));

        // Refused when switched on: the table stays unfiltered.
        t.setFiltered(false);
        t.setFilter(filter);
        message = engineErrorOf([&] { t.setFiltered(true); });
        QVERIFY2(message.contains(filter), qPrintable(message));
        QVERIFY(!t.isFiltered());
        // All seven patients remain visible after the refusal.
        QCOMPARE(t.recordCount(), 7);
    }

    void filterOnLinkedDetail()
    {
        TestDatabase db;
        fill(db);
        Table patients(db.connection(), u"patients"_s, u"Klvid"_s);
        patients.open();
        Table treatments(db.connection(), u"treatments"_s, u"BDTR"_s);
        // Treatments follow the current patient by NF = NFTR; the filter is set before opening and
        // must combine with that link.
        treatments.setMasterSource(&patients, u"NF"_s, u"NFTR"_s);
        treatments.setFilter(u"CF = 3 or CF = 0"_s);
        treatments.setFiltered(true);
        treatments.open();
        // With patient 1 current, CF 3 or 0 keeps T-CF0 and T-CF3, and CARLA's C-CF3 is hidden by
        // the link.
        QCOMPARE(columnTexts(treatments, u"TRATAMENTO"_s), (QStringList{u"T-CF0"_s, u"T-CF3"_s}));
        // Moving the master to patient 3 refreshes the detail under the same filter.
        QVERIFY(patients.findKey({3}));
        QCOMPARE(columnTexts(treatments, u"TRATAMENTO"_s), QStringList{u"C-CF3"_s});
        // A new filter on an open, filtered detail is expected to take effect at once, without
        // reopening.
        treatments.setFilter(u"CF = 1"_s);
        QCOMPARE(columnTexts(treatments, u"TRATAMENTO"_s), QStringList{u"C-CF1"_s});
    }

    void rowEditedOutOfTheFilterLeavesTheView()
    {
        TestDatabase db;
        fill(db);
        Table doctors(db.connection(), u"doctors"_s, u"MEDICO"_s);
        doctors.setFilter(u"Activo = 'True'"_s);
        doctors.setFiltered(true);
        doctors.open();
        // The current row is DR. A; once it is made inactive and posted, it must drop out of the
        // filtered view.
        doctors.edit();
        doctors.fieldByName(u"ACTIVO"_s).setAsBoolean(false);
        doctors.post();
        QCOMPARE(columnTexts(doctors, u"NOME"_s), QStringList{u"DR. C"_s});
        // A new row that passes the filter joins the view and becomes the current row.
        doctors.append();
        doctors.fieldByName(u"NOME"_s).setAsString(u"DR. NOVO"_s);
        doctors.fieldByName(u"ACTIVO"_s).setAsString(u"True"_s);
        doctors.post();
        QCOMPARE(doctors.fieldByName(u"NOME"_s).asString(), u"DR. NOVO"_s);
        QCOMPARE(columnTexts(doctors, u"NOME"_s), (QStringList{u"DR. C"_s, u"DR. NOVO"_s}));
    }
};

QTEST_GUILESS_MAIN(EngineFiltersTest)
#include "test_engine_filters.moc"
