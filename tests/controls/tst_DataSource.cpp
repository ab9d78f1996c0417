// Tests of the data source: re-binding, switching off, the end of its dataset, and how errors are told.
#include "ControlsTests.h"
#include "Fixture.h"

#include "controls/DBEdit.h"
#include "engine/EngineError.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class DataSourceTest : public QObject {
    Q_OBJECT
private slots:
    // Moves on an unbound dataset never signal currentChanged; rebinding and switching off each
    // emit datasetChanged once, and while off the source reports Inactive and forwards no moves.
    void forwardsOnlyTheBoundDatasetWhileEnabled()
    {
        TestDatabase db;
        db.addPatient(u"ANA"_s);
        db.addPatient(u"RUI"_s);
        db.addDoctor(u"DR. SOUSA"_s);
        db.addDoctor(u"DR. LIMA"_s);
        auto patients = systemTable(db, u"patients"_s, u"Klvid"_s);
        auto doctors = systemTable(db, u"doctors"_s, u"MEDICO"_s);
        patients->open();
        doctors->open();

        controls::DataSource source(patients.get());
        QSignalSpy moved(&source, &controls::DataSource::currentChanged);
        QSignalSpy rebound(&source, &controls::DataSource::datasetChanged);

        // Doctors is not bound yet, so its move is not counted; the patients move is.
        doctors->next();
        QCOMPARE(moved.size(), 0);
        patients->next();
        QCOMPARE(moved.size(), 1);

        source.setDataset(doctors.get());
        QCOMPARE(rebound.size(), 1);
        // After rebinding, moves on the old patients table no longer reach the source.
        patients->first();
        QCOMPARE(moved.size(), 1);
        doctors->first();
        QCOMPARE(moved.size(), 2);

        source.setEnabled(false);
        QCOMPARE(rebound.size(), 2);
        QVERIFY(!source.isActive());
        QCOMPARE(source.state(), engine::DatasetState::Inactive);
        doctors->next();
        QCOMPARE(moved.size(), 2);

        source.setEnabled(true);
        QVERIFY(source.isActive());
        // Switched back on, moves on the bound doctors table are forwarded again.
        doctors->first();
        QCOMPARE(moved.size(), 3);
    }

    void controlsEmptyWhenTheDatasetGoes()
    {
        TestDatabase db;
        db.addPatient(u"ANA"_s);
        auto patients = systemTable(db, u"patients"_s, u"Klvid"_s);
        patients->open();
        controls::DataSource source(patients.get());
        controls::DBEdit edit;
        edit.setDataSource(&source);
        edit.setDataField(u"NOME"_s);
        QCOMPARE(edit.text(), u"ANA"_s);

        // Destroying the table unbinds it from the source, and the bound box clears its text and
        // turns read-only.
        patients.reset();
        QCOMPARE(source.dataset(), nullptr);
        QCOMPARE(edit.text(), QString());
        QVERIFY(edit.isReadOnly());
    }

    void attemptReportsErrorsAndSwallowsAborts_data()
    {
        QTest::addColumn<int>("outcome"); // 0 success, 1 abort, 2 engine error
        QTest::addColumn<bool>("done");
        QTest::addColumn<QString>("reported");
        QTest::newRow("success") << 0 << true << QString();
        QTest::newRow("abort") << 1 << false << QString();
        QTest::newRow("error") << 2 << false << u"Recusado."_s;
    }

    void attemptReportsErrorsAndSwallowsAborts()
    {
        QFETCH(int, outcome);
        QFETCH(bool, done);
        QFETCH(QString, reported);
        controls::DataSource source;
        QStringList shown;
        // The reporter collects messages into shown, so the test can see that each one arrives
        // exactly once.
        source.setErrorReporter([&shown](const QString& message) { shown << message; });
        QSignalSpy signalled(&source, &controls::DataSource::errorReported);

        // attempt returns true only when the action throws nothing; an Abort yields false with
        // nothing shown, while an EngineError also goes to the reporter, the errorReported signal
        // and lastError.
        const bool result = source.attempt([outcome] {
            if (outcome == 1)
                throw engine::Abort();
            if (outcome == 2)
                throw engine::EngineError(u"Recusado."_s);
        });

        QCOMPARE(result, done);
        // An empty reported value means no message should have been shown or signalled.
        const QStringList expected = reported.isEmpty() ? QStringList() : QStringList{reported};
        QCOMPARE(shown, expected);
        QCOMPARE(signalled.size(), int(expected.size()));
        // lastError stays empty after a success and after an abort.
        QCOMPARE(source.lastError(), reported);
    }
};

int runDataSourceTests(int argc, char** argv)
{
    DataSourceTest test;
    // Returns qExec's result, zero when every test passed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_DataSource.moc"
