// klv-audit LOCAL: checks the hash chain of a practice's audit log, for an auditor.
#include "data/AuditChain.h"
#include "engine/Connection.h"
#include "engine/EngineError.h"
#include "engine/Location.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

// Printed to standard output for -h or --help; the exit codes it lists are the ones main returns.
const QString Help = uR"(Utilização: klv-audit LOCAL

Verifica a cadeia do registo de actividades (logs.db) de uma clínica: cada entrada escrita pelo KLV
leva um resumo SHA-256 encadeado no da entrada anterior, de modo que uma entrada alterada, apagada ou
inserida à mão na base de dados quebra a cadeia. Mostra cada sítio onde a cadeia quebra e, no fim,
as contagens e o resumo da última entrada encadeada.

As entradas escritas por programas que não encadeiam (o NCM, versões antigas do KLV) aparecem nas
contagens como escritas sem cadeia; não são quebras. A base de dados não é alterada.

LOCAL é:
  uma pasta com a base de dados de um só computador, por exemplo /srv/klv/clinica
  uma base de dados num servidor PostgreSQL: postgresql://utilizador@máquina:porta/base
A palavra-passe do servidor vem da variável PGPASSWORD ou do ficheiro ~/.pgpass.

Códigos de saída:
  0  a cadeia está íntegra (e há pelo menos uma entrada encadeada)
  1  a cadeia está quebrada, ou o registo não tem nenhuma entrada encadeada
  2  argumentos errados, ou a base de dados não pôde ser lida

Opções:
  -h, --help  mostra este texto
)"_s;

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    // mid(1) drops the program's own name.
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    // A help option anywhere wins, even alongside other or extra arguments.
    if (arguments.contains(u"-h"_s) || arguments.contains(u"--help"_s)) {
        out << Help;
        return 0;
    }
    // Exactly one location is taken; anything starting with '-' is an unknown option and exits 2.
    if (arguments.size() != 1 || arguments[0].startsWith(u'-')) {
        err << u"Utilização: klv-audit LOCAL (klv-audit --help explica)\n"_s;
        return 2;
    }
    // A server location is used as written; a folder is made absolute so messages name its full
    // path.
    const QString location = engine::isServerLocation(arguments[0]) ? arguments[0] : QDir(arguments[0]).absolutePath();
    try {
        // A location without a database exits 2 before any connection is created or opened.
        if (!engine::Connection::databaseExists(location)) {
            err << u"Não há nenhuma base de dados do KLV em «%1».\n"_s.arg(location);
            return 2;
        }
        const std::unique_ptr<engine::Connection> connection = engine::Connection::createDefault(u"klv-audit"_s);
        connection->open(location);
        const data::LogChainCheck check = data::checkLogChain(*connection);
        // Every break is printed before the counts, so the summary ends the output.
        for (const data::LogChainBreak& broken : check.breaks)
            out << u"Quebra na entrada %1: %2.\n"_s.arg(broken.id).arg(broken.reason);
        out << check.summary() << u'\n';
        if (!check.lastHash.isEmpty())
            out << u"Resumo da última entrada encadeada: %1\n"_s.arg(check.lastHash);
        // Checked before holds(): a log with no chained entry exits 1 even though no break was
        // found.
        if (check.chained == 0) {
            out << u"O registo não tem nenhuma entrada encadeada: nada o protege.\n"_s;
            return 1;
        }
        return check.holds() ? 0 : 1;
    } catch (const engine::EngineError& error) {
        err << u"Não foi possível ler o registo de actividades: %1\n"_s.arg(error.message());
        return 2;
    }
}
