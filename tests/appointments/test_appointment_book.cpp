// The appointment book's rows in the agenda table: schema, reading the sibling product's rows, clashes,
// changes with their audit entries, and two workstations booking the same times at once.
#include "appointments/AppointmentBook.h"
#include "data/AppointmentSchema.h"
#include "engine/Connection.h"
#include "engine/EngineError.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>
#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;
using appointments::Appointment;
using appointments::AppointmentBook;
using appointments::AppointmentClash;

namespace {

// Tests the appointment book over a test database: the schema step that gives the agenda table the
// book's columns, reading rows whose day is held in other forms, clash checks on booking and
// rescheduling, the audit entry of each change, and two threads booking the same times. Each test
// makes its own TestDatabase and calls prepareAppointmentTables before building an AppointmentBook
// on the connection. Bookings made through the book are built by at() on the fixed Day and are
// moved only where a test reschedules them.
const QDate Day(2026, 12, 14);

// Collects each audit call as "action | description". The lambda captures this, so the Audit must
// outlive the book it is given to, and the action is read back by splitting at " | ".
struct Audit {
    QStringList entries;
    AppointmentBook::AuditWriter writer()
    {
        return [this](const QString& action, const QString& description) {
            entries.append(action + u" | "_s + description);
        };
    }
};

// Builds an appointment for a doctor on Day with the hour given as text and parsed by parseHour;
// every other field keeps its default.
Appointment at(int doctor, const QString& hour, int minutes, const QString& name = u"Ana Costa"_s)
{
    Appointment a;
    a.doctor = doctor;
    a.day = Day;
    a.start = appointments::parseHour(hour);
    a.minutes = minutes;
    a.name = name;
    return a;
}

} // namespace

class TestAppointmentBook : public QObject {
    Q_OBJECT

private slots:
    void schemaAddsColumnsKeepsRowsAndRunsTwice();
    void newPracticeGetsTheAgendaTable();
    void readsTheSiblingProductsDayForms();
    void clashesAreRefusedByTheOther_data();
    void clashesAreRefusedByTheOther();
    void changesAreStoredAndLogged();
    void bookedRowsAreWhatTheAgendaQueryReads();
    void twoWritersNeverLoseOrDoubleABooking();
};

void TestAppointmentBook::schemaAddsColumnsKeepsRowsAndRunsTwice()
{
    TestDatabase db;
    db.createSiblingTables();
    const int doctor = db.addDoctor(u"Dr. Rui"_s);
    db.addAgenda(doctor, Day.startOfDay(), u"10:00"_s, u"Ana Costa"_s, u"C1"_s, u"C"_s, u"trazer RX"_s);
    // Run twice: the second run must add nothing, so klvduracao is counted once below, and the
    // sibling row keeps its name, state and notes.
    data::prepareAppointmentTables(db.connection());
    data::prepareAppointmentTables(db.connection());
    const QStringList agenda = [&] {
        QStringList names;
        const std::optional<engine::TableInfo> info = db.connection().describeTable(u"agenda"_s);
        for (const auto& c : info->columns)
            names.append(c.name.toLower());
        return names;
    }();
    for (const QString& column : {u"codmedico"_s, u"data"_s, u"hora"_s, u"nomeag"_s, u"codexame"_s, u"estado"_s,
                                  u"notasag"_s, u"klvduracao"_s, u"klvnf"_s})
        QVERIFY2(agenda.contains(column), qPrintable(column));
    QCOMPARE(agenda.count(u"klvduracao"_s), 1);
    QCOMPARE(db.count(u"agenda"_s), 1);
    const auto rows = db.connection().select(u"select nomeag, estado, notasag from agenda"_s);
    QCOMPARE(rows.first(), (QVariantList{u"Ana Costa"_s, u"C"_s, u"trazer RX"_s}));
    // An empty result here means that preparing the tables put no row into EMPRESA.
    QVERIFY(db.connection().select(u"select HORAABERTURA, HORAFECHO from EMPRESA"_s).isEmpty());
}

void TestAppointmentBook::newPracticeGetsTheAgendaTable()
{
    TestDatabase db;
    // A plain test database has no agenda table until prepareAppointmentTables makes it; an empty
    // doctor list then reads no rows.
    QVERIFY(!db.connection().tableExists(u"agenda"_s));
    data::prepareAppointmentTables(db.connection());
    QVERIFY(db.connection().tableExists(u"agenda"_s));
    AppointmentBook book(db.connection(), {});
    QVERIFY(book.appointments({}, Day, Day).isEmpty());
}

// The sibling product and older rows hold the day in several forms; the hour without a leading zero.
void TestAppointmentBook::readsTheSiblingProductsDayForms()
{
    TestDatabase db;
    db.createSiblingTables();
    data::prepareAppointmentTables(db.connection());
    const int doctor = db.addDoctor(u"Dr. Rui"_s);
    // With DURACAO at 30, each row read for this doctor comes back 30 minutes long, as the
    // expected texts show.
    db.connection().execute(u"update MEDICO set DURACAO = 30"_s);
    const QDate day = Day;
    db.addAgenda(doctor, day.startOfDay(), u"9:30"_s, u"Ana"_s, u"C1"_s);
    db.addAgenda(doctor, QDateTime(day.addDays(1), QTime(0, 0)), u"10:00"_s, u"Outro dia"_s, u"C1"_s);
    db.addAgenda(doctor, QDateTime(day.addDays(-1), QTime(0, 0)), u"10:00"_s, u"Dia antes"_s, u"C1"_s);
    // The text-form days are inserted only under SQLite, so the two extra rows and their expected
    // texts depend on the backend.
    if (db.connection().backend().name() == u"SQLite") {
        // Written as text by another program: day alone, and with seconds.
        db.connection().execute(
            u"insert into agenda (codmedico, data, hora, nomeag) values (:m, '2026-12-14', '11:00', 'Bia')"_s,
            {doctor});
        db.connection().execute(
            u"insert into agenda (codmedico, data, hora, nomeag) values (:m, '2026-12-14 00:00:00', '12:00', 'Carla')"_s,
            {doctor});
    }
    AppointmentBook book(db.connection(), {});
    const QList<Appointment> list = book.appointments({doctor}, day, day);
    QStringList names;
    for (const Appointment& a : list)
        names.append(u"%1 %2 %3"_s.arg(a.name, appointments::hourText(a.start)).arg(a.minutes));
    QStringList expected{u"Ana 09:30 30"_s};
    if (db.connection().backend().name() == u"SQLite")
        expected += {u"Bia 11:00 30"_s, u"Carla 12:00 30"_s};
    QCOMPARE(names, expected);
    // Widening the range to the day before and the day after picks up the two rows dated there: 1
    // + 2 = 3 rows, or 5 under SQLite.
    QCOMPARE(book.appointments({doctor}, day.addDays(-1), day.addDays(1)).size(), expected.size() + 2);
}

void TestAppointmentBook::clashesAreRefusedByTheOther_data()
{
    QTest::addColumn<QString>("hour");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<bool>("otherDoctor");
    QTest::addColumn<bool>("refused");
    // Booked: 10:00 to 10:30.
    QTest::newRow("same start") << u"10:00"_s << 15 << false << true;
    QTest::newRow("inside") << u"10:10"_s << 10 << false << true;
    QTest::newRow("covering") << u"09:45"_s << 60 << false << true;
    QTest::newRow("ends one minute in") << u"09:31"_s << 30 << false << true;
    // Intervals are half-open: 09:30 for 30 minutes ends at 10:00 and only touches the booked
    // start, while 09:31 ends at 10:01 and overlaps it by one minute.
    QTest::newRow("ends at its start") << u"09:30"_s << 30 << false << false;
    QTest::newRow("starts at its end") << u"10:30"_s << 15 << false << false;
    // Clashes are checked per doctor, so the same time for the other doctor is booked.
    QTest::newRow("other doctor same time") << u"10:00"_s << 30 << true << false;
}

void TestAppointmentBook::clashesAreRefusedByTheOther()
{
    QFETCH(QString, hour);
    QFETCH(int, minutes);
    QFETCH(bool, otherDoctor);
    QFETCH(bool, refused);
    TestDatabase db;
    data::prepareAppointmentTables(db.connection());
    const int rui = db.addDoctor(u"Dr. Rui"_s);
    const int eva = db.addDoctor(u"Dra. Eva"_s);
    AppointmentBook book(db.connection(), {});
    book.book(at(rui, u"10:00"_s, 30, u"Ana Costa"_s));
    try {
        // Either the booking goes through and the table holds two rows, or AppointmentClash is
        // thrown naming the existing booking and its end, and the table keeps one row.
        book.book(at(otherDoctor ? eva : rui, hour, minutes, u"Bruno"_s));
        QVERIFY(!refused);
        QCOMPARE(db.count(u"agenda"_s), 2);
    } catch (const AppointmentClash& clash) {
        QVERIFY(refused);
        QCOMPARE(clash.message(),
                 u"Já existe uma marcação de Ana Costa às 10:00 (até às 10:30) para este médico neste dia."_s);
        QCOMPARE(db.count(u"agenda"_s), 1);
    }
}

void TestAppointmentBook::changesAreStoredAndLogged()
{
    TestDatabase db;
    data::prepareAppointmentTables(db.connection());
    const int rui = db.addDoctor(u"Dr. Rui"_s);
    const int eva = db.addDoctor(u"Dra. Eva"_s);
    Audit audit;
    AppointmentBook book(db.connection(), audit.writer());
    Appointment first = at(rui, u"09:00"_s, 0, u"Ana Costa"_s);
    first.patient = 7;
    first = book.book(first);
    // A length of 0 is replaced on booking; with the doctor's DURACAO empty, it comes out as 15.
    QCOMPARE(first.minutes, 15); // the doctor's empty DURACAO
    const Appointment second = book.book(at(rui, u"10:00"_s, 30, u"Bruno"_s));

    // Moving onto the other one is refused and changes nothing.
    QVERIFY_THROWS_EXCEPTION(AppointmentClash, book.reschedule(first.row, rui, Day, QTime(10, 15), 15));
    // 10:15 for 15 minutes falls inside the second booking's 10:00 to 10:30, so the reschedule
    // throws and the start stays at 9:00.
    QCOMPARE(book.find(first.row)->start, QTime(9, 0));
    // Lengthening itself past its own old end is no clash with itself.
    book.reschedule(first.row, rui, Day, QTime(9, 0), 60);
    QCOMPARE(book.find(first.row)->minutes, 60);
    // Moving to another doctor and day keeps the patient number that was set before booking.
    book.reschedule(first.row, eva, Day.addDays(1), QTime(11, 0), 45);
    const Appointment moved = *book.find(first.row);
    QCOMPARE(moved.doctor, eva);
    QCOMPARE(moved.day, Day.addDays(1));
    QCOMPARE(moved.patient, 7);
    book.mark(second.row, u"C"_s);
    QCOMPARE(book.find(second.row)->state, u"C"_s);
    book.mark(second.row, u"F"_s);
    QCOMPARE(book.find(second.row)->state, u"F"_s);
    book.cancel(second.row);
    QVERIFY(!book.find(second.row));
    // Cancelling a row that is already gone throws EngineError.
    QVERIFY_THROWS_EXCEPTION(engine::EngineError, book.cancel(second.row));

    QStringList actions;
    for (const QString& entry : audit.entries)
        actions.append(entry.section(u" | "_s, 0, 0));
    // The refused reschedule leaves no entry: two bookings, two accepted reschedules, two state
    // marks and one cancel give seven actions.
    QCOMPARE(actions, (QStringList{u"marcar"_s, u"marcar"_s, u"alterar"_s, u"alterar"_s, u"estado C"_s, u"estado F"_s,
                                   u"desmarcar"_s}));
    // The first entry's description carries the day as dd/MM/yyyy with the hour, and the patient's
    // name.
    QVERIFY2(audit.entries.first().contains(u"14/12/2026 09:00"_s) && audit.entries.first().contains(u"Ana Costa"_s),
             qPrintable(audit.entries.first()));
}

// The doctor's agenda window reads the day at midnight and the hour as text: a booked row is one of its rows.
void TestAppointmentBook::bookedRowsAreWhatTheAgendaQueryReads()
{
    TestDatabase db;
    data::prepareAppointmentTables(db.connection());
    const int rui = db.addDoctor(u"Dr. Rui"_s);
    db.addProcedure(u"C1"_s, u"Consulta"_s);
    AppointmentBook book(db.connection(), {});
    Appointment a = at(rui, u"09:30"_s, 30, u"Ana Costa"_s);
    a.procedure = u"C1"_s;
    a.notes = u"trazer RX"_s;
    book.book(a);
    // This query compares data with the day at midnight and reads hora back as zero-padded text,
    // so a row booked at 09:30 must be stored in those forms to be found.
    const auto rows = db.connection().select(
        u"select hora, nomeag, descricao, notasag from agenda, exame where data = :Data and codigo = codexame and codmedico = :Cmed order by hora"_s,
        {Day.startOfDay(), rui});
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first(), (QVariantList{u"09:30"_s, u"Ana Costa"_s, u"Consulta"_s, u"trazer RX"_s}));
}

// Two workstations book the same times at once: each time ends up booked exactly once, and each
// booking told as done is stored.
void TestAppointmentBook::twoWritersNeverLoseOrDoubleABooking()
{
    TestDatabase db;
    data::prepareAppointmentTables(db.connection());
    const int rui = db.addDoctor(u"Dr. Rui"_s);
    const QString location = db.location();
    // 40 quarter-hour times run from 08:00 to 17:45.
    constexpr int Times = 40;
    std::atomic<int> ready{0};
    QList<int> succeeded[2];
    QString failure[2];
    // Each thread opens its own named connection and writes only its own element of succeeded and
    // failure; the main thread reads them after both joins.
    auto writer = [&](int which) {
        try {
            auto connection = engine::Connection::createDefault(u"writer%1"_s.arg(which));
            connection->open(location);
            AppointmentBook book(*connection, {});
            // The ready counter holds each thread until both have their connection and book, so
            // their bookings overlap in time.
            ++ready;
            while (ready < 2)
                std::this_thread::yield();
            for (int i = 0; i < Times; ++i) {
                try {
                    book.book(at(rui, appointments::hourText(QTime(8, 0).addSecs(i * 15 * 60)), 15,
                                 u"Posto %1"_s.arg(which)));
                    // Only a booking that returned without AppointmentClash is noted; a clash
                    // means the other thread took that time first.
                    succeeded[which].append(i);
                } catch (const AppointmentClash&) {
                }
            }
        } catch (const engine::EngineError& error) {
            // Any other engine error ends this thread's loop and fails the checks below.
            failure[which] = error.message();
        }
    };
    std::thread one(writer, 0);
    std::thread two(writer, 1);
    one.join();
    two.join();
    QVERIFY2(failure[0].isEmpty(), qPrintable(failure[0]));
    QVERIFY2(failure[1].isEmpty(), qPrintable(failure[1]));
    // Successes adding up to 40, together with 40 rows, show that no time was lost or booked
    // twice.
    QCOMPARE(succeeded[0].size() + succeeded[1].size(), Times);
    // Ordering by the zero-padded hora text gives time order, so row i holds time i.
    const auto rows = db.connection().select(u"select hora, nomeag from agenda order by hora"_s);
    QCOMPARE(rows.size(), Times);
    for (int i = 0; i < Times; ++i) {
        QCOMPARE(rows[i].at(0).toString(), appointments::hourText(QTime(8, 0).addSecs(i * 15 * 60)));
        // The name ends in the writer's number, 0 or 1, and that writer must have been told its
        // booking succeeded.
        const int which = rows[i].at(1).toString().endsWith(u'0') ? 0 : 1;
        QVERIFY(succeeded[which].contains(i));
    }
}

// No widgets are made, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestAppointmentBook)
#include "test_appointment_book.moc"
