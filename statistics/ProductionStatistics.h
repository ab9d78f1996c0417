// The production statistics ("Painel de Bordo") of page 3: the item tree with its two dates, and the statistics panel.
#pragma once

#include "statistics/StatisticsFigures.h"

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

namespace statistics {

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
    QWidget* panel() const { return statisticsPanel; }
    bool isPanelShown() const { return m_panelShown; }

    // The tree position of the selected node, -1 when none is.
    int selectedNode() const;
    void selectNode(int position);
    QTreeWidgetItem* nodeItem(int position) const;

signals:
    void panelShownChanged(bool shown);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refuseIncompleteDate(QDateEdit* field); // leaving a date field with an incomplete date
    void buildChooser();
    void buildPanel();
    void showPanel(bool shown);
    // Computes and shows the figures of the selected node.
    void compute();
    void showChosenNode();   // another node chosen
    void recomputeOnClick(); // a click on the node already chosen computes it again
    void showNewRange();     // either date changed

    QTreeWidget* nodeTree = nullptr;
    QDateEdit* firstDateEdit = nullptr; // "Entre..."
    QDateEdit* lastDateEdit = nullptr;  // "...e..."
    QWidget* statisticsPanel = nullptr;
    QLineEdit* countBox = nullptr;
    QLineEdit* sumBox = nullptr;            // the sum query's result
    QLabel* centsLabel = nullptr;           // "$00"
    StatisticsChart* periodChart = nullptr; // count and sum per month, beside the figures

    data::DataModule& m_data;
    QPointer<QWidget> m_chooser;
    QPointer<QWidget> m_panel; // the statistics panel, watched: the page that takes it may go first
    bool m_panelShown = false;
    QTreeWidgetItem* m_currentAtPress = nullptr;
    QObject* m_treeViewport = nullptr; // the tree's viewport, whose presses eventFilter watches
};

} // namespace statistics
