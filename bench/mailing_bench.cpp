// klv-mailing-bench: times the mailing export of every field of every patient against its floor, a
// program on the SQLite C API writing the same file from the same rows in a process of its own.
#include "data/DataModule.h"
#include "engine/EngineError.h"
#include "mailing/MailingExport.h"
#include "mailing/MailingFields.h"
#include "platform/FakeClock.h"
#include "platform/ScriptedDialogs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// Set by "--cpu" in the parent, and by the "cpu" argument in the floor child, so both sides
// measure with the same clock.
bool cpuTime = false; // the thread's CPU time instead of wall-clock time: steadier on a busy machine

double nowMs()
{
    timespec t{};
    clock_gettime(cpuTime ? CLOCK_THREAD_CPUTIME_ID : CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Median milliseconds of runs of work, after one run that warms the caches.
double timed(int runs, const std::function<void()>& work)
{
    work();
    QList<double> times;
    for (int run = 0; run < runs; ++run) {
        const double start = nowMs();
        work();
        times.append(nowMs() - start);
    }
    std::sort(times.begin(), times.end());
    // For an even count this takes the upper middle value: with four runs it is index 2, the third
    // smallest.
    return times[times.size() / 2];
}

// ---- the floor (child process) --------------------------------------------------------------

// Appends a code point to out in Windows-1252, "?" for one it lacks.
void appendWindows1252(std::string& out, char32_t c)
{
    // Entry i is the code point that byte 0x80 + i stands for. Zero entries mark bytes that have
    // no code point, and the search below skips them.
    static const char16_t high[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    // Below 0x80 and from 0xA0 to 0xFF the code point is written as the same byte. Everything else
    // goes to the table search, and then to "?".
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        out += char(c);
        return;
    }
    for (int i = 0; i < 32; ++i) {
        if (high[i] && high[i] == c) {
            out += char(0x80 + i);
            return;
        }
    }
    out += '?';
}

// A text column: UTF-8 to Windows-1252, each line break (CR LF, CR or LF) a space.
void appendText(std::string& out, const unsigned char* text, int size)
{
    for (int i = 0; i < size;) {
        const unsigned char b = text[i];
        if (b == '\r' || b == '\n') {
            out += ' ';
            // CR LF takes two bytes but gives one space, so "a\r\nb" becomes "a b", while "a\n\rb"
            // gives two spaces.
            i += b == '\r' && i + 1 < size && text[i + 1] == '\n' ? 2 : 1;
            continue;
        }
        if (b < 0x80) {
            out += char(b);
            ++i;
            continue;
        }
        const int length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
        // The mask keeps the payload bits of the lead byte (0x1F, 0x0F or 0x07). For "é", C3 A9
        // gives 0x03, then (0x03 << 6) | 0x29 = 0xE9, which the Latin-1 branch writes as one byte.
        char32_t c = b & (0x3F >> (length - 1));
        // Stops at the end of the text, so a cut-off sequence never reads past size. i still moves
        // on by the full length, which ends the outer loop.
        for (int k = 1; k < length && i + k < size; ++k)
            c = (c << 6) | (text[i + k] & 0x3F);
        appendWindows1252(out, c);
        i += length;
    }
}

void appendDigits(std::string& out, int value, int width)
{
    char buffer[16];
    // Zero-padded to width, so 7 with width 2 gives "07".
    std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
    out += buffer;
}

// A stored moment "yyyy-MM-dd HH:mm:ss.zzz" as the export writes it, "dd/MM/yyyy" with " HH:mm:ss"
// after it unless it is midnight, after one conversion to the local zone.
void appendMoment(std::string& out, const char* text, int size)
{
    tm when{};
    int millisecond = 0;
    // Under ten bytes, or fewer than the three date fields parsed, appends nothing, leaving the
    // cell empty. A date alone, "2020-01-05", parses three fields and keeps the zeroed time.
    if (size < 10
        || std::sscanf(text, "%4d-%2d-%2d %2d:%2d:%2d.%3d", &when.tm_year, &when.tm_mon, &when.tm_mday, &when.tm_hour,
                       &when.tm_min, &when.tm_sec, &millisecond)
               < 3)
        return;
    when.tm_year -= 1900;
    when.tm_mon -= 1;
    when.tm_isdst = -1;
    // mktime reads the fields as local time, with DST left to it by the -1, and normalizes them in
    // place. Only the adjusted fields are used, not its return value.
    mktime(&when);
    appendDigits(out, when.tm_mday, 2);
    out += '/';
    appendDigits(out, when.tm_mon + 1, 2);
    out += '/';
    appendDigits(out, when.tm_year + 1900, 4);
    // "2020-01-05 00:00:00.000" gives "05/01/2020". "2020-01-05 09:30:00.000" gives "05/01/2020
    // 09:30:00". Milliseconds only decide whether the time is shown and are never written.
    if (when.tm_hour || when.tm_min || when.tm_sec || millisecond) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, " %02d:%02d:%02d", when.tm_hour, when.tm_min, when.tm_sec);
        out += buffer;
    }
}

// Writes the export of every field of every patient to path, in name order, as the window does.
void writeFloorFile(sqlite3* db, const QString& path)
{
    std::string sql = "SELECT ";
    std::string header;
    const QList<mailing::MailingField>& fields = mailing::mailingFields();
    for (const mailing::MailingField& field : fields) {
        // The first field is told apart by address, so it gets no leading comma. Labels go through
        // the same conversion as the rows, and like every row the header ends with a tab before CR
        // LF.
        sql += (&field == &fields.front() ? "" : ", ") + field.field.toStdString();
        appendText(header, reinterpret_cast<const unsigned char*>(field.label.toUtf8().constData()),
                   int(field.label.toUtf8().size()));
        header += '\t';
    }
    // rowid breaks ties between equal names, so the row order is fixed from run to run.
    sql += " FROM Klvid ORDER BY NOME, rowid";
    header += "\r\n";
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
        throw engine::EngineError(QString::fromUtf8(sqlite3_errmsg(db)));
    const int columns = sqlite3_column_count(statement);
    // Decided once per statement from the declared type. Only a column declared exactly TIMESTAMP
    // is formatted as a moment, and a column with no declared type counts as text.
    std::vector<bool> moments;
    for (int c = 0; c < columns; ++c) {
        const char* declared = sqlite3_column_decltype(statement, c);
        moments.push_back(declared && std::strcmp(declared, "TIMESTAMP") == 0);
    }
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file)
        throw engine::EngineError(u"cannot write "_s + path);
    // Rows build up after the header and are flushed each time the buffer reaches 64 KiB. The
    // reserve is twice that, so a row crossing the threshold still fits.
    std::string out = header;
    out.reserve(1 << 17);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(statement, c)) {
            case SQLITE_INTEGER: out += std::to_string(sqlite3_column_int64(statement, c)); break;
            case SQLITE_TEXT: {
                const unsigned char* text = sqlite3_column_text(statement, c);
                const int size = sqlite3_column_bytes(statement, c);
                if (moments[c])
                    appendMoment(out, reinterpret_cast<const char*>(text), size);
                else
                    appendText(out, text, size);
                break;
            }
            // Any other type writes nothing, but the tab below is still added, so the later
            // columns keep their places.
            default: break; // null: nothing; the patient table has no floating-point or binary field
            }
            out += '\t';
        }
        out += "\r\n";
        if (out.size() >= (1 << 16)) {
            std::fwrite(out.data(), 1, out.size(), file);
            out.clear();
        }
    }
    // Writes what is left after the last flush, then closes the file and finalizes the statement.
    std::fwrite(out.data(), 1, out.size(), file);
    std::fclose(file);
    sqlite3_finalize(statement);
}

// The child side of the floor: the database is opened read-only and the median is printed with
// "%.17g", so the parent reads back the same double.
int floor(const QString& directory, int runs, const QString& path)
{
    sqlite3* db = nullptr;
    const QByteArray file = QDir(directory).filePath(u"klv.sqlite"_s).toUtf8();
    if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        throw engine::EngineError(u"cannot open "_s + directory);
    const double ms = timed(runs, [&] { writeFloorFile(db, path); });
    sqlite3_close(db);
    std::printf("%.17g\n", ms);
    return 0;
}

double runFloor(const QString& directory, int runs, const QString& path)
{
    QProcess child;
    // The argument order must match the six-argument check in main: flag, directory, runs, clock
    // mode, path.
    child.start(QCoreApplication::applicationFilePath(),
                {u"--floor"_s, directory, QString::number(runs), cpuTime ? u"cpu"_s : u"wall"_s, path});
    // Waits at most 1800000 ms. A timeout or a non-zero exit throws, carrying the child's standard
    // error.
    if (!child.waitForFinished(1800000) || child.exitCode() != 0)
        throw engine::EngineError(u"the floor failed: "_s + QString::fromUtf8(child.readAllStandardError()));
    return child.readAllStandardOutput().trimmed().toDouble();
}

// ---- the export -----------------------------------------------------------------------------

// The window as the user works it: every field chosen, "Criar...", the file named.
double engineExport(const QString& directory, int runs, const QString& path, int* patients)
{
    // Points the module's alias at the practice directory before the module is built.
    engine::Aliases::define(QString::fromLatin1(data::DataModule::aliasName), directory);
    platform::ScriptedDialogs dialogs;
    platform::FakeClock clock;
    data::DataModule module(dialogs, clock);
    const double ms = timed(runs, [&] {
        auto* window = new mailing::MailingExport(module);
        window->includeAll();
        // The answer is queued before createFile asks for the file name. Each timed run builds a
        // fresh window, so all runs do the same work.
        dialogs.answerFile(path);
        window->createFile(); // closes, and so destroys, the window
        // There is no event loop here, so the deferred deletion of the closed window is delivered
        // at once. Each run's window is then freed inside the timed work.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    *patients = module.patients.recordCount();
    return ms;
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int usage()
{
    std::fprintf(stderr, "usage: klv-mailing-bench [--runs R] [--cpu] PRACTICE_DIR...\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // Offscreen only when no platform is already set, so a caller can still choose another.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal));
    const QStringList arguments = application.arguments();
    try {
        // Child mode is recognized only with exactly this argument count. Any mode other than
        // "cpu" means wall-clock time.
        if (arguments.size() == 6 && arguments[1] == u"--floor") {
            cpuTime = arguments[4] == u"cpu";
            return floor(arguments[2], arguments[3].toInt(), arguments[5]);
        }
        int runs = 3;
        QStringList directories;
        for (int i = 1; i < arguments.size(); ++i) {
            // A non-number or a value below one gives one run. Any other dash option is a usage
            // error, and every other argument is a practice directory.
            if (arguments[i] == u"--runs" && i + 1 < arguments.size())
                runs = std::max(1, arguments[++i].toInt());
            else if (arguments[i] == u"--cpu")
                cpuTime = true;
            else if (arguments[i].startsWith(u'-'))
                return usage();
            else
                directories.append(arguments[i]);
        }
        if (directories.isEmpty())
            return usage();
        std::printf("mailing export of all 37 fields, median of %d runs, %s time\n", runs,
                    cpuTime ? "CPU" : "wall-clock");
        std::printf("  %9s %11s %11s %8s   %s\n", "patients", "export ms", "floor ms", "ratio", "goal ≤ 1.5× floor");
        for (const QString& directory : std::as_const(directories)) {
            QTemporaryDir output;
            const QString floorPath = output.filePath(u"floor.txt"_s);
            const QString enginePath = output.filePath(u"Dados.txt"_s);
            // The floor runs first, in its own process, and then the export runs here. Both write
            // into the same temporary directory under different names.
            const double floorMs = runFloor(directory, runs, floorPath);
            int patients = 0;
            const double exportMs = engineExport(directory, runs, enginePath, &patients);
            // Export 300 ms against a floor of 240 ms gives 1.25, "ok". 400 ms gives 1.67,
            // "MISSED".
            const double ratio = exportMs / floorMs;
            const bool same = contents(floorPath) == contents(enginePath);
            std::printf("  %9d %11.0f %11.0f %7.2f×   %s%s\n", patients, exportMs, floorMs, ratio,
                        ratio <= 1.5 ? "ok" : "MISSED", same ? "" : "  (the files differ!)");
            // The temporary directory is normally removed when it leaves scope. It is kept only
            // when the files differ and the variable is set.
            if (!same && qEnvironmentVariableIsSet("KLV_BENCH_KEEP_FILES")) {
                output.setAutoRemove(false);
                std::printf("  files kept in %s\n", qPrintable(output.path()));
            }
        }
    } catch (const engine::EngineError& error) {
        std::fprintf(stderr, "klv-mailing-bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
