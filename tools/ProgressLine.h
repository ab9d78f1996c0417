// The command-line tools' progress, table by table, on standard error.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QTextStream>

namespace tools {

// A count with its thousands apart: "400 263".
QString groupedNumber(qint64 value);

// Rewritten in place on a terminal (at most ten times a second); elsewhere one line per finished table.
class ProgressLine {
public:
    explicit ProgressLine(QTextStream& out);

    // `done` of `total` rows of the table `number` of `count`; `finished` ends the line written off a
    // terminal when the table is done ("1 234 copiados").
    void show(int number, int count, const QString& table, qint64 done, qint64 total, const QString& finished);
    // Ends the rewritten line before anything else is written.
    void finish();

private:
    QTextStream& m_out;
    bool m_terminal;
    bool m_open = false;
    QElapsedTimer m_shown;
};

} // namespace tools
