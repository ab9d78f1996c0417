// The appointment book over the agenda table: reading a range of days, and changes under a write lock.
#include "appointments/AppointmentBook.h"

#include "data/AppointmentSchema.h"
#include "engine/Connection.h"
#include "engine/EngineError.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace appointments {

namespace {

// Fills %1 with the row identity column, %2 with the length column and %3 with the patient column.
// Unlike the query in appointments(), this one also selects data, at index 2; find reads the day
// from that index.
const QString selectColumns =
    u"select %1, codmedico, data, hora, nomeag, codexame, estado, notasag, %2, %3 from agenda"_s;

// Tells the backends apart by name alone. Only PostgreSQL takes the server paths for day bounds
// and table locking; any other backend takes the SQLite ones.
bool isServer(engine::Connection& connection)
{
    return connection.backend().name() == u"PostgreSQL";
}

} // namespace

QString AppointmentClash::message() const
{
    // The end shown is derived from start plus length. For example, a start of 10:00 with 30
    // minutes reads "até às 10:30".
    return u"Já existe uma marcação de %1 às %2 (até às %3) para este médico neste dia."_s.arg(
        m_other.name.trimmed(), hourText(m_other.start), hourText(m_other.end()));
}

AppointmentBook::AppointmentBook(engine::Connection& connection, AuditWriter audit)
    : m_connection(connection), m_audit(std::move(audit))
{
    // An empty writer is replaced by one that does nothing, so every change can call m_audit
    // without a check.
    if (!m_audit)
        m_audit = [](const QString&, const QString&) {};
}

QList<BookDoctor> AppointmentBook::activeDoctors()
{
    QList<BookDoctor> doctors;
    for (const QVariantList& row :
         m_connection.select(u"select codigo, nome, duracao from medico where Activo = True order by codigo"_s)) {
        // A DURACAO that is null, zero or negative reads as 0 or less and falls back to
        // DefaultSlotMinutes, so each doctor listed gets a positive slot.
        const int minutes = row.at(2).toInt();
        doctors.append({row.at(0).toInt(), row.at(1).toString().trimmed(), minutes > 0 ? minutes : DefaultSlotMinutes});
    }
    return doctors;
}

QHash<int, int> AppointmentBook::slotMinutesByDoctor()
{
    QHash<int, int> minutes;
    // Unlike activeDoctors, this includes inactive doctors, so appointments of a doctor no longer
    // active still get a length.
    for (const QVariantList& row : m_connection.select(u"select codigo, duracao from medico"_s))
        minutes.insert(row.at(0).toInt(), row.at(1).toInt() > 0 ? row.at(1).toInt() : DefaultSlotMinutes);
    return minutes;
}

OpeningHours AppointmentBook::openingHours()
{
    OpeningHours hours;
    // Only the first EMPRESA row in NOMEE order is used. With no rows, the defaults of 9:00 to
    // 19:00 stay.
    const QList<QVariantList> rows = m_connection.select(u"select %1, %2 from EMPRESA order by NOMEE"_s.arg(
        QString::fromLatin1(data::openingHourColumn), QString::fromLatin1(data::closingHourColumn)));
    if (rows.isEmpty())
        return hours;
    const QTime opening = parseHour(rows.first().at(0).toString());
    const QTime closing = parseHour(rows.first().at(1).toString());
    // Hours that do not make a day leave the usual ones.
    if (opening.isValid() && closing.isValid() && opening < closing) {
        hours.opening = opening;
        hours.closing = closing;
    }
    return hours;
}

QHash<QString, QString> AppointmentBook::procedureNames()
{
    QHash<QString, QString> names;
    for (const QVariantList& row : m_connection.select(u"select CODIGO, DESCRICAO from EXAME"_s))
        names.insert(row.at(0).toString().trimmed(), row.at(1).toString().trimmed());
    return names;
}

// The day as the agenda table is compared: the sibling product and older rows may hold the day alone,
// the day at midnight, or the day at midnight with milliseconds; all of them fall between two days.
QVariant AppointmentBook::boundDay(const QDate& day) const
{
    // The server bound is a midnight date-time. Otherwise the bound is the yyyy-MM-dd text, which
    // the comparison in appointments() treats as the lower end of a half-open day.
    if (isServer(m_connection))
        return day.startOfDay();
    return day.toString(Qt::ISODate);
}

// A query per day: the day of each row is the one asked for, so its stored date-time is never decoded.
QList<Appointment> AppointmentBook::appointments(const QList<int>& doctors, const QDate& first, const QDate& last)
{
    // Slot lengths are read once per call, not once per row.
    const QHash<int, int> slot = slotMinutesByDoctor();
    // The data column is left out here, so the indexes below differ from selectColumns: hora is at
    // 2, and the patient is at 8.
    const QString sql = u"select %1, codmedico, hora, nomeag, codexame, estado, notasag, %2, %3 from agenda"_s.arg(
                            m_connection.backend().rowIdColumn(), QString::fromLatin1(data::appointmentLengthColumn),
                            QString::fromLatin1(data::appointmentPatientColumn))
                        + u" where data >= :first and data < :after"_s;
    QList<Appointment> list;
    // Runs one query per day over the half-open range [day, next day). A three-day range makes
    // three queries, and a first day after the last makes none.
    for (QDate day = first; day <= last; day = day.addDays(1)) {
        for (const QVariantList& row : m_connection.select(sql, {boundDay(day), boundDay(day.addDays(1))})) {
            Appointment a;
            a.row = row.at(0).toLongLong();
            a.doctor = row.at(1).toInt();
            // The doctor filter is applied here, not in SQL. An empty list keeps every doctor.
            if (!doctors.isEmpty() && !doctors.contains(a.doctor))
                continue;
            a.day = day;
            a.start = parseHour(row.at(2).toString());
            // A row whose hour text parseHour rejects is left out of the list. Such a row is never
            // shown, found or counted by checkClash.
            if (!a.start.isValid())
                continue; // a row the book cannot place
            a.name = row.at(3).toString().trimmed();
            a.procedure = row.at(4).toString().trimmed();
            a.state = row.at(5).toString().trimmed();
            a.notes = row.at(6).toString();
            // A stored length of 0 or null takes the doctor's slot. A doctor missing from medico
            // gets DefaultSlotMinutes.
            a.minutes = row.at(7).toInt() > 0 ? row.at(7).toInt() : slot.value(a.doctor, DefaultSlotMinutes);
            a.patient = row.at(8).toInt();
            list.append(a);
        }
    }
    // Ties on day and start are broken by doctor and then by row, so the order is the same on
    // every read.
    std::sort(list.begin(), list.end(), [](const Appointment& x, const Appointment& y) {
        return std::tie(x.day, x.start, x.doctor, x.row) < std::tie(y.day, y.start, y.doctor, y.row);
    });
    return list;
}

std::optional<Appointment> AppointmentBook::find(qint64 row)
{
    const QString sql =
        selectColumns.arg(m_connection.backend().rowIdColumn(), QString::fromLatin1(data::appointmentLengthColumn),
                          QString::fromLatin1(data::appointmentPatientColumn))
        + u" where %1 = :row"_s.arg(m_connection.backend().rowIdColumn());
    const QList<QVariantList> rows = m_connection.select(sql, {row});
    if (rows.isEmpty())
        return std::nullopt;
    const QVariant day = rows.first().at(2);
    // The stored day may come back as a date or as a date-time, depending on the backend; only its
    // date part is used.
    const QDate date = day.metaType().id() == QMetaType::QDate ? day.toDate() : day.toDateTime().date();
    // The row is decoded again through appointments() so that it gets the same length fallback and
    // hour parsing as the book. A row with an unreadable hour is therefore reported as absent.
    for (const Appointment& a : appointments({rows.first().at(1).toInt()}, date, date))
        if (a.row == row)
            return a;
    return std::nullopt;
}

Appointment AppointmentBook::require(qint64 row)
{
    std::optional<Appointment> found = find(row);
    // Called inside the write lock, so a row removed at another workstation since it was shown
    // raises this message instead of being changed.
    if (!found)
        throw engine::EngineError(u"Esta marcação já não existe: foi desmarcada noutro posto."_s);
    return *found;
}

// BEGIN IMMEDIATE on SQLite takes the write lock at once; on the server a lock on the table, taken
// before the transaction's first read, makes the second writer wait and then see the first one's row.
template <typename Operation>
auto AppointmentBook::underWriteLock(Operation operation)
{
    // The table's stored name is read before the transaction: any read in it would fix its snapshot.
    engine::BackendStatement* lock = nullptr;
    // The lock statement is built from the table's stored name, quoted by the backend, and is kept
    // as a cached statement.
    if (isServer(m_connection)) {
        const std::optional<engine::TableInfo> table = m_connection.describeTable(u"agenda"_s);
        if (!table)
            throw engine::EngineError(u"A tabela das marcações (agenda) não existe nesta base de dados."_s);
        lock = &m_connection.cached(u"LOCK TABLE "_s + m_connection.backend().quoteIdentifier(table->name)
                                    + u" IN SHARE ROW EXCLUSIVE MODE"_s);
    }
    // The transaction starts only after describeTable, so the lock below is the transaction's
    // first statement.
    m_connection.startTransaction();
    try {
        if (lock) {
            // Resets and then steps the cached statement to its end, which executes the LOCK
            // TABLE; the statement returns no rows.
            lock->reset();
            while (lock->next()) {
            }
        }
        // The result is returned only after commit succeeds. If the operation or the commit
        // throws, control passes to the catch below.
        auto result = operation();
        m_connection.commit();
        return result;
    } catch (...) {
        // Rollback is skipped when the connection no longer reports an open transaction. The
        // original exception is always rethrown.
        if (m_connection.inTransaction())
            m_connection.rollback();
        throw;
    }
}

void AppointmentBook::checkClash(const Appointment& appointment)
{
    // Reads the same doctor's same day inside the lock and skips the appointment's own row, so a
    // reschedule never clashes with itself. 10:00–10:30 and 10:30–11:00 do not clash, because they
    // share no minute.
    for (const Appointment& other : appointments({appointment.doctor}, appointment.day, appointment.day))
        if (other.row != appointment.row && other.overlaps(appointment))
            throw AppointmentClash(other);
}

QString AppointmentBook::description(const Appointment& a) const
{
    // Builds the audit text of row, day, hour, length, doctor and name, then the patient file when
    // there is one; the whole text is cut to 254 characters.
    QString text = u"registo: %1  Marcação: %2 %3 %4min médico %5 %6"_s.arg(a.row)
                       .arg(a.day.toString(u"dd/MM/yyyy"_s), hourText(a.start))
                       .arg(a.minutes)
                       .arg(a.doctor)
                       .arg(a.name);
    if (a.patient > 0)
        text += u" ficha %1"_s.arg(a.patient);
    return text.left(254);
}

Appointment AppointmentBook::book(Appointment a)
{
    // A length of 0 or less takes the doctor's slot, or DefaultSlotMinutes when the doctor is
    // unknown.
    if (a.minutes <= 0)
        a.minutes = slotMinutesByDoctor().value(a.doctor, DefaultSlotMinutes);
    // The clash check and the insert share one locked transaction. A second workstation waits at
    // the lock and then sees this row in its own check.
    a.row = underWriteLock([&] {
        checkClash(a);
        m_connection.execute(
            u"insert into agenda (codmedico, data, hora, nomeag, codexame, estado, notasag, %1, %2) "
            u"values (:m, :d, :h, :n, :e, :s, :o, :l, :p)"_s.arg(QString::fromLatin1(data::appointmentLengthColumn),
                                                                 QString::fromLatin1(data::appointmentPatientColumn)),
            {a.doctor, a.day.startOfDay(), hourText(a.start), a.name.left(50), a.procedure.left(6), a.state.left(1),
             a.notes.isEmpty() ? QVariant() : QVariant(a.notes.left(239)), a.minutes,
             a.patient > 0 ? QVariant(a.patient) : QVariant()});
        // The new row's identity is returned through underWriteLock and becomes a.row.
        return m_connection.backend().lastInsertId();
    });
    // Reached only after commit; a clash or an engine error throws before any audit entry is
    // written.
    m_audit(u"marcar"_s, description(a));
    return a;
}

Appointment AppointmentBook::reschedule(qint64 row, int doctor, const QDate& day, const QTime& start, int minutes)
{
    Appointment a = underWriteLock([&] {
        // Re-read inside the lock so that name, patient, procedure, notes and state come from the
        // stored row; only doctor, day, start and length are replaced.
        Appointment moved = require(row);
        moved.doctor = doctor;
        moved.day = day;
        moved.start = start;
        moved.minutes = minutes;
        // The clash check runs on the new place before the update, so a clash leaves the row where
        // it was.
        checkClash(moved);
        m_connection.execute(
            u"update agenda set codmedico = :m, data = :d, hora = :h, %1 = :l where %2 = :row"_s.arg(
                QString::fromLatin1(data::appointmentLengthColumn), m_connection.backend().rowIdColumn()),
            {doctor, day.startOfDay(), hourText(start), minutes, row});
        return moved;
    });
    m_audit(u"alterar"_s, description(a));
    return a;
}

void AppointmentBook::cancel(qint64 row)
{
    const Appointment a = underWriteLock([&] {
        Appointment gone = require(row);
        m_connection.execute(u"delete from agenda where %1 = :row"_s.arg(m_connection.backend().rowIdColumn()), {row});
        return gone;
    });
    // The audit describes the row as it was read just before it was deleted.
    m_audit(u"desmarcar"_s, description(a));
}

void AppointmentBook::mark(qint64 row, const QString& state)
{
    Appointment a = underWriteLock([&] {
        Appointment marked = require(row);
        marked.state = state;
        m_connection.execute(
            u"update agenda set estado = :s where %1 = :row"_s.arg(m_connection.backend().rowIdColumn()),
            {state.isEmpty() ? QVariant() : QVariant(state.left(1)), row});
        return marked;
    });
    // The audit action is "limpar estado" when the state is cleared, and "estado " followed by the
    // state otherwise.
    m_audit(state.isEmpty() ? u"limpar estado"_s : u"estado "_s + state, description(a));
}

void AppointmentBook::describe(const Appointment& changed)
{
    Appointment a = underWriteLock([&] {
        // Doctor, day, start, length and state come from the stored row; only the four descriptive
        // fields are taken from changed.
        Appointment current = require(changed.row);
        current.name = changed.name;
        current.patient = changed.patient;
        current.procedure = changed.procedure;
        current.notes = changed.notes;
        m_connection.execute(
            u"update agenda set nomeag = :n, %1 = :p, codexame = :e, notasag = :o where %2 = :row"_s.arg(
                QString::fromLatin1(data::appointmentPatientColumn), m_connection.backend().rowIdColumn()),
            {current.name.left(50), current.patient > 0 ? QVariant(current.patient) : QVariant(),
             current.procedure.left(6), current.notes.isEmpty() ? QVariant() : QVariant(current.notes.left(239)),
             changed.row});
        return current;
    });
    m_audit(u"editar"_s, description(a));
}

} // namespace appointments
