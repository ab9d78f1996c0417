// Page 5 of the patient file, "Tratamentos": the treatment text memo and the treatments grid with its orders and descaling.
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
    TreatmentsPage(data::DataModule& data, controls::DataSource* patientSource,
                   controls::DataSource* treatmentsSource, QWidget* parent = nullptr);

    // The key orders of the treatments table offered by the pop-up menu.
    static constexpr const char* ToothOrder = "NFTR;DENTE;DATA";
    static constexpr const char* DateOrder = "NFTR";

    controls::DBMemo* DBMemo1 = nullptr; // TRATAMENTO of the current row, hint "Tratamento"
    controls::DBGrid* DBGrid1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* OrdenarporDentes1 = nullptr; // "Ordenar por &Dentes", Ctrl+D
    QAction* OrdenarporData1 = nullptr;   // "Ordenar por D&ata ", Ctrl+A, checked at start
    QMenu* Destartarizacao1 = nullptr;    // "Destartarização"
    QAction* DentioSuperior1 = nullptr;   // "Dentição Superior"
    QAction* DentioInferior1 = nullptr;   // "Dentição Inferior"
    QAction* Completa1 = nullptr;         // "Completa"

    // The two orders: the table's key order changes, the current row stays, the checks follow.
    void OrdenarporDentes1Click();
    void OrdenarporData1Click();
    // A descaling command: one row posted for the current patient; engine errors are reported through
    // the treatments source. False when nothing was recorded.
    bool Descale(Descaling kind);
    // A click into a cell: in the column of RECEBIDO the procedure codes are read again, so that codes
    // added meanwhile (also by other programs) are offered.
    void DBGrid1CellClick(int column);
    // Appends a whole-arch row for the current patient and leaves it being inserted (see ArchTreatment.h).
    bool AppendArchTreatment();

private:
    data::DataModule& m_data;
    controls::DataSource* m_treatments;
};

} // namespace app::pages
