// Options are read before any window exists, so --help and --version work without a display.
#include "app/CommandLine.h"

#include "engine/EngineError.h"
#include "engine/Location.h"
#include "engine/postgres/PostgresLocation.h"

using namespace Qt::StringLiterals;

namespace app {

CommandLine CommandLine::parse(const QStringList& arguments)
{
    CommandLine line;
    // Starts at 1 to skip the program name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // Help and version stop the reading at once, through the check after the chain. "klv
        // --help --nonsense" gives Help, while "klv --nonsense --help" gives the unknown-option
        // error.
        if (argument == u"-h"_s || argument == u"--help"_s || argument == u"-?"_s)
            line.request = Request::Help;
        else if (argument == u"-v"_s || argument == u"--version"_s)
            line.request = Request::Version;
        else if (argument == u"--exit-after-startup"_s)
            line.exitAfterStartup = true;
        else if (argument == u"--database"_s || argument.startsWith(u"--database="_s)) {
            // "--database" is 10 characters, so anything longer is the "--database=VALUE" form.
            // Exactly 11 characters is "--database=" with nothing after it.
            const bool joined = argument.size() > 10;
            if (joined ? argument.size() == 11 : i + 1 == arguments.size()) {
                line.error = u"A opção --database precisa do nome de uma pasta ou do endereço de um servidor."_s;
                break;
            }
            // "--database=/srv/c" takes "/srv/c". The separate form consumes the next argument, so
            // the loop does not read it again.
            line.database = joined ? argument.mid(11) : arguments[++i];
            if (engine::isServerLocation(line.database)) {
                try {
                    // Parsed only to check the location. Its message becomes the error, and the
                    // rejected location is not kept.
                    engine::PostgresLocation::parse(line.database); // a password there is refused at once
                } catch (const engine::EngineError& error) {
                    line.error = error.message();
                    line.database.clear();
                    break;
                }
            }
        } else if (!argument.startsWith(u'-')) {
            continue; // window-system arguments Qt has already taken, or a stray word: ignored
        } else {
            line.error = u"Opção desconhecida: %1"_s.arg(argument);
            break;
        }
        if (line.request != Request::Run)
            return line;
    }
    // Every error path breaks out with the request still Run, and it becomes Error here.
    if (!line.error.isEmpty())
        line.request = Request::Error;
    return line;
}

QString CommandLine::helpText()
{
    return u"Utilização: klv [opções]\n"
           "KLV - Kelvora: ficha clínica dentária.\n"
           "\n"
           "Opções:\n"
           "  --database PASTA       abre a clínica guardada em PASTA (por omissão, a pasta do alias\n"
           "                         Vizoviv2: ~/.local/share/klv/Vizoviv2); a pasta serve um só\n"
           "                         computador, nunca uma pasta partilhada na rede\n"
           "  --database postgresql://UTILIZADOR@SERVIDOR:5432/BASE\n"
           "                         abre a clínica guardada num servidor PostgreSQL, partilhada\n"
           "                         pelos postos da rede; a palavra-passe vem da variável\n"
           "                         PGPASSWORD ou do ficheiro ~/.pgpass (só o dono o pode ler),\n"
           "                         nunca da linha de comandos\n"
           "  --exit-after-startup   termina assim que a janela principal estiver pronta\n"
           "  -h, --help             mostra esta ajuda e termina\n"
           "  -v, --version          mostra a versão e termina\n"_s;
}

QString CommandLine::versionText()
{
    // KLV_VERSION comes from the build as a macro and is turned into a string literal.
    return u"klv %1\n"_s.arg(QStringLiteral(KLV_VERSION));
}

} // namespace app
