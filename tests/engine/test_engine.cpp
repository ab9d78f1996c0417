// Tests of the database engine: tables, cursor, states and events, links, filters, SQL.
#include "engine/EngineError.h"
#include "engine/Query.h"
#include "engine/Table.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using engine::EngineError;

class EngineTest : public QObject {
    Q_OBJECT
private slots:
    // Makes Portuguese (Portugal) the default locale before any test in the class runs, so every
    // test runs under that one locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal)); }

    void walkInKeyOrder()
    {
        TestDatabase db;
        db.addPatient(u"CARLOS"_s);
        db.addPatient(u"ANA"_s);
        db.addPatient(u"BEATRIZ"_s);
        // The table is opened with no index field names, so the first walk shows the order the
        // table gives by default.
        engine::Table table(db.connection(), u"Table1"_s, u"Klvid"_s);
        table.open();
        QStringList names;
        for (table.first(); !table.eof(); table.next())
            names << table.fieldByName(u"NOME"_s).asString();
        // With no index field names, the three patients come back in the order they were added,
        // not sorted by name.
        QCOMPARE(names, (QStringList{u"CARLOS"_s, u"ANA"_s, u"BEATRIZ"_s}));
        // Setting index field names on an already open table reorders it, so first() then starts
        // from ANA without a reopen.
        table.setIndexFieldNames(u"NOME"_s);
        names.clear();
        for (table.first(); !table.eof(); table.next())
            names << table.fieldByName(u"NOME"_s).asString();
        QCOMPARE(names, (QStringList{u"ANA"_s, u"BEATRIZ"_s, u"CARLOS"_s}));
    }
};

QTEST_MAIN(EngineTest)
#include "test_engine.moc"
