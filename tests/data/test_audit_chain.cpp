// Tests of the audit log's hash chain: entries changed, deleted or inserted by hand in the database are
// found at their entry by the check, by klv-audit and by the log viewer; entries of writers that do not
// chain are not breaks; an older practice gets the column and keeps its entries; writers at the same
// time keep one chain.
#include "controls/DBGrid.h"
#include "data/AuditChain.h"
#include "data/DataModule.h"
#include "data/views/LogViewer.h"
#include "engine/Connection.h"
#include "platform/FakeClock.h"
#include "platform/ScriptedDialogs.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/WidgetLookup.h"

#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;
using data::LogEntryState;

namespace {

// The audit log written by the system's writer, and the same database reached as another program would
// reach it, with statements of the database's own SQL.
struct Fixture {
    TestDatabase db;
    std::unique_ptr<engine::Connection> other = engine::Connection::createDefault(u"other"_s);
    int written = 0;

    Fixture() { other->open(db.location()); }
    qint64 write()
    {
        ++written;
        return data::appendLogEntry(db.connection(),
                                    {QDateTime(QDate(2026, 12, 13), QTime(10, written)), u"KLV"_s, u"Tratamentos"_s,
                                     u"gravado"_s, u"registo: %1  Tratamento: RESTAURAÇÃO"_s.arg(written)});
    }
    void rawSql(const QString& sql)
    {
        engine::BackendStatement& statement = other->cached(sql);
        while (statement.next()) {
        }
        statement.reset();
    }
    // A row as the sibling product writes it: no hash.
    void siblingEntry()
    {
        rawSql(
            u"INSERT INTO logs (data, app, tabela, accao, descr) VALUES ('2026-12-13 11:00:00', 'NCM', 'factura', 'gravado', 'FT 12')"_s);
    }
    data::LogChainCheck check() { return data::checkLogChain(db.connection()); }
    QList<qint64> breaks()
    {
        QList<qint64> ids;
        for (const data::LogChainBreak& broken : check().breaks)
            ids.append(broken.id);
        return ids;
    }
};

struct Audit {
    int exitCode = -1;
    QString output;
};

Audit runAudit(const QString& location)
{
    QProcess audit;
    audit.start(QStringLiteral(KLV_AUDIT), {location});
    if (!audit.waitForFinished(120000))
        return {};
    return {audit.exitCode(), QString::fromUtf8(audit.readAllStandardOutput() + audit.readAllStandardError())};
}

} // namespace

class TestAuditChain : public QObject {
    Q_OBJECT

private slots:
    // Six chained entries, then changes made by hand; before is run before a seventh entry is written.
    void tamperingIsFoundAtItsEntry_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<qint64>("brokenAt");
        QTest::addColumn<QString>("reason");

        QTest::newRow("changed") << QStringList{}
                                 << QStringList{u"UPDATE logs SET descr = 'registo: 99' WHERE id = 3"_s} << qint64(3)
                                 << u"entrada alterada ou inserida"_s;
        QTest::newRow("deleted") << QStringList{} << QStringList{u"DELETE FROM logs WHERE id = 3"_s} << qint64(4)
                                 << u"falta a entrada 3 (apagada)"_s;
        QTest::newRow("inserted with a hash")
            << QStringList{}
            << QStringList{u"INSERT INTO logs (data, app, tabela, accao, descr, hash) SELECT data, app, tabela, "
                           u"accao, 'registo: 1  Tratamento: EXODONTIA', hash FROM logs WHERE id = 7"_s}
            << qint64(8) << u"entrada alterada ou inserida"_s;
        // A gap in the numbers (a cancelled transaction leaves one on a server) filled by hand.
        QTest::newRow("inserted in a gap")
            << QStringList{u"INSERT INTO logs (data, app, tabela, accao, descr) SELECT data, app, tabela, accao, descr "
                           u"FROM logs WHERE id = 1"_s,
                           u"DELETE FROM logs WHERE id = 7"_s}
            << QStringList{u"INSERT INTO logs (id, data, app, tabela, accao, descr) SELECT 7, data, app, tabela, "
                           u"'apagar', descr FROM logs WHERE id = 2"_s}
            << qint64(7) << u"entrada inserida"_s;
        QTest::newRow("hash wiped") << QStringList{} << QStringList{u"UPDATE logs SET hash = NULL WHERE id = 3"_s}
                                    << qint64(3) << u"resumo da entrada apagado"_s;
    }

    void tamperingIsFoundAtItsEntry()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(qint64, brokenAt);
        QFETCH(QString, reason);
        Fixture f;
        for (int i = 0; i < 6; ++i)
            f.write();
        for (const QString& sql : before)
            f.rawSql(sql);
        f.write();
        QVERIFY(f.check().holds());
        QCOMPARE(runAudit(f.db.location()).exitCode, 0);

        for (const QString& sql : after)
            f.rawSql(sql);
        const data::LogChainCheck check = f.check();
        QCOMPARE(f.breaks(), QList<qint64>{brokenAt});
        QCOMPARE(check.breaks.first().reason, reason);
        QCOMPARE(check.marks.value(brokenAt), LogEntryState::Broken);

        const Audit audit = runAudit(f.db.location());
        QCOMPARE(audit.exitCode, 1);
        QVERIFY2(audit.output.contains(u"Quebra na entrada %1: %2.\n"_s.arg(brokenAt).arg(reason)),
                 qPrintable(audit.output));
        QVERIFY(audit.output.contains(u"A cadeia do registo está quebrada em 1 sítio"_s));

        // The chain goes on from the entry as stored: a new entry does not break again.
        f.write();
        QCOMPARE(f.breaks(), QList<qint64>{brokenAt});
    }

    // Entries of the sibling product (no hash) are not breaks: before the chain they stay outside it,
    // after it began the next chained entry covers them, so that changing one afterwards is found there.
    void unchainedWritersAreNotBreaks()
    {
        Fixture f;
        f.siblingEntry();
        f.siblingEntry();
        f.write();
        f.write();
        f.siblingEntry();
        f.siblingEntry();
        f.write();
        f.siblingEntry();
        data::LogChainCheck check = f.check();
        QVERIFY(check.holds());
        QCOMPARE(check.entries, 8);
        QCOMPARE(check.chained, 3);
        QCOMPARE(check.count(LogEntryState::BeforeChain), 2);
        const QMap<qint64, LogEntryState> expected{
            {5, LogEntryState::Unchained}, {6, LogEntryState::Unchained}, {8, LogEntryState::Unchained}};
        QCOMPARE(check.marks, expected);
        const Audit audit = runAudit(f.db.location());
        QCOMPARE(audit.exitCode, 0);
        QVERIFY2(audit.output.contains(u"íntegra (8 entradas, 3 encadeadas, 5 escritas sem cadeia)"_s),
                 qPrintable(audit.output));

        f.rawSql(u"UPDATE logs SET descr = 'FT 13' WHERE id = 6"_s);
        QCOMPARE(f.breaks(), QList<qint64>{7});
        f.rawSql(u"UPDATE logs SET descr = 'FT 13' WHERE id = 1"_s); // outside the chain: nothing to see
        QCOMPARE(f.breaks(), QList<qint64>{7});
    }

    // A practice whose log has no hash column gets it when opened; its entries stay as they were and
    // stand before the chain, which begins with the entries of the start-up.
    void olderPracticeGetsTheColumn()
    {
        Fixture f;
        f.db.connection().execute(u"drop table \"logs.db\""_s);
        f.db.connection().execute(u"create table \"logs.db\" (id autoinc, data timestamp, app char(50), "
                                  u"tabela char(50), accao char(50), descr char(254))"_s);
        f.siblingEntry();
        f.siblingEntry();
        const QString columns = u"select id, data, app, tabela, accao, descr from \"logs.db\" order by id"_s;
        const QList<QVariantList> older = f.db.connection().select(columns);
        QCOMPARE(runAudit(f.db.location()).exitCode, 1); // nothing chained: nothing vouched for
        {
            platform::ScriptedDialogs dialogs;
            platform::FakeClock clock{QDateTime(QDate(2026, 12, 13), QTime(9, 0))};
            data::DataModule module(dialogs, clock);
            QCOMPARE(dialogs.calls.size(), 0);
        }
        QVERIFY(f.db.connection().describeTable(u"logs.db"_s)->columnIndex(u"hash"_s) >= 0);
        QCOMPARE(f.db.connection().select(columns).mid(0, 2), older);
        const data::LogChainCheck check = f.check();
        QVERIFY(check.holds());
        QCOMPARE(check.entries, 5);
        QCOMPARE(check.chained, 3); // the start-up counts
        QCOMPARE(check.count(LogEntryState::BeforeChain), 2);
        QCOMPARE(runAudit(f.db.location()).exitCode, 0);
    }

    // The viewer checks the chain as it opens and on "&Actualizar", and goes to the entry named.
    void viewerShowsWhereTheChainBreaks()
    {
        Fixture f;
        platform::ScriptedDialogs dialogs;
        platform::FakeClock clock{QDateTime(QDate(2026, 12, 13), QTime(9, 0))};
        data::DataModule module(dialogs, clock); // entries 1 to 3: the start-up counts
        for (int nf : {1, 2, 3})
            module.writeLog(u"KLV"_s, u"Pacientes"_s, u"gravado"_s, u"registo: %1"_s.arg(nf));
        f.rawSql(u"DELETE FROM logs WHERE id = 5"_s);
        f.siblingEntry();

        data::LogViewer viewer(module);
        viewer.show();
        auto* status = widget<QLabel>(&viewer, u"chainStatus"_s);
        auto* problems = widget<QListWidget>(&viewer, u"chainProblems"_s);
        QVERIFY2(status->text().startsWith(u"A cadeia do registo está quebrada em 1 sítio"_s),
                 qPrintable(status->text()));
        QCOMPARE(problems->count(), 2);
        QCOMPARE(problems->item(0)->text(), u"Entrada 6: quebra na cadeia: falta a entrada 5 (apagada)"_s);
        QCOMPARE(problems->item(1)->text(),
                 u"Entrada 7: escrita por um programa que não encadeia (não é uma quebra)"_s);
        QCOMPARE(module.auditLog.recordCount(), 6); // the grid lists what is stored, the new row too

        QListWidgetItem* broken = problems->item(0);
        QTest::mouseClick(problems->viewport(), Qt::LeftButton, {}, problems->visualItemRect(broken).center());
        QCOMPARE(module.auditLog.fieldByName(u"id"_s).asInteger(), 6);

        // Put back by hand, without its hash: "&Actualizar" finds the entry that was there, its hash gone.
        f.rawSql(u"INSERT INTO logs (id, data, app, tabela, accao, descr, hash) SELECT 5, data, app, tabela, accao, "
                 u"'registo: 2', NULL FROM logs WHERE id = 4"_s);
        QTest::mouseClick(widget<QPushButton>(&viewer, u"refreshButton"_s), Qt::LeftButton);
        QVERIFY(status->text().contains(u"quebrada"_s));
        QCOMPARE(problems->item(0)->text(), u"Entrada 5: quebra na cadeia: resumo da entrada apagado"_s);
    }

    // Two programs writing at the same time keep one chain: each entry and its hash in one transaction,
    // the previous hash read while the log is held.
    void concurrentWritersKeepOneChain()
    {
        Fixture f;
        f.write();
        constexpr int Each = 300;
        const QString start = QString::number(QDateTime::currentMSecsSinceEpoch() + 3000);
        QList<QProcess*> writers;
        for (const QString& tag : {u"primeiro"_s, u"segundo"_s}) {
            auto* writer = new QProcess(this);
            writer->setProcessChannelMode(QProcess::ForwardedChannels);
            writer->start(QStringLiteral(AUDIT_CHAIN_WRITER), {f.db.location(), QString::number(Each), tag, start});
            writers.append(writer);
        }
        for (QProcess* writer : std::as_const(writers)) {
            QVERIFY(writer->waitForFinished(240000));
            QCOMPARE(writer->exitStatus(), QProcess::NormalExit);
            QCOMPARE(writer->exitCode(), 0);
            delete writer;
        }
        const data::LogChainCheck check = f.check();
        QCOMPARE(check.entries, 1 + 2 * Each);
        QCOMPARE(check.chained, check.entries);
        QVERIFY2(check.holds(), qPrintable(check.summary()));
        // How often the writers took turns.
        const QList<QVariantList> order = f.db.connection().select(u"select accao from \"logs.db\" order by id"_s);
        int changes = 0;
        for (qsizetype i = 2; i < order.size(); ++i)
            changes += order[i] != order[i - 1];
        qInfo() << "turns between the two writers:" << changes; // a loaded machine may run them one after the other
    }
};

QTEST_MAIN(TestAuditChain)
#include "test_audit_chain.moc"
