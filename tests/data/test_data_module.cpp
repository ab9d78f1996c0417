// Tests of the data module: start-up on new and old schemas, log entries, the patient deletion
// and its refusal, and the stored window positions.
#include "data/DataModule.h"
#include "engine/EngineError.h"
#include "platform/FakeClock.h"
#include "platform/ScriptedDialogs.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using platform::DialogCall;

namespace {

// A data module over a test database, with scripted dialogs and a fixed clock.
struct Fixture {
    TestDatabase db;
    platform::ScriptedDialogs dialogs;
    platform::FakeClock clock{QDateTime(QDate(2026, 12, 12), QTime(10, 30))};
    std::unique_ptr<data::DataModule> module;

    void start() { module = std::make_unique<data::DataModule>(dialogs, clock); }

    // (tabela, accao, descr) of the log entries after the first `skip`.
    QList<QStringList> log(int skip = 0)
    {
        QList<QStringList> entries;
        const auto rows = db.connection().select(u"select tabela, accao, descr from \"logs.db\" order by id"_s);
        for (int i = skip; i < rows.size(); ++i)
            entries.append({rows[i][0].toString(), rows[i][1].toString(), rows[i][2].toString()});
        return entries;
    }
};

} // namespace

class DataModuleTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal)); }

    void startupWritesThreeCounts()
    {
        Fixture f;
        f.db.addPatient(u"ANA"_s);
        const int nf = f.db.addPatient(u"RUI"_s);
        f.db.addTreatment(nf, u"11"_s, u"EXODONTIA"_s);
        f.start();
        QCOMPARE(f.log(), (QList<QStringList>{{u"PACIENTES"_s, u"STATS"_s, u"Total de Registos: 2"_s},
                                              {u"TRATAMENTOS"_s, u"STATS"_s, u"Total de Registos: 1"_s},
                                              {u"PLANOS"_s, u"STATS"_s, u"Total de Registos: 0"_s}}));
        QVERIFY(f.dialogs.calls.isEmpty());
        QVERIFY(f.module->Table1.isActive());
        QVERIFY(f.module->TableMedico.isFiltered());
        // A second start on the now current schema: the upgrade statements fail silently.
        f.module.reset();
        f.start();
        QCOMPARE(f.log().size(), 6);
        QVERIFY(f.dialogs.calls.isEmpty());
    }

    void startupUpgradesAnOldSchema()
    {
        Fixture f;
        auto& c = f.db.connection();
        for (const char* table : {"klvp", "bdtr", "\"logs.db\""})
            c.execute(u"drop table "_s + QString::fromLatin1(table));
        c.execute(u"create table bdtr (NFTR smallint not null, DATA timestamp, DENTE char(2), honor float, CX smallint, CY smallint, CC integer, CR smallint, CF smallint, TRATAMENTO char(254), DATAI timestamp, CODEXF char(6), UDATAPAGA timestamp)"_s);
        c.execute(u"create table klvp (NFP smallint not null, ACCAO char(15), NCE smallint, DATAI timestamp, DESCRICAO char(254))"_s);
        f.start();
        for (const auto& [table, column] : QList<QPair<QString, QString>>{{u"BDTR"_s, u"notast"_s}, {u"BDTR"_s, u"medico"_s},
                                                                          {u"KLVP"_s, u"notasp"_s}, {u"KLVP"_s, u"medico"_s}}) {
            const auto info = c.describeTable(table);
            QVERIFY2(info && info->columnIndex(column) >= 0, qPrintable(table + u'.' + column));
        }
        QVERIFY(c.tableExists(u"logs.db"_s));
        QCOMPARE(f.log().size(), 3);
        QVERIFY(f.module->TableBdtr.findField(u"Medico1"_s));
    }

    void componentThatCannotOpenIsReported()
    {
        Fixture f;
        f.db.connection().execute(u"drop table MATERAIS"_s);
        f.db.connection().execute(u"create table MATERAIS (REFX char(20))"_s); // no REF to order by
        f.start();
        QCOMPARE(f.dialogs.texts(DialogCall::Kind::Message), QStringList{u"ATENÇÃO:\r\rErro ao abrir «« MATERAIS »»"_s});
        QVERIFY(!f.module->TableMat.isActive());
        QVERIFY(f.module->TableExame.isActive());
    }

    void editAndSaveArelogged()
    {
        Fixture f;
        const int nf = f.db.addPatient(u"ANA"_s);
        f.start();
        auto& t1 = f.module->Table1;
        t1.edit();
        t1.fieldByName(u"MORADA"_s).setAsString(u"RUA A"_s);
        t1.cancel();
        auto& bdtr = f.module->TableBdtr;
        bdtr.append();
        bdtr.fieldByName(u"TRATAMENTO"_s).setAsString(u"EXODONTIA"_s);
        bdtr.post();
        QCOMPARE(bdtr.fieldByName(u"NFTR"_s).asInteger(), nf);
        QCOMPARE(bdtr.fieldByName(u"DATAI"_s).asDateTime(), f.clock.now());
        auto& klvp = f.module->TableKlvp;
        klvp.append();
        klvp.post();
        const QString registo = u"registo: %1"_s.arg(nf);
        QCOMPARE(f.log(3), (QList<QStringList>{{u"Pacientes"_s, u"editar"_s, registo},
                                               {u"Tratamentos"_s, u"gravado"_s, registo + u"  Tratamento: EXODONTIA"_s},
                                               {u"Planos"_s, u"gravado"_s, registo + u"  Plano:    "_s}}));
        QCOMPARE(klvp.fieldByName(u"NFP"_s).asInteger(), nf);
    }

    void deletionCascadesInOneTransaction()
    {
        Fixture f;
        f.db.createSiblingTables();
        const int keep = f.db.addPatient(u"ANA"_s);
        const int nf = f.db.addPatient(u"RUI"_s);
        f.db.addPlan(nf, u"P1"_s, u"D1"_s);
        f.db.addPlan(nf, u"P2"_s, u"D2"_s);
        for (const char* tooth : {"11", "12", "13"})
            f.db.addTreatment(nf, QString::fromLatin1(tooth), u"T"_s + QString::fromLatin1(tooth));
        f.db.addTreatment(keep, u"21"_s, u"OUTRO"_s);
        f.db.insert(u"PROTESE"_s, {{u"NFPROT"_s, nf}, {u"D11"_s, u"COROA"_s}});
        QTemporaryDir work;
        const QString oldDir = QDir::currentPath();
        QDir::setCurrent(work.path());
        QFile sound(u"som%1.wav"_s.arg(nf));
        QVERIFY(sound.open(QIODevice::WriteOnly));
        sound.close();

        f.start();
        int cascadeHook = 0;
        f.module->hooks.afterPatientCascade = [&] { ++cascadeHook; };
        auto& t1 = f.module->Table1;
        QVERIFY(t1.locate(u"NF"_s, nf));
        f.dialogs.answerYes();
        t1.remove();
        QDir::setCurrent(oldDir);

        QCOMPARE(f.dialogs.texts(DialogCall::Kind::Confirm), QStringList{u"Deseja Remover o Paciente ?"_s});
        QCOMPARE(f.dialogs.calls.first().title, u"Confirm"_s);
        QCOMPARE(cascadeHook, 1);
        QCOMPARE(f.db.count(u"Klvid"_s), 1);
        QCOMPARE(f.db.count(u"BDTR"_s), 1);
        QCOMPARE(f.db.count(u"KLVP"_s), 0);
        QCOMPARE(f.db.count(u"PROTESE"_s), 0);
        QVERIFY(!QFile::exists(work.filePath(u"som%1.wav"_s.arg(nf))));
        const QString registo = u"registo: %1"_s.arg(nf);
        QList<QStringList> expected{{u"Planos"_s, u"apagar"_s, registo + u"  Plano: P1   D1"_s},
                                    {u"Planos"_s, u"apagar"_s, registo + u"  Plano: P2   D2"_s}};
        for (const char* tooth : {"11", "12", "13"})
            expected.append({u"Tratamentos"_s, u"apagar"_s, registo + u"  Tratamento: T"_s + QString::fromLatin1(tooth)});
        expected.append({u"Pacientes"_s, u"apagar"_s, registo});
        QCOMPARE(f.log(3), expected);
        QCOMPARE(t1.fieldByName(u"NF"_s).asInteger(), keep);
        QCOMPARE(f.module->TableBdtr.recordCount(), 1);
    }

    // The treatments grid may be restricted to one chart's rows; the cascade still takes them all.
    void deletionIgnoresTheTreatmentFilter()
    {
        Fixture f;
        f.db.createSiblingTables();
        const int nf = f.db.addPatient(u"RUI"_s);
        f.db.addTreatment(nf, u"11"_s, u"T1"_s, {}, 0, {{u"CF"_s, 1}});
        f.db.addTreatment(nf, u"12"_s, u"T2"_s, {}, 0, {{u"CF"_s, 2}});
        f.start();
        auto& bdtr = f.module->TableBdtr;
        bdtr.setFilter(u"CF = 1"_s);
        bdtr.setFiltered(true);
        QCOMPARE(bdtr.recordCount(), 1);
        f.dialogs.answerYes();
        f.module->Table1.remove();
        QCOMPARE(f.db.count(u"Klvid"_s), 0);
        QCOMPARE(f.db.count(u"BDTR"_s), 0);
        QVERIFY(!f.db.connection().inTransaction());
        QVERIFY(bdtr.isFiltered()); // the grid restriction stays as it was
    }

    void deletionRefusedOrAbandoned_data()
    {
        QTest::addColumn<QString>("siblingTable");
        QTest::addColumn<bool>("answerYes");
        QTest::newRow("invoice") << u"factura"_s << true;
        QTest::newRow("invoice line") << u"linhas"_s << true;
        QTest::newRow("cash line") << u"LinhasC"_s << true;
        QTest::newRow("partial payment") << u"PagParc"_s << true;
        QTest::newRow("answer No") << QString() << false;
    }

    void deletionRefusedOrAbandoned()
    {
        QFETCH(QString, siblingTable);
        QFETCH(bool, answerYes);
        Fixture f;
        f.db.createSiblingTables();
        const int nf = f.db.addPatient(u"RUI"_s);
        f.db.addPlan(nf, u"P1"_s);
        const QMap<QString, QString> patientColumn{{u"factura"_s, u"CODUE"_s}, {u"linhas"_s, u"CODUTENTEF"_s},
                                                   {u"LinhasC"_s, u"CODUTENTEC"_s}, {u"PagParc"_s, u"CODPACPP"_s}};
        if (!siblingTable.isEmpty())
            f.db.insert(siblingTable, {{patientColumn[siblingTable], nf}});
        f.start();
        answerYes ? f.dialogs.answerYes() : f.dialogs.answerNo();
        QVERIFY_THROWS_EXCEPTION(engine::Abort, f.module->Table1.remove());
        QCOMPARE(f.db.count(u"Klvid"_s), 1);
        QCOMPARE(f.db.count(u"KLVP"_s), 1);
        QCOMPARE(f.log(3).size(), 0);
        const QStringList messages = f.dialogs.texts(DialogCall::Kind::Message);
        if (answerYes)
            QCOMPARE(messages, QStringList{u"Atenção:\r\r   Este paciente não pode ser Removido.\r   Há Documentos de Facturação / Pagamentos Parciais em seu nome."_s});
        else
            QVERIFY(messages.isEmpty());
        QCOMPARE(f.module->Table1.fieldByName(u"NF"_s).asInteger(), nf);
    }

    void deletionFailingPartWayDeletesNothing()
    {
        Fixture f;
        f.db.createSiblingTables();
        const int nf = f.db.addPatient(u"RUI"_s);
        f.db.addPlan(nf, u"P1"_s);
        f.db.addTreatment(nf, u"11"_s, u"T"_s);
        QTemporaryDir work;
        const QString oldDir = QDir::currentPath();
        QDir::setCurrent(work.path());
        QFile sound(u"som%1.wav"_s.arg(nf));
        QVERIFY(sound.open(QIODevice::WriteOnly));
        sound.close();
        f.start();
        // The log can no longer be written: the patient's own log entry fails after the cascade.
        f.module->hooks.afterPatientCascade = [&] { f.module->TableLog.close(); };
        f.dialogs.answerYes();
        QVERIFY_THROWS_EXCEPTION(engine::EngineError, f.module->Table1.remove());
        QDir::setCurrent(oldDir);
        QCOMPARE(f.db.count(u"Klvid"_s), 1);
        QCOMPARE(f.db.count(u"KLVP"_s), 1);
        QCOMPARE(f.db.count(u"BDTR"_s), 1);
        QCOMPARE(f.log(3).size(), 0);
        QVERIFY(QFile::exists(work.filePath(u"som%1.wav"_s.arg(nf))));
        QCOMPARE(f.module->TableKlvp.recordCount(), 1);
        QCOMPARE(f.module->TableBdtr.recordCount(), 1);
    }

    void deletionWithoutSiblingTablesEndsWithTheEngineError()
    {
        Fixture f;
        f.db.addPatient(u"RUI"_s);
        f.start();
        f.dialogs.answerYes();
        QVERIFY_THROWS_EXCEPTION(engine::EngineError, f.module->Table1.remove());
        QCOMPARE(f.db.count(u"Klvid"_s), 1);
    }

    void windowPositions()
    {
        Fixture f;
        f.start();
        auto& m = *f.module;
        QVERIFY(!m.ReadWindowPosition(1));
        m.SaveWindowPosition(1, 10, 20, 300, 400);
        m.SaveWindowPosition(1, 11, -25, 301, 401);
        m.SaveWindowPosition(100, 0, 0, 600, 800);
        QCOMPARE(f.db.count(u"posicao"_s), 2);
        const auto position = m.ReadWindowPosition(1);
        QVERIFY(position);
        QCOMPARE(position->top, 11);
        QCOMPARE(position->left, -25);
        QCOMPARE(position->height, 301);
        QCOMPARE(position->width, 401);
        QCOMPARE(f.log(3).size(), 0); // positions write no log entry
        m.ForgetWindowPositions();
        QVERIFY(m.TablePos.isActive());
        QVERIFY(f.db.connection().tableExists(u"posicao.DB"_s));
        QCOMPARE(f.db.count(u"posicao"_s), 0);
        QVERIFY(!m.ReadWindowPosition(1));
    }
};

QTEST_MAIN(DataModuleTest)
#include "test_data_module.moc"
