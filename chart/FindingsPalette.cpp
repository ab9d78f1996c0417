// The findings palette's commands: colours and checks of its own, sizes through the treatment palette.
#include "chart/FindingsPalette.h"

#include "chart/ChartTypes.h"

namespace chart {

FindingsPalette::FindingsPalette(TreatmentPalette& treatments, QObject* parent)
    : QObject(parent), m_treatments(treatments)
{
}

void FindingsPalette::uncheckAll()
{
    m_checked.fill(false);
}

// Each of the five colour items checks only itself and sets its colour. Prosthesis changes
// nothing, and OneTooth runs chooseOneTooth.
void FindingsPalette::chooseFinding(Item item)
{
    qint32 c = 0;
    switch (item) {
    case Decayed: c = colour::Red; break;
    case Filled: c = colour::Blue; break;
    case Extracted: c = colour::Green; break;
    case Devitalised: c = colour::Yellow; break;
    case Impacted: c = colour::Cyan; break;
    case Prosthesis:
    case OneTooth:
        // "Cinza       - Prótese" only opens its items; "1 Dente" has its own command.
        if (item == OneTooth)
            chooseOneTooth();
        return;
    case Items: return;
    }
    // Unchecking first leaves exactly one item checked after a colour choice.
    uncheckAll();
    m_checked[item] = true;
    m_colour = c;
    emit changed();
}

void FindingsPalette::chooseOneTooth()
{
    uncheckAll();
    // "1 Dente" checks both itself and its parent item "Prótese".
    m_checked[Prosthesis] = true;
    m_checked[OneTooth] = true;
    m_colour = colour::Silver;
    emit changed();
}

void FindingsPalette::chooseArch(Arch arch)
{
    // While the arch items are disabled, nothing changes and archRequested is not emitted.
    if (!m_archEnabled)
        return;
    chooseOneTooth();
    emit archRequested(arch);
}

void FindingsPalette::chooseSize(int size)
{
    // The size belongs to the treatment palette. Choosing a size enables "Normal", and choosing
    // "Normal" disables it again.
    m_treatments.chooseSize(size);
    m_normalEnabled = true;
    emit changed();
}

void FindingsPalette::chooseNormal()
{
    m_treatments.chooseNormal();
    m_normalEnabled = false;
    emit changed();
}

void FindingsPalette::setArchItemsEnabled(bool enabled)
{
    // Setting the same value again emits no changed signal.
    if (m_archEnabled == enabled)
        return;
    m_archEnabled = enabled;
    emit changed();
}

} // namespace chart
