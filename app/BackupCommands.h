// "Cópia de Segurança...", "Repor Cópia..." and the backup offered when the application closes.
#pragma once

#include "tools/BackupRotation.h"

#include <QDateTime>
#include <QString>

class QWidget;

namespace platform {
class Clock;
class Dialogs;
} // namespace platform

namespace app {

class BackupCommands {
public:
    // For the practice at location (a directory or a server); the dialog of the backups opens over window.
    BackupCommands(QString location, platform::Dialogs& dialogs, platform::Clock& clock, QWidget* window);

    // Opens the dialog of the backups (the folder and rotation last used, or the defaults); when the user
    // goes on, backs up into that folder, says how it went and, when it was made, remembers both.
    void backUp();
    // Asks for a backup file and an empty folder, and restores it there; the open practice is untouched.
    void restore();
    // At closing: when the last backup in the folder of the backups is older than a day (or there is
    // none), offers to take one now.
    void offerAtClose();

    // Where the backups of this practice go unless the user chose another folder.
    QString defaultFolder() const;
    QString folder() const;           // the one last used, or the default
    tools::Rotation rotation() const; // the one last used, or the default

private:
    bool backUpInto(const QString& folder, const tools::Rotation& rotation);

    QString m_location;
    platform::Dialogs& m_dialogs;
    platform::Clock& m_clock;
    QWidget* m_window;
};

} // namespace app
