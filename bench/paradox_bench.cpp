// klv-paradox-bench: the import of a practice's Paradox tables against klv-migrate copying the same rows,
// and the import's peak memory at two table sizes.
#include "bench/ChildRun.h"
#include "tests/support/ParadoxWriter.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;
using paradox::ParadoxType;

namespace {

using Run = bench::ChildRun;
using bench::runChild;

// The names, surnames and treatments carry accented letters, so the Alpha fields written hold
// characters outside ASCII.
const QStringList FirstNames = {u"MARIA"_s, u"JOÃO"_s, u"ANA"_s, u"JOSÉ"_s, u"CONCEIÇÃO"_s, u"ÁLVARO"_s, u"INÊS"_s};
const QStringList Surnames = {u"SILVA"_s, u"GONÇALVES"_s, u"PEREIRA"_s, u"ESTÊVÃO"_s, u"SIMÕES"_s, u"LOURENÇO"_s};
const QStringList Treatments = {u"RESTAURAÇÃO - CLASSE II"_s, u"DESTARTARIZAÇÃO"_s, u"EXTRACÇÃO"_s,
                                u"ENDODONTIA - 2 CANAIS"_s, u"COROA"_s};

// The practice's tables as its Paradox files hold them.
void writeTables(const QString& folder, int patients, int treatments, int radiographs, int pictureKiB)
{
    // The generator is seeded with a fixed value in each call, so every run of the bench writes
    // the same rows, and the small and large folders start from the same sequence of random
    // values.
    QRandomGenerator random(7);
    {
        // Each field gives a name, a Paradox type and a size; the order here is the order the
        // values of each appended row must follow.
        QList<ParadoxWriter::Field> fields = {{u"NF"_s, ParadoxType::AutoInc, 4},
                                              {u"NOME"_s, ParadoxType::Alpha, 50},
                                              {u"MORADA"_s, ParadoxType::Alpha, 50},
                                              {u"DNASC"_s, ParadoxType::Timestamp, 8},
                                              {u"TELEF"_s, ParadoxType::Alpha, 12}};
        // Sixteen five-character Alpha fields, R1 to R16, which each row fills with the text
        // "True" or "False".
        for (int i = 1; i <= 16; ++i)
            fields.append({u"R%1"_s.arg(i), ParadoxType::Alpha, 5});
        fields += QList<ParadoxWriter::Field>{{u"IDADE"_s, ParadoxType::Short, 2},
                                              {u"MEDICO"_s, ParadoxType::Short, 2},
                                              {u"OUTROS"_s, ParadoxType::Memo, 240}};
        // Each table's writer lives in its own block, so it is destroyed before the next table is
        // begun.
        ParadoxWriter table(folder + u"/KLVID.DB"_s, fields, 1);
        for (int nf = 1; nf <= patients; ++nf) {
            // The first name cycles with nf % 7 and the surname changes every seven patients: nf =
            // 15 gives FirstNames[1] JOÃO and Surnames[(15 / 7) % 6] = Surnames[2] PEREIRA.
            QVariantList row = {nf, FirstNames[nf % FirstNames.size()] + u' ' + Surnames[(nf / 7) % Surnames.size()],
                                u"RUA DA CONCEIÇÃO, %1"_s.arg(nf),
                                QDateTime(QDate(1940, 1, 1).addDays(random.bounded(25000)), QTime(0, 0)),
                                u"21%1"_s.arg(nf, 7, 10, QChar(u'0'))};
            for (int i = 1; i <= 16; ++i)
                row.append(random.bounded(2) ? u"True"_s : u"False"_s);
            // IDADE is 0 to 89 and MEDICO 1 to 3; only every tenth patient gets an OUTROS memo,
            // the 22-character sentence repeated 20 times (440 characters, more than the 240 given
            // for the field), and the others a null value.
            row += QVariantList{random.bounded(90), 1 + random.bounded(3),
                                nf % 10 == 0 ? QVariant(u"Alergia à penicilina. "_s.repeated(20)) : QVariant()};
            table.append(row);
        }
        // Passes the patient count, which is the highest NF written, as the table's last auto
        // number.
        table.setLastAutoNumber(patients);
    }
    {
        ParadoxWriter table(folder + u"/BDTR.DB"_s, {{u"NFTR"_s, ParadoxType::Short, 2},
                                                     {u"DATA"_s, ParadoxType::Timestamp, 8},
                                                     {u"DENTE"_s, ParadoxType::Alpha, 2},
                                                     {u"honor"_s, ParadoxType::Currency, 8},
                                                     {u"CX"_s, ParadoxType::Short, 2},
                                                     {u"CY"_s, ParadoxType::Short, 2},
                                                     {u"CC"_s, ParadoxType::Long, 4},
                                                     {u"CR"_s, ParadoxType::Short, 2},
                                                     {u"CF"_s, ParadoxType::Short, 2},
                                                     {u"TRATAMENTO"_s, ParadoxType::Alpha, 254},
                                                     {u"DATAI"_s, ParadoxType::Timestamp, 8}});
        // Treatments are 2400 s (40 minutes) apart from 2015-01-01 09:00, so 100000 of them span
        // 240,000,000 s, about 2778 days; DATA and DATAI get the same moment.
        const QDateTime start(QDate(2015, 1, 1), QTime(9, 0));
        for (int i = 0; i < treatments; ++i) {
            const QDateTime when = start.addSecs(qint64(i) * 2400);
            // NFTR is a Short, so the patient number is drawn from 1 to the smaller of patients
            // and 32767; the tooth is 11 to 48, honor 10 to 209, CX 0 to 399, CY 0 to 299, CR 0 to
            // 11, while CC and CF are constant.
            table.append({1 + random.bounded(std::min(patients, 32767)), when, QString::number(11 + random.bounded(38)),
                          10.0 + random.bounded(200), random.bounded(400), random.bounded(300), 12632256,
                          random.bounded(12), 1, Treatments[i % Treatments.size()], when});
        }
    }
    {
        ParadoxWriter table(folder + u"/RAIOX.DB"_s, {{u"NFRX"_s, ParadoxType::Short, 2},
                                                      {u"NUMIMG"_s, ParadoxType::Short, 2},
                                                      {u"IMAGEM"_s, ParadoxType::Graphic, 10},
                                                      {u"NOTAS"_s, ParadoxType::Memo, 20}});
        for (int i = 0; i < radiographs; ++i) {
            // A zero-filled picture with one random byte in every 64: at 1024 KiB that is
            // 1,048,576 bytes of which 16,384 are random.
            QByteArray picture(pictureKiB * 1024, '\0');
            for (qsizetype b = 0; b < picture.size(); b += 64)
                picture[b] = char(random.bounded(256));
            // NFRX runs 1 to radiographs whatever the patient count.
            table.append({1 + i, 1, picture, u"Panorâmica n.º %1"_s.arg(i)});
        }
    }
}

// A negative wall time marks a run that failed; otherwise 12345 ms and 87.6 MiB print as "12.35 s,
// 88 MiB".
QString figure(const Run& run)
{
    return run.wallMs < 0 ? u"falhou"_s
                          : u"%1 s, %2 MiB"_s.arg(run.wallMs / 1000.0, 0, 'f', 2).arg(run.peakMiB, 0, 'f', 0);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    int patients = 10000, treatments = 100000, radiographs = 50, pictureKiB = 1024;
    const QStringList arguments = QCoreApplication::arguments();
    // Arguments are read in flag/value pairs: a trailing flag without a value is ignored, an
    // unknown flag is skipped with its value, and a value that is not a number becomes 0.
    for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) {
        const int value = arguments[i + 1].toInt();
        if (arguments[i] == u"--patients"_s)
            patients = value;
        else if (arguments[i] == u"--treatments"_s)
            treatments = value;
        else if (arguments[i] == u"--radiographs"_s)
            radiographs = value;
        else if (arguments[i] == u"--picture-kib"_s)
            pictureKiB = value;
    }
    // The whole working folder is made under the system temporary folder and removed with it when
    // main returns.
    QTemporaryDir work(QDir::tempPath() + u"/klv-paradox-bench-XXXXXX"_s);
    const QString small = work.filePath(u"paradox-small"_s);
    const QString large = work.filePath(u"paradox-large"_s);
    QDir().mkpath(small);
    QDir().mkpath(large);
    QElapsedTimer timer;
    timer.start();
    // The small folder gets a quarter of the patients and treatments (10000 / 4 = 2500) but the
    // same radiographs, so the two differ only in row counts.
    writeTables(small, patients / 4, treatments / 4, radiographs, pictureKiB);
    writeTables(large, patients, treatments, radiographs, pictureKiB);
    // The time covers writing both folders.
    out << u"Tabelas Paradox escritas em %1 s: %2 pacientes, %3 tratamentos, %4 radiografias de %5 KiB\n"_s
               .arg(timer.elapsed() / 1000.0, 0, 'f', 1)
               .arg(patients)
               .arg(treatments)
               .arg(radiographs)
               .arg(pictureKiB);
    // Flushed so this line shows before the child runs begin.
    out.flush();

    // Both tool paths come from macros given at build time.
    const QString importTool = QStringLiteral(KLV_IMPORT_PARADOX_TOOL);
    const QString migrateTool = QStringLiteral(KLV_MIGRATE_TOOL);
    const Run importSmall = runChild(importTool, {small, work.filePath(u"imported-small"_s)});
    const Run importLarge = runChild(importTool, {large, work.filePath(u"imported-large"_s)});
    // The copy reads the large import's output, so it must run after importLarge.
    const Run copy = runChild(migrateTool, {work.filePath(u"imported-large"_s), work.filePath(u"copied-large"_s)});
    out << u"klv-import-paradox (%1 pacientes, %2 tratamentos): %3\n"_s.arg(patients)
               .arg(treatments)
               .arg(figure(importLarge));
    out << u"klv-migrate dos mesmos registos (o termo de comparação): %1\n"_s.arg(figure(copy));
    // The ratio is printed only when both runs gave a positive time.
    if (importLarge.wallMs > 0 && copy.wallMs > 0)
        out << u"razão importação / cópia: %1 (objectivo: até 2)\n"_s.arg(importLarge.wallMs / copy.wallMs, 0, 'f', 2);
    // The two imports' memory is printed side by side for comparison; no difference is computed.
    out << u"klv-import-paradox com um quarto das linhas: %1 (memória: a mesma, se não cresce com as tabelas)\n"_s.arg(
        figure(importSmall));
    // Exit 0 needs positive times from the large import and the copy; the small import does not
    // affect it.
    return importLarge.wallMs > 0 && copy.wallMs > 0 ? 0 : 1;
}
