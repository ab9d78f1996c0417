// Page 7 of the patient file, "Fact.": the invoice lines the sibling product made out to the patient, with their totals.
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace controls {
class DataSource;
class DBGrid;
} // namespace controls

namespace data {
class DataModule;
}

namespace app::pages {

// The totals of the account: the sum of the line prices in ten-thousandths (each addition rounded to
// four decimals) and the number of lines.
struct AccountTotals {
    qint64 sumTenThousandths = 0;
    qint64 lines = 0; // wide: a busy patient may have more than 32,767 lines
};

class AccountPage : public QWidget {
    Q_OBJECT
public:
    AccountPage(data::DataModule& data, controls::DataSource* patientSource, QWidget* parent = nullptr);
    ~AccountPage() override;

    // "Recalcular": reads the current patient's lines again and writes the totals. An engine error
    // (the sibling product's tables missing) goes on to the caller, with "Aguarde..." left showing.
    void BitBtn5Click();
    // The totals of the query's rows, written after "total:" and "vendas-a-dinheiro:".
    void QueryFactAfterRefresh();

    const AccountTotals& totals() const { return m_totals; }

    controls::DataSource* DataSourceFact = nullptr;
    controls::DBGrid* DBGrid4 = nullptr;
    QPushButton* BitBtn5 = nullptr;   // "Recalcular"
    QLabel* LabelTotal = nullptr;     // the sum
    QLabel* LabelVendas = nullptr;    // the number of lines
    QLabel* LabelAguarde = nullptr;   // "Aguarde..."

private:
    data::DataModule& m_data;
    AccountTotals m_totals;
};

} // namespace app::pages
