// Errors raised by the database engine, and the silent abort a rule uses to abandon an operation.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <exception>

namespace engine {

// A failure of the engine, with a readable message naming the table, field or statement.
class EngineError : public std::exception {
public:
    explicit EngineError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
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
