// Tests of the report engine: item texts, page breaks with headers and footers, a text carried over
// pages, pages of different sizes in one PDF, the preview's PDF command.
#include "platform/ScriptedDialogs.h"
#include "printing/Layout.h"
#include "printing/PagePainter.h"
#include "printing/ReportOutput.h"
#include "printing/ReportPreview.h"
#include "tests/support/PdfProbe.h"
#include "tests/support/WidgetLookup.h"

#include <QAction>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace printing;

namespace {

// Rows of named values.
class ListSource : public RecordSource {
public:
    // Each row maps field names to values, and the row count is simply the list's size.
    QList<QVariantMap> rows;
    int count() override { return int(rows.size()); }
    // QList::value and QVariantMap::value return defaults when the row or the field is missing, so
    // an unknown row or field yields an invalid QVariant and never an out-of-range access.
    QVariant value(int row, const QString& field) override { return rows.value(row).value(field); }
};

// With the default 210×150 page and 10 mm margins, 130 mm of height and 190 mm of width are left
// for the bands.
Report listReport(ListSource& source, QSizeF pageSize = {210, 150})
{
    Report r;
    r.name = u"Lista"_s;
    r.pageSize = pageSize;
    r.margins = {10, 10, 10, 10};
    // A fixed print date keeps the footer's date text predictable; the break test looks for it
    // formatted as dd/MM/yyyy in the default locale.
    r.printDate = QDate(2026, 12, 12);
    r.source = &source;
    r.pageHeader = {6, {Item::label({0, 0, 100, 5}, u"Clínica Sorriso"_s, {9})}};
    r.titleBand = {10, {Item::label({0, 0, 190, 7}, u"Relação"_s, {14, true, true}, Qt::AlignHCenter)}};
    r.columnHeader = {6, {Item::label({0, 0, 40, 5}, u"Linha"_s, {10, true})}};
    r.detail = {6, {Item::field({0, 0, 40, 5}, u"N"_s)}};
    Item page;
    page.kind = ItemKind::PageNumber;
    page.rect = {0, 0, 40, 4};
    // The page number's text is a prefix, so page 3 prints as "Pág. 3".
    page.text = u"Pág. "_s;
    page.style = {8};
    Item date;
    date.kind = ItemKind::PrintDate;
    // It starts at 150 and is 40 wide, so it ends at 190, the printable width, and its right
    // alignment puts the date against the right margin.
    date.rect = {150, 0, 40, 4};
    date.alignment = Qt::AlignRight;
    r.pageFooter = {5, {page, date}};
    return r;
}

// Flattens the lines of every placed item on the page, so a contains() check finds a text wherever
// it was placed.
QStringList pageTexts(const Page& page)
{
    QStringList texts;
    for (const PlacedItem& item : page.items)
        texts += item.lines;
    return texts;
}

} // namespace

class ReportEngineTest : public QObject {
    Q_OBJECT
private slots:
    // The Portuguese locale gives the decimal comma, the group separator and the date formats that
    // the expected strings use.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal)); }

    void itemTexts_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("setup");
        QTest::addColumn<QString>("expected");
        // The separator comes from the locale rather than being written out, so the expectations
        // follow whatever character that locale groups with.
        const QString group = QLocale().groupSeparator();
        // setup: 0 plain, 1 fee, 2 yes/no, 3 condition, 4 doctor, 5 date mask
        QTest::newRow("fee grouped") << QVariant(1234.5) << 1 << u"€ 1"_s + group + u"234,50"_s;
        QTest::newRow("fee of millions") << QVariant(1234567.0) << 1
                                         << u"€ 1"_s + group + u"234"_s + group + u"567,00"_s;
        // blankWhenZero turns 0 into an empty text rather than "€ 0,00".
        QTest::newRow("fee zero blank") << QVariant(0.0) << 1 << QString();
        // Unused leading # positions print nothing, so 20.5 gives "€ 20,50" with no leading
        // separator.
        QTest::newRow("small fee") << QVariant(20.5) << 1 << u"€ 20,50"_s;
        QTest::newRow("yes") << QVariant(u"True"_s) << 2 << u"Sim"_s;
        QTest::newRow("no") << QVariant(u"False"_s) << 2 << u"Não"_s;
        // An invalid QVariant matches no choice and falls to the otherwise text.
        QTest::newRow("empty is no") << QVariant() << 2 << u"Não"_s;
        // With an empty otherwise text, an unmatched value prints blank.
        QTest::newRow("condition blank") << QVariant(u"False"_s) << 3 << QString();
        QTest::newRow("no doctor") << QVariant() << 4 << u"------"_s;
        QTest::newRow("doctor") << QVariant(u"Dr. Rui"_s) << 4 << u"Dr. Rui"_s;
        // The mask's "mm" is the month here: 10:30 on 4 March gives "04-03-2026", not the minutes
        // "30".
        QTest::newRow("date mask") << QVariant(QDateTime(QDate(2026, 3, 4), QTime(10, 30))) << 5 << u"04-03-2026"_s;
        QTest::newRow("empty date") << QVariant(QDateTime()) << 5 << QString();
        QTest::newRow("plain number") << QVariant(12) << 0 << u"12"_s;
    }
    // Setup codes pick which formatting fields are set on an otherwise default Item; code 0 leaves
    // all of them unset, so the value prints as its plain text.
    void itemTexts()
    {
        QFETCH(QVariant, value);
        QFETCH(int, setup);
        QFETCH(QString, expected);
        Item item;
        switch (setup) {
        case 1:
            item.mask = u"€ ###,###,##0.00"_s;
            item.blankWhenZero = true;
            break;
        case 2:
            item.choices = {{u"True"_s, u"Sim"_s}};
            item.otherwise = u"Não"_s;
            break;
        case 3:
            item.choices = {{u"True"_s, u"Sim"_s}};
            item.otherwise = QString();
            break;
        case 4: item.whenEmpty = u"------"_s; break;
        case 5: item.mask = u"dd-mm-yyyy"_s; break;
        }
        QCOMPARE(item.display(value), expected);
    }

    void rowsBreakIntoPagesWithHeadersAndFooters()
    {
        ListSource source;
        for (int i = 1; i <= 40; ++i)
            source.rows.append({{u"N"_s, u"linha %1"_s.arg(i)}, {u"T"_s, u"texto %1"_s.arg(i)}});
        Report r = listReport(source);
        // Each row gets a 4.5-high child band holding T; the check below that "texto N" shares a
        // page with "linha N" requires a row and its child band to stay on one page.
        r.children = {{4.5, {Item::field({20, 0, 100, 4}, u"T"_s)}}};
        const Document doc = layOut(u"Lista"_s, {&r});
        // 130 mm less header, footer and bands: a few rows of two lines on each page.
        QVERIFY(doc.pages.size() >= 2);
        int rows = 0;
        for (int p = 0; p < doc.pages.size(); ++p) {
            const Page& page = doc.pages[p];
            QCOMPARE(page.size, QSizeF(210, 150));
            const QStringList texts = pageTexts(page);
            QVERIFY(texts.contains(u"Clínica Sorriso"_s));
            QVERIFY(texts.contains(u"Linha"_s));            // column heads on every page
            // The title band appears on the first page only, while the page header and column
            // header repeat on every page.
            QCOMPARE(texts.contains(u"Relação"_s), p == 0); // the title once
            QVERIFY(texts.contains(u"Pág. %1"_s.arg(p + 1)));
            QVERIFY(texts.contains(QLocale().toString(QDate(2026, 12, 12), u"dd/MM/yyyy"_s)));
            for (const PlacedItem& item : page.items) {
                // 140 = 150 minus the bottom margin; 1e-6 absorbs floating-point rounding in the
                // summed band heights.
                QVERIFY2(item.rect.bottom() <= 150 - 10 + 1e-6, qPrintable(item.lines.join(u' ')));
                // Detail rows are recognised by their text; counting them in page order and
                // matching "linha k" to the k-th one proves the order holds and no row is lost or
                // repeated.
                if (!item.lines.isEmpty() && item.lines.first().startsWith(u"linha"_s)) {
                    ++rows;
                    QCOMPARE(item.lines.first(), u"linha %1"_s.arg(rows)); // in order, none lost
                    QVERIFY(texts.contains(u"texto %1"_s.arg(rows)));      // its second line on the same page
                }
            }
        }
        QCOMPARE(rows, 40);
    }

    void emptySourcePrintsOnlyWhenAsked()
    {
        ListSource source;
        Report r = listReport(source);
        // With no rows and printIfEmpty unset, the document has no pages at all.
        QVERIFY(layOut(u"x"_s, {&r}).isEmpty());
        r.printIfEmpty = true;
        // With printIfEmpty set, one page is produced that still carries the title band.
        const Document doc = layOut(u"x"_s, {&r});
        QCOMPARE(doc.pages.size(), 1);
        QVERIFY(pageTexts(doc.pages[0]).contains(u"Relação"_s));
    }

    // One row holding 600 words in a single stretching field must carry over onto further pages.
    void longTextGoesOnOverPages()
    {
        ListSource source;
        QStringList words;
        for (int i = 1; i <= 600; ++i)
            words.append(u"palavra%1"_s.arg(i));
        source.rows.append({{u"T"_s, words.join(u' ')}});
        Report r = listReport(source);
        Item text = Item::field({0, 0, 190, 5}, u"T"_s);
        // stretch lets the item grow past its 5 mm height to hold all its wrapped lines.
        text.stretch = true;
        r.children = {{5, {text}}};
        const Document doc = layOut(u"Texto"_s, {&r});
        QVERIFY(doc.pages.size() >= 2);
        QStringList printed;
        for (const Page& page : doc.pages)
            for (const PlacedItem& item : page.items)
                if (item.lines.value(0).startsWith(u"palavra"_s)) {
                    // 140 is the page's 150 less its 10 mm bottom margin.
                    QVERIFY(item.rect.bottom() <= 140 + 1e-6);
                    for (const QString& line : item.lines) {
                        // Every wrapped line fits the 190 mm field width, measured with the item's
                        // own font.
                        QVERIFY(textWidth(line, item.font) <= 190 + 1e-6);
                        printed += line.split(u' ');
                    }
                }
        // Splitting every printed line on spaces must give back the exact word list, so no word is
        // dropped, repeated, reordered or cut in two across lines and pages.
        QCOMPARE(printed, words);
    }

    void wrapsAtLineBreaksAndCutsLongWords()
    {
        const QFont font = reportFont(u"Arial"_s, {10});
        // \r\n, a lone \r and a lone \n each break exactly once; \r\n does not leave an empty
        // line.
        QCOMPARE(wrapText(u"um\r\ndois\rtrês\nquatro"_s, font, 100),
                 (QStringList{u"um"_s, u"dois"_s, u"três"_s, u"quatro"_s}));
        // A run of 80 x's with no space cannot break at a word, so it is cut into several pieces
        // whose concatenation is the original.
        const QStringList cut = wrapText(QString(80, u'x'), font, 20);
        QVERIFY(cut.size() > 1);
        QCOMPARE(cut.join(QString()), QString(80, u'x'));
        // An empty text wraps to one empty line rather than to an empty list.
        QCOMPARE(wrapText(QString(), font, 20), QStringList{QString()});
    }

    void pdfKeepsEachPageSizeAndText()
    {
        ListSource one;
        one.rows.append({{u"N"_s, u"única"_s}});
        Report a4 = listReport(one, {210, 297});
        Report wide = listReport(one);
        wide.name = u"Larga"_s;
        // Two reports of different page sizes go into one document; with one row each, there is
        // one page per report.
        const Document doc = layOut(u"Duas"_s, {&a4, &wide});
        QCOMPARE(doc.pages.size(), 2);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"duas.pdf"_s);
        QString error;
        QVERIFY2(writePdf(doc, path, &error), qPrintable(error));
        // pdfPageSizes reads the sizes back in millimetres and in page order, so the report order
        // and each report's own size are kept.
        QCOMPARE(pdfPageSizes(path), (QList<QSizeF>{{210, 297}, {210, 150}}));
        const QString text = pdfText(path);
        QCOMPARE(text.count(u"Clínica Sorriso"_s), 2);
        QVERIFY(text.contains(u"única"_s));
        // Numbering restarts for each report, so "Pág. 1" appears once per report.
        QCOMPARE(text.count(u"Pág. 1"_s), 2); // each report numbers its own pages

        // A path in a folder that does not exist makes writePdf return false and fill in the error
        // text.
        QVERIFY(!writePdf(doc, dir.filePath(u"nenhuma/pasta/x.pdf"_s), &error));
        QVERIFY(!error.isEmpty());
    }

    void previewShowsPagesAndSavesPdf()
    {
        ListSource source;
        for (int i = 1; i <= 40; ++i)
            source.rows.append({{u"N"_s, u"linha %1"_s.arg(i)}});
        const Report r = listReport(source);
        const Document doc = layOut(u"Lista"_s, {&r});
        platform::ScriptedDialogs dialogs;
        ReportPreview preview(doc, dialogs);
        // The preview shows one widget per page, and zooming keeps that count.
        QCOMPARE(preview.pageWidgetCount(), doc.pages.size());
        widget<QAction>(&preview, u"zoomInAction"_s)->trigger();
        QVERIFY(preview.zoom() > 1);
        QCOMPARE(preview.pageWidgetCount(), doc.pages.size());

        QTemporaryDir dir;
        const QString path = dir.filePath(u"lista.pdf"_s);
        // The scripted dialog answers the next file question with this path.
        dialogs.answerFile(path);
        widget<QAction>(&preview, u"pdfAction"_s)->trigger();
        // The PDF action asks for the file once.
        QCOMPARE(dialogs.calls.size(), 1);
        QCOMPARE(dialogs.calls[0].options.title, u"Gravar como PDF"_s);
        QCOMPARE(pdfPageSizes(path).size(), doc.pages.size());
        QVERIFY(pdfText(path).contains(u"linha 40"_s));

        // A cancelled file dialog writes nothing and shows no message.
        dialogs.answerCancel();
        widget<QAction>(&preview, u"pdfAction"_s)->trigger(); // nothing written, nothing said
        QCOMPARE(dialogs.texts(platform::DialogCall::Kind::Message), QStringList());
    }

    void folderOutputWritesAJobPerFile()
    {
        ListSource source;
        source.rows.append({{u"N"_s, u"x"_s}});
        const Report r = listReport(source);
        QTemporaryDir dir;
        // Each print or preview call records one job as a PDF in this folder.
        PdfFolderOutput output(dir.path());
        output.print(layOut(u"Primeira"_s, {&r}));
        output.preview(layOut(u"Segunda"_s, {&r}));
        QCOMPARE(output.jobs().size(), 2);
        QVERIFY(!output.jobs()[0].previewed);
        QVERIFY(output.jobs()[1].previewed);
        // The job's file name is its sequence number followed by the document name: the second job
        // is "2 Segunda.pdf".
        QVERIFY(output.jobs()[1].path.endsWith(u"2 Segunda.pdf"_s));
        QCOMPARE(pdfPageSizes(output.jobs()[1].path).size(), 1);
    }
};

QTEST_MAIN(ReportEngineTest)
#include "test_report_engine.moc"
