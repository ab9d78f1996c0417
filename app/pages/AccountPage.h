// Page 7 of the patient file, "Fact.": the invoice lines the sibling product made out to the patient, with their
// totals.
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
    void recalculate();

    const AccountTotals& totals() const { return m_totals; }

private:
    // The totals of the query's rows, written after "total:" and "vendas-a-dinheiro:".
    void writeTotals();

    data::DataModule& m_data;
    controls::DataSource* m_invoicesSource = nullptr;
    controls::DBGrid* m_invoicesGrid = nullptr;
    QPushButton* m_recalculateButton = nullptr; // "Recalcular"
    QLabel* m_totalLabel = nullptr;             // the sum
    QLabel* m_linesLabel = nullptr;             // the number of lines
    QLabel* m_waitLabel = nullptr;              // "Aguarde..."
    AccountTotals m_totals;
};

} // namespace app::pages
