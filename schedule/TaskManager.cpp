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

QString createStatement()
{
    return u"CREATE TABLE "_s + u"\"Tarefa.DB\""_s
        + u" (Medico Integer, Dia Date, Hora Time, Assunto Char(254), Texto Blob(240, 1), Estado Char(100), "
          u"Aviso Boolean, Temp1 Char(100), Temp2 Char(100), Temp3 Integer, Temp4 Integer, Temp5 Date, "
          u"Temp6 Boolean, PRIMARY KEY (Medico, Dia, Hora))"_s;
}

} // namespace

TaskManager::TaskManager(data::DataModule& data, platform::Sound& sound, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , m_data(data)
    , m_sound(sound)
{
    setObjectName(u"FormTarefas"_s);
    setWindowTitle(u"Gestor de Tarefas"_s);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, controls::colorFromBgr(Background));
    setPalette(background);
    resize(401, 405);
    buildControls();
    FormCreate();

    m_data.hooks.taskDoctor = [this] { return std::optional<int>(m_doctor); };
    m_data.hooks.taskDayChanged = [this](const QDate& day) { showDay(day); };

    Timer1 = new QTimer(this);
    Timer1->setObjectName(u"Timer1"_s);
    Timer1->setInterval(ReminderInterval);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    Timer1->start();
}

TaskManager::~TaskManager()
{
    // The controls let go of the tasks while the window is whole, not while its children go one by one.
    DataSourceT->setDataset(nullptr);
    m_data.hooks.taskDoctor = nullptr;
    m_data.hooks.taskDayChanged = nullptr;
}

void TaskManager::FormCreate()
{
    showDay(m_data.clock().today());
    engine::Table& tasks = m_data.tasks;
    try {
        tasks.open();
    } catch (const engine::EngineError&) {
        m_data.runSql(createStatement(), QVariant(), false);
    }
    tasks.close(); // the list stays closed until a doctor is accepted
    if (const auto position = m_data.readWindowPosition(WindowId)) {
        move(position->left, position->top);
        resize(position->width, position->height);
    }
}

void TaskManager::buildControls()
{
    DataSourceT = new controls::DataSource(&m_data.tasks, this);
    DataSourceT->setObjectName(u"DataSourceT"_s);
    DataSourceMedico = new controls::DataSource(&m_data.doctors, this);
    for (controls::DataSource* source : {DataSourceT, DataSourceMedico})
        source->setErrorReporter([this](const QString& message) { m_data.dialogs().message(message); });

    auto* heading = new QLabel(u"Tarefas..."_s, this);
    auto* doctor = new QLabel(u"Médico:"_s, this);
    QFont bold = doctor->font();
    bold.setBold(true);
    doctor->setFont(bold);

    DBLookupComboBox1 = new controls::DBLookupComboBox(this);
    DBLookupComboBox1->setObjectName(u"DBLookupComboBox1"_s);
    DBLookupComboBox1->setListSource(DataSourceMedico);
    DBLookupComboBox1->setKeyField(u"CODIGO"_s);
    DBLookupComboBox1->setListField(u"NOME"_s);
    DBLookupComboBox1->installEventFilter(this);
    connect(DBLookupComboBox1, &controls::DBLookupComboBox::dropDown, this, [this] { DBLookupComboBox1DropDown(); });
    connect(DBLookupComboBox1, &controls::DBLookupComboBox::closeUp, this, [this] { DBLookupComboBox1CloseUp(); });

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(u"SpeedButton1"_s);
    SpeedButton1->setText(u"Dt"_s);
    SpeedButton1->setToolTip(u"Filtragem por data..."_s);
    SpeedButton1->setCheckable(true);
    SpeedButton1->setChecked(true);
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    SpeedButton2 = new QToolButton(this);
    SpeedButton2->setObjectName(u"SpeedButton2"_s);
    SpeedButton2->setText(u"?"_s);
    SpeedButton2->setToolTip(u"ajuda..."_s);
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });

    DBGrid1 = new controls::DBGrid(this);
    DBGrid1->setObjectName(u"DBGrid1"_s);
    DBGrid1->setDataSource(DataSourceT);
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
    DBGrid1->setColumns({day, hour, subject, state});
    DBGrid1->setTitles(true);
    DBGrid1->setIndicator(true);
    DBGrid1->setReadOnly(true); // until a doctor is accepted

    DBEdit1 = new controls::DBEdit(this);
    DBEdit1->setObjectName(u"DBEdit1"_s);
    DBEdit1->setDataSource(DataSourceT);
    DBEdit1->setDataField(u"Assunto"_s);

    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker1->setObjectName(u"DateTimePicker1"_s);
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setMinimumDate(zeroDate);
    DateTimePicker1->setDisplayFormat(QLocale().dateFormat(QLocale::LongFormat));
    connect(DateTimePicker1, &QDateEdit::dateChanged, this, [this] {
        if (!m_showingDay)
            DateTimePicker1Change();
    });

    DBComboBox1 = new controls::DBComboBox(this);
    DBComboBox1->setObjectName(u"DBComboBox1"_s);
    DBComboBox1->setDataSource(DataSourceT);
    DBComboBox1->setDataField(u"Estado"_s);
    DBComboBox1->setItems({u"Em Espera..."_s, u"Activo"_s, u"A Decorrer..."_s, u"Inacabado"_s, u"Completo"_s, u"..."_s});
    DBComboBox1->setFreeText(true);

    DBCheckBox1 = new controls::DBCheckBox(u"Aviso"_s, this);
    DBCheckBox1->setObjectName(u"DBCheckBox1"_s);
    DBCheckBox1->setDataSource(DataSourceT);
    DBCheckBox1->setDataField(u"Aviso"_s);

    DBMemo1 = new controls::DBMemo(this);
    DBMemo1->setObjectName(u"DBMemo1"_s);
    DBMemo1->setDataSource(DataSourceT);
    DBMemo1->setDataField(u"Texto"_s);
    DBMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* top = new QHBoxLayout;
    top->addWidget(heading);
    top->addStretch();
    top->addWidget(doctor);
    top->addWidget(DBLookupComboBox1, 1);
    top->addWidget(SpeedButton1);
    top->addWidget(SpeedButton2);

    auto* editors = new QGridLayout;
    editors->addWidget(new QLabel(u"Assunto:"_s, this), 0, 0);
    editors->addWidget(DBEdit1, 0, 1, 1, 3);
    editors->addWidget(new QLabel(u"Data:"_s, this), 1, 0);
    editors->addWidget(DateTimePicker1, 1, 1, 1, 3);
    editors->addWidget(new QLabel(u"Estado:"_s, this), 2, 0);
    editors->addWidget(DBComboBox1, 2, 1, 1, 2);
    editors->addWidget(DBCheckBox1, 2, 3);
    editors->addWidget(new QLabel(u"Descrição:"_s, this), 3, 0, Qt::AlignTop);
    editors->addWidget(DBMemo1, 3, 1, 1, 3);
    editors->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(top);
    layout->addWidget(DBGrid1, 3);
    layout->addLayout(editors, 2);
}

// The date box follows the current task; a blank day shows as the zero date.
void TaskManager::showDay(const QDate& day)
{
    m_showingDay = true;
    DateTimePicker1->setDate(day.isValid() ? day : zeroDate);
    m_showingDay = false;
}

// ---- the doctor ---------------------------------------------------------------------------

void TaskManager::DBLookupComboBox1DropDown()
{
    m_data.attempt([this] { m_data.tasks.close(); });
}

void TaskManager::DBLookupComboBox1CloseUp()
{
    // Asked whenever the list closes, a name chosen or not; a cancelled box answers the empty text.
    const QString answer = m_data.dialogs().inputBox(u"Enter password"_s, u"Password:"_s, QString()).value_or(QString());
    if (passwordAccepted(m_data.doctors, u"PASSWRD"_s, answer)) {
        m_doctor = int(m_data.doctors.fieldByName(u"CODIGO"_s).asInteger());
        DBGrid1->setReadOnly(false);
        ApplyTaskFilter();
    } else {
        m_doctor = 0;
        DBGrid1->setReadOnly(true);
    }
}

bool TaskManager::eventFilter(QObject* watched, QEvent* event)
{
    // The doctor is chosen with the mouse from the list: keys (and the wheel) never change it.
    if (watched == DBLookupComboBox1 && (event->type() == QEvent::KeyPress || event->type() == QEvent::Wheel))
        return true;
    return QWidget::eventFilter(watched, event);
}

// ---- filter, help, date -------------------------------------------------------------------

void TaskManager::ApplyTaskFilter()
{
    QString filter = u"medico ="_s + QString::number(m_doctor);
    if (SpeedButton1->isChecked())
        filter += u" and dia >= "_s + engine::regionalDateText(m_data.clock().today());
    m_data.attempt([&] {
        engine::Table& tasks = m_data.tasks;
        tasks.setFilter(filter);
        tasks.setFiltered(true);
        if (!tasks.isActive())
            tasks.open();
    });
}

void TaskManager::SpeedButton1Click()
{
    ApplyTaskFilter();
}

void TaskManager::SpeedButton2Click()
{
    m_data.dialogs().message(
        u"1. Selecione o Médico.\r2. Insira novas tarefas na grelha, abaixo, em novas linhas (tecla Insert).\r"
        u"3. Insira a Data e a Hora da tarefa. Será avisado nessa altura.\r4. As tarefas são sempre ordenanas por Dia/Hora.\r"
        u"5. Pode filtrar as tarefas, escondendo as passadas."_s);
}

void TaskManager::DateTimePicker1Change()
{
    const QDate day = DateTimePicker1->date();
    m_data.attempt([&] {
        engine::Table& tasks = m_data.tasks;
        if (!tasks.isEditing())
            tasks.edit();
        tasks.fieldByName(u"Dia"_s).setValue(day);
    });
}

// ---- reminder and closing -----------------------------------------------------------------

void TaskManager::Timer1Timer()
{
    engine::Table& tasks = m_data.tasks;
    // A task being typed is never disturbed; its reminder is lost if the minute passes meanwhile.
    if (!tasks.isActive() || tasks.isEditing())
        return;
    const QDateTime now = m_data.clock().now();
    const QTime minute(now.time().hour(), now.time().minute());
    bool found = false;
    m_data.attempt([&] {
        const engine::Field& doctor = tasks.fieldByName(u"Medico"_s);
        const engine::Field& day = tasks.fieldByName(u"Dia"_s);
        const engine::Field& hour = tasks.fieldByName(u"Hora"_s);
        for (int row = 0; row < tasks.recordCount() && !found; ++row) {
            found = tasks.valueAt(row, doctor).toLongLong() == m_doctor && tasks.valueAt(row, day).toDate() == now.date()
                && tasks.valueAt(row, hour).toTime() == minute;
            if (found)
                tasks.setRecNo(row + 1);
        }
        if (found && tasks.fieldByName(u"Aviso"_s).asBoolean())
            m_sound.exclamation();
    });
    if (!found)
        return;
    show();
    setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    raise();
    activateWindow();
}

void TaskManager::closeEvent(QCloseEvent* event)
{
    // A task being typed is saved; when the save is refused the window stays, with the row as typed.
    const bool saved = m_data.attempt([this] {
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
