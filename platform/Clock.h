#pragma once

#include <QDate>
#include <QDateTime>

namespace platform {

// Source of the current date and time; code asks a Clock instead of QDateTime directly
// so tests can fix the moment.
class Clock {
public:
    Clock() = default;
    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;
    virtual ~Clock();

    virtual QDateTime now() const = 0;
    virtual QDate today() const;
};

} // namespace platform
