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

    QPushButton* BitBtnFechar;
    QPushButton* BitBtnActualizar;
    controls::DBGrid* DBGrid1;
    controls::DataSource* DataSourceLog;

    void ActualizarClick();

private:
    DataModule& m_data;
};

} // namespace data
