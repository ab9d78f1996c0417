// Small helpers shared by the engine tests: reading a column over all rows, catching an engine error.
#pragma once

#include "engine/Connection.h"
#include "engine/Dataset.h"
#include "engine/EngineError.h"

#include <QStringList>
#include <functional>
#include <memory>

// The text of one field in every row, walking from the first row; the cursor ends on the last row.
inline QStringList columnTexts(engine::Dataset& dataset, const QString& field)
{
    QStringList values;
    for (dataset.first(); !dataset.eof(); dataset.next())
        values << dataset.fieldByName(field).asString();
    return values;
}

// The message of the EngineError that action raises; empty when it raises none.
inline QString engineErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const engine::EngineError& error) {
        return error.message().isEmpty() ? QStringLiteral("(empty message)") : error.message();
    }
    return QString();
}

// A second connection to the same database (a directory or a server location), as another user of it
// would have.
inline std::unique_ptr<engine::Connection> otherConnection(const QString& location,
                                                           const QString& name = QStringLiteral("Outro"))
{
    auto connection = engine::Connection::createDefault(name);
    connection->open(location);
    return connection;
}
