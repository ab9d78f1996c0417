/*
 * Answers Clock with the machine's local date and time, read fresh on each call.
 */
#include "platform/SystemClock.h"

namespace platform {

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

QDate SystemClock::today() const
{
    return QDate::currentDate();
}

} // namespace platform
