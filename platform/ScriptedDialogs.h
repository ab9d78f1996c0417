#pragma once

#include "platform/Dialogs.h"

#include <QList>
#include <QStringList>

namespace platform {

// One dialog the code under test asked for.
struct DialogCall {
    enum class Kind { Message, Confirm, Input, OpenFile, SaveFile };

    Kind kind = Kind::Message;
    QString title;             // message: application title; input: caption; files: options.title
    QString text;              // message/confirm text, input prompt
    QString defaultText;       // input only
    FileDialogOptions options; // file dialogs only
    QString details;           // message with details only

    friend bool operator==(const DialogCall&, const DialogCall&) = default;
};

// Test double: records every call and answers from a queue of scripted answers.
// Messages take no answer. With the queue empty, confirm answers No and input and
// file dialogs are cancelled. An answer that does not fit the dialog asked for is
// consumed, reported in mismatches(), and the dialog gets the empty-queue answer.
class ScriptedDialogs final : public Dialogs {
public:
    QList<DialogCall> calls;

    void answerYes();
    void answerNo();
    void answerInput(const QString& text);
    void answerCancel(); // cancels an input or file dialog; No to a confirmation
    void answerFile(const QString& path);

    qsizetype pendingAnswers() const;
    QStringList mismatches() const;
    // True when every scripted answer was used by a dialog it fits.
    bool allAnswersUsed() const;
    // What is wrong with the script, for QVERIFY2; empty when allAnswersUsed().
    QString problems() const;

    // Texts of the calls of one kind, in order.
    QStringList texts(DialogCall::Kind kind) const;

    using Dialogs::confirm;
    void message(const QString& text) override;
    void detailedMessage(const QString& text, const QString& details) override;
    bool confirm(const QString& text, const QString& title) override;
    std::optional<QString> inputBox(const QString& caption, const QString& prompt, const QString& defaultText) override;
    std::optional<QString> openFile(const FileDialogOptions& options) override;
    std::optional<QString> saveFile(const FileDialogOptions& options) override;

private:
    struct Answer {
        enum class Kind { Yes, No, Text, Cancel, File };
        Kind kind;
        QString value;
    };

    // Takes the next answer if it fits the call; nullopt when none is queued or it does not fit.
    std::optional<Answer> take(const DialogCall& call);
    std::optional<QString> answerFileDialog(DialogCall call);

    QList<Answer> m_answers;
    QStringList m_mismatches;
};

} // namespace platform
