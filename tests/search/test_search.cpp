// Tests of the search windows: part-of-name search and "Próximo", file-number search, quick search, hiding.
#include "controls/Colors.h"
#include "controls/DBGrid.h"
#include "data/DataModule.h"
#include "platform/FakeClock.h"
#include "platform/ScriptedDialogs.h"
#include "platform/widgets/WidgetDialogs.h"
#include "search/AdvancedSearch.h"
#include "search/QuickSearch.h"
#include "search/UpperCaseEdit.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/WidgetLookup.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;
using platform::DialogCall;

namespace {

// A data module and both search windows, linked as the application links them.
struct Fixture {
    // Each test gets its own database; patients go into Klvid with NF as the file number and NOME
    // as the name.
    TestDatabase db;
    platform::ScriptedDialogs dialogs;
    // Fixed at 10:30 on 12/12/2026, given to the data module.
    platform::FakeClock clock{QDateTime(QDate(2026, 12, 12), QTime(10, 30))};
    std::unique_ptr<data::DataModule> module;
    std::unique_ptr<search::AdvancedSearch> advanced;
    std::unique_ptr<search::QuickSearch> quick;
    // Counts calls of the refresh callback given to both windows; the callback also refreshes the
    // module's patients.
    int refreshes = 0;

    void addPatient(int nf, const QString& name) { db.insert(u"Klvid"_s, {{u"NF"_s, nf}, {u"NOME"_s, name}}); }
    // SILVIO COSTA (3), ANA SILVA (7), JOSE SILVESTRE (12) and others.
    void addSilvas()
    {
        addPatient(1, u"MANUEL MATOS"_s);
        addPatient(3, u"SILVIO COSTA"_s);
        addPatient(5, u"RUI PEREIRA"_s);
        addPatient(7, u"ANA SILVA"_s);
        addPatient(12, u"JOSE SILVESTRE"_s);
    }
    // The module is built here rather than in a constructor, so tests can add patients before it
    // opens them. The two windows are then linked each way, which hidingOneHidesBoth relies on
    // when one hides both.
    void start()
    {
        module = std::make_unique<data::DataModule>(dialogs, clock);
        auto refresh = [this] {
            ++refreshes;
            module->patients.refresh();
        };
        advanced = std::make_unique<search::AdvancedSearch>(*module, refresh);
        quick = std::make_unique<search::QuickSearch>(*module, refresh);
        advanced->setQuickSearch(quick.get());
        quick->setAdvancedSearch(advanced.get());
    }
    void showAdvanced()
    {
        advanced->show();
        // The window is made active and waited for, so later key clicks reach it; focus is given
        // with the Tab reason a user's Tab would give.
        QApplication::setActiveWindow(advanced.get());
        QVERIFY(QTest::qWaitForWindowActive(advanced.get()));
        advancedName()->setFocus(Qt::TabFocusReason);
    }
    void showQuick()
    {
        quick->show();
        QApplication::setActiveWindow(quick.get());
        QVERIFY(QTest::qWaitForWindowActive(quick.get()));
        quickName()->setFocus(Qt::TabFocusReason);
    }
    void searchName(const QString& text)
    {
        advancedName()->setFocus(Qt::TabFocusReason);
        // Cleared first so the typed text replaces any earlier search.
        advancedName()->clear();
        QTest::keyClicks(advancedName(), text);
        QTest::keyClick(advancedName(), Qt::Key_Return);
    }
    void searchNumber(const QString& text)
    {
        advancedNumber()->setFocus(Qt::TabFocusReason);
        // Filled with setText, not typed, so no keystroke reaches the number box before Return.
        advancedNumber()->setText(text);
        QTest::keyClick(advancedNumber(), Qt::Key_Return);
    }
    // The file number under the module's patient cursor, which both windows move.
    qint64 current() { return module->patients.fieldByName(u"NF"_s).asInteger(); }
    // The parts of the two windows, by object name.
    QLineEdit* advancedName() { return widget<QLineEdit>(advanced.get(), u"nameBox"_s); }
    QLineEdit* advancedNumber() { return widget<QLineEdit>(advanced.get(), u"fileNumberBox"_s); }
    QPushButton* next() { return widget<QPushButton>(advanced.get(), u"nextButton"_s); }
    QLineEdit* quickName() { return widget<QLineEdit>(quick.get(), u"nameBox"_s); }
    QLineEdit* quickNumber() { return widget<QLineEdit>(quick.get(), u"fileNumberBox"_s); }
    controls::DBGrid* quickGrid() { return widget<controls::DBGrid>(quick.get(), u"patientsGrid"_s); }
    // The quick search's own view of the patients, under its grid.
    engine::Dataset& quickPatients() { return *quickGrid()->dataSource()->dataset(); }
    QString quickCurrent() { return quickPatients().fieldByName(u"NOME"_s).asString(); }
    QStringList messages() { return dialogs.texts(DialogCall::Kind::Message); }
};

// The application's dialogs, with the run of each dialog replaced by a note of where it opened.
class WatchedDialogs : public platform::WidgetDialogs {
public:
    struct Opened {
        QWidget* parent;
        bool onTop;
        QString text;
    };
    QList<Opened> opened;

protected:
    // Records where each dialog would have opened and returns Rejected without showing it, so no
    // modal loop blocks the test.
    int execDialog(QDialog& dialog) override
    {
        auto* box = qobject_cast<QMessageBox*>(&dialog);
        // Only a QMessageBox's text is noted; other dialogs record an empty text.
        opened.append({dialog.parentWidget(), dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint),
                       box ? box->text() : QString()});
        return QDialog::Rejected;
    }
};

} // namespace

class SearchTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal)); }

    // ---- advanced search ----------------------------------------------------------------

    // "Paciente Não Encontrado !" opens above the advanced search window, which stays on top of the
    // others, and not behind it over the main window.
    void notFoundOpensAboveTheSearchWindow()
    {
        TestDatabase db;
        db.insert(u"Klvid"_s, {{u"NF"_s, 1}, {u"NOME"_s, u"ANA"_s}});
        WatchedDialogs dialogs;
        QWidget mainWindow;
        mainWindow.show();
        // The main window is given as the dialogs' parent, yet the test expects the search window
        // as the message's parent.
        dialogs.setParentWidget(&mainWindow);
        platform::FakeClock clock{QDateTime(QDate(2026, 12, 12), QTime(10, 30))};
        data::DataModule module(dialogs, clock);
        search::AdvancedSearch advanced(module, [] {});
        advanced.show();
        QApplication::setActiveWindow(&advanced);
        // Waits until the search window is really active before the keys are sent.
        QTRY_COMPARE(QApplication::activeWindow(), &advanced);
        widget<QLineEdit>(&advanced, u"nameBox"_s)->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(widget<QLineEdit>(&advanced, u"nameBox"_s), u"ZZZ"_s);
        QTest::keyClick(widget<QLineEdit>(&advanced, u"nameBox"_s), Qt::Key_Return);
        QCOMPARE(dialogs.opened.size(), 1);
        QCOMPARE(dialogs.opened[0].text, u"Paciente Não Encontrado !"_s);
        QCOMPARE(dialogs.opened[0].parent, &advanced);
        QVERIFY(!dialogs.opened[0].onTop); // above its parent, an ordinary window, without staying on top
    }

    void partOfNameStepsThroughMatches()
    {
        Fixture f;
        f.addSilvas();
        f.start();
        f.module->patients.setIndexFieldNames(u"NOME"_s);
        f.showAdvanced();
        f.searchName(u"sil"_s); // typed in small letters, searched in capitals
        QCOMPARE(f.advancedName()->text(), u"SIL"_s);
        // Matches are file numbers in NF order, and a 0 ends the list: 3, 7 and 12 contain SIL; 1
        // and 5 do not.
        QCOMPARE(f.advanced->matches().mid(0, 4), (QVector<qint64>{3, 7, 12, 0}));
        QCOMPARE(f.current(), 3);
        // The search switches the order from NOME to NF and leaves it there.
        QCOMPARE(f.module->patients.indexFieldNames(), u"NF"_s);
        QVERIFY(f.next()->isEnabled());
        // One refresh for the search; each Próximo adds one, so two clicks make 3.
        QCOMPARE(f.refreshes, 1);
        QTest::mouseClick(f.next(), Qt::LeftButton);
        QCOMPARE(f.current(), 7);
        QVERIFY(f.next()->isEnabled());
        QTest::mouseClick(f.next(), Qt::LeftButton);
        QCOMPARE(f.current(), 12);
        // At 12, the last match, Próximo turns itself off.
        QVERIFY(!f.next()->isEnabled());
        QCOMPARE(f.refreshes, 3);
        QVERIFY(f.messages().isEmpty());
        // The order stays on the file number afterwards.
        QCOMPARE(f.module->patients.indexFieldNames(), u"NF"_s);
    }

    void oneMatchOrNone()
    {
        Fixture f;
        f.addSilvas();
        f.start();
        f.showAdvanced();
        f.searchName(u"COSTA"_s);
        QCOMPARE(f.current(), 3);
        // A single match leaves nothing for Próximo.
        QVERIFY(!f.next()->isEnabled());
        // Several matches, then none: the message once, the patient and the button as they were...
        f.searchName(u"SIL"_s);
        QVERIFY(f.next()->isEnabled());
        f.searchName(u"XAVIER"_s);
        QCOMPARE(f.messages(), QStringList{u"Paciente Não Encontrado !"_s});
        // The message's title comes from the last dialog call.
        QCOMPARE(f.dialogs.calls.last().title, u"Mensagem de Aviso..."_s);
        QCOMPARE(f.current(), 3);
        QVERIFY(f.next()->isEnabled());
        // ...and "Próximo" then moves nowhere and turns itself off.
        QTest::mouseClick(f.next(), Qt::LeftButton);
        QCOMPARE(f.current(), 3);
        QVERIFY(!f.next()->isEnabled());
    }

    void nameSearchComparesCaseAndWholeRuns()
    {
        Fixture f;
        f.addPatient(2, u"ana silva"_s); // stored in small letters by another program
        // "SIL VA" has a space inside, so it does not match SILVA; the search matches SILVA only
        // as one unbroken run of characters.
        f.addPatient(4, u"SIL VA"_s);
        f.addPatient(6, u"RUI [2] SOUSA"_s);
        f.addPatient(8, u"RUI 2 SOUSA"_s);
        f.start();
        f.showAdvanced();
        f.searchName(u"SILVA"_s);
        // Lowercase "ana silva" does not match either, so nothing is found.
        QCOMPARE(f.messages(), QStringList{u"Paciente Não Encontrado !"_s});
        // Characters that are wildcards elsewhere are plain characters here.
        f.searchName(u"[2]"_s);
        // Only number 6 holds "[2]" itself; number 8 has "2" without brackets.
        QCOMPARE(f.advanced->matches().mid(0, 2), (QVector<qint64>{6, 0}));
        f.searchName(u"RUI*SOUSA"_s);
        // No name holds the literal "RUI*SOUSA", so a second not-found message is added.
        QCOMPARE(f.messages().size(), 2);
    }

    // Quotes and the signs of SQL are plain characters of the name typed.
    void quotesInThePartOfTheName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("found"); // 0: "Paciente Não Encontrado !"
        QTest::newRow("apostrophe") << u"O'B"_s << qint64(9);
        // "'; DROP" and "%" match no name and leave the current patient on 1.
        QTest::newRow("statement") << u"'; DROP"_s << qint64(0);
        QTest::newRow("double quote") << u"\"ZE\""_s << qint64(11);
        QTest::newRow("percent") << u"%"_s << qint64(0);
    }
    void quotesInThePartOfTheName()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, found);
        Fixture f;
        f.addSilvas();
        f.addPatient(9, u"SEAN O'BRIEN"_s);
        f.addPatient(11, u"JOSE \"ZE\" SOUSA"_s);
        f.start();
        f.showAdvanced();
        f.searchName(typed);
        QCOMPARE(f.advancedName()->text(), typed);
        QCOMPARE(f.messages(), found ? QStringList() : QStringList{u"Paciente Não Encontrado !"_s});
        // A failed search leaves the cursor on patient 1, where the module opened.
        QCOMPARE(f.current(), found ? found : 1);
        // Five Silvas plus two added patients: the table still holds all seven after each search.
        QCOMPARE(f.db.count(u"Klvid"_s), 7);
    }

    void matchListHoldsFiveThousand()
    {
        Fixture f;
        // The 5003 inserts go into one transaction, committed before the module starts.
        f.db.connection().startTransaction();
        for (int nf = 1; nf <= 5003; ++nf)
            f.addPatient(nf, u"PACIENTE %1"_s.arg(nf));
        f.db.connection().commit();
        f.start();
        f.showAdvanced();
        f.searchName(u"PACIENTE"_s);
        // The list holds at most 5000 matches, numbers 1 to 5000, plus the ending 0, so its size
        // is 5001 and patients 5001 to 5003 are left out.
        QCOMPARE(f.advanced->matches().size(), 5001);
        QCOMPARE(f.advanced->matches().at(4999), 5000);
        QCOMPARE(f.advanced->matches().at(5000), 0);
        // The first match, 1, becomes the current patient.
        QCOMPARE(f.current(), 1);
    }

    void noPatientsAtAll()
    {
        Fixture f;
        f.start();
        f.showAdvanced();
        // Próximo is forced on first to show that a failed search turns it off.
        f.next()->setEnabled(true);
        f.searchName(u"SIL"_s);
        QCOMPARE(f.messages(), QStringList{u"Paciente Não Encontrado !"_s});
        QVERIFY(!f.next()->isEnabled());
    }

    // File numbers above 32767, the largest signed 16-bit value, must be found, stepped through
    // and searched by number like smaller ones.
    void numbersPast32767AreFoundAndStepped()
    {
        Fixture f;
        f.addPatient(40000, u"JOAO SANTOS"_s);
        f.addPatient(32767, u"RITA SANTOS"_s);
        f.addPatient(70000, u"PEDRO SANTOS"_s);
        f.addPatient(2, u"ANA COSTA"_s);
        f.start();
        f.showAdvanced();
        f.searchName(u"SANTOS"_s);
        // Matches follow NF order: 32767, then 40000, then 70000; ANA COSTA does not match.
        QCOMPARE(f.current(), 32767);
        QTest::mouseClick(f.next(), Qt::LeftButton);
        QCOMPARE(f.current(), 40000);
        QTest::mouseClick(f.next(), Qt::LeftButton);
        QCOMPARE(f.current(), 70000);
        QVERIFY(!f.next()->isEnabled());
        // The number search locates 70000 with no message.
        f.searchNumber(u"70000"_s);
        QCOMPARE(f.current(), 70000);
        QVERIFY(f.messages().isEmpty());
    }

    void fileNumberSearch_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("current");
        QTest::addColumn<QString>("message");
        QTest::newRow("found") << u"12"_s << qint64(12) << QString();
        QTest::newRow("not found") << u"999"_s << qint64(5) << u"PACIENTE NÃO ENCONTRADO !"_s;
        QTest::newRow("empty") << QString() << qint64(5) << u"PACIENTE NÃO ENCONTRADO !"_s;
        QTest::newRow("not a number") << u"12A"_s << qint64(5) << u"12A"_s; // the data layer's own message
    }
    void fileNumberSearch()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, current);
        QFETCH(QString, message);
        Fixture f;
        f.addSilvas();
        f.start();
        // The setup leaves the cursor on 5 and the order on NOME, with the match list from SIL
        // still filled. This shows that a number search restores the order and empties the list.
        f.module->patients.setIndexFieldNames(u"NOME"_s);
        QVERIFY(f.module->patients.locate(u"NF"_s, 5));
        f.showAdvanced();
        f.searchName(u"SIL"_s);
        QVERIFY(f.module->patients.locate(u"NF"_s, 5));
        f.module->patients.setIndexFieldNames(u"NOME"_s); // the user orders by name again
        // The count is taken here so that only refreshes from the number search would show.
        const int refreshes = f.refreshes;
        f.advancedName()->setText(u"SIL"_s);
        f.searchNumber(typed);
        QCOMPARE(f.current(), current);
        // For 12A the message is checked only for the quoted text «12A», since the data layer's
        // wording is not fixed here.
        if (message == u"12A") {
            QCOMPARE(f.messages().size(), 1);
            QVERIFY2(f.messages().first().contains(u"«12A»"_s), qPrintable(f.messages().first()));
        } else {
            QCOMPARE(f.messages(), message.isEmpty() ? QStringList() : QStringList{message});
        }
        // Every number search, found or not, empties the name box and turns Próximo off.
        QVERIFY(f.advancedName()->text().isEmpty());
        QVERIFY(!f.next()->isEnabled());
        // The order chosen before is back; no refresh follows a file-number search.
        QCOMPARE(f.module->patients.indexFieldNames(), u"NOME"_s);
        QCOMPARE(f.refreshes, refreshes);
    }

    void enterInEmptyNameGoesToNumber()
    {
        Fixture f;
        f.addSilvas();
        f.start();
        f.showAdvanced();
        // Return in an empty name box only moves focus to the number box: no search, message or
        // refresh.
        QTest::keyClick(f.advancedName(), Qt::Key_Return);
        QVERIFY(f.advancedNumber()->hasFocus());
        QVERIFY(f.messages().isEmpty());
        QCOMPARE(f.refreshes, 0);
    }

    void fieldsColourOnFocusAndNumberEmptiedOnLeave()
    {
        Fixture f;
        f.start();
        f.showAdvanced();
        QCoreApplication::processEvents();
        // 65535 is the colour value the test calls yellow, given in blue-green-red order.
        const QColor yellow = controls::colorFromBgr(65535);
        QCOMPARE(f.advancedName()->palette().color(QPalette::Base), yellow);
        QCOMPARE(f.advancedNumber()->palette().color(QPalette::Base), QColor(Qt::white));
        f.advancedNumber()->setFocus(Qt::TabFocusReason);
        f.advancedNumber()->setText(u"12"_s);
        // Leaving the number box puts its colour back to white and empties it.
        f.advancedName()->setFocus(Qt::TabFocusReason);
        QCOMPARE(f.advancedNumber()->palette().color(QPalette::Base), QColor(Qt::white));
        QCOMPARE(f.advancedName()->palette().color(QPalette::Base), yellow);
        QCOMPARE(f.advancedName()->palette().color(QPalette::Text), QColor(Qt::black));
        QVERIFY(f.advancedNumber()->text().isEmpty());
    }

    void anyKeyEmptiesTheMatchList()
    {
        Fixture f;
        f.addSilvas();
        f.start();
        f.showAdvanced();
        f.searchName(u"SIL"_s);
        QCOMPARE(f.advanced->matches().first(), 3);
        // Any key in the name box resets the list to a lone 0 and the Próximo position to 0.
        QTest::keyClick(f.advancedName(), Qt::Key_Backspace);
        QCOMPARE(f.advanced->matches().first(), 0);
        QCOMPARE(f.advanced->cursor(), 0);
    }

    // ---- quick search -------------------------------------------------------------------

    void quickSearchLocatesByPrefixInNameOrder()
    {
        // The quick search's own dataset is in name order, so a prefix moves to the first name
        // beginning with it.
        Fixture f;
        f.addPatient(1, u"ANA MARTINS"_s);
        f.addPatient(2, u"TOMAS MATOS"_s);
        f.addPatient(3, u"MARIA SOUSA"_s);
        f.addPatient(4, u"MANUEL COSTA"_s);
        f.addPatient(5, u"BRUNO MARQUES"_s);
        f.start();
        f.showQuick();
        QTest::keyClicks(f.quickName(), u"ma"_s);
        QCOMPARE(f.quickName()->text(), u"MA"_s);
        QCOMPARE(f.quickCurrent(), u"MANUEL COSTA"_s); // not ANA MARTINS, whose MA stands further in
        QTest::keyClicks(f.quickName(), u"R"_s);
        QCOMPARE(f.quickCurrent(), u"MARIA SOUSA"_s);
        // MARX: no name begins with these letters, so the cursor stays on MARIA SOUSA.
        QTest::keyClicks(f.quickName(), u"X"_s); // no name begins with MARX: the selection stays
        QCOMPARE(f.quickCurrent(), u"MARIA SOUSA"_s);
        QCOMPARE(f.quickGrid()->currentIndex().row(), 3); // ANA, BRUNO, MANUEL, MARIA
        // The number field: a number locates its file, other text is ignored.
        QTest::keyClicks(f.quickNumber(), u"2"_s);
        QCOMPARE(f.quickCurrent(), u"TOMAS MATOS"_s);
        QTest::keyClicks(f.quickNumber(), u"x"_s);
        QCOMPARE(f.quickCurrent(), u"TOMAS MATOS"_s);
        QVERIFY(f.messages().isEmpty());
    }

    // Five ways of selecting that must all do the same: move the module to the patient, refresh
    // once and hide both windows.
    void quickSelect_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Enter in the name") << u"enter1"_s;
        QTest::newRow("Enter in the number") << u"enter2"_s;
        QTest::newRow("Enter in the grid") << u"grid"_s;
        QTest::newRow("double click") << u"double"_s;
        QTest::newRow("Seleccionar") << u"button"_s;
    }
    void quickSelect()
    {
        QFETCH(QString, how);
        Fixture f;
        f.addSilvas();
        f.start();
        // The module's order is set to NF first, to check that selecting does not change it.
        f.module->patients.setIndexFieldNames(u"NF"_s);
        f.showAdvanced();
        f.showQuick();
        QTest::keyClicks(f.quickName(), u"JOSE"_s);
        QCOMPARE(f.quickCurrent(), u"JOSE SILVESTRE"_s);
        if (how == u"enter1") {
            QTest::keyClick(f.quickName(), Qt::Key_Return);
        } else if (how == u"enter2") {
            f.quickNumber()->setFocus(Qt::TabFocusReason);
            QTest::keyClick(f.quickNumber(), Qt::Key_Return);
        } else if (how == u"grid") {
            f.quickGrid()->setFocus(Qt::TabFocusReason);
            QTest::keyClick(f.quickGrid(), Qt::Key_Return);
        } else if (how == u"double") {
            // The signal is emitted directly on the current row instead of sending a mouse
            // double-click.
            emit f.quickGrid()->doubleClicked(f.quickGrid()->currentIndex());
        } else {
            QTest::mouseClick(widget<QPushButton>(f.quick.get(), u"selectButton"_s), Qt::LeftButton);
        }
        // JOSE SILVESTRE is file 12 in the module's patients.
        QCOMPARE(f.current(), 12);
        QCOMPARE(f.module->patients.indexFieldNames(), u"NF"_s);
        QCOMPARE(f.refreshes, 1);
        QVERIFY(!f.quick->isVisible());
        QVERIFY(!f.advanced->isVisible());
        QVERIFY(f.quickName()->text().isEmpty());
    }

    void quickCancelLeavesThePatient()
    {
        Fixture f;
        f.addSilvas();
        f.start();
        f.showQuick();
        QTest::keyClicks(f.quickName(), u"RUI"_s);
        QTest::mouseClick(widget<QPushButton>(f.quick.get(), u"cancelButton"_s), Qt::LeftButton);
        // Cancel leaves the module on patient 1 and calls no refresh.
        QCOMPARE(f.current(), 1);
        QCOMPARE(f.refreshes, 0);
        QVERIFY(!f.quick->isVisible());
    }

    void quickActivationRereadsPatients()
    {
        Fixture f;
        f.addSilvas();
        f.start();
        f.showQuick();
        QCOMPARE(f.quickPatients().recordCount(), 5);
        // The new patient is stored after the window has read its patients, so only a new reading
        // can show it.
        f.addPatient(20, u"ZELIA NOVA"_s);
        // The active window is cleared first, so the activation event sent next stands for the
        // window coming back.
        QApplication::setActiveWindow(nullptr);
        QEvent activate(QEvent::WindowActivate); // the window activated again
        QApplication::sendEvent(f.quick.get(), &activate);
        // The activation made the window read again: 5 patients become 6.
        QCOMPARE(f.quickPatients().recordCount(), 6);
        // ZE now finds the new patient by prefix.
        QTest::keyClicks(f.quickName(), u"ZE"_s);
        QCOMPARE(f.quickCurrent(), u"ZELIA NOVA"_s);
    }

    // ---- both windows -------------------------------------------------------------------

    void hidingOneHidesBoth_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Esc in the name") << u"esc1"_s;
        QTest::newRow("Esc in the number") << u"esc2"_s;
        QTest::newRow("Esc on Próximo") << u"escButton"_s;
        QTest::newRow("quick window closed") << u"closeQuick"_s;
    }
    // The test leaves text in all three boxes and a filled match list, then checks that each way
    // of hiding empties them and hides both windows.
    void hidingOneHidesBoth()
    {
        QFETCH(QString, how);
        Fixture f;
        f.addSilvas();
        f.start();
        f.showQuick();
        QTest::keyClicks(f.quickName(), u"AN"_s);
        f.showAdvanced();
        f.searchName(u"SIL"_s);
        f.advancedNumber()->setText(u"7"_s);
        if (how == u"esc1") {
            QTest::keyClick(f.advancedName(), Qt::Key_Escape);
        } else if (how == u"esc2") {
            QTest::keyClick(f.advancedNumber(), Qt::Key_Escape);
        } else if (how == u"escButton") {
            QTest::keyClick(f.next(), Qt::Key_Escape);
        } else {
            f.quick->close();
        }
        QVERIFY(!f.quick->isVisible());
        QVERIFY(!f.advanced->isVisible());
        QVERIFY(f.advancedName()->text().isEmpty());
        QVERIFY(f.advancedNumber()->text().isEmpty());
        QVERIFY(f.quickName()->text().isEmpty());
        // Hiding also turns Próximo off.
        QVERIFY(!f.next()->isEnabled());
        // Shown again: empty fields; the match list survived unless a key emptied it.
        f.showAdvanced();
        QVERIFY(f.advancedName()->text().isEmpty());
        // Only closing the quick window sends no key to the search window, so only then does the
        // match list 3, 7, 12, 0 survive.
        if (how == u"closeQuick")
            QCOMPARE(f.advanced->matches().mid(0, 4), (QVector<qint64>{3, 7, 12, 0}));
    }

    void windowsTakeTheirStoredPositions()
    {
        Fixture f;
        f.start();
        // Stored as id, top, left, height, width, as the expected rectangles show: 30 is read by
        // the quick search, 33 by the advanced one.
        f.module->saveWindowPosition(30, 40, -20, 300, 350);
        f.module->saveWindowPosition(33, 120, 200, 130, 480);
        search::QuickSearch quick(*f.module, {});
        search::AdvancedSearch advanced(*f.module, {});
        // (−20, 40) and 350×300 come from the first record; the negative left is used as stored.
        QCOMPARE(QRect(quick.pos(), quick.size()), QRect(-20, 40, 350, 300));
        QCOMPARE(QRect(advanced.pos(), advanced.size()), QRect(200, 120, 480, 130));
        QCOMPARE(quick.windowTitle(), u"Pesquisa..."_s);
        QCOMPARE(advanced.windowTitle(), u"Pesquisa de Paciente (n.º de ficha ou parte do nome)"_s);
        QVERIFY(!(advanced.windowFlags() & Qt::WindowStaysOnTopHint)); // the main window can come over it
        // The quick window's background comes from this blue-green-red value.
        QCOMPARE(quick.palette().color(QPalette::Window), controls::colorFromBgr(16767152));
    }
};

QTEST_MAIN(SearchTest)
#include "test_search.moc"
