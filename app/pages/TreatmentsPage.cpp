// Page 5 "Tratamentos": header memo, the treatments grid, its pop-up menu of orders and descaling.
#include "app/pages/TreatmentsPage.h"

#include "app/pages/PageWidgets.h"
#include "controls/DBGrid.h"
#include "controls/DBMemo.h"
#include "controls/DataSource.h"
#include "data/DataModule.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace app::pages {

namespace {

constexpr quint32 Silver = 0xC0C0C0;

// The small picture of the header: a tooth.
QPixmap toothPicture()
{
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
    Q_UNUSED(patientSource);
    setObjectName(u"TreatmentsPage"_s);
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
    DBMemo1 = headerMemo(treatmentsSource, u"TRATAMENTO"_s, u"Tratamento"_s, this);
    DBMemo1->setObjectName(u"DBMemo1"_s);
    header->addWidget(DBMemo1, 1);
    layout->addLayout(header);

    // The grid.
    DBGrid1 = new controls::DBGrid(this);
    DBGrid1->setObjectName(u"DBGrid1"_s);
    setUpEditGrid(DBGrid1, u"Botão da direita para Ordenar.../ CTRL-Delete p/ Apagar linha"_s);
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
    DBGrid1->setColumns({
        column(u"DATA"_s, u"Data"_s, storedColour(16771797), brown, Qt::white, 10),
        column(u"DENTE"_s, u" Dente  "_s, storedColour(16774378), brown, Qt::white, 5),
        // Widths in characters that fit the window's default size, so that every column shows.
        column(u"TRATAMENTO"_s, u"Tratamento"_s, Qt::white, brown, Qt::white, 26),
        column(u"honor"_s, u"Honor."_s, Qt::white, orange, Qt::black, 11),
        column(u"RECEBIDO"_s, u"Descrição no Recibo"_s, Qt::white, orange, Qt::black, 20),
        column(u"Medico1"_s, u"Médico"_s, Qt::white, orange, Qt::black, 16),
        column(u"notast"_s, QString(), storedColour(14280447), storedColour(4227327), Qt::black, 16),
    });
    DBGrid1->setDataSource(treatmentsSource);
    layout->addWidget(DBGrid1, 1);
    connect(DBGrid1, &QAbstractItemView::pressed, this, [this](const QModelIndex& index) { DBGrid1CellClick(index.column()); });

    // The pop-up menu: the two orders, then descaling. Its shortcuts work anywhere on the page.
    PopupMenu1 = new QMenu(this);
    OrdenarporDentes1 = PopupMenu1->addAction(u"Ordenar por &Dentes"_s);
    OrdenarporDentes1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    OrdenarporData1 = PopupMenu1->addAction(u"Ordenar por D&ata "_s);
    OrdenarporData1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    for (QAction* order : {OrdenarporDentes1, OrdenarporData1}) {
        order->setCheckable(true);
        order->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(order);
    }
    OrdenarporData1->setChecked(true);
    connect(OrdenarporDentes1, &QAction::triggered, this, [this] { OrdenarporDentes1Click(); });
    connect(OrdenarporData1, &QAction::triggered, this, [this] { OrdenarporData1Click(); });
    PopupMenu1->addSeparator();
    Destartarizacao1 = PopupMenu1->addMenu(u"Destartarização"_s);
    DentioSuperior1 = Destartarizacao1->addAction(u"Dentição Superior"_s);
    DentioInferior1 = Destartarizacao1->addAction(u"Dentição Inferior"_s);
    Completa1 = Destartarizacao1->addAction(u"Completa"_s);
    connect(DentioSuperior1, &QAction::triggered, this, [this] { Descale(Descaling::Upper); });
    connect(DentioInferior1, &QAction::triggered, this, [this] { Descale(Descaling::Lower); });
    connect(Completa1, &QAction::triggered, this, [this] { Descale(Descaling::Complete); });
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(at)); });
}

void TreatmentsPage::OrdenarporDentes1Click()
{
    m_treatments->attempt([this] { m_data.treatments.setIndexFieldNames(QString::fromLatin1(ToothOrder)); });
    OrdenarporDentes1->setChecked(true);
    OrdenarporData1->setChecked(false);
}

void TreatmentsPage::OrdenarporData1Click()
{
    m_treatments->attempt([this] { m_data.treatments.setIndexFieldNames(QString::fromLatin1(DateOrder)); });
    OrdenarporData1->setChecked(true);
    OrdenarporDentes1->setChecked(false);
}

bool TreatmentsPage::Descale(Descaling kind)
{
    bool recorded = false;
    m_treatments->attempt([&] { recorded = addDescaling(m_data, kind); });
    return recorded;
}

void TreatmentsPage::DBGrid1CellClick(int column)
{
    if (DBGrid1->fieldName(column).compare(u"RECEBIDO"_s, Qt::CaseInsensitive) != 0)
        return;
    if (m_data.procedures.isActive())
        m_treatments->attempt([this] { m_data.procedures.refresh(); });
}

bool TreatmentsPage::AppendArchTreatment()
{
    return app::pages::AppendArchTreatment(m_data);
}

} // namespace app::pages
