// The data module: the connection, every table and query of the system, and the rules of the data.
#pragma once

#include "data/MedicalAlerts.h"
#include "engine/Connection.h"
#include "engine/Query.h"
#include "engine/Table.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace platform {
class Clock;
class Dialogs;
} // namespace platform

namespace data {

struct WindowPosition {
    int top = 0;
    int left = 0;
    int height = 0;
    int width = 0;
};

// What the data rules ask of the windows; each may be left empty.
struct DataModuleHooks {
    std::function<void()> afterPatientCascade;        // the main window's after-navigation actions (refresh)
    std::function<void()> closeSoundDevice;           // the voice-note player lets go of its file
    std::function<void()> treatmentDeleted;           // redraw the visible charts
    std::function<std::optional<int>()> taskDoctor;   // the doctor chosen in the task manager
    std::function<void(const QDate&)> taskDayChanged; // the task manager shows the current task's day
};

class DataModule : public QObject {
    Q_OBJECT
    // First, so that every component below can refer to it.
    platform::Dialogs& m_dialogs;
    platform::Clock& m_clock;
    std::unique_ptr<engine::Connection> m_connection;

public:
    static constexpr const char* aliasName = "Vizoviv2";
    static constexpr const char* connectionName = "Zuvazezo";

    // Connects through the alias (throws engine::EngineError when the database cannot be reached, and
    // engine::Abort when the user would not make a new practice in a folder without one), creates
    // missing tables, brings older schemas up to date, opens every component and writes the
    // start-up counts to the log.
    DataModule(platform::Dialogs& dialogs, platform::Clock& clock, QObject* parent = nullptr);
    ~DataModule() override;

    DataModuleHooks hooks;

    engine::Connection& database() { return *m_connection; }
    platform::Dialogs& dialogs() { return m_dialogs; }
    platform::Clock& clock() { return m_clock; }
    // Runs operation for a window: a handler's abort ends it silently, an engine error is told in a
    // message. False when it did not run to its end.
    bool attempt(const std::function<void()>& operation);

    // The tables, by what they hold (the stored table in the comment).
    engine::Table patients;        // Klvid
    engine::Table prostheses;      // PROTESE, prosthesis notes of the current patient
    engine::Table treatments;      // BDTR, treatments of the current patient
    engine::Table plans;           // KLVP, plans of the current patient
    engine::Table materials;       // MATERAIS
    engine::Table radiographs;     // RAIOX.DB, radiographs of the current patient
    engine::Table procedures;      // EXAME, procedure codes
    engine::Table healthSystems;   // CONVENCAO
    engine::Table doctors;         // MEDICO, active doctors only
    engine::Table clinic;          // EMPRESA
    engine::Table windowPositions; // posicao.DB
    engine::Table auditLog;        // logs.db
    engine::Table tasks;           // Tarefa.DB (opened by the task manager)
    // The reference tables as their editors change them (opened by the editors).
    engine::Table doctorRecords;       // MEDICO, active and inactive doctors
    engine::Table procedureRecords;    // EXAME
    engine::Table healthSystemRecords; // CONVENCAO
    // The queries.
    engine::Query patientNames;       // numbers and names of every patient
    engine::Query prosthesisTeeth;    // the teeth of a patient's prosthesis marks
    engine::Query statisticsCount;    // visits in a period, for the production statistics
    engine::Query statisticsSum;      // fees in a period, for the production statistics
    engine::Query doctorAppointments; // a doctor's appointments of a day, from the sibling product's agenda
    engine::Query doctorPasswords;    // active doctors with their passwords
    engine::Query invoices;           // the sibling product's invoices of the current patient
    engine::Query scratch;            // the scratch query of runSql

    // The medical alerts of the current patient, from the practice's rules.
    PatientAlerts patientAlerts;

    // Runs one statement on the scratch query with at most one parameter (bound to the first marker).
    // Opened: true when it produced a row, and the rows stay readable until the next call.
    bool runSql(const QString& sql, const QVariant& parameter, bool open);
    // Executes, swallowing any error; false when the statement failed.
    bool tryExecSql(const QString& sql);
    // What names a doctor: patients, treatments, plans and tasks. A doctor so named is never deleted.
    struct DoctorUse {
        int patients = 0;
        int treatments = 0;
        int plans = 0;
        int tasks = 0;
        bool any() const { return patients + treatments + plans + tasks > 0; }
        QString text() const; // "2 tratamentos e 1 tarefa"
    };
    DoctorUse doctorUse(const QVariant& code);

    // Makes the reference tables the practice lacks (empty) and opens the doctors, procedures and
    // health systems; an engine error is told. False when they could not be made or opened.
    bool makeReferenceTables();
    // Opens a component; on failure shows "ATENÇÃO: Erro ao abrir «« name »»" and leaves it closed.
    bool openDataset(engine::Dataset& component);
    // Appends one entry to the audit log, saved at once and chained (AuditChain.h).
    // mark: what a deleted treatment row drew (DeletedMarks.h), kept in the entry's column `marca`.
    void writeLog(const QString& app, const QString& table, const QString& action, const QString& description,
                  const QString& mark = {});

    // Nothing when no position is stored for the window, or the positions cannot be read (told once).
    std::optional<WindowPosition> readWindowPosition(int id);
    void saveWindowPosition(int id, int top, int left, int height, int width);
    // Forgets every stored position: the table is dropped and made anew, empty.
    void forgetWindowPositions();

    // The name a component is reported under by openDataset.
    static QString componentName(const engine::Dataset& component);

private:
    void openDatabase();
    void declareComponents();
    void installRules();
    void installReferenceRules();
    void upgradeSchema();
    void openComponents();
    void writeStartupCounts();
    void beforePatientDelete();
    void afterPatientDelete();
    void rollBackPatientDeletion();
    void requirePatient(const QVariant& nf);
    void beginDeletion(engine::Dataset& table, const std::function<void()>& logEntry);
    void endDeletion(engine::Dataset& table, bool done);

    std::optional<qint64> m_deletingPatient;
    engine::Dataset* m_deletingRow = nullptr; // whose deletion runs in a transaction of its own
    bool m_positionsErrorShown = false;
};

} // namespace data
