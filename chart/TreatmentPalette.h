// The treatment palette's state machine: colour, kind, pointer size, checks, enabled items, pointer.
#pragma once

#include "chart/ChartTypes.h"

#include <QObject>
#include <array>
#include <optional>

namespace chart {

// The state behind the pop-up menu of the four treatment charts, kept for the whole run.
// Commands change the state and announce it with changed(); menus and pictures follow it.
// The pointer size lives here and is shared with the findings palette.
class TreatmentPalette : public QObject {
    Q_OBJECT
public:
    // The five top items, exactly one of which is checked.
    enum TopItem { Restoration, Extraction, Prosthesis, Endodontics, Other, TopItems };

    explicit TreatmentPalette(QObject* parent = nullptr);

    // Commands of the menu items.
    void chooseClass(int classIndex); // "Classe I" … "Classe V": 0..4
    void chooseExtraction();          // "Limão      -  Exodontia"
    void chooseProsthesis();          // "Cinza       -  Prótese"
    void chooseOneTooth();            // "1 Dente"
    void chooseArch(Arch arch);       // "Superior" / "Inferior": as "1 Dente", then archRequested
    void chooseCanal(int canalItem);  // "1 Canal" … "Pulpotomia": 0..4
    void choosePurple();              // ".......         -  Rôxo"
    void chooseSize(int size);        // "Tamanho 1" … "Tamanho 9"
    void chooseNormal();              // "Normal"

    // Shows the size pointer of the size whose item is disabled, after a colour choice.
    void restoreSizePointer();
    // Shows the canal pointer of the checked canal item when "Endodontia" is checked.
    void restoreCanalPointer();
    // Sets the pointer size without touching the items or the pointer (window creation).
    void setPointerSize(int size);
    // Shows a pointer shape over the top-view picture (its creation shows the normal one).
    void showPointer(int pointer);
    void setCurrentView(int view);

    // Reads.
    qint32 colour() const { return m_colour; }
    int kindIndex() const { return m_kindIndex; }
    int pointerSize() const { return m_radius - 2; }
    int radius() const { return m_radius; }
    int pointer() const { return m_pointer; } // the pointer shape shown over the top-view picture
    int currentView() const { return m_currentView; }
    TopItem checkedTopItem() const;
    bool isTopChecked(TopItem item) const { return m_topChecked[item]; }
    bool isEndodonticsChecked() const { return m_topChecked[Endodontics]; }
    bool isClassChecked(int classIndex) const { return m_classChecked.at(classIndex); }
    bool isCanalChecked(int canalItem) const { return m_canalChecked.at(canalItem); }
    // The canal code 1..5 of the checked canal item, the last one in menu order; none when none.
    std::optional<int> checkedCanalCode() const;
    bool isOneToothChecked() const { return m_oneToothChecked; }
    bool isSizeEnabled(int size) const { return m_sizeEnabled.at(size - 1); }
    bool isNormalEnabled() const { return m_normalEnabled; }
    bool isSizeMenuEnabled() const { return m_sizeMenuEnabled; }

signals:
    void changed();
    // An arch prosthesis was asked for; it acts on the current view.
    void archRequested(chart::Arch arch);

private:
    void checkTop(TopItem item);
    void setPointer(int pointer);

    qint32 m_colour = 0;
    int m_kindIndex = 0;
    int m_radius = 5;
    int m_pointer = 3;
    int m_currentView = 0;
    std::array<bool, TopItems> m_topChecked{true, false, false, false, false};
    std::array<bool, 5> m_classChecked{true, false, false, false, false};
    std::array<bool, 5> m_canalChecked{};
    bool m_oneToothChecked = false;
    std::array<bool, 9> m_sizeEnabled{true, true, false, true, true, true, true, true, true};
    bool m_normalEnabled = false;
    bool m_sizeMenuEnabled = true;
};

} // namespace chart
