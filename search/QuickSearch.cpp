// The quick search window: locating by the beginning of a name or by file number, and selecting the row.
#include "search/QuickSearch.h"

#include "controls/Colors.h"
#include "controls/DBGrid.h"
#include "controls/DataSource.h"
#include "data/DataModule.h"
#include "engine/EngineError.h"
#include "platform/Dialogs.h"
#include "search/AdvancedSearch.h"
#include "search/UpperCaseEdit.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace search {

// m_patientList is the window's own table object on the database, apart from data.patients;
// selectPatient carries its row over to data.patients.
QuickSearch::QuickSearch(data::DataModule& data, std::function<void()> refreshCurrentPatient, QWidget* parent)
    : QWidget(parent, Qt::Window), m_patientList(data.database(), u"patientList"_s, u"Klvid"_s), m_data(data),
      m_refreshCurrentPatient(std::move(refreshCurrentPatient))
{
    setObjectName(u"QuickSearch"_s);
    setWindowTitle(u"Pesquisa..."_s);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, controls::colorFromBgr(16767152));
    setPalette(background);
    resize(430, 440);

    // Set before the list is opened, so that the list is read in that index's order.
    m_patientList.setIndexName(u"KLVIDEX_NO"_s);
    engine::FieldAttributes centred;
    centred.alignment = Qt::AlignHCenter;
    m_patientList.setFieldAttributes(u"NF"_s, centred);
    m_patientListSource = new controls::DataSource(&m_patientList, this);
    m_patientListSource->setObjectName(u"patientListSource"_s);
    // Errors reported by the grid's data source show as plain messages.
    m_patientListSource->setErrorReporter([&data](const QString& message) { data.dialogs().message(message); });

    m_nameBox = new UpperCaseEdit(this);
    m_nameBox->setObjectName(u"nameBox"_s);
    m_nameBox->setToolTip(u"pesquisa por nome de paciente"_s);
    m_nameBox->setStatusTip(m_nameBox->toolTip());
    m_fileNumberBox = new QLineEdit(this);
    m_fileNumberBox->setObjectName(u"fileNumberBox"_s);
    m_fileNumberBox->setToolTip(u"pesquisa por número de ficha"_s);
    m_fileNumberBox->setStatusTip(m_fileNumberBox->toolTip());
    m_fileNumberBox->setMaximumWidth(90);

    m_patientsGrid = new controls::DBGrid(this);
    m_patientsGrid->setObjectName(u"patientsGrid"_s);
    m_patientsGrid->setDataSource(m_patientListSource);
    controls::GridColumn number(u"NF"_s);
    number.alignment = Qt::AlignCenter;
    number.width = 7;
    controls::GridColumn name(u"NOME"_s);
    name.width = 50;
    m_patientsGrid->setColumns({number, name});
    m_patientsGrid->setTitles(false);
    m_patientsGrid->setIndicator(false);
    m_patientsGrid->setRowLines(false);
    m_patientsGrid->setRowSelect(true);
    m_patientsGrid->setReadOnly(true);
    // The two columns fill the list's width: the name takes what the number leaves.
    m_patientsGrid->horizontalHeader()->setStretchLastSection(true);
    m_patientsGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The selected row stays marked while the focus is in the search fields.
    QPalette gridPalette = m_patientsGrid->palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        gridPalette.setColor(QPalette::Inactive, role, gridPalette.color(QPalette::Active, role));
    m_patientsGrid->setPalette(gridPalette);

    m_selectButton = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), u"Seleccionar"_s, this);
    m_selectButton->setObjectName(u"selectButton"_s);
    m_cancelButton = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), u"Cancelar"_s, this);
    m_cancelButton->setObjectName(u"cancelButton"_s);
    for (QPushButton* button : {m_selectButton, m_cancelButton})
        button->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    auto* fields = new QHBoxLayout;
    fields->addWidget(m_nameBox, 1);
    fields->addWidget(m_fileNumberBox);
    layout->addLayout(fields);
    layout->addWidget(m_patientsGrid, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_selectButton);
    buttons->addWidget(m_cancelButton);
    layout->addLayout(buttons);

    // Each change to either box locates at once. clearSearch's clear() also lands here, and an
    // empty file number is simply not a number.
    connect(m_nameBox, &QLineEdit::textChanged, this, &QuickSearch::locateByName);
    connect(m_fileNumberBox, &QLineEdit::textChanged, this, &QuickSearch::locateByFileNumber);
    connect(m_patientsGrid, &QAbstractItemView::doubleClicked, this, &QuickSearch::selectPatient);
    connect(m_selectButton, &QPushButton::clicked, this, &QuickSearch::selectPatient);
    connect(m_cancelButton, &QPushButton::clicked, this, &QuickSearch::cancel);
    // Enter in any of these three widgets selects the grid's current row.
    for (QWidget* widget : std::initializer_list<QWidget*>{m_nameBox, m_fileNumberBox, m_patientsGrid})
        widget->installEventFilter(this);

    // The stored position and size of window 30.
    if (const std::optional<data::WindowPosition> position = data.readWindowPosition(WindowId)) {
        move(position->left, position->top);
        resize(position->width, position->height);
    }
}

QuickSearch::~QuickSearch() = default;

// Runs an engine operation: an Abort ends it silently, and any other engine error is shown with
// its details. Nothing else is caught.
void QuickSearch::guard(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const engine::Abort&) {
    } catch (const engine::EngineError& error) {
        m_data.dialogs().detailedMessage(error.message(), error.details());
    }
}

void QuickSearch::openPatientList()
{
    // The list is opened only on the first show; later shows find it active and rely on activation
    // to reread it.
    if (!m_patientList.isActive())
        guard([this] { m_patientList.open(); });
}

void QuickSearch::rereadPatients()
{
    // Patients added or changed meanwhile are listed.
    if (m_patientList.isActive())
        guard([this] { m_patientList.refresh(); });
}

void QuickSearch::clearSearch()
{
    // Clearing both boxes fires their textChanged once more. The advanced window is reached
    // through a QPointer, which is null once that window is destroyed.
    m_nameBox->clear();
    m_fileNumberBox->clear();
    if (m_advanced)
        m_advanced->hide();
}

// A closed list ignores typing. The name is matched on its beginning, letter case aside: SIL
// locates the first name that starts with SIL.
void QuickSearch::locateByName()
{
    if (!m_patientList.isActive())
        return;
    guard([this] { m_patientList.locate(u"NOME"_s, m_nameBox->text(), engine::CaseInsensitive | engine::PartialKey); });
}

void QuickSearch::locateByFileNumber()
{
    if (!m_patientList.isActive())
        return;
    bool isNumber = false;
    // Text that is not a whole number, such as 12A or an empty box, locates nothing and shows
    // nothing.
    const qlonglong number = m_fileNumberBox->text().trimmed().toLongLong(&isNumber);
    if (!isNumber)
        return;
    // Errors are swallowed here instead of going through guard, so no keystroke raises a message.
    try {
        m_patientList.locate(u"NF"_s, number);
    } catch (const engine::EngineError&) {
        // A number no file can have: ignored like any other text that is not a file number.
    } catch (const engine::Abort&) {
    }
}

void QuickSearch::selectPatient()
{
    // A closed or empty list has no row to take.
    if (!m_patientList.isActive() || m_patientList.isEmpty())
        return;
    bool moved = false;
    // moved is set only when gotoCurrent returns. On an engine error the message shows and the
    // window stays open on the same row.
    guard([&] {
        m_data.patients.gotoCurrent(m_patientList);
        moved = true;
    });
    if (!moved)
        return;
    // The main window is refreshed before this one closes.
    if (m_refreshCurrentPatient)
        m_refreshCurrentPatient();
    // close() hides the window, and its hideEvent then empties both boxes and hides the advanced
    // search.
    close();
}

void QuickSearch::cancel()
{
    // Leaves without changing the current patient.
    close();
}

bool QuickSearch::event(QEvent* event)
{
    // Every activation rereads the list when it is open; a list that is not yet open is left to
    // showEvent.
    if (event->type() == QEvent::WindowActivate)
        rereadPatients();
    return QWidget::event(event);
}

void QuickSearch::showEvent(QShowEvent* event)
{
    // The list is opened before the base class shows the window, so the grid has rows when it
    // first appears.
    if (!event->spontaneous())
        openPatientList();
    QWidget::showEvent(event);
}

void QuickSearch::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A minimised window is not hidden.
    if (!event->spontaneous())
        clearSearch();
}

bool QuickSearch::eventFilter(QObject* watched, QEvent* event)
{
    // Enter is consumed, so neither the boxes nor the grid act on it themselves; other keys pass
    // on.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            selectPatient();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace search
