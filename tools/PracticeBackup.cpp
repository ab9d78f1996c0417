// Backups through SQLite's online backup (or a copy from the server), checked while they are compressed,
// and the restore.
#include "tools/PracticeBackup.h"

#include "data/CopyInProgress.h"
#include "engine/Connection.h"
#include "engine/Location.h"
#include "platform/PrivateFiles.h"
#include "tools/BackupCompression.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <future>
#include <sqlite3.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace tools {

namespace {

const QString PracticeFile = u"klv.sqlite"_s;

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// What SQLite refused, in its words.
class SqliteFailure : public BackupFailed {
public:
    using BackupFailed::BackupFailed;
};

// A SQLite handle that closes itself, every failure told with the file it concerns.
class SqliteFile {
public:
    SqliteFile(const QString& path, int flags) : m_path(path)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr) != SQLITE_OK)
            fail(u"não foi possível abrir"_s);
        sqlite3_extended_result_codes(m_db, 1);
        sqlite3_busy_timeout(m_db, 10000);
    }
    ~SqliteFile() { sqlite3_close_v2(m_db); }
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    sqlite3* handle() const { return m_db; }

    void exec(const char* sql)
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(QString::fromLatin1(sql));
    }

    // The rows of a statement's first column, as text.
    QStringList column(const QString& sql)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
            fail(sql);
        QStringList values;
        int rc = SQLITE_OK;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
            values.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
        sqlite3_finalize(statement);
        if (rc != SQLITE_DONE)
            fail(sql);
        return values;
    }

    // Every table with its rows, SQLite's own left out.
    QList<QPair<QString, qint64>> tableCounts()
    {
        QList<QPair<QString, qint64>> counts;
        for (const QString& table : column(
                 u"select name from sqlite_schema where type = 'table' and name not like 'sqlite_%' order by name"_s))
            counts.append(
                {table, column(u"select count(*) from \""_s + QString(table).replace(u"\""_s, u"\"\""_s) + u'"')
                            .value(0)
                            .toLongLong()});
        return counts;
    }

    // Reads through memory mapped from the file rather than a read call a page.
    void mapped() { exec("PRAGMA mmap_size=2147418112"); }

    // Empty when the file reads back sound; otherwise what SQLite found. The quick check reads every page
    // of every table and index once; the full one also finds each row in each of its indexes.
    enum class Check { Quick, Full };
    QString damage(Check check)
    {
        const QStringList found = column(check == Check::Full ? u"pragma integrity_check"_s : u"pragma quick_check"_s);
        return found == QStringList{u"ok"_s} ? QString() : found.mid(0, 5).join(u"; "_s);
    }

    [[noreturn]] void fail(const QString& what) const
    {
        throw SqliteFailure(u"%1 «%2»: %3"_s.arg(what, shown(m_path), QString::fromUtf8(sqlite3_errmsg(m_db))));
    }

private:
    QString m_path;
    sqlite3* m_db = nullptr;
};

// The practice's file copied page by page in one read transaction, with every table's rows counted in
// that same read: the copy is the practice as it was at one moment, whoever writes meanwhile.
QList<TableCount> snapshotFile(const QString& practiceFile, const QString& into)
{
    SqliteFile source(practiceFile, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
    SqliteFile copy(into, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
    source.mapped();
    // A work file: it is checked whole before anything is made of it, so it needs neither journal nor sync.
    copy.exec("PRAGMA journal_mode=OFF");
    copy.exec("PRAGMA synchronous=OFF");
    source.exec("BEGIN");
    QList<TableCount> counts;
    for (const auto& [table, rows] : source.tableCounts())
        counts.append({table, rows, -1});
    sqlite3_backup* backup = sqlite3_backup_init(copy.handle(), "main", source.handle(), "main");
    if (!backup)
        copy.fail(u"Cópia das páginas para"_s);
    int rc = SQLITE_OK;
    while ((rc = sqlite3_backup_step(backup, -1)) == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
        sqlite3_sleep(50);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        copy.fail(u"Cópia das páginas para"_s);
    source.exec("COMMIT");
    // One file, without WAL files beside it.
    copy.exec("PRAGMA journal_mode=DELETE");
    return counts;
}

// The copy reads back sound and holds the rows counted in the practice.
void checkSnapshot(const QString& file, QList<TableCount>& counts)
{
    SqliteFile copy(file, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
    copy.mapped();
    if (const QString damage = copy.damage(SqliteFile::Check::Quick); !damage.isEmpty())
        throw BackupFailed(u"A cópia ficou danificada (%1); nada foi guardado."_s.arg(damage));
    const QList<QPair<QString, qint64>> copied = copy.tableCounts();
    QStringList different;
    for (TableCount& count : counts) {
        const auto it =
            std::find_if(copied.cbegin(), copied.cend(), [&](const auto& c) { return c.first == count.table; });
        count.target = it == copied.cend() ? -1 : it->second;
        if (!count.matches())
            different.append(count.table);
    }
    if (!different.isEmpty())
        throw BackupFailed(
            u"A cópia não tem os registos da clínica em: %1; nada foi guardado."_s.arg(different.join(u", "_s)));
}

// Writes to disk what a file holds before it gets its name.
bool syncFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && ::fsync(file.handle()) == 0;
}

void removeQuietly(const QString& path)
{
    QFile::remove(path);
    QFile::remove(path + u"-journal"_s);
    QFile::remove(path + u"-wal"_s);
    QFile::remove(path + u"-shm"_s);
}

} // namespace

BackupReport backUpPractice(const QString& location, const QString& folder, const QDateTime& now,
                            const Rotation& rotation)
{
    const bool server = engine::isServerLocation(location);
    if (!server && !QFileInfo::exists(QDir(location).filePath(PracticeFile)))
        throw BackupFailed(u"A pasta «%1» não tem uma clínica do KLV."_s.arg(shown(location)));
    if (!platform::makePrivateFolder(folder))
        throw BackupFailed(u"Não foi possível criar a pasta das cópias «%1»."_s.arg(shown(folder)));

    BackupReport report;
    report.file = QDir(folder).filePath(backupFileName(now));
    if (QFileInfo::exists(report.file))
        throw BackupFailed(u"Já existe a cópia «%1»."_s.arg(shown(report.file)));
    // Work files beside the backups: hidden, removed whatever happens.
    const QString snapshot = QDir(folder).filePath(u".klv-copia-em-curso.sqlite"_s);
    const QString partial = report.file + u".parcial"_s;
    QTemporaryDir serverCopy(QDir(folder).filePath(u".klv-servidor-XXXXXX"_s));
    try {
        removeQuietly(snapshot);
        if (server) {
            // One transaction of the server, copied into a SQLite file.
            auto source = engine::Connection::createDefault(u"klv-backup-origem"_s);
            auto target = engine::Connection::createDefault(u"klv-backup-copia"_s);
            openSource(*source, location);
            openTarget(*target, serverCopy.path());
            report.counts = copyPractice(*source, *target);
            target->close();
            source->close();
            if (!QFile::rename(QDir(serverCopy.path()).filePath(PracticeFile), snapshot))
                throw BackupFailed(u"Não foi possível preparar a cópia em «%1»."_s.arg(shown(folder)));
            for (TableCount& count : report.counts)
                count.target = -1;
        } else {
            report.counts = snapshotFile(QDir(location).filePath(PracticeFile), snapshot);
        }
        // The copy is checked while it is compressed; both read the same file, which nothing writes now.
        auto checked = std::async(std::launch::async, [&] { checkSnapshot(snapshot, report.counts); });
        WrittenFile written;
        try {
            written = compressFile(snapshot, partial);
        } catch (...) {
            checked.wait();
            throw;
        }
        checked.get();
        // On disk as it was written (the stream carries its own checksum, which a restore checks) before
        // it takes its name: a backup that cannot be read is no backup.
        if (!syncFile(partial))
            throw BackupFailed(u"Não foi possível escrever «%1» (disco cheio?)."_s.arg(shown(partial)));
        if (readBack(partial) != written)
            throw BackupFailed(u"A cópia comprimida não se lê como foi escrita; nada foi guardado."_s);
        if (!QFile::rename(partial, report.file))
            throw BackupFailed(u"Não foi possível dar o nome à cópia «%1»."_s.arg(shown(report.file)));
    } catch (const engine::EngineError& error) {
        removeQuietly(snapshot);
        QFile::remove(partial);
        if (dynamic_cast<const BackupFailed*>(&error))
            throw;
        throw BackupFailed(error.message());
    }
    removeQuietly(snapshot);
    report.bytes = QFileInfo(report.file).size();

    QDir dir(folder);
    report.removed = backupsToRemove(dir.entryList(QDir::Files), rotation);
    for (const QString& name : std::as_const(report.removed))
        dir.remove(name);
    return report;
}

QList<QPair<QString, qint64>> checkBackup(const QString& backup, const QString& into)
{
    if (!QFileInfo(backup).isFile())
        throw BackupFailed(u"A cópia «%1» não existe."_s.arg(shown(backup)));
    try {
        decompressFile(backup, into);
        SqliteFile copy(into, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
        copy.mapped();
        if (const QString damage = copy.damage(SqliteFile::Check::Full); !damage.isEmpty())
            throw BackupFailed(u"A cópia «%1» está danificada (%2)."_s.arg(shown(backup), damage));
        QList<QPair<QString, qint64>> counts = copy.tableCounts();
        if (counts.isEmpty())
            throw BackupFailed(
                u"O ficheiro «%1» não tem tabelas: não é uma cópia de uma clínica."_s.arg(shown(backup)));
        if (std::any_of(counts.cbegin(), counts.cend(), [](const auto& c) { return data::isCopyMarkTable(c.first); }))
            throw BackupFailed(u"O ficheiro «%1» é uma cópia que não chegou ao fim."_s.arg(shown(backup)));
        return counts;
    } catch (const SqliteFailure& failure) {
        // SQLite's own words go in brackets: for the user, the file is no backup, or a damaged one.
        removeQuietly(into);
        throw BackupFailed(u"O ficheiro «%1» não é uma cópia de segurança do KLV, ou está danificado (%2)."_s.arg(
            shown(backup), failure.message()));
    } catch (const BackupFailed&) {
        removeQuietly(into);
        throw;
    }
}

QList<QPair<QString, qint64>> restoreBackup(const QString& backup, const QString& folder)
{
    const QFileInfo where(folder);
    if (where.exists()
        && (!where.isDir() || !QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)))
        throw BackupFailed(u"A pasta «%1» não está vazia: uma cópia só se repõe numa pasta vazia, nunca por cima de "
                           u"uma clínica. Nada foi alterado."_s.arg(shown(folder)));
    const bool made = !where.exists();
    if (!(platform::makePrivateFolder(folder) && platform::makeFolderPrivate(folder)))
        throw BackupFailed(u"Não foi possível criar a pasta «%1»."_s.arg(shown(folder)));
    const QString restoring = QDir(folder).filePath(u".klv-a-repor.sqlite"_s);
    try {
        const QList<QPair<QString, qint64>> counts = checkBackup(backup, restoring);
        if (!syncFile(restoring) || !QFile::rename(restoring, QDir(folder).filePath(PracticeFile)))
            throw BackupFailed(u"Não foi possível repor a cópia em «%1»."_s.arg(shown(folder)));
        return counts;
    } catch (const BackupFailed&) {
        // Nothing stays of a restore that did not happen, the folder it made included.
        removeQuietly(restoring);
        if (made)
            QDir().rmdir(folder);
        throw;
    }
}

std::optional<QDateTime> lastBackupIn(const QString& folder)
{
    std::optional<QDateTime> last;
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        if (const auto taken = backupTakenAt(name); taken && (!last || *taken > *last))
            last = taken;
    return last;
}

} // namespace tools
