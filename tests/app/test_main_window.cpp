// Tests of start-up and the main window: the navigator on each page, the order, the list page,
// positions, log viewer, help and web items, and a start-up that cannot reach the database.
#include "app/KlvApplication.h"
#include "app/MainWindow.h"
#include "app/TabbedNotebook.h"
#include "chart/ChartWindow.h"
#include "chart/ChartWindows.h"
#include "controls/DBGrid.h"
#include "controls/DataSource.h"
#include "data/DataModule.h"
#include "data/views/LogViewer.h"
#include "engine/Connection.h"
#include "platform/FakeClock.h"
#include "platform/HelpViewer.h"
#include "platform/Links.h"
#include "platform/RecordingImagingTransport.h"
#include "platform/ScriptedDialogs.h"
#include "platform/Sound.h"
#include "tests/support/TestDatabase.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;
using platform::DialogCall;
using Button = controls::DBNavigator::Button;
using app::MainWindow;

namespace {

struct Fixture {
    TestDatabase db;
    platform::ScriptedDialogs dialogs;
    platform::FakeClock clock{QDateTime(QDate(2026, 12, 12), QTime(9, 0))};
    platform::RecordingLinks links;
    platform::RecordingHelpViewer help;
    platform::RecordingSound sound;
    platform::RecordingImagingTransport imaging;
    std::unique_ptr<app::KlvApplication> klv;

    bool start()
    {
        klv = std::make_unique<app::KlvApplication>(app::Services{dialogs, clock, links, help, sound, imaging});
        return klv->startUp(false);
    }
    MainWindow& main() { return klv->mainWindow(); }
    data::DataModule& dm() { return klv->dataModule(); }
    void page(int index) { main().TabbedNotebook1->setCurrentIndex(index); }
    QAction* menuItem(const QString& caption)
    {
        for (QAction* action : main().findChildren<QAction*>())
            if (action->text() == caption)
                return action;
        return nullptr;
    }
};

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal)); }

    void startsOnPageZeroInNumberOrder()
    {
        Fixture f;
        f.db.addPatient(u"BEATRIZ"_s);
        f.db.addPatient(u"ANA"_s);
        QVERIFY(f.start());
        MainWindow& m = f.main();
        QCOMPARE(m.windowTitle(), u"KLV 2.9.9.7(.5) - "_s);
        QCOMPARE(f.dialogs.applicationTitle(), u"KLV - Kelvora"_s);
        QCOMPARE(m.TabbedNotebook1->count(), 9);
        QCOMPARE(m.TabbedNotebook1->caption(8), u"Lista"_s);
        QCOMPARE(m.TabbedNotebook1->currentIndex(), 0);
        QCOMPARE(m.StatusLumeda->text(), u"LUMEDA"_s);
        QVERIFY(m.NumerodeFicha1->isChecked());
        QVERIFY(m.LabelFicha->font().bold());
        QVERIFY(!m.LabelNome->font().bold());
        QCOMPARE(f.dm().Table1.fieldByName(u"NOME"_s).asString(), u"BEATRIZ"_s);
        QCOMPARE(f.db.count(u"logs.db"_s), 3);
        QVERIFY(!m.DBNavigator1->isButtonVisible(Button::Delete));
    }

    void startupWithoutDatabaseShowsTheEngineMessage()
    {
        Fixture f;
        QTemporaryDir dir;
        QFile notADatabase(dir.filePath(u"klv.sqlite"_s));
        QVERIFY(notADatabase.open(QIODevice::WriteOnly));
        notADatabase.write(QByteArray(4096, 'x'));
        notADatabase.close();
        engine::Aliases::define(u"Vizoviv2"_s, dir.path());
        QVERIFY(!f.start());
        const QStringList messages = f.dialogs.texts(DialogCall::Kind::Message);
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].contains(dir.filePath(u"klv.sqlite"_s)), qPrintable(messages[0]));
        engine::Aliases::define(u"Vizoviv2"_s, f.db.directory());
    }

    void removesOk1WavAtCreation()
    {
        QTemporaryDir work;
        const QString old = QDir::currentPath();
        QDir::setCurrent(work.path());
        QFile wav(u"OK1.WAV"_s);
        QVERIFY(wav.open(QIODevice::WriteOnly));
        wav.close();
        {
            Fixture f;
            QVERIFY(f.start());
        }
        QDir::setCurrent(old);
        QVERIFY(!QFile::exists(work.filePath(u"OK1.WAV"_s)));
    }

    // "&Novo" inserts into the table of the page: treatments, plans, materials, radiographs or patients.
    void newRowGoesToThePagesTable_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("table");
        QTest::newRow("patient page") << int(MainWindow::PageFicha) << u"Klvid"_s;
        QTest::newRow("history page") << int(MainWindow::PageHistoria) << u"Klvid"_s;
        QTest::newRow("materials") << int(MainWindow::PageAdicional) << u"MATERAIS"_s;
        QTest::newRow("radiographs") << int(MainWindow::PageRaiosX) << u"RAIOX"_s;
        QTest::newRow("treatments") << int(MainWindow::PageTratamentos) << u"BDTR"_s;
        QTest::newRow("plans") << int(MainWindow::PagePlanos) << u"KLVP"_s;
        QTest::newRow("list page") << int(MainWindow::PageLista) << u"Klvid"_s;
    }

    void newRowGoesToThePagesTable()
    {
        QFETCH(int, page);
        QFETCH(QString, table);
        Fixture f;
        const int nf = f.db.addPatient(u"RUI"_s);
        f.db.insert(u"MATERAIS"_s, {{u"REF"_s, u"A1"_s}, {u"NUMMAT"_s, 1}});
        QVERIFY(f.start());
        f.page(page);
        const int before = f.db.count(table);
        f.menuItem(u"&Novo"_s)->trigger();
        engine::Dataset* target = f.main().DBNavigator1->dataSource()->dataset();
        QCOMPARE(target->state(), engine::DatasetState::Insert);
        if (table == u"Klvid")
            target->fieldByName(u"NOME"_s).setAsString(u"NOVO"_s);
        target->post();
        QCOMPARE(f.db.count(table), before + 1);
        if (table == u"BDTR") {
            const auto row = f.db.connection().select(u"select NFTR, CF from BDTR"_s);
            QCOMPARE(row[0][0].toInt(), nf);
            QCOMPARE(row[0][1].toInt(), 0);
        } else if (table == u"MATERAIS") {
            QCOMPARE(f.dm().TableMat.fieldByName(u"NUMMAT"_s).asInteger(), 2);
        } else if (table == u"RAIOX") {
            QCOMPARE(f.dm().TableRaioX.fieldByName(u"NFRX"_s).asInteger(), nf);
            QCOMPARE(f.dm().TableRaioX.fieldByName(u"NUMIMG"_s).asInteger(), 1);
        } else if (table == u"KLVP") {
            QCOMPARE(f.dm().TableKlvp.fieldByName(u"NFP"_s).asInteger(), nf);
        }
    }

    // "Apa&gar" deletes on the page's table; only a patient is asked about.
    void deleteOnEachPage_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("asks");
        QTest::newRow("patient") << int(MainWindow::PageFicha) << u"Klvid"_s << true;
        QTest::newRow("patient from the list") << int(MainWindow::PageLista) << u"Klvid"_s << true;
        QTest::newRow("patient from the account") << int(MainWindow::PageFact) << u"Klvid"_s << true;
        QTest::newRow("material") << int(MainWindow::PageAdicional) << u"MATERAIS"_s << false;
        QTest::newRow("treatment") << int(MainWindow::PageTratamentos) << u"BDTR"_s << false;
        QTest::newRow("plan") << int(MainWindow::PagePlanos) << u"KLVP"_s << false;
    }

    void deleteOnEachPage()
    {
        QFETCH(int, page);
        QFETCH(QString, table);
        QFETCH(bool, asks);
        Fixture f;
        f.db.createSiblingTables();
        const int nf = f.db.addPatient(u"RUI"_s);
        f.db.addPatient(u"ANA"_s);
        f.db.addTreatment(nf, u"11"_s, u"EXODONTIA"_s);
        f.db.addPlan(nf, u"P"_s);
        f.db.insert(u"MATERAIS"_s, {{u"REF"_s, u"A1"_s}});
        QVERIFY(f.start());
        f.page(page);
        if (asks)
            f.dialogs.answerYes();
        const int before = f.db.count(table);
        f.menuItem(u"Apa&gar"_s)->trigger();
        QCOMPARE(f.db.count(table), before - 1);
        QCOMPARE(f.dialogs.texts(DialogCall::Kind::Confirm).size(), asks ? 1 : 0);
        QCOMPARE(f.db.count(u"Klvid"_s), asks ? 1 : 2);
    }

    void refusedPatientDeletionSkipsTheAfterNavigationActions()
    {
        Fixture f;
        f.db.createSiblingTables();
        const int nf = f.db.addPatient(u"RUI"_s);
        f.db.insert(u"PagParc"_s, {{u"CODPACPP"_s, nf}});
        QVERIFY(f.start());
        int clicks = 0;
        QObject::connect(f.main().DBNavigator1, &controls::DBNavigator::clicked, f.main().DBNavigator1, [&] { ++clicks; });
        f.dialogs.answerYes();
        QVERIFY(!f.main().navigate(Button::Delete));
        QCOMPARE(clicks, 0);
        QCOMPARE(f.db.count(u"Klvid"_s), 1);
        QCOMPARE(f.dialogs.texts(DialogCall::Kind::Message).size(), 1);
    }

    void nextOnTreatmentsPageMovesTheTreatment()
    {
        Fixture f;
        const int nf = f.db.addPatient(u"RUI"_s);
        f.db.addPatient(u"ANA"_s);
        f.db.addTreatment(nf, u"11"_s, u"A"_s);
        f.db.addTreatment(nf, u"12"_s, u"B"_s);
        QVERIFY(f.start());
        f.page(MainWindow::PageTratamentos);
        QVERIFY(f.main().navigate(Button::Next));
        QCOMPARE(f.dm().TableBdtr.fieldByName(u"TRATAMENTO"_s).asString(), u"B"_s);
        QCOMPARE(f.dm().Table1.fieldByName(u"NF"_s).asInteger(), nf);
    }

    void orderByNameAndNumberKeepsThePatient()
    {
        Fixture f;
        f.db.addPatient(u"CARLOS"_s);
        const int ana = f.db.addPatient(u"ANA"_s);
        f.db.addPatient(u"BEATRIZ"_s);
        QVERIFY(f.start());
        MainWindow& m = f.main();
        auto& t1 = f.dm().Table1;
        QVERIFY(t1.locate(u"NF"_s, ana));
        m.Nome1Click();
        QVERIFY(m.Nome1->isChecked() && !m.NumerodeFicha1->isChecked());
        QVERIFY(m.LabelNome->font().bold() && !m.LabelFicha->font().bold());
        QCOMPARE(t1.fieldByName(u"NF"_s).asInteger(), ana);
        t1.first();
        QCOMPARE(t1.fieldByName(u"NOME"_s).asString(), u"ANA"_s);
        // Titles of the list page: NF and NOME order, others nothing.
        m.DBGrid3TitleClick(u"MORADA"_s);
        QVERIFY(m.Nome1->isChecked());
        m.DBGrid3TitleClick(u"NF"_s);
        QVERIFY(m.NumerodeFicha1->isChecked());
        t1.first();
        QCOMPARE(t1.fieldByName(u"NOME"_s).asString(), u"CARLOS"_s);
    }

    void listGridEnabledOnlyOnItsPage()
    {
        Fixture f;
        f.db.addPatient(u"RUI"_s);
        QVERIFY(f.start());
        MainWindow& m = f.main();
        QVERIFY(!m.DBGrid3->isEnabled());
        f.menuItem(u"&Pacientes"_s)->trigger();
        QCOMPARE(m.TabbedNotebook1->currentIndex(), int(MainWindow::PageLista));
        QVERIFY(m.DBGrid3->isEnabled());
        QVERIFY(!m.DBNavigator1->isButtonVisible(Button::Insert));
        m.DBGrid3->setEnabled(false);
        f.menuItem(u"&Pacientes"_s)->trigger(); // again on the same page: enabled again
        QVERIFY(m.DBGrid3->isEnabled());
        f.page(MainWindow::PageHistoria);
        QVERIFY(!m.DBGrid3->isEnabled());
        QVERIFY(!m.DBNavigator1->isButtonVisible(Button::First));
        QVERIFY(m.DBNavigator1->isButtonVisible(Button::Edit));
        m.DBGrid3DblClick();
        QCOMPARE(m.TabbedNotebook1->currentIndex(), int(MainWindow::PageFicha));
    }

    void savingPositionsWithOnlyTheMainWindow()
    {
        Fixture f;
        QVERIFY(f.start());
        f.main().SpeedButton6Click();
        QCOMPARE(f.db.count(u"posicao"_s), 1);
        QCOMPARE(f.dialogs.texts(DialogCall::Kind::Message),
                 QStringList{u"As posições/dimensões dos ecrans abertos foram guardadas.\rDa próxima vez que os abrir, voltarão a esta posição."_s});
        f.main().Limparposiesdosecrans1Click();
        QCOMPARE(f.db.count(u"posicao"_s), 0);
    }

    void mainWindowTakesBackItsTopAndLeft()
    {
        Fixture f;
        f.db.insert(u"posicao"_s, {{u"form"_s, 100}, {u"t"_s, 40}, {u"l"_s, -10}, {u"h"_s, 999}, {u"w"_s, 999}});
        QVERIFY(f.start());
        QCOMPARE(f.main().pos(), QPoint(-10, 40));
        QVERIFY(f.main().height() != 999);
    }

    void logViewerShowsEntriesInOrder()
    {
        Fixture f;
        QVERIFY(f.start());
        f.main().Log1->trigger();
        auto* viewer = QApplication::topLevelWidgets().isEmpty() ? nullptr : [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* log = qobject_cast<data::LogViewer*>(w))
                    return log;
            return static_cast<data::LogViewer*>(nullptr);
        }();
        QVERIFY(viewer);
        QCOMPARE(viewer->windowTitle(), u"Registo de Actividades nas principais Tabelas (LOG)"_s);
        QAbstractItemModel* model = viewer->DBGrid1->model();
        QCOMPARE(model->rowCount(), 3);
        QCOMPARE(model->headerData(3, Qt::Horizontal).toString(), u"acção"_s);
        QCOMPARE(model->data(model->index(0, 2)).toString(), u"PACIENTES"_s);
        QCOMPARE(model->data(model->index(2, 2)).toString(), u"PLANOS"_s); // the current row too
        f.dm().WriteLog(u"KLV"_s, u"Pacientes"_s, u"editar"_s, u"registo: 1"_s);
        viewer->ActualizarClick();
        QCOMPARE(model->rowCount(), 4);
        viewer->close();
    }

    void chartButtonsOpenAndCloseTheCharts()
    {
        Fixture f;
        const int nf = f.db.addPatient(u"RUI"_s);
        f.db.addTreatment(nf, u"11"_s, u"A"_s, {}, 0, {{u"CF"_s, 1}});
        f.db.addTreatment(nf, u"12"_s, u"B"_s, {}, 0, {{u"CF"_s, 0}});
        QVERIFY(f.start());
        MainWindow& m = f.main();
        QToolButton* top = m.ChartButtons.value(1);
        QCOMPARE(top->toolTip(), u"Vista de Topo"_s);
        top->click();
        QCOMPARE(m.TabbedNotebook1->currentIndex(), int(MainWindow::PageTratamentos));
        QVERIFY(top->isChecked());
        QVERIFY(f.klv->Charts().window(1).isVisible());
        // The grid restriction: only the top view's rows and those made outside the charts.
        m.SpeedButtonRestricao->click();
        QVERIFY(f.dm().TableBdtr.isFiltered());
        QCOMPARE(f.dm().TableBdtr.recordCount(), 2);
        m.RestricaoDados1->setChecked(true);
        m.SpeedButtonRestricao->click();
        m.SpeedButtonRestricao->click();
        QCOMPARE(f.dm().TableBdtr.recordCount(), 1);
        // Releasing the last chart: hidden, the filter gone, the restriction button up.
        top->click();
        QVERIFY(!f.klv->Charts().window(1).isVisible());
        QVERIFY(!m.SpeedButtonRestricao->isChecked());
        QVERIFY(!f.dm().TableBdtr.isFiltered());
        QCOMPARE(f.dm().TableBdtr.recordCount(), 2);
    }

    // Closing a chart while others stay open shows the first of them that is down (views 1 to 6).
    void afterCloseShowsTheFirstChartStillOpen()
    {
        Fixture f;
        f.db.addPatient(u"RUI"_s);
        QVERIFY(f.start());
        MainWindow& m = f.main();
        chart::ChartWindows& charts = f.klv->Charts();
        for (int view : {4, 2, 1})
            m.ChartButtons.value(view)->click();
        int shown = 0;
        QObject::connect(&charts, &chart::ChartWindows::redrawn, &charts, [&](int view) { shown = view; });
        m.ChartButtons.value(1)->click();
        QCOMPARE(shown, 2);
        QVERIFY(charts.window(2).isVisible() && charts.window(4).isVisible() && !charts.window(1).isVisible());
        // "Voz" closes the four treatment charts and places them for their next opening.
        m.Voz1Click();
        for (int view : {2, 4}) {
            QVERIFY(!charts.window(view).isVisible());
            QVERIFY(!m.ChartButtons.value(view)->isChecked());
        }
        QCOMPARE(charts.window(1).pos(), QPoint(613, 0));
        QCOMPARE(charts.window(4).pos(), QPoint(413, 0));
    }

    void panoramicOpensFreshEachTime()
    {
        Fixture f;
        f.db.addPatient(u"RUI"_s);
        QVERIFY(f.start());
        auto panoramics = [] {
            int count = 0;
            for (QWidget* w : QApplication::topLevelWidgets())
                count += w->objectName() == u"PanoramicView"_s && w->isVisible();
            return count;
        };
        f.menuItem(u"Visão Panorãmica"_s)->trigger();
        QCOMPARE(panoramics(), 1);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == u"PanoramicView"_s)
                w->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(panoramics(), 0);
        f.main().SpeedButtonPanoramica->click();
        QCOMPARE(panoramics(), 1);
    }

    void helpAndWebItems()
    {
        Fixture f;
        QVERIFY(f.start());
        f.menuItem(u"Aju&da..."_s)->trigger();
        QCOMPARE(f.help.shown, QStringList{u"Ajudaklv.hlp"_s});
        f.menuItem(u"enviar e-mail"_s)->trigger();
        QCOMPARE(f.links.opened.size(), 1);
        QVERIFY(f.links.opened[0].toString().startsWith(u"mailto:"_s));
        QVERIFY(f.links.opened[0].toString(QUrl::FullyDecoded).contains(u"Questão sobre as aplicações on-line"_s));
        f.main().close();
        QCOMPARE(f.help.closed, 1);
    }
};

QTEST_MAIN(MainWindowTest)
#include "test_main_window.moc"
