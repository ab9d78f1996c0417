// Page 5 of the patient file, "Tratamentos": the treatment text memo and the treatments grid with its orders and
// descaling.
#pragma once

#include "app/pages/ArchTreatment.h"

#include <QWidget>

class QAction;
class QMenu;

namespace controls {
class DataSource;
class DBGrid;
class DBMemo;
} // namespace controls

namespace data {
class DataModule;
}

namespace app::pages {

class TreatmentsPage : public QWidget {
    Q_OBJECT
public:
    // patientSource is the main window's source on the patient table, treatmentsSource its source on
    // the treatments (either may get its dataset later). Rows inserted into the treatments get CF = 0.
    TreatmentsPage(data::DataModule& data, controls::DataSource* patientSource, controls::DataSource* treatmentsSource,
                   QWidget* parent = nullptr);

    // The key orders of the treatments table offered by the pop-up menu.
    static constexpr const char* ToothOrder = "NFTR;DENTE;DATA";
    static constexpr const char* DateOrder = "NFTR";

    // A descaling command: one row posted for the current patient; engine errors are reported through
    // the treatments source. False when nothing was recorded.
    bool descale(Descaling kind);
    // Appends a whole-arch row for the current patient and leaves it being inserted (see ArchTreatment.h).
    bool appendArchTreatment();

protected:
    // The grid's width changed: its columns are fitted again.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The two orders: the table's key order changes, the current row stays, the checks follow.
    void orderByTooth();
    void orderByDate();
    // A click into a cell: in the column of RECEBIDO the procedure codes are read again, so that codes
    // added meanwhile (also by other programs) are offered.
    void refreshProceduresAt(int column);
    // The columns as wide as their titles and the patient's rows ask, within the grid's width.
    void fitColumns();

    data::DataModule& m_data;
    controls::DataSource* m_treatments;
    controls::DBMemo* m_treatmentMemo = nullptr; // TRATAMENTO of the current row, hint "Tratamento"
    controls::DBGrid* m_treatmentsGrid = nullptr;
    QMenu* m_gridMenu = nullptr;
    QAction* m_toothOrderAction = nullptr;        // "Ordenar por &Dentes", Ctrl+D
    QAction* m_dateOrderAction = nullptr;         // "Ordenar por D&ata ", Ctrl+A, checked at start
    QMenu* m_descalingMenu = nullptr;             // "Destartarização"
    QAction* m_upperDescalingAction = nullptr;    // "Dentição Superior"
    QAction* m_lowerDescalingAction = nullptr;    // "Dentição Inferior"
    QAction* m_completeDescalingAction = nullptr; // "Completa"
};

} // namespace app::pages
