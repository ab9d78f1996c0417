// The audit log's hash chain: writing an entry chained to the ones before it, and checking the chain.
//
// Each entry written here carries in `hash` the SHA-256 (64 lower-case hexadecimal digits) of the
// previous chained entry's hash followed by the fields of the entries it covers. Entries are taken in
// `id` order. Entries whose `hash` is empty were written by a program that does not chain (the sibling
// product, an older version): those before the first chained entry stay outside the chain; those after
// it are covered by the next chained entry, which seals them. So the chain resumes after them: the next
// chained entry links to the last chained entry before them and covers them too. See entryHash.
#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

namespace engine {
class Connection;
}

namespace data {

// One row of logs.db as stored.
struct LogRow {
    qint64 id = 0;
    QVariant data, app, tabela, accao, descr; // null when the column is empty
    QString hash;                             // empty: not chained
    QVariant marca;                           // what a deleted chart mark was (DeletedMarks.h); mostly null
};

// The fields of a new entry.
struct LogEntry {
    QDateTime data;
    QString app, tabela, accao, descr;
    QString marca = {}; // written only when not empty
};

// SHA-256 over previousHash (its 64 digits, or nothing at the chain's start) followed by each covered
// row's data, app, tabela, accao and descr in that order, each as "-" when null, or else its length in
// UTF-8 bytes in decimal, ":" and its UTF-8 bytes; data as yyyy-MM-ddTHH:mm:ss.zzz. A row's marca follows in
// the same form when it is not null, so that entries without one hash as they always did.
QString entryHash(const QString& previousHash, const QList<LogRow>& covered);

// Appends an entry chained to the log, in one transaction with its hash (the caller's when one is open).
// The log is held against other writers while the previous hash is read: SQLite's transactions take the
// write lock when they begin; on a server the table is locked. Inside a transaction of the caller's on a
// server, lockLogForChaining must have been the transaction's first statement. Returns the entry's id.
qint64 appendLogEntry(engine::Connection& connection, const LogEntry& entry);

// Holds the log against other writers until the transaction under way ends: call it first in a
// transaction that will write log entries, so that what it reads of the log is current.
void lockLogForChaining(engine::Connection& connection);

// Adds the hash column to a log table that lacks it; nothing when it is there.
void addChainColumn(engine::Connection& connection);

enum class LogEntryState {
    BeforeChain, // not chained, before the first chained entry
    Unchained,   // not chained, written after the chain began (covered by the next chained entry)
    Broken,      // the chain does not hold at this entry
};

struct LogChainBreak {
    qint64 id = 0;  // the entry at which the chain does not hold
    QString reason; // in Portuguese, for the user
};

struct LogChainCheck {
    qint64 entries = 0;
    qint64 chained = 0;                // chained entries, sound or not
    qint64 beforeChain = 0;            // entries before the first chained one, counted only
    QMap<qint64, LogEntryState> marks; // every other entry that is not a sound chained entry
    QList<LogChainBreak> breaks;
    QString lastHash; // of the last chained entry: noted by an auditor, it shows later that nothing was cut off
    bool holds() const { return breaks.isEmpty(); }
    qint64 count(LogEntryState state) const;
    // One line for the user: holds or not, and the counts.
    QString summary() const;
};

// Reads the whole log in id order and checks the chain. Throws engine::EngineError when the log cannot
// be read.
LogChainCheck checkLogChain(engine::Connection& connection);

} // namespace data
