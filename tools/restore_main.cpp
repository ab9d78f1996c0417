// klv-restore BACKUP DIR: a backup checked and restored into an empty folder.
#include "engine/EngineError.h"
#include "platform/PrivateFiles.h"
#include "tools/PracticeBackup.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

using namespace Qt::StringLiterals;

int main(int argc, char* argv[])
{
    // Exit codes: 0 restored, 1 refused or failed, 2 bad arguments; help always exits 0.
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(u"klv-restore"_s);
    platform::keepNewFilesPrivate();
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Repõe a cópia de segurança COPIA (feita por klv-backup ou pelo KLV) na PASTA, que tem de estar vazia ou "
        u"não existir: nunca por cima de uma clínica. A cópia é lida e verificada antes; a pasta fica com a "
        u"clínica inteira ou sem nada. Para a pôr num servidor: klv-migrate PASTA postgresql://...\n\n"
        u"Códigos de saída: 0 reposta; 1 recusada ou falhada (nada foi alterado); 2 argumentos errados."_s);
    parser.addHelpOption();
    parser.addPositionalArgument(
        u"COPIA"_s, u"O ficheiro da cópia de segurança (klv-....sqlite.zst, ou .sqlite.gz das mais antigas)."_s);
    parser.addPositionalArgument(u"PASTA"_s, u"A pasta vazia onde repor a clínica."_s);
    // parse, unlike process, returns on an unknown option instead of exiting, so usage errors end
    // here with code 2; --help alone fails the count of two arguments and is caught first.
    if (!parser.parse(QCoreApplication::arguments()) || parser.positionalArguments().size() != 2) {
        if (parser.isSet(u"help"_s))
            parser.showHelp(0);
        err << u"Utilização: klv-restore COPIA PASTA (klv-restore --help explica)\n"_s;
        return 2;
    }
    // Help given with two valid arguments still shows the help and exits 0 without restoring.
    if (parser.isSet(u"help"_s))
        parser.showHelp(0);
    const QString backup = parser.positionalArguments()[0];
    // Only the target folder is made absolute; the backup path is passed on exactly as typed.
    const QString folder = QDir(parser.positionalArguments()[1]).absolutePath();
    try {
        const auto counts = tools::restoreBackup(backup, folder);
        qint64 rows = 0;
        // The restored rows are summed over every table for the one-line report.
        for (const auto& [table, count] : counts)
            rows += count;
        out << u"Cópia reposta em %1: %2 tabelas, %3 registos; verificada.\n"_s.arg(QDir::toNativeSeparators(folder))
                   .arg(counts.size())
                   .arg(rows);
        return 0;
    } catch (const engine::EngineError& error) {
        // Every EngineError from the restore ends here with exit 1.
        err << u"A cópia não foi reposta: %1\n"_s.arg(error.message());
        return 1;
    }
}
