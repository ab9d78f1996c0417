// The audit log viewer: every entry of the log table in a read-only grid, re-read on request, and the
// check of its hash chain.
#pragma once

#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;

namespace controls {
class DataSource;
class DBGrid;
} // namespace controls

namespace data {

class DataModule;

class LogViewer : public QWidget {
    Q_OBJECT
public:
    explicit LogViewer(DataModule& dataModule, QWidget* parent = nullptr);

private:
    // "&Actualizar": reads the log table again, and checks its chain.
    void refresh();
    // Checks the hash chain and lists where it breaks and the entries written without it.
    void checkChain();
    // The grid goes to the entry an item of the list names.
    void showEntry(qint64 id);

    DataModule& m_data;
    QPushButton* m_closeButton;   // "&Fechar"
    QPushButton* m_refreshButton; // "&Actualizar"
    controls::DBGrid* m_logGrid;
    controls::DataSource* m_logSource;
    QLabel* m_chainStatus;        // whether the chain holds, with the counts
    QListWidget* m_chainProblems; // the breaks, then the entries written without the chain
};

} // namespace data
