// Writes COUNT chained entries to the audit log of LOCATION from the moment START (milliseconds since
// the epoch), as one more workstation would: for the test of writers at the same time. Every third entry goes in a
// transaction of its own that holds the log first, as the data module's rules do.
#include "data/AuditChain.h"
#include "engine/Connection.h"
#include "engine/EngineError.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTextStream>
#include <QThread>

#include <algorithm>

using namespace Qt::StringLiterals;

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 5)
        return 2;
    const int count = arguments[2].toInt();
    const QString tag = arguments[3];
    try {
        const auto connection = engine::Connection::createDefault(tag);
        connection->open(arguments[1]);
        connection->setBusyWait(60000, {});
        // Both writers begin together, once both are connected.
        QThread::msleep(std::max<qint64>(0, arguments[4].toLongLong() - QDateTime::currentMSecsSinceEpoch()));
        for (int i = 0; i < count; ++i) {
            const data::LogEntry entry{QDateTime::currentDateTime(), u"KLV"_s, u"Pacientes"_s, tag,
                                       u"registo: %1"_s.arg(i)};
            if (i % 3 == 2) {
                connection->startTransaction();
                data::lockLogForChaining(*connection);
                data::appendLogEntry(*connection, entry);
                connection->commit();
            } else {
                data::appendLogEntry(*connection, entry);
            }
        }
    } catch (const engine::EngineError& error) {
        QTextStream(stderr) << error.message() << u'\n';
        return 1;
    }
    return 0;
}
