// Where a test's database lives: a temporary directory (SQLite) or a database of its own on the test
// server (PostgreSQL). The environment chooses for the whole test process.
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QTest>

// Whether this test process runs on the PostgreSQL test server: KLV_TEST_BACKEND=postgres, with the
// server's location in KLV_TEST_POSTGRES (postgresql://postgres@127.0.0.1:PORT/postgres).
bool onTestServer();

// Skips the current test function on the test server, for what only the SQLite file has.
#define SKIP_ON_TEST_SERVER(reason)                                                                                    \
    do {                                                                                                               \
        if (onTestServer())                                                                                            \
            QSKIP("SQLite only: " reason);                                                                             \
    } while (false)

// A fresh, empty database and a temporary directory, both gone with the object.
class TestLocation {
public:
    // Throws engine::EngineError when the directory or the database cannot be made.
    TestLocation();
    // Drops the server's database, closing whatever connections are still on it.
    ~TestLocation();
    TestLocation(const TestLocation&) = delete;
    TestLocation& operator=(const TestLocation&) = delete;

    // The database, as Connection::open takes it: the directory on SQLite, a server location otherwise.
    QString location() const { return m_database.isEmpty() ? m_dir.path() : m_location; }
    // A temporary directory for the test's own files (the database's too, on SQLite).
    QString directory() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QString m_database; // its name on the server; empty on SQLite
    QString m_location;
};
