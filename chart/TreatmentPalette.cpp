// The treatment palette's commands: each changes the palette state and the top-view pointer only.
#include "chart/TreatmentPalette.h"

#include "chart/ChartTypes.h"

namespace chart {

TreatmentPalette::TreatmentPalette(QObject* parent) : QObject(parent)
{
}

void TreatmentPalette::checkTop(TopItem item)
{
    // Clearing every item before checking one keeps exactly one top item checked.
    m_topChecked.fill(false);
    m_topChecked[item] = true;
}

void TreatmentPalette::setPointer(int pointer)
{
    m_pointer = pointer;
}

TreatmentPalette::TopItem TreatmentPalette::checkedTopItem() const
{
    for (int i = 0; i < TopItems; ++i)
        if (m_topChecked[i])
            return TopItem(i);
    // Reached only when no item is checked; Restoration is reported then.
    return Restoration;
}

std::optional<int> TreatmentPalette::checkedCanalCode() const
{
    std::optional<int> code;
    // The loop keeps overwriting the code, so the last checked item in menu order wins; the code
    // is the item plus one, so item 2 gives code 3.
    for (int i = 0; i < 5; ++i)
        if (m_canalChecked[i])
            code = i + 1;
    return code;
}

void TreatmentPalette::chooseClass(int classIndex)
{
    // An index outside 0..4 is ignored and emits nothing.
    if (classIndex < 0 || classIndex > 4)
        return;
    m_classChecked.fill(false);
    m_classChecked[classIndex] = true;
    m_colour = colour::Black;
    checkTop(Restoration);
    restoreSizePointer();
    // Classes use kind indexes 0..4 and canals 5..9, so both share one number space.
    m_kindIndex = classIndex;
    emit changed();
}

void TreatmentPalette::chooseExtraction()
{
    checkTop(Extraction);
    m_colour = colour::Lime;
    restoreSizePointer();
    emit changed();
}

void TreatmentPalette::chooseProsthesis()
{
    checkTop(Prosthesis);
    m_colour = colour::Silver;
    restoreSizePointer();
    emit changed();
}

void TreatmentPalette::chooseOneTooth()
{
    checkTop(Prosthesis);
    m_colour = colour::Silver;
    restoreSizePointer();
    m_oneToothChecked = true;
    emit changed();
}

void TreatmentPalette::chooseArch(Arch arch)
{
    // chooseOneTooth has already emitted changed(), so listeners of archRequested see the
    // prosthesis state in place.
    chooseOneTooth();
    emit archRequested(arch);
}

void TreatmentPalette::chooseCanal(int canalItem)
{
    if (canalItem < 0 || canalItem > 4)
        return;
    m_canalChecked.fill(false);
    m_canalChecked[canalItem] = true;
    // Item 0 gives canalPointer(1). The size menu and Normal stay disabled while a canal pointer
    // shows, until restoreSizePointer enables the menu again.
    setPointer(canalPointer(canalItem + 1));
    checkTop(Endodontics);
    m_colour = colour::White;
    m_kindIndex = canalItem + 5;
    m_sizeMenuEnabled = false;
    m_normalEnabled = false;
    emit changed();
}

void TreatmentPalette::choosePurple()
{
    checkTop(Other);
    m_colour = colour::Purple;
    restoreSizePointer();
    emit changed();
}

void TreatmentPalette::chooseSize(int size)
{
    // The size minus one indexes m_sizeEnabled, so sizes outside 1..PointerSizes are ignored.
    if (size < 1 || size > PointerSizes)
        return;
    m_sizeEnabled.fill(true);
    setPointer(sizePointer(size));
    m_radius = radiusOfSize(size);
    // Only the chosen size is disabled: chooseSize(4) disables entry 3, and restoreSizePointer
    // later reads that entry back as the current size.
    m_sizeEnabled[size - 1] = false;
    m_normalEnabled = size != NormalPointerSize;
    emit changed();
}

void TreatmentPalette::chooseNormal()
{
    m_normalEnabled = false;
    setPointer(sizePointer(NormalPointerSize));
    m_radius = radiusOfSize(NormalPointerSize);
    m_sizeEnabled.fill(true);
    m_sizeEnabled[NormalPointerSize - 1] = false;
    emit changed();
}

void TreatmentPalette::restoreSizePointer()
{
    // The disabled size item is how the palette remembers the size; the size itself is not changed.
    m_normalEnabled = true;
    // If no entry is disabled, the pointer is left as it was and Normal stays enabled.
    for (int size = 1; size <= PointerSizes; ++size) {
        if (!m_sizeEnabled[size - 1]) {
            setPointer(sizePointer(size));
            if (size == NormalPointerSize)
                m_normalEnabled = false;
            break;
        }
    }
    m_sizeMenuEnabled = true;
    emit changed();
}

void TreatmentPalette::restoreCanalPointer()
{
    // Nothing changes, and nothing is emitted, unless Endodontics is checked and some canal item
    // is checked.
    if (!m_topChecked[Endodontics])
        return;
    if (const auto code = checkedCanalCode()) {
        setPointer(canalPointer(*code));
        emit changed();
    }
}

void TreatmentPalette::setPointerSize(int size)
{
    if (size < 1 || size > PointerSizes)
        return;
    // Only the radius changes; the size items and the pointer stay as they are.
    m_radius = radiusOfSize(size);
    emit changed();
}

void TreatmentPalette::showPointer(int pointer)
{
    // setPointer emits nothing itself, so this call emits changed() for it.
    setPointer(pointer);
    emit changed();
}

void TreatmentPalette::setCurrentView(int view)
{
    m_currentView = view;
}

} // namespace chart
