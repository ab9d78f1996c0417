// One appointment of the book, the practice's opening hours and the hour texts the agenda table holds.
#pragma once

#include <QDate>
#include <QString>
#include <QTime>

namespace appointments {

struct Appointment {
    qint64 row = 0; // the stored row's identity; 0 before it is stored
    int doctor = 0; // MEDICO.CODIGO
    QDate day;
    QTime start;
    int minutes = 0;
    QString name;      // the patient's name as written in the appointment
    int patient = 0;   // the patient's NF; 0 for someone who is not yet a patient
    QString procedure; // EXAME.CODIGO
    QString state;     // empty, "C" attended or "F" missed
    QString notes;

    QTime end() const { return start.addSecs(minutes * 60); }
    int startMinute() const { return start.hour() * 60 + start.minute(); }
    int endMinute() const { return startMinute() + minutes; }
    // Same doctor and day, and the two times share at least a minute.
    bool overlaps(const Appointment& other) const
    {
        return doctor == other.doctor && day == other.day && startMinute() < other.endMinute()
               && other.startMinute() < endMinute();
    }
};

// The practice's day, from the clinic parameters.
struct OpeningHours {
    QTime opening{9, 0};
    QTime closing{19, 0};
    bool contains(const Appointment& a) const
    {
        return a.startMinute() >= opening.hour() * 60 + opening.minute()
               && a.endMinute() <= closing.hour() * 60 + closing.minute();
    }
};

// A time written "9:30", "09:30" or "09:30:00"; invalid for anything else.
QTime parseHour(const QString& text);
// The time as the sibling product writes it: "09:30".
QString hourText(const QTime& time);

} // namespace appointments
