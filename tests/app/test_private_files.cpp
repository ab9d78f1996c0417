// The practice's folder and files, and what is written for the user, are the user's alone whatever the
// umask; a practice folder others can read is told once, with the command that closes it.
#include "engine/Connection.h"
#include "mailing/MailingFile.h"
#include "platform/PrivateFiles.h"
#include "platform/WaveFile.h"
#include "printing/PagePainter.h"
#include "printout/TextExport.h"
#include "tests/support/AppFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using platform::DialogCall;

namespace {

// The permission bits of path, as ls shows them in octal.
int modeOf(const QString& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    return int(status.st_mode & 07777);
}

// Every file of a practice folder with its mode, and the folder's own: "klv.sqlite 600", ".: 700".
QStringList modesIn(const QString& folder)
{
    QStringList modes{u".: %1"_s.arg(modeOf(folder), 0, 8)};
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name))
        modes.append(u"%1 %2"_s.arg(name).arg(modeOf(dir.filePath(name)), 0, 8));
    return modes;
}

QStringList privateModes(const QStringList& files)
{
    QStringList modes{u".: 700"_s};
    for (const QString& file : files)
        modes.append(file + u" 600"_s);
    return modes;
}

QString runTool(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForFinished(240000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return QString::fromUtf8(tool.readAllStandardError()) + u"(exit %1)"_s.arg(tool.exitCode());
    return QString();
}

enum class Writer { Pdf, TextExport, Mailing, VoiceNote, SavedPicture };

} // namespace

Q_DECLARE_METATYPE(Writer)

class PrivateFilesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal));
        // The common umask, under which files would be readable by everyone.
        ::umask(022);
    }

    // klv-demo-db and klv-migrate make the folder 0700 and the database's files 0600, made or found empty.
    void toolsMakePrivatePractices()
    {
        QTemporaryDir dir;
        const QString demo = dir.filePath(u"demo"_s);
        QCOMPARE(runTool(QStringLiteral(KLV_DEMO_DB_TOOL), {demo}), QString());
        QCOMPARE(modesIn(demo), privateModes({u"klv.sqlite"_s}));

        const QString made = dir.filePath(u"copia/nova"_s);
        QCOMPARE(runTool(QStringLiteral(KLV_MIGRATE_TOOL), {demo, made}), QString());
        QCOMPARE(modesIn(made), privateModes({u"klv.sqlite"_s}));

        const QString existing = dir.filePath(u"existente"_s);
        QVERIFY(QDir().mkdir(existing));
        QCOMPARE(modeOf(existing), 0755);
        QCOMPARE(runTool(QStringLiteral(KLV_MIGRATE_TOOL), {demo, existing}), QString());
        QCOMPARE(modesIn(existing), privateModes({u"klv.sqlite"_s}));
    }

    // A new practice in a folder the user made: the folder becomes 0700, the database and its WAL files
    // 0600 while the application has them open.
    void newPracticeIsPrivate()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(u"clinica"_s);
        QVERIFY(QDir().mkdir(folder));
        AppFixture f;
        engine::Aliases::define(u"Vizoviv2"_s, folder);
        f.dialogs.answerYes();
        QVERIFY(f.start());
        f.dm().database().execute(u"insert into Klvid (NOME) values ('RUI')"_s);
        QCOMPARE(modesIn(folder), privateModes({u"klv.sqlite"_s, u"klv.sqlite-shm"_s, u"klv.sqlite-wal"_s}));
        QCOMPARE(f.dialogs.texts(DialogCall::Kind::Message).filter(u"chmod"_s), QStringList());
        f.klv.reset();
        engine::Aliases::forget(u"Vizoviv2"_s);
    }

    // A practice others can reach is told once at opening, naming the files and the command; one they
    // cannot (a private folder, whatever its files say) is not.
    void openPracticeIsToldOnce()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(u"antiga"_s);
        QCOMPARE(runTool(QStringLiteral(KLV_DEMO_DB_TOOL), {folder}), QString());
        QVERIFY(QFile::setPermissions(folder, QFile::Permissions(0x7755)));
        QVERIFY(QFile::setPermissions(QDir(folder).filePath(u"klv.sqlite"_s), QFile::Permissions(0x6644)));
        {
            AppFixture f;
            engine::Aliases::define(u"Vizoviv2"_s, folder);
            QVERIFY(f.start());
            const QStringList told = f.dialogs.texts(DialogCall::Kind::Message).filter(u"chmod"_s);
            QCOMPARE(told.size(), 1);
            QVERIFY2(told[0].contains(u"klv.sqlite"_s) && told[0].contains(u"chmod -R go-rwx '%1'"_s.arg(folder)),
                     qPrintable(told[0]));
        }
        QVERIFY(QFile::setPermissions(folder, QFile::Permissions(0x7700)));
        {
            AppFixture f;
            engine::Aliases::define(u"Vizoviv2"_s, folder);
            QVERIFY(f.start());
            QCOMPARE(f.dialogs.texts(DialogCall::Kind::Message).filter(u"chmod"_s), QStringList());
        }
        engine::Aliases::forget(u"Vizoviv2"_s);
    }

    // Printouts to PDF, text exports, mailing files, voice notes and saved pictures of a running
    // application are 0600.
    void filesWrittenForTheUser_data()
    {
        QTest::addColumn<Writer>("writer");
        QTest::newRow("PDF") << Writer::Pdf;
        QTest::newRow("text export") << Writer::TextExport;
        QTest::newRow("mailing") << Writer::Mailing;
        QTest::newRow("voice note") << Writer::VoiceNote;
        QTest::newRow("saved picture") << Writer::SavedPicture;
    }

    void filesWrittenForTheUser()
    {
        QFETCH(Writer, writer);
        QTemporaryDir work;
        QVERIFY(QFile::setPermissions(work.path(), QFile::Permissions(0x7755)));
        const QString path = work.filePath(u"saida"_s);
        AppFixture f;
        const int nf = f.db.addPatient(u"RUI"_s);
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "BMP");
        f.db.insert(u"RAIOX.DB"_s, {{u"NFRX"_s, nf}, {u"NUMIMG"_s, 1}, {u"IMAGEM"_s, bytes}});
        QVERIFY(f.start());
        switch (writer) {
        case Writer::Pdf: {
            QString error;
            QVERIFY2(printing::writePdf(printing::Document{u"Ficha"_s, {}}, path, &error), qPrintable(error));
            break;
        }
        case Writer::TextExport: QCOMPARE(printout::writeWindowsText(path, u"ANA\r\n"_s), std::nullopt); break;
        case Writer::Mailing: {
            mailing::MailingFile file(path);
            QVERIFY(file.create() && file.writeLine({u"ANA"_s}) && file.finish());
            break;
        }
        case Writer::VoiceNote: {
            const platform::WaveFile note{platform::WaveFormat(), QByteArray(64, 'x')};
            QVERIFY(note.write(path));
            break;
        }
        case Writer::SavedPicture: {
            f.main().show();
            f.page(app::MainWindow::PageRaiosX);
            f.dialogs.answerFile(path);
            QAction* save = f.main().findChild<QAction*>(u"saveAction"_s);
            QVERIFY(save);
            save->trigger();
            break;
        }
        }
        QCOMPARE(modeOf(path), 0600);
    }
};

QTEST_MAIN(PrivateFilesTest)
#include "test_private_files.moc"
