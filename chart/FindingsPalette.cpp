// The findings palette's commands: colours and checks of its own, sizes through the treatment palette.
#include "chart/FindingsPalette.h"

#include "chart/ChartTypes.h"

namespace chart {

FindingsPalette::FindingsPalette(TreatmentPalette& treatments, QObject* parent)
    : QObject(parent)
    , m_treatments(treatments)
{
}

void FindingsPalette::LimpaMenu()
{
    m_checked.fill(false);
}

void FindingsPalette::chooseFinding(Item item)
{
    qint32 c = 0;
    switch (item) {
    case Vermelho: c = colour::Red; break;
    case Azul: c = colour::Blue; break;
    case Verde: c = colour::Green; break;
    case Amarelo: c = colour::Yellow; break;
    case Cyan: c = colour::Cyan; break;
    case Cinza:
    case UmDente:
        // "Cinza       - Prótese" only opens its items; "1 Dente" has its own command.
        if (item == UmDente)
            chooseOneTooth();
        return;
    case Items:
        return;
    }
    LimpaMenu();
    m_checked[item] = true;
    m_colour = c;
    emit changed();
}

void FindingsPalette::chooseOneTooth()
{
    LimpaMenu();
    m_checked[Cinza] = true;
    m_checked[UmDente] = true;
    m_colour = colour::Silver;
    emit changed();
}

void FindingsPalette::chooseArch(Arch arch)
{
    if (!m_archEnabled)
        return;
    chooseOneTooth();
    emit archRequested(arch);
}

void FindingsPalette::chooseSize(int size)
{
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
    if (m_archEnabled == enabled)
        return;
    m_archEnabled = enabled;
    emit changed();
}

} // namespace chart
