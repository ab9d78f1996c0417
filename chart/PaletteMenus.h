// The pop-up menus of the two palettes: items with their captions and hints, following the palette state.
#pragma once

#include <QMenu>

namespace chart {

class FindingsPalette;
class TreatmentPalette;

// The menu of the four treatment charts; one menu shared by them, showing the one palette state.
class TreatmentPaletteMenu : public QMenu {
    Q_OBJECT
public:
    TreatmentPaletteMenu(TreatmentPalette& palette, QWidget* parent = nullptr);

    // The item with this caption, submenus included; null when none.
    QAction* item(const QString& caption) const;
    // Sets checks and enabled states from the palette.
    void sync();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void chooseProsthesis();

    TreatmentPalette& m_palette;
    QMenu* m_restorationMenu = nullptr;
    QAction* m_extractionItem = nullptr;
    QMenu* m_prosthesisMenu = nullptr;
    QAction* m_oneTooth = nullptr;
    QMenu* m_endodonticsMenu = nullptr;
    QAction* m_otherItem = nullptr;
    QMenu* m_sizeMenu = nullptr;
    QAction* m_normal = nullptr;
    QList<QAction*> m_classes;
    QList<QAction*> m_canals;
    QList<QAction*> m_sizes;
};

// The menu of the two first-consultation charts.
class FindingsPaletteMenu : public QMenu {
    Q_OBJECT
public:
    FindingsPaletteMenu(FindingsPalette& palette, QWidget* parent = nullptr);

    QAction* item(const QString& caption) const;
    void sync();

private:
    FindingsPalette& m_palette;
    QList<QAction*> m_colours; // by FindingsPalette::Item, Prosthesis being its submenu's action
    QMenu* m_prosthesisMenu = nullptr;
    QAction* m_upperItem = nullptr;
    QAction* m_lowerItem = nullptr;
    QList<QAction*> m_sizes;
    QAction* m_normal = nullptr;
};

// "Tamanho 1" … "Tamanho 9", the third "Tamanho 3 (N) ", and their hints.
QString sizeCaption(int size);
QString sizeItemHint(int size);

} // namespace chart
