// klv-appointments-bench [--runs R]: drawing the appointment book offscreen. A doctor's week with 300
// appointments and a day of 8 fully booked doctors, each against the same view empty (the floor); every
// case runs alone in a process of its own (the program starts itself with --case NAME).
#include "appointments/AppointmentBook.h"
#include "appointments/widgets/AppointmentGrid.h"
#include "data/AppointmentSchema.h"
#include "data/SchemaCreation.h"
#include "engine/Connection.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;
using appointments::Appointment;
using appointments::AppointmentBook;
using appointments::AppointmentGrid;
using appointments::BookColumn;

namespace {

// The week's first day. Week columns show it and the six following days, and every day-8 column
// shows it.
const QDate Monday(2026, 12, 14);
// From 08:00 to 20:00: 12 hours, that is 48 slots of 15 minutes.
const appointments::OpeningHours Hours{QTime(8, 0), QTime(20, 0)};

// week chooses seven day columns for doctor 1 instead of one column per active doctor. filled sets
// the appointments into the grid. read also re-reads them inside every timed drawing.
struct Case {
    const char* name;
    bool week;
    bool filled;
    bool read; // the appointments read from the database before each drawing
};
// Each full drawing is paired with the same frame left empty (the floor) and with a variant that
// also reads from the database.
const Case cases[] = {
    {"week-300", true, true, false}, {"week-empty", true, false, false},   {"week-300-read", true, true, true},
    {"day-8", false, true, false},   {"day-8-empty", false, false, false}, {"day-8-read", false, true, true},
};

// A practice with 8 doctors of 15 minutes: doctor 1 has 300 appointments in the week (43 a day, the first
// days full), every doctor has the Monday full (48 a day from 08:00 to 20:00).
void fillPractice(engine::Connection& connection)
{
    // Creates the schema and the reference tables before any row is inserted.
    data::createMissingTables(connection);
    data::createReferenceTables(connection);
    data::prepareAppointmentTables(connection);
    // Doctor codes 1 to 8 are expected to follow the insert order, because the loops below refer
    // to doctors 1 to 8 by number.
    for (int d = 1; d <= 8; ++d)
        connection.execute(u"insert into MEDICO (NOME, DURACAO, ACTIVO) values (:n, 15, :a)"_s,
                           {u"Dr. Médico %1"_s.arg(d), true});
    connection.execute(u"insert into EXAME (CODIGO, DESCRICAO) values ('C1', 'Consulta')"_s);
    // All appointments go in one transaction, so filling costs one commit instead of one per row.
    connection.startTransaction();
    // Slot s starts s × 900 s after 08:00. For example, slot 5 starts at 09:15. Every seventh slot
    // gets state "C", and klvnf is slot + 1.
    auto insert = [&](int doctor, const QDate& day, int slot) {
        connection.execute(u"insert into agenda (codmedico, data, hora, nomeag, codexame, estado, klvduracao, klvnf) "
                           u"values (:m, :d, :h, :n, 'C1', :e, 15, :p)"_s,
                           {doctor, day.startOfDay(), appointments::hourText(QTime(8, 0).addSecs(slot * 900)),
                            u"PACIENTE NÚMERO %1 DA SILVA"_s.arg(slot), slot % 7 == 0 ? u"C"_s : QString(), slot + 1});
    };
    // After each slot with slot % 9 == 8 the next slot is skipped (9, 18, 27, 36 and 45), which
    // leaves 43 per day. Six days give 258 appointments, and the seventh day takes the remaining
    // 42 to reach 300.
    int placed = 0;
    for (int day = 0; day < 7 && placed < 300; ++day)
        for (int slot = 0; slot < 48 && placed < 300; slot += (slot % 9 == 8 ? 2 : 1), ++placed)
            insert(1, Monday.addDays(day), slot);
    // Doctors 2 to 8 get all 48 Monday slots each: 336 rows.
    for (int doctor = 2; doctor <= 8; ++doctor)
        for (int slot = 0; slot < 48; ++slot)
            insert(doctor, Monday, slot);
    connection.commit();
}

// Returns the upper of the two middle values for an even count, and 0 for none. With the default
// 21 timings it is index 10.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// Runs inside the child process. Prints one line, "name median count WxH", which the parent splits
// on spaces.
int runCase(const Case& c, const QString& location, int runs)
{
    auto connection = engine::Connection::createDefault(u"bench"_s);
    connection->open(location);
    AppointmentBook book(*connection, {});
    QList<BookColumn> columns;
    QList<int> doctors;
    // Week: doctor 1 across seven days, each column labelled with its day. Day: one column per
    // active doctor, all on Monday.
    if (c.week) {
        for (int i = 0; i < 7; ++i)
            columns.append({1, Monday.addDays(i), Monday.addDays(i).toString(u"ddd dd/MM"_s)});
        doctors = {1};
    } else {
        for (const appointments::BookDoctor& d : book.activeDoctors()) {
            columns.append({d.code, Monday, d.name});
            doctors.append(d.code);
        }
    }
    AppointmentGrid grid;
    grid.setFrame(columns, Hours, 15);
    // The picture is at least 1100 pixels wide, and as tall as the grid asks for its hours.
    grid.resize(std::max(1100, grid.sizeHint().width()), grid.sizeHint().height());
    // Appointments from the first column's day to the last. In the empty cases the grid keeps an
    // empty list, so only the frame is drawn.
    const QList<Appointment> list =
        c.filled ? book.appointments(doctors, columns.first().day, columns.last().day) : QList<Appointment>();
    grid.setAppointments(list);
    QImage image(grid.size(), QImage::Format_ARGB32_Premultiplied);
    QList<double> times;
    // runs + 1 drawings: the first is discarded, and the rest give the median.
    for (int run = 0; run < runs + 1; ++run) {
        QElapsedTimer timer;
        timer.start();
        // In the read cases the database query is inside the timing, together with the drawing.
        if (c.read)
            grid.setAppointments(book.appointments(doctors, columns.first().day, columns.last().day));
        grid.render(&image);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (run > 0) // the first draws fonts and fills caches once
            times.append(ms);
    }
    // The count is what the grid holds after the last drawing, so an empty case prints 0.
    std::printf("%s %.3f %d %dx%d\n", c.name, median(times), int(grid.appointments().size()), image.width(),
                image.height());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Drawing needs no display unless the caller chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    int runs = 21;
    // at > 0 skips the program's own name at index 0. A missing or non-numeric value after --runs
    // gives at least 1 run.
    if (const qsizetype at = arguments.indexOf(u"--runs"_s); at > 0 && at + 1 < arguments.size())
        runs = std::max(1, arguments.at(at + 1).toInt());
    // Child mode: "--case NAME FOLDER". A name matching no case exits with 2, which the parent
    // reports as a failure.
    if (const qsizetype at = arguments.indexOf(u"--case"_s); at > 0 && at + 2 < arguments.size()) {
        for (const Case& c : cases)
            if (arguments.at(at + 1) == QLatin1StringView(c.name))
                return runCase(c, arguments.at(at + 2), runs);
        return 2;
    }
    // Removed when main returns, after every child has finished.
    QTemporaryDir folder;
    {
        auto connection = engine::Connection::createDefault(u"fill"_s);
        connection->open(folder.path());
        fillPractice(*connection);
    }
    std::printf("%-14s %10s %13s %s\n", "case", "median ms", "appointments", "picture");
    for (const Case& c : cases) {
        // Cases run one after another, each in a fresh process, with no time limit.
        QProcess process;
        process.start(application.applicationFilePath(),
                      {u"--runs"_s, QString::number(runs), u"--case"_s, QString::fromLatin1(c.name), folder.path()});
        process.waitForFinished(-1);
        // A child that printed fewer than four fields failed. Its stderr is shown and its row is
        // left out of the table.
        const QList<QByteArray> fields = process.readAllStandardOutput().trimmed().split(' ');
        if (fields.size() < 4) {
            std::fprintf(stderr, "%s failed: %s\n", c.name, process.readAllStandardError().constData());
            continue;
        }
        std::printf("%-14s %10s %13s %s\n", fields[0].constData(), fields[1].constData(), fields[2].constData(),
                    fields[3].constData());
    }
    return 0;
}
