// Page 7 "Fact.": header strip, the patient's captions, the invoice lines grid, "Recalcular" and the totals.
#include "app/pages/AccountPage.h"

#include "app/pages/PageWidgets.h"
#include "controls/Colors.h"
#include "controls/DBGrid.h"
#include "controls/DBText.h"
#include "controls/DataSource.h"
#include "data/DataModule.h"
#include "engine/Field.h"
#include "engine/Query.h"
#include "platform/Dialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace app::pages {

namespace {

// Given in blue-green-red order, as colorFromBgr reads it; it colours the price column.
constexpr quint32 PriceColour = 16771797; // 0xFFEAD5
// Shown in both total labels until writeTotals first runs.
const QString Unknown = u"?????????"_s;

} // namespace

AccountPage::AccountPage(data::DataModule& data, controls::DataSource* patientSource, QWidget* parent)
    : QWidget(parent), m_data(data)
{
    setObjectName(u"AccountPage"_s);
    m_invoicesSource = new controls::DataSource(&data.invoices, this);
    m_invoicesSource->setObjectName(u"invoicesSource"_s);

    // The patient, read only.
    auto* captions = new QGridLayout;
    // Each pair is a caption and a patient field; the field name also builds the value's object
    // name, such as "DBTextNOME".
    const QList<QPair<QString, QString>> fields{{u"Paciente:"_s, u"NOME"_s},
                                                {u"Ficha:"_s, u"NF"_s},
                                                {u"Sist. Saúde:"_s, u"BENIF"_s},
                                                {u"N.º Sis. Sa.:"_s, u"BENIFIC"_s}};
    for (int i = 0; i < fields.size(); ++i) {
        auto* value = new controls::DBText(this);
        value->setObjectName(u"DBText"_s + fields[i].second);
        value->setDataSource(patientSource);
        value->setDataField(fields[i].second);
        QFont bold = value->font();
        bold.setBold(true);
        value->setFont(bold);
        // Two fields per row: i = 0 and 1 fill row 0 at columns 0–1 and 2–3, i = 2 and 3 fill row
        // 1 the same way.
        captions->addWidget(new QLabel(fields[i].first, this), i / 2, (i % 2) * 2);
        captions->addWidget(value, i / 2, (i % 2) * 2 + 1);
    }
    // Only the value columns grow, sharing extra width 3 to 2.
    captions->setColumnStretch(1, 3);
    captions->setColumnStretch(3, 2);

    m_invoicesGrid = new controls::DBGrid(this);
    m_invoicesGrid->setObjectName(u"invoicesGrid"_s);
    m_invoicesGrid->setDataSource(m_invoicesSource);
    m_invoicesGrid->setReadOnly(true);
    QList<controls::GridColumn> columns{
        {u"numero"_s, u"n.º fact."_s}, {u"data"_s, u"data / hora"_s}, {u"descricao"_s}, {u"precof"_s, u"precof"_s}};
    for (controls::GridColumn& column : columns)
        column.titleAlignment = Qt::AlignCenter;
    // Index 3 is the "precof" column of the list above.
    columns[3].color = controls::colorFromBgr(PriceColour);
    m_invoicesGrid->setColumns(columns);

    m_recalculateButton = new QPushButton(style()->standardIcon(QStyle::SP_BrowserReload), u"Recalcular"_s, this);
    m_recalculateButton->setObjectName(u"recalculateButton"_s);
    setHint(m_recalculateButton, u"recalcular valores"_s);
    m_totalLabel = new QLabel(Unknown, this);
    m_totalLabel->setObjectName(u"totalLabel"_s);
    m_linesLabel = new QLabel(Unknown, this);
    m_linesLabel->setObjectName(u"linesLabel"_s);
    for (QLabel* value : {m_totalLabel, m_linesLabel}) {
        QFont bold = value->font();
        bold.setBold(true);
        value->setFont(bold);
        value->setMinimumWidth(110);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    m_waitLabel = new QLabel(u"Aguarde..."_s, this);
    m_waitLabel->setObjectName(u"waitLabel"_s);
    QPalette red = m_waitLabel->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    m_waitLabel->setPalette(red);
    m_waitLabel->setVisible(false);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_recalculateButton);
    bottom->addWidget(m_waitLabel);
    bottom->addStretch();
    bottom->addWidget(new QLabel(u"total:"_s, this));
    bottom->addWidget(m_totalLabel);
    bottom->addSpacing(16);
    bottom->addWidget(new QLabel(u"vendas-a-dinheiro:"_s, this));
    bottom->addWidget(m_linesLabel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->addWidget(headerStrip(u" Resumo de documentos de facturação emitidos ao paciente..."_s, this));
    auto* body = new QVBoxLayout;
    body->setContentsMargins(6, 2, 6, 0);
    body->addLayout(captions);
    body->addWidget(m_invoicesGrid, 1);
    body->addLayout(bottom);
    layout->addLayout(body, 1);

    // Errors of the button's own run are the page's to show.
    connect(m_recalculateButton, &QPushButton::clicked, this,
            [this] { m_invoicesSource->attempt([this] { recalculate(); }); });
    m_invoicesSource->setErrorReporter([&data](const QString& message) { data.dialogs().message(message); });
    // The totals follow every refresh of the invoices query; the handler captures this page, so
    // the destructor removes it.
    data.invoices.events.afterRefresh = [this](engine::Dataset&) { writeTotals(); };
}

AccountPage::~AccountPage()
{
    m_data.invoices.events.afterRefresh = nullptr;
}

void AccountPage::recalculate()
{
    // The query runs without returning to the event loop, so the window is repainted by hand for
    // "Aguarde..." to show during the wait and to vanish after it.
    m_waitLabel->setVisible(true);
    if (QWidget* top = window())
        top->repaint();
    engine::Query& query = m_data.invoices;
    // The parameter is set while the query is closed, then it is opened on the current patient's
    // NF.
    query.close();
    query.setParam(u"codue"_s, m_data.patients.fieldByName(u"NF"_s).value());
    query.open();
    writeTotals();
    m_waitLabel->setVisible(false);
    if (QWidget* top = window())
        top->repaint();
}

void AccountPage::writeTotals()
{
    engine::Query& query = m_data.invoices;
    AccountTotals totals;
    // Read row by row without moving the cursor, so that the grid is not walked through every line.
    const engine::Field& price = query.fieldByName(u"precof"_s);
    // Rows are read by index through valueAt, so the dataset's cursor and the grid stay where they
    // are.
    for (int row = 0; row < query.recordCount(); ++row) {
        // Each price becomes whole ten-thousandths before it is added, so no rounding error builds
        // up over many lines: 0.1 and 0.2 give 1000 and 2000, a sum of exactly 3000, shown as
        // 0.30.
        totals.sumTenThousandths += std::llround(query.valueAt(row, price).toDouble() * 10000.0);
        ++totals.lines;
    }
    // Kept for totals(), which returns the figures of the last writing.
    m_totals = totals;
    m_totalLabel->setText(engine::formatNumber(double(totals.sumTenThousandths) / 10000.0, u"€ ###,###,##0.00"_s));
    m_linesLabel->setText(engine::formatNumber(double(totals.lines), u"###,###,##0"_s));
}

} // namespace app::pages
