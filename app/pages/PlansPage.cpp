// Page 6 "Planos": the header with the shadowed letters, the description memo and the plans grid.
#include "app/pages/PlansPage.h"

#include "app/pages/PageWidgets.h"
#include "controls/DBGrid.h"
#include "controls/DBMemo.h"
#include "controls/DataSource.h"
#include "data/DataModule.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace app::pages {

namespace {

constexpr quint32 Silver = 0xC0C0C0;

// The decorative letters "P" and "T", each drawn twice, the second slightly shifted, as a shadow.
class ShadowLetters : public QWidget {
public:
    // The fixed size holds both letters at 40 px with their shadows; paintEvent draws at
    // hard-coded positions inside it.
    explicit ShadowLetters(QWidget* parent) : QWidget(parent) { setFixedSize(64, 52); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QFont font(u"Times New Roman"_s);
        font.setPixelSize(40);
        font.setBold(true);
        font.setItalic(true);
        p.setFont(font);
        // Each letter with its x position: P at 4, T at 30, leaving room for the 3-pixel shadow
        // offset.
        const QList<QPair<QString, int>> letters{{u"P"_s, 4}, {u"T"_s, 30}};
        for (const auto& [letter, x] : letters) {
            // The shadow is drawn first, 3 px right and 3 px down, so the letter drawn second lies
            // over it.
            p.setPen(Qt::gray);
            p.drawText(x + 3, 44, letter);
            p.setPen(storedColour(8404992));
            p.drawText(x, 41, letter);
        }
    }
};

} // namespace

PlansPage::PlansPage(data::DataModule& data, controls::DataSource* patientSource, controls::DataSource* plansSource,
                     QWidget* parent)
    : QWidget(parent)
{
    // Neither the data module nor the patient source is used by this page; both are taken to match
    // the other pages' constructors.
    Q_UNUSED(data);
    Q_UNUSED(patientSource);
    setObjectName(u"PlansPage"_s);
    // Without auto-fill the Window colour set below would not be painted behind the child widgets.
    setAutoFillBackground(true);
    QPalette silver = palette();
    silver.setColor(QPalette::Window, storedColour(Silver));
    setPalette(silver);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* header = new QHBoxLayout;
    header->addWidget(new ShadowLetters(this), 0, Qt::AlignTop);
    m_descriptionMemo = headerMemo(plansSource, u"DESCRICAO"_s, u"Descriçao da Acção"_s, this);
    m_descriptionMemo->setObjectName(u"descriptionMemo"_s);
    header->addWidget(m_descriptionMemo, 1);
    layout->addLayout(header);

    m_plansGrid = new controls::DBGrid(this);
    m_plansGrid->setObjectName(u"plansGrid"_s);
    // Fixed cells (the row indicator) are silver.
    QPalette fixed = m_plansGrid->verticalHeader()->palette();
    fixed.setColor(QPalette::Button, storedColour(Silver));
    fixed.setColor(QPalette::Window, storedColour(Silver));
    m_plansGrid->verticalHeader()->setPalette(fixed);
    setUpEditGrid(m_plansGrid, u"CTRL-Delete para Apagar linha..."_s);
    const QColor brown = storedColour(8404992);
    const QColor yellow = storedColour(0x00FFFF);
    // Every column shares the brown title background; only the cell colour, title text colour and
    // width vary.
    auto column = [brown](const QString& field, const QString& title, const QColor& cell, const QColor& titleText,
                          int width) {
        controls::GridColumn c(field, title);
        c.titleAlignment = Qt::AlignHCenter;
        c.color = cell;
        c.titleColor = brown;
        c.titleTextColor = titleText;
        c.width = width;
        return c;
    };
    m_plansGrid->setColumns({
        column(u"ACCAO"_s, u"Acção"_s, storedColour(16771797), Qt::white, 15),
        column(u"DESCRICAO"_s, u"Descrição"_s, Qt::white, Qt::white, 40),
        column(u"NCE"_s, u"N.C."_s, Qt::white, Qt::white, 5),
        column(u"Medico1"_s, u"Médico"_s, Qt::white, yellow, 18),
        column(u"notasp"_s, QString(), storedColour(14538453), yellow, 28),
    });
    // The source is attached only once the columns are set up.
    m_plansGrid->setDataSource(plansSource);
    layout->addWidget(m_plansGrid, 1);
}

} // namespace app::pages
