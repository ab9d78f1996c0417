// Times klv-backup and klv-restore on a practice against copying its file with cp (what a backup must
// at least do), the same copy written to disk (cp, then sync of the copy: a backup is on disk before it
// is named) and compressing it with zstd -1 on two threads (the same compression done by the system's
// tool), each run in a process of its own, in alternating rounds; the medians are reported.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Wall-clock milliseconds of one run of program; -1 when it failed.
double timed(const QString& program, const QStringList& arguments, const QString& output = {})
{
    QProcess process;
    if (!output.isEmpty())
        process.setStandardOutputFile(output);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        QTextStream(stderr) << program << u" falhou: "_s << process.readAllStandardError() << u'\n';
        return -1;
    }
    return double(clock.nsecsElapsed()) / 1e6;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2) {
        QTextStream(stderr) << u"Utilização: klv-backup-bench PASTA_DA_CLINICA [VOLTAS]\n"_s;
        return 2;
    }
    const QString practice = QDir(arguments[1]).absolutePath();
    const QString file = QDir(practice).filePath(u"klv.sqlite"_s);
    const int rounds = arguments.size() > 2 ? arguments[2].toInt() : 3;
    const QString tools = QCoreApplication::applicationDirPath() + u"/../tools/"_s;
    QTemporaryDir work(QDir(practice).filePath(u"../klv-backup-bench-XXXXXX"_s)); // on the practice's disk

    // Read once, so every run finds the file in the system's cache.
    timed(u"/bin/cat"_s, {file}, u"/dev/null"_s);
    QList<double> copy, copySynced, zstd, backup, restore;
    qint64 backupBytes = 0;
    for (int round = 0; round < rounds; ++round) {
        const QString copied = work.filePath(u"copia-%1.sqlite"_s.arg(round));
        copy.append(timed(u"/bin/cp"_s, {file, copied}));
        QFile::remove(copied);
        copySynced.append(timed(u"/bin/sh"_s, {u"-c"_s, u"cp \"$0\" \"$1\" && sync \"$1\""_s, file, copied}));
        QFile::remove(copied);
        zstd.append(
            timed(u"/usr/bin/zstd"_s, {u"-1"_s, u"-T2"_s, u"-q"_s, u"-c"_s, file}, work.filePath(u"zstd.zst"_s)));
        QFile::remove(work.filePath(u"zstd.zst"_s));
        const QString folder = work.filePath(u"copias-%1"_s.arg(round));
        backup.append(timed(tools + u"klv-backup"_s, {practice, folder}));
        const QFileInfoList made = QDir(folder).entryInfoList(QDir::Files);
        if (made.size() != 1)
            return 1;
        backupBytes = made[0].size();
        restore.append(
            timed(tools + u"klv-restore"_s, {made[0].filePath(), work.filePath(u"reposta-%1"_s.arg(round))}));
        QDir(work.filePath(u"reposta-%1"_s.arg(round))).removeRecursively();
        QDir(folder).removeRecursively();
    }
    const double floor = median(copy);
    out << u"Clínica %1: %2 MB; cópia de segurança %3 MB (mediana de %4 voltas)\n"_s.arg(practice)
               .arg(QFileInfo(file).size() / 1048576.0, 0, 'f', 0)
               .arg(backupBytes / 1048576.0, 0, 'f', 0)
               .arg(rounds);
    const auto line = [&](const QString& name, double ms) {
        out << u"  %1 %2 s  %3x cp\n"_s.arg(name, -34).arg(ms / 1000, 7, 'f', 2).arg(ms / floor, 5, 'f', 2);
    };
    line(u"cp do ficheiro (referência)"_s, floor);
    line(u"cp e sync da cópia"_s, median(copySynced));
    line(u"zstd -1 -T2 do ficheiro"_s, median(zstd));
    line(u"klv-backup (cópia, verificação, zstd)"_s, median(backup));
    line(u"klv-restore (leitura, verificação)"_s, median(restore));
    return 0;
}
