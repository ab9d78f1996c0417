// Backup names by date and time, and the daily, weekly and monthly buckets of the rotation.
#include "tools/BackupRotation.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace tools {

QString backupFileName(const QDateTime& taken)
{
    return u"klv-"_s + taken.toString(u"yyyy-MM-dd-HHmmss"_s) + u".sqlite.zst"_s;
}

std::optional<QDateTime> backupTakenAt(const QString& fileName)
{
    // Backups made before they were zstd are gzip, and are rotated with the others.
    static const QRegularExpression pattern(u"^klv-(\\d{4}-\\d{2}-\\d{2}-\\d{6})\\.sqlite\\.(zst|gz)$"_s);
    const QRegularExpressionMatch match = pattern.match(fileName);
    if (!match.hasMatch())
        return std::nullopt;
    const QDateTime taken = QDateTime::fromString(match.captured(1), u"yyyy-MM-dd-HHmmss"_s);
    if (!taken.isValid())
        return std::nullopt;
    return taken;
}

QStringList backupsToRemove(const QStringList& fileNames, const Rotation& rotation)
{
    QList<QPair<QDateTime, QString>> backups;
    for (const QString& name : fileNames)
        if (const auto taken = backupTakenAt(name))
            backups.append({*taken, name});
    std::sort(backups.begin(), backups.end(), [](const auto& a, const auto& b) { return a.first > b.first; });

    QSet<QString> kept;
    if (!backups.isEmpty())
        kept.insert(backups.first().second);
    // Newest first: the first backup met in a day, week or month is that bucket's newest.
    const auto keepNewestOf = [&](int buckets, auto bucketOf) {
        QSet<qint64> seen;
        for (const auto& [taken, name] : std::as_const(backups)) {
            if (int(seen.size()) >= buckets)
                break;
            const qint64 bucket = bucketOf(taken.date());
            if (!seen.contains(bucket)) {
                seen.insert(bucket);
                kept.insert(name);
            }
        }
    };
    keepNewestOf(rotation.daily, [](const QDate& day) { return day.toJulianDay(); });
    keepNewestOf(rotation.weekly, [](const QDate& day) {
        int year = 0;
        const int week = day.weekNumber(&year);
        return qint64(year) * 100 + week;
    });
    keepNewestOf(rotation.monthly, [](const QDate& day) { return qint64(day.year()) * 100 + day.month(); });

    QStringList removed;
    for (const auto& [taken, name] : std::as_const(backups))
        if (!kept.contains(name))
            removed.append(name);
    return removed;
}

} // namespace tools
