// The SQLite backend reads stored dates with a parser of its own forms: every text must read as Qt's
// parser read it, form by form, in zones with summer time (moments that do not exist or exist twice),
// and a date field keeps its date whatever the zone makes of its midnight.
#include "engine/sqlite/SqliteValues.h"

#include <QTimeZone>
#include <QtTest>

#include <ctime>

using namespace Qt::StringLiterals;
using engine::FieldType;

namespace {

// How stored text was read before the parser of the stored forms: each form tried by Qt's parser.
QDateTime readByQt(const QString& text)
{
    for (const QString& format : {u"yyyy-MM-dd HH:mm:ss.zzz"_s, u"yyyy-MM-dd HH:mm:ss"_s, u"yyyy-MM-ddTHH:mm:ss.zzz"_s,
                                  u"yyyy-MM-ddTHH:mm:ss"_s, u"yyyy-MM-dd HH:mm"_s, u"yyyy-MM-dd"_s}) {
        const QDateTime value = QDateTime::fromString(text, format);
        if (value.isValid())
            return value;
    }
    return QDateTime();
}

QDateTime decodedDateTime(const QString& text)
{
    return engine::sqliteDecode(QVariant(text), FieldType::DateTime).toDateTime();
}

// The same moment, the same zone and the same wall-clock reading; or both invalid.
bool same(const QDateTime& a, const QDateTime& b)
{
    if (a.isValid() != b.isValid())
        return false;
    return !a.isValid()
           || (a == b && a.timeSpec() == b.timeSpec() && a.date() == b.date() && a.time() == b.time()
               && a.offsetFromUtc() == b.offsetFromUtc());
}

// The local zone of the process for the length of a test.
class LocalZone {
public:
    explicit LocalZone(const QByteArray& zone) : m_before(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~LocalZone()
    {
        if (m_had)
            qputenv("TZ", m_before);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_before;
    bool m_had;
};

// Every form a wall-clock reading can be stored in.
QStringList storedForms(const QDate& date, const QTime& time)
{
    const QString day = date.toString(u"yyyy-MM-dd"_s);
    return {day + time.toString(u" HH:mm:ss.zzz"_s),   day + time.toString(u" HH:mm:ss"_s),
            day + time.toString(u"'T'HH:mm:ss.zzz"_s), day + time.toString(u"'T'HH:mm:ss"_s),
            day + time.toString(u" HH:mm"_s),          day};
}

const QByteArray zones[] = {"UTC", "Europe/Lisbon", "America/Sao_Paulo", "Australia/Lord_Howe"};

} // namespace

class SqliteDatesTest : public QObject {
    Q_OBJECT
private slots:
    void readsAsQtDid_data()
    {
        QTest::addColumn<QString>("text");
        const char* texts[] = {
            // the forms written by this engine and by others
            "2020-01-05 10:20:30.456",
            "2020-01-05 10:20:30",
            "2020-01-05T10:20:30.456",
            "2020-01-05T10:20:30",
            "2020-01-05 10:20",
            "2020-01-05",
            "1899-12-30 00:00:00.000",
            "0001-01-01",
            "9999-12-31 23:59:59.999",
            "2020-02-29",
            "1970-01-01 00:00:00.000",
            "1969-12-31 23:59:59.999",
            "2038-01-19 03:14:08.000",
            // digits that make no date or time
            "2021-02-29",
            "2020-02-30",
            "2020-13-01",
            "2020-00-10",
            "2020-01-00",
            "0000-01-01",
            "2020-01-05 24:00:00",
            "2020-01-05 23:60",
            "2020-01-05 23:59:60",
            "2020-01-05 23:59:59.1000",
            // other lengths and separators
            "2020-1-5",
            "2020-01-5",
            "20-01-05",
            "02020-01-05",
            "2020-01-05 1:02:03",
            "2020-01-05 10:2:03",
            "2020-01-05  10:20:30",
            " 2020-01-05",
            "2020-01-05 ",
            "2020-01-05T10:20",
            "2020-01-05 10:20:30.5",
            "2020-01-05 10:20:30.45",
            "2020-01-05 10:20:30.4567",
            "2020-01-05 10:20:30,456",
            "2020/01/05",
            "2020.01.05",
            "20200105",
            "2020-01-05Z",
            "2020-01-05 10:20:30Z",
            "2020-01-05T10:20:30+01:00",
            "2020-01-05 10:20:30.456 ",
            "2020-01-05x10:20:30",
            "2020-01-05 10-20-30",
            "+2020-01-05",
            "-2020-01-05",
            "2020-01-05t10:20:30",
            "2020-01-05 10:20:30.",
            "2020-01-05 10:20:",
            "2020-01-05 10:",
            // not a date at all
            "",
            " ",
            "abcd-ef-gh",
            "2020",
            "2020-01",
            "hoje",
            "１９９９-０１-０５",
            "2020‐01‐05",
        };
        for (const char* text : texts)
            QTest::newRow(text) << QString::fromUtf8(text);
    }
    void readsAsQtDid()
    {
        QFETCH(QString, text);
        for (const QByteArray& zone : zones) {
            const LocalZone local(zone);
            const QDateTime expected = readByQt(text);
            const QDateTime read = decodedDateTime(text);
            QVERIFY2(same(read, expected), qPrintable(u"%1 in %2: %3 read, %4 expected"_s.arg(
                                               text, QString::fromLatin1(zone), read.toString(Qt::ISODateWithMs),
                                               expected.toString(Qt::ISODateWithMs))));
            if (expected.isValid())
                QCOMPARE(engine::sqliteDecode(QVariant(text), FieldType::Date).toDate(), expected.date());
        }
    }

    // Moments spread over two centuries, at varied times of day, in every form; and every ten minutes
    // for three hours either side of each change of summer time, where a reading may not exist or
    // may exist twice.
    void readsMomentsAsQtDid()
    {
        for (const QByteArray& zone : zones) {
            const LocalZone local(zone);
            QList<QDateTime> readings; // wall-clock readings, held as UTC so that no zone moves them
            int step = 0;
            for (QDate day(1901, 1, 1); day.year() < 2040; day = day.addDays(13), ++step)
                readings.append(
                    QDateTime(day, QTime(step * 7 % 24, step * 11 % 60, step * 13 % 60, step * 97 % 1000), Qt::UTC));
            const QTimeZone timeZone(zone);
            const auto transitions = timeZone.transitions(QDateTime(QDate(1901, 1, 1), QTime(0, 0), Qt::UTC),
                                                          QDateTime(QDate(2040, 1, 1), QTime(0, 0), Qt::UTC));
            for (const QTimeZone::OffsetData& transition : transitions) {
                const QDateTime wallAfter = transition.atUtc.addSecs(transition.offsetFromUtc);
                for (int minutes = -180; minutes <= 180; minutes += 10)
                    readings.append(QDateTime(wallAfter.date(), wallAfter.time(), Qt::UTC).addSecs(minutes * 60));
            }
            int gaps = 0;
            for (const QDateTime& reading : std::as_const(readings)) {
                for (const QString& text : storedForms(reading.date(), reading.time())) {
                    const QDateTime expected = readByQt(text);
                    const QDateTime read = decodedDateTime(text);
                    if (!same(read, expected))
                        QFAIL(qPrintable(u"%1 in %2: %3 read, %4 expected"_s.arg(
                            text, QString::fromLatin1(zone), read.toString(Qt::ISODateWithMs),
                            expected.toString(Qt::ISODateWithMs))));
                    // A date field holds the date written, also when the zone skips its midnight.
                    QCOMPARE(engine::sqliteDecode(QVariant(text), FieldType::Date).toDate(), reading.date());
                    gaps += !expected.isValid();
                }
            }
            // The zones with summer time did put readings in the hour that is skipped.
            QCOMPARE(gaps > 0, !transitions.isEmpty());
        }
    }

    // A midnight the zone skips (São Paulo, 4 November 2018) has no moment, but its date stays.
    void dateOfASkippedMidnight()
    {
        const LocalZone local("America/Sao_Paulo");
        QVERIFY(!decodedDateTime(u"2018-11-04 00:00:00.000"_s).isValid());
        QCOMPARE(engine::sqliteDecode(QVariant(u"2018-11-04 00:00:00.000"_s), FieldType::Date).toDate(),
                 QDate(2018, 11, 4));
        QCOMPARE(engine::sqliteDecode(QVariant(u"2018-11-04"_s), FieldType::Date).toDate(), QDate(2018, 11, 4));
    }
};

QTEST_GUILESS_MAIN(SqliteDatesTest)

#include "test_sqlite_dates.moc"
