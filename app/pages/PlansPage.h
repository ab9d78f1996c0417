// Page 6 of the patient file, "Planos": the action description memo and the plans grid.
#pragma once

#include <QWidget>

namespace controls {
class DataSource;
class DBGrid;
class DBMemo;
} // namespace controls

namespace data {
class DataModule;
}

namespace app::pages {

class PlansPage : public QWidget {
    Q_OBJECT
public:
    // patientSource is the main window's source on the patient table, plansSource its source on the
    // plans (either may get its dataset later).
    PlansPage(data::DataModule& data, controls::DataSource* patientSource, controls::DataSource* plansSource,
              QWidget* parent = nullptr);

private:
    controls::DBMemo* m_descriptionMemo = nullptr; // DESCRICAO of the current row, hint "Descriçao da Acção"
    controls::DBGrid* m_plansGrid = nullptr;
};

} // namespace app::pages
