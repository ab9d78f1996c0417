// The backup commands of the main window, over the backup library that klv-backup and klv-restore use.
#include "app/BackupCommands.h"

#include "app/BackupDialog.h"
#include "engine/EngineError.h"
#include "engine/Location.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/FileDialogOptions.h"
#include "tools/PracticeBackup.h"

#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace app {

namespace {

// Caption of the question asked at closing; the other messages here go out without a caption of
// their own.
const QString Title = u"Cópia de Segurança"_s;

// The folder of the backups of each practice and its rotation, remembered by the practice's location.
QSettings settings()
{
    // A new QSettings on every call, always the same user-scope INI store, so a value written by
    // one call is what the next call reads.
    return QSettings(QSettings::IniFormat, QSettings::UserScope, u"KLV"_s, u"klv"_s);
}

QString settingKey(const QString& location, const QString& group = u"copias"_s)
{
    // The location is Base64url-encoded because QSettings treats '/' as a group separator and a
    // location is full of them, while Base64url has no '/'. A folder "/srv/clinica" becomes one
    // key under "copias/" instead of a chain of nested groups.
    return group + u'/' + QString::fromLatin1(location.toUtf8().toBase64(QByteArray::Base64UrlEncoding));
}

QString rotationKey(const QString& location)
{
    // The same encoding under a second group, so each location keeps its rotation beside its
    // folder without the two keys clashing.
    return settingKey(location, u"rotacao"_s);
}

// The pointer says the work is under way.
struct Busy {
    // Restoring the cursor in the destructor means an exception thrown by the wrapped work still
    // puts the pointer back.
    Busy() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~Busy() { QGuiApplication::restoreOverrideCursor(); }
};

} // namespace

BackupCommands::BackupCommands(QString location, platform::Dialogs& dialogs, platform::Clock& clock, QWidget* window)
    : m_location(std::move(location)), m_dialogs(dialogs), m_clock(clock), m_window(window)
{
}

QString BackupCommands::defaultFolder() const
{
    const QString name =
        engine::isServerLocation(m_location) ? QUrl(m_location).path().mid(1) : QFileInfo(m_location).fileName();
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath();
    // An empty name falls back to a fixed one, so the folder is never the shared "copias" parent
    // itself.
    return QDir(base).filePath(u"klv/copias/"_s + (name.isEmpty() ? u"clinica"_s : name));
}

QString BackupCommands::folder() const
{
    // The remembered folder wins. Otherwise the default is worked out again on each call.
    return settings().value(settingKey(m_location), defaultFolder()).toString();
}

tools::Rotation BackupCommands::rotation() const
{
    // "7 4 12": days, weeks, months.
    const QStringList saved = settings().value(rotationKey(m_location)).toString().split(u' ');
    tools::Rotation rotation;
    // Anything other than exactly three words leaves the Rotation defaults. A word that is not a
    // number becomes 0.
    if (saved.size() == 3) {
        rotation.daily = saved[0].toInt();
        rotation.weekly = saved[1].toInt();
        rotation.monthly = saved[2].toInt();
    }
    return rotation;
}

void BackupCommands::backUp()
{
    // open() shows the dialog window-modal and returns at once, so the backup runs later, in the
    // accepted handler. WA_DeleteOnClose frees the dialog afterwards.
    auto* dialog = new BackupDialog(folder(), rotation(), m_window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // With the dialog as context object the connection dies with the dialog. The captured this
    // must outlive the dialog.
    QObject::connect(dialog, &QDialog::accepted, dialog, [this, dialog] {
        const QString where = QDir(dialog->folder()).absolutePath();
        const tools::Rotation chosen = dialog->rotation();
        // Nothing is remembered after a failed backup, so a folder that did not work is not
        // offered again.
        if (!backUpInto(where, chosen))
            return;
        settings().setValue(settingKey(m_location), where);
        // Written in the "days weeks months" form that rotation() splits back.
        settings().setValue(rotationKey(m_location),
                            u"%1 %2 %3"_s.arg(chosen.daily).arg(chosen.weekly).arg(chosen.monthly));
    });
    dialog->open();
}

bool BackupCommands::backUpInto(const QString& where, const tools::Rotation& rotation)
{
    try {
        tools::BackupReport report;
        {
            // Scoped to the backup call alone, so the normal cursor is back before any message box
            // appears.
            Busy busy;
            report = tools::backUpPractice(m_location, where, m_clock.now(), rotation);
        }
        qint64 rows = 0;
        // Rows are the sum of each table's target count. Counts of 120 and 30 report 150 records.
        for (const tools::TableCount& count : report.counts)
            rows += count.target;
        m_dialogs.message(u"Cópia de segurança feita e verificada:\r%1\r\r%2 tabelas, %3 registos."_s
                              .arg(QDir::toNativeSeparators(report.file))
                              .arg(report.counts.size())
                              .arg(rows));
        return true;
    } catch (const engine::EngineError& error) {
        // Only engine errors become a message. Any other exception leaves this method.
        m_dialogs.message(u"A cópia de segurança não foi feita.\r\r%1"_s.arg(error.message()));
        return false;
    }
}

void BackupCommands::restore()
{
    platform::FileDialogOptions options;
    options.title = u"Repor Cópia"_s;
    options.filter =
        u"Cópias de segurança (*.sqlite.zst *.sqlite.gz)|*.sqlite.zst;*.sqlite.gz|Todos os ficheiros (*.*)|*.*"_s;
    options.initialDirectory = folder();
    const std::optional<QString> backup = m_dialogs.openFile(options);
    if (!backup)
        return;
    // Suggests a sibling of the default folder, named after the chosen file's name up to its first
    // dot. "clinica.sqlite.zst" gives ".../klv/copias/clinica-reposta".
    const QString suggested = QDir(QFileInfo(defaultFolder()).path())
                                  .filePath(QFileInfo(*backup).fileName().section(u'.', 0, 0) + u"-reposta"_s);
    const std::optional<QString> target = m_dialogs.inputBox(
        u"Repor Cópia"_s, u"Pasta vazia onde repor a cópia (a clínica aberta não é alterada):"_s, suggested);
    // Cancelling, or answering only blanks, ends the command without a message.
    if (!target || target->trimmed().isEmpty())
        return;
    const QString where = QDir(target->trimmed()).absolutePath();
    try {
        {
            Busy busy;
            tools::restoreBackup(*backup, where);
        }
        m_dialogs.message(u"Cópia reposta e verificada em:\r%1\r\rPara trabalhar nela, abra o KLV com:\r"
                          u"klv --database '%1'"_s.arg(QDir::toNativeSeparators(where)));
    } catch (const engine::EngineError& error) {
        m_dialogs.message(u"A cópia não foi reposta.\r\r%1"_s.arg(error.message()));
    }
}

void BackupCommands::offerAtClose()
{
    const QString where = folder();
    const std::optional<QDateTime> last = tools::lastBackupIn(where);
    // A backup less than 86400 seconds old means no question: one 23 hours old is enough. With no
    // backup in the folder, the question is always asked.
    if (last && last->secsTo(m_clock.now()) < 24 * 3600)
        return;
    const QString question = last ? u"A última cópia de segurança desta clínica é de %1, há mais de um dia.\r\r"
                                    u"Fazer agora uma cópia de segurança em «%2»?"_s.arg(
                                        last->toString(u"dd/MM/yyyy HH:mm"_s), QDir::toNativeSeparators(where))
                                  : u"Ainda não há nenhuma cópia de segurança desta clínica em «%1».\r\r"
                                    u"Fazer agora uma cópia de segurança?"_s.arg(QDir::toNativeSeparators(where));
    // On yes, backs up straight into the remembered folder with the remembered rotation, without
    // the dialog. Its result is not needed, because the window closes either way.
    if (m_dialogs.confirm(question, Title))
        backUpInto(where, rotation());
}

} // namespace app
