// The command line: options read before any window, Portuguese help, errors that name the option.
#include "app/CommandLine.h"

#include <QTest>

using namespace Qt::StringLiterals;
using app::CommandLine;

class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void parses_data();
    void parses();
    void helpListsEveryOption();
};

void TestCommandLine::parses_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("request");
    QTest::addColumn<QString>("database");
    QTest::addColumn<bool>("exitAfterStartup");
    const int run = int(CommandLine::Request::Run), help = int(CommandLine::Request::Help),
              version = int(CommandLine::Request::Version), error = int(CommandLine::Request::Error);
    QTest::newRow("nothing") << QStringList{} << run << QString() << false;
    QTest::newRow("database") << QStringList{u"--database"_s, u"/srv/clinica"_s} << run << u"/srv/clinica"_s << false;
    QTest::newRow("database=") << QStringList{u"--database=/srv/a b"_s} << run << u"/srv/a b"_s << false;
    QTest::newRow("exit") << QStringList{u"--exit-after-startup"_s} << run << QString() << true;
    QTest::newRow("help") << QStringList{u"--help"_s} << help << QString() << false;
    QTest::newRow("-h after others") << QStringList{u"--database"_s, u"x"_s, u"-h"_s} << help << u"x"_s << false;
    QTest::newRow("version") << QStringList{u"--version"_s} << version << QString() << false;
    QTest::newRow("-v") << QStringList{u"-v"_s} << version << QString() << false;
    QTest::newRow("database without folder") << QStringList{u"--database"_s} << error << QString() << false;
    QTest::newRow("database= empty") << QStringList{u"--database="_s} << error << QString() << false;
    QTest::newRow("unknown") << QStringList{u"--datbase"_s, u"x"_s} << error << QString() << false;
    QTest::newRow("server") << QStringList{u"--database=postgresql://klv@servidor:5432/klv"_s} << run
                            << u"postgresql://klv@servidor:5432/klv"_s << false;
    QTest::newRow("server with a password")
        << QStringList{u"--database"_s, u"postgresql://klv:segredo@servidor/klv"_s} << error << QString() << false;
}

void TestCommandLine::parses()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, request);
    QFETCH(QString, database);
    QFETCH(bool, exitAfterStartup);
    const CommandLine line = CommandLine::parse(QStringList{u"klv"_s} + arguments);
    QCOMPARE(int(line.request), request);
    QCOMPARE(line.database, database);
    QCOMPARE(line.exitAfterStartup, exitAfterStartup);
    QCOMPARE(line.error.isEmpty(), request != int(CommandLine::Request::Error));
}

void TestCommandLine::helpListsEveryOption()
{
    const QString help = CommandLine::helpText();
    for (const QString& option :
         {u"--database PASTA"_s, u"--database postgresql://"_s, u"--exit-after-startup"_s, u"--help"_s, u"--version"_s})
        QVERIFY2(help.contains(option), qPrintable(option));
    QVERIFY(help.contains(u"Utilização: klv [opções]"_s));
    QVERIFY(CommandLine::versionText().startsWith(u"klv "_s));
}

QTEST_APPLESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
