/*
 * A scripted double of the dialogs: every dialog call is appended to calls, and each one that asks
 * something takes the next queued answer, in the order the test queued them. An answer that does
 * not fit the dialog's kind is still used up, is noted as a mismatch, and the dialog acts as if
 * cancelled. Messages take no answer. After the test, allAnswersUsed and problems report answers
 * left unasked and mismatches.
 */
#include "platform/ScriptedDialogs.h"

using namespace Qt::StringLiterals;

namespace platform {

namespace {

// Gives the labels used in mismatch texts.
QString kindName(DialogCall::Kind kind)
{
    switch (kind) {
    case DialogCall::Kind::Message: return u"message"_s;
    case DialogCall::Kind::Confirm: return u"confirm"_s;
    case DialogCall::Kind::Input: return u"inputBox"_s;
    case DialogCall::Kind::OpenFile: return u"openFile"_s;
    case DialogCall::Kind::SaveFile: return u"saveFile"_s;
    }
    // This line is reached only by a value outside the listed kinds, which gets an empty name.
    return {};
}

} // namespace

void ScriptedDialogs::answerYes()
{
    m_answers.append({Answer::Kind::Yes, {}});
}

void ScriptedDialogs::answerNo()
{
    m_answers.append({Answer::Kind::No, {}});
}

void ScriptedDialogs::answerInput(const QString& text)
{
    m_answers.append({Answer::Kind::Text, text});
}

void ScriptedDialogs::answerCancel()
{
    m_answers.append({Answer::Kind::Cancel, {}});
}

void ScriptedDialogs::answerFile(const QString& path)
{
    m_answers.append({Answer::Kind::File, path});
}

qsizetype ScriptedDialogs::pendingAnswers() const
{
    return m_answers.size();
}

QStringList ScriptedDialogs::mismatches() const
{
    return m_mismatches;
}

bool ScriptedDialogs::allAnswersUsed() const
{
    // True only when every queued answer was taken and each one fit its dialog.
    return m_answers.isEmpty() && m_mismatches.isEmpty();
}

QString ScriptedDialogs::problems() const
{
    QStringList lines = m_mismatches;
    if (!m_answers.isEmpty())
        lines.append(QString::number(m_answers.size()) + u" scripted answer(s) never asked for"_s);
    return lines.join(u'\n');
}

QStringList ScriptedDialogs::texts(DialogCall::Kind kind) const
{
    QStringList result;
    for (const DialogCall& call : calls) {
        if (call.kind == kind)
            result.append(call.text);
    }
    return result;
}

std::optional<ScriptedDialogs::Answer> ScriptedDialogs::take(const DialogCall& call)
{
    // With no answer queued, nothing is noted as a mismatch; confirm then returns false and the
    // other dialogs return nullopt.
    if (m_answers.isEmpty())
        return std::nullopt;
    // The answer is removed before it is checked, so an answer that does not fit is used up and
    // the next dialog gets the one after it.
    const Answer answer = m_answers.takeFirst();

    bool fits = false;
    switch (answer.kind) {
    case Answer::Kind::Yes:
    case Answer::Kind::No: fits = call.kind == DialogCall::Kind::Confirm; break;
    case Answer::Kind::Text: fits = call.kind == DialogCall::Kind::Input; break;
    // Cancel fits every dialog that asks something, but not a message.
    case Answer::Kind::Cancel: fits = call.kind != DialogCall::Kind::Message; break;
    case Answer::Kind::File:
        fits = call.kind == DialogCall::Kind::OpenFile || call.kind == DialogCall::Kind::SaveFile;
        break;
    }
    if (!fits) {
        // The call is appended before take runs, so calls.size() is the 1-based number of this
        // call. The text is shown, or the title when there is no text, as with file dialogs.
        m_mismatches.append(u"call %1 (%2 \"%3\") got an answer that does not fit it"_s.arg(calls.size())
                                .arg(kindName(call.kind), call.text.isEmpty() ? call.title : call.text));
        return std::nullopt;
    }
    return answer;
}

void ScriptedDialogs::message(const QString& text)
{
    // Messages are only recorded and use up no answer.
    calls.append({DialogCall::Kind::Message, applicationTitle(), text, {}, {}, {}});
}

void ScriptedDialogs::detailedMessage(const QString& text, const QString& details)
{
    calls.append({DialogCall::Kind::Message, applicationTitle(), text, {}, {}, details});
}

bool ScriptedDialogs::confirm(const QString& text, const QString& title)
{
    calls.append({DialogCall::Kind::Confirm, title, text, {}, {}, {}});
    const auto answer = take(calls.constLast());
    // A missing answer or Cancel gives false, the same as No.
    return answer && answer->kind == Answer::Kind::Yes;
}

std::optional<QString> ScriptedDialogs::inputBox(const QString& caption, const QString& prompt,
                                                 const QString& defaultText)
{
    calls.append({DialogCall::Kind::Input, caption, prompt, defaultText, {}, {}});
    const auto answer = take(calls.constLast());
    // Cancel, a missing answer or one that does not fit all give nullopt.
    if (!answer || answer->kind != Answer::Kind::Text)
        return std::nullopt;
    return answer->value;
}

std::optional<QString> ScriptedDialogs::openFile(const FileDialogOptions& options)
{
    // The whole options object is kept in the call, so tests can compare it with ==.
    return answerFileDialog({DialogCall::Kind::OpenFile, options.title, {}, {}, options, {}});
}

std::optional<QString> ScriptedDialogs::saveFile(const FileDialogOptions& options)
{
    return answerFileDialog({DialogCall::Kind::SaveFile, options.title, {}, {}, options, {}});
}

// Shared by openFile and saveFile: only a File answer gives a path.
std::optional<QString> ScriptedDialogs::answerFileDialog(DialogCall call)
{
    calls.append(std::move(call));
    const auto answer = take(calls.constLast());
    if (!answer || answer->kind != Answer::Kind::File)
        return std::nullopt;
    return answer->value;
}

} // namespace platform
