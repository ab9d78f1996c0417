// Dates as fields write them: the regional short format with a four-digit year, written without Qt's
// formatter where the format allows; the text must be Qt's, in every locale and when the locale changes.
#include "engine/Field.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class RegionalDatesTest : public QObject {
    Q_OBJECT
private slots:
    void sameTextAsQt_data()
    {
        QTest::addColumn<QLocale>("locale");
        for (const QLocale& locale :
             {QLocale(QLocale::Portuguese, QLocale::Portugal), QLocale(QLocale::Portuguese, QLocale::Brazil),
              QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany),
              QLocale(QLocale::Japanese, QLocale::Japan), QLocale(QLocale::Arabic, QLocale::Egypt),
              QLocale(QLocale::Persian, QLocale::Iran), QLocale(QLocale::Hungarian, QLocale::Hungary),
              QLocale(QLocale::Bulgarian, QLocale::Bulgaria), QLocale::c()})
            QTest::newRow(qPrintable(locale.name())) << locale;
    }
    void sameTextAsQt()
    {
        QFETCH(QLocale, locale);
        QLocale::setDefault(locale);
        QString format = locale.dateFormat(QLocale::ShortFormat);
        if (!format.contains(u"yyyy"_s))
            format.replace(u"yy"_s, u"yyyy"_s);
        for (const QDate& date :
             {QDate(1955, 2, 14), QDate(2020, 12, 31), QDate(1, 1, 1), QDate(5, 6, 7), QDate(99, 10, 9),
              QDate(999, 1, 30), QDate(9999, 12, 31), QDate(10000, 1, 1), QDate(-44, 3, 15), QDate()})
            QCOMPARE(engine::regionalDateText(date), locale.toString(date, format));
    }

    // The format follows the default locale when it changes.
    void followsTheLocale()
    {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal));
        QCOMPARE(engine::regionalDateText(QDate(2026, 3, 4)), u"04/03/2026"_s);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(engine::regionalDateText(QDate(2026, 3, 4)), u"3/4/2026"_s);
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(engine::regionalDateText(QDate(2026, 3, 4)), u"04.03.2026"_s);
    }
};

QTEST_GUILESS_MAIN(RegionalDatesTest)

#include "test_regional_dates.moc"
