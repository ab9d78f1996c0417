// The task manager "Gestor de Tarefas": doctor with password, the task grid and its editors, the "Dt"
// filter, and the reminder that brings the window up at a task's minute.
#include "schedule/TaskManager.h"

#include "controls/Colors.h"
#include "controls/DBCheckBox.h"
#include "controls/DBComboBox.h"
#include "controls/DBEdit.h"
#include "controls/DBGrid.h"
#include "controls/DBLookupComboBox.h"
#include "controls/DBMemo.h"
#include "controls/DataSource.h"
#include "data/DataModule.h"
#include "engine/EngineError.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Sound.h"
#include "schedule/DoctorPassword.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace schedule {

namespace {

constexpr quint32 Background = 16766378; // 0xFFD5AA
constexpr quint32 DayColour = 12632256;  // 0xC0C0C0
constexpr quint32 HourColour = 16769962; // 0xFFE3AA

// The day a blank date shows as.
const QDate zeroDate(1899, 12, 30);

// Run only when opening the tasks table fails. The key spans doctor, day and hour, so one doctor
// holds at most one task per day and hour.
QString createStatement()
{
    return u"CREATE TABLE "_s + u"\"Tarefa.DB\""_s
           + u" (Medico Integer, Dia Date, Hora Time, Assunto Char(254), Texto Blob(240, 1), Estado Char(100), "
             u"Aviso Boolean, Temp1 Char(100), Temp2 Char(100), Temp3 Integer, Temp4 Integer, Temp5 Date, "
             u"Temp6 Boolean, PRIMARY KEY (Medico, Dia, Hora))"_s;
}

} // namespace

// Controls come first, since showDay, called by openTableAndTakeGeometry, writes into the date
// box. The hooks let the data module read the accepted doctor and push the current task's day into
// the date box. The reminder timer starts here and runs for the window's whole life, shown or not.
TaskManager::TaskManager(data::DataModule& data, platform::Sound& sound, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_data(data), m_sound(sound)
{
    setObjectName(u"TaskManager"_s);
    setWindowTitle(u"Gestor de Tarefas"_s);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, controls::colorFromBgr(Background));
    setPalette(background);
    resize(401, 405);
    buildControls();
    openTableAndTakeGeometry();

    // m_doctor is the accepted doctor's code, or 0 after a refused password; the optional always
    // has a value.
    m_data.hooks.taskDoctor = [this] { return std::optional<int>(m_doctor); };
    m_data.hooks.taskDayChanged = [this](const QDate& day) { showDay(day); };

    m_reminderTimer = new QTimer(this);
    m_reminderTimer->setObjectName(u"reminderTimer"_s);
    m_reminderTimer->setInterval(ReminderInterval);
    connect(m_reminderTimer, &QTimer::timeout, this, [this] { checkReminders(); });
    m_reminderTimer->start();
}

TaskManager::~TaskManager()
{
    // The controls let go of the tasks while the window is whole, not while its children go one by one.
    m_tasksSource->setDataset(nullptr);
    // The hooks are cleared so the data module no longer calls into a destroyed window.
    m_data.hooks.taskDoctor = nullptr;
    m_data.hooks.taskDayChanged = nullptr;
}

void TaskManager::openTableAndTakeGeometry()
{
    // Today shows while no task is current; the table is not open yet.
    showDay(m_data.clock().today());
    engine::Table& tasks = m_data.tasks;
    try {
        tasks.open();
    } catch (const engine::EngineError&) {
        // Any EngineError on open is taken as a missing table and answered by creating it.
        m_data.runSql(createStatement(), QVariant(), false);
    }
    tasks.close(); // the list stays closed until a doctor is accepted
    // With no stored position the constructor's 401 × 405 size stays.
    if (const auto position = m_data.readWindowPosition(WindowId)) {
        move(position->left, position->top);
        resize(position->width, position->height);
    }
}

void TaskManager::buildControls()
{
    m_tasksSource = new controls::DataSource(&m_data.tasks, this);
    m_tasksSource->setObjectName(u"tasksSource"_s);
    m_doctorsSource = new controls::DataSource(&m_data.doctors, this);
    // Errors from either source show as a plain message, with no details.
    for (controls::DataSource* source : {m_tasksSource, m_doctorsSource})
        source->setErrorReporter([this](const QString& message) { m_data.dialogs().message(message); });

    auto* heading = new QLabel(u"Tarefas..."_s, this);
    auto* doctor = new QLabel(u"Médico:"_s, this);
    QFont bold = doctor->font();
    bold.setBold(true);
    doctor->setFont(bold);

    m_doctorBox = new controls::DBLookupComboBox(this);
    m_doctorBox->setObjectName(u"doctorBox"_s);
    m_doctorBox->setListSource(m_doctorsSource);
    m_doctorBox->setKeyField(u"CODIGO"_s);
    m_doctorBox->setListField(u"NOME"_s);
    // Keys and the wheel are swallowed by eventFilter.
    m_doctorBox->installEventFilter(this);
    connect(m_doctorBox, &controls::DBLookupComboBox::dropDown, this, [this] { closeTasks(); });
    // dropDown closes the tasks and closeUp asks the password, so every opening of the list, even
    // one closed without a choice, ends in a new password question.
    connect(m_doctorBox, &controls::DBLookupComboBox::closeUp, this, [this] { askPassword(); });

    m_dateFilterButton = new QToolButton(this);
    m_dateFilterButton->setObjectName(u"dateFilterButton"_s);
    m_dateFilterButton->setText(u"Dt"_s);
    m_dateFilterButton->setToolTip(u"Filtragem por data..."_s);
    m_dateFilterButton->setCheckable(true);
    // Checked at start, so tasks of past days are hidden until the button is released.
    m_dateFilterButton->setChecked(true);
    connect(m_dateFilterButton, &QToolButton::clicked, this, [this] { applyTaskFilter(); });
    m_helpButton = new QToolButton(this);
    m_helpButton->setObjectName(u"helpButton"_s);
    m_helpButton->setText(u"?"_s);
    m_helpButton->setToolTip(u"ajuda..."_s);
    connect(m_helpButton, &QToolButton::clicked, this, [this] { showHelp(); });

    m_tasksGrid = new controls::DBGrid(this);
    m_tasksGrid->setObjectName(u"tasksGrid"_s);
    m_tasksGrid->setDataSource(m_tasksSource);
    controls::GridColumn day(u"Dia"_s);
    day.alignment = Qt::AlignCenter;
    day.color = controls::colorFromBgr(DayColour);
    day.width = 10;
    controls::GridColumn hour(u"Hora"_s);
    hour.alignment = Qt::AlignCenter;
    hour.color = controls::colorFromBgr(HourColour);
    hour.width = 6;
    controls::GridColumn subject(u"Assunto"_s);
    subject.width = 22;
    controls::GridColumn state(u"Estado"_s);
    state.width = 12;
    m_tasksGrid->setColumns({day, hour, subject, state});
    m_tasksGrid->setTitles(true);
    m_tasksGrid->setIndicator(true);
    m_tasksGrid->setReadOnly(true); // until a doctor is accepted
    // The grid asks confirmTaskDelete before removing a row.
    m_tasksGrid->setDeleteConfirmation([this] { return confirmTaskDelete(); });

    m_subjectEdit = new controls::DBEdit(this);
    m_subjectEdit->setObjectName(u"subjectEdit"_s);
    m_subjectEdit->setDataSource(m_tasksSource);
    m_subjectEdit->setDataField(u"Assunto"_s);

    m_dayEdit = new QDateEdit(this);
    m_dayEdit->setObjectName(u"dayEdit"_s);
    m_dayEdit->setCalendarPopup(true);
    // zeroDate as minimum, so a blank day can still be shown.
    m_dayEdit->setMinimumDate(zeroDate);
    m_dayEdit->setDisplayFormat(QLocale().dateFormat(QLocale::LongFormat));
    connect(m_dayEdit, &QDateEdit::dateChanged, this, [this] {
        // m_showingDay is true only while showDay sets the date, so only the user's changes are
        // written to the task.
        if (!m_showingDay)
            writeDay();
    });

    m_stateBox = new controls::DBComboBox(this);
    m_stateBox->setObjectName(u"stateBox"_s);
    m_stateBox->setDataSource(m_tasksSource);
    m_stateBox->setDataField(u"Estado"_s);
    m_stateBox->setItems({u"Em Espera..."_s, u"Activo"_s, u"A Decorrer..."_s, u"Inacabado"_s, u"Completo"_s, u"..."_s});
    // Free text lets Estado hold words outside the listed states.
    m_stateBox->setFreeText(true);

    m_warningBox = new controls::DBCheckBox(u"Aviso"_s, this);
    m_warningBox->setObjectName(u"warningBox"_s);
    m_warningBox->setDataSource(m_tasksSource);
    m_warningBox->setDataField(u"Aviso"_s);

    m_descriptionMemo = new controls::DBMemo(this);
    m_descriptionMemo->setObjectName(u"descriptionMemo"_s);
    m_descriptionMemo->setDataSource(m_tasksSource);
    m_descriptionMemo->setDataField(u"Texto"_s);
    m_descriptionMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* top = new QHBoxLayout;
    top->addWidget(heading);
    top->addStretch();
    top->addWidget(doctor);
    top->addWidget(m_doctorBox, 1);
    top->addWidget(m_dateFilterButton);
    top->addWidget(m_helpButton);

    auto* editors = new QGridLayout;
    editors->addWidget(new QLabel(u"Assunto:"_s, this), 0, 0);
    editors->addWidget(m_subjectEdit, 0, 1, 1, 3);
    editors->addWidget(new QLabel(u"Data:"_s, this), 1, 0);
    editors->addWidget(m_dayEdit, 1, 1, 1, 3);
    editors->addWidget(new QLabel(u"Estado:"_s, this), 2, 0);
    editors->addWidget(m_stateBox, 2, 1, 1, 2);
    editors->addWidget(m_warningBox, 2, 3);
    editors->addWidget(new QLabel(u"Descrição:"_s, this), 3, 0, Qt::AlignTop);
    editors->addWidget(m_descriptionMemo, 3, 1, 1, 3);
    editors->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(top);
    layout->addWidget(m_tasksGrid, 3);
    layout->addLayout(editors, 2);
}

// The date box follows the current task; a blank day shows as the zero date.
void TaskManager::showDay(const QDate& day)
{
    // Raised around setDate so the dateChanged it fires does not reach writeDay and put the task
    // into edit.
    m_showingDay = true;
    // An invalid day, as for a task with no date, shows as zeroDate.
    m_dayEdit->setDate(day.isValid() ? day : zeroDate);
    m_showingDay = false;
}

// ---- the doctor ---------------------------------------------------------------------------

void TaskManager::closeTasks()
{
    // Errors closing go to attempt; the tasks stay closed until askPassword accepts a doctor.
    m_data.attempt([this] { m_data.tasks.close(); });
}

void TaskManager::askPassword()
{
    // Asked whenever the list closes, a name chosen or not; a cancelled box answers the empty text.
    const QString answer =
        m_data.dialogs().inputBox(u"Enter password"_s, u"Password:"_s, QString()).value_or(QString());
    // Example: with the box on a doctor whose PASSWRD is empty, cancelling the box gives the empty
    // text and that doctor is accepted.
    if (passwordAccepted(m_data.doctors, u"PASSWRD"_s, answer)) {
        // The code kept here is what the filter, the reminders and the taskDoctor hook use.
        m_doctor = int(m_data.doctors.fieldByName(u"CODIGO"_s).asInteger());
        m_tasksGrid->setReadOnly(false);
        // Filters to this doctor and opens the table.
        applyTaskFilter();
    } else {
        // Refused: no doctor, read-only grid, and the tasks stay as dropDown left them, closed.
        m_doctor = 0;
        m_tasksGrid->setReadOnly(true);
    }
}

bool TaskManager::eventFilter(QObject* watched, QEvent* event)
{
    // The doctor is chosen with the mouse from the list: keys (and the wheel) never change it.
    if (watched == m_doctorBox && (event->type() == QEvent::KeyPress || event->type() == QEvent::Wheel))
        return true;
    return QWidget::eventFilter(watched, event);
}

// ---- filter, help, date -------------------------------------------------------------------

void TaskManager::applyTaskFilter()
{
    // Example: doctor 7 with Dt checked gives "medico =7 and dia >= " followed by today's date in
    // regional format; Dt released gives "medico =7" alone.
    QString filter = u"medico ="_s + QString::number(m_doctor);
    if (m_dateFilterButton->isChecked())
        filter += u" and dia >= "_s + engine::regionalDateText(m_data.clock().today());
    m_data.attempt([&] {
        engine::Table& tasks = m_data.tasks;
        tasks.setFilter(filter);
        tasks.setFiltered(true);
        // Opened only when closed; an open table takes the new filter in place, as when Dt is
        // clicked.
        if (!tasks.isActive())
            tasks.open();
    });
}

// Ctrl+Delete asks first, naming the task the cursor stands on: the grid may have re-sorted under it.
bool TaskManager::confirmTaskDelete()
{
    QString task;
    // Each part is added only when present; with everything blank the question reads "Deseja
    // Remover a Tarefa ?". A failed read still asks, with the parts gathered before the failure.
    m_data.attempt([&] {
        engine::Table& tasks = m_data.tasks;
        const QString subject = tasks.fieldByName(u"Assunto"_s).asString().trimmed();
        const QDate day = tasks.fieldByName(u"Dia"_s).asDate();
        const QTime hour = tasks.fieldByName(u"Hora"_s).asTime();
        if (!subject.isEmpty())
            task += u" «"_s + subject + u"»"_s;
        if (day.isValid())
            task += u" de "_s + day.toString(u"dd/MM/yyyy"_s);
        if (hour.isValid())
            task += u" às "_s + hour.toString(u"hh:mm"_s);
    });
    return m_data.dialogs().confirm(u"Deseja Remover a Tarefa"_s + task + u" ?"_s);
}

void TaskManager::showHelp()
{
    m_data.dialogs().message(
        u"1. Selecione o Médico.\r2. Insira novas tarefas na grelha, abaixo, em novas linhas (tecla Insert).\r"
        u"3. Insira a Data e a Hora da tarefa. Será avisado nessa altura.\r4. As tarefas são sempre ordenanas por Dia/Hora.\r"
        u"5. Pode filtrar as tarefas, escondendo as passadas."_s);
}

void TaskManager::writeDay()
{
    // Read before attempt; the task is put into edit only when not already in it, and nothing is
    // posted here: closeEvent posts a pending edit.
    const QDate day = m_dayEdit->date();
    m_data.attempt([&] {
        engine::Table& tasks = m_data.tasks;
        if (!tasks.isEditing())
            tasks.edit();
        tasks.fieldByName(u"Dia"_s).setValue(day);
    });
}

// ---- reminder and closing -----------------------------------------------------------------

void TaskManager::checkReminders()
{
    // A closed table means no doctor is accepted, so there is nothing to remind.
    engine::Table& tasks = m_data.tasks;
    // A task being typed is never disturbed; its reminder is lost if the minute passes meanwhile.
    if (!tasks.isActive() || tasks.isEditing())
        return;
    const QDateTime now = m_data.clock().now();
    // Seconds are dropped from now, so a task stored at 14:30 matches every tick between 14:30:00
    // and 14:30:59.
    const QTime minute(now.time().hour(), now.time().minute());
    bool found = false;
    m_data.attempt([&] {
        const engine::Field& doctor = tasks.fieldByName(u"Medico"_s);
        const engine::Field& day = tasks.fieldByName(u"Dia"_s);
        const engine::Field& hour = tasks.fieldByName(u"Hora"_s);
        // Reads each row by index without moving the cursor; the scan stops at the first row of
        // this doctor, today and this minute, and setRecNo, counting from 1, makes it current.
        for (int row = 0; row < tasks.recordCount() && !found; ++row) {
            found = tasks.valueAt(row, doctor).toLongLong() == m_doctor
                    && tasks.valueAt(row, day).toDate() == now.date() && tasks.valueAt(row, hour).toTime() == minute;
            if (found)
                tasks.setRecNo(row + 1);
        }
        // The sound needs Aviso on the found row; the window comes up for any match.
        if (found && tasks.fieldByName(u"Aviso"_s).asBoolean())
            m_sound.exclamation();
    });
    if (!found)
        return;
    show();
    // Minimised and maximised are cleared so the window returns at its normal size before being
    // raised and focused.
    setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    raise();
    activateWindow();
}

void TaskManager::closeEvent(QCloseEvent* event)
{
    // A task being typed is saved; when the save is refused the window stays, with the row as typed.
    const bool saved = m_data.attempt([this] {
        // Nothing is posted when no task is in edit, and closing goes ahead.
        if (m_data.tasks.isEditing())
            m_data.tasks.post();
    });
    if (!saved) {
        event->ignore();
        return;
    }
    event->accept();
}

} // namespace schedule
