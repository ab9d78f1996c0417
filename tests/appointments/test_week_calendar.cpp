// The iCalendar file of a doctor's week: escaping, folding at 75 octets, CRLF lines and floating times.
#include "appointments/WeekCalendar.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// Calls the calendar functions directly, without any window.
class TestWeekCalendar : public QObject {
    Q_OBJECT

private slots:
    void escapesText_data();
    void escapesText();
    void foldsAtSeventyFiveOctets_data();
    void foldsAtSeventyFiveOctets();
    void writesOneEventPerAppointment();
};

// A backslash is doubled, and a comma or semicolon gets a backslash before it. LF, CRLF and CR
// each become one \n, so the CRLF in the last row gives a single \n, not two.
void TestWeekCalendar::escapesText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("plain") << u"Ana Costa"_s << u"Ana Costa"_s;
    QTest::newRow("comma and semicolon") << u"Costa, Ana; RX"_s << u"Costa\\, Ana\\; RX"_s;
    QTest::newRow("backslash") << u"C:\\rx"_s << u"C:\\\\rx"_s;
    QTest::newRow("line breaks") << u"um\ndois\r\ntrês\rquatro"_s << u"um\\ndois\\ntrês\\nquatro"_s;
}

void TestWeekCalendar::escapesText()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    QCOMPARE(appointments::escapeCalendarText(text), escaped);
}

// "exactly 75" is 8 + 67 = 75 octets and must not fold, while "76" is 8 + 68 and must. With ç (two
// octets) after a 9-octet prefix, 9 + 2·33 fills exactly 75. With the euro sign (three octets), 8
// + 3·22 = 74, and the next character must move whole to the next line.
void TestWeekCalendar::foldsAtSeventyFiveOctets_data()
{
    QTest::addColumn<QString>("line");
    QTest::newRow("short") << u"SUMMARY:Ana"_s;
    QTest::newRow("exactly 75") << (u"SUMMARY:"_s + QString(67, u'a'));
    QTest::newRow("76") << (u"SUMMARY:"_s + QString(68, u'a'));
    QTest::newRow("long ascii") << (u"DESCRIPTION:"_s + QString(300, u'x'));
    // Two-octet characters straddling every boundary.
    QTest::newRow("accents") << (u"SUMMARY:a"_s + QString(120, u'ç'));
    QTest::newRow("three octets") << (u"SUMMARY:"_s + QString(80, QChar(0x20AC)));
}

// Splits the output at LF and checks that every line but the last ends in CR and every
// continuation starts with a space. It rebuilds the original from the pieces and requires a fold
// exactly when the UTF-8 length is over 75.
void TestWeekCalendar::foldsAtSeventyFiveOctets()
{
    QFETCH(QString, line);
    const QByteArray folded = appointments::foldCalendarLine(line);
    QVERIFY(folded.endsWith("\r\n"));
    const QList<QByteArray> physical = folded.chopped(2).split('\n');
    QByteArray unfolded;
    for (int i = 0; i < physical.size(); ++i) {
        QByteArray part = physical[i];
        if (i + 1 < physical.size()) {
            QVERIFY(part.endsWith('\r'));
            part.chop(1);
        }
        // The 75-octet limit counts the leading space of a continuation line.
        QVERIFY2(part.size() <= 75, part.constData());
        if (i > 0) {
            QVERIFY(part.startsWith(' '));
            part.remove(0, 1);
        }
        // Each physical line is whole UTF-8 on its own.
        QVERIFY(QString::fromUtf8(part).toUtf8() == part
                && !QString::fromUtf8(part).contains(QChar::ReplacementCharacter));
        unfolded += part;
    }
    QCOMPARE(QString::fromUtf8(unfolded), line);
    QCOMPARE(physical.size() > 1, line.toUtf8().size() > 75);
}

// 23:30 plus 60 minutes ends at 00:30 on the 15th, so DTEND must roll over the date. The UID
// combines row 12 with the day. DTSTAMP is in UTC with Z, while DTSTART and DTEND are floating.
// The summary is the escaped name plus the description looked up for C1. The description joins
// doctor, file number and escaped notes with \n.
void TestWeekCalendar::writesOneEventPerAppointment()
{
    appointments::Appointment a;
    a.row = 12;
    a.doctor = 1;
    a.day = QDate(2026, 12, 14);
    a.start = QTime(23, 30);
    a.minutes = 60; // past midnight
    a.name = u"Costa, Ana"_s;
    a.patient = 7;
    a.procedure = u"C1"_s;
    a.notes = u"trazer RX; jejum"_s;
    const QByteArray calendar = appointments::weekCalendar({a}, u"Dr. Rui"_s, {{u"C1"_s, u"Consulta"_s}},
                                                           QDateTime(QDate(2026, 12, 13), QTime(10, 0), Qt::UTC));
    // Every line ends in CRLF; no bare LF.
    QCOMPARE(calendar.count("\n"), calendar.count("\r\n"));
    const QString text = QString::fromUtf8(calendar);
    for (const QString& expected :
         {u"BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"_s, u"BEGIN:VEVENT\r\n"_s, u"UID:klv-agenda-12-20261214@klv\r\n"_s,
          u"DTSTAMP:20261213T100000Z\r\n"_s, u"DTSTART:20261214T233000\r\n"_s, u"DTEND:20261215T003000\r\n"_s,
          u"SUMMARY:Costa\\, Ana - Consulta\r\n"_s,
          u"DESCRIPTION:Médico: Dr. Rui\\nFicha: 7\\ntrazer RX\\; jejum\r\n"_s, u"END:VEVENT\r\nEND:VCALENDAR\r\n"_s})
        QVERIFY2(text.contains(expected), qPrintable(expected));
}

QTEST_GUILESS_MAIN(TestWeekCalendar)
#include "test_week_calendar.moc"
