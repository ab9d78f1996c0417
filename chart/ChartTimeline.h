// The day the charts show: today, or a past day with the marks as they stood at its end.
#pragma once

#include "chart/PatientMarks.h"
#include "data/DeletedMarks.h"

#include <QDate>
#include <QList>
#include <QObject>

namespace data {
class DataModule;
}

namespace chart {

// The marks as they stood at the end of a day: the rows recorded by then (DATAI; rows without one count
// as there from the beginning), in their order, and the rows deleted since then, back at their place by
// the moment they were recorded.
QList<MarkEntry> marksAsOf(const QList<MarkEntry>& present, const QList<data::DeletedMark>& deleted, const QDate& day);

// The days before today on which the chart changed (a mark recorded or deleted), oldest first.
QList<QDate> changeDays(const QList<MarkEntry>& present, const QList<data::DeletedMark>& deleted, const QDate& today);

// One for all the charts of a run. Filters the marks that PatientMarks keeps, and keeps what the audit
// log says of the current patient's deleted marks; neither is read again for another day. Another patient
// brings the charts back to today.
class ChartTimeline : public QObject {
    Q_OBJECT
public:
    ChartTimeline(PatientMarks& marks, data::DataModule& dataModule, QObject* parent = nullptr);

    // The past day shown; null while the charts show today.
    const QDate& day() const { return m_day; }
    bool isPast() const { return m_day.isValid(); }
    // A day from today on is today.
    void setDay(const QDate& day);
    void showToday() { setDay({}); }

    // The marks of the day shown, in drawing order. Engine errors go on to the caller.
    const QList<MarkEntry>& entries();
    // The days the slider steps through, before today, oldest first.
    const QList<QDate>& days();
    QDate today() const;

    // A treatment row was deleted here: the log has one more deleted mark.
    void forgetDeleted() { m_deletedRead = false; }

signals:
    void dayChanged();
    // The days to step through may have changed (another patient, a mark recorded or deleted).
    void daysChanged();

private:
    // Catches up with the rows: another patient goes back to today; deleted marks are read again when rows
    // went away.
    void follow();
    const QList<data::DeletedMark>& deleted();

    PatientMarks& m_marks;
    data::DataModule& m_dm;
    QDate m_day;
    quint64 m_generation = 0; // of the marks followed
    QVariant m_patient;
    qsizetype m_rows = 0;
    QList<data::DeletedMark> m_deleted;
    bool m_deletedRead = false;
    QList<QDate> m_days;
    bool m_daysRead = false;
    QList<MarkEntry> m_asOf;
    bool m_asOfRead = false;
};

} // namespace chart
