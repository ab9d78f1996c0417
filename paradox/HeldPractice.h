// Whether a database already holds a practice: the check every tool that writes a whole practice
// makes before it writes.
#pragma once

#include <QStringList>

namespace engine {
class Connection;
}

namespace paradox {

// The tables of the database that hold rows, each as "NAME (N registos)"; empty when it holds none.
QStringList tablesWithRows(engine::Connection& connection);

} // namespace paradox
