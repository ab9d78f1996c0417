// klv-migrate ORIGEM DESTINO: copies a whole practice between a SQLite directory and a PostgreSQL server.
#include "engine/Connection.h"
#include "engine/EngineError.h"
#include "engine/Location.h"
#include "platform/PrivateFiles.h"
#include "tools/PracticeMigration.h"
#include "tools/ProgressLine.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>
#include <QUrl>
#include <csignal>
#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Printed to stdout only for -h or --help, which main checks before any other argument, so help
// wins even beside bad arguments; the exit codes it lists are the ones main returns.
const QString Help = uR"(Utilização: klv-migrate [--resume | --replace] ORIGEM DESTINO

Copia uma clínica inteira de uma base de dados para outra: todas as tabelas (as do KLV, as do NCM,
o registo de actividades, as posições das janelas...), registo a registo, com as imagens e os memos
tal como estão, as mesmas datas e a mesma numeração automática.

ORIGEM e DESTINO são, cada um:
  uma pasta com a base de dados de um só computador, por exemplo /srv/klv/clinica
  uma base de dados num servidor PostgreSQL: postgresql://utilizador@máquina:porta/base
A palavra-passe do servidor vem da variável PGPASSWORD ou do ficheiro ~/.pgpass (ou do que PGPASSFILE
indicar), legível só pelo dono; nunca vai na linha de comandos.

O destino tem de estar vazio: se alguma tabela do destino tiver registos, nada é copiado. Uma pasta
de destino que não exista é criada; uma base de dados no servidor tem de ser criada antes pelo
administrador do servidor.

Até a última tabela ser verificada, o destino fica marcado como cópia por acabar, e o KLV recusa-se a
abri-lo. Uma cópia que não chegou ao fim (interrompida, computador desligado) acaba-se com:
  --resume   continua a cópia: guarda as tabelas já completas e copia as restantes (e de novo as
             completas que a origem mudou entretanto)
  --replace  apaga o que a cópia deixou no destino (depois de confirmar, escrevendo "sim") e copia tudo
             de novo
Feche o KLV e o NCM em todos os postos antes de copiar.

Durante a cópia mostra a tabela e os registos já copiados; no fim, os registos de cada tabela na
origem e no destino.

Códigos de saída:
  0  cópia completa, com as contagens de todas as tabelas iguais na origem e no destino
  1  cópia recusada ou falhada, ou contagens diferentes (a mensagem diz porquê)
  2  argumentos errados

Opções:
  -h, --help  mostra este texto
)"_s;

// A location as shown in messages: a server's without any password typed in it.
QString withoutPassword(const QString& location)
{
    if (!engine::isServerLocation(location))
        return location;
    return QUrl(location).toString(QUrl::RemovePassword);
}

// A message that may quote a location, with any password typed in it hidden.
QString hidingPasswords(QString text, const QStringList& locations)
{
    // Every occurrence of each password found in a server location is replaced by ***; directory
    // locations and URLs without a password leave the text as it is.
    for (const QString& location : locations)
        if (engine::isServerLocation(location))
            if (const QString password = QUrl(location).password(); !password.isEmpty())
                text.replace(password, u"***"_s);
    return text;
}

// The question of a replace, on the terminal; true only for a "sim".
bool confirmOnTerminal(const QString& question)
{
    // The question goes to stderr so stdout keeps only the final table; the flush makes the prompt
    // appear before the program waits on stdin.
    QTextStream err(stderr);
    err << question << u"\nEscreva «sim» para confirmar: "_s;
    err.flush();
    QTextStream in(stdin);
    // Trimmed and compared case-insensitively, so " SIM " confirms, while an empty line or end of
    // input gives false.
    const QString answer = in.readLine().trimmed();
    return answer.compare(u"sim"_s, Qt::CaseInsensitive) == 0;
}

// "1 registo", "1 234 registos".
QString rows(qint64 count)
{
    // Only a count of exactly 1 is singular; 0 gives "0 registos", and larger counts are grouped
    // first.
    return count == 1 ? u"1 registo"_s : tools::groupedNumber(count) + u" registos"_s;
}

// Ctrl+C or a stop request: the copy ends at the next batch of rows and cleans the target up.
volatile std::sig_atomic_t interrupted = 0;

// Only sets the flag; the progress callback in main checks it at each step and throws, so the copy
// is stopped from normal code rather than from inside the handler.
void interrupt(int)
{
    interrupted = 1;
}

// The same directory (through a link too) or the same server location.
bool sameDatabase(const QString& from, const QString& to)
{
    // If either side is a server location, the text is compared case-insensitively, so a server
    // and a directory match only when the strings are identical.
    if (engine::isServerLocation(from) || engine::isServerLocation(to))
        return from.compare(to, Qt::CaseInsensitive) == 0;
    // Absolute paths are compared first; canonical paths only when both exist, because QFileInfo
    // gives an empty canonical path for a missing file, and two empty strings would otherwise
    // count as the same database.
    const QFileInfo a(from), b(to);
    return a.absoluteFilePath() == b.absoluteFilePath()
           || (a.exists() && b.exists() && a.canonicalFilePath() == b.canonicalFilePath());
}

// The form used in messages and in the final table: a server location with the password removed, a
// directory as an absolute path with the platform's separators.
QString displayed(const QString& location)
{
    return engine::isServerLocation(location) ? withoutPassword(location)
                                              : QDir::toNativeSeparators(QDir(location).absolutePath());
}

} // namespace

// Argument errors return 2 before anything is opened; a refused or failed open or copy, or a count
// mismatch, returns 1; only a complete copy with equal counts returns 0.
int main(int argc, char* argv[])
{
    // The local zone read once: without TZ the C library looks at /etc/localtime again for every date
    // converted, which made a large copy three times slower.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QCoreApplication application(argc, argv);
    platform::keepNewFilesPrivate();
    QTextStream out(stdout);
    QTextStream err(stderr);
    // mid(1) drops the program name, leaving only what the user typed.
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.contains(u"-h"_s) || arguments.contains(u"--help"_s)) {
        out << Help;
        return 0;
    }
    tools::TargetChoice choice;
    QString modeOption;
    // removeAll deletes every copy of an option wherever it stands, so "--resume --resume" counts
    // as one, but finding the second option after the first ends with exit 2.
    for (const QString& option : {u"--resume"_s, u"--replace"_s}) {
        if (arguments.removeAll(option) > 0) {
            if (!modeOption.isEmpty()) {
                err << u"--resume e --replace não vão juntos (klv-migrate --help explica)\n"_s;
                return 2;
            }
            modeOption = option;
            // Without either option, choice.mode keeps its default.
            choice.mode = option == u"--resume"_s ? tools::TargetMode::Resume : tools::TargetMode::Replace;
        }
    }
    // After the mode options are removed, exactly two arguments must remain, and any leftover word
    // starting with '-', such as an unknown option, is a usage error.
    if (arguments.size() != 2 || arguments[0].startsWith(u'-') || arguments[1].startsWith(u'-')) {
        err << u"Utilização: klv-migrate [--resume | --replace] ORIGEM DESTINO (klv-migrate --help explica)\n"_s;
        return 2;
    }
    // Directories are made absolute here, so the later sameness check and messages see full paths;
    // server locations are kept exactly as typed.
    const QString from = engine::isServerLocation(arguments[0]) ? arguments[0] : QDir(arguments[0]).absolutePath();
    const QString to = engine::isServerLocation(arguments[1]) ? arguments[1] : QDir(arguments[1]).absolutePath();
    // The literal {mode} stays in the text, and both locations appear without passwords.
    choice.command = u"klv-migrate {mode} %1 %2"_s.arg(withoutPassword(from), withoutPassword(to));
    choice.confirm = confirmOnTerminal;
    // Checked before either connection is opened, so copying a database onto itself touches
    // nothing.
    if (sameDatabase(from, to)) {
        err << u"A origem e o destino são a mesma base de dados; nada foi copiado.\n"_s;
        return 1;
    }

    auto source = engine::Connection::createDefault(u"klv-migrate-origem"_s);
    auto target = engine::Connection::createDefault(u"klv-migrate-destino"_s);
    // The source is opened first, so a bad source ends the program before the target is opened at
    // all.
    try {
        tools::openSource(*source, from);
    } catch (const engine::EngineError& error) {
        // The engine's message goes through hidingPasswords so that neither location's password
        // reaches the terminal.
        err << u"Não foi possível abrir a origem %1:\n%2\n"_s.arg(displayed(from),
                                                                  hidingPasswords(error.message(), {from, to}));
        return 1;
    }
    try {
        tools::openTarget(*target, to);
    } catch (const engine::EngineError& error) {
        err << u"Não foi possível abrir o destino %1:\n%2\n"_s.arg(displayed(to),
                                                                   hidingPasswords(error.message(), {from, to}));
        return 1;
    }

    tools::ProgressLine progress(err);
    tools::MigrationSettings settings;
    settings.target = choice;
    settings.sourceShown = withoutPassword(from);
    // Throwing from here ends copyPractice, and the catch below reports "cópia interrompida." like
    // any other failure.
    settings.progress = [&](const tools::MigrationProgress& step) {
        if (interrupted)
            throw engine::EngineError(u"cópia interrompida."_s);
        progress.show(step.tableNumber, step.tableCount, step.table, step.copied, step.total,
                      rows(step.copied) + (step.copied == 1 ? u" copiado"_s : u" copiados"_s));
    };
    // The progress line is finished first so the notice starts on a line of its own instead of
    // overwriting it.
    settings.notice = [&](const QString& notice) {
        progress.finish();
        err << notice << u'\n';
    };
    // The handlers are installed only after both databases are open; a Ctrl+C before this point
    // ends the program the default way.
    std::signal(SIGINT, interrupt);
    std::signal(SIGTERM, interrupt);
    QElapsedTimer elapsed;
    elapsed.start();
    QList<tools::TableCount> counts;
    try {
        counts = tools::copyPractice(*source, *target, settings);
    } catch (const engine::EngineError& error) { // refused, or failed in the middle: the message says which
        progress.finish();
        err << hidingPasswords(error.message(), {from, to}) << u'\n';
        return 1;
    }
    progress.finish();
    source->close();
    target->close();

    // The minimum of 6 is the length of the "Tabela" heading, so the column never narrows below
    // its title.
    qsizetype width = 6;
    for (const tools::TableCount& count : std::as_const(counts))
        width = std::max(width, count.table.size());
    // Elapsed milliseconds become seconds with one decimal, e.g. 12345 ms is shown as 12.3 s.
    out << u"Cópia de %1 para %2 em %3 s:\n"_s.arg(displayed(from), displayed(to))
               .arg(elapsed.elapsed() / 1000.0, 0, 'f', 1);
    // A negative field width left-justifies the table names; the two counts are right-aligned in
    // 12 columns.
    out << u"  %1 %2 %3\n"_s.arg(u"Tabela"_s, -int(width)).arg(u"Origem"_s, 12).arg(u"Destino"_s, 12);
    QStringList different;
    qint64 total = 0;
    for (const tools::TableCount& count : std::as_const(counts)) {
        // Each table whose source and target counts differ is marked on its row and collected for
        // the error message below.
        out << u"  %1 %2 %3%4\n"_s.arg(count.table, -int(width))
                   .arg(tools::groupedNumber(count.source), 12)
                   .arg(tools::groupedNumber(count.target), 12)
                   .arg(count.matches() ? QString() : u"  <- diferente"_s);
        if (!count.matches())
            different.append(count.table);
        // The total sums the source counts, which equal the target counts whenever this summary
        // line is reached.
        total += count.source;
    }
    if (!different.isEmpty()) {
        // stdout is flushed before writing to stderr so the table comes out before the error when
        // both go to the same terminal.
        out.flush();
        err << u"As contagens da origem e do destino não coincidem em: %1.\n"_s.arg(different.join(u", "_s));
        return 1;
    }
    out << u"Copiadas %1 tabelas, %2; as contagens coincidem.\n"_s.arg(counts.size()).arg(rows(total));
    return 0;
}
