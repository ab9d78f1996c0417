// klv-backup LOCATION DEST: a checked, compressed backup of a practice, kept by a rotation.
#include "engine/EngineError.h"
#include "engine/Location.h"
#include "platform/PrivateFiles.h"
#include "tools/PracticeBackup.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

// Shown by --help; the exit codes it names are those main returns.
const QString Description = uR"(Faz uma cópia de segurança da clínica em LOCALIZAÇÃO (uma pasta, ou
postgresql://utilizador@máquina:porta/base) para a pasta DESTINO, com o KLV aberto ou fechado: a clínica é
lida de uma só vez (o que outros postos gravam entretanto fica para a cópia seguinte), comprimida (zstd)
enquanto é verificada (todas as páginas, e registos de cada tabela iguais aos da clínica), gravada no disco e
lida de novo antes de ficar com o nome klv-AAAA-MM-DD-HHMMSS.sqlite.zst. Depois, das cópias que já estavam em DESTINO, guarda a mais recente
de cada um dos últimos dias, semanas e meses, e apaga as outras.
Repõe-se com klv-restore COPIA PASTA (e, para um servidor, klv-migrate PASTA postgresql://...).

Códigos de saída: 0 cópia feita e verificada; 1 cópia falhada (nada ficou a meio); 2 argumentos errados.)"_s;

// Leaves *value untouched when the option is absent, so the Rotation's own default stands.
// Otherwise parses an integer and returns false for text that is not a number or for a negative
// count; zero is accepted. On failure *value has been overwritten, but main then exits with 2
// without using it.
bool readCount(const QCommandLineParser& parser, const QString& option, int* value)
{
    if (!parser.isSet(option))
        return true;
    bool ok = false;
    *value = parser.value(option).toInt(&ok);
    return ok && *value >= 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(u"klv-backup"_s);
    // Set up before any backup file is made.
    platform::keepNewFilesPrivate();
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(Description);
    parser.addHelpOption();
    parser.addOption({u"daily"_s, u"Dias cuja cópia mais recente se guarda (7)."_s, u"N"_s});
    parser.addOption({u"weekly"_s, u"Semanas cuja cópia mais recente se guarda (4)."_s, u"N"_s});
    parser.addOption({u"monthly"_s, u"Meses cuja cópia mais recente se guarda (12)."_s, u"N"_s});
    parser.addPositionalArgument(u"LOCALIZAÇÃO"_s, u"A clínica: uma pasta ou um servidor."_s);
    parser.addPositionalArgument(u"DESTINO"_s, u"A pasta das cópias de segurança."_s);
    // parse() rather than process(), so an unknown option gets this tool's message and exit code
    // 2.
    if (!parser.parse(QCoreApplication::arguments())) {
        err << u"klv-backup: %1 (klv-backup --help explica)\n"_s.arg(parser.errorText());
        return 2;
    }
    // showHelp prints the help and ends the process with code 0.
    if (parser.isSet(u"help"_s))
        parser.showHelp(0);
    tools::Rotation rotation;
    // The counts are read only when there are exactly two positional arguments; one bad count is
    // enough to refuse with 2.
    if (parser.positionalArguments().size() != 2 || !readCount(parser, u"daily"_s, &rotation.daily)
        || !readCount(parser, u"weekly"_s, &rotation.weekly) || !readCount(parser, u"monthly"_s, &rotation.monthly)) {
        err << u"Utilização: klv-backup [--daily N] [--weekly N] [--monthly N] LOCALIZAÇÃO DESTINO "
               u"(klv-backup --help explica)\n"_s;
        return 2;
    }
    const QString location = parser.positionalArguments()[0];
    // The destination folder is made absolute so the report names it in full.
    const QString folder = QDir(parser.positionalArguments()[1]).absolutePath();
    QElapsedTimer elapsed;
    elapsed.start();
    try {
        const tools::BackupReport report =
            tools::backUpPractice(engine::isServerLocation(location) ? location : QDir(location).absolutePath(), folder,
                                  QDateTime::currentDateTime(), rotation);
        // The total is the sum of each table's target count.
        qint64 rows = 0;
        for (const tools::TableCount& count : report.counts)
            rows += count.target;
        out << u"Cópia de segurança %1 feita em %2 s: %3 tabelas, %4 registos, %5 MB; verificada.\n"_s
                   .arg(QDir::toNativeSeparators(report.file))
                   .arg(elapsed.elapsed() / 1000.0, 0, 'f', 1)
                   .arg(report.counts.size())
                   .arg(rows)
                   .arg(report.bytes / 1048576.0, 0, 'f', 1);
        // Each backup deleted by the rotation is listed after the report line.
        for (const QString& removed : report.removed)
            out << u"Apagada pela rotação: %1\n"_s.arg(removed);
        return 0;
    } catch (const engine::EngineError& error) {
        err << u"A cópia de segurança falhou: %1\n"_s.arg(error.message());
        return 1;
    }
}
