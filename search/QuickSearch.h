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

    // refreshCurrentPatient is the main window's RefreshCurrentPatient.
    QuickSearch(data::DataModule& data, std::function<void()> refreshCurrentPatient, QWidget* parent = nullptr);
    ~QuickSearch() override;

    // The advanced search window, hidden whenever this one hides.
    void setAdvancedSearch(AdvancedSearch* advanced) { m_advanced = advanced; }

    // Handlers.
    void FormShow();
    void FormActivate();
    void FormHide();
    void Edit1Change();
    void Edit2Change();
    // Enter in either field or in the grid, a double click in the grid, "Seleccionar": the grid's row
    // becomes the current patient, the main window refreshes, and the window closes.
    void Select();
    void BitBtn2Click();

    // The window's own read-only view of the patient table, in the order of index KLVIDEX_NO.
    engine::Table TablePesq;
    controls::DataSource* DataSourcePesq = nullptr;
    UpperCaseEdit* Edit1 = nullptr;      // name
    QLineEdit* Edit2 = nullptr;          // file number
    controls::DBGrid* DBGrid1 = nullptr;
    QPushButton* BitBtn1 = nullptr;      // "Seleccionar"
    QPushButton* BitBtn2 = nullptr;      // "Cancelar"

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void guard(const std::function<void()>& operation);

    data::DataModule& m_data;
    std::function<void()> m_refreshCurrentPatient;
    QPointer<AdvancedSearch> m_advanced;
};

} // namespace search
