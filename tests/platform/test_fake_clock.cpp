/*
 * Checks that the test clock holds a fixed time until it is moved. It moves by exact durations in
 * either direction and can be set outright. Moving by days keeps the wall-clock time, while moving
 * by hours does not.
 */
#include "platform/FakeClock.h"

#include <QTimeZone>
#include <QtTest>

using namespace std::chrono_literals;

class FakeClockTest : public QObject {
    Q_OBJECT

private slots:
    void standsStillUntilMoved()
    {
        platform::FakeClock clock;
        const QDateTime start = clock.now();
        QVERIFY(start.isValid());
        QCOMPARE(clock.now(), start);
        QCOMPARE(clock.today(), start.date());
    }

    void movesAsTold()
    {
        platform::FakeClock clock(QDateTime(QDate(2024, 5, 10), QTime(23, 30), Qt::UTC));

        // 90 minutes from 23:30 on 10 May crosses midnight to 01:00 on 11 May, and today() follows
        // the date of now().
        clock.advance(90min);
        QCOMPARE(clock.now(), QDateTime(QDate(2024, 5, 11), QTime(1, 0), Qt::UTC));
        QCOMPARE(clock.today(), QDate(2024, 5, 11));

        // A negative duration moves back: 01:00 minus 2 hours is 23:00 on the previous day.
        clock.advance(-2h);
        QCOMPARE(clock.now(), QDateTime(QDate(2024, 5, 10), QTime(23, 0), Qt::UTC));

        // Sub-second steps are kept: 23:00 plus 1500 ms is 23:00:01.500.
        clock.advance(1500ms);
        QCOMPARE(clock.now().time(), QTime(23, 0, 1, 500));

        clock.setNow(QDateTime(QDate(2030, 1, 1), QTime(8, 0), Qt::UTC));
        QCOMPARE(clock.today(), QDate(2030, 1, 1));
    }

    // A day is a calendar day: across the spring change it is 23 hours, not 24.
    void advanceDaysKeepsTimeOfDayAcrossDaylightSaving()
    {
        const QTimeZone lisbon("Europe/Lisbon");
        // Skipped rather than failed where the system has no zone database.
        if (!lisbon.isValid())
            QSKIP("time zone data not available");
        const QDateTime saturdayNoon(QDate(2024, 3, 30), QTime(12, 0), lisbon);

        platform::FakeClock byDays(saturdayNoon);
        byDays.advanceDays(1);
        QCOMPARE(byDays.now(), QDateTime(QDate(2024, 3, 31), QTime(12, 0), lisbon));

        platform::FakeClock byHours(saturdayNoon);
        // 24 hours from noon on 30 March lands at 13:00, because the clocks in Lisbon move forward
        // that night.
        byHours.advance(24h);
        QCOMPARE(byHours.now(), QDateTime(QDate(2024, 3, 31), QTime(13, 0), lisbon));
    }
};

QTEST_GUILESS_MAIN(FakeClockTest)

#include "test_fake_clock.moc"
