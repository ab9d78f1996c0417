// The production statistics ("Painel de Bordo") of page 3: the item tree with its two dates, and the statistics panel.
#pragma once

#include "reports/StatisticsFigures.h"

#include <QObject>
#include <QPointer>

class QDateEdit;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace data {
class DataModule;
}

namespace reports {

class StatisticsChart;

class ProductionStatistics : public QObject {
    Q_OBJECT
public:
    // Both dates start at the clock's today. The two widgets are made without a parent: the page that
    // hosts them takes them.
    explicit ProductionStatistics(data::DataModule& data, QObject* parent = nullptr);
    ~ProductionStatistics() override;

    // Under " Escolha o Item pretendido.": the tree and the two dates.
    QWidget* chooser() const { return m_chooser.data(); }
    // The statistics panel, shown over the materials editor while a statistics item is chosen.
    QWidget* panel() const { return Panel21; }
    bool isPanelShown() const { return m_panelShown; }

    // The tree position of the selected node, -1 when none is.
    int selectedNode() const;
    void selectNode(int position);
    QTreeWidgetItem* nodeItem(int position) const;

    // Handlers.
    void TreeView1Change();
    void TreeView1Click();
    void DateTimePicker1Change();

    QTreeWidget* TreeView1 = nullptr;
    QDateEdit* DateTimePicker1 = nullptr; // "Entre..."
    QDateEdit* DateTimePicker2 = nullptr; // "...e..."
    QWidget* Panel21 = nullptr;
    QLineEdit* Edit1 = nullptr;           // the count
    QLineEdit* DBEdit64 = nullptr;        // the sum query's result
    QLabel* LabelCents = nullptr;         // "$00"
    StatisticsChart* Chart = nullptr;     // count and sum per month, beside the figures

signals:
    void panelShownChanged(bool shown);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildChooser();
    void buildPanel();
    void showPanel(bool shown);
    // Computes and shows the figures of the selected node.
    void compute();

    data::DataModule& m_data;
    QPointer<QWidget> m_chooser;
    QPointer<QWidget> m_panel; // Panel21, watched: the page that takes it may go first
    bool m_panelShown = false;
    QTreeWidgetItem* m_currentAtPress = nullptr;
};

} // namespace reports
