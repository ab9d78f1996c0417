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

constexpr quint32 PriceColour = 16771797; // 0xFFEAD5
const QString Unknown = u"?????????"_s;

} // namespace

AccountPage::AccountPage(data::DataModule& data, controls::DataSource* patientSource, QWidget* parent)
    : QWidget(parent)
    , m_data(data)
{
    setObjectName(u"AccountPage"_s);
    DataSourceFact = new controls::DataSource(&data.invoices, this);
    DataSourceFact->setObjectName(u"DataSourceFact"_s);

    // The patient, read only.
    auto* captions = new QGridLayout;
    const QList<QPair<QString, QString>> fields{{u"Paciente:"_s, u"NOME"_s}, {u"Ficha:"_s, u"NF"_s},
                                                {u"Sist. Saúde:"_s, u"BENIF"_s}, {u"N.º Sis. Sa.:"_s, u"BENIFIC"_s}};
    for (int i = 0; i < fields.size(); ++i) {
        auto* value = new controls::DBText(this);
        value->setObjectName(u"DBText"_s + fields[i].second);
        value->setDataSource(patientSource);
        value->setDataField(fields[i].second);
        QFont bold = value->font();
        bold.setBold(true);
        value->setFont(bold);
        captions->addWidget(new QLabel(fields[i].first, this), i / 2, (i % 2) * 2);
        captions->addWidget(value, i / 2, (i % 2) * 2 + 1);
    }
    captions->setColumnStretch(1, 3);
    captions->setColumnStretch(3, 2);

    DBGrid4 = new controls::DBGrid(this);
    DBGrid4->setObjectName(u"DBGrid4"_s);
    DBGrid4->setDataSource(DataSourceFact);
    DBGrid4->setReadOnly(true);
    QList<controls::GridColumn> columns{{u"numero"_s, u"n.º fact."_s}, {u"data"_s, u"data / hora"_s},
                                        {u"descricao"_s}, {u"precof"_s, u"precof"_s}};
    for (controls::GridColumn& column : columns)
        column.titleAlignment = Qt::AlignCenter;
    columns[3].color = controls::colorFromBgr(PriceColour);
    DBGrid4->setColumns(columns);

    BitBtn5 = new QPushButton(style()->standardIcon(QStyle::SP_BrowserReload), u"Recalcular"_s, this);
    BitBtn5->setObjectName(u"BitBtn5"_s);
    setHint(BitBtn5, u"recalcular valores"_s);
    LabelTotal = new QLabel(Unknown, this);
    LabelTotal->setObjectName(u"LabelTotal"_s);
    LabelVendas = new QLabel(Unknown, this);
    LabelVendas->setObjectName(u"LabelVendas"_s);
    for (QLabel* value : {LabelTotal, LabelVendas}) {
        QFont bold = value->font();
        bold.setBold(true);
        value->setFont(bold);
        value->setMinimumWidth(110);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    LabelAguarde = new QLabel(u"Aguarde..."_s, this);
    LabelAguarde->setObjectName(u"LabelAguarde"_s);
    QPalette red = LabelAguarde->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    LabelAguarde->setPalette(red);
    LabelAguarde->setVisible(false);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(BitBtn5);
    bottom->addWidget(LabelAguarde);
    bottom->addStretch();
    bottom->addWidget(new QLabel(u"total:"_s, this));
    bottom->addWidget(LabelTotal);
    bottom->addSpacing(16);
    bottom->addWidget(new QLabel(u"vendas-a-dinheiro:"_s, this));
    bottom->addWidget(LabelVendas);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->addWidget(headerStrip(u" Resumo de documentos de facturação emitidos ao paciente..."_s, this));
    auto* body = new QVBoxLayout;
    body->setContentsMargins(6, 2, 6, 0);
    body->addLayout(captions);
    body->addWidget(DBGrid4, 1);
    body->addLayout(bottom);
    layout->addLayout(body, 1);

    // Errors of the button's own run are the page's to show.
    connect(BitBtn5, &QPushButton::clicked, this, [this] { DataSourceFact->attempt([this] { BitBtn5Click(); }); });
    DataSourceFact->setErrorReporter([&data](const QString& message) { data.dialogs().message(message); });
    data.invoices.events.afterRefresh = [this](engine::Dataset&) { QueryFactAfterRefresh(); };
}

AccountPage::~AccountPage()
{
    m_data.invoices.events.afterRefresh = nullptr;
}

void AccountPage::BitBtn5Click()
{
    LabelAguarde->setVisible(true);
    if (QWidget* top = window())
        top->repaint();
    engine::Query& query = m_data.invoices;
    query.close();
    query.setParam(u"codue"_s, m_data.patients.fieldByName(u"NF"_s).value());
    query.open();
    QueryFactAfterRefresh();
    LabelAguarde->setVisible(false);
    if (QWidget* top = window())
        top->repaint();
}

void AccountPage::QueryFactAfterRefresh()
{
    engine::Query& query = m_data.invoices;
    AccountTotals totals;
    // Read row by row without moving the cursor, so that the grid is not walked through every line.
    const engine::Field& price = query.fieldByName(u"precof"_s);
    for (int row = 0; row < query.recordCount(); ++row) {
        totals.sumTenThousandths += std::llround(query.valueAt(row, price).toDouble() * 10000.0);
        ++totals.lines;
    }
    m_totals = totals;
    LabelTotal->setText(engine::formatNumber(double(totals.sumTenThousandths) / 10000.0, u"€ ###,###,##0.00"_s));
    LabelVendas->setText(engine::formatNumber(double(totals.lines), u"###,###,##0"_s));
}

} // namespace app::pages
