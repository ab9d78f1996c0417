#include "platform/ScriptedDialogs.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using platform::DialogCall;
using platform::ScriptedDialogs;

namespace {

// Names the five scripting calls so that data rows can carry one as a value.
enum class Answer { Yes, No, Input, Cancel, File };

// Queues the answer named by the enum; Input and File use the fixed values "texto" and
// "/tmp/a.txt" that the outcomes in answerFit_data expect.
void script(ScriptedDialogs& dialogs, Answer answer)
{
    switch (answer) {
    case Answer::Yes: dialogs.answerYes(); break;
    case Answer::No: dialogs.answerNo(); break;
    case Answer::Input: dialogs.answerInput(u"texto"_s); break;
    case Answer::Cancel: dialogs.answerCancel(); break;
    case Answer::File: dialogs.answerFile(u"/tmp/a.txt"_s); break;
    }
}

// Asks one dialog of the given kind and renders its outcome as text.
QString ask(ScriptedDialogs& dialogs, DialogCall::Kind kind)
{
    // An optional answer renders as "value:" plus its text, or "cancelled" when empty, so rows can
    // tell an empty string from no answer.
    const auto shown = [](const std::optional<QString>& value) {
        return value ? u"value:"_s + *value : u"cancelled"_s;
    };
    switch (kind) {
    // message() returns nothing, so its outcome is always "shown".
    case DialogCall::Kind::Message: dialogs.message(u"m"_s); return u"shown"_s;
    case DialogCall::Kind::Confirm: return dialogs.confirm(u"c"_s) ? u"yes"_s : u"no"_s;
    case DialogCall::Kind::Input: return shown(dialogs.inputBox(u"t"_s, u"p"_s, u"d"_s));
    case DialogCall::Kind::OpenFile: return shown(dialogs.openFile({}));
    case DialogCall::Kind::SaveFile: return shown(dialogs.saveFile({}));
    }
    // Reached only for a value outside the enum.
    return {};
}

} // namespace

class ScriptedDialogsTest : public QObject {
    Q_OBJECT

private slots:
    void recordsEveryCallInOrder()
    {
        ScriptedDialogs dialogs;
        // This title appears only on the Message call: a confirm without a title records
        // "Confirmação", and the other calls take their titles from their arguments or options.
        dialogs.setApplicationTitle(u"Consultório"_s);
        platform::FileDialogOptions open;
        open.title = u"Abrir imagem"_s;
        open.filter = u"Imagens|*.jpg"_s;
        platform::FileDialogOptions save;
        save.fileName = u"lista.txt"_s;
        save.confirmOverwrite = true;

        dialogs.message(u"Gravado."_s);
        dialogs.confirm(u"Apagar?"_s);
        dialogs.confirm(u"Sair?"_s, u"Sair"_s);
        dialogs.inputBox(u"Pesquisa"_s, u"Nome:"_s, u"Ana"_s);
        dialogs.openFile(open);
        dialogs.saveFile(save);

        // Fields are given by position; the file options are compared as whole values, so every
        // field set above must be recorded unchanged.
        const QList<DialogCall> expected = {
            {DialogCall::Kind::Message, u"Consultório"_s, u"Gravado."_s, {}, {}, {}},
            {DialogCall::Kind::Confirm, u"Confirmação"_s, u"Apagar?"_s, {}, {}, {}},
            {DialogCall::Kind::Confirm, u"Sair"_s, u"Sair?"_s, {}, {}, {}},
            {DialogCall::Kind::Input, u"Pesquisa"_s, u"Nome:"_s, u"Ana"_s, {}, {}},
            {DialogCall::Kind::OpenFile, u"Abrir imagem"_s, {}, {}, open, {}},
            {DialogCall::Kind::SaveFile, {}, {}, {}, save, {}},
        };
        QCOMPARE(dialogs.calls.size(), expected.size());
        // Compared one at a time so that a failure names the index of the call that differs.
        for (qsizetype i = 0; i < expected.size(); ++i)
            QVERIFY2(dialogs.calls.at(i) == expected.at(i), qPrintable(QString::number(i)));
        // texts() picks the calls of one kind from the log and keeps their order.
        QCOMPARE(dialogs.texts(DialogCall::Kind::Confirm), (QStringList{u"Apagar?"_s, u"Sair?"_s}));
    }

    void answersInOrderSkippingMessages()
    {
        ScriptedDialogs dialogs;
        dialogs.answerYes();
        dialogs.answerInput(u"Maria"_s);
        dialogs.answerFile(u"/dados/foto.jpg"_s);
        dialogs.answerNo();
        dialogs.answerCancel();

        QVERIFY(dialogs.confirm(u"1"_s));
        // The message is logged between questions but does not consume the queued Input answer
        // meant for the next one.
        dialogs.message(u"entre perguntas"_s);
        QCOMPARE(dialogs.inputBox(u"t"_s, u"p"_s, u"d"_s), std::optional(u"Maria"_s));
        QCOMPARE(dialogs.openFile({}), std::optional(u"/dados/foto.jpg"_s));
        QVERIFY(!dialogs.confirm(u"2"_s));
        // Cancel fits a save dialog and gives no file.
        QCOMPARE(dialogs.saveFile({}), std::nullopt);
        // On failure, problems() supplies the reason as readable text.
        QVERIFY2(dialogs.allAnswersUsed(), qPrintable(dialogs.problems()));
    }

    void emptyQueueAnswers_data()
    {
        QTest::addColumn<DialogCall::Kind>("kind");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("message") << DialogCall::Kind::Message << u"shown"_s;
        QTest::newRow("confirm") << DialogCall::Kind::Confirm << u"no"_s;
        QTest::newRow("input") << DialogCall::Kind::Input << u"cancelled"_s;
        QTest::newRow("open") << DialogCall::Kind::OpenFile << u"cancelled"_s;
        QTest::newRow("save") << DialogCall::Kind::SaveFile << u"cancelled"_s;
    }

    void emptyQueueAnswers()
    {
        QFETCH(DialogCall::Kind, kind);
        QFETCH(QString, outcome);
        ScriptedDialogs dialogs;
        // With nothing queued, each dialog still returns: confirm gives no, and value dialogs are
        // cancelled. The call is still logged, and no answer is counted as unused.
        QCOMPARE(ask(dialogs, kind), outcome);
        QCOMPARE(dialogs.calls.size(), 1);
        QVERIFY(dialogs.allAnswersUsed());
    }

    // Which answers fit which dialogs; a misfit is used up, reported, and answered as if
    // nothing had been scripted.
    void answerFit_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<DialogCall::Kind>("kind");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<bool>("fits");

        QTest::newRow("yes/confirm") << Answer::Yes << DialogCall::Kind::Confirm << u"yes"_s << true;
        QTest::newRow("no/confirm") << Answer::No << DialogCall::Kind::Confirm << u"no"_s << true;
        // Cancel on a confirm reads as No and counts as a fit.
        QTest::newRow("cancel/confirm") << Answer::Cancel << DialogCall::Kind::Confirm << u"no"_s << true;
        QTest::newRow("input/confirm") << Answer::Input << DialogCall::Kind::Confirm << u"no"_s << false;
        QTest::newRow("input/input") << Answer::Input << DialogCall::Kind::Input << u"value:texto"_s << true;
        QTest::newRow("cancel/input") << Answer::Cancel << DialogCall::Kind::Input << u"cancelled"_s << true;
        // A Yes has no text to give an input box, so it is a misfit answered as cancelled.
        QTest::newRow("yes/input") << Answer::Yes << DialogCall::Kind::Input << u"cancelled"_s << false;
        QTest::newRow("file/input") << Answer::File << DialogCall::Kind::Input << u"cancelled"_s << false;
        QTest::newRow("file/open") << Answer::File << DialogCall::Kind::OpenFile << u"value:/tmp/a.txt"_s << true;
        QTest::newRow("file/save") << Answer::File << DialogCall::Kind::SaveFile << u"value:/tmp/a.txt"_s << true;
        QTest::newRow("cancel/save") << Answer::Cancel << DialogCall::Kind::SaveFile << u"cancelled"_s << true;
        QTest::newRow("input/open") << Answer::Input << DialogCall::Kind::OpenFile << u"cancelled"_s << false;
        QTest::newRow("yes/save") << Answer::Yes << DialogCall::Kind::SaveFile << u"cancelled"_s << false;
    }

    void answerFit()
    {
        QFETCH(Answer, answer);
        QFETCH(DialogCall::Kind, kind);
        QFETCH(QString, outcome);
        QFETCH(bool, fits);

        ScriptedDialogs dialogs;
        script(dialogs, answer);
        QCOMPARE(ask(dialogs, kind), outcome);
        // Even a misfit is consumed, so after one question the queue of a single answer is always
        // empty.
        QCOMPARE(dialogs.pendingAnswers(), 0);
        // A fitting answer leaves no mismatch; a misfit leaves exactly one, and it also makes
        // allAnswersUsed() false and problems() non-empty.
        QCOMPARE(dialogs.mismatches().size(), fits ? 0 : 1);
        QCOMPARE(dialogs.allAnswersUsed(), fits);
        QCOMPARE(dialogs.problems().isEmpty(), fits);
    }

    void messagesLeaveAnswersQueued()
    {
        ScriptedDialogs dialogs;
        dialogs.answerYes();
        dialogs.message(u"aviso"_s);
        QCOMPARE(dialogs.pendingAnswers(), 1);
        QVERIFY(!dialogs.allAnswersUsed());
        // A Yes that no question took is reported as never asked for.
        QVERIFY(dialogs.problems().contains(u"never asked for"_s));
    }

    void emptyInputIsNotCancel()
    {
        ScriptedDialogs dialogs;
        // An empty string is a real answer, distinct from the nullopt that Cancel gives.
        dialogs.answerInput(QString());
        const auto answer = dialogs.inputBox(u"t"_s, u"p"_s, u"d"_s);
        QVERIFY(answer.has_value());
        QVERIFY(answer->isEmpty());
    }
};

QTEST_GUILESS_MAIN(ScriptedDialogsTest)

#include "test_scripted_dialogs.moc"
