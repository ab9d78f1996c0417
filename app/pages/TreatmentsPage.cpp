// Page 5 "Tratamentos": header memo, the treatments grid, its pop-up menu of orders and descaling.
#include "app/pages/TreatmentsPage.h"

#include "app/pages/PageWidgets.h"
#include "controls/DBGrid.h"
#include "controls/DBMemo.h"
#include "controls/DataSource.h"
#include "controls/DatasetTableModel.h"
#include "data/DataModule.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace app::pages {

namespace {

constexpr quint32 Silver = 0xC0C0C0;

// The small picture of the header: a tooth.
QPixmap toothPicture()
{
    // A 32 × 36 pixmap, transparent outside the tooth outline; the path is mirrored about x = 16,
    // with a crown at the top and two roots below.
    QPixmap pixmap(32, 36);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath tooth;
    tooth.moveTo(6, 4);
    tooth.cubicTo(10, 0, 14, 4, 16, 4);
    tooth.cubicTo(18, 4, 22, 0, 26, 4);
    tooth.cubicTo(31, 9, 28, 18, 25, 22);
    tooth.cubicTo(24, 28, 23, 34, 21, 34);
    tooth.cubicTo(18, 34, 18, 24, 16, 24);
    tooth.cubicTo(14, 24, 14, 34, 11, 34);
    tooth.cubicTo(9, 34, 8, 28, 7, 22);
    tooth.cubicTo(4, 18, 1, 9, 6, 4);
    p.setPen(QPen(QColor(0, 64, 128), 1.5));
    p.setBrush(Qt::white);
    p.drawPath(tooth);
    return pixmap;
}

} // namespace

TreatmentsPage::TreatmentsPage(data::DataModule& data, controls::DataSource* patientSource,
                               controls::DataSource* treatmentsSource, QWidget* parent)
    : QWidget(parent), m_data(data), m_treatments(treatmentsSource)
{
    // The patient source is not used by this page.
    Q_UNUSED(patientSource);
    setObjectName(u"TreatmentsPage"_s);
    // Auto-fill makes the silver Window colour actually paint behind the header and grid.
    setAutoFillBackground(true);
    QPalette silver = palette();
    silver.setColor(QPalette::Window, storedColour(Silver));
    setPalette(silver);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    // Header: the picture and the full treatment text.
    auto* header = new QHBoxLayout;
    auto* picture = new QLabel(this);
    picture->setPixmap(toothPicture());
    picture->setAlignment(Qt::AlignTop);
    header->addWidget(picture);
    m_treatmentMemo = headerMemo(treatmentsSource, u"TRATAMENTO"_s, u"Tratamento"_s, this);
    m_treatmentMemo->setObjectName(u"treatmentMemo"_s);
    header->addWidget(m_treatmentMemo, 1);
    layout->addLayout(header);

    // The grid.
    m_treatmentsGrid = new controls::DBGrid(this);
    m_treatmentsGrid->setObjectName(u"treatmentsGrid"_s);
    setUpEditGrid(m_treatmentsGrid, u"Botão da direita para Ordenar.../ CTRL-Delete p/ Apagar linha"_s);
    const QColor brown = storedColour(8404992);
    const QColor orange = storedColour(16761220);
    auto column = [](const QString& field, const QString& title, const QColor& cell, const QColor& titleBack,
                     const QColor& titleText, int width) {
        controls::GridColumn c(field, title);
        c.titleAlignment = Qt::AlignHCenter;
        c.color = cell;
        c.titleColor = titleBack;
        c.titleTextColor = titleText;
        c.width = width;
        return c;
    };
    m_treatmentsGrid->setColumns({
        column(u"DATA"_s, u"Data"_s, storedColour(16771797), brown, Qt::white, 10),
        column(u"DENTE"_s, u" Dente  "_s, storedColour(16774378), brown, Qt::white, 5),
        // Widths in characters that fit the window's default size, so that every column shows.
        column(u"TRATAMENTO"_s, u"Tratamento"_s, Qt::white, brown, Qt::white, 26),
        column(u"honor"_s, u"Honor."_s, Qt::white, orange, Qt::black, 11),
        column(u"RECEBIDO"_s, u"Descrição no Recibo"_s, Qt::white, orange, Qt::black, 20),
        column(u"Medico1"_s, u"Médico"_s, Qt::white, orange, Qt::black, 16),
        column(u"notast"_s, QString(), storedColour(14280447), storedColour(4227327), Qt::black, 16),
    });
    m_treatmentsGrid->setDataSource(treatmentsSource);
    layout->addWidget(m_treatmentsGrid, 1);
    // Fitted when the rows are read anew (another patient, an order), not when one row comes or goes.
    m_treatmentsGrid->horizontalHeader()->setStretchLastSection(true);
    // A model reset means all rows were read anew (another patient or a new order); a single row
    // inserted or removed does not reset, so widths stay put.
    connect(m_treatmentsGrid->model(), &QAbstractItemModel::modelReset, this, [this] { fitColumns(); });
    // The grid's viewport is watched so a resize refits the columns; see eventFilter.
    m_treatmentsGrid->viewport()->installEventFilter(this);
    // A press in a cell hands on only the column; refreshProceduresAt decides whether it matters.
    connect(m_treatmentsGrid, &QAbstractItemView::pressed, this,
            [this](const QModelIndex& index) { refreshProceduresAt(index.column()); });

    // The pop-up menu: the two orders, then descaling. Its shortcuts work anywhere on the page.
    m_gridMenu = new QMenu(this);
    m_gridMenu->setObjectName(u"gridMenu"_s);
    m_toothOrderAction = m_gridMenu->addAction(u"Ordenar por &Dentes"_s);
    m_toothOrderAction->setObjectName(u"toothOrderAction"_s);
    m_toothOrderAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    m_dateOrderAction = m_gridMenu->addAction(u"Ordenar por D&ata "_s);
    m_dateOrderAction->setObjectName(u"dateOrderAction"_s);
    m_dateOrderAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    for (QAction* order : {m_toothOrderAction, m_dateOrderAction}) {
        order->setCheckable(true);
        // Each order action is also added to the page itself; with this context its shortcut works
        // whenever the focus is on the page or any of its children, not only while the menu is
        // open.
        order->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(order);
    }
    // The date order starts out checked.
    m_dateOrderAction->setChecked(true);
    connect(m_toothOrderAction, &QAction::triggered, this, [this] { orderByTooth(); });
    connect(m_dateOrderAction, &QAction::triggered, this, [this] { orderByDate(); });
    m_gridMenu->addSeparator();
    m_descalingMenu = m_gridMenu->addMenu(u"Destartarização"_s);
    m_descalingMenu->setObjectName(u"descalingMenu"_s);
    m_upperDescalingAction = m_descalingMenu->addAction(u"Dentição Superior"_s);
    m_upperDescalingAction->setObjectName(u"upperDescalingAction"_s);
    m_lowerDescalingAction = m_descalingMenu->addAction(u"Dentição Inferior"_s);
    m_lowerDescalingAction->setObjectName(u"lowerDescalingAction"_s);
    m_completeDescalingAction = m_descalingMenu->addAction(u"Completa"_s);
    m_completeDescalingAction->setObjectName(u"completeDescalingAction"_s);
    connect(m_upperDescalingAction, &QAction::triggered, this, [this] { descale(Descaling::Upper); });
    connect(m_lowerDescalingAction, &QAction::triggered, this, [this] { descale(Descaling::Lower); });
    connect(m_completeDescalingAction, &QAction::triggered, this, [this] { descale(Descaling::Complete); });
    m_treatmentsGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu position comes in viewport coordinates, so it is mapped from the viewport to the
    // screen before popping up.
    connect(m_treatmentsGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_gridMenu->popup(m_treatmentsGrid->viewport()->mapToGlobal(at)); });
}

void TreatmentsPage::orderByTooth()
{
    // The two order actions are not in an action group; each handler checks its own action and
    // unchecks the other, so only one stays checked.
    m_treatments->attempt([this] { m_data.treatments.setIndexFieldNames(QString::fromLatin1(ToothOrder)); });
    m_toothOrderAction->setChecked(true);
    m_dateOrderAction->setChecked(false);
}

void TreatmentsPage::orderByDate()
{
    m_treatments->attempt([this] { m_data.treatments.setIndexFieldNames(QString::fromLatin1(DateOrder)); });
    m_dateOrderAction->setChecked(true);
    m_toothOrderAction->setChecked(false);
}

bool TreatmentsPage::descale(Descaling kind)
{
    // Stays false if the attempt does not run addDescaling through to the end, for example when it
    // throws, so the caller sees nothing recorded.
    bool recorded = false;
    m_treatments->attempt([&] { recorded = addDescaling(m_data, kind); });
    return recorded;
}

bool TreatmentsPage::eventFilter(QObject* watched, QEvent* event)
{
    // Only viewport resizes trigger a refit; the event is still passed on, so the grid handles it
    // as usual.
    if (watched == m_treatmentsGrid->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    return QWidget::eventFilter(watched, event);
}

void TreatmentsPage::fitColumns()
{
    controls::DBGrid& grid = *m_treatmentsGrid;
    const controls::DatasetTableModel& model = *grid.tableModel();
    const int columns = model.columnCount();
    QList<int> widths, least;
    int total = 0;
    for (int column = 0; column < columns; ++column) {
        // The title, and the rows in view, in full; never narrower than the column's own width.
        const int configured = grid.columnWidthFor(model.widthInCharacters(column));
        const int wanted = std::max({grid.horizontalHeader()->sectionSizeHint(column),
                                     static_cast<const QAbstractItemView&>(grid).sizeHintForColumn(column), 24});
        least << std::min(configured, wanted);
        widths << wanted;
        total += wanted;
    }
    // Too wide for the grid: the columns that ask for more than their own width give it back first.
    int excess = total - grid.viewport()->width();
    while (excess > 0) {
        int widest = -1;
        for (int column = 0; column < columns; ++column)
            if (widths[column] > least[column]
                && (widest < 0 || widths[column] - least[column] > widths[widest] - least[widest]))
                widest = column;
        // All columns are at their floors: the remaining excess stays and the grid becomes wider
        // than its viewport.
        if (widest < 0)
            break;
        const int cut = std::min(excess, widths[widest] - least[widest]);
        widths[widest] -= cut;
        excess -= cut;
    }
    for (int column = 0; column < columns; ++column)
        grid.setColumnWidth(column, widths[column]);
}

void TreatmentsPage::refreshProceduresAt(int column)
{
    // The field name is matched without regard to case, so only a press in the RECEBIDO column
    // refreshes the procedures, and only while they are open.
    if (m_treatmentsGrid->fieldName(column).compare(u"RECEBIDO"_s, Qt::CaseInsensitive) != 0)
        return;
    if (m_data.procedures.isActive())
        m_treatments->attempt([this] { m_data.procedures.refresh(); });
}

bool TreatmentsPage::appendArchTreatment()
{
    // The qualification is needed: an unqualified name would find this member first, and the
    // member takes no arguments.
    return app::pages::appendArchTreatment(m_data);
}

} // namespace app::pages
