// "Cópia de Segurança...", "Repor Cópia..." and the backup offered when the application closes.
#pragma once

#include <QDateTime>
#include <QString>

namespace platform {
class Clock;
class Dialogs;
} // namespace platform

namespace app {

class BackupCommands {
public:
    // For the practice at location (a directory or a server).
    BackupCommands(QString location, platform::Dialogs& dialogs, platform::Clock& clock);

    // Asks for the folder of the backups (the last one used, or the user's default), backs up into it
    // and says how it went.
    void backUp();
    // Asks for a backup file and an empty folder, and restores it there; the open practice is untouched.
    void restore();
    // At closing: when the last backup in the folder of the backups is older than a day (or there is
    // none), offers to take one now.
    void offerAtClose();

    // Where the backups of this practice go unless the user chose another folder.
    QString defaultFolder() const;
    QString folder() const; // the one last used, or the default

private:
    bool backUpInto(const QString& folder);

    QString m_location;
    platform::Dialogs& m_dialogs;
    platform::Clock& m_clock;
};

} // namespace app
