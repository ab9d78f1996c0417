// The audit log viewer: every entry of the log table in a read-only grid, re-read on request.
#pragma once

#include <QWidget>

class QPushButton;

namespace controls {
class DataSource;
class DBGrid;
} // namespace controls

namespace data {

class TDataModule2;

class TFormLog : public QWidget {
    Q_OBJECT
public:
    explicit TFormLog(TDataModule2& dataModule, QWidget* parent = nullptr);

    QPushButton* BitBtnFechar;
    QPushButton* BitBtnActualizar;
    controls::DBGrid* DBGrid1;
    controls::DataSource* DataSourceLog;

    void ActualizarClick();

private:
    TDataModule2& m_data;
};

} // namespace data
