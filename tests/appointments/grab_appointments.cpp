// grab_appointments DATABASE_DIR OUT_DIR: starts the application on a practice, books a morning for its
// doctors and saves pictures of the day view, a doctor's week, the booking dialog and the clinic parameters.
#include "app/MainWindow.h"
#include "appointments/AppointmentBook.h"
#include "appointments/widgets/AppointmentBookWindow.h"
#include "appointments/widgets/AppointmentGrid.h"
#include "settings/ClinicSettings.h"
#include "tests/support/GrabbedApp.h"
#include "tests/support/WidgetLookup.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// Starts the application on the practice folder in the first argument at a fixed moment, books
// five appointments for each active doctor through an AppointmentBook on the practice's database,
// and writes PNG pictures into the second argument's folder. The order of steps is the order of
// the pictures: main window, the book's day view, its week view, the booking dialog if a
// double-click opens one, and the clinic settings window. Each window is sized and shown or
// switched before saveGrab takes it.
int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal));
    // Fewer than two arguments ends with exit code 2 before anything starts; a start that fails
    // ends with 1.
    if (argc < 3) {
        std::fprintf(stderr, "usage: grab_appointments DATABASE_DIR OUT_DIR\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(out);
    // The same fixed moment goes to GrabbedApp and is the first booking day; odd-numbered slots go
    // on the day after.
    const QDateTime now(QDate(2026, 12, 14), QTime(9, 0));
    GrabbedApp grabbed(QString::fromLocal8Bit(argv[1]), now);
    if (!grabbed.start())
        return 1;
    data::DataModule& dm = grabbed.klv.dataModule();
    appointments::AppointmentBook book(dm.database(), {});
    const QList<appointments::BookDoctor> doctors = book.activeDoctors();
    const QStringList names{u"ANA COSTA"_s, u"BRUNO SILVA"_s, u"CARLA MENDES"_s, u"DUARTE PINTO"_s, u"EVA ROCHA"_s};
    const QList<QVariantList> codes = dm.database().select(u"select CODIGO from EXAME"_s);
    int n = 0;
    for (const appointments::BookDoctor& doctor : doctors)
        for (int slot = 0; slot < 5; ++slot) {
            appointments::Appointment a;
            a.doctor = doctor.code;
            a.day = now.date().addDays(slot % 2);
            // For the first doctor, slot 3 has n = 3, so with 15-minute slots it starts (6 + 1) ×
            // 15 = 105 minutes after 9:00, at 10:45, and lasts 30 minutes; one doctor's bookings
            // on the same day never overlap.
            a.start = QTime(9, 0).addSecs((slot * 2 + n % 2) * doctor.slotMinutes * 60);
            a.minutes = doctor.slotMinutes * (1 + slot % 2);
            a.name = names[(n + slot) % names.size()];
            // The max keeps the modulo off zero when EXAME has no rows; the missing row then gives
            // an empty procedure.
            a.procedure = codes.value(slot % std::max<qsizetype>(1, codes.size())).value(0).toString();
            // Slot 0 gets state C, slot 3 gets F, and the others get none.
            a.state = slot == 0 ? u"C"_s : slot == 3 ? u"F"_s : QString();
            a.notes = slot == 1 ? u"trazer RX"_s : QString();
            // A refused booking, such as a clash with rows the practice already holds, is ignored,
            // and the remaining appointments and pictures still go ahead.
            try {
                book.book(a);
            } catch (...) {
            }
            ++n;
        }
    app::MainWindow& main = grabbed.klv.mainWindow();
    main.resize(980, 660);
    main.show();
    saveGrab(&main, out + u"/main_window.png"_s);
    widget<QAction>(&main, u"appointmentBookItem"_s)->trigger();
    auto* window = main.findChild<appointments::AppointmentBookWindow*>();
    window->resize(1100, 600);
    window->refresh();
    saveGrab(window, out + u"/book_day.png"_s);
    // After the grab of the week view, the day view is brought back because the double-click below
    // aims at a day-view cell.
    QTest::mouseClick(widget<QToolButton>(window, u"weekViewButton"_s), Qt::LeftButton);
    saveGrab(window, out + u"/book_week.png"_s);
    QTest::mouseClick(widget<QToolButton>(window, u"dayViewButton"_s), Qt::LeftButton);
    auto* grid = widget<appointments::AppointmentGrid>(window, u"appointmentGrid"_s);
    // Double-clicks the centre of the first column's cell at 12:00; only if that opens a booking
    // dialog is a letter typed into its name box and the dialog grabbed.
    QTest::mouseDClick(grid, Qt::LeftButton, {}, grid->cellRect(0, QTime(12, 0)).center());
    if (window->bookingDialog()) {
        QTest::keyClicks(widget<QLineEdit>(window->bookingDialog(), u"nameBox"_s), u"a"_s);
        saveGrab(window->bookingDialog(), out + u"/booking_dialog.png"_s);
    }
    // The settings window has the main window as its parent, and main returns without running an
    // event loop.
    auto* clinic = new settings::ClinicSettings(dm, &main);
    clinic->show();
    saveGrab(clinic, out + u"/clinic_settings.png"_s);
    return 0;
}
