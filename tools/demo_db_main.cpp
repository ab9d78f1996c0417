// klv-demo-db DIR: creates the tables in DIR and fills them with a demonstration practice.
#include "engine/Connection.h"
#include "engine/EngineError.h"
#include "engine/Location.h"
#include "platform/PrivateFiles.h"
#include "tools/DemoDatabase.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QTextStream>

using namespace Qt::StringLiterals;

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    platform::keepNewFilesPrivate();
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList arguments = QCoreApplication::arguments();
    // Exactly one argument, which must not start with '-'.
    if (arguments.size() != 2 || arguments.at(1).startsWith(u'-')) {
        err << u"Utilização: klv-demo-db PASTA|postgresql://UTILIZADOR@SERVIDOR:PORTA/BASE\n"
               u"Cria na PASTA (ou na base de dados vazia do servidor) as tabelas do sistema e preenche-as com uma "
               u"clínica de demonstração.\n"_s;
        return 2;
    }
    // A server location is used as written; a folder is made absolute so the success message names
    // it in full.
    const bool server = engine::isServerLocation(arguments.at(1));
    const QString directory = server ? arguments.at(1) : QDir(arguments.at(1)).absolutePath();
    try {
        // The demo practice is made where it is asked for, folder included.
        if (!server && !(platform::makePrivateFolder(directory) && platform::makeFolderPrivate(directory)))
            throw engine::EngineError(u"Não foi possível criar a pasta «%1»."_s.arg(directory));
        auto connection = engine::Connection::createDefault(u"Zuvazezo"_s);
        connection->open(directory);
        // The current date is handed in, so the demonstration data is laid out around today.
        const QList<tools::DemoTableCount> counts = tools::fillDemoPractice(*connection, QDate::currentDate());
        // Closed before success is reported, so the report follows a finished close.
        connection->close();
        out << u"Base de dados de demonstração criada em %1:\n"_s.arg(directory);
        for (const tools::DemoTableCount& count : counts)
            out << u"  %1 (%2): %3\n"_s.arg(count.description, count.table).arg(count.rows);
        return 0;
    } catch (const tools::DemoRefused& refusal) {
        err << refusal.message() << u"\nNada foi alterado.\n"_s;
        return 1;
    } catch (const engine::EngineError& error) {
        err << u"Não foi possível criar a base de dados de demonstração: %1\n"_s.arg(error.message());
        return 1;
    }
}
