// The error of a backup or restore that did not happen.
#pragma once

#include "engine/EngineError.h"

namespace tools {

// The backup or restore did not happen; the message says why, and nothing was left half-made.
class BackupFailed : public engine::EngineError {
public:
    using engine::EngineError::EngineError;
};

} // namespace tools
