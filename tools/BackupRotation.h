// The names of a practice's backups (by date and time) and which of them a rotation keeps.
#pragma once

#include <QDateTime>
#include <QStringList>
#include <optional>

namespace tools {

// How many of the newest days, weeks and months keep their newest backup.
struct Rotation {
    int daily = 7;
    int weekly = 4;
    int monthly = 12;
};

// "klv-2026-12-13-104210.sqlite.zst": sorted by name, sorted by time.
QString backupFileName(const QDateTime& taken);
// When a backup of that name (.zst, or .gz for older ones) was taken; nullopt for any other file.
std::optional<QDateTime> backupTakenAt(const QString& fileName);

// The backups among fileNames (other files are never touched) that the rotation lets go: each of the
// newest rotation.daily days, weekly weeks and monthly months keeps its newest backup, and the newest of
// all is always kept.
QStringList backupsToRemove(const QStringList& fileNames, const Rotation& rotation);

} // namespace tools
