// Whether a database already holds a practice: the check every tool that writes a whole practice
// makes before it writes.
#pragma once

#include <QList>
#include <QString>

namespace engine {
class Connection;
}

namespace paradox {

struct TableRows {
    QString table; // the stored name
    qint64 rows = 0;
    QString text() const; // "Klvid (3 registos)"
};

// The tables of the database that hold rows; empty when it holds none.
QList<TableRows> tablesWithRows(engine::Connection& connection);

} // namespace paradox
