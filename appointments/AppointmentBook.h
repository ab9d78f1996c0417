// The appointment book: appointments as rows of the agenda table, booked, moved, resized, cancelled and marked.
#pragma once

#include "appointments/Appointment.h"

#include <QHash>
#include <QList>
#include <exception>
#include <functional>
#include <optional>

namespace engine {
class Connection;
}

namespace appointments {

struct BookDoctor {
    int code = 0;
    QString name;
    int slotMinutes = 15; // MEDICO.DURACAO, 15 when empty
};

// A booking refused because it falls over another appointment of the same doctor.
class AppointmentClash : public std::exception {
public:
    explicit AppointmentClash(Appointment other) : m_other(std::move(other)) {}
    const Appointment& other() const { return m_other; }
    // "Já existe uma marcação de NAME às HH:mm ..." for the user.
    QString message() const;
    const char* what() const noexcept override { return "appointment clash"; }

private:
    Appointment m_other;
};

class AppointmentBook {
public:
    static constexpr int DefaultSlotMinutes = 15;
    // Writes one entry of the audit log (action, description); runs after each change is stored.
    using AuditWriter = std::function<void(const QString& action, const QString& description)>;

    AppointmentBook(engine::Connection& connection, AuditWriter audit);

    // The active doctors, by number.
    QList<BookDoctor> activeDoctors();
    OpeningHours openingHours();
    // EXAME's descriptions by code.
    QHash<QString, QString> procedureNames();
    // The appointments of the doctors (all when empty) from first to last day, by day and time.
    QList<Appointment> appointments(const QList<int>& doctors, const QDate& first, const QDate& last);
    std::optional<Appointment> find(qint64 row);

    // Each change checks for a clash and writes under a write lock, so that two workstations booking
    // the same time never both succeed. A clash throws AppointmentClash and stores nothing.
    Appointment book(Appointment appointment);
    // Moves to another doctor, day or time, and sets the length; the rest stays.
    Appointment reschedule(qint64 row, int doctor, const QDate& day, const QTime& start, int minutes);
    void cancel(qint64 row);
    // "C" attended, "F" missed, empty: neither.
    void mark(qint64 row, const QString& state);
    // Name, patient, procedure and notes.
    void describe(const Appointment& appointment);

private:
    template <typename Operation>
    auto underWriteLock(Operation operation);
    void checkClash(const Appointment& appointment);
    Appointment require(qint64 row);
    QString description(const Appointment& a) const;
    QHash<int, int> slotMinutesByDoctor();
    QVariant boundDay(const QDate& day) const;

    engine::Connection& m_connection;
    AuditWriter m_audit;
};

} // namespace appointments
