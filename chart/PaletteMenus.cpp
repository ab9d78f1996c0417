// Builds the two palette menus and keeps their checks and enabled items in step with the state.
#include "chart/PaletteMenus.h"

#include "chart/ChartTypes.h"
#include "chart/FindingsPalette.h"
#include "chart/TreatmentPalette.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <functional>

using namespace Qt::StringLiterals;

namespace chart {

// Builds the pop-up menus of the treatment and findings palettes and keeps their checks and
// enabled states in step with the palette. Each item runs a palette command and then the menu's
// sync. Sync is also connected to the palette's changed signal, so the menu follows changes made
// elsewhere. Sync reads the action lists and pointers filled by the constructor by index
// (m_classes[i], m_sizes[size − 1], m_colours by FindingsPalette::Item). So items must be appended
// in that order, and the first sync may run only after all of them exist.
QString sizeCaption(int size)
{
    // Any other size gives its number, e.g. size 5 gives "Tamanho 5"; the normal size's caption
    // ends in a space, and findItem must use that exact text.
    return size == NormalPointerSize ? u"Tamanho 3 (N) "_s : u"Tamanho %1"_s.arg(size);
}

QString sizeItemHint(int size)
{
    return size == NormalPointerSize ? u"Tamanho Normal para o Ponteiro de Dentes"_s
                                     : u"%1 ºTamanho para o Ponteiro de Dentes"_s.arg(size);
}

namespace {

void setHint(QAction* action, const QString& hint)
{
    action->setStatusTip(hint);
    // With no hint the tool tip repeats the caption, while the status tip stays empty.
    action->setToolTip(hint.isEmpty() ? action->text() : hint);
}

// A checkable item whose command runs on choosing it; the menu's sync puts the check right after.
QAction* addItem(QMenu* menu, const QString& caption, const QString& hint, std::function<void()> command,
                 std::function<void()> sync, bool checkable = true)
{
    QAction* action = menu->addAction(caption);
    action->setCheckable(checkable);
    setHint(action, hint);
    // The menu is the connection's context, so the lambda dies with the menu. Sync runs right
    // after the command, so the checks are right even when the command emits no changed signal.
    QObject::connect(action, &QAction::triggered, menu, [command = std::move(command), sync = std::move(sync)] {
        command();
        sync();
    });
    return action;
}

QMenu* addSubmenu(QMenu* menu, const QString& caption, const QString& hint, bool checkable)
{
    QMenu* sub = menu->addMenu(caption);
    // The submenu's own action is made checkable so that sync can show which top item is chosen.
    sub->menuAction()->setCheckable(checkable);
    sub->setToolTipsVisible(true);
    setHint(sub->menuAction(), hint);
    return sub;
}

QAction* findItem(const QMenu* menu, const QString& caption)
{
    // The search goes depth first in menu order, and the first action whose text matches wins. A
    // submenu's own caption is compared before its items.
    for (QAction* action : menu->actions()) {
        if (action->text() == caption)
            return action;
        if (action->menu())
            if (QAction* inner = findItem(action->menu(), caption))
                return inner;
    }
    return nullptr;
}

} // namespace

// ---- treatment palette --------------------------------------------------------------------

TreatmentPaletteMenu::TreatmentPaletteMenu(TreatmentPalette& palette, QWidget* parent)
    : QMenu(parent), m_palette(palette)
{
    setToolTipsVisible(true);
    auto sync = [this] { this->sync(); };
    // Every item lambda holds this reference, so the palette must outlive the menu.
    auto& p = m_palette;

    m_restorationMenu = addSubmenu(this, u"Preto       -  Restaurar"_s, u"Selecione para Dente Cariado"_s, true);
    static const char16_t* const classes[] = {u"Classe I", u"Classe II", u"Classe III", u"Classe IV", u"Classe V"};
    // The index i passed to chooseClass is also the position in m_classes that sync checks with
    // isClassChecked(i).
    for (int i = 0; i < 5; ++i)
        m_classes.append(addItem(
            m_restorationMenu, QString::fromUtf16(classes[i]), {}, [&p, i] { p.chooseClass(i); }, sync));

    m_extractionItem = addItem(
        this, u"Limão      -  Exodontia"_s, u"Selecione para Dente Obturado"_s, [&p] { p.chooseExtraction(); }, sync);

    // Clicking the prosthesis item chooses silver; merely opening its items by resting the pointer
    // on it chooses nothing.
    m_prosthesisMenu = addSubmenu(this, u"Cinza       -  Prótese"_s, u"Selecione para Dente Extraído"_s, true);
    m_oneTooth = addItem(
        m_prosthesisMenu, u"1 Dente"_s, {}, [&p] { p.chooseOneTooth(); }, sync);
    // "Inferior" and "Superior" are not checkable, so sync never sets a check on them.
    addItem(
        m_prosthesisMenu, u"Inferior"_s, {}, [&p] { p.chooseArch(Arch::Lower); }, sync, false);
    addItem(
        m_prosthesisMenu, u"Superior"_s, {}, [&p] { p.chooseArch(Arch::Upper); }, sync, false);

    m_endodonticsMenu = addSubmenu(this, u"Endodontia"_s, {}, true);
    for (int i = 0; i < 5; ++i)
        m_canals.append(addItem(
            m_endodonticsMenu, canalCaption(i), {}, [&p, i] { p.chooseCanal(i); }, sync));

    m_otherItem = addItem(
        this, u".......         -  Rôxo"_s, {}, [&p] { p.choosePurple(); }, sync);
    addSeparator();

    m_sizeMenu = addSubmenu(this, u"Tamanho  Ponteiro"_s, u"Aumenta a dimensão do ponteiro"_s, false);
    // Sizes run from 1 to PointerSizes and are appended in order, so m_sizes[size − 1] is the item
    // of that size.
    for (int size = 1; size <= PointerSizes; ++size)
        m_sizes.append(addItem(
            m_sizeMenu, sizeCaption(size), sizeItemHint(size), [&p, size] { p.chooseSize(size); }, sync, false));
    m_normal = addItem(
        this, u"Normal"_s, u"Dimensão Normal"_s, [&p] { p.chooseNormal(); }, sync, false);

    connect(&m_palette, &TreatmentPalette::changed, this, &TreatmentPaletteMenu::sync);
    // The first sync shows the palette's state before the menu ever opens.
    this->sync();
}

QAction* TreatmentPaletteMenu::item(const QString& caption) const
{
    return findItem(this, caption);
}

// A click on "Cinza - Prótese" (or Enter on it) chooses it; the menu opens its items on its own.
void TreatmentPaletteMenu::mouseReleaseEvent(QMouseEvent* event)
{
    // The base handler still runs afterwards, so the submenu opens or closes as usual.
    if (event->button() == Qt::LeftButton && actionAt(event->position().toPoint()) == m_prosthesisMenu->menuAction())
        chooseProsthesis();
    QMenu::mouseReleaseEvent(event);
}

void TreatmentPaletteMenu::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // The keyboard path mirrors the click: Return, Enter or Space on the prosthesis action chooses
    // it.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)
        && activeAction() == m_prosthesisMenu->menuAction())
        chooseProsthesis();
    QMenu::keyPressEvent(event);
}

void TreatmentPaletteMenu::chooseProsthesis()
{
    m_palette.chooseProsthesis();
    // This choice does not go through addItem, so it needs its own sync.
    sync();
}

void TreatmentPaletteMenu::sync()
{
    const auto& p = m_palette;
    m_restorationMenu->menuAction()->setChecked(p.isTopChecked(TreatmentPalette::Restoration));
    m_extractionItem->setChecked(p.isTopChecked(TreatmentPalette::Extraction));
    m_prosthesisMenu->menuAction()->setChecked(p.isTopChecked(TreatmentPalette::Prosthesis));
    m_endodonticsMenu->menuAction()->setChecked(p.isTopChecked(TreatmentPalette::Endodontics));
    m_otherItem->setChecked(p.isTopChecked(TreatmentPalette::Other));
    for (int i = 0; i < 5; ++i) {
        m_classes[i]->setChecked(p.isClassChecked(i));
        m_canals[i]->setChecked(p.isCanalChecked(i));
    }
    m_oneTooth->setChecked(p.isOneToothChecked());
    // Sizes are never checked, only enabled or disabled.
    for (int size = 1; size <= PointerSizes; ++size)
        m_sizes[size - 1]->setEnabled(p.isSizeEnabled(size));
    m_normal->setEnabled(p.isNormalEnabled());
    m_sizeMenu->menuAction()->setEnabled(p.isSizeMenuEnabled());
}

// ---- findings palette ---------------------------------------------------------------------

FindingsPaletteMenu::FindingsPaletteMenu(FindingsPalette& palette, QWidget* parent) : QMenu(parent), m_palette(palette)
{
    setToolTipsVisible(true);
    auto sync = [this] { this->sync(); };
    auto& p = m_palette;
    using F = FindingsPalette;
    auto colourItem = [&](const QString& caption, const QString& hint, F::Item item) {
        return addItem(
            this, caption, hint, [&p, item] { p.chooseFinding(item); }, sync);
    };

    // The order of the appends to m_colours is the index sync pairs with FindingsPalette::Item.
    // Moving an item, the submenu's action or "1 Dente" changes which check each palette item
    // drives.
    m_colours.append(colourItem(u"Vermelho - Cariado"_s, u"Selecione para Dente Cariado"_s, F::Decayed));
    m_colours.append(colourItem(u"Azul         - Obturado"_s, u"Selecione para Dente Obturado"_s, F::Filled));
    m_colours.append(colourItem(u"Verde       - Extraído"_s, u"Selecione para Dente Extraído"_s, F::Extracted));
    m_colours.append(
        colourItem(u"Amarelo   - Desvitalizado"_s, u"Selecione para Dente Desvitalizado"_s, F::Devitalised));
    // Opening the prosthesis items chooses nothing by itself.
    m_prosthesisMenu = addSubmenu(this, u"Cinza       - Prótese"_s, {}, true);
    m_colours.append(m_prosthesisMenu->menuAction());
    m_colours.append(addItem(
        m_prosthesisMenu, u"1 Dente"_s, {}, [&p] { p.chooseOneTooth(); }, sync));
    m_upperItem = addItem(
        m_prosthesisMenu, u"Superior"_s, {}, [&p] { p.chooseArch(Arch::Upper); }, sync, false);
    m_lowerItem = addItem(
        m_prosthesisMenu, u"Inferior"_s, {}, [&p] { p.chooseArch(Arch::Lower); }, sync, false);
    m_colours.append(colourItem(u"Cyan        - Incluso"_s, u"Selecione para Dente Incluso"_s, F::Impacted));
    addSeparator();

    // This size menu is not kept, so sync never changes its own enabled state.
    QMenu* sizeMenu = addSubmenu(this, u"Tamanho  Ponteiro"_s, u"Aumenta a dimensão do ponteiro"_s, false);
    for (int size = 1; size <= PointerSizes; ++size)
        m_sizes.append(addItem(
            sizeMenu, sizeCaption(size), sizeItemHint(size), [&p, size] { p.chooseSize(size); }, sync, false));
    // This menu's normal size item stays disabled: "Normal" is the way back to the normal size.
    m_sizes[NormalPointerSize - 1]->setEnabled(false);
    m_normal = addItem(
        this, u"Normal"_s, u"Dimensão Normal"_s, [&p] { p.chooseNormal(); }, sync, false);

    connect(&m_palette, &FindingsPalette::changed, this, &FindingsPaletteMenu::sync);
    this->sync();
}

QAction* FindingsPaletteMenu::item(const QString& caption) const
{
    return findItem(this, caption);
}

void FindingsPaletteMenu::sync()
{
    // Sync reads Items entries of m_colours, so the constructor must have appended at least that
    // many.
    for (int i = 0; i < FindingsPalette::Items; ++i)
        m_colours[i]->setChecked(m_palette.isChecked(FindingsPalette::Item(i)));
    // Both arch items follow one flag, which the milk first-consultation window sets back to true
    // when it is hidden.
    m_upperItem->setEnabled(m_palette.areArchItemsEnabled());
    m_lowerItem->setEnabled(m_palette.areArchItemsEnabled());
    m_normal->setEnabled(m_palette.isNormalEnabled());
}

} // namespace chart
