// The window "Marcações..." driven as a receptionist does: opening, moving through days, booking by
// double click and by dragging, moving, resizing, cancelling, marking, the patient's file, the day's list.
#include "appointments/AppointmentBook.h"
#include "appointments/widgets/AppointmentBookWindow.h"
#include "appointments/widgets/AppointmentGrid.h"
#include "appointments/widgets/BookingDialog.h"
#include "printing/ReportOutput.h"
#include "tests/support/AppFixture.h"
#include "tests/support/PdfProbe.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

using namespace Qt::StringLiterals;
using appointments::AppointmentBookWindow;
using appointments::AppointmentGrid;
using platform::DialogCall;

namespace {

// Saturday 12 December 2026, 09:00 (the fixture's clock).
struct BookFixture : AppFixture {
    // Codes that the database hands back for the two active doctors and the two patients. Tests
    // compare stored rows against them, for example the patient number column against ana or
    // bruno.
    int rui = 0;
    int eva = 0;
    int ana = 0;
    int bruno = 0;
    // Both stay null until open() succeeds, so every helper that touches them must run after
    // open().
    AppointmentBookWindow* window = nullptr;
    AppointmentGrid* grid = nullptr;

    // Builds two active doctors and a third one added with false, which gets no grid column (the
    // opening test counts two). Rui's DURACAO of 30 makes his own length longer than the grid's
    // 15-minute step. Procedures are added in order, so combo index 1 in the booking dialog stores
    // D2.
    BookFixture()
    {
        rui = db.addDoctor(u"Dr. Rui Matos"_s);
        eva = db.addDoctor(u"Dra. Eva Lopes"_s);
        db.addDoctor(u"Dr. Antigo"_s, {}, false);
        db.connection().execute(u"update MEDICO set DURACAO = 30 where CODIGO = :c"_s, {rui});
        db.addProcedure(u"C1"_s, u"Consulta"_s);
        db.addProcedure(u"D2"_s, u"Destartarização"_s);
        ana = db.addPatient(u"ANA COSTA PEREIRA"_s);
        bruno = db.addPatient(u"BRUNO SILVA"_s);
        // open() later writes the opening and closing hours into this single EMPRESA row; without
        // the row that update would change nothing.
        db.insert(u"EMPRESA"_s, {{u"NOMEE"_s, u"CLINICA"_s}});
    }
    // Returns false at the first step that fails, so tests wrap it in QVERIFY. The hours are
    // written before the toolbar button is clicked, so the window sees them when it opens.
    bool open(const QString& opening = u"09:00"_s, const QString& closing = u"13:00"_s)
    {
        if (!startShown())
            return false;
        db.connection().execute(u"update EMPRESA set HORAABERTURA = :o, HORAFECHO = :c"_s, {opening, closing});
        QTest::mouseClick(widget<QToolButton>(&main(), u"appointmentBookButton"_s), Qt::LeftButton);
        window = main().findChild<AppointmentBookWindow*>();
        if (!window || !QTest::qWaitForWindowExposed(window))
            return false;
        grid = widget<AppointmentGrid>(window, u"appointmentGrid"_s);
        return true;
    }
    // Returns the first column whose doctor matches, or -1. In week view every column is the same
    // doctor, so it gives 0.
    int column(int doctor) const
    {
        for (int c = 0; c < grid->columns().size(); ++c)
            if (grid->columns()[c].doctor == doctor)
                return c;
        return -1;
    }
    // Aims at the centre of the cell, so a click or drag lands inside that row however the pixels
    // round.
    QPoint cell(int doctor, const QString& hour) const
    {
        return grid->cellRect(column(doctor), appointments::parseHour(hour)).center();
    }
    // Tests read these by position: 0 doctor, 1 hour, 2 length, 3 name, 4 patient number, 5
    // procedure code, 6 notes, 7 state. Ordering by hora makes first() the earliest booking.
    QList<QVariantList> rows()
    {
        return db.connection().select(
            u"select codmedico, hora, klvduracao, nomeag, klvnf, codexame, notasag, estado from agenda order by hora"_s);
    }
    // Writes a C1 booking for today through AppointmentBook without the dialog. It then refreshes
    // the window so the grid shows the booking before the test looks for it.
    appointments::Appointment bookDirectly(int doctor, const QString& hour, int minutes, const QString& name)
    {
        appointments::AppointmentBook book(db.connection(), {});
        appointments::Appointment a;
        a.doctor = doctor;
        a.day = clock.today();
        a.start = appointments::parseHour(hour);
        a.minutes = minutes;
        a.name = name;
        a.procedure = u"C1"_s;
        a = book.book(a);
        window->refresh();
        return a;
    }
    // The pointer points into the grid's own list, so tests look it up again after every drag
    // instead of keeping one from before.
    const appointments::Appointment* shown(const QString& name) const
    {
        for (const auto& a : grid->appointments())
            if (a.name == name)
                return &a;
        return nullptr;
    }
    // Fills the booking dialog that a double click or a drag opened.
    void fillBooking(const QString& name, const QString& number = {}, int procedure = 0, const QString& notes = {})
    {
        // A failing QVERIFY here returns only from this helper. The test itself keeps running and
        // fails at its next check.
        appointments::BookingDialog* dialog = window->bookingDialog();
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // An empty number or name leaves that box untouched; each data row types either a name or
        // a number.
        if (!number.isEmpty())
            QTest::keyClicks(widget<QLineEdit>(dialog, u"fileNumberBox"_s), number);
        if (!name.isEmpty())
            QTest::keyClicks(widget<QLineEdit>(dialog, u"nameBox"_s), name);
        // The procedure is always set, whether or not the other boxes are filled.
        widget<QComboBox>(dialog, u"procedureBox"_s)->setCurrentIndex(procedure);
        if (!notes.isEmpty())
            QTest::keyClicks(widget<QLineEdit>(dialog, u"notesBox"_s), notes);
        QTest::mouseClick(widget<QPushButton>(dialog, u"bookButton"_s), Qt::LeftButton);
    }
    // The midpoint move gives the grid a move event between press and release, so it sees a drag
    // in progress rather than a click.
    void drag(const QPoint& from, const QPoint& to)
    {
        QTest::mousePress(grid, Qt::LeftButton, {}, from);
        QTest::mouseMove(grid, (from + to) / 2);
        QTest::mouseMove(grid, to);
        QTest::mouseRelease(grid, Qt::LeftButton, {}, to);
    }
};

} // namespace

// Each slot builds its own BookFixture, so no booking, dialog answer or window carries over from
// one test to the next.
class TestAppointmentWindow : public QObject {
    Q_OBJECT

private slots:
    void opensOnTodayAndMovesByKeys();
    void weekViewShowsOneDoctorsWeek();
    void bookingByDoubleClickAndByDrag_data();
    void bookingByDoubleClickAndByDrag();
    void aClashIsRefusedNamingTheOther();
    void outsideTheHoursAsksFirst();
    void dragMovesAndTheEdgeResizes();
    void cancelAsksAndMarksAreStored();
    void doubleClickOpensThePatientsFile();
    void anotherWorkstationsBookingShowsOnRefresh();
    void printsTheDaysListPerDoctor();
    void savesTheDoctorsWeekAsCalendar();
};

// The fixture's clock is Saturday 12 December 2026. From 09:00 to 13:00 is 240 minutes, and at the
// 15-minute step that makes the 16 rows checked below the header.
void TestAppointmentWindow::opensOnTodayAndMovesByKeys()
{
    BookFixture f;
    QVERIFY(f.open());
    QVERIFY(f.menuItem(u"&Marcações..."_s));
    QVERIFY(!widget<QToolButton>(&f.main(), u"appointmentBookButton"_s)->icon().isNull());
    QCOMPARE(f.window->windowTitle(), u"Marcações..."_s);
    QCOMPARE(f.window->shownDate(), QDate(2026, 12, 12));
    // A column per active doctor; rows by the shortest length, from opening to closing.
    QCOMPARE(f.grid->columns().size(), 2);
    QCOMPARE(f.grid->columns()[0].title, u"Dr. Rui Matos"_s);
    QCOMPARE(f.grid->stepMinutes(), 15);
    QCOMPARE(f.grid->cellRect(0, QTime(9, 0)).top(), AppointmentGrid::HeaderHeight);
    QVERIFY(f.grid->height() >= AppointmentGrid::HeaderHeight + 16 * AppointmentGrid::RowHeight);

    struct Step {
        int key;
        QDate date;
    };
    // Right and Left move one day, PageDown and PageUp move seven, and Home goes back to today.
    // Traced, the date runs 12, 13, 20, 19, 12, 5, 12.
    for (const Step& step : {Step{Qt::Key_Right, QDate(2026, 12, 13)}, Step{Qt::Key_PageDown, QDate(2026, 12, 20)},
                             Step{Qt::Key_Left, QDate(2026, 12, 19)}, Step{Qt::Key_PageUp, QDate(2026, 12, 12)},
                             Step{Qt::Key_PageUp, QDate(2026, 12, 5)}, Step{Qt::Key_Home, QDate(2026, 12, 12)}}) {
        QTest::keyClick(f.grid, Qt::Key(step.key));
        QCOMPARE(f.window->shownDate(), step.date);
        QCOMPARE(f.grid->columns()[0].day, step.date);
        QCOMPARE(widget<QDateEdit>(f.window, u"dateBox"_s)->date(), step.date);
    }
    // The nextButton and todayButton do the same as Right and Home.
    QTest::mouseClick(widget<QToolButton>(f.window, u"nextButton"_s), Qt::LeftButton);
    QCOMPARE(f.window->shownDate(), QDate(2026, 12, 13));
    QTest::mouseClick(widget<QToolButton>(f.window, u"todayButton"_s), Qt::LeftButton);
    QCOMPARE(f.window->shownDate(), QDate(2026, 12, 12));
    QCOMPARE(widget<QToolButton>(f.window, u"todayButton"_s)->text(), u"Hoje"_s);
    // Setting the date box moves the grid too. Column 1 (Eva) shows the new day as well, so every
    // column follows the date.
    widget<QDateEdit>(f.window, u"dateBox"_s)->setDate(QDate(2027, 1, 4));
    QCOMPARE(f.grid->columns()[1].day, QDate(2027, 1, 4));
}

// The week of Saturday 12 December starts on Monday 7 December. There are seven columns for the
// first doctor, Rui, and the step becomes his 30 minutes. Column 5 is Saturday (Monday is 0), so
// the booking's rectangle must sit at or right of that column. PageDown moves a whole week, to the
// 14th, where nothing is booked.
void TestAppointmentWindow::weekViewShowsOneDoctorsWeek()
{
    BookFixture f;
    QVERIFY(f.open());
    f.bookDirectly(f.rui, u"10:00"_s, 30, u"ANA COSTA PEREIRA"_s);
    QTest::mouseClick(widget<QToolButton>(f.window, u"weekViewButton"_s), Qt::LeftButton);
    QVERIFY(f.window->isWeekView());
    QCOMPARE(f.grid->columns().size(), 7);
    QCOMPARE(f.grid->columns().first().day, QDate(2026, 12, 7)); // Monday
    QCOMPARE(f.grid->columns().first().doctor, f.rui);
    QCOMPARE(f.grid->stepMinutes(), 30);
    QCOMPARE(f.grid->appointments().size(), 1);
    QVERIFY(f.grid->appointmentRect(f.grid->appointments().first()).left() >= f.grid->cellRect(5, QTime(10, 0)).left());
    QTest::keyClick(f.grid, Qt::Key_PageDown);
    QCOMPARE(f.grid->columns().first().day, QDate(2026, 12, 14));
    QVERIFY(f.grid->appointments().isEmpty());
}

// A typed lowercase "ana" finds ANA COSTA PEREIRA, and the number "2" finds BRUNO SILVA. A double
// click takes Rui's own 30 minutes. The drag from 10:00 to 10:45 spans four 15-minute rows, so it
// books 60 minutes. A name that is not yet a patient is stored with file number 0.
void TestAppointmentWindow::bookingByDoubleClickAndByDrag_data()
{
    QTest::addColumn<bool>("byDrag");
    QTest::addColumn<QString>("typedName");
    QTest::addColumn<QString>("typedNumber");
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<bool>("isPatient");
    QTest::addColumn<int>("minutes");
    QTest::newRow("double click, patient by name")
        << false << u"ana"_s << QString() << u"ANA COSTA PEREIRA"_s << true << 30;
    QTest::newRow("double click, patient by number") << false << QString() << u"2"_s << u"BRUNO SILVA"_s << true << 30;
    QTest::newRow("drag, not yet a patient") << true << u"Carla Nova"_s << QString() << u"Carla Nova"_s << false << 60;
}

void TestAppointmentWindow::bookingByDoubleClickAndByDrag()
{
    QFETCH(bool, byDrag);
    QFETCH(QString, typedName);
    QFETCH(QString, typedNumber);
    QFETCH(QString, storedName);
    QFETCH(bool, isPatient);
    QFETCH(int, minutes);
    BookFixture f;
    QVERIFY(f.open());
    if (byDrag)
        f.drag(f.cell(f.rui, u"10:00"_s), f.cell(f.rui, u"10:45"_s)); // four rows of 15 minutes
    else
        QTest::mouseDClick(f.grid, Qt::LeftButton, {}, f.cell(f.rui, u"10:00"_s));
    // Index 1 chooses D2, which the row check below expects in codexame.
    f.fillBooking(typedName, typedNumber, 1, u"trazer RX"_s);
    // Passing the first dialog's text puts any unexpected message into the failure report;
    // value(0) yields an empty call when none was made.
    QVERIFY2(f.dialogs.calls.isEmpty(), qPrintable(f.dialogs.calls.value(0).text));
    const QList<QVariantList> rows = f.rows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].at(0).toInt(), f.rui);
    QCOMPARE(rows[0].at(1).toString(), u"10:00"_s);
    QCOMPARE(rows[0].at(2).toInt(), minutes);
    QCOMPARE(rows[0].at(3).toString(), storedName);
    QCOMPARE(rows[0].at(4).toInt(), isPatient ? (storedName.startsWith(u"ANA") ? f.ana : f.bruno) : 0);
    QCOMPARE(rows[0].at(5).toString(), u"D2"_s);
    QCOMPARE(rows[0].at(6).toString(), u"trazer RX"_s);
    // The doctor's agenda reads it as one of its own rows, and the log has the booking.
    QCOMPARE(f.db.connection()
                 .select(u"select nomeag from agenda, exame where data = :d and codigo = codexame and codmedico = :m"_s,
                         {f.clock.today().startOfDay(), f.rui})
                 .size(),
             1);
    QCOMPARE(f.db.connection().select(u"select accao from \"logs.db\" where tabela = 'Marcações'"_s).size(), 1);
    QVERIFY(f.shown(storedName));
}

// The drag from 09:30 to 10:15 asks for 09:30 to 10:30, which overlaps Ana's 10:00 to 10:30. The
// message names her and both ends of her booking, and nothing is written.
void TestAppointmentWindow::aClashIsRefusedNamingTheOther()
{
    BookFixture f;
    QVERIFY(f.open());
    f.bookDirectly(f.rui, u"10:00"_s, 30, u"ANA COSTA PEREIRA"_s);
    f.drag(f.cell(f.rui, u"09:30"_s), f.cell(f.rui, u"10:15"_s)); // from free rows into hers
    f.fillBooking(u"Carla"_s);
    QCOMPARE(f.dialogs.texts(DialogCall::Kind::Message),
             QStringList{
                 u"Já existe uma marcação de ANA COSTA PEREIRA às 10:00 (até às 10:30) para este médico neste dia."_s});
    QCOMPARE(f.rows().size(), 1);
    // The same time for the other doctor is free.
    QTest::mouseDClick(f.grid, Qt::LeftButton, {}, f.cell(f.eva, u"10:00"_s));
    f.fillBooking(u"Carla"_s);
    QCOMPARE(f.rows().size(), 2);
}

// No confirm answer is scripted at first, and the test shows that this declines the booking: no
// row is written. After answerYes, the same double click is booked.
void TestAppointmentWindow::outsideTheHoursAsksFirst()
{
    BookFixture f;
    QVERIFY(f.open());
    // 12:45 with the doctor's 30 minutes ends after the 13:00 closing.
    QTest::mouseDClick(f.grid, Qt::LeftButton, {}, f.cell(f.rui, u"12:45"_s));
    f.fillBooking(u"Carla"_s);
    QCOMPARE(
        f.dialogs.texts(DialogCall::Kind::Confirm),
        QStringList{
            u"A marcação das 12:45 às 13:15 fica fora do horário do consultório (09:00 às 13:00).\r\rMarcar mesmo assim?"_s});
    QCOMPARE(f.rows().size(), 0);
    f.dialogs.answerYes();
    QTest::mouseDClick(f.grid, Qt::LeftButton, {}, f.cell(f.rui, u"12:45"_s));
    f.fillBooking(u"Carla"_s);
    QCOMPARE(f.rows().size(), 1);
}

// Ana is two rows tall, so 4 px above her centre grabs her first row. Dropped at Eva's 10:45 she
// would run to 11:15, over Bruno's 11:00, and the move is refused.
void TestAppointmentWindow::dragMovesAndTheEdgeResizes()
{
    BookFixture f;
    QVERIFY(f.open());
    f.bookDirectly(f.rui, u"10:00"_s, 30, u"ANA COSTA PEREIRA"_s);
    f.bookDirectly(f.eva, u"11:00"_s, 15, u"BRUNO SILVA"_s);
    // Onto Bruno at Eva's 11:00: refused, nothing moves.
    QRect ana = f.grid->appointmentRect(*f.shown(u"ANA COSTA PEREIRA"_s));
    f.drag(ana.center() - QPoint(0, 4), f.cell(f.eva, u"10:45"_s));
    QCOMPARE(f.dialogs.texts(DialogCall::Kind::Message).size(), 1);
    QVERIFY(f.dialogs.texts(DialogCall::Kind::Message).first().contains(u"BRUNO SILVA às 11:00"_s));
    QCOMPARE(f.rows().first().at(1).toString(), u"10:00"_s);
    // To Eva at 09:30, grabbed by its first row.
    ana = f.grid->appointmentRect(*f.shown(u"ANA COSTA PEREIRA"_s));
    // Grabbed by the first row, the booking starts where it is dropped. It keeps its 30 minutes
    // and changes doctor to Eva.
    f.drag(QPoint(ana.center().x(), ana.top() + 4), f.cell(f.eva, u"09:30"_s));
    QList<QVariantList> rows = f.rows();
    QCOMPARE(rows.first().at(0).toInt(), f.eva);
    QCOMPARE(rows.first().at(1).toString(), u"09:30"_s);
    QCOMPARE(rows.first().at(2).toInt(), 30);
    // Its lower edge pulled down to 10:30 makes it an hour.
    ana = f.grid->appointmentRect(*f.shown(u"ANA COSTA PEREIRA"_s));
    // The bottom()-1 press is on the lower edge, so the drag resizes instead of moving. Dropping 1
    // px below the top of the 10:30 row ends the booking at 10:30, making 09:30 to 10:30 sixty
    // minutes.
    f.drag(QPoint(ana.center().x(), ana.bottom() - 1),
           f.grid->cellRect(f.column(f.eva), QTime(10, 30)).topLeft() + QPoint(20, 1));
    QCOMPARE(f.rows().first().at(2).toInt(), 60);
    // Down to Bruno's 11:00 and past it: refused.
    ana = f.grid->appointmentRect(*f.shown(u"ANA COSTA PEREIRA"_s));
    // Ending at 11:15 would cover Bruno's 11:00 to 11:15, so the resize is refused. The booking
    // stays at 60 minutes and a second message is counted.
    f.drag(QPoint(ana.center().x(), ana.bottom() - 1),
           f.grid->cellRect(f.column(f.eva), QTime(11, 15)).topLeft() + QPoint(20, 1));
    QCOMPARE(f.rows().first().at(2).toInt(), 60);
    QCOMPARE(f.dialogs.texts(DialogCall::Kind::Message).size(), 2);
}

// The mark buttons stay disabled until a booking is clicked. Each click writes the state at once
// and adds a log line. Cancelling asks first, and the Delete key cancels as the button does.
void TestAppointmentWindow::cancelAsksAndMarksAreStored()
{
    BookFixture f;
    QVERIFY(f.open());
    f.bookDirectly(f.rui, u"10:00"_s, 30, u"ANA COSTA PEREIRA"_s);
    auto* attended = widget<QToolButton>(f.window, u"attendedButton"_s);
    auto* missed = widget<QToolButton>(f.window, u"missedButton"_s);
    auto* cancel = widget<QToolButton>(f.window, u"cancelButton"_s);
    QVERIFY(!attended->isEnabled()); // nothing chosen yet
    QTest::mouseClick(f.grid, Qt::LeftButton, {}, f.grid->appointmentRect(*f.shown(u"ANA COSTA PEREIRA"_s)).center());
    QVERIFY(attended->isEnabled());
    for (const auto& [button, state] :
         {std::pair{attended, u"C"_s}, std::pair{missed, u"F"_s}, std::pair{missed, QString()}}) {
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(f.rows().first().at(7).toString(), state);
    }
    // With no as the scripted answer, the cancel question is asked but the row stays.
    f.dialogs.answerNo();
    QTest::mouseClick(cancel, Qt::LeftButton);
    QCOMPARE(f.dialogs.texts(DialogCall::Kind::Confirm),
             QStringList{u"Desmarcar a marcação de ANA COSTA PEREIRA de 12/12/2026 às 10:00?"_s});
    QCOMPARE(f.rows().size(), 1);
    f.dialogs.answerYes();
    QTest::keyClick(f.grid, Qt::Key_Delete);
    QCOMPARE(f.rows().size(), 0);
    QVERIFY(f.grid->appointments().isEmpty());
    QStringList actions;
    for (const QVariantList& row :
         f.db.connection().select(u"select accao from \"logs.db\" where tabela = 'Marcações' order by id"_s))
        actions.append(row.first().toString());
    QCOMPARE(actions, (QStringList{u"estado C"_s, u"estado F"_s, u"limpar estado"_s, u"desmarcar"_s}));
}

// A hand-written "bruno" is found by name, whatever its case. page(2) first moves the notebook
// away, so the switch back to page 0 is visible. "Zeca" matches no patient and gets a message.
void TestAppointmentWindow::doubleClickOpensThePatientsFile()
{
    BookFixture f;
    QVERIFY(f.open());
    f.bookDirectly(f.rui, u"10:00"_s, 30, u"bruno"_s); // written by hand: found by the name, as the agenda does
    f.bookDirectly(f.eva, u"10:00"_s, 30, u"Zeca"_s);
    f.page(2);
    QTest::mouseDClick(f.grid, Qt::LeftButton, {}, f.grid->appointmentRect(*f.shown(u"bruno"_s)).center());
    QCOMPARE(f.dm().patients.fieldByName(u"NF"_s).asInteger(), f.bruno);
    QCOMPARE(f.notebook()->currentIndex(), 0);
    QTest::mouseDClick(f.grid, Qt::LeftButton, {}, f.grid->appointmentRect(*f.shown(u"Zeca"_s)).center());
    QCOMPARE(f.dialogs.texts(DialogCall::Kind::Message), QStringList{u"Não encontrado..."_s});
}

void TestAppointmentWindow::anotherWorkstationsBookingShowsOnRefresh()
{
    BookFixture f;
    QVERIFY(f.open());
    auto* timer = f.window->findChild<QTimer*>(u"refreshTimer"_s);
    QVERIFY(timer->isActive());
    // 60000 ms refreshes the grid once a minute.
    QCOMPARE(timer->interval(), 60000);
    // Written through another connection, as another workstation does.
    f.db.addAgenda(f.eva, f.clock.today().startOfDay(), u"11:30"_s, u"Outro Posto"_s, u"C1"_s);
    QVERIFY(!f.shown(u"Outro Posto"_s));
    f.window->refresh();
    QVERIFY(f.shown(u"Outro Posto"_s));
    QCOMPARE(f.shown(u"Outro Posto"_s)->minutes, 15);
    // Closing the window stops the timer.
    f.window->close();
    QVERIFY(!timer->isActive());
}

// An empty day gives only a message. With bookings for both doctors, one job is printed with a
// page for each doctor.
void TestAppointmentWindow::printsTheDaysListPerDoctor()
{
    BookFixture f;
    QVERIFY(f.open());
    QTemporaryDir folder;
    printing::PdfFolderOutput output(folder.path());
    f.window->setOutput(output);
    QTest::mouseClick(widget<QToolButton>(f.window, u"printButton"_s), Qt::LeftButton);
    QCOMPARE(f.dialogs.texts(DialogCall::Kind::Message), QStringList{u"Não há marcações neste dia."_s});
    f.bookDirectly(f.rui, u"10:00"_s, 30, u"ANA COSTA PEREIRA"_s);
    f.bookDirectly(f.eva, u"09:00"_s, 15, u"BRUNO SILVA"_s);
    QTest::mouseClick(widget<QToolButton>(f.window, u"printButton"_s), Qt::LeftButton);
    QCOMPARE(output.jobs().size(), 1);
    QCOMPARE(output.jobs().first().pages, 2); // a page per doctor
    const QString text = pdfText(output.jobs().first().path);
    for (const QString& expected : {u"Marcações - Dr. Rui Matos"_s, u"10:00 - 10:30"_s, u"ANA COSTA PEREIRA"_s,
                                    u"Consulta"_s, u"Marcações - Dra. Eva Lopes"_s, u"BRUNO SILVA"_s})
        QVERIFY2(text.contains(expected), qPrintable(expected));
}

// The save path comes from the scripted file answer. Only Rui's booking becomes an event; Eva's,
// at the same hour, is left out. The times carry no Z, and DTEND is 10:00 plus his 30 minutes.
void TestAppointmentWindow::savesTheDoctorsWeekAsCalendar()
{
    BookFixture f;
    QVERIFY(f.open());
    f.bookDirectly(f.rui, u"10:00"_s, 30, u"ANA COSTA PEREIRA"_s);
    f.bookDirectly(f.eva, u"10:00"_s, 30, u"BRUNO SILVA"_s);
    QTemporaryDir folder;
    const QString path = folder.filePath(u"semana.ics"_s);
    f.dialogs.answerFile(path);
    QTest::mouseClick(widget<QToolButton>(f.window, u"calendarButton"_s), Qt::LeftButton);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray calendar = file.readAll();
    QVERIFY(calendar.startsWith("BEGIN:VCALENDAR\r\n"));
    QCOMPARE(calendar.count("BEGIN:VEVENT"), 1); // the first doctor's week only
    QVERIFY(calendar.contains("DTSTART:20261212T100000\r\n"));
    QVERIFY(calendar.contains("DTEND:20261212T103000\r\n"));
    QVERIFY(calendar.contains("SUMMARY:ANA COSTA PEREIRA - Consulta\r\n"));
}

QTEST_MAIN(TestAppointmentWindow)
#include "test_appointment_window.moc"
