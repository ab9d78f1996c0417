// The quick search window QuickSearch "Pesquisa...": every patient in name order, located as the user types.
#pragma once

#include "engine/Table.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QLineEdit;
class QPushButton;

namespace controls {
class DataSource;
class DBGrid;
} // namespace controls

namespace data {
class DataModule;
}

namespace search {

class AdvancedSearch;
class UpperCaseEdit;

class QuickSearch : public QWidget {
    Q_OBJECT
public:
    static constexpr int WindowId = 30;

    // refreshCurrentPatient is the main window's refreshCurrentPatient.
    QuickSearch(data::DataModule& data, std::function<void()> refreshCurrentPatient, QWidget* parent = nullptr);
    ~QuickSearch() override;

    // The advanced search window, hidden whenever this one hides.
    void setAdvancedSearch(AdvancedSearch* advanced) { m_advanced = advanced; }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void guard(const std::function<void()>& operation);
    // Shown: the list is opened the first time.
    void openPatientList();
    // Activated: patients added or changed meanwhile are listed.
    void rereadPatients();
    // Hidden: both fields emptied, and the advanced search hidden.
    void clearSearch();
    void locateByName();
    void locateByFileNumber();
    // Enter in either field or in the grid, a double click in the grid, "Seleccionar": the grid's row
    // becomes the current patient, the main window refreshes, and the window closes.
    void selectPatient();
    // "Cancelar": leaves without changing the current patient.
    void cancel();

    // The window's own read-only view of the patient table, in the order of index KLVIDEX_NO.
    engine::Table m_patientList;
    controls::DataSource* m_patientListSource = nullptr;
    UpperCaseEdit* m_nameBox = nullptr;
    QLineEdit* m_fileNumberBox = nullptr;
    controls::DBGrid* m_patientsGrid = nullptr;
    QPushButton* m_selectButton = nullptr; // "Seleccionar"
    QPushButton* m_cancelButton = nullptr; // "Cancelar"
    data::DataModule& m_data;
    std::function<void()> m_refreshCurrentPatient;
    QPointer<AdvancedSearch> m_advanced;
};

} // namespace search
