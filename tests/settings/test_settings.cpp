// Tests of the clinic parameters window: fields and their order, postal code, logo preview, "Pastas...", closing.
#include "controls/Colors.h"
#include "controls/DBEdit.h"
#include "data/DataModule.h"
#include "platform/FakeClock.h"
#include "platform/ScriptedDialogs.h"
#include "platform/widgets/WidgetDialogs.h"
#include "settings/ClinicSettings.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/WidgetLookup.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;
using platform::DialogCall;

namespace {

// Dialogs whose file dialog walks to another folder (as the system's dialog may) and picks a file there.
class WanderingDialogs final : public platform::Dialogs {
public:
    // The folder openFile moves the working directory to, imitating a file dialog that changes it.
    QString folder;
    QString file;
    QStringList messages;
    // Options of the last openFile call, checked by the test after the click.
    platform::FileDialogOptions asked;
    void message(const QString& text) override { messages.append(text); }
    // Every question is answered No, and input boxes and save dialogs are cancelled.
    bool confirm(const QString&, const QString&) override { return false; }
    std::optional<QString> inputBox(const QString&, const QString&, const QString&) override { return std::nullopt; }
    std::optional<QString> openFile(const platform::FileDialogOptions& options) override
    {
        // Records the options, moves the process's working directory to folder, and returns file
        // as if the user had picked it there.
        asked = options;
        QDir::setCurrent(folder);
        return file;
    }
    std::optional<QString> saveFile(const platform::FileDialogOptions&) override { return std::nullopt; }
};

// The application's dialogs, each run replaced by a note of the window it opened above.
class WatchedDialogs final : public platform::WidgetDialogs {
public:
    // For each dialog run: its parent widget and whether it has Qt::WindowStaysOnTopHint.
    QList<QPair<QWidget*, bool>> opened; // parent, kept on top

protected:
    // Records the dialog and returns Rejected at once without showing it, so the test never blocks
    // in a modal loop.
    int execDialog(QDialog& dialog) override
    {
        opened.append({dialog.parentWidget(), dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint)});
        return QDialog::Rejected;
    }
};

// A data module and a clinic window, with the working directory put back after each test.
template <typename DialogsType>
struct Fixture {
    TestDatabase db;
    DialogsType dialogs;
    // A fixed clock, so anything the module dates does not depend on when the test runs.
    platform::FakeClock clock{QDateTime(QDate(2026, 12, 12), QTime(10, 30))};
    // Declared before window, so window is destroyed first and never outlives the DataModule it
    // refers to.
    std::unique_ptr<data::DataModule> module;
    std::unique_ptr<settings::ClinicSettings> window;
    // Captured at construction; the destructor puts it back because tests and WanderingDialogs
    // move the process's working directory.
    QString workingDirectory = QDir::currentPath();

    ~Fixture() { QDir::setCurrent(workingDirectory); }
    void start()
    {
        // Rows inserted into db before start are seen by the new module; the dialogs and clock are
        // given to it.
        module = std::make_unique<data::DataModule>(dialogs, clock);
        window = std::make_unique<settings::ClinicSettings>(*module);
        window->show();
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // An explicit activation after the window is active, so the window's own activation
        // handling has run before any check.
        activate();
    }
    // The window activated again, as when the user comes back to it.
    void activate()
    {
        // A WindowActivate event sent straight to the window, reaching its handler without any
        // real change of focus.
        QEvent activation(QEvent::WindowActivate);
        QApplication::sendEvent(window.get(), &activation);
    }
    QToolButton* folders() { return widget<QToolButton>(window.get(), u"chooseLogoButton"_s); }
    settings::LogoPreview* logo() { return widget<settings::LogoPreview>(window.get(), u"logoPreview"_s); }

    // First DBEdit bound to the field, nullptr if none; callers dereference the result without
    // checking.
    controls::DBEdit* box(const QString& field)
    {
        for (controls::DBEdit* edit : window->findChildren<controls::DBEdit*>())
            if (edit->dataField() == field)
                return edit;
        return nullptr;
    }
    void type(const QString& field, const QString& text)
    {
        controls::DBEdit* edit = box(field);
        // Focus with TabFocusReason and all text selected, so the typed keys replace what the box
        // held.
        edit->setFocus(Qt::TabFocusReason);
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    // Moving focus to the NOMEE box ends editing in any other box; it does nothing while NOMEE
    // itself has focus.
    void leave() { box(u"NOMEE"_s)->setFocus(Qt::TabFocusReason); }
    QVariant stored(const QString& field)
    {
        // First column of the first EMPRESA row; with no row it yields an invalid QVariant.
        return db.connection().select(u"select %1 from EMPRESA"_s.arg(field)).value(0).value(0);
    }
};

using Scripted = Fixture<platform::ScriptedDialogs>;

QString writePicture(const QString& folder, const QString& name, const char* format)
{
    // A 60×40 solid picture of colour (10, 120, 200), which the logo tests look for in the size
    // and pixels of the preview.
    QImage picture(60, 40, QImage::Format_RGB32);
    picture.fill(QColor(10, 120, 200));
    const QString path = QDir(folder).filePath(name);
    // Empty when saving fails, so callers check isEmpty before using the path.
    return picture.save(path, format) ? path : QString();
}

} // namespace

class SettingsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal)); }

    // The folder dialog of "Pastas..." opens above the clinic window, which stays on top of the others.
    void folderDialogOpensAboveTheWindow()
    {
        Fixture<WatchedDialogs> f;
        f.start();
        f.folders()->click();
        // Exactly one dialog was run, parented to the clinic window and kept on top.
        QCOMPARE(f.dialogs.opened, (QList<QPair<QWidget*, bool>>{{f.window.get(), true}}));
    }

    void fieldsInTabOrder()
    {
        Scripted f;
        f.db.insert(u"EMPRESA"_s, {{u"NOMEE"_s, u"CLINICA"_s}});
        f.start();
        QStringList order;
        QWidget* widget = f.box(u"NOMEE"_s);
        // Walks the focus chain from NOMEE, skipping every widget that is not a DBEdit, and
        // records the field of each of the next 11 boxes.
        for (int i = 0; i < 11; ++i) {
            order.append(static_cast<controls::DBEdit*>(widget)->dataField());
            widget = widget->nextInFocusChain();
            while (!qobject_cast<controls::DBEdit*>(widget))
                widget = widget->nextInFocusChain();
        }
        // DESCR3E comes before DESCR2E in tab order.
        QCOMPARE(order, (QStringList{u"NOMEE"_s, u"MORADAE"_s, u"CPE"_s, u"LOCALE"_s, u"TELEFAXE"_s, u"CONTRIBE"_s,
                                     u"CSE"_s, u"LOGOTE"_s, u"DESCR1E"_s, u"DESCR3E"_s, u"DESCR2E"_s}));
        QCOMPARE(f.window->windowTitle(), u"Parâmetros Gerais..."_s);
        QCOMPARE(f.window->size(), QSize(720, 250));
        QCOMPARE(::widget<QGroupBox>(f.window.get(), u"clinicBox"_s)->title(), u"Dados Empresa..."_s);
        QCOMPARE(f.logo()->size(), QSize(122, 112));
        QCOMPARE(f.folders()->toolTip(), u"Pastas..."_s);
        // Blue on light yellow; the focused box the other way round.
        controls::DBEdit* name = f.box(u"NOMEE"_s);
        controls::DBEdit* address = f.box(u"MORADAE"_s);
        name->setFocus(Qt::TabFocusReason);
        // The focused NOMEE box and the unfocused MORADAE box use the same two colours with Base
        // and Text swapped.
        QCOMPARE(name->palette().color(QPalette::Base), controls::colorFromBgr(16744448));
        QCOMPARE(name->palette().color(QPalette::Text), controls::colorFromBgr(13828095));
        QCOMPARE(address->palette().color(QPalette::Base), controls::colorFromBgr(13828095));
        QCOMPARE(address->palette().color(QPalette::Text), controls::colorFromBgr(16744448));
    }

    void postalCodeAndRegistryNumber()
    {
        Scripted f;
        f.db.insert(u"EMPRESA"_s, {{u"NOMEE"_s, u"CLINICA"_s}});
        f.start();
        f.type(u"CPE"_s, u"1000-100"_s);
        f.type(u"DESCR2E"_s, u"CRC LISBOA 12345"_s); // under "Descrição  3 - Nº. Reg. Conserv."
        f.leave();
        // Closing the window stores the edits in EMPRESA.
        f.window->close();
        // The dash is shown but not stored: "1000-100" is saved as "1000100" and still shown as
        // "1000-100".
        QCOMPARE(f.stored(u"CPE"_s).toString(), u"1000100"_s);
        QCOMPARE(f.stored(u"DESCR2E"_s).toString(), u"CRC LISBOA 12345"_s);
        // DESCR3E stays null, since only DESCR2E was typed.
        QVERIFY(f.stored(u"DESCR3E"_s).isNull());
        QCOMPARE(f.box(u"CPE"_s)->text(), u"1000-100"_s);
        QVERIFY(f.dialogs.calls.isEmpty());
    }

    // The appointment book's hours: a short form is stored as "HH:mm", a wrong one is told and kept as typed.
    void openingAndClosingHours()
    {
        Scripted f;
        f.db.insert(u"EMPRESA"_s, {{u"NOMEE"_s, u"CLINICA"_s}});
        f.start();
        f.type(u"HORAABERTURA"_s, u"9:00"_s);
        f.type(u"HORAFECHO"_s, u"25:00"_s);
        f.leave();
        f.window->close();
        // "9:00" is stored as "09:00"; "25:00" is stored as typed, with exactly one message
        // showing the expected form.
        QCOMPARE(f.stored(u"HORAABERTURA"_s).toString(), u"09:00"_s);
        QCOMPARE(f.stored(u"HORAFECHO"_s).toString(), u"25:00"_s);
        QCOMPARE(f.dialogs.texts(platform::DialogCall::Kind::Message),
                 QStringList{u"A hora «25:00» não é válida: escreva-a como 09:00."_s});
    }

    void logoFormatsShow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("bitmap") << u"logo.bmp"_s << QByteArray("BMP");
        QTest::newRow("png") << u"logo.png"_s << QByteArray("PNG");
        QTest::newRow("jpeg") << u"logo.jpg"_s << QByteArray("JPEG");
        // JPEG data under a .bmp name must still show, so the file's content decides the format,
        // not its extension.
        QTest::newRow("jpeg named .bmp") << u"logo2.bmp"_s << QByteArray("JPEG");
    }
    void logoFormatsShow()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        Scripted f;
        const QString path = writePicture(f.db.directory(), name, format.constData());
        QVERIFY(!path.isEmpty());
        f.db.insert(u"EMPRESA"_s, {{u"NOMEE"_s, u"CLINICA"_s}, {u"LOGOTE"_s, path}});
        f.start();
        // The preview keeps the picture at its own 60×40 size even though the box is 122×112.
        QCOMPARE(f.logo()->picture().size(), QSize(60, 40));
        QVERIFY(f.dialogs.calls.isEmpty());
        // Stretched to the inside of the framed box.
        const QColor shown = f.logo()->grab().toImage().pixelColor(61, 56);
        for (auto [value, expected] : {std::pair{shown.red(), 10}, {shown.green(), 120}, {shown.blue(), 200}})
            QVERIFY2(std::abs(value - expected) <= 3, qPrintable(shown.name())); // JPEG is not exact
    }

    void typedLogoPath()
    {
        Scripted f;
        f.db.insert(u"EMPRESA"_s, {{u"NOMEE"_s, u"CLINICA"_s}});
        const QString path = writePicture(f.db.directory(), u"Logo.png"_s, "PNG");
        f.start();
        // Typed in capitals (the field turns letters into capitals); the file is found all the same.
        QDir::setCurrent(f.db.directory());
        f.type(u"LOGOTE"_s, u"logo.png"_s);
        // Lowercase typing shows as capitals; "LOGO.PNG" must still load the file saved as
        // "Logo.png".
        QCOMPARE(f.box(u"LOGOTE"_s)->text(), u"LOGO.PNG"_s);
        QTest::keyClick(f.box(u"LOGOTE"_s), Qt::Key_Return);
        QCOMPARE(f.logo()->picture().size(), QSize(60, 40));
        // An unreadable path: the loader's message, the path kept as typed.
        f.type(u"LOGOTE"_s, u"naoexiste.bmp"_s);
        f.leave();
        QCOMPARE(f.dialogs.texts(DialogCall::Kind::Message).size(), 1);
        // The message names the path in the capitals the box holds, and the preview is emptied.
        QVERIFY(f.dialogs.texts(DialogCall::Kind::Message).first().contains(u"NAOEXISTE.BMP"_s));
        QVERIFY(f.logo()->picture().isNull());
        // Activation does not repeat the same message.
        f.activate();
        QCOMPARE(f.dialogs.texts(DialogCall::Kind::Message).size(), 1);
        f.window->close();
        // The unreadable path is stored as the box holds it, in capitals.
        QCOMPARE(f.stored(u"LOGOTE"_s).toString(), u"NAOEXISTE.BMP"_s);
        Q_UNUSED(path);
    }

    void clearingTheLogoEmptiesThePreview()
    {
        Scripted f;
        const QString path = writePicture(f.db.directory(), u"logo.png"_s, "PNG");
        f.db.insert(u"EMPRESA"_s, {{u"NOMEE"_s, u"CLINICA"_s}, {u"LOGOTE"_s, path}});
        f.start();
        QVERIFY(!f.logo()->picture().isNull());
        controls::DBEdit* logo = f.box(u"LOGOTE"_s);
        logo->setFocus(Qt::TabFocusReason);
        logo->selectAll();
        // Delete on the selected text empties the box; leaving it empties the preview without any
        // message.
        QTest::keyClick(logo, Qt::Key_Delete);
        f.leave();
        QVERIFY(f.logo()->picture().isNull());
        QVERIFY(f.dialogs.calls.isEmpty());
    }

    void logoTypedUpToFiftyCharacters()
    {
        Scripted f;
        f.db.insert(u"EMPRESA"_s, {{u"NOMEE"_s, u"CLINICA"_s}});
        f.start();
        f.type(u"LOGOTE"_s, QString(60, u'x'));
        // Of 60 typed letters only 50 are kept, turned into capitals.
        QCOMPARE(f.box(u"LOGOTE"_s)->text(), QString(50, u'X'));
    }

    void foldersDialogChoosesTheLogoAndTheDirectoryComesBack()
    {
        Fixture<WanderingDialogs> f;
        QTemporaryDir elsewhere;
        f.dialogs.folder = elsewhere.path();
        f.dialogs.file = writePicture(elsewhere.path(), u"marca.bmp"_s, "BMP");
        QDir::setCurrent(f.db.directory());
        f.start(); // an empty EMPRESA table: the dialog makes its row
        // The directory after start, which closing the window must bring back.
        const QString opened = QDir::currentPath();
        QTest::mouseClick(f.folders(), Qt::LeftButton);
        QCOMPARE(f.dialogs.asked.title, u"Ficheiro do Logotipo"_s);
        // An empty fileName is asked, with a filter of "*.BMP|*.bmp".
        QCOMPARE(f.dialogs.asked.filter, u"*.BMP|*.bmp"_s);
        QVERIFY(f.dialogs.asked.fileName.isEmpty());
        QCOMPARE(f.logo()->picture().size(), QSize(60, 40));
        // After the pick the working directory is the folder the dialog moved to, compared in
        // canonical form.
        QCOMPARE(QDir::currentPath(), QDir(elsewhere.path()).canonicalPath());
        f.window->close();
        QVERIFY(!f.window->isVisible());
        // Closing the window brings the working directory back to the one captured after start.
        QCOMPARE(QDir::currentPath(), opened);
        // LOGOTE stores the full path the dialog returned, and no message was shown.
        QCOMPARE(f.stored(u"LOGOTE"_s).toString(), f.dialogs.file);
        QVERIFY(f.dialogs.messages.isEmpty());
    }

    void cancelledFoldersDialogChangesNothing()
    {
        Scripted f;
        f.db.insert(u"EMPRESA"_s, {{u"NOMEE"_s, u"CLINICA"_s}});
        f.start();
        // The file dialog is cancelled: the clinic dataset stays in Browse, the preview stays
        // empty, and the scripted answer must have been used.
        f.dialogs.answerCancel();
        QTest::mouseClick(f.folders(), Qt::LeftButton);
        QCOMPARE(f.module->clinic.state(), engine::DatasetState::Browse);
        QVERIFY(f.logo()->picture().isNull());
        QVERIFY(f.dialogs.allAnswersUsed());
    }
};

QTEST_MAIN(SettingsTest)
#include "test_settings.moc"
