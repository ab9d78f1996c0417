// Tests of start-up and the main window: the navigator on each page, the order, the list page,
// positions, log viewer, help and web items, and a start-up that cannot reach the database.
#include "app/KlvApplication.h"
#include "app/MainWindow.h"
#include "app/SplashScreen.h"
#include "app/TabbedNotebook.h"
#include "app/WindowPlacement.h"
#include "app/pages/TreatmentsPage.h"
#include "chart/ChartWindow.h"
#include "chart/ChartWindows.h"
#include "controls/DBEdit.h"
#include "controls/DBGrid.h"
#include "controls/DBMemo.h"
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
#include "search/AdvancedSearch.h"
#include "search/QuickSearch.h"
#include "tests/support/AppFixture.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/WidgetLookup.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;
using platform::DialogCall;
using Button = controls::DBNavigator::Button;
using app::MainWindow;

namespace {

using Fixture = AppFixture;

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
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
        QCOMPARE(f.notebook()->count(), 9);
        QCOMPARE(f.notebook()->caption(8), u"Lista"_s);
        QCOMPARE(f.notebook()->currentIndex(), 0);
        QCOMPARE(widget<QLabel>(&m, u"brandLabel"_s)->text(), u"LUMEDA"_s);
        QVERIFY(f.menuItem(u"N&úmero de Ficha"_s)->isChecked());
        QVERIFY(widget<QLabel>(&m, u"fileNumberLabel"_s)->font().bold());
        QVERIFY(!widget<QLabel>(&m, u"nameLabel"_s)->font().bold());
        QCOMPARE(f.dm().patients.fieldByName(u"NOME"_s).asString(), u"BEATRIZ"_s);
        QCOMPARE(f.db.count(u"logs.db"_s), 3);
        QVERIFY(!f.navigator()->isButtonVisible(Button::Delete));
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

    // The splash is on the screen and painted when the slow steps of the start-up begin.
    void splashPaintedBeforeTheSlowSteps()
    {
        app::SplashScreen splash;
        PaintCounter counter;
        splash.installEventFilter(&counter);
        splash.showAndPaint();
        QVERIFY(splash.windowHandle()->isExposed());
        QVERIFY(counter.paints > 0);
        const int before = counter.paints;
        splash.stepIt();
        QCOMPARE(widget<QProgressBar>(&splash, u"progressBar"_s)->value(), 1);
        QVERIFY(counter.paints > before);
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
        engine::Dataset* target = f.navigator()->dataSource()->dataset();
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
            QCOMPARE(f.dm().materials.fieldByName(u"NUMMAT"_s).asInteger(), 2);
        } else if (table == u"RAIOX") {
            QCOMPARE(f.dm().radiographs.fieldByName(u"NFRX"_s).asInteger(), nf);
            QCOMPARE(f.dm().radiographs.fieldByName(u"NUMIMG"_s).asInteger(), 1);
        } else if (table == u"KLVP") {
            QCOMPARE(f.dm().plans.fieldByName(u"NFP"_s).asInteger(), nf);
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
        QObject::connect(f.navigator(), &controls::DBNavigator::clicked, f.navigator(), [&] { ++clicks; });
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
        QCOMPARE(f.dm().treatments.fieldByName(u"TRATAMENTO"_s).asString(), u"B"_s);
        QCOMPARE(f.dm().patients.fieldByName(u"NF"_s).asInteger(), nf);
    }

    void orderByNameAndNumberKeepsThePatient()
    {
        Fixture f;
        f.db.addPatient(u"CARLOS"_s);
        const int ana = f.db.addPatient(u"ANA"_s);
        f.db.addPatient(u"BEATRIZ"_s);
        QVERIFY(f.start());
        MainWindow& m = f.main();
        auto& t1 = f.dm().patients;
        QVERIFY(t1.locate(u"NF"_s, ana));
        m.orderByName();
        QVERIFY(f.menuItem(u"&Nome"_s)->isChecked() && !f.menuItem(u"N&úmero de Ficha"_s)->isChecked());
        QVERIFY(widget<QLabel>(&m, u"nameLabel"_s)->font().bold()
                && !widget<QLabel>(&m, u"fileNumberLabel"_s)->font().bold());
        QCOMPARE(t1.fieldByName(u"NF"_s).asInteger(), ana);
        t1.first();
        QCOMPARE(t1.fieldByName(u"NOME"_s).asString(), u"ANA"_s);
        // Titles of the list page: NF and NOME order, others nothing.
        m.orderByListColumn(u"MORADA"_s);
        QVERIFY(f.menuItem(u"&Nome"_s)->isChecked());
        m.orderByListColumn(u"NF"_s);
        QVERIFY(f.menuItem(u"N&úmero de Ficha"_s)->isChecked());
        t1.first();
        QCOMPARE(t1.fieldByName(u"NOME"_s).asString(), u"CARLOS"_s);
    }

    void listGridEnabledOnlyOnItsPage()
    {
        Fixture f;
        f.db.addPatient(u"RUI"_s);
        QVERIFY(f.start());
        MainWindow& m = f.main();
        QVERIFY(!widget<controls::DBGrid>(&m, u"patientsGrid"_s)->isEnabled());
        f.menuItem(u"&Pacientes"_s)->trigger();
        QCOMPARE(f.notebook()->currentIndex(), int(MainWindow::PageLista));
        QVERIFY(widget<controls::DBGrid>(&m, u"patientsGrid"_s)->isEnabled());
        QVERIFY(!f.navigator()->isButtonVisible(Button::Insert));
        widget<controls::DBGrid>(&m, u"patientsGrid"_s)->setEnabled(false);
        f.menuItem(u"&Pacientes"_s)->trigger(); // again on the same page: enabled again
        QVERIFY(widget<controls::DBGrid>(&m, u"patientsGrid"_s)->isEnabled());
        f.page(MainWindow::PageHistoria);
        QVERIFY(!widget<controls::DBGrid>(&m, u"patientsGrid"_s)->isEnabled());
        QVERIFY(!f.navigator()->isButtonVisible(Button::First));
        QVERIFY(f.navigator()->isButtonVisible(Button::Edit));
        m.openListedPatient();
        QCOMPARE(f.notebook()->currentIndex(), int(MainWindow::PageFicha));
    }

    void savingPositionsWithOnlyTheMainWindow()
    {
        Fixture f;
        QVERIFY(f.start());
        f.main().saveWindowPositions();
        QCOMPARE(f.db.count(u"posicao"_s), 1);
        QCOMPARE(
            f.dialogs.texts(DialogCall::Kind::Message),
            QStringList{
                u"As posições/dimensões dos ecrans abertos foram guardadas.\rDa próxima vez que os abrir, voltarão a esta posição."_s});
        f.main().forgetWindowPositions();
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
        f.menuItem(u"&Log"_s)->trigger();
        auto* viewer = QApplication::topLevelWidgets().isEmpty() ? nullptr : [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* log = qobject_cast<data::LogViewer*>(w))
                    return log;
            return static_cast<data::LogViewer*>(nullptr);
        }();
        QVERIFY(viewer);
        QCOMPARE(viewer->windowTitle(), u"Registo de Actividades nas principais Tabelas (LOG)"_s);
        QAbstractItemModel* model = widget<controls::DBGrid>(viewer, u"logGrid"_s)->model();
        QCOMPARE(model->rowCount(), 3);
        QCOMPARE(model->headerData(3, Qt::Horizontal).toString(), u"acção"_s);
        QCOMPARE(model->data(model->index(0, 2)).toString(), u"PACIENTES"_s);
        QCOMPARE(model->data(model->index(2, 2)).toString(), u"PLANOS"_s); // the current row too
        f.dm().writeLog(u"KLV"_s, u"Pacientes"_s, u"editar"_s, u"registo: 1"_s);
        widget<QPushButton>(viewer, u"refreshButton"_s)->click();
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
        QToolButton* top = f.chartButton(1);
        QCOMPARE(top->toolTip(), u"Vista de Topo"_s);
        top->click();
        QCOMPARE(f.notebook()->currentIndex(), int(MainWindow::PageTratamentos));
        QVERIFY(top->isChecked());
        QVERIFY(f.klv->Charts().window(1).isVisible());
        // The grid restriction: only the top view's rows and those made outside the charts.
        widget<QToolButton>(&m, u"gridRestrictionButton"_s)->click();
        QVERIFY(f.dm().treatments.isFiltered());
        QCOMPARE(f.dm().treatments.recordCount(), 2);
        f.menuItem(u"Restrição de Dados"_s)->setChecked(true);
        widget<QToolButton>(&m, u"gridRestrictionButton"_s)->click();
        widget<QToolButton>(&m, u"gridRestrictionButton"_s)->click();
        QCOMPARE(f.dm().treatments.recordCount(), 1);
        // Releasing the last chart: hidden, the filter gone, the restriction button up.
        top->click();
        QVERIFY(!f.klv->Charts().window(1).isVisible());
        QVERIFY(!widget<QToolButton>(&m, u"gridRestrictionButton"_s)->isChecked());
        QVERIFY(!f.dm().treatments.isFiltered());
        QCOMPARE(f.dm().treatments.recordCount(), 2);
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
            f.chartButton(view)->click();
        int shown = 0;
        QObject::connect(&charts, &chart::ChartWindows::redrawn, &charts, [&](int view) { shown = view; });
        f.chartButton(1)->click();
        QCOMPARE(shown, 2);
        QVERIFY(charts.window(2).isVisible() && charts.window(4).isVisible() && !charts.window(1).isVisible());
        // "Voz" closes the four treatment charts and places them for their next opening.
        m.closeTreatmentCharts();
        for (int view : {2, 4}) {
            QVERIFY(!charts.window(view).isVisible());
            QVERIFY(!f.chartButton(view)->isChecked());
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
        widget<QToolButton>(&f.main(), u"panoramicButton"_s)->click();
        QCOMPARE(panoramics(), 1);
    }

    // "Novo Registo" (or "&Novo") then "Cancelar" leaves the row that was current before, on the
    // patient pages (whose list grid also shows the patients) and on the treatments page.
    void cancellingAnInsertionReturnsToTheRowBefore_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("fromMenu");
        QTest::newRow("Ficha Paciente, button") << int(MainWindow::PageFicha) << false;
        QTest::newRow("Hist. Clínica, menu") << int(MainWindow::PageHistoria) << true;
        QTest::newRow("Tratamentos, button") << int(MainWindow::PageTratamentos) << false;
    }
    void cancellingAnInsertionReturnsToTheRowBefore()
    {
        QFETCH(int, page);
        QFETCH(bool, fromMenu);
        Fixture f;
        for (const QString& name : {u"ANA"_s, u"RUI"_s, u"EVA"_s})
            f.db.addPatient(name);
        for (const QString& text : {u"PRIMEIRA"_s, u"SEGUNDA"_s, u"TERCEIRA"_s})
            f.db.addTreatment(2, u"11"_s, text);
        QVERIFY(f.start());
        MainWindow& m = f.main();
        m.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m));
        QVERIFY(f.dm().patients.locate(u"NF"_s, 2));
        f.page(page);
        engine::Dataset& table =
            page == MainWindow::PageTratamentos ? static_cast<engine::Dataset&>(f.dm().treatments) : f.dm().patients;
        if (page == MainWindow::PageTratamentos)
            table.first();
        const int before = table.recNo();
        if (fromMenu)
            f.menuItem(u"&Novo"_s)->trigger();
        else
            f.navigator()->button(Button::Insert)->click();
        QCOMPARE(table.state(), engine::DatasetState::Insert);
        f.navigator()->button(Button::Cancel)->click();
        QCoreApplication::processEvents();
        QCOMPARE(table.state(), engine::DatasetState::Browse);
        QCOMPARE(table.recNo(), before);
        QCOMPARE(f.dm().patients.fieldByName(u"NF"_s).asInteger(), 2);
    }

    // "Novo Registo" on the first treatment, "NOVA LINHA" typed in "Tratamento", then Down: the new
    // row is saved at the end, and the grid, its marker, the header memo and the table all stand on
    // the row below the new one, where typing then goes.
    void newTreatmentTypedThenDown()
    {
        Fixture f;
        f.db.addPatient(u"ANA"_s);
        for (const QString& text : {u"PRIMEIRA CONSULTA"_s, u"SEGUNDA"_s, u"TERCEIRA"_s})
            f.db.addTreatment(1, u"11"_s, text);
        QVERIFY(f.start());
        MainWindow& m = f.main();
        m.show();
        QApplication::setActiveWindow(&m);
        QVERIFY(QTest::qWaitForWindowActive(&m));
        f.page(MainWindow::PageTratamentos);
        controls::DBGrid* grid = widget<controls::DBGrid>(&m, u"treatmentsGrid"_s);
        const QPoint first = grid->visualRect(grid->model()->index(0, 2)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, first);
        f.navigator()->button(Button::Insert)->click();
        auto type = [](const QString& text) {
            for (const QChar c : text)
                QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        };
        type(u"NOVA LINHA"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCoreApplication::processEvents();
        engine::Table& bdtr = f.dm().treatments;
        QCOMPARE(bdtr.state(), engine::DatasetState::Browse);
        QCOMPARE(bdtr.fieldByName(u"TRATAMENTO"_s).asString(), u"PRIMEIRA CONSULTA"_s);
        QCOMPARE(grid->currentIndex().row(), grid->tableModel()->currentModelRow());
        QCOMPARE(grid->currentIndex().data().toString(), u"PRIMEIRA CONSULTA"_s);
        QCOMPARE(widget<controls::DBMemo>(&m, u"treatmentMemo"_s)->toPlainText(), u"PRIMEIRA CONSULTA"_s);
        type(u"ALTERADO"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
        f.navigator()->button(Button::Post)->click();
        QStringList stored;
        for (const QVariantList& row : f.db.connection().select(u"select TRATAMENTO from BDTR order by rowid"_s))
            stored.append(row.value(0).toString());
        QCOMPARE(stored, (QStringList{u"ALTERADO"_s, u"SEGUNDA"_s, u"TERCEIRA"_s, u"NOVA LINHA"_s}));
    }

    // Saving a new patient without a name says what is wanted, in the words of the page.
    void savingWithoutANameSaysWhatIsWanted()
    {
        Fixture f;
        f.db.addPatient(u"ANA"_s);
        QVERIFY(f.start());
        f.navigator()->button(Button::Insert)->click();
        f.dm().patients.fieldByName(u"MORADA"_s).setAsString(u"RUA"_s);
        f.navigator()->button(Button::Post)->click();
        QCOMPARE(f.dialogs.texts(DialogCall::Kind::Message), QStringList{u"É necessário preencher «Nome»."_s});
        QCOMPARE(f.dm().patients.state(), engine::DatasetState::Insert);
    }

    // Ctrl+Z ("&Procura") typed into a box of the patient page opens the quick search and leaves the
    // patient as it was: the menu's shortcut wins over the box's undo, which never starts an edit.
    void searchShortcutWinsOverTheBoxes()
    {
        Fixture f;
        f.db.addPatient(u"ANA"_s);
        QVERIFY(f.start());
        MainWindow& m = f.main();
        m.show();
        QApplication::setActiveWindow(&m);
        QVERIFY(QTest::qWaitForWindowActive(&m));
        const int logged = f.db.count(u"logs.db"_s);
        widget<controls::DBEdit>(&m, u"nameBox"_s)->setFocus();
        QTRY_VERIFY(widget<controls::DBEdit>(&m, u"nameBox"_s)->hasFocus());
        QTest::keyClick(widget<controls::DBEdit>(&m, u"nameBox"_s), Qt::Key_Z, Qt::ControlModifier);
        QTRY_VERIFY(f.klv->quickSearch().isVisible());
        QCOMPARE(f.dm().patients.state(), engine::DatasetState::Browse);
        QVERIFY(!f.navigator()->isButtonEnabled(Button::Post));
        QCOMPARE(f.db.count(u"logs.db"_s), logged);
        f.klv->quickSearch().hide();
        // Undo in the box on its own (no menu shortcut) does not start an edit either.
        QApplication::setActiveWindow(&m);
        widget<controls::DBEdit>(&m, u"nameBox"_s)->setFocus();
        QTest::keyClick(widget<controls::DBEdit>(&m, u"nameBox"_s), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(f.dm().patients.state(), engine::DatasetState::Browse);
    }

    // F8 opens the panoramic view from a chart window that has the focus, and Esc there leaves it.
    void functionKeysWorkFromTheChartWindows()
    {
        Fixture f;
        f.db.addPatient(u"RUI"_s);
        QVERIFY(f.start());
        MainWindow& m = f.main();
        m.show();
        f.chartButton(1)->click();
        QWidget& top = f.klv->Charts().window(1);
        QApplication::setActiveWindow(&top);
        QVERIFY(QTest::qWaitForWindowActive(&top));
        auto panoramic = [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == u"PanoramicView"_s && w->isVisible())
                    return w;
            return static_cast<QWidget*>(nullptr);
        };
        QTest::keyClick(&top, Qt::Key_F8);
        QVERIFY(panoramic());
        QApplication::setActiveWindow(&top);
        QVERIFY(QTest::qWaitForWindowActive(&top));
        QTest::keyClick(&top, Qt::Key_Escape);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!panoramic());
        // F1 likewise.
        QTest::keyClick(&top, Qt::Key_F1);
        QCOMPARE(f.help.shown, QStringList{u"Ajudaklv.hlp"_s});
    }

    // Every tool window opened from the main window lies on the screen, clear of the main window's tool bar
    // and of the others; the main window fits the screen. At 1366 × 768 the eleven windows together are
    // larger than the screen: there the six charts keep apart.
    void toolWindowsMakeRoom_data()
    {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<bool>("allApart");
        QTest::newRow("1366 × 768") << QRect(0, 0, 1366, 768) << false;
        QTest::newRow("1920 × 1080") << QRect(0, 0, 1920, 1080) << true;
    }

    void toolWindowsMakeRoom()
    {
        QFETCH(QRect, screen);
        QFETCH(bool, allApart);
        Fixture f;
        f.db.addPatient(u"RUI"_s);
        QVERIFY(f.start());
        MainWindow& m = f.main();
        m.placement().setAvailableArea([screen] { return screen; });
        m.placement().fitMainWindow();
        m.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m));
        QVERIFY(screen.contains(m.frameGeometry()));
        QVERIFY(m.width() >= 980);
        auto* toolBar = widget<QWidget>(&m, u"toolBar"_s);
        const QRect toolBarArea(toolBar->mapToGlobal(QPoint(0, 0)), toolBar->size());
        for (int view = 1; view <= 6; ++view)
            QTest::mouseClick(f.chartButton(view), Qt::LeftButton);
        QTest::mouseClick(widget<QToolButton>(&m, u"panoramicButton"_s), Qt::LeftButton);
        QTest::mouseClick(widget<QToolButton>(&m, u"searchButton"_s), Qt::LeftButton);
        QTest::mouseClick(widget<QToolButton>(&m, u"printButton"_s), Qt::LeftButton);
        f.menuItem(u"&Agenda"_s)->trigger();
        f.menuItem(u"Procura Avançada"_s)->trigger();
        QList<QWidget*> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != &m && w->isVisible() && !w->inherits("QMenu"))
                windows.append(w);
        QCOMPARE(windows.size(), 11);
        for (QWidget* w : windows) {
            const QRect frame = w->frameGeometry();
            QVERIFY2(screen.contains(frame), qPrintable(w->windowTitle()));
            QVERIFY2(!frame.intersects(toolBarArea), qPrintable(w->windowTitle()));
            QVERIFY2(!w->windowFlags().testFlag(Qt::WindowStaysOnTopHint), qPrintable(w->windowTitle()));
            const auto apart = [&](QWidget* x) { return allApart || qobject_cast<chart::ChartWindow*>(x); };
            for (QWidget* other : windows)
                QVERIFY2(other == w || !apart(w) || !apart(other) || !frame.intersects(other->frameGeometry()),
                         qPrintable(w->windowTitle() + u" / "_s + other->windowTitle()));
        }
        // Closed and opened again, a window comes back where it was left.
        QWidget& top = f.klv->Charts().window(1);
        top.move(top.pos() + QPoint(5, 7));
        const QPoint left = top.pos();
        QTest::mouseClick(f.chartButton(1), Qt::LeftButton);
        QTest::mouseClick(f.chartButton(1), Qt::LeftButton);
        QCOMPARE(top.pos(), left);
        for (QWidget* w : windows)
            w->close();
    }

    // A position stored on a larger screen is brought back onto a smaller one; one partly off the left
    // edge by the user's choice is kept.
    void storedPositionsComeBackOnScreen_data()
    {
        QTest::addColumn<QPoint>("stored");
        QTest::addColumn<bool>("moved");
        QTest::newRow("beyond the right edge") << QPoint(1700, 900) << true;
        QTest::newRow("partly off the left edge") << QPoint(-40, 300) << false;
    }

    void storedPositionsComeBackOnScreen()
    {
        QFETCH(QPoint, stored);
        QFETCH(bool, moved);
        Fixture f;
        f.db.addPatient(u"RUI"_s);
        f.db.insert(u"posicao"_s,
                    {{u"form"_s, 1}, {u"t"_s, stored.y()}, {u"l"_s, stored.x()}, {u"h"_s, 315}, {u"w"_s, 180}});
        QVERIFY(f.start());
        MainWindow& m = f.main();
        m.placement().setAvailableArea([] { return QRect(0, 0, 1366, 768); });
        m.show();
        QTest::mouseClick(f.chartButton(1), Qt::LeftButton);
        QWidget& top = f.klv->Charts().window(1);
        // At the screen's bottom-right corner when it had to move.
        QCOMPARE(top.frameGeometry().topLeft(),
                 moved ? QPoint(1366, 768) - QPoint(top.frameGeometry().width(), top.frameGeometry().height())
                       : stored);
        QTest::mouseClick(f.chartButton(1), Qt::LeftButton);
    }

    // Each tool-bar button has a picture of its own.
    void toolBarButtonsHavePicturesOfTheirOwn()
    {
        Fixture f;
        QVERIFY(f.startShown());
        QList<QImage> pictures;
        for (QToolButton* button : widget<QWidget>(&f.main(), u"toolBar"_s)->findChildren<QToolButton*>()) {
            if (button->objectName().isEmpty() || button->objectName() == u"navigator"_s || !button->isVisible())
                continue;
            const QImage picture = button->icon().pixmap(26, 26).toImage();
            QVERIFY2(!picture.isNull(), qPrintable(button->objectName()));
            QVERIFY2(!pictures.contains(picture), qPrintable(button->objectName()));
            pictures.append(picture);
        }
        QVERIFY2(pictures.size() == 15, qPrintable(QString::number(pictures.size())));
    }

    // The treatments grid's columns are as wide as what they show, the last one reaching the grid's edge.
    void treatmentColumnsSizedToTheirContent()
    {
        Fixture f;
        const int nf = f.db.addPatient(u"RUI"_s);
        const int doctor = f.db.addDoctor(u"Dra. Ana Rita Carvalho de Sousa Pereira"_s);
        f.db.addProcedure(u"DES"_s, u"Destartarização e polimento completos"_s);
        f.db.addTreatment(nf, u"36"_s, u"EXODONTIA"_s, QDateTime(QDate(2025, 6, 25), QTime(9, 0)), 65280,
                          {{u"medico"_s, doctor}, {u"CODEXF"_s, u"DES"_s}, {u"honor"_s, 1250.75}});
        QVERIFY(f.start());
        MainWindow& m = f.main();
        m.placement().setAvailableArea([] { return QRect(0, 0, 1920, 1080); });
        m.placement().fitMainWindow();
        m.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m));
        f.page(MainWindow::PageTratamentos);
        controls::DBGrid* grid = widget<controls::DBGrid>(&m, u"treatmentsGrid"_s);
        QTRY_VERIFY(grid->isVisible());
        for (const QString& text :
             {u"Dra. Ana Rita Carvalho de Sousa Pereira"_s, u"Destartarização e polimento completos"_s}) {
            int column = 0;
            while (column < grid->model()->columnCount() && grid->model()->index(0, column).data().toString() != text)
                ++column;
            QVERIFY2(column < grid->model()->columnCount(), qPrintable(text));
            QVERIFY2(grid->columnWidth(column) >= grid->fontMetrics().horizontalAdvance(text), qPrintable(text));
        }
        const int last = grid->model()->columnCount() - 1;
        QCOMPARE(grid->columnViewportPosition(last) + grid->columnWidth(last), grid->viewport()->width());
    }

    // A click on a chart puts its row into the treatments grid as one inserted row, current, without the
    // grid being laid out again.
    void chartClickAddsOneRowToTheGrid()
    {
        Fixture f;
        const int nf = f.db.addPatient(u"RUI"_s);
        for (int i = 0; i < 30; ++i)
            f.db.addTreatment(nf, u"18"_s, u"EXODONTIA"_s, {}, 65280,
                              {{u"CX"_s, 17}, {u"CY"_s, 131}, {u"CR"_s, 5}, {u"CF"_s, 1 + i % 6}});
        QVERIFY(f.start());
        MainWindow& m = f.main();
        m.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m));
        f.chartButton(1)->click();
        controls::DBGrid* grid = widget<controls::DBGrid>(&m, u"treatmentsGrid"_s);
        QCOMPARE(grid->model()->rowCount(), 30);
        QSignalSpy resets(grid->model(), &QAbstractItemModel::modelReset);
        QSignalSpy inserted(grid->model(), &QAbstractItemModel::rowsInserted);
        auto* picture = widget<QWidget>(&f.klv->Charts().window(1), u"picture"_s);
        QTest::mouseClick(picture, Qt::LeftButton, {}, QPoint(152, 229));
        QCOMPARE(resets.size(), 0);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(grid->model()->rowCount(), 31);
        QCOMPARE(grid->currentIndex().row(), 30);
        QCOMPARE(grid->model()->index(30, 1).data().toString().trimmed(), u"36"_s);
        f.chartButton(1)->click();
    }

    // At the main window's default size every column of the treatments grid shows in full, on the
    // smallest common screen.
    void treatmentColumnsFitTheDefaultSize()
    {
        Fixture f;
        f.db.addPatient(u"RUI"_s);
        QVERIFY(f.start());
        MainWindow& m = f.main();
        m.placement().setAvailableArea([] { return QRect(0, 0, 1366, 768); });
        m.placement().fitMainWindow();
        m.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m));
        f.page(MainWindow::PageTratamentos);
        controls::DBGrid* grid = widget<controls::DBGrid>(&m, u"treatmentsGrid"_s);
        const int last = grid->model()->columnCount() - 1;
        QCOMPARE(grid->model()->headerData(last, Qt::Horizontal).toString(), u"Notas"_s);
        QVERIFY2(grid->columnViewportPosition(last) + grid->columnWidth(last) <= grid->viewport()->width(),
                 qPrintable(u"%1 + %2 > %3"_s.arg(grid->columnViewportPosition(last))
                                .arg(grid->columnWidth(last))
                                .arg(grid->viewport()->width())));
    }

    // A click on a tab of either row selects its page and leaves every tab where it was.
    void tabRowsStayInPlace()
    {
        Fixture f;
        f.db.addPatient(u"RUI"_s);
        QVERIFY(f.start());
        MainWindow& m = f.main();
        m.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m));
        app::TabbedNotebook& notebook = *f.notebook();
        auto places = [&] {
            QList<QPoint> at;
            for (int i = 0; i < notebook.count(); ++i)
                at.append(notebook.tab(i)->mapTo(&notebook, QPoint(0, 0)));
            return at;
        };
        const QList<QPoint> before = places();
        QVERIFY(before[5].y() != before[0].y()); // two rows
        for (int page : {5, 8, 1}) {
            QTest::mouseClick(notebook.tab(page), Qt::LeftButton);
            QCOMPARE(notebook.currentIndex(), page);
            QCOMPARE(places(), before);
        }
    }

    // Every button of the tool bar is there, in its place, with its hint; those whose windows do not
    // exist yet are disabled with their menu items.
    void toolBarButtonsInOrder()
    {
        Fixture f;
        QVERIFY(f.start());
        MainWindow& m = f.main();
        m.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m));
        QList<QToolButton*> buttons;
        for (QToolButton* button :
             widget<QToolBar>(&m, u"toolBar"_s)->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
            if (!button->toolTip().isEmpty() && button->isVisible())
                buttons.append(button);
        std::sort(buttons.begin(), buttons.end(), [](QToolButton* a, QToolButton* b) { return a->x() < b->x(); });
        QStringList hints;
        for (QToolButton* button : std::as_const(buttons))
            hints.append(button->toolTip());
        QCOMPARE(hints, (QStringList{u"Visão panorãmica... (F8 abre, ESC sai)"_s, u"Raio X"_s, u"1º Consulta"_s,
                                     u"Primeira Consulta da Dentição de Leite"_s, u"Vista a 3D"_s,
                                     u"Dentição de Leite"_s, u"Gestor de Tarefas"_s, u"Vista Lateral"_s,
                                     u"Vista de Topo"_s, u"Imprimir Informação do paciente"_s, u"Pesquisa..."_s,
                                     u"Restrição da Informação na Grelha por Ecrân"_s,
                                     u"NOVO: grava a posição dos ecrãn abertos. Abra-os, posicione-os e grave aqui."_s,
                                     u"Agenda de ligação ao NCM"_s, u"Marcações das consultas"_s}));
        const QList<std::pair<QToolButton*, QAction*>> pending{
            {widget<QToolButton>(&m, u"imagingButton"_s), f.menuItem(u"Sistema de Raio &X"_s)},
            {widget<QToolButton>(&m, u"tasksButton"_s), f.menuItem(u"&Gestor de Tarefas"_s)},
            {widget<QToolButton>(&m, u"printButton"_s), f.menuItem(u"&Imprimir"_s)},
            {widget<QToolButton>(&m, u"agendaButton"_s), f.menuItem(u"&Agenda"_s)}};
        for (const auto& [button, item] : pending) {
            QCOMPARE(button->isEnabled(), item->isEnabled());
            item->setEnabled(!item->isEnabled());
            QCOMPARE(button->isEnabled(), item->isEnabled());
        }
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
