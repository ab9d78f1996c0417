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

Agenda::Agenda(data::DataModule& data, std::function<void()> showPatient, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_data(data)
    , m_showPatient(std::move(showPatient))
{
    setObjectName(u"FormAgendaMed"_s);
    setWindowTitle(u"Agendados..."_s);
    resize(277, 411);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(u"Panel1"_s);
    Panel1->setFixedHeight(65);
    Panel1->setAutoFillBackground(true);
    QPalette panel = Panel1->palette();
    panel.setColor(QPalette::Window, controls::colorFromBgr(PanelColour));
    panel.setColor(QPalette::WindowText, Qt::white);
    Panel1->setPalette(panel);

    DataSourcePassW = new controls::DataSource(&m_data.doctorPasswords, this);
    DataSourcePassW->setErrorReporter([this](const QString& message) { tell(message); });
    DBLookupComboBox1 = new controls::DBLookupComboBox(Panel1);
    DBLookupComboBox1->setObjectName(u"DBLookupComboBox1"_s);
    DBLookupComboBox1->setListSource(DataSourcePassW);
    DBLookupComboBox1->setKeyField(u"codigo"_s);
    DBLookupComboBox1->setListField(u"nome"_s);
    connect(DBLookupComboBox1, &controls::DBLookupComboBox::dropDown, this, [this] { DBLookupComboBox1DropDown(); });

    Edit1 = new QLineEdit(Panel1);
    Edit1->setObjectName(u"Edit1"_s);
    Edit1->setEchoMode(QLineEdit::Password);
    Edit1->setStyleSheet(u"lineedit-password-character: 42;"_s); // typed characters shown as "*"
    Edit1->installEventFilter(this);

    SpeedButton1 = new QToolButton(Panel1);
    SpeedButton1->setObjectName(u"SpeedButton1"_s);
    SpeedButton1->setCheckable(true);
    SpeedButton1->setText(u"&Abrir"_s);
    SpeedButton1->setMinimumWidth(60);
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });

    auto* medico = new QLabel(u"Médico"_s, Panel1);
    auto* password = new QLabel(u"Password"_s, Panel1);
    auto* panelLayout = new QGridLayout(Panel1);
    panelLayout->setContentsMargins(6, 4, 6, 4);
    panelLayout->setVerticalSpacing(3);
    panelLayout->addWidget(medico, 0, 0);
    panelLayout->addWidget(DBLookupComboBox1, 0, 1, 1, 2);
    panelLayout->addWidget(password, 1, 0);
    panelLayout->addWidget(Edit1, 1, 1);
    panelLayout->addWidget(SpeedButton1, 1, 2);
    panelLayout->setColumnStretch(1, 1);

    CheckListBox1 = new QListWidget(this);
    CheckListBox1->setObjectName(u"CheckListBox1"_s);
    CheckListBox1->setFrameShape(QFrame::NoFrame);
    const QString hint = u"duplo-clique p/ ficha paciente"_s;
    CheckListBox1->setToolTip(hint);
    CheckListBox1->setStatusTip(hint);
    CheckListBox1->setEnabled(false);
    connect(CheckListBox1, &QListWidget::itemDoubleClicked, this, [this] { CheckListBox1DblClick(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addWidget(CheckListBox1, 1);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(u"Timer1"_s);
    Timer1->setInterval(RefreshInterval);
    connect(Timer1, &QTimer::timeout, this, [this] { FormActivate(); });

    guard([this] { m_data.doctorPasswords.open(); });
}

bool Agenda::isAgendaOpen() const
{
    return SpeedButton1->isChecked();
}

void Agenda::tell(const QString& message)
{
    m_data.dialogs().message(message);
    m_sinceMessage.start();
}

bool Agenda::guard(const std::function<void()>& operation)
{
    try {
        operation();
        return true;
    } catch (const engine::Abort&) {
    } catch (const engine::EngineError& error) {
        tell(error.message());
    }
    return false;
}

// ---- showing, activation, closing ---------------------------------------------------------

void Agenda::setVisible(bool visible)
{
    // The stored geometry is taken back at every showing, before the window appears.
    if (visible && !isVisible())
        FormShow();
    QWidget::setVisible(visible);
}

void Agenda::FormShow()
{
    guard([this] {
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
    if (m_sinceMessage.isValid() && m_sinceMessage.elapsed() < MessageEcho)
        return;
    FormActivate();
}

void Agenda::FormActivate()
{
    rereadDoctors();
    if (isAgendaOpen())
        OpenAgenda();
}

void Agenda::rereadDoctors()
{
    // The doctor chosen in the box stays chosen and is again the list's current row.
    const QVariant chosen = DBLookupComboBox1->keyValue();
    guard([&] {
        m_data.doctorPasswords.close();
        m_data.doctorPasswords.open();
        if (chosen.isValid() && !chosen.isNull())
            m_data.doctorPasswords.locate(u"codigo"_s, chosen);
    });
}

void Agenda::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
}

void Agenda::FormClose()
{
    guard([this] { m_data.saveWindowPosition(WindowId, y(), x(), height(), width()); });
    Timer1->stop();
    if (isAgendaOpen()) {
        SpeedButton1->setChecked(false);
        SpeedButton1Click();
    }
}

// ---- doctor and password ------------------------------------------------------------------

void Agenda::DBLookupComboBox1DropDown()
{
    CloseAgenda();
    rereadDoctors();
}

void Agenda::SpeedButton1Click()
{
    if (SpeedButton1->isChecked()) {
        if (passwordAccepted(m_data.doctorPasswords, u"passwrd"_s, Edit1->text()))
            OpenAgenda();
        else
            SpeedButton1->setChecked(false); // refused: no message, nothing else changes
    } else {
        CloseAgenda();
    }
    Edit1->clear();
}

void Agenda::Edit1KeyPress()
{
    SpeedButton1->setChecked(true);
    SpeedButton1Click();
}

bool Agenda::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Edit1KeyPress();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- the list -----------------------------------------------------------------------------

void Agenda::OpenAgenda()
{
    if (!Timer1->isActive())
        Timer1->start();
    SpeedButton1->setChecked(true);
    SpeedButton1->setText(u"&Fechar"_s);
    CheckListBox1->setEnabled(true);
    // A failure (the sibling product's table missing) leaves the agenda open; the next tick tries again.
    const bool opened = guard([this] {
        engine::Query& query = m_data.doctorAppointments;
        query.close();
        query.setParam(u"Data"_s, QDateTime(m_data.clock().today(), QTime(0, 0)));
        query.setParam(u"Cmed"_s, m_data.doctorPasswords.isEmpty() ? QVariant() : m_data.doctorPasswords.fieldByName(u"codigo"_s).value());
        query.open();
    });
    if (opened)
        RefreshAgenda();
}

void Agenda::CloseAgenda()
{
    Timer1->stop();
    SpeedButton1->setChecked(false);
    SpeedButton1->setText(u"&Abrir"_s);
    CheckListBox1->clear();
    CheckListBox1->setEnabled(false);
    m_data.doctorAppointments.close();
}

void Agenda::RefreshAgenda()
{
    CheckListBox1->clear();
    guard([this] {
        engine::Query& query = m_data.doctorAppointments;
        for (query.first(); !query.eof(); query.next()) {
            auto* item = new QListWidgetItem(agendaItemText(query.fieldByName(u"hora"_s).asString(),
                                                            query.fieldByName(u"nomeag"_s).asString(),
                                                            query.fieldByName(u"descricao"_s).asString(),
                                                            query.fieldByName(u"notasag"_s).asString()),
                                             CheckListBox1);
            // The marks are shown, never stored: the next refresh draws them from the table again.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsUserTristate);
            item->setCheckState(agendaCheckState(query.fieldByName(u"estado"_s).asString()));
        }
    });
}

void Agenda::CheckListBox1DblClick()
{
    QListWidgetItem* item = CheckListBox1->currentItem();
    if (!item || !item->isSelected())
        return;
    const QString name = patientNameOfItem(item->text());
    guard([&] {
        engine::Table& patients = m_data.patients;
        if (name.isEmpty() || !patients.locate(u"NOME"_s, name, engine::CaseInsensitive | engine::PartialKey)) {
            tell(u"Não encontrado..."_s);
            return;
        }
        if (m_showPatient)
            m_showPatient();
    });
}

} // namespace schedule
