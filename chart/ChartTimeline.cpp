// Filters the kept marks of the current patient to a past day, with the deleted ones the audit log tells.
#include "chart/ChartTimeline.h"

#include "data/DataModule.h"
#include "platform/Clock.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace chart {

namespace {

// Recorded by the end of the day; a row without the moment was there from the beginning.
bool recordedBy(const QDateTime& recorded, const QDateTime& end)
{
    return !recorded.isValid() || recorded < end;
}

// Ordered as rows are recorded: those without a moment first.
bool recordedBefore(const QDateTime& a, const QDateTime& b)
{
    return b.isValid() && (!a.isValid() || a < b);
}

MarkEntry entryOf(const data::DeletedMark& deleted)
{
    MarkEntry entry;
    entry.mark = {deleted.x, deleted.y, deleted.colour, deleted.radius};
    entry.view = deleted.view;
    entry.recorded = deleted.recorded;
    return entry;
}

} // namespace

QList<MarkEntry> marksAsOf(const QList<MarkEntry>& present, const QList<data::DeletedMark>& deleted, const QDate& day)
{
    const QDateTime end = day.addDays(1).startOfDay();
    QList<MarkEntry> restored;
    for (const data::DeletedMark& mark : deleted)
        if (recordedBy(mark.recorded, end) && mark.deleted >= end)
            restored.append(entryOf(mark));
    std::stable_sort(restored.begin(), restored.end(),
                     [](const MarkEntry& a, const MarkEntry& b) { return recordedBefore(a.recorded, b.recorded); });
    QList<MarkEntry> marks;
    marks.reserve(present.size() + restored.size());
    auto next = restored.cbegin();
    for (const MarkEntry& entry : present) {
        if (!recordedBy(entry.recorded, end))
            continue;
        // A deleted mark goes back before the first row recorded after it.
        for (; next != restored.cend() && recordedBefore(next->recorded, entry.recorded); ++next)
            marks.append(*next);
        marks.append(entry);
    }
    for (; next != restored.cend(); ++next)
        marks.append(*next);
    return marks;
}

QList<QDate> changeDays(const QList<MarkEntry>& present, const QList<data::DeletedMark>& deleted, const QDate& today)
{
    QList<QDate> days;
    auto add = [&](const QDateTime& moment) {
        if (moment.isValid() && moment.date() < today)
            days.append(moment.date());
    };
    for (const MarkEntry& entry : present)
        add(entry.recorded);
    for (const data::DeletedMark& mark : deleted) {
        add(mark.recorded);
        add(mark.deleted);
    }
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    return days;
}

ChartTimeline::ChartTimeline(PatientMarks& marks, data::DataModule& dataModule, QObject* parent)
    : QObject(parent), m_marks(marks), m_dm(dataModule)
{
}

QDate ChartTimeline::today() const
{
    return m_dm.clock().today();
}

void ChartTimeline::setDay(const QDate& day)
{
    follow(); // the patient of the rows first: another one would bring today back
    const QDate chosen = day.isValid() && day < today() ? day : QDate();
    if (chosen == m_day)
        return;
    m_day = chosen;
    m_asOfRead = false;
    emit dayChanged();
}

void ChartTimeline::follow()
{
    const QList<MarkEntry>& present = m_marks.entries();
    if (m_generation == m_marks.generation())
        return;
    m_generation = m_marks.generation();
    const engine::Table& patients = m_dm.patients;
    const QVariant patient = patients.isActive() ? patients.fieldByName(u"NF"_s).value() : QVariant();
    if (patient != m_patient) {
        m_patient = patient;
        m_day = {}; // a new patient opens at today
        m_deletedRead = false;
    }
    if (present.size() < m_rows)
        m_deletedRead = false; // rows went away, here or elsewhere
    m_rows = present.size();
    m_daysRead = false;
    m_asOfRead = false;
    emit daysChanged();
}

const QList<data::DeletedMark>& ChartTimeline::deleted()
{
    if (!m_deletedRead) {
        m_deleted.clear();
        if (!m_patient.isNull())
            m_deleted = data::readDeletedMarks(m_dm.database(), m_patient.toLongLong());
        m_deletedRead = true;
        m_daysRead = false;
        m_asOfRead = false;
    }
    return m_deleted;
}

const QList<MarkEntry>& ChartTimeline::entries()
{
    follow();
    if (!isPast())
        return m_marks.entries();
    if (!m_asOfRead) {
        m_asOf = marksAsOf(m_marks.entries(), deleted(), m_day);
        m_asOfRead = true;
    }
    return m_asOf;
}

const QList<QDate>& ChartTimeline::days()
{
    follow();
    if (!m_daysRead) {
        const QList<data::DeletedMark>& gone = deleted();
        m_days = changeDays(m_marks.entries(), gone, today());
        m_daysRead = true;
    }
    return m_days;
}

} // namespace chart
