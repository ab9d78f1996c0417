/*
 * Keeps a stored moment that changes only through setNow, advance and advanceDays, starting by
 * default at 2000-01-01 00:00.
 */
#include "platform/FakeClock.h"

namespace platform {

FakeClock::FakeClock() : m_now(QDate(2000, 1, 1), QTime(0, 0))
{
}

FakeClock::FakeClock(const QDateTime& start) : m_now(start)
{
}

QDateTime FakeClock::now() const
{
    return m_now;
}

void FakeClock::setNow(const QDateTime& moment)
{
    m_now = moment;
}

void FakeClock::advance(std::chrono::milliseconds step)
{
    // Adds elapsed milliseconds, unlike advanceDays, which moves by calendar days.
    m_now = m_now.addMSecs(step.count());
}

void FakeClock::advanceDays(qint64 days)
{
    m_now = m_now.addDays(days);
}

} // namespace platform
