// A database of the system for tests, on SQLite or on the test server (see TestLocation), with helpers
// that add rows.
#pragma once

#include "engine/Connection.h"
#include "tests/support/TestLocation.h"

#include <QDateTime>
#include <QVariantMap>
#include <memory>

class TestDatabase {
public:
    // Opens a fresh database under connectionName and creates the system tables and the reference
    // tables (doctors, procedures, health systems) that the application reads but never makes.
    // The alias "Vizoviv2" names it for as long as it lives.
    // Throws engine::EngineError when the database cannot be made.
    explicit TestDatabase(const QString& connectionName = QStringLiteral("Zuvazezo"));
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    engine::Connection& connection() { return *m_connection; }
    // The database, as Connection::open and Aliases::define take it.
    QString location() const { return m_place.location(); }
    // A temporary directory for the test's own files (the database's too, on SQLite).
    QString directory() const { return m_place.directory(); }

    // The sibling product's tables the system reads: agenda, factura, linhas, LinhasC, PagParc.
    void createSiblingTables();

    // Inserts one row; values by column name.
    void insert(const QString& table, const QVariantMap& values);
    int count(const QString& table);

    // Returns the patient's NF. Further columns of Klvid go in fields.
    int addPatient(const QString& name, const QVariantMap& fields = {});
    void addTreatment(int nf, const QString& tooth, const QString& text, const QDateTime& date = {}, qint32 colour = 0,
                      const QVariantMap& fields = {});
    void addPlan(int nf, const QString& action, const QString& description = {}, const QVariantMap& fields = {});
    // Returns the doctor's CODIGO.
    int addDoctor(const QString& name, const QString& password = {}, bool active = true);
    void addProcedure(const QString& code, const QString& description);

    // The sibling product's rows (createSiblingTables first).
    void addInvoice(int number, int patient, const QDateTime& date, double total,
                    const QString& type = QStringLiteral("FT"));
    void addInvoiceLine(int number, int patient, const QString& procedure, double price,
                        const QString& type = QStringLiteral("FT"));
    void addAgenda(int doctor, const QDateTime& day, const QString& time, const QString& patientName,
                   const QString& procedure = {}, const QString& state = {}, const QString& notes = {});

private:
    int lastNumber(const QString& table, const QString& column);

    TestLocation m_place;
    std::unique_ptr<engine::Connection> m_connection;
};
