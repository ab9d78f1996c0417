// The command-line tools' progress line.
#include "tools/ProgressLine.h"

#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace tools {

// Inserts a space before every third digit counted from the right, stopping before the first digit
// or the minus sign: 1234567 gives "1 234 567", -400263 gives "-400 263" (the loop ends at
// position 1 of "-400 263"), and 999 or -123 stay as they are.
QString groupedNumber(qint64 value)
{
    QString digits = QString::number(value);
    for (qsizetype at = digits.size() - 3; at > (value < 0 ? 1 : 0); at -= 3)
        digits.insert(at, u' ');
    return digits;
}

// Whether the line is redrawn depends on standard error being a terminal, whatever stream `out`
// writes to.
ProgressLine::ProgressLine(QTextStream& out) : m_out(out), m_terminal(isatty(fileno(stderr)) != 0)
{
    m_shown.start();
}

void ProgressLine::show(int number, int count, const QString& table, qint64 done, qint64 total, const QString& finished)
{
    const bool complete = done == total;
    if (m_terminal) {
        // Unfinished updates less than 100 ms after the last one shown are dropped; the first
        // (done 0) and the finishing one are always drawn.
        if (!complete && done > 0 && m_shown.elapsed() < 100)
            return;
        m_shown.restart();
        // The carriage return and erase-to-end-of-line escape redraw the same line in place.
        m_out << u"\r\x1b[K[%1/%2] %3: %4 de %5 registos"_s.arg(number).arg(count).arg(table, groupedNumber(done),
                                                                                       groupedNumber(total));
        m_out.flush();
        m_open = true;
    } else if (complete) {
        m_out << u"[%1/%2] %3: %4\n"_s.arg(number).arg(count).arg(table, finished);
        m_out.flush();
    }
}

void ProgressLine::finish()
{
    // m_open is only set on a terminal, so the clearing escape is never written elsewhere.
    if (m_open)
        m_out << u"\r\x1b[K"_s;
    m_out.flush();
    m_open = false;
}

} // namespace tools
