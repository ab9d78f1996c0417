// The appointment book window: its bar of views, dates and commands, the painted book, and each change it asks.
#include "appointments/widgets/AppointmentBookWindow.h"

#include "appointments/WeekCalendar.h"
#include "appointments/widgets/AppointmentGrid.h"
#include "appointments/widgets/BookingDialog.h"
#include "appointments/widgets/DayListReport.h"
#include "data/DataModule.h"
#include "engine/EngineError.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "printing/ReportOutput.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QLocale>
#include <QSaveFile>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace appointments {

namespace {

QDate weekStart(const QDate& day)
{
    // dayOfWeek runs from 1 on Monday to 7 on Sunday, so a Sunday goes back six days and a Monday
    // stays.
    return day.addDays(1 - day.dayOfWeek());
}

QString longDay(const QDate& day)
{
    // Uses the Portuguese locale whatever the system locale is, so day and month names are always
    // in Portuguese.
    return QLocale(QLocale::Portuguese, QLocale::Portugal).toString(day, u"dddd, d 'de' MMMM 'de' yyyy"_s);
}

} // namespace

AppointmentBookWindow::AppointmentBookWindow(data::DataModule& data, std::function<void()> showPatient, QWidget* parent)
    : QWidget(parent, Qt::Window), m_data(data),
      m_book(data.database(),
             [&data](const QString& action, const QString& description) {
                 // Every change the book stores is written to the log through the data module.
                 data.writeLog(u"KLV"_s, u"Marcações"_s, action, description);
             }),
      m_showPatient(std::move(showPatient)), m_printer(std::make_unique<printing::PrinterOutput>(data.dialogs()))
{
    setObjectName(u"AppointmentBookWindow"_s);
    setWindowTitle(u"Marcações..."_s);
    resize(980, 640);
    m_printer->setParent(this);
    m_output = m_printer.get();

    auto tool = [this](const QString& name, const QString& caption, const QString& hint) {
        auto* button = new QToolButton(this);
        button->setObjectName(name);
        button->setText(caption);
        button->setToolTip(hint);
        button->setStatusTip(hint);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setFocusPolicy(Qt::NoFocus);
        return button;
    };
    m_dayViewButton = tool(u"dayViewButton"_s, u"Dia"_s, u"Um dia de todos os médicos"_s);
    m_weekViewButton = tool(u"weekViewButton"_s, u"Semana"_s, u"Uma semana do médico escolhido"_s);
    // Both view buttons sit in an exclusive QButtonGroup, so exactly one is checked; the day view
    // is checked at start.
    for (QToolButton* button : {m_dayViewButton, m_weekViewButton})
        button->setCheckable(true);
    m_dayViewButton->setChecked(true);
    auto* views = new QButtonGroup(this);
    views->addButton(m_dayViewButton);
    views->addButton(m_weekViewButton);
    m_doctorBox = new QComboBox(this);
    m_doctorBox->setObjectName(u"doctorBox"_s);
    m_doctorBox->setToolTip(u"Médico da semana e do calendário"_s);
    m_doctorBox->setMinimumContentsLength(18);
    m_previousButton = tool(u"previousButton"_s, u"◀"_s, u"Dia anterior (←); semana anterior (Page Up)"_s);
    m_todayButton = tool(u"todayButton"_s, u"Hoje"_s, u"Hoje (Home)"_s);
    m_nextButton = tool(u"nextButton"_s, u"▶"_s, u"Dia seguinte (→); semana seguinte (Page Down)"_s);
    m_dateBox = new QDateEdit(this);
    m_dateBox->setObjectName(u"dateBox"_s);
    m_dateBox->setCalendarPopup(true);
    m_dateBox->setDisplayFormat(u"dd/MM/yyyy"_s);
    m_attendedButton = tool(u"attendedButton"_s, u"Compareceu"_s, u"Marca a marcação escolhida como comparecida (C)"_s);
    m_missedButton = tool(u"missedButton"_s, u"Faltou"_s, u"Marca a marcação escolhida como falta (F)"_s);
    m_cancelButton = tool(u"cancelButton"_s, u"Desmarcar"_s, u"Desmarca a marcação escolhida (Delete)"_s);
    m_printButton = tool(u"printButton"_s, u"Imprimir dia..."_s, u"Lista do dia por médico, para imprimir ou PDF"_s);
    m_calendarButton =
        tool(u"calendarButton"_s, u"Calendário (.ics)..."_s, u"Grava a semana do médico num ficheiro iCalendar"_s);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(6, 4, 6, 4);
    for (QWidget* w : std::initializer_list<QWidget*>{m_dayViewButton, m_weekViewButton, m_doctorBox, m_previousButton,
                                                      m_todayButton, m_nextButton, m_dateBox})
        bar->addWidget(w);
    bar->addStretch(1);
    for (QWidget* w : std::initializer_list<QWidget*>{m_attendedButton, m_missedButton, m_cancelButton, m_printButton,
                                                      m_calendarButton})
        bar->addWidget(w);

    m_appointmentGrid = new AppointmentGrid(this);
    m_bookScroll = new QScrollArea(this);
    m_bookScroll->setObjectName(u"bookScroll"_s);
    m_bookScroll->setWidget(m_appointmentGrid);
    m_bookScroll->setWidgetResizable(true);
    m_bookScroll->setFocusPolicy(Qt::NoFocus);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    layout->addWidget(m_bookScroll, 1);

    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setObjectName(u"refreshTimer"_s);
    m_refreshTimer->setInterval(RefreshInterval);
    connect(m_refreshTimer, &QTimer::timeout, this, &AppointmentBookWindow::refresh);

    // Only the day button's toggled is connected. Switching views in either direction toggles the
    // day button, so each switch rebuilds once.
    connect(m_dayViewButton, &QToolButton::toggled, this, [this] { buildFrame(); });
    // activated fires only on the user's choice, not on the programmatic setCurrentIndex in
    // refresh.
    connect(m_doctorBox, &QComboBox::activated, this, [this] { buildFrame(); });
    connect(m_previousButton, &QToolButton::clicked, this, [this] { showDate(m_date.addDays(-1)); });
    connect(m_nextButton, &QToolButton::clicked, this, [this] { showDate(m_date.addDays(1)); });
    connect(m_todayButton, &QToolButton::clicked, this, [this] { showDate(m_data.clock().today()); });
    // buildFrame sets the box with its signals blocked; this check also skips a rebuild when the
    // date did not change.
    connect(m_dateBox, &QDateEdit::dateChanged, this, [this](const QDate& date) {
        if (date != m_date)
            showDate(date);
    });
    connect(m_attendedButton, &QToolButton::clicked, this, [this] { markAppointment(u"C"_s); });
    connect(m_missedButton, &QToolButton::clicked, this, [this] { markAppointment(u"F"_s); });
    connect(m_cancelButton, &QToolButton::clicked, this, &AppointmentBookWindow::cancelAppointment);
    connect(m_printButton, &QToolButton::clicked, this, &AppointmentBookWindow::printDay);
    connect(m_calendarButton, &QToolButton::clicked, this, &AppointmentBookWindow::saveWeekCalendar);
    connect(m_appointmentGrid, &AppointmentGrid::bookRequested, this, &AppointmentBookWindow::askBooking);
    connect(m_appointmentGrid, &AppointmentGrid::moveRequested, this, &AppointmentBookWindow::moveAppointment);
    connect(m_appointmentGrid, &AppointmentGrid::resizeRequested, this, &AppointmentBookWindow::resizeAppointment);
    connect(m_appointmentGrid, &AppointmentGrid::openRequested, this, &AppointmentBookWindow::openPatient);
    connect(m_appointmentGrid, &AppointmentGrid::selectionChanged, this, [this] { updateButtons(); });

    // Keys of the book; a box that uses the key itself (the date box) keeps it.
    auto key = [this](const QKeySequence& sequence, std::function<void()> action) {
        auto* shortcut = new QShortcut(sequence, this);
        // The keys act only while focus is inside this window.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, std::move(action));
    };
    key(QKeySequence(Qt::Key_Left), [this] { showDate(m_date.addDays(-1)); });
    key(QKeySequence(Qt::Key_Right), [this] { showDate(m_date.addDays(1)); });
    key(QKeySequence(Qt::Key_PageUp), [this] { showDate(m_date.addDays(-7)); });
    key(QKeySequence(Qt::Key_PageDown), [this] { showDate(m_date.addDays(7)); });
    key(QKeySequence(Qt::Key_Home), [this] { showDate(m_data.clock().today()); });
    key(QKeySequence(Qt::Key_Delete), [this] { cancelAppointment(); });

    // m_date is set before refresh because buildFrame reads it.
    m_date = m_data.clock().today();
    refresh();
    m_appointmentGrid->setFocus();
}

AppointmentBookWindow::~AppointmentBookWindow() = default;

bool AppointmentBookWindow::isWeekView() const
{
    return m_weekViewButton->isChecked();
}

void AppointmentBookWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The periodic refresh runs only while the window is shown; hideEvent stops it.
    m_refreshTimer->start();
}

void AppointmentBookWindow::hideEvent(QHideEvent* event)
{
    m_refreshTimer->stop();
    QWidget::hideEvent(event);
}

void AppointmentBookWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Reloads when the window becomes active, but not while a booking dialog is open, so the frame
    // is not rebuilt under the dialog.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !m_bookingDialog)
        refresh();
}

void AppointmentBookWindow::showDate(const QDate& date)
{
    if (!date.isValid())
        return;
    m_date = date;
    buildFrame();
}

void AppointmentBookWindow::refresh()
{
    // Each list is replaced only when its read returns. If a read throws, the lists that were not
    // yet read keep their previous values.
    m_data.attempt([this] {
        m_doctors = m_book.activeDoctors();
        m_hours = m_book.openingHours();
        m_appointmentGrid->setProcedureNames(m_book.procedureNames());
    });
    // The chosen doctor is remembered by code and chosen again after the refill. If that doctor is
    // gone, the first doctor is chosen.
    const QVariant chosen = m_doctorBox->currentData();
    m_doctorBox->clear();
    for (const BookDoctor& doctor : std::as_const(m_doctors))
        m_doctorBox->addItem(doctor.name, doctor.code);
    const int index = m_doctorBox->findData(chosen);
    m_doctorBox->setCurrentIndex(index >= 0 ? index : 0);
    buildFrame();
}

int AppointmentBookWindow::chosenDoctor() const
{
    return m_doctorBox->currentData().toInt();
}

QString AppointmentBookWindow::doctorName(int doctor) const
{
    for (const BookDoctor& d : m_doctors)
        if (d.code == doctor)
            return d.name;
    return QString::number(doctor);
}

// The columns of the view, the rows by the shortest appointment length among them, and the appointments.
void AppointmentBookWindow::buildFrame()
{
    {
        // The blocker keeps the dateChanged handler from calling showDate, and so buildFrame,
        // again.
        const QSignalBlocker block(m_dateBox);
        m_dateBox->setDate(m_date);
    }
    QList<BookColumn> columns;
    QList<int> doctors;
    int step = 0;
    const QLocale portuguese(QLocale::Portuguese, QLocale::Portugal);
    if (isWeekView()) {
        const int doctor = chosenDoctor();
        // The week view's step is the chosen doctor's slot. With no matching doctor it stays 0,
        // and DefaultSlotMinutes is used.
        for (const BookDoctor& d : std::as_const(m_doctors))
            if (d.code == doctor)
                step = d.slotMinutes;
        const QDate monday = weekStart(m_date);
        for (int i = 0; i < 7; ++i) {
            const QDate day = monday.addDays(i);
            QString title = portuguese.toString(day, u"ddd dd/MM"_s);
            if (day == m_data.clock().today())
                title += u" (hoje)"_s;
            columns.append({doctor, day, title});
        }
        doctors = {doctor};
    } else {
        for (const BookDoctor& d : std::as_const(m_doctors)) {
            columns.append({d.code, m_date, d.name});
            doctors.append(d.code);
            // The day view steps by the shortest slot among the doctors. For example, slots of 15
            // and 20 minutes give rows of 15.
            step = step == 0 ? d.slotMinutes : std::min(step, d.slotMinutes);
        }
    }
    setWindowTitle(u"Marcações..."_s);
    m_appointmentGrid->setFrame(columns, m_hours, step > 0 ? step : AppointmentBook::DefaultSlotMinutes);
    QList<Appointment> list;
    // An empty combo reads code 0, and no doctors gives an empty list; in both cases nothing is
    // queried and the book is shown empty.
    if (!doctors.isEmpty() && doctors.first() != 0)
        m_data.attempt([&] { list = m_book.appointments(doctors, columns.first().day, columns.last().day); });
    m_appointmentGrid->setAppointments(list);
    // The selection is kept while its row is still shown. Otherwise row 0 is chosen, which shown()
    // never matches, so the state buttons are disabled.
    if (!shown(m_appointmentGrid->selectedRow()))
        m_appointmentGrid->select(0);
    m_doctorBox->setEnabled(true);
    updateButtons();
}

std::optional<Appointment> AppointmentBookWindow::shown(qint64 row) const
{
    for (const Appointment& a : m_appointmentGrid->appointments())
        if (a.row == row && row != 0)
            return a;
    return std::nullopt;
}

void AppointmentBookWindow::updateButtons()
{
    const bool chosen = shown(m_appointmentGrid->selectedRow()).has_value();
    for (QToolButton* button : {m_attendedButton, m_missedButton, m_cancelButton})
        button->setEnabled(chosen);
}

// A clash or an engine error is shown as a message, and an Abort passes silently. Whatever the
// outcome, the frame is rebuilt, so the grid shows what is stored.
void AppointmentBookWindow::change(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const AppointmentClash& clash) {
        m_data.dialogs().message(clash.message());
    } catch (const engine::EngineError& error) {
        m_data.dialogs().message(error.message());
    } catch (const engine::Abort&) {
    }
    buildFrame();
}

bool AppointmentBookWindow::outsideHoursAccepted(const Appointment& a)
{
    // An appointment inside the opening hours needs no question.
    if (m_hours.contains(a))
        return true;
    return m_data.dialogs().confirm(
        u"A marcação das %1 às %2 fica fora do horário do consultório (%3 às %4).\r\rMarcar mesmo assim?"_s.arg(
            hourText(a.start), hourText(a.end()), hourText(m_hours.opening), hourText(m_hours.closing)));
}

void AppointmentBookWindow::askBooking(int column, const QTime& start, int minutes)
{
    // Only one booking dialog at a time; requests made while it is open, or for a column that does
    // not exist, are ignored.
    if (column < 0 || column >= m_appointmentGrid->columns().size() || m_bookingDialog)
        return;
    const BookColumn& where = m_appointmentGrid->columns().at(column);
    Appointment a;
    a.doctor = where.doctor;
    a.day = where.day;
    a.start = start;
    a.minutes = minutes;
    // A length of 0 or less takes the column doctor's slot, and then DefaultSlotMinutes if the
    // doctor is not listed.
    if (a.minutes <= 0)
        for (const BookDoctor& d : std::as_const(m_doctors))
            if (d.code == a.doctor)
                a.minutes = d.slotMinutes;
    if (a.minutes <= 0)
        a.minutes = AppointmentBook::DefaultSlotMinutes;
    const QString when =
        u"%1 - %2, das %3 às %4"_s.arg(doctorName(a.doctor), longDay(a.day), hourText(a.start), hourText(a.end()));
    m_bookingDialog = new BookingDialog(m_data, when, this);
    m_bookingDialog->setAttribute(Qt::WA_DeleteOnClose);
    // a is captured by value. The dialog deletes itself on close, and the pointer is cleared
    // before booking so that changeEvent and askBooking work again.
    connect(m_bookingDialog, &QDialog::finished, this, [this, a](int result) {
        BookingDialog* dialog = m_bookingDialog;
        m_bookingDialog = nullptr; // the next booking gets a dialog of its own
        if (dialog && result == QDialog::Accepted)
            book(dialog->chosen(a));
    });
    m_bookingDialog->open();
}

void AppointmentBookWindow::book(const Appointment& appointment)
{
    // The opening-hours question comes before any write; a refusal stores nothing and leaves the
    // frame as it is.
    if (!outsideHoursAccepted(appointment))
        return;
    change([&] {
        const Appointment booked = m_book.book(appointment);
        m_appointmentGrid->select(booked.row);
    });
}

void AppointmentBookWindow::moveAppointment(qint64 row, int column, const QTime& start)
{
    const std::optional<Appointment> a = shown(row);
    if (!a || column < 0 || column >= m_appointmentGrid->columns().size())
        return;
    const BookColumn& where = m_appointmentGrid->columns().at(column);
    Appointment moved = *a;
    moved.doctor = where.doctor;
    moved.day = where.day;
    moved.start = start;
    if (!outsideHoursAccepted(moved))
        return buildFrame();
    // The length stays that of the shown appointment; only doctor, day and start change.
    change([&] { m_book.reschedule(row, moved.doctor, moved.day, moved.start, moved.minutes); });
}

void AppointmentBookWindow::resizeAppointment(qint64 row, int minutes)
{
    const std::optional<Appointment> a = shown(row);
    if (!a)
        return;
    Appointment resized = *a;
    resized.minutes = minutes;
    if (!outsideHoursAccepted(resized))
        return buildFrame();
    // Doctor, day and start are taken from the shown copy; only the length changes.
    change([&] { m_book.reschedule(row, a->doctor, a->day, a->start, minutes); });
}

void AppointmentBookWindow::cancelAppointment()
{
    const std::optional<Appointment> a = shown(m_appointmentGrid->selectedRow());
    if (!a)
        return;
    if (!m_data.dialogs().confirm(u"Desmarcar a marcação de %1 de %2 às %3?"_s.arg(
            a->name, a->day.toString(u"dd/MM/yyyy"_s), hourText(a->start))))
        return;
    change([&] { m_book.cancel(a->row); });
}

void AppointmentBookWindow::markAppointment(const QString& state)
{
    const std::optional<Appointment> a = shown(m_appointmentGrid->selectedRow());
    if (!a)
        return;
    // Pressing the state it already has takes it away.
    change([&] { m_book.mark(a->row, a->state == state ? QString() : state); });
}

// As the doctor's agenda: the patient by number when the appointment has one, else by the beginning of the name.
void AppointmentBookWindow::openPatient(qint64 row)
{
    const std::optional<Appointment> a = shown(row);
    if (!a)
        return;
    m_data.attempt([&] {
        engine::Table& patients = m_data.patients;
        // Looks the patient up by NF when the appointment has one. Otherwise it looks up NOME
        // case-insensitively by its beginning, and an empty name is not searched.
        const bool found =
            a->patient > 0 ? patients.locate(u"NF"_s, a->patient)
                           : !a->name.isEmpty()
                                 && patients.locate(u"NOME"_s, a->name, engine::CaseInsensitive | engine::PartialKey);
        if (!found) {
            m_data.dialogs().message(u"Não encontrado..."_s);
            return;
        }
        // The patient is shown only when the lookup succeeded and a callback was given.
        if (m_showPatient)
            m_showPatient();
    });
}

void AppointmentBookWindow::printDay()
{
    m_data.attempt([this] {
        const printing::Document document = dayListDocument(m_book, m_date);
        // A day with no appointments gives a message instead of an empty preview.
        if (document.isEmpty()) {
            m_data.dialogs().message(u"Não há marcações neste dia."_s);
            return;
        }
        m_output->preview(document);
    });
}

void AppointmentBookWindow::saveWeekCalendar()
{
    const int doctor = chosenDoctor();
    // No doctor chosen reads as code 0, and nothing is asked or written.
    if (doctor == 0)
        return;
    const QDate monday = weekStart(m_date);
    platform::FileDialogOptions options;
    options.title = u"Calendário da semana"_s;
    // The suggested file name carries the week's Monday.
    options.fileName = u"marcacoes-%1.ics"_s.arg(monday.toString(u"yyyy-MM-dd"_s));
    options.filter = u"iCalendar (*.ics)"_s;
    options.defaultExtension = u"ics"_s;
    options.confirmOverwrite = true;
    const std::optional<QString> path = m_data.dialogs().saveFile(options);
    if (!path)
        return;
    m_data.attempt([&] {
        // Exports the chosen doctor's week from Monday through Sunday. The stamp comes from the
        // data module's clock.
        const QByteArray calendar = weekCalendar(m_book.appointments({doctor}, monday, monday.addDays(6)),
                                                 doctorName(doctor), m_book.procedureNames(), m_data.clock().now());
        QSaveFile file(*path);
        // QSaveFile replaces the target only on commit, so a failed open, a short write or a
        // failed commit leaves any existing file unchanged.
        if (!file.open(QIODevice::WriteOnly) || file.write(calendar) != calendar.size() || !file.commit())
            m_data.dialogs().message(u"Não foi possível gravar o ficheiro «%1»."_s.arg(*path));
    });
}

} // namespace appointments
