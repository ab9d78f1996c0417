// Starts the application on the database directory of the alias "Vizoviv2".
#include "data/SchemaCreation.h"
#include "engine/Connection.h"
#include "engine/EngineError.h"
#include "platform/WidgetDialogs.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLabel>
#include <QMainWindow>

using namespace Qt::StringLiterals;

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"KLV"_s);

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({u"database"_s, u"Pasta da base de dados (alias Vizoviv2)."_s, u"DIR"_s});
    parser.process(app);
    if (parser.isSet(u"database"_s))
        engine::Aliases::define(u"Vizoviv2"_s, parser.value(u"database"_s));

    platform::WidgetDialogs dialogs;
    auto connection = engine::Connection::createDefault(u"Zuvazezo"_s);
    try {
        connection->openAlias(u"Vizoviv2"_s);
        data::createMissingTables(*connection);
    } catch (const engine::EngineError& error) {
        dialogs.message(error.message());
        return 1;
    }

    QMainWindow window;
    window.setWindowTitle(u"KLV"_s);
    auto* label = new QLabel(u"Base de dados: %1"_s.arg(connection->location()), &window);
    label->setMargin(16);
    window.setCentralWidget(label);
    window.resize(640, 200);
    window.show();
    return QApplication::exec();
}
