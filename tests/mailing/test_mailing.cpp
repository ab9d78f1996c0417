// Tests of the mailing export: moving fields, the filter text, the file's bytes, conditions only when
// wide, values as text, and conditions the engine refuses.
#include "data/DataModule.h"
#include "mailing/MailingExport.h"
#include "mailing/MailingFilter.h"
#include "platform/FakeClock.h"
#include "platform/ScriptedDialogs.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/WidgetLookup.h"

#include <QApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QtTest>

using namespace Qt::StringLiterals;
using mailing::MailingExport;
using platform::DialogCall;

namespace {

// Holds one test's database, scripted dialogs, a fixed clock and a temporary folder; every test
// adds its patients to db before calling start, which builds the data module and opens the window.
struct Fixture {
    TestDatabase db;
    platform::ScriptedDialogs dialogs;
    platform::FakeClock clock{QDateTime(QDate(2026, 12, 12), QTime(10, 0))};
    std::unique_ptr<data::DataModule> module;
    // A QPointer turns null once the window deletes itself after an export or a cancelled save,
    // which the tests check with isNull.
    QPointer<MailingExport> window;
    QTemporaryDir folder;

    void start()
    {
        module = std::make_unique<data::DataModule>(dialogs, clock);
        openWindow();
    }
    void openWindow()
    {
        // The window has no parent; it is shown and activated so that simulated clicks and keys
        // reach it. A failed QVERIFY returns only from this helper.
        window = new MailingExport(*module);
        window->show();
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
    }
    // Deleting a null pointer does nothing, so a window that already deleted itself is not deleted
    // twice.
    ~Fixture() { delete window.data(); }

    QListWidget* available() const { return widget<QListWidget>(window, u"availableFieldsList"_s); }
    QListWidget* chosen() const { return widget<QListWidget>(window, u"chosenFieldsList"_s); }
    QPushButton* button(const QString& name) const { return widget<QPushButton>(window, name); }
    QTableWidget* grid() const { return widget<QTableWidget>(window, u"conditionsGrid"_s); }

    // Every export in these tests goes to the same file in the temporary folder, which is removed
    // with the fixture.
    QString path() const { return folder.filePath(u"Dados.txt"_s); }
    QStringList entries(QListWidget* list) const
    {
        QStringList texts;
        for (int row = 0; row < list->count(); ++row)
            texts.append(list->item(row)->text());
        return texts;
    }
    // Clicks an entry of a list; with Ctrl it joins the selection.
    void pick(QListWidget* list, const QString& label, Qt::KeyboardModifiers modifiers = {})
    {
        // value(0) gives null when no entry has exactly this text, and QVERIFY2 then reports the
        // missing label.
        QListWidgetItem* item = list->findItems(label, Qt::MatchExactly).value(0);
        QVERIFY2(item, qPrintable(label));
        // Scrolling first keeps the item's rectangle inside the viewport, so the click lands on it
        // even far down the list.
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, list->visualItemRect(item).center());
    }
    void include(const QString& label)
    {
        pick(available(), label);
        QTest::mouseClick(button(u"includeButton"_s), Qt::LeftButton);
    }
    // Types into a cell of the conditions grid, over what it held, and confirms with Enter.
    void condition(int row, int column, const QString& text)
    {
        QTableWidget* grid = this->grid();
        const QRect cell = grid->visualRect(grid->model()->index(row, column));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        // F2 opens an editor on the cell that the click made current.
        QTest::keyClick(grid, Qt::Key_F2);
        QWidget* editor = QApplication::focusWidget();
        // The editor must hold the focus, or the keys below would go to the grid itself.
        QVERIFY(editor && editor != grid);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        // Ctrl+A and Backspace remove what the cell held, so an empty text clears the cell.
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The editor closes and goes on the event loop, as between a user's keys.
        QCoreApplication::processEvents();
        // processEvents alone does not carry out deleteLater requests, so they are sent explicitly
        // to destroy the closed editor.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // "Criar..." answering the save dialog with the fixture's file.
    void create()
    {
        // The answer is set before the click because the click opens the save dialog at once.
        dialogs.answerFile(path());
        QTest::mouseClick(button(u"createButton"_s), Qt::LeftButton);
    }
    QByteArray file() const
    {
        QFile f(path());
        // "(missing)" makes a failed comparison show that the file was absent rather than empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }
};

} // namespace

class MailingTest : public QObject {
    Q_OBJECT
private slots:
    // The whole run uses the Portuguese locale, which shapes the dates written in valuesAsText.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal)); }

    void createdNarrowWithAllFieldsAvailable()
    {
        Fixture f;
        f.start();
        MailingExport* w = f.window;
        QCOMPARE(w->windowTitle(), u"Dados para o Ficheiro de Exportação"_s);
        QCOMPARE(w->width(), MailingExport::narrowWidth);
        // Every field starts in the available list; the grid has a row for each of the 37 fields.
        QCOMPARE(f.entries(f.available()).size(), 37);
        QCOMPARE(f.entries(f.available()).first(), u"Ficha"_s);
        QCOMPARE(f.entries(f.available()).last(), u"Observações"_s);
        QVERIFY(f.button(u"includeButton"_s)->isEnabled() && f.button(u"includeAllButton"_s)->isEnabled());
        QVERIFY(!f.button(u"excludeButton"_s)->isEnabled() && !f.button(u"excludeAllButton"_s)->isEnabled());
        QCOMPARE(f.grid()->rowCount(), 37);
        // The examples box holds eleven lines.
        QCOMPARE(widget<QPlainTextEdit>(w, u"examplesText"_s)->toPlainText().split(u'\n').size(), 11);
        QTest::mouseClick(f.button(u"conditionsButton"_s), Qt::LeftButton);
        QCOMPARE(w->width(), MailingExport::wideWidth);
        QCOMPARE(f.button(u"conditionsButton"_s)->text(), u"Em que... <<"_s);
        QTest::mouseClick(f.button(u"conditionsButton"_s), Qt::LeftButton);
        QCOMPARE(w->width(), MailingExport::narrowWidth);
        QCOMPARE(f.button(u"conditionsButton"_s)->text(), u"Em que... >>"_s);
    }

    void movesAndButtons()
    {
        Fixture f;
        f.start();
        // Two entries moved together arrive last first.
        f.pick(f.available(), u"Nome"_s);
        f.pick(f.available(), u"Morada"_s, Qt::ControlModifier);
        QTest::mouseClick(f.button(u"includeButton"_s), Qt::LeftButton);
        QCOMPARE(f.entries(f.chosen()), (QStringList{u"Morada"_s, u"Nome"_s}));
        // The entry now where the first moved one was is selected in the list that lost them.
        QCOMPARE(f.available()->selectedItems().value(0)->text(), u"Cód. Postal"_s);
        QVERIFY(f.button(u"excludeButton"_s)->isEnabled());
        // Include all empties the available list, which disables both include buttons and enables
        // both exclude buttons.
        QTest::mouseClick(f.button(u"includeAllButton"_s), Qt::LeftButton);
        QCOMPARE(f.available()->count(), 0);
        QCOMPARE(f.chosen()->count(), 37);
        QVERIFY(!f.button(u"includeButton"_s)->isEnabled() && !f.button(u"includeAllButton"_s)->isEnabled());
        QVERIFY(f.button(u"excludeButton"_s)->isEnabled() && f.button(u"excludeAllButton"_s)->isEnabled());
        f.pick(f.chosen(), u"Ficha"_s);
        QTest::mouseClick(f.button(u"excludeButton"_s), Qt::LeftButton);
        QCOMPARE(f.entries(f.available()), QStringList{u"Ficha"_s});
        QTest::mouseClick(f.button(u"excludeAllButton"_s), Qt::LeftButton);
        QCOMPARE(f.chosen()->count(), 0);
        QCOMPARE(f.available()->count(), 37);
        QVERIFY(f.button(u"includeButton"_s)->isEnabled() && f.button(u"includeAllButton"_s)->isEnabled());
        QVERIFY(!f.button(u"excludeButton"_s)->isEnabled() && !f.button(u"excludeAllButton"_s)->isEnabled());
    }

    // Each condition is label, column, lower bound and upper bound; a lower bound becomes ">=", an
    // upper bound "<=", all joined by AND in the given order, and an empty bound adds nothing.
    void filterText()
    {
        using mailing::MailingCondition;
        QCOMPARE(mailing::mailingFilterText(
                     {{u"Nome"_s, u"NOME"_s, u"A"_s, u"D"_s}, {u"Sexo"_s, u"SEXO"_s, u"F"_s, u"F"_s}}),
                 u"NOME>='A' AND NOME<='D' AND SEXO>='F' AND SEXO<='F'"_s);
        QCOMPARE(
            mailing::mailingFilterText({{u"Idade"_s, u"IDADE"_s, {}, u"40"_s}, {u"Nome"_s, u"NOME"_s, u"M"_s, {}}}),
            u"IDADE<='40' AND NOME>='M'"_s);
        // A condition with both bounds empty gives an empty filter.
        QCOMPARE(mailing::mailingFilterText({{u"Nome"_s, u"NOME"_s, {}, {}}}), QString());
    }

    // "Ficha" then "Nome": the header, then each patient in name order, every value followed by a tab.
    void fichaThenNomeBytes()
    {
        Fixture f;
        f.db.addPatient(u"RUI"_s);
        f.db.addPatient(u"JOÃO"_s);
        f.db.addPatient(u"ANA"_s);
        f.start();
        f.include(u"Ficha"_s);
        f.include(u"Nome"_s);
        f.create();
        // The header lists the labels; each patient takes one line, sorted by name. The fichas
        // come out as 3, 2, 1 because the first patient added is numbered 1. The accented letter
        // is written as one byte.
        QCOMPARE(f.file(), QByteArray("Ficha\tNome\t\r\n3\tANA\t\r\n2\tJO\xC3O\t\r\n1\tRUI\t\r\n"));
        // There are two dialogs: the save dialog, then the completion message.
        QCOMPARE(f.dialogs.calls.size(), 2);
        const DialogCall& save = f.dialogs.calls.first();
        QCOMPARE(save.kind, DialogCall::Kind::SaveFile);
        QCOMPARE(save.options.fileName, u"Dados"_s);
        QCOMPARE(save.options.filter, u"*.txt|*.txt"_s);
        QCOMPARE(save.options.defaultExtension, u".txt"_s);
        QVERIFY(save.options.confirmOverwrite);
        QCOMPARE(f.dialogs.calls.last().text,
                 u"Exportação concluída.\rPode tratar os Dados no Word/Excell/Access/..."_s);
        // The window deletes itself later, so QTRY_VERIFY runs the event loop until the pointer
        // turns null.
        QTRY_VERIFY(f.window.isNull()); // closed and gone
    }

    void noFieldChosenWritesEmptyLines()
    {
        Fixture f;
        f.db.addPatient(u"ANA"_s);
        f.db.addPatient(u"RUI"_s);
        f.start();
        f.create();
        // With no field chosen, the header and each of the two patients still end a line, giving
        // three bare CRLFs.
        QCOMPARE(f.file(), QByteArray("\r\n\r\n\r\n"));
    }

    void cancelledSaveClosesAndWritesNothing()
    {
        Fixture f;
        f.db.addPatient(u"ANA"_s);
        f.start();
        f.include(u"Nome"_s);
        // Cancelling the save still closes the window but writes no file.
        f.dialogs.answerCancel();
        QTest::mouseClick(f.button(u"createButton"_s), Qt::LeftButton);
        QTRY_VERIFY(f.window.isNull());
        QVERIFY(!QFile::exists(f.path()));
    }

    void conditionsApplyOnlyWhileWide()
    {
        Fixture f;
        f.db.addPatient(u"ANA"_s, {{u"SEXO"_s, u"F"_s}});
        f.db.addPatient(u"RUI"_s, {{u"SEXO"_s, u"M"_s}});
        f.db.addPatient(u"ZITA"_s, {{u"SEXO"_s, u"F"_s}});
        f.start();
        f.include(u"Nome"_s);
        f.include(u"Sexo"_s);
        QTest::mouseClick(f.button(u"conditionsButton"_s), Qt::LeftButton);
        f.condition(1, 0, u"F"_s);
        f.condition(1, 1, u"F"_s);
        f.condition(0, 1, u"y"_s);                                          // names up to "Y", ignoring case
        // Narrowing the window leaves the typed cells in place but keeps them out of the export.
        QTest::mouseClick(f.button(u"conditionsButton"_s), Qt::LeftButton); // narrow again: the conditions are ignored
        f.create();
        QCOMPARE(f.file(), QByteArray("Nome\tSexo\t\r\nANA\tF\t\r\nRUI\tM\t\r\nZITA\tF\t\r\n"));
        QTRY_VERIFY(f.window.isNull());

        // A new window on the same module, given the same conditions but left wide, keeps only the
        // patient who has sex F and whose name is up to "y"; the other F patient's name sorts past
        // "Y".
        f.openWindow();
        f.include(u"Nome"_s);
        f.include(u"Sexo"_s);
        QTest::mouseClick(f.button(u"conditionsButton"_s), Qt::LeftButton);
        f.condition(1, 0, u"F"_s);
        f.condition(1, 1, u"F"_s);
        f.condition(0, 1, u"y"_s);
        f.create();
        QCOMPARE(f.file(), QByteArray("Nome\tSexo\t\r\nANA\tF\t\r\n"));
    }

    void valuesAsText()
    {
        Fixture f;
        // An integer, a date, a date-time, a note with a line break and a postal code, plus
        // Telefone left unset.
        f.db.addPatient(u"ANA"_s, {{u"MEDICO"_s, 2},
                                   {u"DNASC"_s, QDate(1955, 2, 14)},
                                   {u"D1CONS"_s, QDateTime(QDate(2020, 6, 1), QTime(9, 30))},
                                   {u"OUTROS"_s, u"alergia\r\nà penicilina"_s},
                                   {u"CPOSTAL"_s, u"4000123"_s}});
        f.start();
        for (const QString& label :
             {u"Médico"_s, u"Dt. Nasc."_s, u"Dt. 1ª. Cons."_s, u"Observações"_s, u"Cód. Postal"_s, u"Telefone"_s})
            f.include(label);
        f.create();
        // The string is split after a hex escape wherever a hex letter follows it, since an escape
        // would swallow "d" or "e". Dates come out day/month/year, the date-time with seconds, the
        // line break as a space, and the unset Telefone as nothing before its tab.
        QCOMPARE(f.file(), QByteArray("M\xE9"
                                      "dico\tDt. Nasc.\tDt. 1\xAA. Cons.\tObserva\xE7\xF5"
                                      "es\tC\xF3"
                                      "d. Postal\tTelefone\t\r\n"
                                      "2\t14/02/1955\t01/06/2020 09:30:00\talergia \xE0 penicilina\t4000123\t\t\r\n"));
    }

    // A note on several lines stays on its patient's line: each line break, whatever its form, is
    // written as one space; every other character as stored.
    void lineBreaksInAValue_data()
    {
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("CR LF") << u"alergia\r\nasma"_s << QByteArray("alergia asma");
        QTest::newRow("LF") << u"alergia\nasma"_s << QByteArray("alergia asma");
        QTest::newRow("CR") << u"alergia\rasma"_s << QByteArray("alergia asma");
        // Each break becomes its own space, so a blank line leaves two spaces.
        QTest::newRow("blank line") << u"alergia\r\n\r\nasma"_s << QByteArray("alergia  asma");
        QTest::newRow("at the end") << u"alergia\r\n"_s << QByteArray("alergia ");
        QTest::newRow("quotes and a tab kept") << u"\"a\"\tb;c"_s << QByteArray("\"a\"\tb;c");
        // Windows-1252: Latin-1 as it is, its own characters where Latin-1 has controls.
        QTest::newRow("Windows-1252 characters")
            << u"ÀÿªºçÇ € “x” ‘y’ – — … Œ œ Š š Ž ž Ÿ ƒ ™ • † ‡ ‰ ˆ ˜ ‹ ›"_s
            << QByteArray("\xC0\xFF\xAA\xBA\xE7\xC7 \x80 \x93x\x94 \x91y\x92 \x96 \x97 "
                          "\x85 \x8C \x9C \x8A \x9A \x8E \x9E \x9F \x83 \x99 \x95 "
                          "\x86 \x87 \x89 \x88 \x98 \x8B \x9B");
    }
    void lineBreaksInAValue()
    {
        QFETCH(QString, notes);
        QFETCH(QByteArray, written);
        Fixture f;
        f.db.addPatient(u"ANA"_s, {{u"OUTROS"_s, notes}});
        f.db.addPatient(u"RUI"_s);
        f.start();
        f.include(u"Nome"_s);
        f.include(u"Observações"_s);
        f.create();
        // The second patient has no note, which leaves an empty value between tabs.
        QCOMPARE(f.file(), "Nome\tObserva\xE7\xF5"
                           "es\t\r\nANA\t"
                               + written + "\t\r\nRUI\t\t\r\n");
    }

    void unwritableFileAndLostCharacters()
    {
        Fixture f;
        // The name holds characters with no Windows-1252 byte.
        f.db.addPatient(u"ŁUKASZ 😀 Ā"_s);
        f.start();
        f.include(u"Nome"_s);
        // The folder "falta" does not exist, so the file cannot be opened.
        f.dialogs.answerFile(f.folder.filePath(u"falta/Dados.txt"_s));
        QTest::mouseClick(f.button(u"createButton"_s), Qt::LeftButton);
        // The window stays open after the failed write, and the first message names the path.
        QVERIFY(!f.window.isNull());
        QVERIFY(f.dialogs.texts(DialogCall::Kind::Message).value(0).contains(u"falta/Dados.txt"_s));
        f.create();
        // Each character that Windows-1252 lacks becomes one "?", the emoji included.
        QCOMPARE(f.file(), QByteArray("Nome\t\r\n?UKASZ ? ?\t\r\n"));
        const QStringList messages = f.dialogs.texts(DialogCall::Kind::Message);
        // The messages are the write failure, a warning naming Windows-1252, and one more after
        // the second export.
        QCOMPARE(messages.size(), 3);
        QVERIFY(messages[1].contains(u"Windows-1252"_s));
    }

    // Patients chosen by age among thousands, far past the cursor's pages: every one of them, in name
    // order, as plain SQL selects them.
    void conditionsOverManyPatients()
    {
        Fixture f;
        f.db.connection().backend().begin();
        for (int i = 0; i < 3000; ++i)
            f.db.addPatient(u"P%1"_s.arg(i * 7 % 1000, 4, 10, QChar(u'0')), {{u"IDADE"_s, i % 90}});
        f.db.connection().backend().commit();
        QByteArray expected = "Ficha\tNome\tIdade\t\r\n";
        const QList<QVariantList> rows = f.db.connection().select(
            u"select NF, NOME, IDADE from Klvid where IDADE >= 30 and IDADE <= 40 order by NOME, NF"_s);
        QCOMPARE(rows.size(), 33 * 11);
        for (const QVariantList& row : rows)
            expected +=
                (row[0].toString() + u'\t' + row[1].toString() + u'\t' + row[2].toString() + u"\t\r\n"_s).toLatin1();
        f.start();
        for (const QString& label : {u"Ficha"_s, u"Nome"_s, u"Idade"_s})
            f.include(label);
        QTest::mouseClick(f.button(u"conditionsButton"_s), Qt::LeftButton);
        // Row 2 is Idade, the third chosen field, with bounds 30 and 40.
        f.condition(2, 0, u"30"_s);
        f.condition(2, 1, u"40"_s);
        f.create();
        QCOMPARE(f.file(), expected);
        // The only message is the completion, with no warning.
        QCOMPARE(f.dialogs.texts(DialogCall::Kind::Message),
                 QStringList{u"Exportação concluída.\rPode tratar os Dados no Word/Excell/Access/..."_s});
    }

    void gridScrollsWithTheChosenList()
    {
        Fixture f;
        f.start();
        QTest::mouseClick(f.button(u"includeAllButton"_s), Qt::LeftButton);
        QTest::mouseClick(f.button(u"conditionsButton"_s), Qt::LeftButton);
        QCoreApplication::processEvents(); // the list lays out its new entries
        QScrollBar* grid = f.grid()->verticalScrollBar();
        QScrollBar* list = f.chosen()->verticalScrollBar();
        // Moving the grid's scroll bar moves the list's by the same value, and in both the value
        // counts rows, so row 10 becomes the list's top entry.
        grid->setValue(10);
        QCOMPARE(list->value(), 10);
        QCOMPARE(f.chosen()->indexAt(QPoint(4, 4)).row(), 10);
        f.pick(f.chosen(), u"Observações"_s); // the last entry: the list scrolls to it
        // The link works the other way too: the list scrolls to show the entry it picked, and the
        // grid follows.
        QCOMPARE(grid->value(), list->value());
        QVERIFY(grid->value() > 10);
    }

    // A condition the engine cannot take is refused naming the field; the file that was there stays as
    // it was, the window stays, and corrected conditions export.
    void refusedConditions_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("from");
        QTest::newRow("quote in a cell") << u"Nome"_s << u"O'BRIEN"_s;
        QTest::newRow("quote that would add a condition") << u"Nome"_s << u"A' OR NOME>='"_s;
        QTest::newRow("number that is not") << u"Idade"_s << u"quarenta"_s;
        QTest::newRow("too long for the field") << u"Sexo"_s << u"FF"_s;
        QTest::newRow("not a date") << u"Dt. 1ª. Cons."_s << u"31-2-2020"_s;
        QTest::newRow("notes") << u"Observações"_s << u"a"_s;
    }
    void refusedConditions()
    {
        QFETCH(QString, label);
        QFETCH(QString, from);
        Fixture f;
        f.db.addPatient(u"ANA"_s, {{u"IDADE"_s, 30}});
        f.start();
        f.include(label);
        QTest::mouseClick(f.button(u"conditionsButton"_s), Qt::LeftButton);
        // With one chosen field, row 0 column 0 is that field's lower bound.
        f.condition(0, 0, from);
        {
            QFile earlier(f.path());
            // An earlier file of 8 bytes lets the test show that a refused export leaves it
            // untouched.
            QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write("antigo\r\n") == 8);
        }
        f.create();
        const QStringList messages = f.dialogs.texts(DialogCall::Kind::Message);
        QCOMPARE(messages.size(), 1);
        // The message names the field between « and ».
        QVERIFY2(messages.first().contains(u"«%1»"_s.arg(label)), qPrintable(messages.first()));
        QCOMPARE(f.file(), QByteArray("antigo\r\n"));
        QVERIFY(!f.window.isNull());

        // Corrected, the export goes through.
        f.condition(0, 0, QString());
        f.create();
        QTRY_VERIFY(f.window.isNull());
        // The header and the one patient give two lines.
        QVERIFY(f.file().endsWith("\t\r\n") && f.file().count("\r\n") == 2);
    }
};

QTEST_MAIN(MailingTest)
#include "test_mailing.moc"
