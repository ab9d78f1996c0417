// Tests of the task manager: the reminder at a task's minute, the doctor's password, the "Dt"
// filter, the date box, a second task at the same hour, the table made when missing, closing.
#include "schedule/TaskManager.h"

#include "controls/DBCheckBox.h"
#include "controls/DBEdit.h"
#include "controls/DBGrid.h"
#include "controls/DBLookupComboBox.h"
#include "engine/Connection.h"
#include "platform/Sound.h"
#include "tests/schedule/ScheduleFixture.h"
#include "tests/support/WidgetLookup.h"

#include <QDateEdit>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;
using platform::DialogCall;
using schedule::TaskManager;

namespace {

// Two doctors and a task manager that is built only in start(), so each test can add task rows to
// the database before the manager first reads them.
struct Fixture : ScheduleFixture {
    // Counts the exclamation sounds the manager plays, read back as sound.exclamations.
    platform::RecordingSound sound;
    std::unique_ptr<TaskManager> tasks;
    // Zero until the constructor stores the ids that addDoctor returns; zero is also what
    // acceptedDoctor() gives when no doctor is accepted.
    int ana = 0;
    int rui = 0;

    Fixture()
    {
        ana = db.addDoctor(u"Dra. Ana"_s, u"abc"_s);
        // Rui has an empty password, which passwordBox uses for its cancel and typed cases.
        rui = db.addDoctor(u"Dr. Rui"_s, QString());
        // The clock is fixed at 08:00 on 12/12/2026; dayOffset in addTask and every tickAt are
        // taken from that day.
        clock.setNow(QDateTime(QDate(2026, 12, 12), QTime(8, 0)));
    }
    void start()
    {
        startDataModule();
        // Built on the running data module with the recording sound; tableMadeWhenMissing builds
        // it by hand instead, after dropping the table.
        tasks = std::make_unique<TaskManager>(*dm, sound);
    }
    void addTask(int doctor, int dayOffset, QTime hour, const QString& subject, bool warn = true)
    {
        // One Tarefa.DB row per call: Dia is today plus dayOffset (−1 is yesterday), and Aviso
        // holds warn, which is true unless a test turns it off.
        db.insert(u"Tarefa.DB"_s, {{u"Medico"_s, doctor},
                                   {u"Dia"_s, today().addDays(dayOffset)},
                                   {u"Hora"_s, hour},
                                   {u"Assunto"_s, subject},
                                   {u"Aviso"_s, warn}});
    }
    controls::DBLookupComboBox* doctorBox() const
    {
        return widget<controls::DBLookupComboBox>(tasks.get(), u"doctorBox"_s);
    }
    QTimer* reminderTimer() const { return widget<QTimer>(tasks.get(), u"reminderTimer"_s); }
    controls::DBGrid* tasksGrid() const { return widget<controls::DBGrid>(tasks.get(), u"tasksGrid"_s); }
    QToolButton* dateFilterButton() const { return widget<QToolButton>(tasks.get(), u"dateFilterButton"_s); }
    QToolButton* helpButton() const { return widget<QToolButton>(tasks.get(), u"helpButton"_s); }
    QDateEdit* dayEdit() const { return widget<QDateEdit>(tasks.get(), u"dayEdit"_s); }
    controls::DBEdit* subjectEdit() const { return widget<controls::DBEdit>(tasks.get(), u"subjectEdit"_s); }
    controls::DBCheckBox* warningBox() const { return widget<controls::DBCheckBox>(tasks.get(), u"warningBox"_s); }
    // Chooses the doctor in the box with the mouse and answers the password box.
    void choose(int index, const std::optional<QString>& password)
    {
        // The answer is queued before the click because the password box comes up during the pick.
        // A nullopt password queues a cancel.
        if (password)
            dialogs.answerInput(*password);
        else
            dialogs.answerCancel();
        // In the box Ana is index 0 and Rui index 1, as passwordBox's expected doctor shows.
        pickWithMouse(doctorBox(), index);
        // Fails the test if the queued answer was never taken, that is, if no password box came
        // up.
        QVERIFY(dialogs.allAnswersUsed());
    }
    // Sets the clock to today at the given time and runs checkReminders directly, so a test needs
    // no wait on the one-minute timer.
    void tickAt(QTime time)
    {
        clock.setNow(QDateTime(today(), time));
        tasks->checkReminders();
    }
    // Lists the subjects of the tasks dataset in its current order, reading each row through
    // valueAt instead of stepping the cursor.
    QStringList subjects()
    {
        QStringList list;
        engine::Table& t = dm->tasks;
        for (int row = 0; row < t.recordCount(); ++row)
            list << t.valueAt(row, t.fieldByName(u"Assunto"_s)).toString();
        return list;
    }
    // The subject of the row under the dataset's cursor, which reminders and Ctrl+Delete move and
    // act on.
    QString current() { return dm->tasks.fieldByName(u"Assunto"_s).asString(); }
};

} // namespace

// The doctor box, the reminder tick, the Dt filter, the date box and closing are all driven
// through the widgets found by object name in Fixture.
class TaskManagerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal)); }

    void startsWithoutDoctor()
    {
        Fixture f;
        f.start();
        QCOMPARE(f.tasks->windowTitle(), u"Gestor de Tarefas"_s);
        QVERIFY(!f.tasks->isVisible());
        // 60000 ms is one minute, the unit at which reminderAtItsMinute expects a task to come
        // due.
        QVERIFY(f.reminderTimer()->isActive()); // from creation, shown or not
        QCOMPARE(f.reminderTimer()->interval(), 60000);
        // With no doctor accepted yet, acceptedDoctor is 0, the tasks dataset is closed and the
        // grid is read-only.
        QVERIFY(!f.dm->tasks.isActive());
        QVERIFY(f.tasksGrid()->isReadOnly());
        // The Dt filter starts on, so past days start hidden.
        QVERIFY(f.dateFilterButton()->isChecked());
        QCOMPARE(f.tasks->acceptedDoctor(), 0);
        QCOMPARE(f.dayEdit()->date(), f.today());
    }

    void reminderAtItsMinute_data()
    {
        QTest::addColumn<QTime>("tick");
        QTest::addColumn<QString>("announced"); // empty: nothing
        QTest::addColumn<int>("sounds");
        // Tasks at 10:30 fire from 10:30:00 through 10:30:59.999 and not a second before or a
        // minute after. At 10:31 tomorrow's task at 10:31 stays silent too, since its day is not
        // today.
        QTest::newRow("a second early") << QTime(10, 29, 59) << QString() << 0;
        QTest::newRow("at the minute") << QTime(10, 30, 0) << u"dentista"_s << 1;
        QTest::newRow("end of the minute") << QTime(10, 30, 59, 999) << u"dentista"_s << 1;
        QTest::newRow("a minute late") << QTime(10, 31, 0) << QString() << 0;
        // A task stored at 10:45:15 is expected never to fire, even on a tick at exactly 10:45:15.
        QTest::newRow("hour with seconds never") << QTime(10, 45, 15) << QString() << 0;
        // Rui's 9:00 task stays silent while Ana is the accepted doctor.
        QTest::newRow("another doctor's never") << QTime(9, 0) << QString() << 0;
        // A task with Aviso off still shows the window and moves to its row, but plays no sound.
        QTest::newRow("no warning, no sound") << QTime(11, 0, 30) << u"calado"_s << 0;
    }
    void reminderAtItsMinute()
    {
        QFETCH(QTime, tick);
        QFETCH(QString, announced);
        QFETCH(int, sounds);
        Fixture f;
        f.addTask(f.ana, 0, QTime(8, 0), u"primeira"_s);
        f.addTask(f.ana, 0, QTime(10, 30), u"dentista"_s);
        f.addTask(f.ana, 0, QTime(10, 45, 15), u"com segundos"_s);
        f.addTask(f.ana, 0, QTime(11, 0), u"calado"_s, false);
        f.addTask(f.ana, 1, QTime(10, 31), u"amanhã"_s);
        f.addTask(f.rui, 0, QTime(9, 0), u"do Rui"_s);
        f.start();
        f.choose(0, u"abc"_s);
        QCOMPARE(f.tasks->acceptedDoctor(), f.ana);
        // Sorted by day and hour, Ana's 08:00 task comes first; choosing the doctor raises no
        // reminder by itself, even at the clock's 08:00.
        QCOMPARE(f.current(), u"primeira"_s);
        f.tickAt(tick);
        // The window starts hidden, so being visible after the tick is the sign that a reminder
        // fired.
        QCOMPARE(f.tasks->isVisible(), !announced.isEmpty());
        QCOMPARE(f.current(), announced.isEmpty() ? u"primeira"_s : announced);
        QCOMPARE(f.sound.exclamations, sounds);
    }

    // A tick while a task is being typed is skipped; closing the window saves the row and the
    // reminders go on with the window hidden.
    void editingSkipsTheTickAndClosingKeepsReminding()
    {
        Fixture f;
        f.addTask(f.ana, 0, QTime(10, 30), u"dentista"_s);
        f.addTask(f.ana, 0, QTime(10, 40), u"telefonar"_s);
        f.start();
        f.tasks->show();
        f.tasks->activateWindow();
        // The window must be active so the key clicks reach the subject edit.
        QVERIFY(QTest::qWaitForWindowActive(f.tasks.get()));
        f.choose(0, u"abc"_s);
        f.subjectEdit()->setFocus();
        // End puts the caret after "dentista", so the typed text is appended to it.
        QTest::keyClick(f.subjectEdit(), Qt::Key_End);
        QTest::keyClicks(f.subjectEdit(), u" ao Rui"_s);
        QVERIFY(f.dm->tasks.isEditing());
        // The tick falls inside dentista's minute, yet the row being typed is neither left nor
        // announced.
        f.tickAt(QTime(10, 30, 5));
        QVERIFY(f.dm->tasks.isEditing());
        QCOMPARE(f.current(), u"dentista"_s);
        QCOMPARE(f.sound.exclamations, 0);

        QVERIFY(f.tasks->close());
        QVERIFY(!f.dm->tasks.isEditing());
        // Rows keep the day/hour order: dentista at 10:30 before telefonar at 10:40, and the edit
        // was posted by the close.
        QCOMPARE(f.subjects(), (QStringList{u"dentista ao Rui"_s, u"telefonar"_s}));
        // With the window hidden, telefonar's minute shows it again and moves to its row.
        f.tickAt(QTime(10, 40, 1));
        QVERIFY(f.tasks->isVisible());
        QCOMPARE(f.current(), u"telefonar"_s);
    }

    // Closing the window only hides it: no password box comes up (the doctor box is hidden with its
    // window, its list never opened), the doctor stays accepted and his reminder still comes.
    void closingAsksNothingAndKeepsTheDoctor()
    {
        Fixture f;
        f.addTask(f.ana, 0, QTime(10, 30), u"dentista"_s);
        f.start();
        f.tasks->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.tasks.get()));
        f.choose(0, u"abc"_s);
        f.dialogs.answerCancel(); // what a password box would get, were one asked
        QVERIFY(f.tasks->close());
        // Lets any event queued by the close run before the test checks that no second dialog came
        // up.
        QCoreApplication::processEvents();
        QVERIFY(!f.tasks->isVisible());
        QCOMPARE(f.dialogs.calls.size(), 1); // the one password box of the choice
        QCOMPARE(f.tasks->acceptedDoctor(), f.ana);
        QVERIFY(f.dm->tasks.isActive());
        f.tickAt(QTime(10, 30, 20));
        QVERIFY(f.tasks->isVisible());
        QCOMPARE(f.current(), u"dentista"_s);
        QCOMPARE(f.sound.exclamations, 1);
    }

    void passwordBox_data()
    {
        QTest::addColumn<int>("doctorIndex");
        QTest::addColumn<std::optional<QString>>("answer"); // nullopt: cancelled
        QTest::addColumn<bool>("accepted");
        QTest::newRow("right") << 0 << std::optional<QString>(u"abc"_s) << true;
        QTest::newRow("wrong case") << 0 << std::optional<QString>(u"ABC"_s) << false;
        QTest::newRow("cancelled, password set") << 0 << std::optional<QString>() << false;
        // For a doctor with an empty password, cancelling the box is the accepted answer and any
        // typed text is refused; for Ana the match is case-sensitive, so ABC is refused.
        QTest::newRow("cancelled, empty password") << 1 << std::optional<QString>() << true;
        QTest::newRow("typed, empty password") << 1 << std::optional<QString>(u"x"_s) << false;
    }
    void passwordBox()
    {
        QFETCH(int, doctorIndex);
        QFETCH(std::optional<QString>, answer);
        QFETCH(bool, accepted);
        Fixture f;
        f.start();
        f.choose(doctorIndex, answer);
        const QList<DialogCall> calls = f.dialogs.calls;
        QCOMPARE(calls.size(), 1); // the input box, and no message after it
        QCOMPARE(calls[0].kind, DialogCall::Kind::Input);
        QCOMPARE(calls[0].title, u"Enter password"_s);
        QCOMPARE(calls[0].text, u"Password:"_s);
        QCOMPARE(calls[0].defaultText, QString());
        // Index 0 maps to Ana and 1 to Rui; a refusal leaves no doctor, 0.
        QCOMPARE(f.tasks->acceptedDoctor(), accepted ? (doctorIndex == 0 ? f.ana : f.rui) : 0);
        QCOMPARE(f.dm->tasks.isActive(), accepted);
        // The grid is writable only while a doctor is accepted.
        QCOMPARE(f.tasksGrid()->isReadOnly(), !accepted);

        // Opening the list again closes the tasks until a password is given.
        f.doctorBox()->showPopup();
        QVERIFY(!f.dm->tasks.isActive());
    }

    // Ctrl+Delete asks first, naming the task under the cursor; No keeps it.
    void deletingATaskAsksFirst_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void deletingATaskAsksFirst()
    {
        QFETCH(bool, yes);
        Fixture f;
        f.addTask(f.ana, 0, QTime(9, 0), u"telefonar"_s);
        f.addTask(f.ana, 1, QTime(10, 30), u"dentista"_s);
        f.start();
        f.tasks->show();
        f.choose(0, u"abc"_s);
        f.tasksGrid()->setFocus();
        // Rows are telefonar today at 9:00 and dentista tomorrow at 10:30, so Down moves to
        // dentista.
        QTest::keyClick(f.tasksGrid(), Qt::Key_Down);
        QCOMPARE(f.current(), u"dentista"_s);
        if (yes)
            f.dialogs.answerYes();
        else
            f.dialogs.answerNo();
        QTest::keyClick(f.tasksGrid(), Qt::Key_Delete, Qt::ControlModifier);
        // The question names the current row's subject, its day written as 13/12/2026 in the
        // Portuguese locale, and its hour.
        QCOMPARE(f.dialogs.texts(DialogCall::Kind::Confirm),
                 QStringList{u"Deseja Remover a Tarefa «dentista» de 13/12/2026 às 10:30 ?"_s});
        // Yes removes dentista from the file as well as from the view; No leaves both rows.
        QCOMPARE(f.db.count(u"Tarefa.DB"_s), yes ? 1 : 2);
        QCOMPARE(f.subjects(), yes ? QStringList{u"telefonar"_s} : (QStringList{u"telefonar"_s, u"dentista"_s}));
    }

    void keysNeverMoveTheDoctorBox()
    {
        Fixture f;
        f.start();
        // Neither Down nor F4 opens the list or moves the selection, so no password box is asked
        // for and the index stays −1.
        QTest::keyClick(f.doctorBox(), Qt::Key_Down);
        QTest::keyClick(f.doctorBox(), Qt::Key_F4);
        QVERIFY(!f.doctorBox()->view()->isVisible());
        QVERIFY(f.dialogs.calls.isEmpty());
        QCOMPARE(f.doctorBox()->currentIndex(), -1);
    }

    // The dataset holds only the accepted doctor's rows; the Dt filter further hides the days
    // before today.
    void dtHidesPastDays()
    {
        Fixture f;
        f.addTask(f.ana, -1, QTime(9, 0), u"ontem"_s);
        f.addTask(f.ana, 0, QTime(9, 0), u"hoje"_s);
        f.addTask(f.ana, 3, QTime(9, 0), u"depois"_s);
        f.addTask(f.rui, 0, QTime(9, 0), u"do Rui"_s);
        f.start();
        f.choose(0, u"abc"_s);
        // With the filter on, yesterday's ontem is hidden and Rui's row never appears.
        QCOMPARE(f.subjects(), (QStringList{u"hoje"_s, u"depois"_s}));
        QTest::mouseClick(f.dateFilterButton(), Qt::LeftButton);
        QVERIFY(!f.dateFilterButton()->isChecked());
        QCOMPARE(f.subjects(), (QStringList{u"ontem"_s, u"hoje"_s, u"depois"_s}));
        // The grid shows the same three rows as the dataset once the filter is off.
        QCOMPARE(f.tasksGrid()->model()->rowCount(), 3);
        QTest::mouseClick(f.dateFilterButton(), Qt::LeftButton);
        QCOMPARE(f.subjects(), (QStringList{u"hoje"_s, u"depois"_s}));
    }

    // A new row: warning on, the zero date shown; the date box writes the day; the same day and
    // hour twice is refused with the engine's message and the row stays in edit.
    void newTaskDateBoxAndKeyViolation()
    {
        Fixture f;
        f.addTask(f.ana, 0, QTime(10, 30), u"existente"_s);
        f.start();
        f.tasks->show();
        f.choose(0, u"abc"_s);
        QCOMPARE(f.dayEdit()->date(), f.today());
        f.tasksGrid()->setFocus();
        // Insert starts a new row for the accepted doctor in Insert state.
        QTest::keyClick(f.tasksGrid(), Qt::Key_Insert);
        QCOMPARE(f.dm->tasks.state(), engine::DatasetState::Insert);
        // A new row has no day, and the date box shows 1899-12-30 for it.
        QCOMPARE(f.dayEdit()->date(), QDate(1899, 12, 30));
        QVERIFY(f.warningBox()->isChecked());

        // Setting the box writes the day straight into the Dia field of the row being inserted.
        f.dayEdit()->setDate(f.today());
        QCOMPARE(f.dm->tasks.fieldByName(u"Dia"_s).asDate(), f.today());
        f.dm->tasks.fieldByName(u"Hora"_s).setValue(QTime(10, 30));
        f.subjectEdit()->setFocus();
        QTest::keyClicks(f.subjectEdit(), u"repetida"_s);
        // Day and hour equal those of existentede, so the post fails and close returns false,
        // leaving the window open.
        QVERIFY(!f.tasks->close());
        const QStringList refused = f.dialogs.texts(DialogCall::Kind::Message);
        QCOMPARE(refused.size(), 1);
        // Only the table's name is checked, not the whole engine message, since the rest of the
        // text comes from the engine.
        QVERIFY2(refused[0].contains(u"Tarefa.DB"_s), qPrintable(refused[0])); // the engine's message names the table
        // After the refusal the row stays in Insert with its values, so one changed hour is enough
        // to post it.
        QCOMPARE(f.dm->tasks.state(), engine::DatasetState::Insert);
        QCOMPARE(f.db.count(u"Tarefa.DB"_s), 1);

        f.dm->tasks.fieldByName(u"Hora"_s).setValue(QTime(11, 0));
        // With the hour at 11:00 the post succeeds and the close goes through.
        QVERIFY(f.tasks->close());
        QCOMPARE(f.db.count(u"Tarefa.DB"_s), 2);
        QCOMPARE(f.current(), u"repetida"_s);
        // The new row gets the accepted doctor's id without the test setting Medico.
        QCOMPARE(f.dm->tasks.fieldByName(u"Medico"_s).asInteger(), f.ana);
    }

    // A date chosen and then cancelled: the date box shows the row's stored day again.
    void cancelledDateGoesBackToTheStoredDay()
    {
        Fixture f;
        f.addTask(f.ana, 1, QTime(10, 30), u"dentista"_s);
        f.start();
        f.tasks->show();
        f.choose(0, u"abc"_s);
        QCOMPARE(f.dayEdit()->date(), f.today().addDays(1));
        f.dayEdit()->setFocus();
        // Up on the day section makes the date one day later and puts the row into Edit.
        QTest::keyClick(f.dayEdit(), Qt::Key_Up); // the day part goes up by one
        QCOMPARE(f.dm->tasks.state(), engine::DatasetState::Edit);
        QCOMPARE(f.dayEdit()->date(), f.today().addDays(2));
        f.tasksGrid()->setFocus();
        // Escape in the grid cancels the edit; the date box must follow the row back to its stored
        // day.
        QTest::keyClick(f.tasksGrid(), Qt::Key_Escape);
        QCOMPARE(f.dm->tasks.state(), engine::DatasetState::Browse);
        QCOMPARE(f.dm->tasks.fieldByName(u"Dia"_s).asDate(), f.today().addDays(1));
        QCOMPARE(f.dayEdit()->date(), f.today().addDays(1));
    }

    void dateBoxOnAClosedListStoresNothing()
    {
        Fixture f;
        f.start();
        // With no doctor accepted and the dataset closed, a date choice brings one message and
        // stores no row.
        f.dayEdit()->setDate(f.today().addDays(2));
        QCOMPARE(f.dialogs.texts(DialogCall::Kind::Message).size(), 1);
        QCOMPARE(f.db.count(u"Tarefa.DB"_s), 0);
    }

    void tableMadeWhenMissing()
    {
        Fixture f;
        f.startDataModule();
        // The dataset is closed before its table is dropped; the manager built next is expected to
        // create Tarefa.DB again.
        f.dm->tasks.close();
        f.db.connection().execute(u"drop table \"Tarefa.DB\""_s);
        f.tasks = std::make_unique<TaskManager>(*f.dm, f.sound);
        QVERIFY(f.db.connection().tableExists(u"Tarefa.DB"_s));
        // The recreated table takes a row and the chosen doctor sees it, showing the new table is
        // usable.
        f.addTask(f.ana, 0, QTime(10, 30), u"nova"_s);
        f.choose(0, u"abc"_s);
        QCOMPARE(f.subjects(), QStringList{u"nova"_s});
    }

    void helpMessage()
    {
        Fixture f;
        f.start();
        QTest::mouseClick(f.helpButton(), Qt::LeftButton);
        // The help text separates its five lines with \r.
        QCOMPARE(
            f.dialogs.texts(DialogCall::Kind::Message),
            QStringList{
                u"1. Selecione o Médico.\r2. Insira novas tarefas na grelha, abaixo, em novas linhas (tecla Insert).\r"
                u"3. Insira a Data e a Hora da tarefa. Será avisado nessa altura.\r4. As tarefas são sempre ordenanas por Dia/Hora.\r"
                u"5. Pode filtrar as tarefas, escondendo as passadas."_s});
    }
};

QTEST_MAIN(TaskManagerTest)
#include "test_task_manager.moc"
