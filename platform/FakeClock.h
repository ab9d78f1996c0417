#pragma once

#include "platform/Clock.h"

#include <chrono>

namespace platform {

// A clock that only moves when told to.
class FakeClock final : public Clock {
public:
    // Starts at 2000-01-01 00:00 local time unless given a moment.
    FakeClock();
    explicit FakeClock(const QDateTime& start);

    QDateTime now() const override;

    void setNow(const QDateTime& moment);
    void advance(std::chrono::milliseconds step);
    // Calendar days, so a day across a daylight-saving change keeps the time of day.
    void advanceDays(qint64 days);

private:
    QDateTime m_now;
};

} // namespace platform
