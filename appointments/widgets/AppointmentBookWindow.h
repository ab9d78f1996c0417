// The appointment book window "Marcações...": a day of every active doctor or a week of one, booked with the mouse.
#pragma once

#include "appointments/AppointmentBook.h"
#include "appointments/widgets/BookingDialog.h"

#include <QDate>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QDateEdit;
class QScrollArea;
class QTimer;
class QToolButton;

namespace data {
class DataModule;
}

namespace printing {
class ReportOutput;
class PrinterOutput;
} // namespace printing

namespace appointments {

class AppointmentGrid;

class AppointmentBookWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int RefreshInterval = 60000; // as the doctor's agenda

    // showPatient runs once the patient of a double-clicked appointment is the current patient.
    AppointmentBookWindow(data::DataModule& data, std::function<void()> showPatient, QWidget* parent = nullptr);
    ~AppointmentBookWindow() override;

    // Where the day's list goes (tests: PDF files).
    void setOutput(printing::ReportOutput& output) { m_output = &output; }

    QDate shownDate() const { return m_date; }
    bool isWeekView() const;
    void showDate(const QDate& date);
    // Re-reads doctors, hours and appointments: at each activation and tick of the refresh timer.
    void refresh();
    // The dialog of a booking under way, while it is open.
    BookingDialog* bookingDialog() const { return m_bookingDialog; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildFrame();
    void askBooking(int column, const QTime& start, int minutes);
    void book(const Appointment& appointment);
    void moveAppointment(qint64 row, int column, const QTime& start);
    void resizeAppointment(qint64 row, int minutes);
    void cancelAppointment();
    void markAppointment(const QString& state);
    void openPatient(qint64 row);
    void printDay();
    void saveWeekCalendar();
    void updateButtons();
    bool outsideHoursAccepted(const Appointment& appointment);
    std::optional<Appointment> shown(qint64 row) const;
    QString doctorName(int doctor) const;
    int chosenDoctor() const;
    // Runs a change: a clash is told by naming the other appointment, an engine error by its message.
    void change(const std::function<void()>& operation);

    data::DataModule& m_data;
    AppointmentBook m_book;
    std::function<void()> m_showPatient;
    QList<BookDoctor> m_doctors;
    OpeningHours m_hours;
    QDate m_date;

    QToolButton* m_dayViewButton = nullptr;  // "Dia"
    QToolButton* m_weekViewButton = nullptr; // "Semana"
    QComboBox* m_doctorBox = nullptr;        // the week's doctor
    QToolButton* m_previousButton = nullptr;
    QToolButton* m_todayButton = nullptr; // "Hoje"
    QToolButton* m_nextButton = nullptr;
    QDateEdit* m_dateBox = nullptr;
    QToolButton* m_attendedButton = nullptr; // "C"
    QToolButton* m_missedButton = nullptr;   // "F"
    QToolButton* m_cancelButton = nullptr;
    QToolButton* m_printButton = nullptr;
    QToolButton* m_calendarButton = nullptr;
    QScrollArea* m_bookScroll = nullptr;
    AppointmentGrid* m_appointmentGrid = nullptr;
    QTimer* m_refreshTimer = nullptr;
    QPointer<BookingDialog> m_bookingDialog;
    std::unique_ptr<printing::PrinterOutput> m_printer;
    printing::ReportOutput* m_output = nullptr;
};

} // namespace appointments
