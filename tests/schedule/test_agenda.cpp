// Tests of the agenda window: the list of today's appointments, the password, the minute refresh,
// opening a patient by double click, an engine failure, and closing and showing again.
#include "schedule/Agenda.h"

#include "controls/DBLookupComboBox.h"
#include "engine/Connection.h"
#include "tests/schedule/ScheduleFixture.h"
#include "tests/support/WidgetLookup.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;
using platform::DialogCall;
using schedule::Agenda;

namespace {

struct Fixture : ScheduleFixture {
    std::unique_ptr<Agenda> agenda;
    int patientShown = 0;
    // Doctor numbers returned by addDoctor; the passwords are set just below.
    int ana = 0; // doctors
    int rui = 0;

    Fixture()
    {
        ana = db.addDoctor(u"Dra. Ana"_s, u"abc"_s);
        rui = db.addDoctor(u"Dr. Rui"_s, u"Rui1"_s);
        db.addProcedure(u"CON"_s, u"Consulta"_s);
        db.addProcedure(u"DES"_s, u"Destartarização"_s);
    }
    void start()
    {
        startDataModule();
        // The callback only counts calls, so tests can check whether a double click opened a
        // patient.
        agenda = std::make_unique<Agenda>(*dm, [this] { ++patientShown; });
        agenda->show();
    }
    // day(-1) is yesterday at 00:00, and day(0, 14:00) is today at 14:00, which the list leaves
    // out.
    QDateTime day(int offset = 0, QTime time = QTime(0, 0)) const { return QDateTime(today().addDays(offset), time); }
    QLineEdit* passwordEdit() const { return widget<QLineEdit>(agenda.get(), u"passwordEdit"_s); }
    QToolButton* openButton() const { return widget<QToolButton>(agenda.get(), u"openButton"_s); }
    QListWidget* appointmentsList() const { return widget<QListWidget>(agenda.get(), u"appointmentsList"_s); }
    QTimer* refreshTimer() const { return widget<QTimer>(agenda.get(), u"refreshTimer"_s); }
    controls::DBLookupComboBox* doctorBox() const
    {
        return widget<controls::DBLookupComboBox>(agenda.get(), u"doctorBox"_s);
    }
    // Enter true presses Return in the password box, and false clicks the open button; both ways
    // are tested.
    void typePassword(const QString& password, bool enter = true)
    {
        QTest::keyClicks(passwordEdit(), password);
        if (enter)
            QTest::keyClick(passwordEdit(), Qt::Key_Return);
        else
            QTest::mouseClick(openButton(), Qt::LeftButton);
    }
    QStringList items() const
    {
        QStringList texts;
        for (int i = 0; i < appointmentsList()->count(); ++i)
            texts << appointmentsList()->item(i)->text();
        return texts;
    }
    QList<Qt::CheckState> checks() const
    {
        QList<Qt::CheckState> states;
        for (int i = 0; i < appointmentsList()->count(); ++i)
            states << appointmentsList()->item(i)->checkState();
        return states;
    }
    void verifyClosed()
    {
        QVERIFY(!openButton()->isChecked());
        QCOMPARE(openButton()->text(), u"&Abrir"_s);
        QVERIFY(!refreshTimer()->isActive());
        QVERIFY(!appointmentsList()->isEnabled());
        QCOMPARE(appointmentsList()->count(), 0);
    }
    void doubleClick(int row)
    {
        QListWidget* list = appointmentsList();
        const QRect rect = list->visualItemRect(list->item(row));
        // a point right of the check mark, on the text
        const QPoint at(rect.left() + rect.width() / 2, rect.center().y());
        // A single click precedes the double click, as in a real mouse double click.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }
};

} // namespace

class AgendaTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal)); }

    // Only the chosen doctor's appointments of today at 00:00 whose procedure is known, in text
    // order of the hour, with their notes and check marks.
    void listsTodaysAppointments()
    {
        Fixture f;
        f.db.addAgenda(f.ana, f.day(), u"9:30"_s, u"Ana Costa"_s, u"CON"_s, u"C"_s, u"trazer RX"_s);
        f.db.addAgenda(f.ana, f.day(), u"10:00"_s, u"Bruno Dias"_s, u"DES"_s, u"F"_s);
        f.db.addAgenda(f.ana, f.day(), u"11:00"_s, u"Carla Reis"_s, u"CON"_s, u"X"_s);
        // Excluded because its date is not at 00:00.
        f.db.addAgenda(f.ana, f.day(0, QTime(14, 0)), u"14:00"_s, u"Hora Na Data"_s, u"CON"_s);
        f.db.addAgenda(f.ana, f.day(-1), u"08:00"_s, u"Ontem"_s, u"CON"_s);
        // ZZZ was never added as a procedure, so this row is dropped.
        f.db.addAgenda(f.ana, f.day(), u"08:30"_s, u"Sem Exame"_s, u"ZZZ"_s);
        f.db.addAgenda(f.rui, f.day(), u"08:45"_s, u"Outro Medico"_s, u"CON"_s);
        f.start();

        // No doctor chosen: the first doctor's password opens the first doctor's agenda.
        f.typePassword(u"abc"_s);
        QVERIFY(f.openButton()->isChecked());
        QCOMPARE(f.openButton()->text(), u"&Fechar"_s);
        QVERIFY(f.refreshTimer()->isActive());
        QCOMPARE(f.refreshTimer()->interval(), 60000);
        QVERIFY(f.passwordEdit()->text().isEmpty());
        // Sorted as text, "10:00" and "11:00" come before "9:30" because '1' sorts below '9'. Only
        // a note adds the bracketed suffix.
        QCOMPARE(f.items(),
                 (QStringList{u"[ 10:00 ] Bruno Dias - Destartarização"_s, u"[ 11:00 ] Carla Reis - Consulta"_s,
                              u"[ 9:30 ] Ana Costa - Consulta  [ trazer RX ]"_s}));
        // Traced by row: F (Bruno) gives PartiallyChecked, X (Carla) gives Unchecked, and C (Ana)
        // gives Checked.
        QCOMPARE(f.checks(), (QList<Qt::CheckState>{Qt::PartiallyChecked, Qt::Unchecked, Qt::Checked}));
        QVERIFY(f.dialogs.calls.isEmpty());
    }

    void passwordDecidesWhetherTheAgendaOpens_data()
    {
        QTest::addColumn<int>("doctorIndex"); // in the box; -1: none chosen
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("enter"); // Enter in the box, or a click on "&Abrir"
        QTest::addColumn<bool>("opens");
        QTest::newRow("first doctor, no choice, button") << -1 << u"abc"_s << false << true;
        // The password comparison is case-sensitive.
        QTest::newRow("other case refused") << -1 << u"ABC"_s << true << false;
        QTest::newRow("empty refused") << -1 << QString() << true << false;
        QTest::newRow("second doctor's own") << 1 << u"Rui1"_s << true << true;
        // Another doctor's password does not open the chosen doctor's agenda.
        QTest::newRow("first doctor's for the second") << 1 << u"abc"_s << false << false;
        QTest::newRow("prefix refused") << 1 << u"Rui"_s << true << false;
    }
    void passwordDecidesWhetherTheAgendaOpens()
    {
        QFETCH(int, doctorIndex);
        QFETCH(QString, password);
        QFETCH(bool, enter);
        QFETCH(bool, opens);
        Fixture f;
        f.db.addAgenda(f.rui, f.day(), u"10:00"_s, u"Paciente do Rui"_s, u"CON"_s);
        f.start();
        QCOMPARE(f.doctorBox()->count(), 2);
        if (doctorIndex >= 0) {
            pickWithMouse(f.doctorBox(), doctorIndex);
            QCOMPARE(f.doctorBox()->currentIndex(), doctorIndex);
        }
        f.typePassword(password, enter);
        QCOMPARE(f.openButton()->isChecked(), opens);
        QVERIFY(f.passwordEdit()->text().isEmpty());
        // With no doctor chosen, the first doctor's empty agenda opens. Choosing Rui (index 1)
        // shows his single appointment.
        if (opens)
            QCOMPARE(f.items().size(), doctorIndex == 1 ? 1 : 0);
        else
            f.verifyClosed();
        QVERIFY(f.dialogs.calls.isEmpty()); // a refusal says nothing
    }

    // Each tick re-reads the list (and follows the calendar); opening the doctor box closes the agenda.
    void tickRefreshesAndTheDoctorBoxCloses()
    {
        Fixture f;
        f.start();
        pickWithMouse(f.doctorBox(), 1);
        f.typePassword(u"Rui1"_s);
        QCOMPARE(f.items(), QStringList());
        f.db.addAgenda(f.rui, f.day(), u"16:00"_s, u"Nova Marcação"_s, u"CON"_s);
        f.db.addAgenda(f.rui, f.day(1), u"09:00"_s, u"Amanhã"_s, u"CON"_s);
        // Calls what the timer does on each tick instead of waiting 60 s.
        f.agenda->refresh(); // the timer's tick
        QCOMPARE(f.items(), QStringList{u"[ 16:00 ] Nova Marcação - Consulta"_s});
        QCOMPARE(f.doctorBox()->currentIndex(), 1); // the choice survives the re-read
        // Moving the fixed clock one day ahead makes tomorrow's appointment today's and drops the
        // 16:00 one.
        f.clock.advanceDays(1);
        f.agenda->refresh();
        QCOMPARE(f.items(), QStringList{u"[ 09:00 ] Amanhã - Consulta"_s});

        // Opening the list alone, without choosing anything, is enough to close the agenda.
        f.doctorBox()->showPopup();
        f.doctorBox()->hidePopup();
        f.verifyClosed();
    }

    void doubleClickShowsThePatient_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("found"); // empty: not found
        QTest::newRow("other case") << u"ana costa"_s << u"ANA COSTA PEREIRA"_s;
        // The text before the hyphen, "Ana Silva", is searched for, so ANA SILVA RAMOS is found
        // and not ANA SILVA-COSTA.
        QTest::newRow("hyphen cuts the name") << u"Ana Silva-Costa"_s << u"ANA SILVA RAMOS"_s;
        QTest::newRow("nobody") << u"Zeferino"_s << QString();
    }
    void doubleClickShowsThePatient()
    {
        QFETCH(QString, written);
        QFETCH(QString, found);
        Fixture f;
        f.db.addPatient(u"BEATRIZ LOPES"_s);
        f.db.addPatient(u"ANA COSTA PEREIRA"_s);
        f.db.addPatient(u"ANA SILVA RAMOS"_s);
        f.db.addPatient(u"ANA SILVA-COSTA"_s);
        f.db.addAgenda(f.ana, f.day(), u"10:00"_s, written, u"CON"_s);
        f.start();
        f.typePassword(u"abc"_s);
        QCOMPARE(f.items().size(), 1);
        f.doubleClick(0);
        // The current patient after the double click. It is BEATRIZ LOPES, the first patient
        // added, when the search finds nobody.
        const QString current = f.dm->patients.fieldByName(u"NOME"_s).asString();
        if (found.isEmpty()) {
            QCOMPARE(f.dialogs.texts(DialogCall::Kind::Message), QStringList{u"Não encontrado..."_s});
            QCOMPARE(current, u"BEATRIZ LOPES"_s);
            QCOMPARE(f.patientShown, 0);
        } else {
            QVERIFY(f.dialogs.calls.isEmpty());
            QCOMPARE(current, found);
            QCOMPARE(f.patientShown, 1);
        }
    }

    // The sibling product's table missing: the engine's message, the agenda stays open and each
    // tick tries again. (A practice opened without it gets one for the appointment book: it goes
    // after the start, as when another program removes it.)
    void engineErrorKeepsTheAgendaOpen()
    {
        Fixture f;
        f.start();
        // The table is dropped after start, since the fixture creates it before start.
        f.db.connection().execute(u"drop table agenda"_s);
        f.typePassword(u"abc"_s);
        const QStringList messages = f.dialogs.texts(DialogCall::Kind::Message);
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].contains(u"agenda"_s, Qt::CaseInsensitive), qPrintable(messages[0]));
        QVERIFY(f.openButton()->isChecked());
        QVERIFY(f.refreshTimer()->isActive());
        QCOMPARE(f.openButton()->text(), u"&Fechar"_s);

        // Once the table is back, a tick lists the appointment and shows no second message.
        f.db.createSiblingTables();
        f.db.addAgenda(f.ana, f.day(), u"10:00"_s, u"Ana Costa"_s, u"CON"_s);
        f.agenda->refresh();
        QCOMPARE(f.items(), QStringList{u"[ 10:00 ] Ana Costa - Consulta"_s});
        QCOMPARE(f.dialogs.texts(DialogCall::Kind::Message).size(), 1);
    }

    // Closing while open closes the agenda and stores the geometry; showing again takes it back.
    void closingAndShowingAgain()
    {
        Fixture f;
        f.start();
        f.agenda->move(140, 120);
        f.agenda->resize(300, 450);
        // The password typed in two parts still reads "abc" when Return is pressed.
        QTest::keyClicks(f.passwordEdit(), u"ab"_s);
        f.typePassword(u"c"_s);
        QVERIFY(f.openButton()->isChecked());
        // Leaves text in the box before closing; it must be empty after the window is shown again.
        QTest::keyClicks(f.passwordEdit(), u"xyz"_s);
        const QRect stored(f.agenda->x(), f.agenda->y(), f.agenda->width(), f.agenda->height());
        QVERIFY(f.agenda->close());
        QVERIFY(!f.agenda->isVisible());
        // Geometry is stored under the agenda's window id when it closes.
        const auto position = f.dm->readWindowPosition(Agenda::WindowId);
        QVERIFY(position);
        QCOMPARE(QRect(position->left, position->top, position->width, position->height), stored);

        // Moved and resized before showing, so the check proves that show restores the stored
        // geometry rather than keeping the current one.
        f.agenda->move(0, 0);
        f.agenda->resize(277, 411);
        f.agenda->show();
        f.verifyClosed();
        QVERIFY(f.passwordEdit()->text().isEmpty());
        QCOMPARE(QRect(f.agenda->x(), f.agenda->y(), f.agenda->width(), f.agenda->height()), stored);
    }
};

QTEST_MAIN(AgendaTest)
#include "test_agenda.moc"
