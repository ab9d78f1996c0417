// What a copy into a practice finds in its target before it writes: a target holding data is refused, a
// copy left half-way is resumed or emptied as the user asks. Shared by the tools that fill a practice.
#pragma once

#include "data/CopyInProgress.h"
#include "engine/EngineError.h"

#include <functional>

namespace engine {
class Connection;
}

namespace tools {

// The target was refused before anything was written to it.
class TargetRefused : public engine::EngineError {
public:
    using engine::EngineError::EngineError;
};

enum class TargetMode {
    Empty,   // the target must hold no rows
    Resume,  // a copy left half-way goes on from the tables it finished
    Replace, // a copy left half-way is emptied, after the user confirms, and made again
};

struct TargetChoice {
    TargetMode mode = TargetMode::Empty;
    // The command that runs the copy, with {mode} where --resume or --replace go: "klv-migrate {mode} A B".
    QString command;
    // Asked before a replace empties the target, with the tables and their rows; false keeps it as it is.
    std::function<bool(const QString& question)> confirm;
};

// Readies target for a copy as chosen and returns the tables a resumed copy keeps (empty otherwise).
// Throws TargetRefused, with nothing written, for a target with data that no copy left half-way, for a
// half-way copy without --resume or --replace, and for a replace not confirmed. A replace drops every
// table of the target.
QMap<QString, data::TableDone> prepareTarget(engine::Connection& target, const TargetChoice& choice);

} // namespace tools
