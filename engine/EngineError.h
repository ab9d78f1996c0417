// Errors raised by the database engine, and the silent abort a rule uses to abandon an operation.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <exception>

namespace engine {

// What kind of failure an error of the database is, as the backend that met it tells it; Other for
// the engine's own errors and anything not told apart.
enum class ErrorKind {
    Other,
    MissingTable,
    MissingColumn,
    Constraint, // a key, a required value or a check refused the row
    ReadOnly,   // the database may not be written here
    DiskFull,
    Busy,           // another workstation holds the database
    ConnectionLost, // the file or the server went out of reach
    TextRefused,    // the database refused a text (a zero byte, an encoding)
};

// A failure of the engine, with a readable message naming the table, field or statement. Errors of
// the database carry their kind, and the database's own text with the statement as details, for a
// "Detalhes" part of a message and for the log; the message itself is in the user's terms.
class EngineError : public std::exception {
public:
    explicit EngineError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    EngineError(QString message, ErrorKind kind, QString details = {})
        : m_message(std::move(message)), m_utf8(m_message.toUtf8()), m_kind(kind), m_details(std::move(details))
    {
    }
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }
    ErrorKind kind() const { return m_kind; }
    const QString& details() const { return m_details; }

private:
    QString m_message;
    QByteArray m_utf8;
    ErrorKind m_kind = ErrorKind::Other;
    QString m_details;
};

// The database as a whole could not be used (held by another workstation, out of reach): said as it
// is, without naming the table being written, since the row is not at fault.
class DatabaseUnavailable : public EngineError {
public:
    using EngineError::EngineError;
};

// A post refused because another connection changed, since this one read them, fields the post
// would write: nothing was written. Each field with the value now stored there.
class RowChangedElsewhere : public EngineError {
public:
    struct Change {
        int bufferIndex;
        QVariant stored; // in stored form
    };
    RowChangedElsewhere(QString message, QList<Change> changes)
        : EngineError(std::move(message)), m_changes(std::move(changes))
    {
    }
    const QList<Change>& changes() const { return m_changes; }

private:
    QList<Change> m_changes;
};

// Thrown by an event handler to abandon the operation silently; callers show nothing.
class Abort : public std::exception {
public:
    const char* what() const noexcept override { return "operation abandoned"; }
};

} // namespace engine
