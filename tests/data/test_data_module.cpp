// Tests of the data module: start-up on new and old schemas, log entries, the patient deletion
// and its refusal, and the stored window positions.
#include "data/DataModule.h"
#include "data/TableDefinitions.h"
#include "engine/EngineError.h"
#include "engine/FieldType.h"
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

// "NAME type(size)" of every column, sorted (columns are bound by name; an upgrade adds at the end).
QStringList columns(engine::Connection& connection, const QString& table)
{
    QStringList lines;
    const auto info = connection.describeTable(table);
    if (!info)
        return {u"(missing)"_s};
    for (const engine::ColumnInfo& column : info->columns)
        lines.append(u"%1 %2(%3)"_s.arg(column.name, engine::fieldTypeName(column.type)).arg(column.size));
    lines.sort();
    return lines;
}

const QString LockedMessage = u"Outro posto de trabalho está a ocupar a base de dados; nada foi gravado.\n"
                              u"Tente de novo dentro de momentos."_s;
const QString PatientGoneMessage =
    u"O registo de «Klvid» foi apagado por outro utilizador.\nUse Actualizar para reler a tabela."_s;

QString engineError(const std::function<void()>& action)
{
    try {
        action();
    } catch (const engine::EngineError& error) {
        return error.message();
    }
    return QString();
}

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
        QVERIFY(f.module->patients.isActive());
        QVERIFY(f.module->doctors.isFiltered());
        // A second start on the now current schema: the upgrade statements fail silently.
        f.module.reset();
        f.start();
        QCOMPARE(f.log().size(), 6);
        QVERIFY(f.dialogs.calls.isEmpty());
    }

    // Tables made before the later columns: the module's own upgrade adds each one as a fresh table
    // has it (name, type, size), and a second start changes nothing and says nothing.
    void startupUpgradesAnOldSchema()
    {
        Fixture f;
        auto& c = f.db.connection();
        const QMap<QString, QStringList> later{{u"Klvid"_s, {u"movel"_s}},
                                               {u"BDTR"_s, {u"notast"_s, u"medico"_s}},
                                               {u"KLVP"_s, {u"notasp"_s, u"medico"_s}}};
        QMap<QString, QStringList> fresh;
        for (const QString& table : later.keys()) {
            fresh.insert(table, columns(c, table));
            data::TableDefinition older = data::tableDefinition(table);
            older.fields.removeIf(
                [&](const data::FieldDefinition& field) { return later[table].contains(field.name); });
            c.execute(u"drop table "_s + older.sqlName());
            c.execute(older.createStatement());
            QVERIFY(columns(c, table) != fresh[table]);
        }
        c.execute(u"drop table \"logs.db\""_s);
        const int nf = f.db.addPatient(u"ANA"_s);
        f.start();
        for (const QString& table : later.keys())
            QCOMPARE(columns(c, table), fresh[table]);
        QCOMPARE(f.log().size(), 3);
        QVERIFY(f.dialogs.calls.isEmpty());
        QVERIFY(f.module->treatments.findField(u"Medico1"_s));
        QVERIFY(f.module->patients.locate(u"NF"_s, nf));
        QCOMPARE(f.module->patients.fieldByName(u"movel"_s).asString(), QString());

        f.module.reset();
        f.start();
        for (const QString& table : later.keys())
            QCOMPARE(columns(c, table), fresh[table]);
        QCOMPARE(f.log().size(), 6);
        QVERIFY(f.dialogs.calls.isEmpty());
    }

    void componentThatCannotOpenIsReported()
    {
        Fixture f;
        f.db.connection().execute(u"drop table MATERAIS"_s);
        f.db.connection().execute(u"create table MATERAIS (REFX char(20))"_s); // no REF to order by
        f.start();
        QCOMPARE(f.dialogs.texts(DialogCall::Kind::Message),
                 QStringList{u"ATENÇÃO:\r\rErro ao abrir «« MATERAIS »»"_s});
        QVERIFY(!f.module->materials.isActive());
        QVERIFY(f.module->procedures.isActive());
    }

    void editAndSaveArelogged()
    {
        Fixture f;
        const int nf = f.db.addPatient(u"ANA"_s);
        f.start();
        auto& t1 = f.module->patients;
        t1.edit();
        t1.fieldByName(u"MORADA"_s).setAsString(u"RUA A"_s);
        t1.cancel();
        auto& bdtr = f.module->treatments;
        bdtr.append();
        bdtr.fieldByName(u"TRATAMENTO"_s).setAsString(u"EXODONTIA"_s);
        bdtr.post();
        QCOMPARE(bdtr.fieldByName(u"NFTR"_s).asInteger(), nf);
        QCOMPARE(bdtr.fieldByName(u"DATAI"_s).asDateTime(), f.clock.now());
        auto& klvp = f.module->plans;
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
        auto& t1 = f.module->patients;
        QVERIFY(t1.locate(u"NF"_s, nf));
        f.dialogs.answerYes();
        t1.remove();
        QDir::setCurrent(oldDir);

        QCOMPARE(f.dialogs.texts(DialogCall::Kind::Confirm), QStringList{u"Deseja Remover o Paciente ?"_s});
        QCOMPARE(f.dialogs.calls.first().title, u"Confirmação"_s);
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
            expected.append(
                {u"Tratamentos"_s, u"apagar"_s, registo + u"  Tratamento: T"_s + QString::fromLatin1(tooth)});
        expected.append({u"Pacientes"_s, u"apagar"_s, registo});
        QCOMPARE(f.log(3), expected);
        QCOMPARE(t1.fieldByName(u"NF"_s).asInteger(), keep);
        QCOMPARE(f.module->treatments.recordCount(), 1);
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
        auto& bdtr = f.module->treatments;
        bdtr.setFilter(u"CF = 1"_s);
        bdtr.setFiltered(true);
        QCOMPARE(bdtr.recordCount(), 1);
        f.dialogs.answerYes();
        f.module->patients.remove();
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
        const QMap<QString, QString> patientColumn{{u"factura"_s, u"CODUE"_s},
                                                   {u"linhas"_s, u"CODUTENTEF"_s},
                                                   {u"LinhasC"_s, u"CODUTENTEC"_s},
                                                   {u"PagParc"_s, u"CODPACPP"_s}};
        if (!siblingTable.isEmpty())
            f.db.insert(siblingTable, {{patientColumn[siblingTable], nf}});
        f.start();
        answerYes ? f.dialogs.answerYes() : f.dialogs.answerNo();
        QVERIFY_THROWS_EXCEPTION(engine::Abort, f.module->patients.remove());
        QCOMPARE(f.db.count(u"Klvid"_s), 1);
        QCOMPARE(f.db.count(u"KLVP"_s), 1);
        QCOMPARE(f.log(3).size(), 0);
        const QStringList messages = f.dialogs.texts(DialogCall::Kind::Message);
        if (answerYes)
            QCOMPARE(
                messages,
                QStringList{
                    u"Atenção:\r\r   Este paciente não pode ser Removido.\r   Há Documentos de Facturação / Pagamentos Parciais em seu nome."_s});
        else
            QVERIFY(messages.isEmpty());
        QCOMPARE(f.module->patients.fieldByName(u"NF"_s).asInteger(), nf);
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
        f.module->hooks.afterPatientCascade = [&] { f.module->auditLog.close(); };
        f.dialogs.answerYes();
        QVERIFY_THROWS_EXCEPTION(engine::EngineError, f.module->patients.remove());
        QDir::setCurrent(oldDir);
        QCOMPARE(f.db.count(u"Klvid"_s), 1);
        QCOMPARE(f.db.count(u"KLVP"_s), 1);
        QCOMPARE(f.db.count(u"BDTR"_s), 1);
        QCOMPARE(f.log(3).size(), 0);
        QVERIFY(QFile::exists(work.filePath(u"som%1.wav"_s.arg(nf))));
        QCOMPARE(f.module->plans.recordCount(), 1);
        QCOMPARE(f.module->treatments.recordCount(), 1);
    }

    void windowPositions()
    {
        Fixture f;
        f.start();
        auto& m = *f.module;
        QVERIFY(!m.readWindowPosition(1));
        m.saveWindowPosition(1, 10, 20, 300, 400);
        m.saveWindowPosition(1, 11, -25, 301, 401);
        m.saveWindowPosition(100, 0, 0, 600, 800);
        QCOMPARE(f.db.count(u"posicao"_s), 2);
        const auto position = m.readWindowPosition(1);
        QVERIFY(position);
        QCOMPARE(position->top, 11);
        QCOMPARE(position->left, -25);
        QCOMPARE(position->height, 301);
        QCOMPARE(position->width, 401);
        QCOMPARE(f.log(3).size(), 0); // positions write no log entry
        m.forgetWindowPositions();
        QVERIFY(m.windowPositions.isActive());
        QVERIFY(f.db.connection().tableExists(u"posicao.DB"_s));
        QCOMPARE(f.db.count(u"posicao"_s), 0);
        QVERIFY(!m.readWindowPosition(1));
    }

    // Every window reads its position while it is made, outside any handler: a positions table that
    // cannot be read is told once and the windows keep their places.
    void unreadablePositionsAreToldOnce()
    {
        Fixture f;
        f.db.connection().execute(u"drop table posicao"_s);
        f.db.connection().execute(u"create table posicao (form integer, x integer)"_s);
        f.start();
        f.dialogs.calls.clear();
        for (int id : {100, 1, 2, 30})
            QVERIFY(!f.module->readWindowPosition(id));
        QCOMPARE(f.dialogs.calls.size(), 1);
        QVERIFY2(f.dialogs.calls[0].text.contains(u"posicao"_s), qPrintable(f.dialogs.calls[0].text));
    }

    // A practice without the sibling product (none of its accounting tables) deletes a patient; one
    // that has only some of them is told which one is missing, in Portuguese, and deletes nothing.
    void deletionWithoutTheSiblingProduct_data()
    {
        QTest::addColumn<QStringList>("kept"); // the sibling product's tables left in the database
        QTest::newRow("none of them") << QStringList();
        QTest::newRow("all but the partial payments") << QStringList{u"factura"_s, u"linhas"_s, u"LinhasC"_s};
    }
    void deletionWithoutTheSiblingProduct()
    {
        QFETCH(QStringList, kept);
        Fixture f;
        f.db.createSiblingTables();
        for (const QString& table : {u"factura"_s, u"linhas"_s, u"LinhasC"_s, u"PagParc"_s})
            if (!kept.contains(table))
                f.db.connection().execute(u"drop table "_s + table);
        const int nf = f.db.addPatient(u"RUI"_s);
        f.db.addTreatment(nf, u"11"_s, u"EXODONTIA"_s);
        f.start();
        QVERIFY(f.module->patients.locate(u"NF"_s, nf));
        f.dialogs.answerYes();
        const bool deleted = f.module->attempt([&] { f.module->patients.remove(); });
        QCOMPARE(deleted, kept.isEmpty());
        QCOMPARE(f.db.count(u"Klvid"_s), kept.isEmpty() ? 0 : 1);
        QCOMPARE(f.db.count(u"BDTR"_s), kept.isEmpty() ? 0 : 1);
        const QStringList told = f.dialogs.texts(DialogCall::Kind::Message);
        if (kept.isEmpty()) {
            QCOMPARE(told, QStringList());
            return;
        }
        QCOMPARE(told.size(), 1);
        QVERIFY2(told[0].contains(u"«PagParc»"_s, Qt::CaseInsensitive) && told[0].contains(u"NCM"_s),
                 qPrintable(told[0]));
    }

    // An existing practice without some reference tables is told once which ones are missing and where
    // they come from, and is not changed: the start makes none of them.
    void missingReferenceTablesAreToldOnce_data()
    {
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<QString>("named");
        QTest::newRow("all three") << QStringList{u"MEDICO"_s, u"EXAME"_s, u"CONVENCAO"_s}
                                   << u"Faltam nesta base de dados as tabelas dos médicos (MEDICO), dos exames "
                                      u"(EXAME) e das convenções (CONVENCAO)."_s;
        QTest::newRow("doctors only") << QStringList{u"MEDICO"_s}
                                      << u"Falta nesta base de dados a tabela dos médicos (MEDICO)."_s;
    }
    void missingReferenceTablesAreToldOnce()
    {
        QFETCH(QStringList, dropped);
        QFETCH(QString, named);
        Fixture f;
        f.db.addPatient(u"ANA"_s);
        for (const QString& table : dropped)
            f.db.connection().execute(u"drop table "_s + table);
        f.start();
        const QStringList messages = f.dialogs.texts(DialogCall::Kind::Message);
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].contains(named), qPrintable(messages[0]));
        QVERIFY2(messages[0].contains(u"NCM"_s) && messages[0].contains(u"«Médicos...»"_s), qPrintable(messages[0]));
        for (const QString& table : dropped)
            QVERIFY2(!f.db.connection().tableExists(table), qPrintable(table));
        QVERIFY(f.module->patients.isActive());
        QCOMPARE(f.module->procedures.isActive(), !dropped.contains(u"EXAME"_s));

        // Made on the user's word (the editors ask), they open and the next start says nothing.
        QVERIFY(f.module->makeReferenceTables());
        for (engine::Table* table : {&f.module->doctors, &f.module->procedures, &f.module->healthSystems})
            QVERIFY2(table->isActive(), qPrintable(table->tableName()));
        f.module.reset();
        f.dialogs.calls.clear();
        f.start();
        QCOMPARE(f.dialogs.calls.size(), 0);
    }

    // The alias names a folder: missing, it is an error naming it; without a database, a new practice
    // only when the user says so; the per-user default folder is made on first use without asking.
    void newPracticeOnlyWhereAsked()
    {
        SKIP_ON_TEST_SERVER("a practice in a folder: missing, empty or the per-user default");
        platform::ScriptedDialogs dialogs;
        platform::FakeClock clock{QDateTime(QDate(2026, 12, 12), QTime(10, 30))};
        QTemporaryDir dir;
        const QString missing = dir.filePath(u"partilha/klv"_s);
        engine::Aliases::define(u"Vizoviv2"_s, missing);
        const QString message = engineError([&] { data::DataModule module(dialogs, clock); });
        QVERIFY2(message.contains(QDir::toNativeSeparators(missing)), qPrintable(message));
        QVERIFY(!QFileInfo::exists(missing));
        QVERIFY(dialogs.calls.isEmpty());

        const QString empty = dir.filePath(u"vazia"_s);
        QVERIFY(QDir().mkpath(empty));
        engine::Aliases::define(u"Vizoviv2"_s, empty);
        dialogs.answerNo();
        QVERIFY_THROWS_EXCEPTION(engine::Abort, data::DataModule(dialogs, clock));
        QCOMPARE(
            dialogs.texts(DialogCall::Kind::Confirm),
            QStringList{
                u"Não existe nenhuma base de dados na pasta «%1».\r\rDeseja criar nesta pasta um novo consultório, vazio?"_s
                    .arg(QDir::toNativeSeparators(empty))});
        QCOMPARE(QDir(empty).entryList(QDir::Files), QStringList());

        dialogs.calls.clear();
        dialogs.answerYes();
        {
            data::DataModule module(dialogs, clock);
            QVERIFY(module.patients.isActive());
            // A new practice runs on its own: the reference tables are made, empty, and open.
            for (engine::Table* table : {&module.doctors, &module.procedures, &module.healthSystems}) {
                QVERIFY2(table->isActive(), qPrintable(table->tableName()));
                QVERIFY(table->isEmpty());
            }
            QCOMPARE(dialogs.texts(DialogCall::Kind::Message), QStringList());
        }
        dialogs.calls.clear();
        {
            data::DataModule again(dialogs, clock);
            QVERIFY(again.doctors.isActive());
        }
        QCOMPARE(dialogs.calls.size(), 0);

        engine::Aliases::forget(u"Vizoviv2"_s);
        const QByteArray oldData = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", dir.filePath(u"home"_s).toUtf8());
        dialogs.calls.clear();
        {
            data::DataModule firstUse(dialogs, clock);
            QVERIFY(firstUse.patients.isActive());
            QVERIFY(firstUse.doctors.isActive());
        }
        qputenv("XDG_DATA_HOME", oldData);
        QVERIFY(QFileInfo::exists(dir.filePath(u"home/klv/Vizoviv2/klv.sqlite"_s)));
        QCOMPARE(dialogs.texts(DialogCall::Kind::Confirm), QStringList());
    }

    // Another copy deleted the patient: a detail row is not saved for it, and stays to be dealt with.
    void detailRowForPatientDeletedElsewhereIsRefused()
    {
        Fixture f;
        const int nf = f.db.addPatient(u"RUI"_s);
        f.start();
        auto& bdtr = f.module->treatments;
        bdtr.append();
        bdtr.fieldByName(u"TRATAMENTO"_s).setAsString(u"EXODONTIA"_s);
        auto& klvp = f.module->plans;
        f.db.connection().execute(u"delete from Klvid where NF = :nf"_s, {nf});
        QCOMPARE(engineError([&] { bdtr.post(); }), PatientGoneMessage);
        QCOMPARE(bdtr.state(), engine::DatasetState::Insert);
        QCOMPARE(bdtr.fieldByName(u"TRATAMENTO"_s).asString(), u"EXODONTIA"_s);
        bdtr.cancel();
        klvp.append();
        QCOMPARE(engineError([&] { klvp.post(); }), PatientGoneMessage);
        klvp.cancel();
        QCOMPARE(f.db.count(u"BDTR"_s), 0);
        QCOMPARE(f.db.count(u"KLVP"_s), 0);
        QCOMPARE(f.log(3).size(), 0);
    }

    // A lock held by another program: each try is short and the windows are painted between tries;
    // then the user reads that another workstation holds the database, and the row stays in edit.
    void lockHeldElsewhereKeepsTheRowInEdit()
    {
        Fixture f;
        f.db.addPatient(u"ANA"_s);
        f.start();
        int pauses = 0;
        f.module->database().setBusyWait(400, [&] { ++pauses; });
        auto& t1 = f.module->patients;
        // The other program writes the patient's row and does not let go.
        f.db.connection().startTransaction();
        f.db.connection().execute(u"update Klvid set TELEF = TELEF"_s);
        // SQLite's writer holds the whole file, so even the log entry of the edit waits; a server holds
        // only that row, and the edit is logged.
        const QString refusedEdit = onTestServer() ? QString() : LockedMessage;
        QCOMPARE(engineError([&] { t1.edit(); }), refusedEdit);
        QCOMPARE(t1.state(), engine::DatasetState::Edit);
        t1.fieldByName(u"MORADA"_s).setAsString(u"RUA B"_s);
        QCOMPARE(engineError([&] { t1.post(); }), LockedMessage);
        QCOMPARE(t1.state(), engine::DatasetState::Edit);
        QVERIFY(pauses > 1);
        f.db.connection().rollback();

        t1.post();
        QCOMPARE(f.db.connection().select(u"select MORADA from Klvid"_s).value(0).value(0).toString(), u"RUA B"_s);
        QCOMPARE(f.log(3).last(), (QStringList{u"Pacientes"_s, u"gravado"_s, u"registo: 1"_s}));
        QCOMPARE(f.log(3).size(), refusedEdit.isEmpty() ? 2 : 1);
    }

    // A change and its log entry are stored together or not at all; a row whose entry cannot be
    // written stays in edit with what was typed.
    void changeAndLogEntryCommitTogether()
    {
        Fixture f;
        const int nf = f.db.addPatient(u"ANA"_s);
        f.db.addTreatment(nf, u"11"_s, u"RESTAURAÇÃO"_s);
        f.start();
        auto& bdtr = f.module->treatments;
        auto& log = f.module->auditLog;
        log.close(); // the log cannot be written

        bdtr.append();
        bdtr.fieldByName(u"TRATAMENTO"_s).setAsString(u"EXODONTIA"_s);
        QVERIFY(!engineError([&] { bdtr.post(); }).isEmpty());
        QCOMPARE(bdtr.state(), engine::DatasetState::Insert);
        QCOMPARE(bdtr.fieldByName(u"TRATAMENTO"_s).asString(), u"EXODONTIA"_s);
        QCOMPARE(f.db.count(u"BDTR"_s), 1);
        QCOMPARE(bdtr.recordCount(), 1);
        QVERIFY(!f.db.connection().inTransaction() && !f.module->database().inTransaction());

        bdtr.cancel();
        bdtr.first();
        QVERIFY(!engineError([&] { bdtr.remove(); }).isEmpty());
        QCOMPARE(f.db.count(u"BDTR"_s), 1);
        QCOMPARE(bdtr.recordCount(), 1);

        // With the log back, the same row is saved once, with its entry.
        log.open();
        bdtr.append();
        bdtr.fieldByName(u"TRATAMENTO"_s).setAsString(u"EXODONTIA"_s);
        bdtr.post();
        QCOMPARE(f.db.count(u"BDTR"_s), 2);
        QCOMPARE(f.log(3), (QList<QStringList>{
                               {u"Tratamentos"_s, u"gravado"_s, u"registo: %1  Tratamento: EXODONTIA"_s.arg(nf)}}));
    }

    // Text is cut to its field by whole characters, and what fits is stored as typed.
    void textCutByWholeCharacters_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        const QString letters49(49, u'A');
        const QString emoji = u"\U0001F600"_s;
        QTest::newRow("49 letters and an emoji") << letters49 + emoji << letters49 + emoji;
        QTest::newRow("50 letters and an emoji") << letters49 + u'B' + emoji << letters49 + u'B';
        QTest::newRow("48 letters and two emoji")
            << QString(48, u'A') + emoji + emoji << QString(48, u'A') + emoji + emoji;
        QTest::newRow("a letter and its accent at the edge") << letters49 + u"E\u0301"_s << letters49;
        QTest::newRow("accented letters") << QString(60, u'Ç') << QString(50, u'Ç');
    }

    void textCutByWholeCharacters()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        Fixture f;
        f.db.addPatient(u"ANA"_s);
        f.start();
        auto& t1 = f.module->patients;
        t1.edit();
        t1.fieldByName(u"NOME"_s).setAsString(typed);
        t1.post();
        QCOMPARE(f.db.connection().select(u"select NOME from Klvid"_s).value(0).value(0).toString(), stored);
    }

    // Two copies may each have made a prosthesis sheet for the patient: the deletion takes both.
    void deletionTakesEveryProsthesisSheet()
    {
        Fixture f;
        f.db.createSiblingTables();
        const int nf = f.db.addPatient(u"RUI"_s);
        f.db.insert(u"PROTESE"_s, {{u"NFPROT"_s, nf}, {u"D11"_s, u"COROA"_s}});
        f.db.insert(u"PROTESE"_s, {{u"NFPROT"_s, nf}, {u"D21"_s, u"PONTE"_s}});
        f.start();
        f.dialogs.answerYes();
        f.module->patients.remove();
        QCOMPARE(f.db.count(u"Klvid"_s), 0);
        QCOMPARE(f.db.count(u"PROTESE"_s), 0);
    }

    // The task key counts an empty doctor as one doctor: a second task at the same day and hour is a
    // key violation, as with a doctor.
    void taskKeyRefusesASecondTaskWithoutDoctor()
    {
        Fixture f;
        f.start();
        auto& tasks = f.module->tasks;
        tasks.open();
        const auto add = [&](std::optional<int> doctor, int hour) {
            tasks.append();
            if (doctor)
                tasks.fieldByName(u"Medico"_s).setAsInteger(*doctor);
            tasks.fieldByName(u"Dia"_s).setValue(QDate(2026, 12, 14));
            tasks.fieldByName(u"Hora"_s).setValue(QTime(hour, 0));
            tasks.fieldByName(u"Assunto"_s).setAsString(u"LIGAR"_s);
            return engineError([&] { tasks.post(); });
        };
        QCOMPARE(add(std::nullopt, 9), QString());
        QCOMPARE(add(std::nullopt, 10), QString());
        QCOMPARE(add(1, 9), QString());
        for (const std::optional<int> doctor : {std::optional<int>(), std::optional<int>(1)}) {
            const QString message = add(doctor, 9);
            QCOMPARE(message,
                     u"Erro ao gravar em «Tarefa.DB»: Violação de chave: já existe um registo com a mesma chave."_s);
            QCOMPARE(tasks.state(), engine::DatasetState::Insert);
            tasks.cancel();
        }
        QCOMPARE(f.db.count(u"Tarefa.DB"_s), 3);
    }

    // The plan row takes the current patient's number at every save, whatever the row held.
    void planRowTakesThePatientAtEverySave()
    {
        Fixture f;
        f.db.addPatient(u"ANA"_s);
        const int nf = f.db.addPatient(u"RUI"_s);
        f.db.addPlan(nf, u"LIMPEZA"_s);
        f.start();
        QVERIFY(f.module->patients.locate(u"NF"_s, nf));
        auto& klvp = f.module->plans;
        klvp.edit();
        klvp.fieldByName(u"NFP"_s).clear();
        klvp.post();
        klvp.append();
        klvp.fieldByName(u"NFP"_s).setAsInteger(nf - 1);
        klvp.post();
        QCOMPARE(f.db.connection().select(u"select NFP from KLVP where NFP = :nf"_s, {nf}).size(), 2);
    }

    // DATAI is the moment a row was first saved: later saves leave it.
    void entryMomentStampedOnFirstSaveOnly()
    {
        Fixture f;
        f.db.addPatient(u"ANA"_s);
        f.start();
        const QDateTime first = f.clock.now();
        for (engine::Table* table : {&f.module->treatments, &f.module->plans}) {
            table->append();
            table->post();
        }
        f.clock.setNow(first.addDays(3));
        f.module->treatments.edit();
        f.module->treatments.fieldByName(u"TRATAMENTO"_s).setAsString(u"EXODONTIA"_s);
        f.module->treatments.post();
        f.module->plans.edit();
        f.module->plans.fieldByName(u"ACCAO"_s).setAsString(u"LIMPEZA"_s);
        f.module->plans.post();
        for (const char* table : {"BDTR", "KLVP"})
            QCOMPARE(f.db.connection()
                         .select(u"select DATAI from "_s + QString::fromLatin1(table))
                         .value(0)
                         .value(0)
                         .toDateTime(),
                     first);
    }

    // A procedure code added by another program meanwhile is known when a treatment is edited.
    void procedureCodesReadAgainBeforeTreatmentEdit()
    {
        Fixture f;
        const int nf = f.db.addPatient(u"ANA"_s);
        f.db.addTreatment(nf, u"11"_s, u"RESTAURAÇÃO"_s);
        f.start();
        f.db.addProcedure(u"R01"_s, u"Restauração a compósito"_s);
        auto& codes = f.module->procedures; // the list the grid's procedure column offers
        QCOMPARE(codes.recordCount(), 0);
        auto& bdtr = f.module->treatments;
        bdtr.edit();
        QCOMPARE(codes.recordCount(), 1);
        QCOMPARE(codes.fieldByName(u"DESCRICAO"_s).asString(), u"Restauração a compósito"_s);
        bdtr.fieldByName(u"CODEXF"_s).setAsString(u"R01"_s);
        QCOMPARE(bdtr.fieldByName(u"RECEBIDO"_s).asString(), u"Restauração a compósito"_s);
    }

    // Two workstations on one patient: fields changed on one side only merge without a word; a field
    // changed on both is asked about, and the user keeps his value or takes the other's.
    void twoWorkstationsSaveOnePatient_data()
    {
        QTest::addColumn<QString>("theirName");           // what the other workstation stores in NOME
        QTest::addColumn<std::optional<bool>>("keepOwn"); // the answer; nullopt: nothing is asked
        QTest::addColumn<QString>("storedName");
        QTest::newRow("other field elsewhere") << QString() << std::optional<bool>() << u"ANA SOUSA"_s;
        QTest::newRow("same field, keep own") << u"ANA SILVA"_s << std::optional<bool>(true) << u"ANA SOUSA"_s;
        QTest::newRow("same field, take theirs") << u"ANA SILVA"_s << std::optional<bool>(false) << u"ANA SILVA"_s;
        QTest::newRow("only the case elsewhere") << u"Ana"_s << std::optional<bool>(true) << u"ANA SOUSA"_s;
    }
    void twoWorkstationsSaveOnePatient()
    {
        QFETCH(QString, theirName);
        QFETCH(std::optional<bool>, keepOwn);
        QFETCH(QString, storedName);
        Fixture f;
        const int nf = f.db.addPatient(u"ANA"_s, {{u"MORADA"_s, u"RUA VELHA"_s}, {u"TELEF"_s, u"111"_s}});
        f.start();
        auto& patients = f.module->patients;
        patients.edit();
        patients.fieldByName(u"NOME"_s).setAsString(u"ANA SOUSA"_s);
        patients.fieldByName(u"MORADA"_s).setAsString(u"RUA NOVA"_s);
        // The other workstation, on its own connection, saves first.
        f.db.connection().execute(u"update Klvid set TELEF = '222' where NF = :nf"_s, {nf});
        if (!theirName.isEmpty())
            f.db.connection().execute(u"update Klvid set NOME = :n where NF = :nf"_s, {theirName, nf});
        if (keepOwn)
            *keepOwn ? f.dialogs.answerYes() : f.dialogs.answerNo();
        patients.post();

        const QStringList asked = f.dialogs.texts(platform::DialogCall::Kind::Confirm);
        QCOMPARE(asked.size(), keepOwn ? 1 : 0);
        if (keepOwn) {
            QVERIFY2(asked[0].startsWith(u"O paciente foi alterado noutro posto: "_s), qPrintable(asked[0]));
            QVERIFY2(asked[0].contains(theirName) && asked[0].contains(u"ANA SOUSA"_s), qPrintable(asked[0]));
            QVERIFY2(!asked[0].contains(u"RUA"_s), qPrintable(asked[0])); // only what both changed
        }
        QCOMPARE(patients.state(), engine::DatasetState::Browse);
        const QVariantList row =
            f.db.connection().select(u"select NOME, MORADA, TELEF from Klvid where NF = :nf"_s, {nf}).value(0);
        QCOMPARE(row, (QVariantList{storedName, u"RUA NOVA"_s, u"222"_s}));
        QCOMPARE(patients.fieldByName(u"NOME"_s).asString(), storedName);
    }

    // A dataset that asks nothing refuses the save with a message; nothing is written over the other's.
    void saveOverAChangeElsewhereIsRefused()
    {
        Fixture f;
        const int nf = f.db.addPatient(u"ANA"_s);
        f.db.addTreatment(nf, u"11"_s, u"RESTAURAÇÃO"_s, {}, 0, {{u"honor"_s, 10.0}});
        f.start();
        auto& bdtr = f.module->treatments;
        bdtr.edit();
        bdtr.fieldByName(u"honor"_s).setAsFloat(40);
        f.db.connection().execute(u"update BDTR set honor = 25"_s);
        const QString message = engineError([&] { bdtr.post(); });
        QVERIFY2(message.contains(u"alterado noutro posto"_s), qPrintable(message));
        QCOMPARE(bdtr.state(), engine::DatasetState::Edit);
        QCOMPARE(f.db.connection().select(u"select honor from BDTR"_s).value(0).value(0).toDouble(), 25.0);
    }

    // A save that reaches no row, because another copy deleted it meanwhile, is an error, not a success.
    void saveOfRowDeletedElsewhereIsAnError()
    {
        Fixture f;
        const int nf = f.db.addPatient(u"ANA"_s);
        f.db.addTreatment(nf, u"11"_s, u"RESTAURAÇÃO"_s);
        f.start();
        auto& bdtr = f.module->treatments;
        bdtr.edit();
        bdtr.fieldByName(u"honor"_s).setAsFloat(40);
        f.db.connection().execute(u"delete from BDTR"_s);
        const QString message = engineError([&] { bdtr.post(); });
        QVERIFY2(message.contains(u"apagado por outro utilizador"_s), qPrintable(message));
        QCOMPARE(bdtr.state(), engine::DatasetState::Edit);
        QCOMPARE(f.log(3).size(), 1); // "editar" only: no "gravado" for what was not saved
    }
};

QTEST_MAIN(DataModuleTest)
#include "test_data_module.moc"
