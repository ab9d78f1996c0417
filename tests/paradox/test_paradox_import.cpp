// Tests of the Paradox import: tables written with pxlib (memos and pictures by the test writer) and
// read back from the imported practice field by field; what the import refuses and reports.
#include "engine/Connection.h"
#include "engine/EngineError.h"
#include "paradox/ParadoxImport.h"
#include "tests/support/ParadoxWriter.h"
#include "tests/support/TestLocation.h"
#include "tools/PracticeMigration.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using paradox::ParadoxType;

namespace {

const QString Tool = QStringLiteral(KLV_IMPORT_PARADOX_TOOL);

// A memo longer than the 20 characters its field keeps in the record, as typed at a Windows workstation.
const QString LongMemo =
    u"Alergia à penicilina.\r\nAnestesia: só com vasoconstritor — confirmar.\n\tÇÃÕ ÁÉÍÓÚ ãõç €, "_s.repeated(40);
const QString ShortMemo = u"Só isto."_s;

// A radiograph as the picture control stores it: the 8-byte graphic header, then a bitmap file.
QByteArray radiograph()
{
    // The bitmap starts with the two bytes BM and then 6000 patterned bytes, which makes 6002
    // bytes. With the 8-byte header in front, the picture is 6010 bytes, large enough that it does
    // not fit a shared block of the .MB file the way smallPicture does.
    QByteArray bitmap("BM", 2);
    for (int i = 0; i < 6000; ++i)
        bitmap.append(char((i * 7 + i / 256) % 256));
    QByteArray header(8, '\0');
    header[0] = 1;
    header[3] = 1;
    // Bytes 4 to 7 of the header hold the bitmap length as a little-endian 32-bit number, here
    // 6002. The test later compares the imported picture against the whole of header plus bitmap,
    // byte for byte.
    qToLittleEndian<quint32>(quint32(bitmap.size()), header.data() + 4);
    return header + bitmap;
}

// A small picture that fits a shared block of the .MB file.
QByteArray smallPicture()
{
    // The bytes run from 255 down to 0 and then start again: i = 0 gives 255, i = 255 gives 0, i =
    // 256 gives 255 and i = 299 gives 212. That makes 300 bytes with no zero run, so a truncated
    // or shifted read would not compare equal.
    QByteArray bytes;
    for (int i = 0; i < 300; ++i)
        bytes.append(char(255 - i % 256));
    return bytes;
}

// The tool's outcome. exitCode stays -1 when the process did not end normally, so a crash never
// matches any expected code.
struct Process {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the import tool synchronously and collects everything it printed, decoded as UTF-8 so the
// Portuguese messages compare correctly.
Process runTool(const QStringList& arguments)
{
    QProcess process;
    process.start(Tool, arguments);
    // Closing stdin means a tool that reads its input, for instance to ask for a password, sees
    // end of input instead of waiting forever.
    process.closeWriteChannel();
    // The limit is 300000 ms, five minutes. qFatal aborts the whole test run rather than only
    // failing this test.
    if (!process.waitForFinished(300000))
        qFatal("klv-import-paradox did not end");
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

using Field = ParadoxWriter::Field;

// The practice of the fixture: patients (accents, an empty date, a long memo, deleted numbers 4 and
// 6), radiographs (a picture with its graphic header, a memo pointing past the .MB file), treatments
// (a patient number too large for the practice's column), tasks, the log, the sibling product's agenda
// and invoices (a BCD total, a field of its own), and plans with a damaged block.
void writeFixture(const QString& folder)
{
    {
        // Patient 1 fills every field. Patient 2 has empty dates and the smallest short. Patient 3
        // has the largest short and empty logical and memo. Patient 5 is almost all empty.
        ParadoxWriter patients(folder + u"/KLVID.DB"_s,
                               {{u"NF"_s, ParadoxType::AutoInc, 4},
                                {u"NOME"_s, ParadoxType::Alpha, 50},
                                {u"DNASC"_s, ParadoxType::Timestamp, 8},
                                {u"D1CONS"_s, ParadoxType::Date, 4},
                                {u"R1"_s, ParadoxType::Logical, 1},
                                {u"TRMED"_s, ParadoxType::Alpha, 5},
                                {u"IDADE"_s, ParadoxType::Short, 2},
                                {u"OUTROS"_s, ParadoxType::Memo, 30},
                                {u"MEDICO"_s, ParadoxType::Short, 2},
                                {u"ANTIGO"_s, ParadoxType::Alpha, 10},
                                {u"MEDICO1"_s, ParadoxType::Alpha, 100}},
                               1);
        // R1 is a real logical field and TRMED is text spelling "True". importsEveryValue expects
        // both to read back as the text "True". MEDICO1 "DR. RUI" is refused once for the whole
        // table, as reportsWhatCouldNotBeRead checks.
        patients.append({1, u"JOÃO ESTÊVÃO DA CONCEIÇÃO"_s, QDateTime(QDate(1961, 2, 28), QTime(23, 59, 58, 987)),
                         QDate(1999, 12, 31), true, u"True"_s, 62, LongMemo, 3, u"ficha 1"_s, u"DR. RUI"_s});
        // -32768 is the empty short of the format; -32767 is its smallest number.
        patients.append({2, u"MARIA ÁLVARES"_s, QVariant(), QVariant(), false, u"False"_s, -32767, ShortMemo,
                         QVariant(), QVariant()});
        // IDADE 32767 is the largest short, the upper counterpart to -32767 in patient 2. Both
        // must survive unchanged.
        patients.append({3, u"ZÉ"_s, QDateTime(QDate(2001, 1, 1), QTime(0, 0)), QDate(2001, 1, 1), QVariant(),
                         QVariant(), 32767, QVariant(), 1, u"Ç"_s});
        // Patients go from 3 straight to 5, leaving the gap of a deleted number 4.
        patients.append({5, u"ÚLTIMO"_s, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                         QVariant(), QVariant()});
        // The last number given is 6 although the highest number present is 5. The next patient
        // inserted after import must therefore get 7, as keepsNumbersKeysAndIndexes checks.
        patients.setLastAutoNumber(6);
    }
    {
        // NOTAS is the field at index 3, counting from zero.
        ParadoxWriter radiographs(folder + u"/RAIOX.DB"_s, {{u"NFRX"_s, ParadoxType::Short, 2},
                                                            {u"NUMIMG"_s, ParadoxType::Short, 2},
                                                            {u"IMAGEM"_s, ParadoxType::Graphic, 10},
                                                            {u"NOTAS"_s, ParadoxType::Memo, 20}});
        // Row 1 carries the large picture with its header, plus a memo that overflows into the .MB
        // file.
        radiographs.append({1, 1, radiograph(), LongMemo});
        // As the tests read it back, row 2 is the one whose NOTAS (index 3) points past the end of
        // the .MB file. Its memo imports as null and is reported as RAIOX.DB|2|NOTAS, while its
        // picture still arrives intact.
        radiographs.pointPastEnd(3);
        radiographs.append({1, 2, smallPicture(), LongMemo});
        // A null memo that is simply empty. It must not produce a problem, since RAIOX.DB reports
        // exactly one refused field.
        radiographs.append({3, 1, smallPicture(), QVariant()});
    }
    {
        // NFTR and CX are Long here, but the practice keeps NFTR as SmallInt. Values above 32767
        // therefore cannot go in.
        ParadoxWriter treatments(folder + u"/BDTR.DB"_s, {{u"NFTR"_s, ParadoxType::Long, 4},
                                                          {u"DATA"_s, ParadoxType::Timestamp, 8},
                                                          {u"DENTE"_s, ParadoxType::Alpha, 2},
                                                          {u"honor"_s, ParadoxType::Currency, 8},
                                                          {u"CC"_s, ParadoxType::Long, 4},
                                                          {u"TRATAMENTO"_s, ParadoxType::Alpha, 254},
                                                          {u"CX"_s, ParadoxType::Long, 4}});
        // A fully valid treatment row. CC is large and CX is 120, which fits.
        treatments.append({1, QDateTime(QDate(2024, 6, 12), QTime(10, 11, 12)), u"36"_s, 45.5, 12632256,
                           u"RESTAURAÇÃO - CLASSE II"_s, 120});
        // Two cases in one row. CX 40000 fits the source but not the practice, so only that field
        // becomes null and is reported as BDTR|2|CX. The currency -0.25 and CC -1 check negative
        // values.
        treatments.append(
            {1, QDateTime(QDate(2024, 6, 13), QTime(9, 0)), QVariant(), -0.25, -1, u"DESTARTARIZAÇÃO"_s, 40000});
        // NFTR 40000 cannot be stored in the practice's key column, so the whole third row is left
        // out. This gives sourceRows 3, writtenRows 2 and the problem BDTR|3|NFTR.
        treatments.append({40000, QDateTime(QDate(2024, 6, 13), QTime(9, 0)), QVariant(), 1.0, 0, u"PERDIDO"_s, 1});
    }
    {
        ParadoxWriter tasks(folder + u"/Tarefa.DB"_s,
                            {{u"Medico"_s, ParadoxType::Long, 4},
                             {u"Dia"_s, ParadoxType::Date, 4},
                             {u"Hora"_s, ParadoxType::Time, 4},
                             {u"Assunto"_s, ParadoxType::Alpha, 254},
                             {u"Texto"_s, ParadoxType::Memo, 240},
                             {u"Aviso"_s, ParadoxType::Logical, 1}},
                            3);
        // 29 February 2024 checks a leap day. The 250 ms in the time checks that milliseconds
        // survive the Time field.
        tasks.append({1, QDate(2024, 2, 29), QTime(13, 45, 10, 250), u"Telefonar ao laboratório"_s, LongMemo, true});
    }
    {
        ParadoxWriter log(folder + u"/LOGS.DB"_s,
                          {{u"id"_s, ParadoxType::AutoInc, 4},
                           {u"data"_s, ParadoxType::Timestamp, 8},
                           {u"app"_s, ParadoxType::Alpha, 50},
                           {u"tabela"_s, ParadoxType::Alpha, 50},
                           {u"accao"_s, ParadoxType::Alpha, 50},
                           {u"descr"_s, ParadoxType::Alpha, 254}},
                          1);
        // Log ids 1 to 3, each a second apart.
        for (int i = 1; i <= 3; ++i)
            log.append({i, QDateTime(QDate(2024, 6, 12), QTime(9, 0, i)), u"KLV"_s, u"Pacientes"_s, u"gravado"_s,
                        u"registo: %1"_s.arg(i)});
        // After import, the next log id must be 4.
        log.setLastAutoNumber(3);
    }
    {
        ParadoxWriter agenda(folder + u"/AGENDA.DB"_s, {{u"codmedico"_s, ParadoxType::Short, 2},
                                                        {u"data"_s, ParadoxType::Timestamp, 8},
                                                        {u"hora"_s, ParadoxType::Alpha, 20},
                                                        {u"nomeag"_s, ParadoxType::Alpha, 50},
                                                        {u"sala"_s, ParadoxType::Alpha, 10}});
        // The agenda belongs to the sibling product. The test reads nomeag and sala back with
        // their accents intact.
        agenda.append({1, QDateTime(QDate(2024, 6, 14), QTime(0, 0)), u"10:30"_s, u"JOÃO ESTÊVÃO"_s, u"Sala 2"_s});
    }
    {
        ParadoxWriter invoices(folder + u"/factura.DB"_s,
                               {{u"numero"_s, ParadoxType::Long, 4},
                                {u"total"_s, ParadoxType::Bcd, 2},
                                {u"CODUE"_s, ParadoxType::Long, 4}},
                               1);
        // 1234.56 goes in as a BCD total and must read back as that same double.
        invoices.append({17, 1234.56, 1});
    }
    {
        ParadoxWriter plans(folder + u"/KLVP.DB"_s, {{u"NFP"_s, ParadoxType::Short, 2},
                                                     {u"ACCAO"_s, ParadoxType::Alpha, 15},
                                                     {u"DESCRICAO"_s, ParadoxType::Alpha, 254}});
        // 150 rows keep the table spread over several blocks, so damaging block 2 loses only part
        // of it.
        for (int i = 0; i < 150; ++i) // three blocks of 16 KiB
            plans.append({1, u"Acção %1"_s.arg(i), u"Descrição"_s});
    }
    // The second block of the plans counts far more records than it holds.
    QByteArray count(2, '\0');
    // The damaged count is written as two little-endian bytes.
    qToLittleEndian<quint16>(0x7FF0, count.data());
    // After this, importing KLVP loses some rows but not all of them. reportsWhatCouldNotBeRead
    // relies on that, and the tool reports it as "KLVP, registo 150: registo ilegível".
    ParadoxWriter::damageBlock(folder + u"/KLVP.DB"_s, 2, 4, count);
}

// The fixture without the damaged plans: an import of it is complete.
void writeSoundFixture(const QString& folder)
{
    // The file name Klvid.db is in mixed case, and the command line test looks for exactly that
    // name in the tool's report.
    ParadoxWriter patients(folder + u"/Klvid.db"_s,
                           {{u"NF"_s, ParadoxType::AutoInc, 4}, {u"NOME"_s, ParadoxType::Alpha, 50}}, 1);
    patients.append({1, u"ANA"_s});
    patients.append({2, u"JOSÉ"_s});
    // Two patients with the last number 2, so this import has nothing to refuse and ends complete.
    patients.setLastAutoNumber(2);
}

// Opens a default engine connection under the given name at the location. Each test passes its own
// name.
std::unique_ptr<engine::Connection> open(const QString& location, const QString& name)
{
    auto connection = engine::Connection::createDefault(name);
    connection->open(location);
    return connection;
}

QString problemText(const paradox::ImportProblem& p)
{
    // Formats a problem as "table|row|field", for example "BDTR|3|NFTR". A problem about a whole
    // table has row 0, as in "Klvid|0|MEDICO1".
    return u"%1|%2|%3"_s.arg(p.table).arg(p.row).arg(p.field);
}

} // namespace

// Both fixture folders are written once, before any test, and are only read afterwards. Each test
// imports them into its own fresh TestLocation, so tests do not see each other's results.
class TestParadoxImport : public QObject {
    Q_OBJECT

    QTemporaryDir m_fixture;
    QTemporaryDir m_sound;

private slots:
    // If either temporary directory cannot be made, nothing else can run. The fixtures are written
    // here once for every test.
    void initTestCase()
    {
        QVERIFY(m_fixture.isValid() && m_sound.isValid());
        writeFixture(m_fixture.path());
        writeSoundFixture(m_sound.path());
    }

    // Every value as the practice stores it, field by field.
    void importsEveryValue()
    {
        TestLocation target;
        auto db = open(target.location(), u"ImportValues"_s);
        // The result is kept only for the final check: the damaged plans make it incomplete.
        const paradox::ImportResult result = paradox::importParadox(m_fixture.path(), *db);

        const QList<QVariantList> patients = db->select(
            u"select NF, NOME, DNASC, D1CONS, R1, TRMED, IDADE, OUTROS, MEDICO, ANTIGO from Klvid order by NF"_s);
        // Four patients in NF order: 1, 2, 3 and 5. The deleted numbers leave no rows behind.
        QCOMPARE(patients.size(), 4);
        QCOMPARE(patients[0][0].toInt(), 1);
        QCOMPARE(patients[0][1].toString(), u"JOÃO ESTÊVÃO DA CONCEIÇÃO"_s);
        QCOMPARE(patients[0][2].toDateTime(), QDateTime(QDate(1961, 2, 28), QTime(23, 59, 58, 987)));
        // A Date field reads back as a datetime at midnight.
        QCOMPARE(patients[0][3].toDateTime(), QDateTime(QDate(1999, 12, 31), QTime(0, 0)));
        QCOMPARE(patients[0][4].toString(), u"True"_s); // a logical field into the text yes/no answer
        QCOMPARE(patients[0][5].toString(), u"True"_s);
        QCOMPARE(patients[0][6].toInt(), 62);
        QCOMPARE(patients[0][7].toString(), LongMemo);
        QCOMPARE(patients[0][8].toInt(), 3);
        QCOMPARE(patients[0][9].toString(), u"ficha 1"_s); // a field the system lacks is kept
        // An empty timestamp and an empty date both arrive as SQL null, not as some default date.
        QVERIFY(patients[1][2].isNull());
        QVERIFY(patients[1][3].isNull());
        QCOMPARE(patients[1][4].toString(), u"False"_s);
        // -32767 must stay a number. Only -32768 stands for empty.
        QCOMPARE(patients[1][6].toInt(), -32767);
        QCOMPARE(patients[1][7].toString(), ShortMemo);
        // A short left empty in the source becomes null, not 0.
        QVERIFY(patients[1][8].isNull());
        QVERIFY(patients[2][4].isNull());
        QVERIFY(patients[2][7].isNull());
        QCOMPARE(patients[2][6].toInt(), 32767);
        QCOMPARE(patients[3][0].toInt(), 5);

        const QList<QVariantList> pictures =
            db->select(u"select NFRX, NUMIMG, IMAGEM, NOTAS from \"RAIOX.DB\" order by NFRX, NUMIMG"_s);
        QCOMPARE(pictures.size(), 3);
        // The radiograph is stored with its 8-byte header included, not stripped down to the
        // bitmap.
        QCOMPARE(pictures[0][2].toByteArray(), radiograph()); // with its graphic header, byte for byte
        QCOMPARE(pictures[0][3].toString(), LongMemo);
        QCOMPARE(pictures[1][2].toByteArray(), smallPicture());
        QVERIFY(pictures[1][3].isNull()); // its memo points past the end of the .MB file
        QCOMPARE(pictures[2][2].toByteArray(), smallPicture());

        const QList<QVariantList> treatments =
            db->select(u"select NFTR, DATA, DENTE, honor, CC, TRATAMENTO, CX from BDTR"_s);
        QCOMPARE(treatments.size(), 2); // the third's patient number does not fit the practice's column
        QCOMPARE(treatments[0][0].toInt(), 1);
        QCOMPARE(treatments[0][1].toDateTime(), QDateTime(QDate(2024, 6, 12), QTime(10, 11, 12)));
        QCOMPARE(treatments[0][3].toDouble(), 45.5);
        QCOMPARE(treatments[0][4].toInt(), 12632256);
        QCOMPARE(treatments[0][5].toString(), u"RESTAURAÇÃO - CLASSE II"_s);
        QCOMPARE(treatments[0][6].toInt(), 120);
        QVERIFY(treatments[1][6].isNull()); // 40000 does not fit the practice's 16-bit column
        QVERIFY(treatments[1][2].isNull());
        QCOMPARE(treatments[1][3].toDouble(), -0.25);
        QCOMPARE(treatments[1][4].toInt(), -1);

        const QList<QVariantList> task = db->select(u"select Medico, Dia, Hora, Assunto, Texto, Aviso from Tarefa"_s);
        QCOMPARE(task.size(), 1);
        // Tarefa's Date and Time fields read back as a separate date and time, unlike Klvid's
        // date, which reads back as a datetime.
        QCOMPARE(task[0][1].toDate(), QDate(2024, 2, 29));
        QCOMPARE(task[0][2].toTime(), QTime(13, 45, 10, 250));
        QCOMPARE(task[0][3].toString(), u"Telefonar ao laboratório"_s);
        QCOMPARE(task[0][4].toString(), LongMemo);
        QCOMPARE(task[0][5].toBool(), true);

        // The log lands in a table named "logs.db", in lower case and quoted, and keeps all three
        // rows.
        QCOMPARE(db->select(u"select descr from \"logs.db\" order by id"_s).size(), 3);
        const QList<QVariantList> agenda = db->select(u"select codmedico, hora, nomeag, sala from agenda"_s);
        QCOMPARE(agenda.value(0).value(2).toString(), u"JOÃO ESTÊVÃO"_s);
        QCOMPARE(agenda.value(0).value(3).toString(), u"Sala 2"_s);
        QCOMPARE(db->select(u"select total from factura"_s).value(0).value(0).toDouble(), 1234.56);

        // The system's tables the folder lacks are made, empty.
        QVERIFY(db->tableExists(u"PROTESE"_s));
        QVERIFY(db->tableExists(u"posicao.DB"_s));
        QVERIFY(!db->tableExists(u"MEDICO"_s));
        // The import is incomplete only because of KLVP's damaged block. Every other table here
        // has all its rows.
        QVERIFY(!result.complete());
    }

    // The report names each value and row left out, and the counts per table say what went in.
    void reportsWhatCouldNotBeRead()
    {
        TestLocation target;
        auto db = open(target.location(), u"ImportReport"_s);
        QList<paradox::ImportProblem> seen;
        paradox::ImportSettings settings;
        // The callback receives each problem as the import meets it. The result also carries the
        // same problems in a list.
        settings.problem = [&](const paradox::ImportProblem& p) { seen.append(p); };
        const paradox::ImportResult result = paradox::importParadox(m_fixture.path(), *db, settings);

        QStringList problems;
        for (const paradox::ImportProblem& p : result.problems)
            problems.append(problemText(p));
        // Every problem reported through the callback also appears in the result, and the two
        // counts must agree.
        QCOMPARE(result.problems.size(), seen.size());
        QVERIFY2(problems.contains(u"RAIOX.DB|2|NOTAS"_s), qPrintable(problems.join(u", "_s)));
        // The doctor's name is the system's lookup, not a stored field: said once for the table.
        QVERIFY2(problems.contains(u"Klvid|0|MEDICO1"_s), qPrintable(problems.join(u", "_s)));
        // MEDICO1 is reported but gets no column at all in Klvid.
        QCOMPARE(db->describeTable(u"Klvid"_s)->columnIndex(u"MEDICO1"_s), -1);
        QVERIFY2(problems.contains(u"BDTR|2|CX"_s), qPrintable(problems.join(u", "_s)));
        QVERIFY2(problems.contains(u"BDTR|3|NFTR"_s), qPrintable(problems.join(u", "_s)));
        // The reasons are in Portuguese and are checked per table: past the end of the .MB file
        // for RAIOX.DB, out of range for BDTR, and a damaged block for KLVP, with no field named.
        for (const paradox::ImportProblem& p : result.problems) {
            if (p.table == u"RAIOX.DB"_s)
                QVERIFY2(p.reason.contains(u"para além do fim"_s), qPrintable(p.reason));
            if (p.table == u"BDTR"_s)
                QVERIFY2(p.reason.contains(u"fora do que o campo guarda"_s), qPrintable(p.reason));
            if (p.table == u"KLVP"_s) {
                QVERIFY(p.field.isEmpty());
                QVERIFY2(p.reason.contains(u"bloco danificado"_s), qPrintable(p.reason));
            }
        }

        QHash<QString, paradox::TableImport> counts;
        for (const paradox::TableImport& table : result.tables)
            counts.insert(table.table, table);
        // There are eight tables, one per .DB file of the fixture. The empty system tables made by
        // the import are not counted.
        QCOMPARE(counts.size(), 8);
        QCOMPARE(counts[u"Klvid"_s].sourceRows, 4);
        QCOMPARE(counts[u"Klvid"_s].writtenRows, 4);
        // Klvid is complete even though MEDICO1 was refused, so refusing a lookup field does not
        // count against the table.
        QVERIFY(counts[u"Klvid"_s].complete());
        QCOMPARE(counts[u"RAIOX.DB"_s].writtenRows, 3);
        // Only the memo that points past the end is refused. The null memo of row 3 is not.
        QCOMPARE(counts[u"RAIOX.DB"_s].refusedFields, 1);
        QCOMPARE(counts[u"BDTR"_s].sourceRows, 3);
        QCOMPARE(counts[u"BDTR"_s].writtenRows, 2);
        QCOMPARE(counts[u"BDTR"_s].refusedFields, 1);
        const paradox::TableImport plans = counts[u"KLVP"_s];
        QCOMPARE(plans.sourceRows, 150);
        // The damaged block loses some of the plans' rows but not all of them.
        QVERIFY(plans.writtenRows > 0 && plans.writtenRows < 150);
        const qsizetype planLines = std::count_if(result.problems.cbegin(), result.problems.cend(),
                                                  [](const paradox::ImportProblem& p) { return p.table == u"KLVP"_s; });
        // Each left-out row gives exactly one KLVP problem. For example, if 100 rows are written,
        // 50 problem lines are expected.
        QCOMPARE(planLines, plans.sourceRows - plans.writtenRows); // one line per row left out
        QCOMPARE(db->select(u"select count(*) from KLVP"_s).value(0).value(0).toInt(), plans.writtenRows);
    }

    // Patients keep their numbers and numbering goes on after the highest given, deleted ones included;
    // keys and indexes are the system's.
    void keepsNumbersKeysAndIndexes()
    {
        TestLocation target;
        auto db = open(target.location(), u"ImportNumbers"_s);
        paradox::importParadox(m_fixture.path(), *db);
        // NF is omitted so that the practice's own numbering assigns it.
        db->execute(u"insert into Klvid (NOME) values ('NOVO')"_s);
        // The new patient gets 7, not 6: the last number given in the source was 6, even though
        // the highest present row is 5.
        QCOMPARE(db->select(u"select NF from Klvid where NOME = 'NOVO'"_s).value(0).value(0).toInt(), 7);
        db->execute(u"insert into \"logs.db\" (app) values ('KLV')"_s);
        // The log's numbering continues from 3, so the new row gets id 4.
        QCOMPARE(db->select(u"select max(id) from \"logs.db\""_s).value(0).value(0).toInt(), 4);

        const engine::TableInfo patients = *db->describeTable(u"Klvid"_s);
        QCOMPARE(patients.primaryKey, QStringList{u"NF"_s});
        // KLVIDEX_NO is an index of the system's own. The source file has no such index, yet the
        // import creates it.
        QVERIFY(patients.findIndex(u"KLVIDEX_NO"_s));
        const engine::TableInfo treatments = *db->describeTable(u"BDTR"_s);
        QVERIFY(treatments.findIndex(u"BDTR_NFTR_DENTE_DATA"_s));
        // NFTR becomes SmallInt even though the source has it as Long, which is why 40000 cannot
        // be stored in it.
        QCOMPARE(treatments.columns[treatments.columnIndex(u"NFTR"_s)].type, engine::FieldType::SmallInt);
        const engine::TableInfo tasks = *db->describeTable(u"Tarefa"_s);
        QCOMPARE(tasks.primaryKey.size(), 3);
        const engine::TableInfo invoices = *db->describeTable(u"factura"_s);
        QCOMPARE(invoices.primaryKey, QStringList{u"numero"_s});
    }

    // A target that holds a practice is refused untouched, unless told to replace it.
    void refusesAPracticeUnlessReplacing()
    {
        TestLocation target;
        {
            // The inner scope closes this first connection before the same location is opened
            // again under another name.
            auto db = open(target.location(), u"ImportFirst"_s);
            paradox::importParadox(m_sound.path(), *db);
            // A third patient is added after the import, so any later overwrite would show up in
            // the count.
            db->execute(u"insert into Klvid (NOME) values ('DEPOIS')"_s);
        }
        auto db = open(target.location(), u"ImportAgain"_s);
        try {
            // The target already holds a practice, so the import must throw ImportRefused before
            // writing anything.
            paradox::importParadox(m_fixture.path(), *db);
            QFAIL("a practice was overwritten");
        } catch (const paradox::ImportRefused& refused) {
            QVERIFY2(refused.message().contains(u"já tem uma clínica"_s), qPrintable(refused.message()));
        }
        // Still 3 rows, the two imported and one added, so the refused import left the practice
        // untouched.
        QCOMPARE(db->select(u"select count(*) from Klvid"_s).value(0).value(0).toInt(), 3);

        paradox::ImportSettings replace;
        replace.replace = true;
        // With replace set, the practice is replaced by the sound fixture, leaving its 2 patients
        // and dropping the row added earlier.
        paradox::importParadox(m_sound.path(), *db, replace);
        QCOMPARE(db->select(u"select count(*) from Klvid"_s).value(0).value(0).toInt(), 2);
    }

    // Stopped in the middle, nothing stays in the target, and the same import runs again.
    void interruptedImportRunsAgain()
    {
        TestLocation target;
        auto db = open(target.location(), u"ImportInterrupted"_s);
        paradox::ImportSettings stop;
        // The progress callback throws as soon as the import reaches BDTR. By then, earlier tables
        // may already have been written.
        stop.progress = [](const paradox::ImportProgress& step) {
            if (step.table == u"BDTR"_s)
                throw engine::EngineError(u"importação interrompida."_s);
        };
        // The engine error from the callback comes out of the import as ImportFailed.
        QVERIFY_THROWS_EXCEPTION(paradox::ImportFailed, paradox::importParadox(m_fixture.path(), *db, stop));
        // No table at all remains, so whatever was written before BDTR was undone.
        QVERIFY(db->backend().tableNames().isEmpty());
        // The same connection imports again without a replace, because the failed run left no
        // practice behind.
        const paradox::ImportResult result = paradox::importParadox(m_fixture.path(), *db);
        QCOMPARE(result.tables.size(), 8);
        QCOMPARE(db->select(u"select count(*) from Klvid"_s).value(0).value(0).toInt(), 4);
    }

    void encryptedTable_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<bool>("imported");
        QTest::addColumn<QString>("message");
        // The answers are handed out in order, one per question. The right password on the first
        // question imports the table.
        QTest::newRow("right password") << QStringList{u"Sésamo"_s} << true << QString();
        // The first answer is wrong, so the import asks again and gets the right one.
        QTest::newRow("wrong, then right") << QStringList{u"sesamo"_s, u"Sésamo"_s} << true << QString();
        // After a wrong answer, the second question gets no answer. The refusal then says the
        // password is wrong.
        QTest::newRow("wrong, then none") << QStringList{u"sesamo"_s} << false << u"está errada"_s;
        // No answer to the first question: the refusal says the table is password protected.
        QTest::newRow("none") << QStringList{} << false << u"protegida por palavra-passe"_s;
    }

    // An encrypted table is read only with its password; a wrong one is told as such, and nothing is written.
    void encryptedTable()
    {
        QFETCH(QStringList, answers);
        QFETCH(bool, imported);
        QFETCH(QString, message);
        QTemporaryDir folder;
        {
            // The last argument is the password that MEDICO.DB is written with.
            ParadoxWriter doctors(folder.path() + u"/MEDICO.DB"_s,
                                  {{u"CODIGO"_s, ParadoxType::AutoInc, 4},
                                   {u"NOME"_s, ParadoxType::Alpha, 50},
                                   {u"ACTIVO"_s, ParadoxType::Logical, 1},
                                   {u"NOTAS"_s, ParadoxType::Memo, 20}},
                                  1, u"Sésamo"_s);
            doctors.append({1, u"DRA. CONCEIÇÃO"_s, true, ShortMemo});
            doctors.append({2, u"DR. RUI"_s, false, LongMemo});
            doctors.setLastAutoNumber(2);
        }
        TestLocation target;
        auto db = open(target.location(), u"ImportEncrypted"_s);
        paradox::ImportSettings settings;
        QStringList asked;
        // The callback records each question, with " again" marking a repeat after a wrong
        // password. It consumes the answers in order and answers nothing once they run out.
        settings.password = [&](const QString& table, bool again) -> std::optional<QString> {
            asked.append(table + (again ? u" again"_s : QString()));
            if (answers.isEmpty())
                return std::nullopt;
            return answers.takeFirst();
        };
        try {
            // In the refused rows, the exception skips the checks below and goes straight to the
            // catch.
            const paradox::ImportResult result = paradox::importParadox(folder.path(), *db, settings);
            QVERIFY(imported);
            const QList<QVariantList> doctor = db->select(u"select NOME, ACTIVO, NOTAS from MEDICO order by CODIGO"_s);
            QCOMPARE(doctor.size(), 2);
            QCOMPARE(doctor[0][0].toString(), u"DRA. CONCEIÇÃO"_s);
            QCOMPARE(doctor[0][1].toBool(), true);
            // The short memo fits inside the record, so it is read even though the .MB file is not
            // decrypted.
            QCOMPARE(doctor[0][2].toString(), ShortMemo); // kept in the record
            QCOMPARE(doctor[1][1].toBool(), false);
            // A memo in the encrypted .MB file is not decrypted: said, not silently lost.
            QCOMPARE(result.problems.size(), 1);
            QCOMPARE(problemText(result.problems[0]), u"MEDICO|2|NOTAS"_s);
            QVERIFY2(result.problems[0].reason.contains(u"cifrada"_s), qPrintable(result.problems[0].reason));
        } catch (const paradox::ImportRefused& refused) {
            QVERIFY2(!imported, qPrintable(refused.message()));
            QVERIFY2(refused.message().contains(message), qPrintable(refused.message()));
            // A refused encrypted table leaves the target with no tables at all.
            QVERIFY(db->backend().tableNames().isEmpty());
        }
        // Whatever happens, the first question asked names the MEDICO.DB file.
        QVERIFY(asked.value(0).endsWith(u"MEDICO.DB"_s));
    }

    // The command line: exit 0 only when every count matches, the report by table, and what it refuses.
    void commandLine_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");
        // A complete import exits with 0 and says that all records and fields went in.
        QTest::newRow("complete") << u"sound"_s << QStringList{} << 0 << u"todos os registos e campos"_s;
        // The damaged fixture still imports, but exits with 1 and names the unreadable plans
        // record.
        QTest::newRow("incomplete") << u"fixture"_s << QStringList{} << 1 << u"KLVP, registo 150: registo ilegível"_s;
        // A folder without any .DB file exits with 1.
        QTest::newRow("no tables") << u"empty"_s << QStringList{} << 1 << u"não tem tabelas Paradox"_s;
        // An unknown option exits with 2 and prints the usage text.
        QTest::newRow("unknown option") << u"sound"_s << QStringList{u"--depressa"_s} << 2 << u"Utilização"_s;
    }

    void commandLine()
    {
        // The test is skipped on the test server.
        SKIP_ON_TEST_SERVER("the tool's own targets are directories here");
        QFETCH(QString, source);
        QFETCH(QStringList, options);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        QTemporaryDir empty;
        QTemporaryDir target;
        // The empty folder is used for any source other than the two fixtures.
        const QString folder = source == u"sound"_s     ? m_sound.path()
                               : source == u"fixture"_s ? m_fixture.path()
                                                        : empty.path();
        // Options come first, then the source folder, then the target. The target is a new path
        // inside a fresh directory, so each run starts without a practice.
        const Process run = runTool(options + QStringList{folder, target.path() + u"/clinica"_s});
        // A failed check prints both output streams, so the tool's own message explains the
        // failure.
        QVERIFY2(run.exitCode == exitCode, qPrintable(run.out + run.err));
        QVERIFY2((run.out + run.err).contains(said), qPrintable(run.out + run.err));
        if (exitCode == 0) {
            // The report lists tables by their source file name, which in the sound fixture is
            // Klvid.db.
            QVERIFY2(run.out.contains(u"Klvid.db"_s), qPrintable(run.out));
            // A second import into the same practice is refused, and --replace does it.
            const Process again = runTool({folder, target.path() + u"/clinica"_s});
            QCOMPARE(again.exitCode, 1);
            QVERIFY2(again.err.contains(u"--replace"_s), qPrintable(again.err));
            // With --replace in front, the same import succeeds.
            QCOMPARE(runTool({u"--replace"_s, folder, target.path() + u"/clinica"_s}).exitCode, 0);
        }
    }

    // An imported practice copied by klv-migrate (to the server on the server run) keeps every value.
    void roundTripThroughMigration()
    {
        QTemporaryDir imported;
        {
            // The import happens in its own scope, so its connection is closed before openSource
            // opens the same folder as the copy's source.
            auto db = open(imported.path(), u"ImportForCopy"_s);
            paradox::importParadox(m_fixture.path(), *db);
        }
        auto source = engine::Connection::createDefault(u"CopySource"_s);
        tools::openSource(*source, imported.path());
        TestLocation target;
        auto copy = open(target.location(), u"CopyTarget"_s);
        // copyPractice returns one count per table. Each count must match between source and copy.
        const QList<tools::TableCount> counts = tools::copyPractice(*source, *copy);
        for (const tools::TableCount& count : counts)
            QVERIFY2(count.matches(), qPrintable(count.table));
        // The long memo, the radiograph with its header, the millisecond timestamp and the
        // accented agenda text are the values most likely to change in transit, so they are
        // checked by name first.
        QCOMPARE(copy->select(u"select OUTROS from Klvid where NF = 1"_s).value(0).value(0).toString(), LongMemo);
        QCOMPARE(copy->select(u"select IMAGEM from \"RAIOX.DB\" where NFRX = 1 and NUMIMG = 1"_s)
                     .value(0)
                     .value(0)
                     .toByteArray(),
                 radiograph());
        QCOMPARE(copy->select(u"select DNASC from Klvid where NF = 1"_s).value(0).value(0).toDateTime(),
                 QDateTime(QDate(1961, 2, 28), QTime(23, 59, 58, 987)));
        QCOMPARE(copy->select(u"select sala from agenda"_s).value(0).value(0).toString(), u"Sala 2"_s);
        // Every column of every table is then compared cell by cell. Rows are matched by position,
        // so both sides must return them in the same order.
        for (const QString& table : source->backend().tableNames()) {
            const engine::TableInfo info = *source->describeTable(table);
            QStringList columns;
            for (const engine::ColumnInfo& column : info.columns)
                columns.append(source->backend().quoteIdentifier(column.name));
            const QString select =
                u"select "_s + columns.join(u", "_s) + u" from "_s + source->backend().quoteIdentifier(info.name);
            QList<QVariantList> from = source->select(select);
            QList<QVariantList> to = copy->select(select);
            QCOMPARE(to.size(), from.size());
            for (qsizetype r = 0; r < from.size(); ++r)
                for (qsizetype c = 0; c < from[r].size(); ++c)
                    QVERIFY2(to[r][c] == from[r][c],
                             qPrintable(u"%1 row %2 %3"_s.arg(table).arg(r).arg(info.columns[c].name)));
        }
        // The copy keeps the last number given, so the next patient is still 7 and not 6.
        copy->execute(u"insert into Klvid (NOME) values ('NOVO')"_s);
        QCOMPARE(copy->select(u"select NF from Klvid where NOME = 'NOVO'"_s).value(0).value(0).toInt(), 7);
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestParadoxImport)
#include "test_paradox_import.moc"
