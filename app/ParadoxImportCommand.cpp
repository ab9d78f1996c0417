// The import of Paradox tables from the main window: folder, confirmation, progress, outcome.
#include "app/ParadoxImportCommand.h"

#include "data/CopyInProgress.h"
#include "engine/Connection.h"
#include "engine/TableInfo.h"
#include "paradox/ParadoxImport.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>

using namespace Qt::StringLiterals;

namespace app {

namespace {

// Rows that every practice gets from the application itself: the start-up counts, window positions,
// the default medical alerts.
bool writtenByTheApplication(const QString& storedTable)
{
    // The comparison ignores case, so "LOGS" or "Posicao" also match. Rows in these tables do not
    // count as existing practice data when deciding whether the import may run.
    return storedTable.compare(u"logs"_s, Qt::CaseInsensitive) == 0
           || storedTable.compare(u"posicao"_s, Qt::CaseInsensitive) == 0
           || storedTable.compare(u"ALERTAS"_s, Qt::CaseInsensitive) == 0;
}

// Gives one line per table. For example, 120 of 125 rows written with 2 refused fields gives
// "X.DB: 120 de 125 registos, 2 campos recusados". A negative source count prints "?".
QString outcome(const paradox::ImportResult& result)
{
    QStringList lines;
    for (const paradox::TableImport& table : result.tables)
        lines.append(
            u"%1: %2 de %3 registos%4"_s.arg(table.file)
                .arg(table.writtenRows)
                .arg(table.sourceRows < 0 ? u"?"_s : QString::number(table.sourceRows))
                .arg(table.refusedFields > 0 ? u", %1 campos recusados"_s.arg(table.refusedFields) : QString()));
    QString text = result.complete() ? u"Importação completa:\r"_s : u"ATENÇÃO: a importação ficou incompleta:\r"_s;
    text += lines.join(u"\r"_s);
    if (!result.problems.isEmpty()) {
        text += u"\r\rO que ficou de fora:\r"_s;
        // Lists at most 15 problems. With 20 problems, 15 are named and a trailing line reports "e
        // mais 5".
        constexpr int Shown = 15;
        for (qsizetype i = 0; i < result.problems.size() && i < Shown; ++i) {
            const paradox::ImportProblem& p = result.problems[i];
            QString where = p.table;
            // A row of 0 or less marks a problem of the whole table, so no record number is added.
            if (p.row > 0)
                where += u", registo %1"_s.arg(p.row);
            if (!p.field.isEmpty())
                where += u", campo %1"_s.arg(p.field);
            text += where + u": "_s + p.reason + u"\r"_s;
        }
        if (result.problems.size() > Shown)
            text += u"... e mais %1 (klv-import-paradox mostra-os todos).\r"_s.arg(result.problems.size() - Shown);
    }
    // The closing sentence is added whether or not the import was complete.
    return text + u"\rO KLV vai fechar-se: abra-o de novo para trabalhar na clínica importada."_s;
}

} // namespace

// Cancelling the file dialog returns false before any connection is opened.
bool importParadoxTables(QWidget* parent, platform::Dialogs& dialogs, const QString& location)
{
    platform::FileDialogOptions options;
    options.title = u"Importar Paradox: escolha uma tabela da pasta a importar"_s;
    options.filter = u"Tabelas Paradox|*.DB;*.db"_s;
    options.defaultExtension = u"*.DB"_s;
    const std::optional<QString> chosen = dialogs.openFile(options);
    if (!chosen)
        return false;
    // Only the chosen file's folder is kept; the import reads that whole folder, not just the one
    // table picked.
    const QString folder = QFileInfo(*chosen).absolutePath();

    // Opens a separate connection to the practice at location, used both for the emptiness check
    // and as the import target.
    auto target = engine::Connection::createDefault(u"klv-import-paradox"_s);
    try {
        target->open(location);
        // Any table with rows, other than the application's own ones, blocks the import. Those
        // tables are all named in the message.
        QStringList held;
        for (const data::TableRows& table : data::tablesWithRows(*target))
            if (!writtenByTheApplication(table.table))
                held.append(table.text());
        if (!held.isEmpty()) {
            dialogs.message(u"Esta clínica já tem dados: %1.\rA importação de tabelas Paradox só se faz para uma "
                            u"clínica nova, vazia; nada foi importado."_s.arg(held.join(u", "_s)));
            return false;
        }
    } catch (const engine::EngineError& error) {
        dialogs.message(error.message());
        return false;
    }
    if (!dialogs.confirm(u"Importar as tabelas Paradox da pasta «%1» para esta clínica?\r\rNo fim o KLV fecha-se, "
                         u"para ser aberto de novo na clínica importada."_s.arg(QDir::toNativeSeparators(folder))))
        return false;

    // Window modality with zero minimum duration shows the dialog at once, above the parent only.
    QProgressDialog progress(parent);
    progress.setObjectName(u"importProgress"_s);
    progress.setWindowTitle(u"Importar Paradox"_s);
    progress.setCancelButtonText(u"Cancelar"_s);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    paradox::ImportSettings settings;
    settings.replace = true; // holds nothing but the application's own rows, checked above
    // The second argument is true when a previous password for the same table was refused, and the
    // prompt then says so.
    settings.password = [&dialogs](const QString& table, bool again) -> std::optional<QString> {
        return dialogs.passwordBox(u"Importar Paradox"_s, (again ? u"A palavra-passe está errada. "_s : QString())
                                                              + u"Palavra-passe da tabela %1:"_s.arg(table));
    };
    // The Cancel button is noticed here, on the next progress step. It is raised as an
    // EngineError, caught below, so a cancelled import shows "importação cancelada." and returns
    // false.
    settings.progress = [&progress](const paradox::ImportProgress& step) {
        if (progress.wasCanceled())
            throw engine::EngineError(u"importação cancelada."_s);
        progress.setLabelText(u"[%1/%2] %3: %4 de %5 registos"_s.arg(step.tableNumber)
                                  .arg(step.tableCount)
                                  .arg(step.table)
                                  .arg(step.read)
                                  .arg(step.total));
        // The maximum is kept at least 1 so a table with no rows still gives a real range. For
        // example, total 0 gives maximum 1 and value 0. The value is clamped to the total.
        progress.setMaximum(int(std::max<qint64>(1, step.total)));
        progress.setValue(int(std::min(step.read, step.total)));
        // The import runs on this thread, so events are processed here to repaint the dialog and
        // deliver a click on Cancel.
        QApplication::processEvents();
    };
    paradox::ImportResult result;
    try {
        result = paradox::importParadox(folder, *target, settings);
    } catch (const engine::EngineError& error) {
        progress.close();
        dialogs.message(error.message());
        return false;
    }
    // The target is closed before the outcome is shown. True is returned even for an incomplete
    // result, since the practice has already been written into.
    progress.close();
    target->close();
    dialogs.message(outcome(result));
    return true;
}

} // namespace app
