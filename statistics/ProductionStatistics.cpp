// Production statistics: the item tree, the two dates and the statistics panel with its figures and chart.
#include "statistics/ProductionStatistics.h"

#include "controls/Colors.h"
#include "data/DataModule.h"
#include "engine/EngineError.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "statistics/StatisticsChart.h"
#include "statistics/StatisticsNodes.h"

#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace statistics {

namespace {

// Each tree item stores its node's position under this role, so the selection maps back to a node
// without relying on the tree's order.
constexpr int positionRole = Qt::UserRole;

// A 16 × 16 transparent pixmap that each node picture is painted on.
QPixmap canvas()
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    return picture;
}

// The tooth is drawn in 16 × 16 pixel coordinates. Two rounded cusps run from x 3 to x 13 and meet
// in a dip at (8, 2.5). Two roots reach down to y 14.5, with a notch up to (8, 10) between them.
QPainterPath toothOutline()
{
    QPainterPath tooth;
    tooth.moveTo(3, 4);
    tooth.cubicTo(3, 0.5, 7, 0.5, 8, 2.5);
    tooth.cubicTo(9, 0.5, 13, 0.5, 13, 4);
    tooth.cubicTo(13, 8, 11.5, 10, 11, 14.5);
    tooth.lineTo(9.5, 14.5);
    tooth.lineTo(8, 10);
    tooth.lineTo(6.5, 14.5);
    tooth.lineTo(5, 14.5);
    tooth.cubicTo(4.5, 10, 3, 8, 3, 4);
    return tooth;
}

// The picture of a tree node: what it counts, or the colour of the marks it counts.
QIcon nodeIcon(int position)
{
    // The picture depends on the position. The materials node gets a box, positions 1, 2 and 3 get
    // fixed pictures, and group nodes get the tooth. Any other node gets a dot in its own colour.
    const StatisticsNode& node = statisticsNodes().at(position);
    QPixmap picture = canvas();
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x30, 0x40, 0x60);
    p.setPen(QPen(ink, 1));
    if (position == materialsNode) {
        p.setBrush(QColor(0xD8, 0xB0, 0x70));
        p.drawRect(QRectF(2.5, 5.5, 11, 8));
        p.drawLine(QPointF(2.5, 8.5), QPointF(13.5, 8.5));
        p.drawLine(QPointF(8, 2.5), QPointF(8, 5.5));
    } else if (position == 1) { // a gauge
        p.setBrush(QColor(0xFF, 0xDC, 0xB9));
        // drawPie takes angles in sixteenths of a degree, so 180 * 16 is the upper half circle;
        // the thicker line drawn over it is the needle.
        p.drawPie(QRectF(1.5, 3.5, 13, 13), 0, 180 * 16);
        p.setPen(QPen(QColor(0xFF, 0x40, 0x20), 1.5));
        p.drawLine(QPointF(8, 10), QPointF(12, 5.5));
    } else if (position == 2) { // a person
        p.setBrush(QColor(0x90, 0xB0, 0xE0));
        p.drawEllipse(QRectF(5, 1.5, 6, 6));
        // The upper half of an ellipse centred at y 14.5 draws the shoulders under the head.
        p.drawChord(QRectF(2.5, 8.5, 11, 12), 0, 180 * 16);
    } else if (position == 3) { // coins
        p.setBrush(QColor(0xF0, 0xC8, 0x30));
        p.drawEllipse(QRectF(1.5, 6.5, 9, 9));
        p.drawEllipse(QRectF(5.5, 1.5, 9, 9));
    } else if (isGroupNode(position)) {
        p.setBrush(Qt::white);
        p.drawPath(toothOutline());
    } else {
        // The dot takes the node's colour through colorFromBgr.
        p.setBrush(controls::colorFromBgr(quint32(node.colour)));
        p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
        // Only children of node 6 up to position 11 get a code, which is the position minus 6. For
        // example, position 9 gives 3, which draws three bars at y 5, 7 and 9, and position 11
        // gives 5, a filled rectangle. Other nodes get 0 and show only the dot.
        const int canalCode = node.parent == 6 && position <= 11 ? position - 6 : 0;
        if (canalCode > 0 && canalCode < 5) { // the canal bars, as the canal pictures show them
            p.setPen(QPen(ink, 1));
            for (int bar = 0; bar < canalCode; ++bar)
                p.drawLine(QPointF(5.5, 5 + 2 * bar), QPointF(10.5, 5 + 2 * bar));
        } else if (canalCode == 5) {
            p.setBrush(ink);
            p.drawRect(QRectF(6, 5.5, 4, 5));
        }
    }
    return QIcon(picture);
}

// A caption label whose text is grey, set through the WindowText role of its palette.
QLabel* greyCaption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::gray);
    label->setPalette(palette);
    return label;
}

// A read-only, right-aligned box, 110 pixels wide, that shows one figure.
QLineEdit* figureBox(const QString& name, QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->setFixedWidth(110);
    return box;
}

} // namespace

// Both widget sets are built without a parent so that a page can take them: the chooser holds the
// tree and the dates, the panel the figures and the chart.
ProductionStatistics::ProductionStatistics(data::DataModule& data, QObject* parent) : QObject(parent), m_data(data)
{
    buildChooser();
    buildPanel();
}

ProductionStatistics::~ProductionStatistics()
{
    // The widgets may have been taken by a page that is gone already; those left here go with us.
    if (m_chooser && !m_chooser->parent())
        delete m_chooser.data();
    if (m_panel && !m_panel->parent())
        delete m_panel.data();
}

void ProductionStatistics::buildChooser()
{
    m_chooser = new QWidget;
    m_chooser->setObjectName(u"StatisticsChooser"_s);
    auto* layout = new QVBoxLayout(m_chooser);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    nodeTree = new QTreeWidget(m_chooser);
    nodeTree->setObjectName(u"nodeTree"_s);
    nodeTree->setHeaderHidden(true);
    nodeTree->setColumnCount(1);
    nodeTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    nodeTree->setSelectionMode(QAbstractItemView::SingleSelection);
    QList<QTreeWidgetItem*> items;
    // Items are made in list order, and a child's parent item is looked up among the items made so
    // far. A node's parent must therefore come before it in the list.
    for (int position = 0; position < statisticsNodeCount; ++position) {
        const StatisticsNode& node = statisticsNodes().at(position);
        QTreeWidgetItem* item =
            node.parent < 0 ? new QTreeWidgetItem(nodeTree) : new QTreeWidgetItem(items.at(node.parent));
        item->setText(0, node.caption);
        item->setIcon(0, nodeIcon(position));
        item->setData(0, positionRole, position);
        items.append(item);
    }
    // The tree starts collapsed with no current item, so nothing is computed until a node is
    // chosen.
    nodeTree->collapseAll();
    nodeTree->setCurrentItem(nullptr);
    layout->addWidget(nodeTree, 1);

    // Both dates start at the clock's today.
    const QDate today = m_data.clock().today();
    QString format = QLocale().dateFormat(QLocale::ShortFormat); // the regional short date, with the whole year
    // For example, dd/MM/yy becomes dd/MM/yyyy, while a format that already has yyyy is kept as it
    // is.
    if (!format.contains(u"yyyy"_s))
        format.replace(u"yy"_s, u"yyyy"_s);
    // Each date field carries this object's event filter, so focus leaving it or Enter in it can
    // trigger the report of an incomplete date.
    auto dateField = [this, today, format](const QString& name, const QString& hint) {
        auto* field = new QDateEdit(today, m_chooser);
        field->setObjectName(name);
        field->setCalendarPopup(true);
        field->setDisplayFormat(format);
        field->setKeyboardTracking(false); // a typed date counts once it is complete, not at every digit
        // An incomplete date (a year of two digits) goes back to the date it had, and is told.
        field->setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
        field->installEventFilter(this);
        field->setToolTip(hint);
        field->setStatusTip(hint);
        return field;
    };
    firstDateEdit = dateField(u"firstDateEdit"_s, u"Data Inicial"_s);
    lastDateEdit = dateField(u"lastDateEdit"_s, u"DataFinal"_s);
    auto* dates = new QGridLayout;
    dates->setContentsMargins(4, 0, 4, 4);
    auto* from = new QLabel(u"Entre..."_s, m_chooser);
    from->setBuddy(firstDateEdit);
    auto* to = new QLabel(u"...e..."_s, m_chooser);
    to->setBuddy(lastDateEdit);
    dates->addWidget(from, 0, 0);
    dates->addWidget(firstDateEdit, 0, 1);
    dates->addWidget(to, 1, 0);
    dates->addWidget(lastDateEdit, 1, 1);
    dates->setColumnStretch(1, 1);
    layout->addLayout(dates);

    // A newly chosen node is computed through the current-item change. A click on the node that is
    // already current changes nothing, so the click handler computes in that case.
    connect(nodeTree, &QTreeWidget::currentItemChanged, this, [this] { showChosenNode(); });
    connect(nodeTree, &QTreeWidget::itemClicked, this, [this] { recomputeOnClick(); });
    // Kept here: the filter sees the viewport's events while the tree is being destroyed, when the tree
    // can no longer be asked for its viewport.
    m_treeViewport = nodeTree->viewport();
    // Presses on the viewport let the filter record the current item before the click changes it;
    // recomputeOnClick compares against that.
    m_treeViewport->installEventFilter(this);
    // Any date change computes again; with keyboard tracking off, a typed date changes only once
    // it is complete.
    for (QDateEdit* field : {firstDateEdit, lastDateEdit})
        connect(field, &QDateEdit::dateChanged, this, [this] { showNewRange(); });
}

void ProductionStatistics::buildPanel()
{
    statisticsPanel = new QWidget;
    // m_panel is the pointer the destructor checks to see whether a page has taken the panel.
    m_panel = statisticsPanel;
    statisticsPanel->setObjectName(u"statisticsPanel"_s);
    auto* layout = new QVBoxLayout(statisticsPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    // The header strip: a picture and the title.
    auto* strip = new QWidget(statisticsPanel);
    strip->setObjectName(u"titleStrip"_s);
    strip->setAutoFillBackground(true);
    QPalette stripPalette = strip->palette();
    stripPalette.setColor(QPalette::Window, controls::colorFromBgr(12180735));
    strip->setPalette(stripPalette);
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(4, 2, 4, 2);
    auto* picture = new QLabel(strip);
    // The strip shows node 1's picture, the gauge.
    picture->setPixmap(nodeIcon(1).pixmap(16, 16));
    auto* title = new QLabel(u"Painel de Bordo"_s, strip);
    title->setObjectName(u"titleLabel"_s);
    QPalette titlePalette = title->palette();
    titlePalette.setColor(QPalette::WindowText, controls::colorFromBgr(4227327));
    title->setPalette(titlePalette);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    // The title is bold, at 1.3 times the inherited point size.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    title->setFont(titleFont);
    stripLayout->addWidget(picture);
    stripLayout->addWidget(title, 1);
    layout->addWidget(strip);

    // The figures on the left, the chart beside them.
    auto* body = new QHBoxLayout;
    body->setContentsMargins(6, 0, 6, 6);
    auto* figures = new QGridLayout;
    figures->setVerticalSpacing(2);
    countBox = figureBox(u"countBox"_s, statisticsPanel);
    sumBox = figureBox(u"sumBox"_s, statisticsPanel);
    centsLabel = new QLabel(u"$00"_s, statisticsPanel);
    centsLabel->setObjectName(u"centsLabel"_s);
    figures->addWidget(greyCaption(u"Quantidade"_s, statisticsPanel), 0, 0);
    figures->addWidget(countBox, 1, 0);
    // Row 2 is an empty gap of 8 pixels between count and value, and row 5 stretches to keep the
    // figures at the top.
    figures->setRowMinimumHeight(2, 8);
    figures->addWidget(greyCaption(u"Valor"_s, statisticsPanel), 3, 0);
    figures->addWidget(sumBox, 4, 0);
    figures->addWidget(centsLabel, 4, 1);
    figures->setRowStretch(5, 1);
    body->addLayout(figures);
    periodChart = new StatisticsChart(statisticsPanel);
    periodChart->setObjectName(u"periodChart"_s);
    body->addWidget(periodChart, 1);
    layout->addLayout(body, 1);
}

// Returns the current item's node position, or -1 when no item is current; compute takes -1 as
// nothing to do.
int ProductionStatistics::selectedNode() const
{
    const QTreeWidgetItem* item = nodeTree->currentItem();
    return item ? item->data(0, positionRole).toInt() : -1;
}

// Walks every item, expanded or not, and returns the first whose stored position matches, or null
// when none does.
QTreeWidgetItem* ProductionStatistics::nodeItem(int position) const
{
    QTreeWidgetItemIterator it(nodeTree);
    for (; *it; ++it)
        if ((*it)->data(0, positionRole).toInt() == position)
            return *it;
    return nullptr;
}

// Expands every ancestor so the item can be seen, then makes it current, which computes through
// currentItemChanged. An unknown position clears the current item, and compute then does nothing.
void ProductionStatistics::selectNode(int position)
{
    QTreeWidgetItem* item = nodeItem(position);
    for (QTreeWidgetItem* parent = item ? item->parent() : nullptr; parent; parent = parent->parent())
        parent->setExpanded(true);
    nodeTree->setCurrentItem(item);
}

// Emits only on a change, so repeated computes for nodes of the same kind send panelShownChanged
// once.
void ProductionStatistics::showPanel(bool shown)
{
    if (m_panelShown == shown)
        return;
    m_panelShown = shown;
    emit panelShownChanged(shown);
}

void ProductionStatistics::showChosenNode()
{
    compute();
}

void ProductionStatistics::recomputeOnClick()
{
    // A click that changed the selection has been computed by the change already.
    if (nodeTree->currentItem() != m_currentAtPress)
        return;
    compute();
}

void ProductionStatistics::showNewRange()
{
    compute();
}

bool ProductionStatistics::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && watched == m_treeViewport)
        m_currentAtPress = nodeTree->currentItem();
    // Focus leaving a date field, or Return or Enter in it, checks the field's text. The event is
    // still passed on, so the field's own correction runs too.
    const bool leaving = event->type() == QEvent::FocusOut
                         || (event->type() == QEvent::KeyPress
                             && (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return
                                 || static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter));
    if (leaving && (watched == firstDateEdit || watched == lastDateEdit))
        refuseIncompleteDate(static_cast<QDateEdit*>(watched));
    return QObject::eventFilter(watched, event);
}

// The field's own correction puts back the date it had; the user is told once that is done.
void ProductionStatistics::refuseIncompleteDate(QDateEdit* field)
{
    // A complete date needs nothing. The typed text is taken now, before the correction replaces
    // it.
    if (field->hasAcceptableInput())
        return;
    const QString typed = field->text();
    // The message waits for the event loop, after the field has put its previous date back, so %2
    // shows the restored date. The QPointer skips the message when the field is gone by then.
    QTimer::singleShot(0, this, [this, field = QPointer<QDateEdit>(field), typed] {
        if (field)
            m_data.dialogs().message(u"A data «%1» está incompleta: escreva o dia, o mês e o ano com quatro "
                                     u"algarismos. Ficou a data anterior, %2."_s.arg(typed, field->text()));
    });
}

void ProductionStatistics::compute()
{
    const int node = selectedNode();
    if (node < 0)
        return;
    // The materials node hides the panel and computes nothing.
    if (node == materialsNode) {
        showPanel(false);
        return;
    }
    showPanel(true);
    if (isGroupNode(node)) {
        // Its first child is chosen instead, and that choice computes the child's figures. Chosen once the
        // click that chose the group is over, so that the child stays selected as well as current.
        const int child = statisticsNodes().at(node).firstChild;
        QTimer::singleShot(0, this, [this, child] { selectNode(child); });
        return;
    }
    // The range is read as the fields hold it. No check here puts the first date before the last.
    const QDate first = firstDateEdit->date();
    const QDate last = lastDateEdit->date();
    // An engine error is shown with its details, and figures already set stay. For example, if
    // only the chart computation fails, the count and sum are new but the chart keeps its old
    // figures.
    try {
        const StatisticsTotals totals =
            computeStatistics(m_data.statisticsCount, m_data.statisticsSum, node, first, last);
        countBox->setText(QString::number(totals.count));
        sumBox->setText(statisticsSumText(totals.sum));
        periodChart->setFigures(computePeriodFigures(m_data.database(), node, first, last));
    } catch (const engine::EngineError& error) {
        m_data.dialogs().detailedMessage(error.message(), error.details());
    }
}

} // namespace statistics
