// Tests of the production statistics: counts of distinct visits, sums by colour and canal, whole-day
// ranges, the group nodes, the sum's display and the monthly chart.
#include "data/DataModule.h"
#include "platform/FakeClock.h"
#include "platform/ScriptedDialogs.h"
#include "statistics/ProductionStatistics.h"
#include "statistics/StatisticsChart.h"
#include "statistics/StatisticsNodes.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/WidgetLookup.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QtTest>

using namespace Qt::StringLiterals;
using statistics::ProductionStatistics;

namespace {

// These are the nodes' positions in the tree's top-down order, the numbers that nodeItem and
// selectedNode use. treeAndPanelAtCreation checks the captions in this same order.
enum Node {
    Materiais,
    Painel,
    Consultas,
    Ganhos,
    Tratamentos,
    Restauracoes,
    Endodontias,
    Canal1,
    Canal2,
    Canal3,
    Canal4,
    Pulpotomia,
    Todas,
    Exodontias,
    Proteses,
    Destartarizacoes,
    Outros
};

// These are mark colours as the CC column stores them, named after the nodes that filter on them.
constexpr qint32 black = 0, white = 16777215, lime = 65280, silver = 12632256, scaling = 2, purple = 8388736, red = 255;

// This is the fake clock's day, so both date fields start on it and every default range is this
// single day.
const QDate day(2026, 3, 10);

QDateTime at(const QDate& date, int hour, int minute = 0)
{
    return QDateTime(date, QTime(hour, minute));
}

// Rows may be inserted before or after start(). A row added later shows up at the next recompute,
// for example a new click on the selected node.
struct Fixture {
    TestDatabase db;
    platform::ScriptedDialogs dialogs;
    platform::FakeClock clock{at(day, 9)};
    std::unique_ptr<data::DataModule> module;
    std::unique_ptr<ProductionStatistics> statistics;

    // The chooser is shown and exposed before any click, so visualItemRect returns real geometry
    // and the simulated mouse clicks land on the items.
    void start()
    {
        module = std::make_unique<data::DataModule>(dialogs, clock);
        statistics = std::make_unique<ProductionStatistics>(*module);
        statistics->chooser()->resize(240, 420);
        statistics->chooser()->show();
        QVERIFY(QTest::qWaitForWindowExposed(statistics->chooser()));
    }
    // date may be a QDate or a QDateTime, so date-only rows and timed rows can both be written. cr
    // only matters for white marks: codes 1 to 5 pick Canal1 through Pulpotomia, as
    // todasTakesEveryWhiteMark shows.
    void treatment(int nf, const QVariant& date, qint32 colour, double fee, int cr = 5, const QString& text = u"X"_s)
    {
        db.insert(u"BDTR"_s, {{u"NFTR"_s, nf},
                              {u"DATA"_s, date},
                              {u"CC"_s, colour},
                              {u"CR"_s, cr},
                              {u"honor"_s, fee},
                              {u"TRATAMENTO"_s, text},
                              {u"CF"_s, 1}});
    }
    QTreeWidget* tree() const { return widget<QTreeWidget>(statistics->chooser(), u"nodeTree"_s); }
    QDateEdit* firstDate() const { return widget<QDateEdit>(statistics->chooser(), u"firstDateEdit"_s); }
    QDateEdit* lastDate() const { return widget<QDateEdit>(statistics->chooser(), u"lastDateEdit"_s); }
    statistics::StatisticsChart* chart() const
    {
        return widget<statistics::StatisticsChart>(statistics->panel(), u"periodChart"_s);
    }
    // Each set can recompute the chosen node, so a test reads the figures only after both dates
    // are set.
    void range(const QDate& first, const QDate& last)
    {
        firstDate()->setDate(first);
        lastDate()->setDate(last);
    }
    // A click on a node, as the user makes it; its ancestors are opened first so that it shows.
    void click(int position)
    {
        QTreeWidgetItem* item = statistics->nodeItem(position);
        for (QTreeWidgetItem* parent = item->parent(); parent; parent = parent->parent())
            parent->setExpanded(true);
        tree()->scrollToItem(item);
        // scrollToItem makes sure the item's rectangle lies inside the viewport, so the click at
        // its centre reaches the item.
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, tree()->visualItemRect(item).center());
    }
    // The boxes hold text in the default locale, with a decimal comma, so sums are compared as
    // strings such as "85,5".
    QString count() const { return widget<QLineEdit>(statistics->panel(), u"countBox"_s)->text(); }
    QString sum() const { return widget<QLineEdit>(statistics->panel(), u"sumBox"_s)->text(); }
};

} // namespace

class StatisticsTest : public QObject {
    Q_OBJECT
private slots:
    // The Portuguese locale makes sums show a decimal comma and makes the date fields read
    // day/month/year.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal)); }

    // At creation the chooser has 17 nodes. Each has an icon, all are collapsed, both dates are
    // the clock's day, and the panel is hidden.
    void treeAndPanelAtCreation()
    {
        Fixture f;
        f.start();
        QTreeWidget* tree = f.tree();
        QStringList captions;
        QList<int> levels;
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            captions.append((*it)->text(0));
            int level = 0;
            for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent())
                ++level;
            levels.append(level);
            QVERIFY(!(*it)->icon(0).isNull());
            QVERIFY(!(*it)->isExpanded());
        }
        QCOMPARE(captions, (QStringList{u"Materiais"_s, u"Painel de Bordo"_s, u"Nº. Consultas"_s, u"Ganhos"_s,
                                        u"Tratamentos"_s, u"Restaurações"_s, u"Endodontias"_s, u"1 Canal"_s,
                                        u"2 Canais"_s, u"3 Canais"_s, u"4 Canais"_s, u"Pulpotomia"_s, u"todas..."_s,
                                        u"Exodontias"_s, u"Próteses"_s, u"Destartarizações"_s, u"Outros"_s}));
        // The levels follow from the parent chain. For example, 1 Canal through todas... are level
        // 3, under Endodontias at level 2, under Tratamentos at level 1.
        QCOMPARE(levels, (QList<int>{0, 0, 1, 1, 1, 2, 2, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2}));
        QCOMPARE(f.firstDate()->date(), day);
        QCOMPARE(f.lastDate()->date(), day);
        QCOMPARE(f.firstDate()->toolTip(), u"Data Inicial"_s);
        QCOMPARE(f.lastDate()->toolTip(), u"DataFinal"_s);
        QVERIFY(!f.statistics->isPanelShown());
        QCOMPARE(widget<QLabel>(f.statistics->panel(), u"centsLabel"_s)->text(), u"$00"_s);
    }

    // Marks of one patient at two moments of a day are two visits; two date-only rows are one. The
    // last day counts whole, up to its last minute; the next day does not.
    void countsDistinctPairsOverWholeDays()
    {
        Fixture f;
        const int ana = f.db.addPatient(u"ANA"_s);
        const int rui = f.db.addPatient(u"RUI"_s);
        f.treatment(ana, at(day, 10, 5), black, 40);
        f.treatment(ana, at(day, 11, 30), black, 35.5);
        f.treatment(rui, day, black, 10);
        f.treatment(rui, day, lime, 20);
        f.treatment(rui, at(day.addDays(1), 23, 59), black, 1000);  // after the range
        f.treatment(rui, at(day.addDays(-1), 23, 59), black, 1000); // before it
        f.start();
        f.range(day, day);
        f.click(Restauracoes);
        // Restauracoes keeps only CC = 0 rows in range: ana 10:05, ana 11:30, and rui's date-only
        // black row. These are 3 distinct (nftr, data) pairs, and the sum is 40 + 35.5 + 10 =
        // 85.5.
        QCOMPARE(f.count(), u"3"_s);
        QCOMPARE(f.sum(), u"85,5"_s);
        // The SQL text is compared exactly. The 23:59 row counting later therefore depends on the
        // value bound to :D2, not on this text.
        QCOMPARE(f.module->statisticsCount.sql(),
                 u"select distinct nftr, data from bdtr where data >= :D1 and data <= :D2 and CC=0"_s);
        QCOMPARE(f.module->statisticsSum.sql(),
                 u"select sum(honor) from bdtr where data >= :D1 and data <= :D2 and CC = 0"_s);
        // Consultas takes every colour. rui's black and lime date-only rows share one (nftr, data)
        // pair, so the count stays 3 while the sum becomes 85.5 + 20 = 105.5.
        f.click(Consultas);
        QCOMPARE(f.count(), u"3"_s);
        QCOMPARE(f.sum(), u"105,5"_s);
        f.click(Ganhos);
        QCOMPARE(f.count(), u"3"_s);
        QCOMPARE(f.sum(), u"105,5"_s);
        // A late row of the last day counts.
        f.treatment(rui, at(day, 23, 59), black, 0.25);
        f.click(Ganhos); // clicking the selected node again recomputes
        // The 23:59 row is a fourth pair, and the sum becomes 105.5 + 0.25 = 105.75.
        QCOMPARE(f.count(), u"4"_s);
        QCOMPARE(f.sum(), u"105,75"_s);
        // Moving the last date forward brings in rui's 23:59 row of the next day: 5 pairs and
        // 105.75 + 1000 = 1105.75. The row of the day before stays outside the range.
        f.range(day, day.addDays(1));
        QCOMPARE(f.count(), u"5"_s);
        QCOMPARE(f.sum(), u"1105,75"_s);
    }

    void todasTakesEveryWhiteMark()
    {
        Fixture f;
        const int ana = f.db.addPatient(u"ANA"_s);
        const double fees[] = {100, 150.25, 200, 260, 35};
        for (int code = 1; code <= 5; ++code)
            f.treatment(ana, at(day, 9, code), white, fees[code - 1], code);
        f.treatment(ana, at(day, 10), white, 7.5, 9); // a white mark with a canal code out of 1..5
        f.treatment(ana, at(day, 11), black, 1000);
        f.start();
        double canals = 0;
        // Canal1 through Pulpotomia are five consecutive positions, one for each code 1 to 5, so
        // each node sees exactly one row.
        for (int node = Canal1; node <= Pulpotomia; ++node) {
            f.click(node);
            QCOMPARE(f.count(), u"1"_s);
            // The shown text has a decimal comma, so it is turned into a dot before parsing. For
            // example, "150,25" becomes 150.25.
            canals += f.sum().replace(u',', u'.').toDouble();
        }
        f.click(Todas);
        QCOMPARE(f.count(), u"6"_s);
        QCOMPARE(f.sum(), u"752,75"_s);
        // The canal nodes add up to 100 + 150.25 + 200 + 260 + 35 = 745.25. todas... also takes
        // the code 9 row, giving 752.75 and 6 visits. The black row is left out.
        QCOMPARE(canals + 7.5, 752.75);
    }

    void colourNodes()
    {
        Fixture f;
        const int ana = f.db.addPatient(u"ANA"_s);
        f.treatment(ana, at(day, 9), silver, 300, 5, u"PRÓTESE"_s);
        f.treatment(ana, at(day, 10), silver, 0, 5, u"PRÓTESE (1ªCons.)"_s);
        f.treatment(ana, at(day, 11), lime, 40);
        f.treatment(ana, at(day, 12), scaling, 45);
        f.treatment(ana, at(day, 13), purple, 12);
        f.treatment(ana, at(day, 14), red, 0, 5, u"CÁRIE"_s);
        f.start();
        // Proteses takes both silver rows (300 + 0). Outros takes only the purple row, not the red
        // one. Restauracoes finds no black row, so it shows 0 and an empty sum. Consultas takes
        // all six rows: 300 + 40 + 45 + 12 = 397.
        const QList<std::tuple<int, QString, QString>> expected{
            {Proteses, u"2"_s, u"300"_s}, {Exodontias, u"1"_s, u"40"_s}, {Destartarizacoes, u"1"_s, u"45"_s},
            {Outros, u"1"_s, u"12"_s},    {Restauracoes, u"0"_s, u""_s}, {Consultas, u"6"_s, u"397"_s},
        };
        for (const auto& [node, count, sum] : expected) {
            f.click(node);
            // On failure, the message names the node's caption and the figures shown.
            QVERIFY2(
                f.count() == count && f.sum() == sum,
                qPrintable(u"%1: %2 / %3"_s.arg(statistics::statisticsNodes().at(node).caption, f.count(), f.sum())));
        }
    }

    void groupNodesChooseTheirFirstChild()
    {
        Fixture f;
        const int ana = f.db.addPatient(u"ANA"_s);
        f.treatment(ana, at(day, 9), black, 10);
        f.treatment(ana, at(day, 10), white, 20, 1);
        f.start();
        const QList<std::tuple<int, int, QString>> cases{
            {Painel, Consultas, u"30"_s}, {Tratamentos, Restauracoes, u"10"_s}, {Endodontias, Canal1, u"20"_s}};
        for (const auto& [group, child, sum] : cases) {
            f.click(group);
            // QTRY is used because the selection moves to the child only after the click has
            // returned.
            QTRY_COMPARE(f.statistics->selectedNode(), child);
            QCOMPARE(f.tree()->selectedItems(), QList<QTreeWidgetItem*>{f.statistics->nodeItem(child)});
            QCOMPARE(f.sum(), sum);
            QVERIFY(f.statistics->isPanelShown());
        }
        // "Materiais" hides the panel, and a date change leaves it hidden.
        f.click(Materiais);
        QVERIFY(!f.statistics->isPanelShown());
        f.range(day.addDays(-3), day);
        QVERIFY(!f.statistics->isPanelShown());
        QCOMPARE(f.statistics->selectedNode(), int(Materiais));
    }

    void firstDateAfterLastGivesNothing()
    {
        Fixture f;
        const int ana = f.db.addPatient(u"ANA"_s);
        f.treatment(ana, at(day, 9), black, 10);
        f.treatment(ana, at(day.addDays(1), 9), black, 10);
        f.start();
        f.click(Consultas);
        QCOMPARE(f.count(), u"1"_s);
        // With the first date after the last, nothing matches. The count is 0, the sum is empty,
        // the chart is empty, and no message is shown.
        f.range(day.addDays(1), day);
        QCOMPARE(f.count(), u"0"_s);
        QCOMPARE(f.sum(), QString());
        QVERIFY(f.chart()->figures().isEmpty());
        QVERIFY(f.dialogs.calls.isEmpty());
    }

    void sumText_data()
    {
        QTest::addColumn<QVariant>("sum");
        QTest::addColumn<QString>("shown");
        QTest::newRow("fraction") << QVariant(1234.5) << u"1234,5"_s;
        QTest::newRow("whole, no grouping") << QVariant(1500.0) << u"1500"_s;
        QTest::newRow("below one") << QVariant(0.25) << u",25"_s;
        // A zero sum and a missing sum both show as empty text, so an empty node shows a blank box
        // rather than 0.
        QTest::newRow("zero") << QVariant(0.0) << QString();
        QTest::newRow("no row") << QVariant() << QString();
        // The text is rounded to six decimals, so 1234567.1234567 becomes 1234567,123457. No
        // thousands separators are added.
        QTest::newRow("six decimals") << QVariant(1234567.1234567) << u"1234567,123457"_s;
        // 0.1 + 0.2 is slightly above 0.3 as a double; rounding to six decimals and dropping the
        // leading zero gives ",3".
        QTest::newRow("rounds away a float's noise") << QVariant(0.1 + 0.2) << u",3"_s;
        QTest::newRow("refund") << QVariant(-12.5) << u"-12,5"_s;
    }
    void sumText()
    {
        QFETCH(QVariant, sum);
        QFETCH(QString, shown);
        QCOMPARE(statistics::statisticsSumText(sum), shown);
    }

    void chartByMonth()
    {
        Fixture f;
        const int ana = f.db.addPatient(u"ANA"_s);
        f.treatment(ana, at(QDate(2026, 1, 31), 23, 30), black, 10);
        f.treatment(ana, at(QDate(2026, 2, 1), 9), black, 20);
        f.treatment(ana, at(QDate(2026, 2, 14), 9), black, 5);
        f.treatment(ana, at(QDate(2026, 3, 20), 9), black, 7); // after the range
        f.start();
        f.range(QDate(2026, 1, 15), QDate(2026, 3, 10));
        // The range covers parts of three months. January starts at the range's 15th and holds the
        // 31 January 23:30 row. February has 2 visits summing 20 + 5 = 25. March ends at the 10th,
        // so the row of the 20th falls outside and March counts 0.
        f.click(Restauracoes);
        const QList<statistics::PeriodFigures> months = f.chart()->figures();
        QCOMPARE(months.size(), 3);
        QCOMPARE(months[0].label, u"01/2026"_s);
        QCOMPARE(months[0].first, QDate(2026, 1, 15));
        QCOMPARE(months[0].count, 1);
        QCOMPARE(months[1].count, 2);
        QCOMPARE(months[1].sum, 25.0);
        QCOMPARE(months[2].last, QDate(2026, 3, 10));
        QCOMPARE(months[2].count, 0);
        // A range over three years goes by year.
        f.range(QDate(2020, 5, 1), QDate(2026, 12, 31));
        QCOMPARE(f.chart()->figures().size(), 7);
        QCOMPARE(f.chart()->figures().last().label, u"2026"_s);
        QCOMPARE(f.chart()->figures().last().count, 4);
    }
};

QTEST_MAIN(StatisticsTest)
#include "test_statistics.moc"
