#pragma once

#include "platform/FileDialogOptions.h"

#include <QString>

#include <optional>

namespace platform {

// The modal questions and notices the application puts to the user. The application
// owns one implementation and passes it by reference; tests pass a ScriptedDialogs.
class Dialogs {
public:
    Dialogs() = default;
    Dialogs(const Dialogs&) = delete;
    Dialogs& operator=(const Dialogs&) = delete;
    virtual ~Dialogs();

    // Title of plain messages; QCoreApplication::applicationName() until set.
    QString applicationTitle() const;
    void setApplicationTitle(const QString& title);

    // A plain notice with a single OK button.
    virtual void message(const QString& text) = 0;
    // A notice with technical details (the database's own text and statement) in a part the user may
    // open, "Detalhes"; the details also go to the log. Without details, a plain notice.
    virtual void detailedMessage(const QString& text, const QString& details);

    // Yes/No question; true only when the user answers Yes.
    bool confirm(const QString& text) { return confirm(text, defaultConfirmTitle()); }
    virtual bool confirm(const QString& text, const QString& title) = 0;

    // One line of text; nullopt when cancelled.
    virtual std::optional<QString> inputBox(const QString& caption, const QString& prompt,
                                            const QString& defaultText) = 0;
    // One line typed unseen (a password); nullopt when cancelled.
    virtual std::optional<QString> passwordBox(const QString& caption, const QString& prompt)
    {
        return inputBox(caption, prompt, QString());
    }

    // Chosen file path; nullopt when cancelled.
    virtual std::optional<QString> openFile(const FileDialogOptions& options) = 0;
    virtual std::optional<QString> saveFile(const FileDialogOptions& options) = 0;

    // "Confirmação", the title of the system's own confirmation dialog.
    static QString defaultConfirmTitle();
    // Texts break lines with "\r" or "\r\n"; dialogs show them with "\n".
    static QString displayText(const QString& text);

protected:
    // Writes a notice's details to the log, with the notice's first line.
    static void logDetails(const QString& text, const QString& details);

private:
    std::optional<QString> m_applicationTitle;
};

} // namespace platform
