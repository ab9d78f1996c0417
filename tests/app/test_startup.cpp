// Tests of the start-up: what it tells the user and where, and what it does with a damaged file, an
// unreadable positions table or a folder without a database.
#include "app/KlvApplication.h"
#include "app/MainWindow.h"
#include "app/SplashScreen.h"
#include "data/DataModule.h"
#include "engine/Connection.h"
#include "engine/EngineError.h"
#include "platform/FakeClock.h"
#include "platform/HelpViewer.h"
#include "platform/Links.h"
#include "platform/RecordingImagingTransport.h"
#include "platform/ScriptedDialogs.h"
#include "platform/Sound.h"
#include "schedule/Agenda.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUrl>
#include <QtTest>

using namespace Qt::StringLiterals;
using platform::DialogCall;

namespace {

// The scripted dialogs, noting for each one whether the splash window was up while it was shown.
class WatchedDialogs final : public platform::Dialogs {
public:
    platform::ScriptedDialogs scripted;
    QList<bool> splashUp;

    void message(const QString& text) override
    {
        note();
        scripted.message(text);
    }
    using Dialogs::confirm;
    bool confirm(const QString& text, const QString& title) override
    {
        note();
        return scripted.confirm(text, title);
    }
    std::optional<QString> inputBox(const QString& caption, const QString& prompt, const QString& defaultText) override
    {
        note();
        return scripted.inputBox(caption, prompt, defaultText);
    }
    std::optional<QString> openFile(const platform::FileDialogOptions& options) override
    {
        return scripted.openFile(options);
    }
    std::optional<QString> saveFile(const platform::FileDialogOptions& options) override
    {
        return scripted.saveFile(options);
    }

private:
    void note()
    {
        bool up = false;
        for (QWidget* window : QApplication::topLevelWidgets())
            up = up || (qobject_cast<app::SplashScreen*>(window) && window->isVisible());
        splashUp.append(up);
    }
};

struct Fixture {
    TestDatabase db;
    WatchedDialogs dialogs;
    platform::FakeClock clock{QDateTime(QDate(2026, 12, 12), QTime(9, 0))};
    platform::RecordingLinks links;
    platform::RecordingHelpViewer help;
    platform::RecordingSound sound;
    platform::RecordingImagingTransport imaging;
    std::unique_ptr<app::KlvApplication> klv;

    bool start(bool splash = false)
    {
        klv = std::make_unique<app::KlvApplication>(app::Services{dialogs, clock, links, help, sound, imaging});
        return klv->startUp(splash);
    }
    QStringList texts(DialogCall::Kind kind) const { return dialogs.scripted.texts(kind); }
};

} // namespace

class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal)); }

    // Every window reads its stored place while it is made: an unreadable table is told once, and
    // the start goes on with every window at its designed place.
    void unreadablePositionsDoNotStopTheStart()
    {
        Fixture plain;
        QVERIFY(plain.start());
        const QPoint designed = plain.klv->mainWindow().pos();
        Fixture f;
        f.db.connection().execute(u"drop table posicao"_s);
        f.db.connection().execute(u"create table posicao (form integer, x integer)"_s);
        QVERIFY(f.start());
        const QStringList messages = f.texts(DialogCall::Kind::Message);
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].contains(u"posicao"_s), qPrintable(messages[0]));
        QCOMPARE(f.klv->mainWindow().pos(), designed);
    }

    // A message of the start-up is shown with the splash out of its way.
    void startupMessagesAreNotHiddenByTheSplash()
    {
        Fixture f;
        f.db.connection().execute(u"drop table MATERAIS"_s);
        f.db.connection().execute(u"create table MATERAIS (REFX char(20))"_s); // cannot be opened in REF order
        QVERIFY(f.start(true));
        QCOMPARE(f.texts(DialogCall::Kind::Message), QStringList{u"ATENÇÃO:\r\rErro ao abrir «« MATERAIS »»"_s});
        QCOMPARE(f.dialogs.splashUp, QList<bool>{false});
        for (QWidget* window : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<app::SplashScreen*>(window) || !window->isVisible());
    }

    // A folder without a database: the question, and on No the start ends without another word.
    void noNewPracticeEndsTheStart()
    {
        Fixture f;
        QTemporaryDir empty;
        engine::Aliases::define(u"Vizoviv2"_s, empty.path());
        QVERIFY(!f.start(true));
        QCOMPARE(f.texts(DialogCall::Kind::Confirm).size(), 1);
        QCOMPARE(f.texts(DialogCall::Kind::Message), QStringList());
        QCOMPARE(f.dialogs.splashUp, QList<bool>{false});
        QVERIFY(!QFileInfo::exists(empty.filePath(u"klv.sqlite"_s)));
    }

    // A folder made into a new practice opens without a word, at its first start and at the next,
    // with the agenda shown: the practice runs without the sibling product.
    void newPracticeStartsWithoutMessages()
    {
        QTemporaryDir folder;
        for (int start = 1; start <= 2; ++start) {
            Fixture f;
            engine::Aliases::define(u"Vizoviv2"_s, folder.path());
            f.dialogs.scripted.answerYes();
            QVERIFY(f.start(true));
            f.klv->mainWindow().show();
            f.klv->agenda().show();
            QVERIFY(QTest::qWaitForWindowExposed(&f.klv->agenda()));
            QCoreApplication::processEvents();
            QCOMPARE(f.texts(DialogCall::Kind::Confirm).size(), start == 1 ? 1 : 0);
            QCOMPARE(f.texts(DialogCall::Kind::Message), QStringList());
            QVERIFY(f.klv->dataModule().doctors.isActive());
            f.klv->agenda().hide();
        }
    }

    // A server that does not answer is told, naming it, and the start ends; an empty database on a
    // server gets the question a folder without a database gets (this part needs the test server).
    void serverLocations()
    {
        Fixture f;
        engine::Aliases::define(u"Vizoviv2"_s, u"postgresql://klv@127.0.0.1:1/klv"_s);
        QVERIFY(!f.start(true));
        QCOMPARE(f.texts(DialogCall::Kind::Confirm), QStringList());
        const QStringList told = f.texts(DialogCall::Kind::Message);
        QCOMPARE(told.size(), 1);
        QVERIFY2(told[0].contains(u"«127.0.0.1:1»"_s) && told[0].contains(u"recusou a ligação"_s), qPrintable(told[0]));

        const QString server = qEnvironmentVariable("KLV_TEST_POSTGRES");
        if (server.isEmpty())
            QSKIP("KLV_TEST_POSTGRES names no server for the empty database");
        QSqlDatabase admin = QSqlDatabase::addDatabase(u"QPSQL"_s, u"startup-admin"_s);
        const QUrl url(server);
        admin.setHostName(url.host());
        admin.setPort(url.port());
        admin.setUserName(url.userName());
        admin.setDatabaseName(url.path().mid(1));
        QVERIFY(admin.open());
        const QString name = u"klv_startup_%1"_s.arg(QCoreApplication::applicationPid());
        QVERIFY(QSqlQuery(admin).exec(u"CREATE DATABASE "_s + name));
        QUrl empty = url;
        empty.setPath(u'/' + name);
        Fixture g;
        engine::Aliases::define(u"Vizoviv2"_s, empty.toString());
        QVERIFY(!g.start(true));
        QCOMPARE(g.texts(DialogCall::Kind::Message), QStringList());
        const QStringList asked = g.texts(DialogCall::Kind::Confirm);
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked[0].contains(u"novo consultório"_s) && asked[0].contains(name), qPrintable(asked[0]));
        QVERIFY(!engine::Connection::databaseExists(empty.toString())); // nothing was made on No
        QVERIFY(QSqlQuery(admin).exec(u"DROP DATABASE "_s + name + u" WITH (FORCE)"_s));
        admin.close();
        admin = QSqlDatabase();
        QSqlDatabase::removeDatabase(u"startup-admin"_s);
    }

    // A damaged file is told, naming it and what to do; unless the user insists, nothing more is
    // written and the application ends.
    void damagedFileIsTold_data()
    {
        QTest::addColumn<bool>("insist");
        QTest::newRow("the user stops") << false;
        QTest::newRow("the user insists") << true;
    }

    void damagedFileIsTold()
    {
        QFETCH(bool, insist);
        Fixture f;
        for (int i = 0; i < 400; ++i)
            f.db.addPatient(u"PACIENTE %1 COM UM NOME COMPRIDO"_s.arg(i));
        engine::Connection& c = f.db.connection();
        c.execute(u"PRAGMA wal_checkpoint(TRUNCATE)"_s);
        const int page = c.select(u"PRAGMA page_size"_s).value(0).value(0).toInt();
        const int root =
            c.select(u"select rootpage from sqlite_master where name = 'KLVIDEX_NO'"_s).value(0).value(0).toInt();
        QVERIFY(root > 1);
        c.close();
        QFile file(QDir(f.db.directory()).filePath(u"klv.sqlite"_s));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek(qint64(root - 1) * page));
        file.write(QByteArray(page, char(0x5a))); // the name index's first page is garbage now
        file.close();

        if (insist)
            f.dialogs.scripted.answerYes();
        QVERIFY(f.start());
        f.klv->mainWindow().show();
        QTRY_COMPARE(f.texts(DialogCall::Kind::Confirm).size(), 1);
        const QString question = f.texts(DialogCall::Kind::Confirm).first();
        QVERIFY2(question.contains(QDir::toNativeSeparators(file.fileName())), qPrintable(question));
        QVERIFY2(question.contains(u"cópia de segurança"_s), qPrintable(question));
        QCOMPARE(f.klv->mainWindow().isVisible(), insist);
        auto& patients = f.klv->dataModule().patients;
        // Going on works where the damage is not read; the dataset finds a row's place through the damaged
        // name index, so there the save is refused with the damage named, never half done.
        QString refusal;
        try {
            patients.edit();
            patients.fieldByName(u"MORADA"_s).setAsString(u"RUA A"_s);
            patients.post();
        } catch (const engine::EngineError& error) {
            refusal = error.message();
        }
        if (insist)
            QVERIFY2(refusal.isEmpty() || refusal.contains(u"danificado"_s), qPrintable(refusal));
        else
            QVERIFY(!refusal.isEmpty());
    }
};

QTEST_MAIN(StartupTest)
#include "test_startup.moc"
