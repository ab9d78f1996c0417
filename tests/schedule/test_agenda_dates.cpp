// Tests of the agenda on the day's appointments as the sibling product stores their date: every form
// the engine reads as that day at 00:00 is listed, on either database.
#include "schedule/Agenda.h"

#include "engine/Connection.h"
#include "tests/schedule/ScheduleFixture.h"
#include "tests/support/WidgetLookup.h"

#include <QLineEdit>
#include <QListWidget>

using namespace Qt::StringLiterals;
using schedule::Agenda;

// Each row plants one appointment for the only doctor at 10:00, with its date column written as
// the row gives it. The test then opens the agenda, types the doctor's password, and counts what
// the list shows.
class AgendaDatesTest : public QObject {
    Q_OBJECT
private slots:
    // Portuguese (Portugal) is the default locale, so any date or text the agenda formats comes
    // out in one fixed form whatever the machine's settings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal)); }

    // The first six rows are midnight of 12/12/2026 in different spellings and must be listed. The
    // last four differ by the hour, by one second or by the day, and must not be.
    void everyStoredFormOfTheDay_data()
    {
        QTest::addColumn<QString>("stored"); // the appointment's data, as written by the other program
        QTest::addColumn<bool>("listed");
        QTest::newRow("date alone") << u"2026-12-12"_s << true;
        QTest::newRow("to the minute") << u"2026-12-12 00:00"_s << true;
        QTest::newRow("to the second") << u"2026-12-12 00:00:00"_s << true;
        QTest::newRow("with milliseconds") << u"2026-12-12 00:00:00.000"_s << true;
        QTest::newRow("with a T") << u"2026-12-12T00:00:00"_s << true;
        QTest::newRow("with a T and milliseconds") << u"2026-12-12T00:00:00.000"_s << true;
        QTest::newRow("another hour") << u"2026-12-12 10:00:00"_s << false;
        QTest::newRow("a second past") << u"2026-12-12 00:00:01"_s << false;
        QTest::newRow("the day before") << u"2026-12-11"_s << false;
        QTest::newRow("the day after") << u"2026-12-13 00:00:00.000"_s << false;
    }
    void everyStoredFormOfTheDay()
    {
        QFETCH(QString, stored);
        QFETCH(bool, listed);
        ScheduleFixture f; // today is 12/12/2026
        const int doctor = f.db.addDoctor(u"Dra. Ana"_s, u"abc"_s);
        f.db.addProcedure(u"CON"_s, u"Consulta"_s);
        // The date string is spliced into the SQL text rather than bound, so the column holds
        // exactly the characters of the row. Only the doctor's id goes through the :d placeholder.
        f.db.connection().execute(u"insert into agenda (codmedico, data, hora, nomeag, codexame) "
                                  u"values (:d, '"_s
                                      + stored + u"', '10:00', 'Ana Costa', 'CON')"_s,
                                  {doctor});
        // The data module starts only after the row is inserted, so the agenda built on it next
        // finds the appointment already stored.
        f.startDataModule();
        Agenda agenda(*f.dm, [] {});
        agenda.show();
        auto* password = widget<QLineEdit>(&agenda, u"passwordEdit"_s);
        // The list is read only after the password abc and Return, once the doctor is accepted.
        QTest::keyClicks(password, u"abc"_s);
        QTest::keyClick(password, Qt::Key_Return);
        auto* list = widget<QListWidget>(&agenda, u"appointmentsList"_s);
        QCOMPARE(list->count(), listed ? 1 : 0);
        if (listed)
            QCOMPARE(list->item(0)->text(), u"[ 10:00 ] Ana Costa - Consulta"_s);
        // No dialog of any kind may come up, whether the date is listed or left out.
        QVERIFY(f.dialogs.calls.isEmpty());
    }
};

QTEST_MAIN(AgendaDatesTest)
#include "test_agenda_dates.moc"
