// Writing appointments as iCalendar events: escaping, folding and the floating local times.
#include "appointments/WeekCalendar.h"

using namespace Qt::StringLiterals;

namespace appointments {

QString escapeCalendarText(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Backslash, semicolon and comma each get a backslash before them.
        if (c == u'\\' || c == u';' || c == u',') {
            escaped += u'\\';
            escaped += c;
        } else if (c == u'\r') {
            escaped += u"\\n"_s;
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i; // CR LF is one line break
        } else if (c == u'\n') {
            escaped += u"\\n"_s;
        } else {
            escaped += c;
        }
    }
    return escaped;
}

QByteArray foldCalendarLine(const QString& line)
{
    // Folding counts UTF-8 octets, not QChars, so a line of accented text folds sooner than its
    // character count suggests.
    const QByteArray octets = line.toUtf8();
    QByteArray folded;
    qsizetype start = 0;
    int limit = 75; // the first line; each continuation gives one octet to its leading space
    // For example, a 200-octet line becomes pieces of 75, 74 and 51 octets, each piece after the
    // first carrying a leading space.
    while (octets.size() - start > limit) {
        qsizetype cut = start + limit;
        // Never between the octets of one character: a continuation octet is 10xxxxxx.
        while (cut > start && (quint8(octets.at(cut)) & 0xC0) == 0x80)
            --cut;
        folded += octets.mid(start, cut - start);
        folded += "\r\n ";
        start = cut;
        limit = 74;
    }
    folded += octets.mid(start);
    folded += "\r\n";
    return folded;
}

namespace {

QString localTime(const QDate& day, const QTime& time)
{
    // Written with no Z and no TZID, so the value is a floating local time.
    return day.toString(u"yyyyMMdd"_s) + u'T' + time.toString(u"HHmmss"_s);
}

} // namespace

QByteArray weekCalendar(const QList<Appointment>& appointments, const QString& doctorName,
                        const QHash<QString, QString>& procedures, const QDateTime& stamp)
{
    QByteArray out;
    auto line = [&out](const QString& text) { out += foldCalendarLine(text); };
    line(u"BEGIN:VCALENDAR"_s);
    line(u"VERSION:2.0"_s);
    line(u"PRODID:-//Lumeda//KLV Marcações//PT"_s);
    line(u"CALSCALE:GREGORIAN"_s);
    line(u"METHOD:PUBLISH"_s);
    line(u"X-WR-CALNAME:"_s + escapeCalendarText(u"Marcações - "_s + doctorName));
    // DTSTAMP is the only UTC value, marked with Z. It is the same for every event.
    const QString stampText = stamp.toUTC().toString(u"yyyyMMdd'T'HHmmss'Z'"_s);
    for (const Appointment& a : appointments) {
        // A start past midnight is kept on its own day's clock rather than wrapped.
        const QDateTime end = QDateTime(a.day, a.start).addSecs(qint64(a.minutes) * 60);
        line(u"BEGIN:VEVENT"_s);
        // The UID is built from the row and the day, so exporting the same stored appointment
        // again gives the same UID.
        line(u"UID:klv-agenda-%1-%2@klv"_s.arg(a.row).arg(a.day.toString(u"yyyyMMdd"_s)));
        line(u"DTSTAMP:"_s + stampText);
        line(u"DTSTART:"_s + localTime(a.day, a.start));
        line(u"DTEND:"_s + localTime(end.date(), end.time()));
        QString summary = a.name;
        // A code without a description shows the code itself. An empty code adds no " - " part.
        const QString procedure = procedures.value(a.procedure, a.procedure);
        if (!procedure.isEmpty())
            summary += u" - "_s + procedure;
        line(u"SUMMARY:"_s + escapeCalendarText(summary));
        QString description = u"Médico: "_s + doctorName;
        if (a.patient > 0)
            description += u"\nFicha: %1"_s.arg(a.patient);
        if (!a.notes.isEmpty())
            description += u"\n"_s + a.notes;
        line(u"DESCRIPTION:"_s + escapeCalendarText(description));
        line(u"STATUS:CONFIRMED"_s);
        line(u"END:VEVENT"_s);
    }
    line(u"END:VCALENDAR"_s);
    return out;
}

} // namespace appointments
