// Backups of a practice: a consistent copy taken while the practice is in use, compressed, checked and
// kept by a rotation; and the restore of a backup into an empty folder.
#pragma once

#include "tools/BackupFailed.h"
#include "tools/BackupRotation.h"
#include "tools/PracticeMigration.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

namespace tools {

struct BackupReport {
    QString file;             // the backup made, in the folder asked for
    QList<TableCount> counts; // the rows of each table in the practice and in the backup
    qint64 bytes = 0;         // the backup's size
    QStringList removed;      // older backups the rotation let go
};

// Backs up the practice at location (a directory or a server) into folder, made 0700 when missing:
// one read of the practice (SQLite's online backup of the file, or one transaction of the server into a
// SQLite file), compressed (zstd) into backupFileName(now) while it is checked (SQLite's quick check of
// every page, and every table's rows against the practice's in the same read), written to disk and read
// back against the checksum of what was written, and only then given its name; then the rotation removes
// older backups. Throws BackupFailed, leaving no new file, when anything fails.
BackupReport backUpPractice(const QString& location, const QString& folder, const QDateTime& now,
                            const Rotation& rotation = {});

// Reads a backup (zstd, or the gzip of older backups) through into the SQLite file into, checks its
// integrity in full (every row found in each of its indexes too), and returns the rows of each table. Throws
// BackupFailed for a file that is not a whole backup of a practice.
QList<QPair<QString, qint64>> checkBackup(const QString& backup, const QString& into);

// Restores a backup into folder, which must be missing or empty (never over a practice): checked first,
// then given the name of a practice's file, so the folder holds the whole practice or none. Returns the
// rows of each table.
QList<QPair<QString, qint64>> restoreBackup(const QString& backup, const QString& folder);

// The newest backup in folder, by its name; nullopt when there is none.
std::optional<QDateTime> lastBackupIn(const QString& folder);

} // namespace tools
