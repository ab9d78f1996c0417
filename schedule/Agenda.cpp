// The agenda window "Agendados...": doctor and password, the list of today's appointments refreshed
// every minute while open, and a double click that shows the patient's file.
#include "schedule/Agenda.h"

#include "controls/Colors.h"
#include "controls/DBLookupComboBox.h"
#include "controls/DataSource.h"
#include "data/DataModule.h"
#include "engine/EngineError.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "schedule/AgendaText.h"
#include "schedule/DoctorPassword.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace schedule {

namespace {

constexpr quint32 PanelColour = 16744448; // 0xFF8000
// An activation this soon after our own message box closed is the box giving the focus back.
constexpr qint64 MessageEcho = 1000;

} // namespace

// Builds the doctor panel over the list and creates the refresh timer without starting it; only
// openAgenda starts it. Reading the doctors last gives the box names before the first showing.
Agenda::Agenda(data::DataModule& data, std::function<void()> showPatient, QWidget* parent)
    : QWidget(parent, Qt::Window), m_data(data), m_showPatient(std::move(showPatient))
{
    setObjectName(u"Agenda"_s);
    setWindowTitle(u"Agendados..."_s);
    resize(277, 411);

    m_doctorPanel = new QWidget(this);
    m_doctorPanel->setObjectName(u"doctorPanel"_s);
    m_doctorPanel->setFixedHeight(65);
    m_doctorPanel->setAutoFillBackground(true);
    QPalette panel = m_doctorPanel->palette();
    panel.setColor(QPalette::Window, controls::colorFromBgr(PanelColour));
    panel.setColor(QPalette::WindowText, Qt::white);
    m_doctorPanel->setPalette(panel);

    // The box lists doctorPasswords, the same dataset passwordAccepted reads and openAgenda takes
    // the Cmed code from, so the box's current row decides both whose password counts and whose
    // appointments are read.
    m_doctorsSource = new controls::DataSource(&m_data.doctorPasswords, this);
    // Going through tell also restarts m_sinceMessage, so the activation that follows the message
    // is not taken for a refresh.
    m_doctorsSource->setErrorReporter([this](const QString& message) { tell(message); });
    m_doctorBox = new controls::DBLookupComboBox(m_doctorPanel);
    m_doctorBox->setObjectName(u"doctorBox"_s);
    m_doctorBox->setListSource(m_doctorsSource);
    m_doctorBox->setKeyField(u"codigo"_s);
    m_doctorBox->setListField(u"nome"_s);
    // Opening the box's list closes the agenda first, so changing doctor always needs that
    // doctor's password before any appointment shows.
    connect(m_doctorBox, &controls::DBLookupComboBox::dropDown, this, [this] { closeAndRereadDoctors(); });

    m_passwordEdit = new QLineEdit(m_doctorPanel);
    m_passwordEdit->setObjectName(u"passwordEdit"_s);
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_passwordEdit->setStyleSheet(u"lineedit-password-character: 42;"_s); // typed characters shown as "*"
    m_passwordEdit->installEventFilter(this);

    m_openButton = new QToolButton(m_doctorPanel);
    m_openButton->setObjectName(u"openButton"_s);
    // The button's checked state is the agenda's open state; clicked arrives after Qt has toggled
    // it, so toggleAgenda reads the new state.
    m_openButton->setCheckable(true);
    m_openButton->setText(u"&Abrir"_s);
    m_openButton->setMinimumWidth(60);
    connect(m_openButton, &QToolButton::clicked, this, [this] { toggleAgenda(); });

    auto* doctor = new QLabel(u"Médico"_s, m_doctorPanel);
    auto* password = new QLabel(u"Password"_s, m_doctorPanel);
    auto* panelLayout = new QGridLayout(m_doctorPanel);
    panelLayout->setContentsMargins(6, 4, 6, 4);
    panelLayout->setVerticalSpacing(3);
    panelLayout->addWidget(doctor, 0, 0);
    panelLayout->addWidget(m_doctorBox, 0, 1, 1, 2);
    panelLayout->addWidget(password, 1, 0);
    panelLayout->addWidget(m_passwordEdit, 1, 1);
    panelLayout->addWidget(m_openButton, 1, 2);
    panelLayout->setColumnStretch(1, 1);

    m_appointmentsList = new QListWidget(this);
    m_appointmentsList->setObjectName(u"appointmentsList"_s);
    m_appointmentsList->setFrameShape(QFrame::NoFrame);
    const QString hint = u"duplo-clique p/ ficha paciente"_s;
    m_appointmentsList->setToolTip(hint);
    m_appointmentsList->setStatusTip(hint);
    m_appointmentsList->setEnabled(false);
    connect(m_appointmentsList, &QListWidget::itemDoubleClicked, this, [this] { showChosenPatient(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_doctorPanel);
    layout->addWidget(m_appointmentsList, 1);

    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setObjectName(u"refreshTimer"_s);
    m_refreshTimer->setInterval(RefreshInterval);
    // Each tick re-reads the doctors and the day's appointments; RefreshInterval of 60000 ms gives
    // one tick a minute.
    connect(m_refreshTimer, &QTimer::timeout, this, [this] { refresh(); });

    rereadDoctors();
}

bool Agenda::isAgendaOpen() const
{
    return m_openButton->isChecked();
}

void Agenda::tell(const QString& message, const QString& details)
{
    m_data.dialogs().detailedMessage(message, details);
    m_sinceMessage.start();
}

bool Agenda::guard(const std::function<void()>& operation)
{
    // Returns true only when operation ran to its end; engine::Abort is dropped with no message,
    // an EngineError is told with its details, and any other exception is not caught here.
    try {
        operation();
        return true;
    } catch (const engine::Abort&) {
    } catch (const engine::EngineError& error) {
        tell(error.message(), error.details());
    }
    return false;
}

// ---- showing, activation, closing ---------------------------------------------------------

void Agenda::setVisible(bool visible)
{
    // The stored geometry is taken back at every showing, before the window appears.
    if (visible && !isVisible())
        takeStoredGeometry();
    QWidget::setVisible(visible);
}

void Agenda::takeStoredGeometry()
{
    guard([this] {
        // With nothing stored the window keeps its current geometry, 277 × 411 on the first
        // showing; a read error is told by guard and the showing goes on.
        if (const auto position = m_data.readWindowPosition(WindowId)) {
            move(position->left, position->top);
            resize(position->width, position->height);
        }
    });
}

void Agenda::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !isActiveWindow())
        return;
    // Example: a message closes and the window is active again 300 ms later, below MessageEcho's
    // 1000, so nothing is re-read; 1500 ms later refreshes. Before any message the timer is
    // invalid and every activation refreshes.
    if (m_sinceMessage.isValid() && m_sinceMessage.elapsed() < MessageEcho)
        return;
    refresh();
}

void Agenda::refresh()
{
    // Doctors first, so openAgenda takes the Cmed code from the freshly read, relocated doctor
    // row.
    rereadDoctors();
    if (isAgendaOpen())
        openAgenda();
}

// The key is taken from the box before the dataset is closed and reopened. The check is on the
// doctors table, while doctorPasswords is the one reopened.
void Agenda::rereadDoctors()
{
    // The doctor chosen in the box stays chosen and is again the list's current row.
    const QVariant chosen = m_doctorBox->keyValue();
    // Without the doctors' table (told once at start) there is no one to list.
    if (!m_data.doctors.isActive())
        return;
    // Close and open re-read the rows, taking doctors added meanwhile; locate runs only for a
    // valid, non-null key, otherwise the dataset stays where open leaves it.
    guard([&] {
        m_data.doctorPasswords.close();
        m_data.doctorPasswords.open();
        if (chosen.isValid() && !chosen.isNull())
            m_data.doctorPasswords.locate(u"codigo"_s, chosen);
    });
}

void Agenda::closeEvent(QCloseEvent* event)
{
    storeGeometryAndCloseAgenda();
    event->accept();
}

void Agenda::storeGeometryAndCloseAgenda()
{
    guard([this] { m_data.saveWindowPosition(WindowId, y(), x(), height(), width()); });
    m_refreshTimer->stop();
    // Unchecking before toggleAgenda makes it take the closing branch, which also clears the
    // password box.
    if (isAgendaOpen()) {
        m_openButton->setChecked(false);
        toggleAgenda();
    }
}

// ---- doctor and password ------------------------------------------------------------------

void Agenda::closeAndRereadDoctors()
{
    closeAgenda();
    rereadDoctors();
}

void Agenda::toggleAgenda()
{
    if (m_openButton->isChecked()) {
        // Checked against the doctorPasswords row the box stands on; with no doctor rows the
        // password is refused.
        if (passwordAccepted(m_data.doctorPasswords, u"passwrd"_s, m_passwordEdit->text()))
            openAgenda();
        else
            m_openButton->setChecked(false); // refused: no message, nothing else changes
    } else {
        closeAgenda();
    }
    m_passwordEdit->clear();
}

void Agenda::openWithPassword()
{
    // Checking first makes toggleAgenda take the opening branch even when the agenda is already
    // open, so Enter re-checks the password and re-reads the list.
    m_openButton->setChecked(true);
    toggleAgenda();
}

bool Agenda::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_passwordEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return and the keypad's Enter both open; returning true keeps the key from the line
        // edit. Every other key passes on.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            openWithPassword();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- the list -----------------------------------------------------------------------------

void Agenda::openAgenda()
{
    // start would restart a running timer, so a refresh from activation does not push the next
    // tick back.
    if (!m_refreshTimer->isActive())
        m_refreshTimer->start();
    m_openButton->setChecked(true);
    m_openButton->setText(u"&Fechar"_s);
    m_appointmentsList->setEnabled(true);
    // A failure (the sibling product's table missing) leaves the agenda open; the next tick tries again.
    const bool opened = guard([this] {
        engine::Query& query = m_data.doctorAppointments;
        query.close();
        query.setParam(u"Data"_s, QDateTime(m_data.clock().today(), QTime(0, 0)));
        // With no doctor rows Cmed is a null QVariant; otherwise it is the code of the row the box
        // stands on.
        query.setParam(u"Cmed"_s, m_data.doctorPasswords.isEmpty()
                                      ? QVariant()
                                      : m_data.doctorPasswords.fieldByName(u"codigo"_s).value());
        query.open();
    });
    // On failure the list keeps the items of the last successful read.
    if (opened)
        fillList();
}

void Agenda::closeAgenda()
{
    m_refreshTimer->stop();
    m_openButton->setChecked(false);
    m_openButton->setText(u"&Abrir"_s);
    m_appointmentsList->clear();
    m_appointmentsList->setEnabled(false);
    m_data.doctorAppointments.close();
}

void Agenda::fillList()
{
    m_appointmentsList->clear();
    guard([this] {
        engine::Query& query = m_data.doctorAppointments;
        for (query.first(); !query.eof(); query.next()) {
            auto* item = new QListWidgetItem(agendaItemText(query.fieldByName(u"hora"_s).asString(),
                                                            query.fieldByName(u"nomeag"_s).asString(),
                                                            query.fieldByName(u"descricao"_s).asString(),
                                                            query.fieldByName(u"notasag"_s).asString()),
                                             m_appointmentsList);
            // The marks are shown, never stored: the next refresh draws them from the table again.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsUserTristate);
            item->setCheckState(agendaCheckState(query.fieldByName(u"estado"_s).asString()));
        }
    });
}

void Agenda::showChosenPatient()
{
    QListWidgetItem* item = m_appointmentsList->currentItem();
    // A double click also makes the item current; the selection check drops a current item left
    // unselected.
    if (!item || !item->isSelected())
        return;
    // Example: "[ 09:00 ] Nome Apelido - Revisão" gives "Nome Apelido"; an item with no "]" is
    // read from its start.
    const QString name = patientNameOfItem(item->text());
    guard([&] {
        engine::Table& patients = m_data.patients;
        // Case-insensitive and partial: a patient whose NOME begins with the text is taken, and
        // locate makes that row current, which m_showPatient relies on. An empty name is refused
        // before locate runs.
        if (name.isEmpty() || !patients.locate(u"NOME"_s, name, engine::CaseInsensitive | engine::PartialKey)) {
            tell(u"Não encontrado..."_s);
            return;
        }
        if (m_showPatient)
            m_showPatient();
    });
}

} // namespace schedule
