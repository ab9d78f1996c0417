#pragma once

#include "platform/Clock.h"

namespace platform {

// The machine's local time.
class SystemClock final : public Clock {
public:
    QDateTime now() const override;
    QDate today() const override;
};

} // namespace platform
