// Tests of the demonstration database: what it fills, how it is kept consistent, and its refusals.
#include "data/TableDefinitions.h"
#include "engine/Connection.h"
#include "tests/support/TestDatabase.h"
#include "tools/DemoDatabase.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// A Wednesday, so that the tests do not depend on the day they run.
const QDate Today(2024, 6, 12);

// The six values a chart mark may carry in BDTR.CC; each branch of treatmentsFollowTheColourTable
// ties one of them to a treatment text, and that test ends by requiring every one of them to
// appear at least once.
const QList<qint64> ChartColours = {0, 65280, 12632256, 16777215, 8388736, 2};

// A demo practice in a directory of its own.
struct DemoDirectory {
    // Opens a fresh connection on the temporary directory and fills it at once, keeping the
    // per-table counts the fill reports; tests that need another day pass it as today.
    explicit DemoDirectory(const QString& connectionName, QDate today = Today)
    {
        connection = engine::Connection::createDefault(connectionName);
        connection->open(dir.path());
        counts = tools::fillDemoPractice(*connection, today);
    }

    // Returns each result row as a list of column values, in the order the statement selects them.
    QList<QVariantList> rows(const QString& statement) { return connection->select(statement); }
    // QList::value returns a default value when there is no row, so a query that returns nothing
    // reads as 0 rather than failing.
    int count(const QString& table) { return rows(u"select count(*) from "_s + table).value(0).value(0).toInt(); }
    // Gathers the first column into a set, so duplicates collapse; comparing a set's size with a
    // row count is how the tests check that a column is unique.
    QSet<qint64> numbers(const QString& statement)
    {
        QSet<qint64> result;
        for (const QVariantList& row : rows(statement))
            result.insert(row.value(0).toLongLong());
        return result;
    }
    QSet<QString> texts(const QString& statement)
    {
        QSet<QString> result;
        for (const QVariantList& row : rows(statement))
            result.insert(row.value(0).toString());
        return result;
    }

    // Declared before connection, so it is destroyed after it: the connection goes away before the
    // temporary directory is removed.
    QTemporaryDir dir;
    std::unique_ptr<engine::Connection> connection;
    QList<tools::DemoTableCount> counts;
};

// Reads the tens digit as the quadrant and the units digit as the position: 36 gives quadrant 3,
// position 6, which passes; 39 fails because its position is above 8.
bool isPermanentTooth(int tooth)
{
    const int quadrant = tooth / 10, position = tooth % 10;
    return quadrant >= 1 && quadrant <= 4 && position >= 1 && position <= 8;
}

// Milk teeth use quadrants 5 to 8 and positions 1 to 5 only: 75 passes, 58 fails because its
// position is above 5.
bool isMilkTooth(int tooth)
{
    const int quadrant = tooth / 10, position = tooth % 10;
    return quadrant >= 5 && quadrant <= 8 && position >= 1 && position <= 5;
}

} // namespace

class TestDemoDb : public QObject {
    Q_OBJECT

private slots:
    // Checks the reported counts against the tables, then the contents of the doctors, clinic,
    // agreement, procedure and material tables.
    void fillsTheReferenceTables()
    {
        DemoDirectory demo(u"DemoReference"_s);

        // The counts reported are the rows the tables hold.
        QCOMPARE(demo.counts.size(), 12);
        // Each reported count must match a fresh count(*) of the table it names; the failure
        // message shows the table name.
        for (const tools::DemoTableCount& count : std::as_const(demo.counts))
            QVERIFY2(demo.count(count.table) == count.rows, qPrintable(count.table));

        int active = 0, inactive = 0;
        for (const QVariantList& row : demo.rows(u"select ACTIVO, PASSWRD, NOME from MEDICO"_s)) {
            // The four doctors split into three active and one inactive; the other tests rely on
            // the three active ones for patients, treatments and the agenda.
            row.value(0).toBool() ? ++active : ++inactive;
            QVERIFY(!row.value(1).toString().isEmpty());
            QVERIFY(!row.value(2).toString().isEmpty());
        }
        QCOMPARE(active, 3);
        QCOMPARE(inactive, 1);

        const QList<QVariantList> clinic = demo.rows(u"select NOMEE, CPE, CONTRIBE, LARGP, ALTP from EMPRESA"_s);
        QCOMPARE(clinic.size(), 1);
        QVERIFY(!clinic[0][0].toString().isEmpty());
        // CPE must be exactly seven digits and CONTRIBE exactly nine, with nothing before or
        // after.
        QVERIFY(QRegularExpression(u"^\\d{7}$"_s).match(clinic[0][1].toString()).hasMatch());
        QVERIFY(QRegularExpression(u"^\\d{9}$"_s).match(clinic[0][2].toString()).hasMatch());
        QVERIFY(clinic[0][3].isNull()); // printouts then use their default page size
        QVERIFY(clinic[0][4].isNull());

        const QSet<QString> systems = demo.texts(u"select SIGLA from CONVENCAO"_s);
        for (const QString& sigla : {u"SNS"_s, u"ADSE"_s, u"MEDIS"_s, u"MULTICARE"_s, u"PARTICULAR"_s})
            QVERIFY2(systems.contains(sigla), qPrintable(sigla));

        const int procedures = demo.count(u"EXAME"_s);
        QVERIFY(procedures >= 15);
        // The number of distinct codes equals the row count, so no procedure code repeats.
        QCOMPARE(demo.texts(u"select CODIGO from EXAME"_s).size(), procedures);

        QList<int> materials;
        for (const QVariantList& row : demo.rows(u"select NUMMAT from MATERAIS"_s))
            materials.append(row.value(0).toInt());
        // After sorting, the material numbers must run 1, 2, 3 and so on with no gap and no
        // repeat, and there must be at least six.
        std::sort(materials.begin(), materials.end());
        QVERIFY(materials.size() >= 6);
        for (int i = 0; i < materials.size(); ++i)
            QCOMPARE(materials.at(i), i + 1);
    }

    void patientsAreWellFormed()
    {
        DemoDirectory demo(u"DemoPatients"_s);
        // Patients must point at an active doctor and an existing agreement abbreviation, so both
        // sets are read before the patients are walked.
        const QSet<qint64> activeDoctors = demo.numbers(u"select CODIGO from MEDICO where ACTIVO = True"_s);
        const QSet<QString> systems = demo.texts(u"select SIGLA from CONVENCAO"_s);
        const QList<QVariantList> patients = demo.rows(
            u"select NF, NOME, SEXO, CPOSTAL, DNASC, IDADE, BENIF, MEDICO, D1CONS, NCONS, NCONTRIB from Klvid"_s);
        // Between 40 and 60 patients, inclusive at both ends.
        QVERIFY(patients.size() >= 40 && patients.size() <= 60);

        QSet<QString> names;
        for (const QVariantList& p : patients) {
            const QString name = p[1].toString();
            QVERIFY2(name == name.toUpper(), qPrintable(name));
            QVERIFY2(name.count(u' ') >= 2, qPrintable(name)); // a first name and two surnames at least
            names.insert(name);
            QVERIFY(p[2].toString() == u"M"_s || p[2].toString() == u"F"_s);
            QVERIFY(QRegularExpression(u"^\\d{7}$"_s).match(p[3].toString()).hasMatch());
            const QDate birth = p[4].toDateTime().date();
            QVERIFY(birth.isValid() && birth < Today);
            // Age in completed years: someone born 2000-06-13 gets 24 first, but 2024-06-13 is
            // after Today, so the age becomes 23.
            int age = Today.year() - birth.year();
            if (birth.addYears(age) > Today)
                --age;
            QCOMPARE(p[5].toInt(), age);
            QVERIFY2(systems.contains(p[6].toString()), qPrintable(p[6].toString()));
            QVERIFY(activeDoctors.contains(p[7].toLongLong()));
            // Patients registered but never seen have no first consultation and no consultations.
            QCOMPARE(p[8].isNull(), p[9].toInt() == 0);
            // A first consultation must fall between Today and three years and three days before
            // it.
            if (!p[8].isNull())
                QVERIFY(p[8].toDateTime().date() <= Today
                        && p[8].toDateTime().date() >= Today.addYears(-3).addDays(-3));
            // A valid Portuguese tax number: weights 9 to 2, check digit modulo 11.
            const QString tax = p[10].toString();
            // Example of the check: for 123456789 the weighted sum is 156, and 156 % 11 is 2, so
            // the check digit is 11 - 2 = 9, which matches; a remainder of 0 or 1 needs a check
            // digit of 0.
            QCOMPARE(tax.size(), 9);
            int sum = 0;
            for (int i = 0; i < 8; ++i)
                sum += tax.at(i).digitValue() * (9 - i);
            QCOMPARE(tax.at(8).digitValue(), sum % 11 < 2 ? 0 : 11 - sum % 11);
        }
        // Every patient name is distinct, because the set holds as many names as there are patient
        // rows.
        QCOMPARE(names.size(), patients.size());

        // Questionnaire answers hold exactly the words the check boxes write; R15 a hepatitis type.
        QStringList answers;
        // Collects R1 to R18 except R15, which holds a letter and is checked on its own below.
        for (int i = 1; i <= 18; ++i)
            if (i != 15)
                answers << u"R%1"_s.arg(i);
        // Adds four more yes/no answer columns, which follow the same rule as the R columns.
        answers << u"TRMED"_s << u"OPERADO"_s << u"COSPE"_s << u"MEDO"_s;
        for (const QString& column : std::as_const(answers))
            for (const QString& value : demo.texts(u"select %1 from Klvid"_s.arg(column)))
                QVERIFY2(value.isEmpty() || value == u"True"_s || value == u"False"_s, qPrintable(column + value));
        // R15 is empty or one of the three letters A, B or C.
        for (const QString& value : demo.texts(u"select R15 from Klvid"_s))
            QVERIFY(value.isEmpty() || value == u"A"_s || value == u"B"_s || value == u"C"_s);
    }

    // Texts longer than their column would be cut when edited, and characters outside the 8-bit set lost.
    void textsFitTheirColumns()
    {
        DemoDirectory demo(u"DemoTexts"_s);
        // Only fields whose SQL type starts with "char" are checked, against the length in their
        // table definition.
        for (const QString& table : {u"Klvid"_s, u"BDTR"_s, u"KLVP"_s, u"PROTESE"_s, u"MEDICO"_s, u"EXAME"_s,
                                     u"CONVENCAO"_s, u"MATERAIS"_s, u"EMPRESA"_s}) {
            const data::TableDefinition& definition = data::tableDefinition(table);
            for (const data::FieldDefinition& field : definition.fields) {
                if (!field.sqlType.startsWith(u"char"_s))
                    continue;
                for (const QString& value : demo.texts(u"select %1 from %2"_s.arg(field.name, table))) {
                    const QString where = table + u'.' + field.name + u": "_s + value;
                    QVERIFY2(value.size() <= field.size(), qPrintable(where));
                    for (QChar c : value)
                        QVERIFY2(c.unicode() <= 0xFF, qPrintable(where));
                }
            }
        }
    }

    // Every number in the history, notes and prosthesis tables must name an existing patient.
    void detailRowsBelongToLinkablePatients()
    {
        DemoDirectory demo(u"DemoDetails"_s);
        const QSet<qint64> patients = demo.numbers(u"select NF from Klvid"_s);
        for (const QString& statement :
             {u"select NFTR from BDTR"_s, u"select NFP from KLVP"_s, u"select NFPROT from PROTESE"_s}) {
            for (qint64 number : demo.numbers(statement)) {
                QVERIFY2(patients.contains(number), qPrintable(statement));
                QVERIFY(number >= 1 && number <= 32767);
            }
        }
        // Many patients have a history, and at most one prosthesis-note row each.
        QVERIFY(demo.numbers(u"select NFTR from BDTR"_s).size() >= 25);
        QVERIFY(demo.count(u"KLVP"_s) > 0);
        QVERIFY(demo.count(u"PROTESE"_s) > 0);
        // The distinct patient numbers in PROTESE equal its row count, so no patient has two
        // prosthesis rows.
        QCOMPARE(demo.numbers(u"select NFPROT from PROTESE"_s).size(), demo.count(u"PROTESE"_s));
    }

    void treatmentsFollowTheColourTable()
    {
        DemoDirectory demo(u"DemoMarks"_s);
        const QSet<QString> codes = demo.texts(u"select CODIGO from EXAME"_s);
        const QSet<qint64> activeDoctors = demo.numbers(u"select CODIGO from MEDICO where ACTIVO = True"_s);
        const QStringList canals = {u"1 Canal"_s, u"2 Canais"_s, u"3 Canais"_s, u"4 Canais"_s, u"Pulpotomia"_s};
        const QStringList descaling = {u"DESTARTARIZAÇÃO DENTIÇÃO SUPERIOR"_s, u"DESTARTARIZAÇÃO DENTIÇÃO INFERIOR"_s,
                                       u"DESTARTARIZAÇÃO COMPLETA"_s};
        QSet<qint64> coloursSeen;
        const QList<QVariantList> rows =
            demo.rows(u"select CC, CR, CF, CX, CY, DENTE, TRATAMENTO, DATA, DATAI, CODEXF, medico, honor from BDTR"_s);
        // More than 100 history rows, enough for each kind of mark to appear.
        QVERIFY(rows.size() > 100);
        for (const QVariantList& r : rows) {
            const QString text = r[6].toString();
            const QString what = text + u" / "_s + r[0].toString();
            const QDateTime date = r[7].toDateTime();
            // Treatment dates must be strictly before Today and no earlier than three years and
            // three days before it; DATAI may not come before DATA.
            QVERIFY2(date.date() < Today && date.date() >= Today.addYears(-3).addDays(-3), qPrintable(what));
            QVERIFY2(r[8].toDateTime() >= date, qPrintable(what));
            QVERIFY2(r[9].isNull() || codes.contains(r[9].toString()), qPrintable(what));
            QVERIFY2(activeDoctors.contains(r[10].toLongLong()), qPrintable(what));
            QVERIFY2(r[11].toDouble() >= 0, qPrintable(what));

            const int view = r[2].toInt();
            // A row with no CC is plain text: view 0 and no tooth. CC 2 is descaling: view 0, and
            // no tooth, coordinates or radius.
            if (r[0].isNull()) { // a line typed in the treatments grid
                QCOMPARE(view, 0);
                QVERIFY2(r[5].isNull(), qPrintable(what));
                continue;
            }
            const qint64 colour = r[0].toLongLong();
            QVERIFY2(ChartColours.contains(colour), qPrintable(what));
            coloursSeen.insert(colour);
            if (colour == 2) {
                QVERIFY2(descaling.contains(text), qPrintable(what));
                QCOMPARE(view, 0);
                QVERIFY(r[5].isNull() && r[3].isNull() && r[4].isNull() && r[1].isNull());
                continue;
            }

            // A chart mark: a tooth of the chart it was made on, a point inside that chart's picture.
            const int tooth = r[5].toString().toInt();
            const int x = r[3].toInt(), y = r[4].toInt();
            QVERIFY2(view == 1 || view == 2 || view == 4, qPrintable(what));
            QVERIFY2(view == 4 ? isMilkTooth(tooth) : isPermanentTooth(tooth), qPrintable(what));
            // Picture sizes by view: view 1 is 180 by 297, view 2 is 400 by 200, and any other
            // view (here only 4) is 360 by 168. The point must lie inside, so x ranges from 0 to
            // width minus 1.
            const QSize picture = view == 1 ? QSize(180, 297) : view == 2 ? QSize(400, 200) : QSize(360, 168);
            QVERIFY2(x >= 0 && x < picture.width() && y >= 0 && y < picture.height(), qPrintable(what));
            if (view == 2) // upper teeth in the upper half of the lateral picture
                QCOMPARE(y < 100, tooth / 10 == 1 || tooth / 10 == 2);

            const int radius = r[1].toInt();
            // For this colour the radius is the canal choice: radius 3 selects "3 Canais", so the
            // text must be "ENDODONTIA 3 Canais"; radius 5 gives Pulpotomia.
            if (colour == 16777215) {
                QVERIFY2(radius >= 1 && radius <= 5, qPrintable(what));
                QCOMPARE(text, u"ENDODONTIA "_s + canals.at(radius - 1));
                continue;
            }
            QVERIFY2(radius >= 3 && radius <= 11, qPrintable(what));
            if (colour == 0)
                QVERIFY2(QRegularExpression(u"^RESTAURAÇÃO - CLASSE (I|II|III|IV|V)$"_s).match(text).hasMatch(),
                         qPrintable(what));
            else if (colour == 65280)
                QCOMPARE(text, u"EXODONTIA"_s);
            else if (colour == 12632256)
                QCOMPARE(text, u"PRÓTESE"_s);
            else
                QCOMPARE(text, u"..."_s);
        }
        // The demo shows every kind of treatment.
        QCOMPARE(coloursSeen.size(), ChartColours.size());
    }

    // Each agenda row must belong to an active doctor, be dated Today at midnight, start on the
    // hour or half hour, name a known patient and use a known procedure code.
    void todaysAgendaForEachActiveDoctor()
    {
        DemoDirectory demo(u"DemoAgenda"_s);
        const QSet<qint64> activeDoctors = demo.numbers(u"select CODIGO from MEDICO where ACTIVO = True"_s);
        const QSet<QString> codes = demo.texts(u"select CODIGO from EXAME"_s);
        const QSet<QString> names = demo.texts(u"select NOME from Klvid"_s);
        QHash<qint64, int> perDoctor;
        QSet<QString> booked;
        for (const QVariantList& r :
             demo.rows(u"select codmedico, data, hora, nomeag, codexame, estado from agenda"_s)) {
            QVERIFY(activeDoctors.contains(r[0].toLongLong()));
            ++perDoctor[r[0].toLongLong()];
            QCOMPARE(r[1].toDateTime(), QDateTime(Today, QTime(0, 0))); // the agenda lists the day at 00:00
            QVERIFY2(QRegularExpression(u"^\\d\\d:[03]0$"_s).match(r[2].toString()).hasMatch(),
                     qPrintable(r[2].toString()));
            QVERIFY2(names.contains(r[3].toString()), qPrintable(r[3].toString()));
            // A patient name may appear only once in the whole agenda, across all doctors, not
            // only within one doctor's list.
            QVERIFY2(!booked.contains(r[3].toString()), qPrintable(r[3].toString()));
            booked.insert(r[3].toString());
            QVERIFY(codes.contains(r[4].toString()));
            QVERIFY(r[5].toString() == u"M"_s || r[5].toString() == u"C"_s);
        }
        // Exactly three doctors have appointments, matching the three active ones, and each has at
        // least three.
        QCOMPARE(perDoctor.size(), 3);
        for (int appointments : std::as_const(perDoctor))
            QVERIFY(appointments >= 3);
    }

    // Adds up each invoice's line prices by invoice number and checks them against the invoice
    // total and the invoice's patient.
    void invoicesAddUp()
    {
        DemoDirectory demo(u"DemoInvoices"_s);
        const QSet<qint64> patients = demo.numbers(u"select NF from Klvid"_s);
        const QSet<QString> codes = demo.texts(u"select CODIGO from EXAME"_s);
        QHash<qint64, double> lineTotals;
        QHash<qint64, qint64> linePatients;
        for (const QVariantList& r : demo.rows(u"select numerof, tipof, codexf, precof, CODUTENTEF from linhas"_s)) {
            QCOMPARE(r[1].toString(), u"FT"_s);
            QVERIFY(codes.contains(r[2].toString()));
            QVERIFY(r[3].toDouble() > 0);
            // Line prices accumulate per invoice; the patient map keeps the last line's patient,
            // which must then equal the invoice's CODUE.
            lineTotals[r[0].toLongLong()] += r[3].toDouble();
            linePatients[r[0].toLongLong()] = r[4].toLongLong();
        }
        QSet<qint64> numbers;
        QSet<qint64> invoiced;
        for (const QVariantList& r : demo.rows(u"select numero, data, total, tipo, CODUE from factura"_s)) {
            const qint64 number = r[0].toLongLong();
            QVERIFY(!numbers.contains(number));
            numbers.insert(number);
            QVERIFY(r[1].toDateTime().date() < Today);
            // An exact double comparison, so the total must equal the sum of its lines as the
            // lines are added here.
            QCOMPARE(r[2].toDouble(), lineTotals.value(number));
            QCOMPARE(r[3].toString(), u"FT"_s);
            QVERIFY(patients.contains(r[4].toLongLong()));
            QCOMPARE(linePatients.value(number), r[4].toLongLong());
            invoiced.insert(r[4].toLongLong());
        }
        QCOMPARE(numbers.size(), lineTotals.size()); // no line without its invoice
        // Between two and ten distinct patients hold invoices.
        QVERIFY(invoiced.size() >= 2 && invoiced.size() <= 10);
    }

    // Two fills on the same day must give identical rows; a fill 14 days later must give the same
    // rows with dates moved forward.
    void sameDemoEveryTimeWithDatesFromToday()
    {
        DemoDirectory first(u"DemoFirst"_s);
        DemoDirectory again(u"DemoAgain"_s);
        // Filled as if run 14 days after Today, which is again a Wednesday.
        DemoDirectory later(u"DemoLater"_s, Today.addDays(14));

        const QString patients = u"select NF, NOME, MORADA, DNASC, D1CONS, NCONS, BENIF, MEDICO from Klvid"_s;
        const QString treatments = u"select NFTR, DATA, DENTE, TRATAMENTO, CC, CR, CX, CY, CF, honor from BDTR"_s;
        QCOMPARE(again.rows(patients), first.rows(patients));
        QCOMPARE(again.rows(treatments), first.rows(treatments));

        // Another day gives the same practice, every date moved with it (but for the few days that
        // visits falling on a weekend or holiday are moved on).
        const QList<QVariantList> before = first.rows(treatments);
        const QList<QVariantList> after = later.rows(treatments);
        QCOMPARE(after.size(), before.size());
        for (int i = 0; i < before.size(); ++i) {
            // Rows are compared by position, so the fill must produce them in the same order;
            // column 3 is the treatment text and column 1 is the date.
            QCOMPARE(after[i][3], before[i][3]);
            QCOMPARE(after[i][1].toDateTime().time(), before[i][1].toDateTime().time());
            const qint64 moved = before[i][1].toDateTime().date().daysTo(after[i][1].toDateTime().date());
            // 14 days give or take four, to allow for visits moved off weekends and holidays.
            QVERIFY2(moved >= 10 && moved <= 18, qPrintable(QString::number(moved)));
            // Qt numbers Monday as 1, so 5 or less means a weekday.
            QVERIFY(after[i][1].toDateTime().date().dayOfWeek() <= 5);
        }
        QCOMPARE(later.texts(u"select NOME from Klvid"_s), first.texts(u"select NOME from Klvid"_s));
    }

    // A second fill on a filled database must throw DemoRefused and add no rows.
    void secondFillIsRefused()
    {
        DemoDirectory demo(u"DemoTwice"_s);
        const int patients = demo.count(u"Klvid"_s);
        const int treatments = demo.count(u"BDTR"_s);
        QVERIFY_THROWS_EXCEPTION(tools::DemoRefused, tools::fillDemoPractice(*demo.connection, Today));
        QCOMPARE(demo.count(u"Klvid"_s), patients);
        QCOMPARE(demo.count(u"BDTR"_s), treatments);
        // Still the four doctors from the first fill, so nothing was appended to the doctors
        // either.
        QCOMPARE(demo.count(u"MEDICO"_s), 4);
    }

    // A database in use is left exactly as it was: not even the missing tables are created.
    void databaseInUseIsLeftAlone()
    {
        // TestDatabase builds a database with only some tables in use, here one patient.
        TestDatabase patientsOnly(u"DemoInUse"_s);
        patientsOnly.addPatient(u"ANA SILVA"_s);
        QVERIFY_THROWS_EXCEPTION(tools::DemoRefused, tools::fillDemoPractice(patientsOnly.connection(), Today));
        QCOMPARE(patientsOnly.count(u"Klvid"_s), 1);
        QCOMPARE(patientsOnly.count(u"MEDICO"_s), 0);
        // The refusal happens before any table is created, so agenda still does not exist.
        QVERIFY(!patientsOnly.connection().tableExists(u"agenda"_s));

        // Doctors alone are data of the sibling product: refused as well.
        TestDatabase doctorsOnly(u"DemoDoctors"_s);
        doctorsOnly.addDoctor(u"Dr. Real"_s, u"1"_s);
        QVERIFY_THROWS_EXCEPTION(tools::DemoRefused, tools::fillDemoPractice(doctorsOnly.connection(), Today));
        QCOMPARE(doctorsOnly.count(u"Klvid"_s), 0);
        QCOMPARE(doctorsOnly.count(u"MEDICO"_s), 1);
    }

    // The command-line tool exits with 0 after a fill, 1 on refusal and 2 without a folder;
    // KLV_DEMO_DB_TOOL is the tool's path as a string macro.
    void toolFillsOnceThenRefuses()
    {
        QTemporaryDir dir;
        QProcess tool;
        tool.start(QStringLiteral(KLV_DEMO_DB_TOOL), {dir.path()});
        // Waits up to two minutes for the tool to finish.
        QVERIFY(tool.waitForFinished(120000));
        QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tool.exitCode(), 0);
        // The counts summary goes to standard output and includes the patients line.
        QVERIFY(QString::fromUtf8(tool.readAllStandardOutput()).contains(u"Pacientes (Klvid): "_s));

        tool.start(QStringLiteral(KLV_DEMO_DB_TOOL), {dir.path()});
        QVERIFY(tool.waitForFinished(120000));
        QCOMPARE(tool.exitCode(), 1);
        QVERIFY(QString::fromUtf8(tool.readAllStandardError()).contains(u"já tem pacientes"_s));
        // On refusal only standard error carries text; standard output stays empty.
        QVERIFY(tool.readAllStandardOutput().isEmpty());

        // A new connection reopens the folder to confirm the first run's four doctors are still
        // there after the refused second run.
        auto connection = engine::Connection::createDefault(u"DemoToolCheck"_s);
        connection->open(dir.path());
        QCOMPARE(connection->select(u"select count(*) from MEDICO"_s).value(0).value(0).toInt(), 4);
    }

    // With no arguments the tool exits with 2 and prints its usage line, which names the folder
    // argument.
    void toolWithoutDirectoryShowsUsage()
    {
        QProcess tool;
        tool.start(QStringLiteral(KLV_DEMO_DB_TOOL), {});
        QVERIFY(tool.waitForFinished(120000));
        QCOMPARE(tool.exitCode(), 2);
        QVERIFY(QString::fromUtf8(tool.readAllStandardError()).contains(u"klv-demo-db PASTA"_s));
    }
};

// Runs the test class with a non-GUI application object, so no display is needed.
QTEST_GUILESS_MAIN(TestDemoDb)
#include "test_demo_db.moc"
