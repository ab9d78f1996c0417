// The question asked when a row being saved was changed meanwhile on another workstation.
#pragma once

#include <QString>

namespace engine {
class Dataset;
class RowChangedElsewhere;
} // namespace engine

namespace data {

// Each field the other workstation changed, by its label, with the value stored there and the one
// typed here: «Nome: ANA SILVA (neste posto: ANA SOUSA)», one per line.
QString changedElsewhereText(const engine::Dataset& dataset, const engine::RowChangedElsewhere& conflict);

} // namespace data
