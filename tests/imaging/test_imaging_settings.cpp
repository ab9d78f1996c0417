// Tests of the window "Configuração de ligação a Raio X": filling from LM.ini, both save buttons and
// every verification result, and what they store.
#include "WorkFolder.h"
#include "imaging/ImagingLinkSettings.h"
#include "platform/IniFile.h"
#include "platform/ScriptedDialogs.h"
#include "tests/support/WidgetLookup.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using imaging::ImagingLinkSettings;
using platform::DialogCall;

namespace {

struct Fixture : WorkFolder {
    platform::ScriptedDialogs dialogs;
    // LM.ini in the work folder. writeIni and iniBytes handle its raw bytes, so line endings and
    // untouched text can be checked exactly.
    QString ini = work.filePath(u"LM.ini"_s);

    void writeIni(const QByteArray& bytes)
    {
        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray iniBytes() const
    {
        QFile file(ini);
        // A missing or unreadable file reads as empty bytes.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QString value(const QString& section, const QString& key) const
    {
        // "<absent>" tells a missing key apart from a key stored with an empty value.
        return platform::IniFile(ini).readString(section, key, u"<absent>"_s);
    }
    QPointer<ImagingLinkSettings> open()
    {
        const QString file = ini;
        // The factory captures the path by value. With a null parent the test owns the window and
        // deletes it, and the QPointer is null when open refuses to show the window.
        return ImagingLinkSettings::open(
            dialogs, [file] { return std::make_unique<platform::IniFile>(file); }, nullptr);
    }
    QStringList messages() const { return dialogs.texts(DialogCall::Kind::Message); }
};

QRadioButton* edition(ImagingLinkSettings& window, const QString& caption)
{
    // Finds the edition radio button inside cdrEditionBox by its caption; null when no caption
    // matches.
    for (auto* button : widget<QGroupBox>(&window, u"cdrEditionBox"_s)->findChildren<QRadioButton*>())
        if (button->text() == caption)
            return button;
    return nullptr;
}

// Clears the box the way a user would: focus, select all, Delete, then typing each character, so
// the edit's own text-change handling runs. An empty text only clears.
void retype(QLineEdit* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
}

} // namespace

class ImagingSettingsTest : public QObject {
    Q_OBJECT
private slots:
    void pagesAndControls()
    {
        Fixture f;
        auto window = f.open();
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), u"Configuração de ligação a Raio X"_s);
        QCOMPARE(widget<QTabWidget>(window, u"pages"_s)->count(), 2);
        QCOMPARE(widget<QTabWidget>(window, u"pages"_s)->tabText(0), u"RVG Julie"_s);
        QCOMPARE(widget<QTabWidget>(window, u"pages"_s)->tabText(1), u"Schick CDR"_s);
        QCOMPARE(widget<QTabWidget>(window, u"pages"_s)->currentIndex(), 1); // the second page first
        QCOMPARE(widget<QPushButton>(window, u"saveJulieButton"_s)->text(), u"&Gravar"_s);
        QCOMPARE(widget<QPushButton>(window, u"saveCdrButton"_s)->text(), u"G&ravar"_s);
        QStringList labels;
        for (auto* label : window->findChildren<QLabel*>())
            labels.append(label->text());
        for (const QString& text :
             {u"RVG Julie"_s, u"Ficheiro executável:"_s, u"Exemplo: c:\\programas\\julie\\mj.exe"_s, u"Schick CDR"_s,
              u"Pasta do executável do CDR"_s, u" -> exemplo: c:\\programas\\cdr\\obj"_s, u"Pasta das imagens do CDR"_s,
              u" -> exemplo: c:\\programas\\cdr\\xrays"_s})
            QVERIFY2(labels.contains(text), qPrintable(text));
        QVERIFY(edition(*window, u"CDR"_s));
        QVERIFY(edition(*window, u"CDR DICOM"_s));
        // An empty settings file: empty boxes, edition CDR.
        QCOMPARE(window->cdrIndex(), 0);
        QVERIFY(widget<QLineEdit>(window, u"cdrProgramEdit"_s)->text().isEmpty());
        // Deleted explicitly because the window has no parent.
        delete window;
    }

    void fillsFromTheSettingsFile_data()
    {
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<int>("index");
        // Versao is read as an integer: 0 checks CDR and 1 CDR DICOM. 2 is still shown as CDR
        // DICOM, and -3 leaves both buttons unchecked with index -1.
        QTest::newRow("CDR") << QByteArray("0") << 0;
        QTest::newRow("CDR DICOM") << QByteArray("1") << 1;
        QTest::newRow("above 1") << QByteArray("2") << 1;
        QTest::newRow("negative") << QByteArray("-3") << -1;
    }
    void fillsFromTheSettingsFile()
    {
        QFETCH(QByteArray, version);
        QFETCH(int, index);
        Fixture f;
        f.writeIni("[JULIE]\r\nExecutavel=c:\\programas\\julie\\mj.exe\r\n[CDR]\r\nVersao=" + version
                   + "\r\nExecutavel=c:\\programas\\cdr\\obj\r\nImagens=c:\\programas\\cdr\\xrays\r\n");
        auto window = f.open();
        QVERIFY(window);
        QCOMPARE(widget<QLineEdit>(window, u"julieProgramEdit"_s)->text(), u"c:\\programas\\julie\\mj.exe"_s);
        QCOMPARE(widget<QLineEdit>(window, u"cdrProgramEdit"_s)->text(), u"c:\\programas\\cdr\\obj"_s);
        QCOMPARE(widget<QLineEdit>(window, u"cdrImagesEdit"_s)->text(), u"c:\\programas\\cdr\\xrays"_s);
        QCOMPARE(window->cdrIndex(), index);
        QCOMPARE(edition(*window, u"CDR"_s)->isChecked(), index == 0);
        QCOMPARE(edition(*window, u"CDR DICOM"_s)->isChecked(), index == 1);
        delete window;
    }

    void editionNotANumberStopsTheOpening()
    {
        Fixture f;
        f.writeIni("[CDR]\r\nVersao=dois\r\n");
        // A Versao that is not an integer makes open return null after one conversion message.
        QVERIFY(!f.open());
        QCOMPARE(f.messages(), QStringList{u"'dois' não é um valor inteiro válido"_s});
    }

    void julieSave_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("message");
        QTest::newRow("existing file") << true << u"Pasta verificada.\rFaça alguns testes de ligação."_s;
        QTest::newRow("no such file") << false << u"Pasta do executável inválida.\rVerifique por favor..."_s;
    }
    void julieSave()
    {
        QFETCH(bool, exists);
        QFETCH(QString, message);
        Fixture f;
        // A folder name with a space in it; when the file should not exist, the path is only
        // named.
        const QString julie = exists ? f.makeFile(u"julie programs/mj.exe"_s) : f.path(u"julie programs/mj.exe"_s);
        auto window = f.open();
        // PageJulie selects the Julie tab, since the window opens on the CDR page.
        widget<QTabWidget>(window, u"pages"_s)->setCurrentIndex(ImagingLinkSettings::PageJulie);
        retype(widget<QLineEdit>(window, u"julieProgramEdit"_s), julie);
        QTest::mouseClick(widget<QPushButton>(window, u"saveJulieButton"_s), Qt::LeftButton);
        QCOMPARE(f.messages(), QStringList{message});
        QCOMPARE(f.value(u"JULIE"_s, u"Executavel"_s), julie); // stored as typed, valid or not
        // The value is written with a CRLF line end and the path in UTF-8.
        QVERIFY(f.iniBytes().contains("Executavel=" + julie.toUtf8() + "\r\n"));
        // Lets a deferred close or delete take effect before the window is checked; the QPointer
        // turns null if the window was deleted.
        QApplication::processEvents();
        QCOMPARE(window && window->isVisible(), !exists); // closed only when valid
        delete window;
    }

    void juliePathEmptied()
    {
        Fixture f;
        // Starts from a valid saved path, so emptying the box is a real change.
        f.writeIni("[JULIE]\r\nExecutavel=" + f.makeFile(u"mj.exe"_s).toUtf8() + "\r\n");
        auto window = f.open();
        retype(widget<QLineEdit>(window, u"julieProgramEdit"_s), QString());
        QTest::mouseClick(widget<QPushButton>(window, u"saveJulieButton"_s), Qt::LeftButton);
        QCOMPARE(f.messages(), QStringList{u"Pasta do executável inválida.\rVerifique por favor..."_s});
        // The key stays in the file with an empty value; value() returns empty, not "<absent>".
        QCOMPARE(f.value(u"JULIE"_s, u"Executavel"_s), QString());
        QVERIFY(window->isVisible());
        delete window;
    }

    void cdrSave_data()
    {
        QTest::addColumn<QString>("editionCaption");
        QTest::addColumn<bool>("programExists");
        QTest::addColumn<bool>("imagesExist");
        QTest::addColumn<QString>("message");
        // Each save gives exactly one message: both folders good, the program folder wrong, or the
        // image folder wrong.
        const QString ok = u"Pastas verificadas.\rFaça alguns testes de ligação."_s;
        const QString badProgram = u"Pasta do Executável CDR inválida.\rVerifique por favor..."_s;
        const QString badImages = u"Pasta das Imagens do CDR inválida.\rVerifique por favor..."_s;
        QTest::newRow("CDR, both right") << u"CDR"_s << true << true << ok;
        QTest::newRow("CDR DICOM, both right") << u"CDR DICOM"_s << true << true << ok;
        QTest::newRow("program wrong") << u"CDR"_s << false << true << badProgram;
        QTest::newRow("images wrong") << u"CDR"_s << true << false << badImages;
        // With both folders wrong, only the image-folder message is given.
        QTest::newRow("both wrong: images told") << u"CDR DICOM"_s << false << false << badImages;
    }
    void cdrSave()
    {
        QFETCH(QString, editionCaption);
        QFETCH(bool, programExists);
        QFETCH(bool, imagesExist);
        QFETCH(QString, message);
        Fixture f;
        const bool dicom = editionCaption == u"CDR DICOM"_s;
        // Only the chosen edition's program counts: the other one is present when this one is not.
        f.makeFile(programExists == dicom ? u"obj/CDRDicom.exe"_s : u"obj/CDR.exe"_s);
        const QString images = imagesExist ? f.makeFolder(u"xrays"_s) : f.path(u"xrays"_s);
        auto window = f.open();
        QRadioButton* choice = edition(*window, editionCaption);
        QTest::mouseClick(choice, Qt::LeftButton, {}, QPoint(8, choice->height() / 2)); // on its indicator
        retype(widget<QLineEdit>(window, u"cdrProgramEdit"_s), f.path(u"obj"_s));
        retype(widget<QLineEdit>(window, u"cdrImagesEdit"_s), images);
        QTest::mouseClick(widget<QPushButton>(window, u"saveCdrButton"_s), Qt::LeftButton);
        QCOMPARE(f.messages(), QStringList{message});
        // Versao, Executavel and Imagens are stored whatever the check reports; Versao follows the
        // clicked radio button.
        QCOMPARE(f.value(u"CDR"_s, u"Versao"_s), dicom ? u"1"_s : u"0"_s);
        QCOMPARE(f.value(u"CDR"_s, u"Executavel"_s), f.path(u"obj"_s));
        QCOMPARE(f.value(u"CDR"_s, u"Imagens"_s), images);
        QApplication::processEvents();
        // Only the all-good message closes the window; any failure leaves it open for correction.
        QCOMPARE(window && window->isVisible(), message != u"Pastas verificadas.\rFaça alguns testes de ligação."_s);
        delete window;
    }

    // Save buttons rewrite their own keys and keep everything else of the file, in the file's own bytes.
    void keepsTheRestOfTheFile()
    {
        Fixture f;
        // The file has a comment line with a Latin-1 byte, a foreign section with spaces around
        // "=", a blank line, and the CDR section and key in lower case.
        f.writeIni("; ficheiro da cl\xednica\r\n[Outro]\r\nChave = valor \r\n\r\n[cdr]\r\nversao=1\r\nImagens=x\r\n");
        auto window = f.open();
        // Section and key names match regardless of case, so "versao=1" selects CDR DICOM.
        QCOMPARE(window->cdrIndex(), 1);
        retype(widget<QLineEdit>(window, u"cdrProgramEdit"_s), u"c:\\programas\\cdr\\obj"_s);
        retype(widget<QLineEdit>(window, u"cdrImagesEdit"_s), u"d:\\imagens"_s);
        QTest::mouseClick(widget<QPushButton>(window, u"saveCdrButton"_s), Qt::LeftButton);
        // Only the CDR keys change. versao is rewritten as "Versao=1", Imagens keeps its place
        // with the new value, and the missing Executavel is added at the end of the section. Every
        // other byte stays as it was.
        QCOMPARE(f.iniBytes(),
                 QByteArray("; ficheiro da cl\xednica\r\n[Outro]\r\nChave = valor \r\n\r\n[cdr]\r\nVersao=1\r\n"
                            "Imagens=d:\\imagens\r\nExecutavel=c:\\programas\\cdr\\obj\r\n"));
        delete window;
    }

    void settingsFileThatCannotBeWritten()
    {
        Fixture f;
        // The "gone" folder does not exist, so the settings read as empty but cannot be written.
        const QString missing = f.path(u"gone/LM.ini"_s);
        QPointer<ImagingLinkSettings> window = ImagingLinkSettings::open(
            f.dialogs, [missing] { return std::make_unique<platform::IniFile>(missing); }, nullptr);
        // Opening still succeeds with no settings file.
        QVERIFY(window);
        QTest::mouseClick(widget<QPushButton>(window, u"saveJulieButton"_s), Qt::LeftButton);
        QCOMPARE(f.messages().size(), 1);
        // The message begins with the fixed text followed by the full path.
        QVERIFY2(f.messages()[0].startsWith(u"Não foi possível gravar o ficheiro de configuração «"_s + missing),
                 qPrintable(f.messages()[0]));
        // A failed write leaves the window open.
        QVERIFY(window->isVisible());
        delete window;
    }
};

QTEST_MAIN(ImagingSettingsTest)
#include "test_imaging_settings.moc"
