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

QuickSearch::QuickSearch(data::DataModule& data, std::function<void()> refreshCurrentPatient, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , TablePesq(data.database(), u"TablePesq"_s, u"Klvid"_s)
    , m_data(data)
    , m_refreshCurrentPatient(std::move(refreshCurrentPatient))
{
    setObjectName(u"FormT2Pesq"_s);
    setWindowTitle(u"Pesquisa..."_s);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, controls::colorFromBgr(16767152));
    setPalette(background);
    resize(430, 440);

    TablePesq.setIndexName(u"KLVIDEX_NO"_s);
    engine::FieldAttributes centred;
    centred.alignment = Qt::AlignHCenter;
    TablePesq.setFieldAttributes(u"NF"_s, centred);
    DataSourcePesq = new controls::DataSource(&TablePesq, this);
    DataSourcePesq->setObjectName(u"DataSourcePesq"_s);
    DataSourcePesq->setErrorReporter([&data](const QString& message) { data.dialogs().message(message); });

    Edit1 = new UpperCaseEdit(this);
    Edit1->setObjectName(u"Edit1"_s);
    Edit1->setToolTip(u"pesquisa por nome de paciente"_s);
    Edit1->setStatusTip(Edit1->toolTip());
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(u"Edit2"_s);
    Edit2->setToolTip(u"pesquisa por número de ficha"_s);
    Edit2->setStatusTip(Edit2->toolTip());
    Edit2->setMaximumWidth(90);

    DBGrid1 = new controls::DBGrid(this);
    DBGrid1->setObjectName(u"DBGrid1"_s);
    DBGrid1->setDataSource(DataSourcePesq);
    controls::GridColumn number(u"NF"_s);
    number.alignment = Qt::AlignCenter;
    number.width = 7;
    controls::GridColumn name(u"NOME"_s);
    name.width = 50;
    DBGrid1->setColumns({number, name});
    DBGrid1->setTitles(false);
    DBGrid1->setIndicator(false);
    DBGrid1->setRowLines(false);
    DBGrid1->setRowSelect(true);
    DBGrid1->setReadOnly(true);
    // The two columns fill the list's width: the name takes what the number leaves.
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The selected row stays marked while the focus is in the search fields.
    QPalette gridPalette = DBGrid1->palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        gridPalette.setColor(QPalette::Inactive, role, gridPalette.color(QPalette::Active, role));
    DBGrid1->setPalette(gridPalette);

    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), u"Seleccionar"_s, this);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    BitBtn2 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), u"Cancelar"_s, this);
    BitBtn2->setObjectName(u"BitBtn2"_s);
    for (QPushButton* button : {BitBtn1, BitBtn2})
        button->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    auto* fields = new QHBoxLayout;
    fields->addWidget(Edit1, 1);
    fields->addWidget(Edit2);
    layout->addLayout(fields);
    layout->addWidget(DBGrid1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    layout->addLayout(buttons);

    connect(Edit1, &QLineEdit::textChanged, this, &QuickSearch::Edit1Change);
    connect(Edit2, &QLineEdit::textChanged, this, &QuickSearch::Edit2Change);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, &QuickSearch::Select);
    connect(BitBtn1, &QPushButton::clicked, this, &QuickSearch::Select);
    connect(BitBtn2, &QPushButton::clicked, this, &QuickSearch::BitBtn2Click);
    for (QWidget* widget : std::initializer_list<QWidget*>{Edit1, Edit2, DBGrid1})
        widget->installEventFilter(this);

    // FormCreate: the stored position and size of window 30.
    if (const std::optional<data::WindowPosition> position = data.readWindowPosition(WindowId)) {
        move(position->left, position->top);
        resize(position->width, position->height);
    }
}

QuickSearch::~QuickSearch() = default;

void QuickSearch::guard(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const engine::Abort&) {
    } catch (const engine::EngineError& error) {
        m_data.dialogs().message(error.message());
    }
}

void QuickSearch::FormShow()
{
    if (!TablePesq.isActive())
        guard([this] { TablePesq.open(); });
}

void QuickSearch::FormActivate()
{
    // Patients added or changed meanwhile are listed.
    if (TablePesq.isActive())
        guard([this] { TablePesq.refresh(); });
}

void QuickSearch::FormHide()
{
    Edit1->clear();
    Edit2->clear();
    if (m_advanced)
        m_advanced->hide();
}

void QuickSearch::Edit1Change()
{
    if (!TablePesq.isActive())
        return;
    guard([this] { TablePesq.locate(u"NOME"_s, Edit1->text(), engine::CaseInsensitive | engine::PartialKey); });
}

void QuickSearch::Edit2Change()
{
    if (!TablePesq.isActive())
        return;
    bool isNumber = false;
    const qlonglong number = Edit2->text().trimmed().toLongLong(&isNumber);
    if (!isNumber)
        return;
    try {
        TablePesq.locate(u"NF"_s, number);
    } catch (const engine::EngineError&) {
        // A number no file can have: ignored like any other text that is not a file number.
    } catch (const engine::Abort&) {
    }
}

void QuickSearch::Select()
{
    if (!TablePesq.isActive() || TablePesq.isEmpty())
        return;
    bool moved = false;
    guard([&] {
        m_data.patients.gotoCurrent(TablePesq);
        moved = true;
    });
    if (!moved)
        return;
    if (m_refreshCurrentPatient)
        m_refreshCurrentPatient();
    close();
}

void QuickSearch::BitBtn2Click()
{
    // Leaves without changing the current patient.
    close();
}

bool QuickSearch::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return QWidget::event(event);
}

void QuickSearch::showEvent(QShowEvent* event)
{
    if (!event->spontaneous())
        FormShow();
    QWidget::showEvent(event);
}

void QuickSearch::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A minimised window is not hidden.
    if (!event->spontaneous())
        FormHide();
}

bool QuickSearch::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Select();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace search
