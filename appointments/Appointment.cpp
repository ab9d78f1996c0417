// Reading and writing the hour texts of the agenda table.
#include "appointments/Appointment.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace appointments {

QTime parseHour(const QString& text)
{
    // Accepts one or two hour digits, then a colon, "h", "H" or dot, then two minute digits and
    // optional seconds, with spaces allowed around the whole text. For example, "9h30" gives
    // 09:30:00. Out-of-range parts such as "25:00" still match, but QTime then builds an invalid
    // time.
    static const QRegularExpression form(u"^\\s*(\\d{1,2})[:hH.](\\d{2})(?::(\\d{2}))?\\s*$"_s);
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return {};
    return QTime(match.captured(1).toInt(), match.captured(2).toInt(),
                 match.captured(3).isEmpty() ? 0 : match.captured(3).toInt());
}

QString hourText(const QTime& time)
{
    return time.toString(u"HH:mm"_s);
}

} // namespace appointments
