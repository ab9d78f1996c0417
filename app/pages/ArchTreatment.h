// Treatment rows for a whole arch made from the treatments page: the new row and the three descaling commands.
#pragma once

#include <QString>

namespace data {
class DataModule;
}

namespace app::pages {

// The descaling commands of the treatments grid's pop-up menu.
enum class Descaling { Upper, Lower, Complete };

// "DESTARTARIZAÇÃO DENTIÇÃO SUPERIOR", "… INFERIOR" or "DESTARTARIZAÇÃO COMPLETA".
QString descalingText(Descaling kind);

// Appends a treatment row for the current patient (NFTR = NF, DATA = now, CF = 0, CC = 2, honor = 0)
// and leaves it being inserted for the caller to fill and post. False, with nothing appended, when
// there is no current patient (no patient rows, or a new patient not yet saved). Engine errors go on.
bool appendArchTreatment(data::DataModule& data);

// Appends and posts one descaling row. False when there is no current patient. When the post fails the
// row is cancelled, so that no half-made row stays, and the engine's error goes on to the caller.
bool addDescaling(data::DataModule& data, Descaling kind);

} // namespace app::pages
