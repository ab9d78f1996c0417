// klv-import-paradox PASTA DESTINO: imports a practice's Paradox tables into a new practice.
#include "engine/Connection.h"
#include "engine/EngineError.h"
#include "engine/Location.h"
#include "paradox/ParadoxImport.h"
#include "tools/PracticeMigration.h"
#include "tools/ProgressLine.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>
#include <csignal>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Printed to standard output for -h or --help; the exit codes it lists are those main returns.
const QString Help = uR"(Utilização: klv-import-paradox [OPÇÕES] PASTA DESTINO

Importa as tabelas Paradox de uma clínica (ficheiros .DB, com os seus .MB de memos e imagens) para
uma clínica nova: todas as tabelas do KLV e do NCM que estejam em PASTA, registo a registo, com os
textos, datas, memos, imagens e números tal como estão (os pacientes mantêm o número de ficha).
Os índices (.PX, .Xnn, .Ynn) não são lidos: o KLV faz os seus.

DESTINO é uma pasta com a base de dados de um só computador (criada se não existir), ou uma base de
dados num servidor PostgreSQL: postgresql://utilizador@máquina:porta/base (a palavra-passe do
servidor vem de PGPASSWORD ou de ~/.pgpass).

O que não se puder ler (um bloco danificado, um memo que aponta para além do fim do ficheiro .MB,
um valor fora do que o campo guarda) é dito numa linha, com a tabela, o registo e o campo. No fim
mostra, por tabela, os registos na origem, os registos escritos e os campos recusados.
Tudo é escrito numa só transacção: se a importação for interrompida, o destino fica como estava e
pode importar-se de novo.

Códigos de saída:
  0  importação completa: todos os registos e campos de todas as tabelas
  1  importação recusada ou falhada, ou com registos ou campos que ficaram de fora
  2  argumentos errados

Opções:
  --replace               substitui a clínica que o destino já tenha (sem esta opção é recusado)
  --password-file FICHEIRO  lê dali a palavra-passe das tabelas cifradas (sem ela, pergunta-a)
  -h, --help              mostra este texto
)"_s;

// Written only by the signal handler and read by the progress callback, which is where an
// interruption takes effect.
volatile std::sig_atomic_t interrupted = 0;

// Only sets the flag; the import stops at its next progress report, not inside the handler.
void interrupt(int)
{
    interrupted = 1;
}

// The password typed at the terminal, without echo; nothing when there is no terminal.
std::optional<QString> askAtTerminal(const QString& table, bool again)
{
    // Without a terminal on standard input no question is asked and no password is given.
    if (!isatty(fileno(stdin)))
        return std::nullopt;
    QTextStream err(stderr);
    err << (again ? u"Palavra-passe errada. "_s : QString())
        << u"Palavra-passe da tabela %1 (Enter sem nada desiste): "_s.arg(table);
    err.flush();
    // Echo is switched off for the read and the saved settings restored after it, whatever was
    // typed.
    termios saved{};
    tcgetattr(fileno(stdin), &saved);
    termios quiet = saved;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    tcsetattr(fileno(stdin), TCSANOW, &quiet);
    QTextStream in(stdin);
    const QString line = in.readLine();
    tcsetattr(fileno(stdin), TCSANOW, &saved);
    // The Enter the user pressed was not echoed, so the line is ended here.
    err << u'\n';
    // An empty line means giving up on this table's password.
    if (line.isEmpty())
        return std::nullopt;
    return line;
}

// A server location is shown as written; a folder is shown absolute with the platform's
// separators.
QString displayed(const QString& location)
{
    return engine::isServerLocation(location) ? location : QDir::toNativeSeparators(QDir(location).absolutePath());
}

} // namespace

int main(int argc, char* argv[])
{
    // The local zone read once (see klv-migrate).
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.contains(u"-h"_s) || arguments.contains(u"--help"_s)) {
        out << Help;
        return 0;
    }
    const QString usage = u"Utilização: klv-import-paradox [--replace] [--password-file FICHEIRO] PASTA DESTINO "
                          u"(klv-import-paradox --help explica)\n"_s;
    paradox::ImportSettings settings;
    QString passwordFile;
    QStringList places;
    // Options and the two places may come in any order. "--password-file" as the last argument has
    // no value, so it falls to the unknown-option branch and exits 2.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == u"--replace"_s) {
            settings.replace = true;
        } else if (argument == u"--password-file"_s && i + 1 < arguments.size()) {
            passwordFile = arguments[++i];
        } else if (argument.startsWith(u'-')) {
            err << usage;
            return 2;
        } else {
            places.append(argument);
        }
    }
    if (places.size() != 2) {
        err << usage;
        return 2;
    }
    // The Paradox folder is always a local path, never a server location.
    const QString from = QDir(places[0]).absolutePath();
    const QString to = engine::isServerLocation(places[1]) ? places[1] : QDir(places[1]).absolutePath();

    if (!passwordFile.isEmpty()) {
        QFile file(passwordFile);
        if (!file.open(QIODevice::ReadOnly)) {
            err << u"Não foi possível ler o ficheiro da palavra-passe «%1».\n"_s.arg(passwordFile);
            return 1;
        }
        // Only the first line is read, with trailing CR and LF removed, so a file saved with
        // Windows line endings gives the same password.
        QString password = QString::fromUtf8(file.readLine());
        while (password.endsWith(u'\n') || password.endsWith(u'\r'))
            password.chop(1);
        // The file's password is tried once: a second question means it was wrong.
        settings.password = [password](const QString&, bool again) -> std::optional<QString> {
            if (again)
                return std::nullopt;
            return password;
        };
    } else {
        settings.password = askAtTerminal;
    }

    auto target = engine::Connection::createDefault(u"klv-import-paradox"_s);
    try {
        // The target is opened before the import starts, so an unreachable or unusable destination
        // exits 1 before any Paradox file is read.
        tools::openTarget(*target, to);
    } catch (const engine::EngineError& error) {
        err << u"Não foi possível abrir o destino %1:\n%2\n"_s.arg(displayed(to), error.message());
        return 1;
    }

    tools::ProgressLine progress(err);
    // On interruption the callback throws an engine error, which reaches the catch around
    // importParadox and exits 1.
    settings.progress = [&](const paradox::ImportProgress& step) {
        if (interrupted)
            throw engine::EngineError(u"importação interrompida."_s);
        progress.show(step.tableNumber, step.tableCount, step.table, step.read, step.total,
                      tools::groupedNumber(step.read) + u" registos lidos"_s);
    };
    // The progress line is ended first so the problem is not written over it; "T, registo 12,
    // campo F: reason" names a row only when it is above 0 and a field only when one is given.
    settings.problem = [&](const paradox::ImportProblem& problem) {
        progress.finish();
        QString where = problem.table;
        if (problem.row > 0)
            where += u", registo %1"_s.arg(problem.row);
        if (!problem.field.isEmpty())
            where += u", campo %1"_s.arg(problem.field);
        out << u"%1: %2\n"_s.arg(where, problem.reason);
        out.flush();
    };
    // Handlers are installed only once the target is open and the callbacks are set, so an
    // interruption before that ends the process the default way.
    std::signal(SIGINT, interrupt);
    std::signal(SIGTERM, interrupt);
    QElapsedTimer elapsed;
    elapsed.start();
    paradox::ImportResult result;
    try {
        result = paradox::importParadox(from, *target, settings);
    } catch (const engine::EngineError& error) {
        // The rewritten progress line is cleared before the error is printed on standard error.
        progress.finish();
        err << error.message() << u'\n';
        return 1;
    }
    progress.finish();
    // The target is closed only after a successful import, before the summary is printed.
    target->close();

    // The table column is at least 6 wide, the length of its heading, and widened to the longest
    // file name; a negative width in arg() left-aligns.
    qsizetype width = 6;
    for (const paradox::TableImport& table : std::as_const(result.tables))
        width = std::max(width, table.file.size());
    out << u"Importação de %1 para %2 em %3 s:\n"_s.arg(displayed(from), displayed(to))
               .arg(elapsed.elapsed() / 1000.0, 0, 'f', 1);
    out << u"  %1 %2 %3 %4\n"_s.arg(u"Tabela"_s, -int(width))
               .arg(u"Origem"_s, 12)
               .arg(u"Escritos"_s, 12)
               .arg(u"Campos recusados"_s, 17);
    QStringList incomplete;
    for (const paradox::TableImport& table : std::as_const(result.tables)) {
        out << u"  %1 %2 %3 %4%5\n"_s.arg(table.file, -int(width))
                   .arg(table.sourceRows < 0 ? u"ilegível"_s : tools::groupedNumber(table.sourceRows), 12)
                   .arg(tools::groupedNumber(table.writtenRows), 12)
                   .arg(tools::groupedNumber(table.refusedFields), 17)
                   .arg(table.complete() ? QString() : u"  <- incompleta"_s);
        // Every incomplete table is collected so that one message lists them all and the exit code
        // is 1.
        if (!table.complete())
            incomplete.append(table.file);
    }
    if (!incomplete.isEmpty()) {
        // Standard output is flushed before writing to standard error, so the table appears before
        // the message about it.
        out.flush();
        err << u"A importação ficou incompleta em: %1 (as linhas acima dizem o que ficou de fora).\n"_s.arg(
            incomplete.join(u", "_s));
        return 1;
    }
    out << u"Importadas %1 tabelas; todos os registos e campos foram escritos.\n"_s.arg(result.tables.size());
    return 0;
}
