/*
 * Table-driven checks of how file dialog options turn a filter into a Qt filter and a default
 * extension into a bare suffix. The filter may be in Qt's "Name (*.ext);;..." form or a
 * Windows-style bar-separated list of description and pattern pairs. Each _data slot supplies rows
 * that the matching slot runs through a fresh options object.
 */
#include "platform/FileDialogOptions.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class FileDialogOptionsTest : public QObject {
    Q_OBJECT

private slots:
    void qtFilter_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("expected");

        QTest::newRow("empty") << QString() << QString();
        // A filter already in Qt form passes through unchanged.
        QTest::newRow("qt style kept") << u"Texto (*.txt);;Todos (*.*)"_s << u"Texto (*.txt);;Todos (*.*)"_s;
        QTest::newRow("windows pairs") << u"Texto|*.txt|Todos|*.*"_s << u"Texto (*.txt);;Todos (*.*)"_s;
        // Semicolons between patterns become spaces, and the blanks after them are dropped.
        QTest::newRow("several patterns") << u"Imagens|*.bmp;*.jpg; *.png"_s << u"Imagens (*.bmp *.jpg *.png)"_s;
        // When the description already shows the patterns in parentheses they are not appended a
        // second time; other parenthesised text gets the patterns added after it.
        QTest::newRow("description shows patterns") << u"Texto (*.txt)|*.txt"_s << u"Texto (*.txt)"_s;
        QTest::newRow("description shows windows list")
            << u"Imagens (*.bmp;*.jpg)|*.bmp;*.jpg"_s << u"Imagens (*.bmp *.jpg)"_s;
        QTest::newRow("description shows other text") << u"Imagens (bmp)|*.bmp"_s << u"Imagens (bmp) (*.bmp)"_s;
        QTest::newRow("spaces around") << u" Texto | *.txt "_s << u"Texto (*.txt)"_s;
        QTest::newRow("no description") << u"|*.txt"_s << u"*.txt"_s;
        // Items are read two at a time, so a trailing description with no pattern, or an empty
        // item after a final bar, yields no entry.
        QTest::newRow("unpaired description dropped") << u"Texto|*.txt|Todos"_s << u"Texto (*.txt)"_s;
        QTest::newRow("trailing bar") << u"Texto|*.txt|"_s << u"Texto (*.txt)"_s;
    }

    void qtFilter()
    {
        QFETCH(QString, filter);
        QFETCH(QString, expected);
        platform::FileDialogOptions options;
        options.filter = filter;
        QCOMPARE(options.qtFilter(), expected);
    }

    void defaultSuffix_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << u"txt"_s << u"txt"_s;
        QTest::newRow("dotted") << u".txt"_s << u"txt"_s;
        QTest::newRow("padded") << u" .pdf "_s << u"pdf"_s;
        // A leading "*." or "." and surrounding blanks are stripped, leaving only the extension;
        // an empty extension gives an empty suffix.
        QTest::newRow("as a pattern") << u"*.bmp"_s << u"bmp"_s;
        QTest::newRow("none") << QString() << QString();
    }

    void defaultSuffix()
    {
        QFETCH(QString, extension);
        QFETCH(QString, expected);
        platform::FileDialogOptions options;
        options.defaultExtension = extension;
        QCOMPARE(options.defaultSuffix(), expected);
    }
};

QTEST_GUILESS_MAIN(FileDialogOptionsTest)

#include "test_file_dialog_options.moc"
