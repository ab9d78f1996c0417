// klv-search-bench: times the part-of-name search (Enter to first match current) and the quick search's locate per
// keystroke.
#include "bench/Generator.h"
#include "bench/Median.h"

#include "data/DataModule.h"
#include "engine/Connection.h"
#include "engine/EngineError.h"
#include "platform/FakeClock.h"
#include "platform/ScriptedDialogs.h"
#include "search/AdvancedSearch.h"
#include "search/QuickSearch.h"
#include "search/UpperCaseEdit.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Options default to 100000 patients and 5 runs, with no kept folder.
struct Options {
    int patients = 100000;
    int runs = 5;
    QString keep; // a folder that keeps the generated database between runs
};

using bench::median;

// Converts the elapsed nanoseconds to fractional milliseconds.
double milliseconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Types one key into a widget as the keyboard does.
void press(QWidget* widget, int key, const QString& text)
{
    // sendEvent delivers synchronously, so when press returns the widget has handled both events
    // and whatever work they started; the timings around press rely on this.
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &up);
}

// Each flag takes the next argument as its value; a flag at the end gets an empty value, which
// toInt turns into 0, and runs is kept at least 1. Any other argument prints the usage and exits
// with 2.
Options parse(const QStringList& arguments)
{
    Options options;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const QString value = i + 1 < arguments.size() ? arguments[i + 1] : QString();
        if (argument == u"--patients") {
            options.patients = value.toInt();
            ++i;
        } else if (argument == u"--runs") {
            options.runs = std::max(1, value.toInt());
            ++i;
        } else if (argument == u"--keep") {
            options.keep = value;
            ++i;
        } else {
            std::fprintf(stderr, "usage: klv-search-bench [--patients N] [--runs N] [--keep DIR]\n");
            std::exit(2);
        }
    }
    return options;
}

} // namespace

int main(int argc, char** argv)
{
    // Uses the offscreen platform unless the caller chose one, so the bench runs without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const Options options = parse(application.arguments());

    QTemporaryDir temporary;
    const QString directory = options.keep.isEmpty() ? temporary.path() : options.keep;
    try {
        // The database is generated when no --keep folder is given, since the temporary folder
        // starts empty, or when the kept folder has no klv.sqlite; only patients are generated, as
        // the searches read no treatments.
        if (!QFileInfo::exists(QDir(directory).filePath(u"klv.sqlite"_s)) || options.keep.isEmpty()) {
            QDir().mkpath(directory);
            QElapsedTimer timer;
            timer.start();
            bench::GeneratorOptions generator;
            generator.patients = options.patients;
            generator.treatments = 0;
            const bench::GeneratedCounts counts = bench::generateDatabase(directory, generator);
            std::printf("generated %lld patients in %.0f ms\n", counts.patients, milliseconds(timer));
        } else {
            std::printf("reusing %s\n", qPrintable(directory));
        }
    } catch (const engine::EngineError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    // The folder is registered under the DataModule's alias name before the module is constructed.
    engine::Aliases::define(QString::fromLatin1(data::DataModule::aliasName), directory);

    platform::ScriptedDialogs dialogs;
    platform::FakeClock clock;
    data::DataModule module(dialogs, clock);
    std::printf("patients in Klvid: %d\n\n", module.patients.recordCount());
    // The main window's refreshCurrentPatient re-reads the patient table; it runs once the first
    // match is current, so its start marks the end of the search.
    QElapsedTimer timer;
    double matchCurrent = 0;
    // The callback records the time since timer started, then refreshes; the time after it, to the
    // end of press, is the refresh.
    auto refresh = [&] {
        matchCurrent = milliseconds(timer);
        module.patients.refresh();
    };

    // ---- part-of-name search: Enter in "Parte do Nome" until the first match is current --------
    search::AdvancedSearch advanced(module, refresh);
    advanced.show();
    // Both dialogs are looked up by the child name "nameBox".
    QLineEdit* partOfName = advanced.findChild<QLineEdit*>(u"nameBox"_s);
    std::printf("part-of-name search, median of %d runs: Enter to the first match current (and to the end of the\n"
                "main window's refresh that follows), from the file-number order and from the name order:\n",
                options.runs);
    // Each text is searched from both index orders, each the given number of times.
    for (const QString& text : {u"SIL"_s, u"MARIA"_s, u"COSTA"_s, u"ANTUNES"_s, u"XYZ"_s}) {
        for (const QString& order : {u"NF"_s, u"NOME"_s}) {
            QList<double> current;
            QList<double> total;
            for (int run = 0; run < options.runs; ++run) {
                // The text and the index order are set before the timer starts, so neither is
                // counted.
                partOfName->setText(text);
                module.patients.setIndexFieldNames(order);
                timer.start();
                press(partOfName, Qt::Key_Return, u"\r"_s);
                total.append(milliseconds(timer));
                current.append(matchCurrent);
            }
            // Counts the entries of matches() before the first zero.
            int matches = 0;
            while (matches < advanced.matches().size() && advanced.matches()[matches] != 0)
                ++matches;
            // The NF printed is the current patient after the last run.
            std::printf("  %-8s from %-4s order %5d matches  %7.2f ms  (%7.2f ms with the refresh)  current NF %lld\n",
                        qPrintable(text), qPrintable(order), matches, median(current), median(total),
                        module.patients.fieldByName(u"NF"_s).asInteger());
        }
    }

    // ---- quick search: one locate per keystroke ---------------------------------------------
    search::QuickSearch quick(module, refresh);
    quick.show();
    QLineEdit* quickName = quick.findChild<QLineEdit*>(u"nameBox"_s);
    // Lets the events from showing the dialog be handled before any keystroke is timed.
    QCoreApplication::processEvents();
    QList<double> keystrokes;
    double worst = 0;
    QString worstAt;
    // Each run types 45 keys (10 + 5 + 7 + 10 + 7 + 6), so the default 5 runs give 225 keystrokes.
    for (int run = 0; run < options.runs; ++run)
        for (const QString& word :
             {u"MARIA JOSE"_s, u"SILVA"_s, u"ZULMIRA"_s, u"JOAO PEDRO"_s, u"ANTONIO"_s, u"XAVIER"_s}) {
            // Each word starts from an empty box.
            quickName->clear();
            for (const QChar letter : word) {
                QElapsedTimer timer;
                timer.start();
                // The words hold only capital letters and spaces, so a letter's key is Key_A plus
                // its offset from 'A': 'J' gives Key_A + 9.
                press(quickName, letter.isSpace() ? Qt::Key_Space : Qt::Key_A + (letter.unicode() - u'A'),
                      QString(letter));
                const double elapsed = milliseconds(timer);
                // Per-key times are printed only in the first run, and only when KLV_BENCH_VERBOSE
                // is set.
                if (qEnvironmentVariableIsSet("KLV_BENCH_VERBOSE") && run == 0)
                    std::printf("    %-12s %.3f ms\n", qPrintable(quickName->text()), elapsed);
                keystrokes.append(elapsed);
                if (elapsed > worst) {
                    worst = elapsed;
                    worstAt = quickName->text();
                }
            }
        }
    // Sorted so that the 95th percentile can be read by position.
    std::sort(keystrokes.begin(), keystrokes.end());
    // The 95th percentile is the entry at size × 0.95 truncated: 225 keystrokes give index 213.
    std::printf(
        "\nquick search, locate per keystroke over %lld keystrokes:\n  median %.3f ms, 95th percentile %.3f ms, "
        "worst %.3f ms (at \"%s\")\n",
        qlonglong(keystrokes.size()), median(keystrokes), keystrokes[qsizetype(keystrokes.size() * 0.95)], worst,
        qPrintable(worstAt));
    return 0;
}
