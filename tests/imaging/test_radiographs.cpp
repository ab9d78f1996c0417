// Tests of the "Raios X" page and the zoom windows, driven through the main window: loading, emptying,
// numbering and pasting pictures, their stored form, saving them, and the zoom windows' behaviour.
#include "WorkingAppFixture.h"

#include "controls/DBMemo.h"
#include "controls/DBNavigator.h"
#include "controls/DataSource.h"
#include "imaging/RadiographImage.h"
#include "imaging/RadiographPage.h"
#include "imaging/RadiographZoom.h"
#include "imaging/StoredPicture.h"
#include "tests/support/WidgetLookup.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;
using platform::DialogCall;
using Button = controls::DBNavigator::Button;
using imaging::RadiographPage;
using imaging::RadiographZoom;

namespace {

QImage sample(int width, int height)
{
    // A gradient in which horizontal and vertical neighbours always differ in blue, so a shift or
    // rescale changes pixels. Red is x*255/width and green y*255/height, both below 255; blue is
    // (x+y) mod 256.
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, (x + y) % 256));
    return picture;
}

QByteArray encoded(const QImage& picture, const char* format)
{
    QByteArray bytes;
    // Encodes through an in-memory QBuffer, so tests get the bytes a file in that format would
    // hold.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return bytes;
}

// The classic one-pixel GIF: Qt reads GIF but cannot write it.
QByteArray onePixelGif()
{
    return QByteArray::fromHex(
        "47494638396101000100800000000000ffffff21f90401000000002c00000000010001000002024401003b");
}

QString writeFile(const QString& path, const QByteArray& bytes)
{
    // The path is returned even when the file could not be opened, so it can be passed straight to
    // a dialog answer.
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

// One RAIOX.DB row; NUMIMG stays a QVariant so a null number can be told apart from 0.
struct RadiographRow {
    QVariant numimg;
    QByteArray imagem;
    QString notas;
};

QList<RadiographRow> rowsOf(TestDatabase& db, int nf)
{
    QList<RadiographRow> rows;
    // Reads the rows straight from the database, sorted by NUMIMG, bypassing the page's own
    // tables.
    for (const QVariantList& row : db.connection().select(
             u"select NUMIMG, IMAGEM, NOTAS from \"RAIOX.DB\" where NFRX = :n order by NUMIMG"_s, {nf}))
        rows.append({row[0], row[1].toByteArray(), row[2].toString()});
    return rows;
}

bool samePixels(const QImage& a, const QImage& b)
{
    // Both images are converted to RGB32 first, since a decoded BMP or clipboard image may come
    // back in another pixel format holding the same colours.
    return a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

struct RadiographFixture : WorkingAppFixture {
    // Each accessor looks its widget up by object name under the Raios X page on every call.
    RadiographPage& radiographPage() { return *widget<RadiographPage>(&main(), u"RadiographPage"_s); }
    QPushButton* button(const QString& name) { return widget<QPushButton>(&radiographPage(), name); }
    QAction* action(const QString& name) { return widget<QAction>(&radiographPage(), name); }
    QMenu* pictureMenu() { return widget<QMenu>(&radiographPage(), u"pictureMenu"_s); }
    imaging::RadiographImage* pictureBox()
    {
        return widget<imaging::RadiographImage>(&radiographPage(), u"pictureBox"_s);
    }
    controls::DBMemo* notesMemo() { return widget<controls::DBMemo>(&radiographPage(), u"notesMemo"_s); }
    void openPage()
    {
        // The main window is shown before switching, so the page and the zoom windows opened from
        // it are visible.
        main().show();
        WorkingAppFixture::page(app::MainWindow::PageRaiosX);
    }
    QList<RadiographZoom*> zooms() { return radiographPage().findChildren<RadiographZoom*>(); }
};

} // namespace

class RadiographTest : public QObject {
    Q_OBJECT
private slots:
    // Portuguese (Portugal) becomes the default locale for every test in this class.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal)); }

    // The reader skips the graphic header only when it describes exactly the rest of the value.
    void storedFormReadsTheHeaderStrictly_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("header");
        // A 4x3 bitmap as a loaded file would hold it, with no header.
        const QByteArray bmp = imaging::bitmapData(sample(4, 3));
        // withGraphicHeader puts 8 bytes in front. Byte 0 is the count, byte 3 belongs to the
        // type, and from byte 4 comes the size of what follows; each copy below breaks one of
        // them.
        QByteArray wrongSize = imaging::withGraphicHeader(bmp);
        // Adds one to the size's first byte, so the size no longer matches the rest of the value.
        wrongSize[4] = char(wrongSize[4] + 1);
        QByteArray wrongCount = imaging::withGraphicHeader(bmp);
        wrongCount[0] = 2;
        QByteArray wrongType = imaging::withGraphicHeader(bmp);
        wrongType[3] = 0x02;
        QTest::newRow("file as loaded") << bmp << false;
        QTest::newRow("placed through the box") << imaging::withGraphicHeader(bmp) << true;
        QTest::newRow("size not the rest") << wrongSize << false;
        QTest::newRow("count not 1") << wrongCount << false;
        QTest::newRow("type not 0x0100") << wrongType << false;
        // An 8-byte header describing zero bytes still counts as a header.
        QTest::newRow("empty header alone") << imaging::withGraphicHeader({}) << true;
        // Four bytes cannot hold the 8-byte header.
        QTest::newRow("shorter than a header") << QByteArray("\x01\x00\x00\x01", 4) << false;
    }
    void storedFormReadsTheHeaderStrictly()
    {
        QFETCH(QByteArray, stored);
        QFETCH(bool, header);
        QCOMPARE(imaging::hasGraphicHeader(stored), header);
        // pictureData drops the 8 header bytes only when the header is recognised; otherwise it
        // returns the value unchanged.
        QCOMPARE(imaging::pictureData(stored), header ? stored.mid(8) : stored);
    }

    void pageShowsItsControlsAndBindsTheNavigator()
    {
        RadiographFixture f;
        f.db.addPatient(u"RUI"_s);
        QVERIFY(f.start());
        f.openPage();
        // The notebook's page at index 4 is this one.
        QCOMPARE(f.notebook()->caption(4), u"Raios X"_s);
        // The shared navigator follows the page's data source once the page is shown; its delete
        // button is hidden here.
        QCOMPARE(f.navigator()->dataSource(), widget<controls::DataSource>(&f.main(), u"radiographsSource"_s));
        QVERIFY(!f.navigator()->isButtonVisible(Button::Delete));
        QCOMPARE(f.pictureBox()->size(), QSize(185, 193));
        QVERIFY(f.pictureBox()->stretch());
        QCOMPARE(f.pictureBox()->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(f.pictureBox()->toolTip(), u"botão da direita p/ menu..."_s);
        QCOMPARE(f.pictureBox()->picture().isNull(), true);
        QCOMPARE(f.notesMemo()->toPlainText(), QString());
        const QStringList captions{f.button(u"previousButton"_s)->text(), f.button(u"nextButton"_s)->text(),
                                   f.button(u"newButton"_s)->text(), f.button(u"removeButton"_s)->text()};
        QCOMPARE(captions, (QStringList{u"Anterior"_s, u"Próxima"_s, u"Nova"_s, u"Remover"_s}));
        // Separators are listed as "-", other items as caption and status tip.
        QStringList items;
        for (const QAction* action : f.pictureMenu()->actions())
            items.append(action->isSeparator() ? u"-"_s : action->text() + u'|' + action->statusTip());
        QCOMPARE(items, (QStringList{u"Ecran|Zoom para tamanho do ecran"_s, u"-"_s,
                                     u"Gravar Imagem|Grava a Imagem após tratamento"_s, u"-"_s, u"Tamanho Real|"_s,
                                     u"-"_s, u"Cortar|"_s, u"Copiar|"_s, u"Colar|"_s}));
    }

    // "Nova" on a patient without radiographs makes the first row, without a number, holding the
    // file's bytes exactly; a cancelled dialog changes nothing.
    void novaStoresTheFileByteForByte()
    {
        RadiographFixture f;
        const int nf = f.db.addPatient(u"RUI"_s);
        QVERIFY(f.start());
        f.openPage();

        // Cancelled first: the open-file dialog is shown but no row is made.
        f.dialogs.answerCancel();
        QTest::mouseClick(f.button(u"newButton"_s), Qt::LeftButton);
        QCOMPARE(f.db.count(u"RAIOX.DB"_s), 0);
        const DialogCall asked = f.dialogs.calls.last();
        QCOMPARE(asked.kind, DialogCall::Kind::OpenFile);
        QCOMPARE(asked.options.title, u"Abrir imagens de Raios X"_s);
        QCOMPARE(asked.options.filter, u"Imagens de BitMap|*.bmp|Ficheiros Gif|*.gif"_s);
        QCOMPARE(asked.options.defaultSuffix(), u"bmp"_s);

        const QByteArray bmp = imaging::bitmapData(sample(40, 30));
        // The second click answers the dialog with a 40x30 bitmap written in the work folder.
        f.dialogs.answerFile(writeFile(f.inWork(u"chapa.bmp"_s), bmp));
        QTest::mouseClick(f.button(u"newButton"_s), Qt::LeftButton);
        const QList<RadiographRow> rows = rowsOf(f.db, nf);
        QCOMPARE(rows.size(), 1);
        // Nova leaves NUMIMG null, unlike the navigator's insert.
        QVERIFY(rows[0].numimg.isNull());
        // The file's bytes are stored unchanged, with no graphic header.
        QCOMPARE(rows[0].imagem, bmp);
        // The row is posted rather than left in edit mode.
        QVERIFY(!f.dm().radiographs.isEditing());
        QCOMPARE(f.pictureBox()->picture().size(), QSize(40, 30));
        QVERIFY(f.dialogs.texts(DialogCall::Kind::Message).isEmpty());
    }

    // Pictures in other formats are stored as chosen and shown.
    void novaShowsOtherFormats_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size");
        QTest::newRow("gif") << onePixelGif() << QSize(1, 1);
        QTest::newRow("jpeg") << encoded(sample(16, 8), "JPEG") << QSize(16, 8);
        QTest::newRow("png") << encoded(sample(9, 7), "PNG") << QSize(9, 7);
    }
    void novaShowsOtherFormats()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        RadiographFixture f;
        const int nf = f.db.addPatient(u"RUI"_s);
        QVERIFY(f.start());
        f.openPage();
        // The file has no extension, yet it is shown at its own size, so the format is recognised
        // from the bytes.
        f.dialogs.answerFile(writeFile(f.inWork(u"foto"_s), bytes));
        QTest::mouseClick(f.button(u"newButton"_s), Qt::LeftButton);
        // Stored as read from the file, not converted to a bitmap.
        QCOMPARE(rowsOf(f.db, nf).value(0).imagem, bytes);
        QCOMPARE(f.pictureBox()->picture().size(), size);
    }

    // Bytes no loader reads: an empty box and the loader's message each time the row is shown;
    // the row keeps them.
    void unreadablePictureIsToldAndKept()
    {
        RadiographFixture f;
        const int nf = f.db.addPatient(u"RUI"_s);
        const QByteArray junk("not a picture at all");
        // The junk is inserted directly, so the page first meets it when showing the row.
        f.db.insert(u"RAIOX.DB"_s, {{u"NFRX"_s, nf}, {u"NUMIMG"_s, 1}, {u"IMAGEM"_s, junk}});
        QVERIFY(f.start());
        f.openPage();
        // Lets the pending display of the current row run before checking.
        QCoreApplication::processEvents();
        QVERIFY(f.pictureBox()->picture().isNull());
        QCOMPARE(f.dialogs.texts(DialogCall::Kind::Message), QStringList{imaging::invalidPictureMessage()});

        QTest::keyClicks(f.notesMemo(), u"ver"_s); // editing the notes shows the same row
        QCoreApplication::processEvents();
        // Still one message: editing on the same row does not load the picture again.
        QCOMPARE(f.dialogs.texts(DialogCall::Kind::Message).size(), 1);
        QTest::mouseClick(f.navigator()->button(Button::Post), Qt::LeftButton);
        // Leaving the page and coming back shows the row again, and with it the message a second
        // time.
        f.page(app::MainWindow::PageFicha);
        f.page(app::MainWindow::PageRaiosX);
        QCoreApplication::processEvents();
        QCOMPARE(f.dialogs.texts(DialogCall::Kind::Message).size(), 2);
        // The unreadable bytes are kept, and the typed notes are posted alongside them.
        QCOMPARE(rowsOf(f.db, nf).value(0).imagem, junk);
        QCOMPARE(rowsOf(f.db, nf).value(0).notas, u"ver"_s);
    }

    // The navigator's insert on this page numbers the image after the patient's own rows.
    void navigatorInsertNumbersAfterThePatientsRows()
    {
        RadiographFixture f;
        const int nf = f.db.addPatient(u"RUI"_s);
        const int other = f.db.addPatient(u"ANA"_s);
        // The patient has images 1 to 3; the other patient's image 1 must not affect the
        // numbering.
        for (int i = 1; i <= 3; ++i)
            f.db.insert(u"RAIOX.DB"_s, {{u"NFRX"_s, nf}, {u"NUMIMG"_s, i}});
        f.db.insert(u"RAIOX.DB"_s, {{u"NFRX"_s, other}, {u"NUMIMG"_s, 1}});
        QVERIFY(f.start());
        f.openPage();
        QTest::mouseClick(f.navigator()->button(Button::Insert), Qt::LeftButton);
        QTest::keyClicks(f.notesMemo(), u"panoramica"_s);
        QTest::mouseClick(f.navigator()->button(Button::Post), Qt::LeftButton);
        const QList<RadiographRow> rows = rowsOf(f.db, nf);
        QCOMPARE(rows.size(), 4);
        // Three rows of this patient give the new row number 4.
        QCOMPARE(rows.last().numimg.toInt(), 4);
        QCOMPARE(rows.last().notas, u"panoramica"_s);

        QTest::mouseClick(f.button(u"previousButton"_s), Qt::LeftButton); // "Anterior"
        // The buttons move in NUMIMG order: from 4 back to 3, then forward to 4.
        QCOMPARE(f.dm().radiographs.fieldByName(u"NUMIMG"_s).asInteger(), 3);
        QTest::mouseClick(f.button(u"nextButton"_s), Qt::LeftButton); // "Próxima"
        QCOMPARE(f.dm().radiographs.fieldByName(u"NUMIMG"_s).asInteger(), 4);
    }

    void removerEmptiesOnlyThePicture()
    {
        RadiographFixture f;
        const int nf = f.db.addPatient(u"RUI"_s);
        f.db.insert(u"RAIOX.DB"_s, {{u"NFRX"_s, nf},
                                    {u"NUMIMG"_s, 2},
                                    {u"IMAGEM"_s, imaging::bitmapData(sample(5, 5))},
                                    {u"NOTAS"_s, u"cárie no 36"_s}});
        QVERIFY(f.start());
        f.openPage();
        QVERIFY(!f.pictureBox()->picture().isNull());
        // Remover empties IMAGEM on the current row and writes it at once.
        QTest::mouseClick(f.button(u"removeButton"_s), Qt::LeftButton);
        const QList<RadiographRow> rows = rowsOf(f.db, nf);
        QCOMPARE(rows.size(), 1);
        QVERIFY(rows[0].imagem.isEmpty());
        // The number and notes stay; the row itself is not deleted.
        QCOMPARE(rows[0].numimg.toInt(), 2);
        QCOMPARE(rows[0].notas, u"cárie no 36"_s);
        QVERIFY(f.pictureBox()->picture().isNull());
        QCOMPARE(f.notesMemo()->toPlainText(), u"cárie no 36"_s);
    }

    // "Colar" leaves the row in edit mode; once posted the picture is stored with the header and reads
    // back the same. "Cortar" empties it; "Copiar" changes nothing; text on the clipboard is not pasted.
    void clipboardCommands()
    {
        RadiographFixture f;
        const int nf = f.db.addPatient(u"RUI"_s);
        f.db.insert(u"RAIOX.DB"_s, {{u"NFRX"_s, nf}, {u"NUMIMG"_s, 1}});
        QVERIFY(f.start());
        f.openPage();
        engine::Table& rows = f.dm().radiographs;

        // With only text on the clipboard, paste does nothing and the row is not put in edit mode.
        QGuiApplication::clipboard()->setText(u"texto"_s);
        f.action(u"pasteAction"_s)->trigger();
        QVERIFY(!rows.isEditing());

        const QImage pasted = sample(20, 10);
        QGuiApplication::clipboard()->setImage(pasted);
        f.action(u"pasteAction"_s)->trigger();
        // The pasted picture lives only in the edited row; the database value stays empty until
        // posting.
        QVERIFY(rows.isEditing());
        QVERIFY(rowsOf(f.db, nf).value(0).imagem.isEmpty());
        QTest::mouseClick(f.navigator()->button(Button::Post), Qt::LeftButton);
        const QByteArray stored = rowsOf(f.db, nf).value(0).imagem;
        QVERIFY(imaging::hasGraphicHeader(stored));
        // After the 8-byte header comes bitmap data, which starts with "BM".
        QVERIFY(stored.mid(8).startsWith("BM"));
        QVERIFY(samePixels(imaging::readPicture(stored), pasted));
        QVERIFY(samePixels(f.pictureBox()->picture(), pasted));

        QGuiApplication::clipboard()->clear();
        // Copy puts the picture on the cleared clipboard without editing the row.
        f.action(u"copyAction"_s)->trigger();
        QVERIFY(!rows.isEditing());
        QVERIFY(samePixels(QGuiApplication::clipboard()->image(), pasted));

        QGuiApplication::clipboard()->clear();
        // Cut copies the picture, then empties it, which puts the row in edit mode.
        f.action(u"cutAction"_s)->trigger();
        QVERIFY(rows.isEditing());
        QVERIFY(samePixels(QGuiApplication::clipboard()->image(), pasted));
        QVERIFY(f.pictureBox()->picture().isNull());
        QTest::mouseClick(f.button(u"nextButton"_s), Qt::LeftButton); // moving on posts the row
        QVERIFY(!rows.isEditing());
        // The posted row holds an empty picture again.
        QVERIFY(rowsOf(f.db, nf).value(0).imagem.isEmpty());
    }

    // Whatever type is chosen, the picture is written as bitmap data; without a picture nothing is.
    void gravarImagemWritesBitmapData()
    {
        RadiographFixture f;
        const int nf = f.db.addPatient(u"RUI"_s);
        // Stored as PNG, so the saved file being a bitmap shows a conversion rather than a copy of
        // the stored bytes.
        const QImage shown = sample(12, 9);
        f.db.insert(u"RAIOX.DB"_s, {{u"NFRX"_s, nf}, {u"NUMIMG"_s, 1}, {u"IMAGEM"_s, encoded(shown, "PNG")}});
        QVERIFY(f.start());
        f.openPage();

        // The .ico name is kept, but the content written is bitmap data.
        const QString icon = f.inWork(u"chapa.ico"_s);
        f.dialogs.answerFile(icon);
        f.action(u"saveAction"_s)->trigger();
        QCOMPARE(f.dialogs.calls.last().options.filter,
                 u"All (*.bmp;*.ico;*.emf;*.wmf)|*.bmp;*.ico;*.emf;*.wmf|Bitmaps (*.bmp)|*.bmp|Icons (*.ico)|*.ico|"
                 u"Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf"_s);
        QFile written(icon);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray bytes = written.readAll();
        // The file begins with the bitmap signature "BM" whatever extension was chosen.
        QVERIFY(bytes.startsWith("BM"));
        QVERIFY(samePixels(QImage::fromData(bytes, "BMP"), shown));

        // A file that cannot be written is told; nothing is left half-written.
        f.dialogs.answerFile(f.inWork(u"nao-existe/chapa.bmp"_s));
        f.action(u"saveAction"_s)->trigger();
        // One message for the failed write; the chosen path's folder does not exist.
        QCOMPARE(f.dialogs.texts(DialogCall::Kind::Message).size(), 1);

        // The picture is removed first, so the save has nothing to write.
        QTest::mouseClick(f.button(u"removeButton"_s), Qt::LeftButton);
        const QString none = f.inWork(u"vazia.bmp"_s);
        f.dialogs.answerFile(none);
        f.action(u"saveAction"_s)->trigger();
        // No file is created for an empty picture.
        QVERIFY(!QFile::exists(none));
    }

    // Two zoom windows are independent: each has its own copy, maximising, resizing or closing one
    // leaves the other as it was.
    void zoomWindowsAreIndependent()
    {
        RadiographFixture f;
        const int nf = f.db.addPatient(u"RUI"_s);
        const QImage shown = sample(50, 40);
        f.db.insert(u"RAIOX.DB"_s, {{u"NFRX"_s, nf}, {u"NUMIMG"_s, 1}, {u"IMAGEM"_s, imaging::bitmapData(shown)}});
        QVERIFY(f.start());
        f.openPage();
        // Each trigger opens a new zoom window; the second does not reuse the first.
        f.action(u"zoomToScreenAction"_s)->trigger();
        f.action(u"zoomToScreenAction"_s)->trigger();
        const QList<RadiographZoom*> zooms = f.zooms();
        QCOMPARE(zooms.size(), 2);
        QPointer<RadiographZoom> first = zooms[0];
        QPointer<RadiographZoom> second = zooms[1];
        // latestZoom is the window opened last.
        QCOMPARE(f.radiographPage().latestZoom(), second.data());
        for (RadiographZoom* zoom : zooms) {
            QVERIFY(zoom->isVisible());
            QCOMPARE(zoom->windowTitle(), u"Ampliação de Imagem..."_s);
            QVERIFY(zoom->windowFlags() & Qt::WindowStaysOnTopHint);
            // Each window opens at 394 by 354, with a 41-pixel tool panel and a picture label that
            // stretches its picture.
            QCOMPARE(zoom->size(), QSize(394, 354));
            QCOMPARE(widget<QWidget>(zoom, u"toolPanel"_s)->height(), 41);
            QVERIFY(!zoom->isNaturalSize());
            QVERIFY(widget<QLabel>(zoom, u"pictureLabel"_s)->hasScaledContents());
            QVERIFY(samePixels(zoom->picture(), shown));
        }
        // Kept to show that acting on the first window does not move or resize the second.
        const QRect secondPlace = second->geometry();
        QTest::mouseClick(widget<QPushButton>(first, u"maximiseButton"_s), Qt::LeftButton);
        QVERIFY(first->isMaximized());
        QVERIFY(!second->isMaximized());
        QTest::mouseClick(widget<QPushButton>(first, u"restoreButton"_s), Qt::LeftButton);
        QVERIFY(!first->isMaximized());
        // Press and release are sent separately; the press alone does the resizing.
        QTest::mousePress(widget<QPushButton>(first, u"widerButton"_s), Qt::LeftButton);
        QTest::mouseRelease(widget<QPushButton>(first, u"widerButton"_s), Qt::LeftButton);
        QCOMPARE(second->geometry(), secondPlace);

        QTest::mouseClick(f.button(u"removeButton"_s), Qt::LeftButton); // the row's picture goes; the copies stay
        QVERIFY(samePixels(first->picture(), shown));
        // Closing deletes the window; flushing the deferred delete lets the QPointer turn null.
        first->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(first.isNull());
        QVERIFY(second && second->isVisible());
        // The second window's copy survives both the row's emptying and the first window's
        // closing.
        QVERIFY(samePixels(second->picture(), shown));
    }

    // Each press of a resizing button moves one edge by one pixel and keeps the opposite one.
    void resizingButtonsActOnEachPress_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<Qt::MouseButton>("mouse");
        QTest::addColumn<QRect>("expected");
        // From (100, 80, 300, 200), wider moves the left edge to 99 and adds one pixel of width,
        // so the right edge stays at 400.
        QTest::newRow("wider") << u"widerButton"_s << Qt::LeftButton << QRect(99, 80, 301, 200);
        // The right mouse button acts the same as the left.
        QTest::newRow("wider, right button") << u"widerButton"_s << Qt::RightButton << QRect(99, 80, 301, 200);
        // Narrower moves the left edge in to 101 and makes the width 299; the right edge stays at
        // 400.
        QTest::newRow("narrower") << u"narrowerButton"_s << Qt::LeftButton << QRect(101, 80, 299, 200);
        // Taller moves the top up to 79 and makes the height 201; the bottom stays at 280.
        QTest::newRow("taller") << u"tallerButton"_s << Qt::LeftButton << QRect(100, 79, 300, 201);
        // Shorter moves the top down to 81 and makes the height 199.
        QTest::newRow("shorter") << u"shorterButton"_s << Qt::LeftButton << QRect(100, 81, 300, 199);
    }
    void resizingButtonsActOnEachPress()
    {
        QFETCH(QString, button);
        QFETCH(Qt::MouseButton, mouse);
        QFETCH(QRect, expected);
        RadiographFixture f;
        // No picture is needed: the resizing buttons work on an empty zoom window.
        f.db.addPatient(u"RUI"_s);
        QVERIFY(f.start());
        f.openPage();
        f.action(u"zoomToScreenAction"_s)->trigger();
        RadiographZoom* zoom = f.zooms().value(0);
        QVERIFY(zoom);
        // A known geometry, so each expected rectangle differs from it by one pixel.
        zoom->move(100, 80);
        zoom->resize(300, 200);
        auto* pressed = zoom->findChild<QPushButton*>(button);
        QTest::mousePress(pressed, mouse);
        // Checked right after the press, before any release.
        QCOMPARE(QRect(zoom->x(), zoom->y(), zoom->width(), zoom->height()), expected);
        QTest::mouseRelease(pressed, mouse); // the release does nothing more
        QCOMPARE(QRect(zoom->x(), zoom->y(), zoom->width(), zoom->height()), expected);
    }

    // "Tamanho Real" shows a small picture unscaled at the top left.
    void naturalSizeIsUnscaled()
    {
        RadiographFixture f;
        const int nf = f.db.addPatient(u"RUI"_s);
        f.db.insert(u"RAIOX.DB"_s,
                    {{u"NFRX"_s, nf}, {u"NUMIMG"_s, 1}, {u"IMAGEM"_s, imaging::bitmapData(sample(30, 20))}});
        QVERIFY(f.start());
        f.openPage();
        f.action(u"naturalSizeAction"_s)->trigger();
        RadiographZoom* zoom = f.zooms().value(0);
        QVERIFY(zoom);
        QVERIFY(zoom->isNaturalSize());
        // At natural size the label is not scaled; it takes the picture's own 30x20 size at the
        // scroll area's origin.
        QVERIFY(!widget<QLabel>(zoom, u"pictureLabel"_s)->hasScaledContents());
        QCOMPARE(widget<QLabel>(zoom, u"pictureLabel"_s)->size(), QSize(30, 20));
        QCOMPARE(widget<QLabel>(zoom, u"pictureLabel"_s)->pos(), QPoint(0, 0));
    }

    // A picture larger than the window: "Ecran" fits it to the area below the tool panel, without
    // scroll bars; "Tamanho Real" shows it at its own size, reached by scrolling.
    void largePictureFitsOrScrolls_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("fitted");
        QTest::newRow("Ecran") << u"zoomToScreenAction"_s << true;
        QTest::newRow("Tamanho Real") << u"naturalSizeAction"_s << false;
    }
    void largePictureFitsOrScrolls()
    {
        QFETCH(QString, command);
        QFETCH(bool, fitted);
        RadiographFixture f;
        const int nf = f.db.addPatient(u"RUI"_s);
        // Larger than the opening size of a zoom window in both directions.
        QImage large(1700, 1500, QImage::Format_RGB32);
        large.fill(Qt::gray);
        f.db.insert(u"RAIOX.DB"_s, {{u"NFRX"_s, nf}, {u"NUMIMG"_s, 1}, {u"IMAGEM"_s, imaging::bitmapData(large)}});
        QVERIFY(f.start());
        f.openPage();
        f.action(command)->trigger();
        RadiographZoom* zoom = f.zooms().value(0);
        QVERIFY(zoom);
        // The window must be exposed and its layout settled before sizes are read.
        QVERIFY(QTest::qWaitForWindowExposed(zoom));
        QCoreApplication::processEvents();
        auto* area = widget<QScrollArea>(zoom, u"scrollArea"_s);
        auto* label = widget<QLabel>(zoom, u"pictureLabel"_s);
        if (fitted) {
            // Fitted, the label fills the viewport exactly, and the viewport is narrower than the
            // picture.
            QCOMPARE(label->size(), area->viewport()->size());
            QVERIFY(area->viewport()->width() < 1700);
            QVERIFY(!area->horizontalScrollBar()->isVisible());
            QVERIFY(!area->verticalScrollBar()->isVisible());
        } else {
            // Unscaled, the label keeps 1700x1500 and both scroll bars appear.
            QCOMPARE(label->size(), QSize(1700, 1500));
            QVERIFY(area->horizontalScrollBar()->isVisible());
            QVERIFY(area->verticalScrollBar()->isVisible());
        }
    }

    // An empty file chosen with "Nova" is refused with a message; the row's picture stays.
    void novaRefusesAnEmptyFile()
    {
        RadiographFixture f;
        const int nf = f.db.addPatient(u"RUI"_s);
        const QByteArray bmp = imaging::bitmapData(sample(20, 10));
        f.db.insert(u"RAIOX.DB"_s, {{u"NFRX"_s, nf}, {u"NUMIMG"_s, 1}, {u"IMAGEM"_s, bmp}});
        QVERIFY(f.start());
        f.openPage();
        // A zero-byte file with a bitmap extension.
        const QString empty = writeFile(f.inWork(u"vazia.bmp"_s), QByteArray());
        f.dialogs.answerFile(empty);
        QTest::mouseClick(f.button(u"newButton"_s), Qt::LeftButton);
        // The message names the empty file's path.
        QCOMPARE(f.dialogs.texts(DialogCall::Kind::Message),
                 QStringList{
                     u"O ficheiro «%1» está vazio: não tem nenhuma imagem. A imagem não foi alterada."_s.arg(empty)});
        QCOMPARE(rowsOf(f.db, nf).value(0).imagem, bmp);
        // The file is refused before editing starts, so the row is not left in edit mode.
        QVERIFY(!f.dm().radiographs.isEditing());
        QCOMPARE(f.pictureBox()->picture().size(), QSize(20, 10));
    }

    // A zoom window takes back the stored size and is centred; the positions command stores the one
    // opened last while it is open, and nothing for it otherwise.
    void zoomGeometryIsStoredAndTakenBack()
    {
        RadiographFixture f;
        f.db.addPatient(u"RUI"_s);
        QVERIFY(f.start());
        // A position is stored for the zoom window before the page opens.
        f.dm().saveWindowPosition(RadiographZoom::WindowId, 5, 7, 250, 333);
        f.openPage();
        f.action(u"zoomToScreenAction"_s)->trigger();
        RadiographZoom* zoom = f.radiographPage().latestZoom();
        QVERIFY(zoom);
        // The window takes 333 as its width and 250 as its height from the stored numbers.
        QCOMPARE(zoom->size(), QSize(333, 250));
        // The window is centred on the available area of its screen.
        QCOMPARE(zoom->frameGeometry().center(), zoom->screen()->availableGeometry().center());

        // Reads the zoom window's stored entry; it is empty when nothing is stored.
        auto stored = [&f] { return f.dm().readWindowPosition(RadiographZoom::WindowId); };
        // Cleared, so stored() reflects only the next save.
        f.dm().forgetWindowPositions();
        zoom->move(40, 30);
        f.main().saveWindowPositions();
        QVERIFY(stored());
        // The saved left edge follows the move, and the width is the window's own.
        QCOMPARE(stored()->left, 40);
        QCOMPARE(stored()->width, 333);

        // The last one opened is closed while an older one is open: nothing for the zoom window.
        f.action(u"zoomToScreenAction"_s)->trigger();
        // Closes the newest window while the first one stays open.
        f.radiographPage().latestZoom()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(zoom->isVisible());
        f.dm().forgetWindowPositions();
        f.main().saveWindowPositions();
        // Nothing is saved for the zoom window, even though the older one is still visible.
        QVERIFY(!stored());
        QCOMPARE(f.dialogs.texts(DialogCall::Kind::Message).size(), 2);
    }
};

QTEST_MAIN(RadiographTest)
#include "test_radiographs.moc"
