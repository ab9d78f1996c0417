// The audit log viewer: every entry of the log table in a read-only grid, re-read on request.
#pragma once

#include <QWidget>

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
    // "&Actualizar": reads the log table again.
    void refresh();

    DataModule& m_data;
    QPushButton* m_closeButton;   // "&Fechar"
    QPushButton* m_refreshButton; // "&Actualizar"
    controls::DBGrid* m_logGrid;
    controls::DataSource* m_logSource;
};

} // namespace data
