/*
 * Out-of-line destructor, plus today() taken as the date of now().
 */
#include "platform/Clock.h"

namespace platform {

Clock::~Clock() = default;

QDate Clock::today() const
{
    return now().date();
}

} // namespace platform
