// The findings palette's state machine for the two first-consultation charts.
#pragma once

#include "chart/TreatmentPalette.h"

#include <QObject>
#include <array>

namespace chart {

// The state behind the pop-up menu of views 5 and 6. The pointer size is not its own: its size
// items run those of the treatment palette.
class FindingsPalette : public QObject {
    Q_OBJECT
public:
    // The seven items that uncheckAll unchecks.
    enum Item { Decayed, Filled, Extracted, Devitalised, Prosthesis, OneTooth, Impacted, Items };

    explicit FindingsPalette(TreatmentPalette& treatments, QObject* parent = nullptr);

    // Commands of the menu items.
    void chooseFinding(Item item); // the five colour items (not Prosthesis nor OneTooth)
    void chooseOneTooth();         // "1 Dente" under "Cinza       - Prótese"
    void chooseArch(Arch arch);    // "Superior" / "Inferior": as "1 Dente", then archRequested
    void chooseSize(int size);     // "Tamanho 1" … "Tamanho 9"
    void chooseNormal();           // "Normal"
    // Removes the check of the seven items.
    void uncheckAll();
    // "Superior" and "Inferior" are disabled while the view 5 window is open.
    void setArchItemsEnabled(bool enabled);

    // Reads.
    qint32 colour() const { return m_colour; }
    bool isChecked(Item item) const { return m_checked[item]; }
    bool isNormalEnabled() const { return m_normalEnabled; }
    bool areArchItemsEnabled() const { return m_archEnabled; }
    TreatmentPalette& treatments() const { return m_treatments; }

signals:
    void changed();
    // An arch prosthesis was asked for; it acts on view 6.
    void archRequested(chart::Arch arch);

private:
    TreatmentPalette& m_treatments;
    qint32 m_colour = 255;
    std::array<bool, Items> m_checked{true, false, false, false, false, false, false};
    bool m_normalEnabled = false;
    bool m_archEnabled = true;
};

} // namespace chart
