/*
 * Tests the Qt Widgets implementation of the dialogs. Its dialogs are built through the protected
 * factories, and for whole calls a scripted user function replaces the blocking run step. Factory
 * tests inspect the built dialog's title, text, buttons and modes. Call tests let the user
 * function click or fill the dialog, then check what the public method returns. Further tests
 * cover line-break handling, which window becomes a dialog's parent, and a dialog deleted while it
 * runs.
 */
#include "platform/widgets/WidgetDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;
using platform::WidgetDialogs;

namespace {

// Runs dialogs through a scripted user instead of an event loop, and exposes the factories.
class UnblockedDialogs : public WidgetDialogs {
public:
    using WidgetDialogs::createConfirmBox;
    using WidgetDialogs::createFileDialog;
    using WidgetDialogs::createInputDialog;
    using WidgetDialogs::createMessageBox;

    // Plays the user: it receives the built dialog and returns its result code; when unset, each
    // run is rejected.
    std::function<int(QDialog&)> user;
    // Counts runs so tests can check how many dialogs a sequence of public calls actually ran.
    int runs = 0;

protected:
    // Replaces the blocking step; WidgetDialogs turns the returned code and the dialog's state
    // into its answer.
    int execDialog(QDialog& dialog) override
    {
        ++runs;
        return user ? user(dialog) : int(QDialog::Rejected);
    }
};

QStringList buttonTexts(const QMessageBox& box)
{
    QStringList texts;
    for (const QAbstractButton* button : box.buttons())
        texts.append(button->text());
    // Sorted so comparisons do not depend on the order in which the box lays out its buttons.
    texts.sort();
    return texts;
}

int click(QDialog& dialog, QMessageBox::StandardButton which)
{
    // The caller must pass a QMessageBox; the cast is not checked.
    auto& box = static_cast<QMessageBox&>(dialog);
    // Clicking a standard button closes the box and sets the result that is returned in place of
    // exec()'s.
    box.button(which)->click();
    return box.result();
}

} // namespace

class WidgetDialogsTest : public QObject {
    Q_OBJECT

private slots:
    void displayText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // A lone CR and a CRLF both become LF, so "\r\r" gives a blank line, while an LF on its
        // own is left as it is.
        QTest::newRow("cr") << u"ATENÇÃO:\r\rErro"_s << u"ATENÇÃO:\n\nErro"_s;
        QTest::newRow("crlf") << u"a\r\nb\r\n"_s << u"a\nb\n"_s;
        QTest::newRow("lf kept") << u"a\nb"_s << u"a\nb"_s;
        QTest::newRow("mixed") << u"a\r\n\rb\n"_s << u"a\n\nb\n"_s;
    }

    void displayText()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(platform::Dialogs::displayText(text), shown);
    }

    void applicationTitleDefaultsToApplicationName()
    {
        UnblockedDialogs dialogs;
        QCOMPARE(dialogs.applicationTitle(), QCoreApplication::applicationName());
        dialogs.setApplicationTitle(u"Clínica"_s);
        QCOMPARE(dialogs.applicationTitle(), u"Clínica"_s);
    }

    void messageShowsPlainTextUnderApplicationTitle()
    {
        UnblockedDialogs dialogs;
        dialogs.setApplicationTitle(u"Clínica"_s);
        const auto box = dialogs.createMessageBox(u"ATENÇÃO:\r\rErro <b>grave</b>"_s);

        QCOMPARE(box->windowTitle(), u"Clínica"_s);
        // Markup stays literal because the box uses plain text format.
        QCOMPARE(box->text(), u"ATENÇÃO:\n\nErro <b>grave</b>"_s);
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QCOMPARE(box->icon(), QMessageBox::NoIcon);
        QCOMPARE(buttonTexts(*box), QStringList{u"OK"_s});
    }

    void messageRunsTheBuiltBox()
    {
        UnblockedDialogs dialogs;
        dialogs.setApplicationTitle(u"Clínica"_s);
        QString seenTitle;
        QString seenText;
        dialogs.user = [&](QDialog& dialog) {
            auto& box = static_cast<QMessageBox&>(dialog);
            seenTitle = box.windowTitle();
            seenText = box.text();
            return click(dialog, QMessageBox::Ok);
        };
        // The trailing CR reaches the box as LF, the same conversion the factory applies.
        dialogs.message(u"Gravado.\r"_s);
        QCOMPARE(dialogs.runs, 1);
        QCOMPARE(seenTitle, u"Clínica"_s);
        QCOMPARE(seenText, u"Gravado.\n"_s);
    }

    void confirmBox()
    {
        UnblockedDialogs dialogs;
        const auto box = dialogs.createConfirmBox(u"Apagar\rregisto?"_s, u"Confirm"_s);
        QCOMPARE(box->windowTitle(), u"Confirm"_s);
        QCOMPARE(box->text(), u"Apagar\nregisto?"_s);
        QCOMPARE(box->icon(), QMessageBox::Question);
        // The buttons are Sim and Não, and Escape maps to No.
        QCOMPARE(buttonTexts(*box), (QStringList{u"Não"_s, u"Sim"_s}));
        QCOMPARE(box->escapeButton(), box->button(QMessageBox::No));
    }

    void confirmAnswer_data()
    {
        QTest::addColumn<int>("action"); // 0 Yes, 1 No, 2 window closed
        QTest::addColumn<bool>("expected");
        QTest::newRow("yes") << 0 << true;
        QTest::newRow("no") << 1 << false;
        QTest::newRow("closed") << 2 << false;
    }

    void confirmAnswer()
    {
        QFETCH(int, action);
        QFETCH(bool, expected);
        UnblockedDialogs dialogs;
        QString seenTitle;
        dialogs.user = [&](QDialog& dialog) {
            seenTitle = dialog.windowTitle();
            if (action == 0)
                return click(dialog, QMessageBox::Yes);
            if (action == 1)
                return click(dialog, QMessageBox::No);
            // Closing the window rejects it without clicking either button, and that must also
            // read as No.
            dialog.reject();
            return dialog.result();
        };
        QCOMPARE(dialogs.confirm(u"Continuar?"_s), expected);
        // confirm() called without a title uses "Confirmação".
        QCOMPARE(seenTitle, u"Confirmação"_s);
    }

    void inputDialog()
    {
        UnblockedDialogs dialogs;
        const auto dialog = dialogs.createInputDialog(u"Pesquisa"_s, u"Nome\rdo doente:"_s, u"Ana"_s);
        QCOMPARE(dialog->windowTitle(), u"Pesquisa"_s);
        QCOMPARE(dialog->labelText(), u"Nome\ndo doente:"_s);
        QCOMPARE(dialog->textValue(), u"Ana"_s);
        QCOMPARE(dialog->okButtonText(), u"OK"_s);
        QCOMPARE(dialog->cancelButtonText(), u"Cancelar"_s);
    }

    void inputAnswer_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::newRow("edited") << u"Maria"_s << true << std::optional(u"Maria"_s);
        QTest::newRow("cleared") << QString() << true << std::optional(QString());
        // Rejecting gives nullopt even though text was typed, while accepting cleared text gives
        // an empty string.
        QTest::newRow("cancelled") << u"Maria"_s << false << std::optional<QString>();
    }

    void inputAnswer()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(std::optional<QString>, expected);
        UnblockedDialogs dialogs;
        dialogs.user = [&](QDialog& dialog) {
            static_cast<QInputDialog&>(dialog).setTextValue(typed);
            return int(accepted ? QDialog::Accepted : QDialog::Rejected);
        };
        QCOMPARE(dialogs.inputBox(u"t"_s, u"p"_s, u"Ana"_s), expected);
    }

    // A password is typed unseen, and answered like any input.
    void passwordAnswer()
    {
        UnblockedDialogs dialogs;
        QLineEdit::EchoMode echo = QLineEdit::Normal;
        dialogs.user = [&](QDialog& dialog) {
            auto& input = static_cast<QInputDialog&>(dialog);
            echo = input.textEchoMode();
            input.setTextValue(u"segredo"_s);
            return int(QDialog::Accepted);
        };
        QCOMPARE(dialogs.passwordBox(u"t"_s, u"p"_s), std::optional(u"segredo"_s));
        // The echo mode is read inside the run, while the dialog still exists.
        QCOMPARE(echo, QLineEdit::Password);
    }

    void fileDialogFromOptions_data()
    {
        QTest::addColumn<WidgetDialogs::FileAction>("action");
        QTest::addColumn<bool>("confirmOverwrite");
        QTest::addColumn<bool>("asksBeforeReplacing");
        // Open ignores confirmOverwrite; only a save dialog with confirmOverwrite set asks before
        // replacing a file.
        QTest::newRow("open") << WidgetDialogs::FileAction::Open << true << false;
        QTest::newRow("save") << WidgetDialogs::FileAction::Save << false << false;
        QTest::newRow("save asking") << WidgetDialogs::FileAction::Save << true << true;
    }

    void fileDialogFromOptions()
    {
        QFETCH(WidgetDialogs::FileAction, action);
        QFETCH(bool, confirmOverwrite);
        QFETCH(bool, asksBeforeReplacing);
        const bool saving = action == WidgetDialogs::FileAction::Save;
        QTemporaryDir dir;
        QVERIFY(dir.isValid());

        platform::FileDialogOptions options;
        options.title = u"Exportar"_s;
        options.initialDirectory = dir.path();
        options.filter = u"Texto|*.txt|Todos|*.*"_s;
        options.defaultExtension = u".txt"_s;
        options.confirmOverwrite = confirmOverwrite;

        UnblockedDialogs dialogs;
        const auto dialog = dialogs.createFileDialog(options, action);
        QCOMPARE(dialog->windowTitle(), u"Exportar"_s);
        // The bar-separated filter arrives as separate Qt name filters, and ".txt" becomes the
        // suffix "txt".
        QCOMPARE(dialog->nameFilters(), (QStringList{u"Texto (*.txt)"_s, u"Todos (*.*)"_s}));
        QCOMPARE(dialog->defaultSuffix(), u"txt"_s);
        QCOMPARE(dialog->directory().absolutePath(), QDir(dir.path()).absolutePath());
        QCOMPARE(dialog->acceptMode(), saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        QCOMPARE(dialog->fileMode(), saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        // The option being off means the dialog asks before replacing.
        QCOMPARE(!dialog->testOption(QFileDialog::DontConfirmOverwrite), asksBeforeReplacing);
        QCOMPARE(dialog->labelText(QFileDialog::Accept), saving ? u"Guardar"_s : u"Abrir"_s);
        QCOMPARE(dialog->labelText(QFileDialog::Reject), u"Cancelar"_s);
    }

    void saveFileAddsDefaultExtension()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        platform::FileDialogOptions options;
        options.initialDirectory = dir.path();
        options.fileName = u"relatorio"_s;
        options.defaultExtension = u"txt"_s;

        UnblockedDialogs dialogs;
        dialogs.user = [](QDialog&) { return int(QDialog::Accepted); };
        // Accepting without typing returns the preset name in the initial directory with the
        // default extension added: "relatorio" becomes <dir>/relatorio.txt.
        QCOMPARE(dialogs.saveFile(options), std::optional(QDir(dir.path()).filePath(u"relatorio.txt"_s)));

        dialogs.user = [](QDialog&) { return int(QDialog::Rejected); };
        QCOMPARE(dialogs.saveFile(options), std::nullopt);
    }

    // A message or file dialog opens above the window being worked on, even one kept on top of the
    // others, and not above the parent set for the application; with no window active (while the
    // application starts), above the window kept on top (the splash).
    void dialogsOpenAboveTheWindowWorkedOn()
    {
        QWidget main;
        main.show();
        QWidget onTop(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint);
        onTop.show();
        QApplication::setActiveWindow(&onTop);
        // Activation arrives through events, so the check waits until it has taken effect.
        QTRY_COMPARE(QApplication::activeWindow(), &onTop);
        UnblockedDialogs dialogs;
        dialogs.setParentWidget(&main);
        QList<QPair<QWidget*, bool>> seen; // parent, kept on top
        dialogs.user = [&](QDialog& dialog) {
            seen.append({dialog.parentWidget(), dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint)});
            return int(QDialog::Rejected);
        };
        dialogs.message(u"Paciente Não Encontrado !"_s);
        (void)dialogs.openFile({});
        (void)dialogs.confirm(u"?"_s);
        // The active window wins over the parent set with setParentWidget, and each dialog takes
        // its stays-on-top flag so that it is not hidden behind that window.
        QCOMPARE(seen, (QList<QPair<QWidget*, bool>>{{&onTop, true}, {&onTop, true}, {&onTop, true}}));

        seen.clear();
        QApplication::setActiveWindow(&main);
        QTRY_COMPARE(QApplication::activeWindow(), &main);
        dialogs.message(u"m"_s);
        // With the ordinary main window active, the dialog is parented to it and is not kept on
        // top.
        QCOMPARE(seen, (QList<QPair<QWidget*, bool>>{{&main, false}}));

        seen.clear();
        main.hide();
        onTop.hide();
        QWidget splash(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        splash.show();
        // With no active window and no parent set, the visible stays-on-top splash becomes the
        // parent.
        QApplication::setActiveWindow(nullptr);
        dialogs.setParentWidget(nullptr);
        dialogs.message(u"ATENÇÃO:\r\rErro ao abrir"_s);
        QCOMPARE(seen, (QList<QPair<QWidget*, bool>>{{&splash, true}}));
    }

    // The event loop of a modal dialog can destroy it, e.g. when its parent window goes away.
    void dialogDestroyedWhileRunningCountsAsCancelled()
    {
        UnblockedDialogs dialogs;
        dialogs.user = [](QDialog& dialog) {
            // The dialog is deleted inside the run, so the Accepted code returned must not be
            // taken as an answer.
            delete &dialog;
            return int(QDialog::Accepted);
        };
        QCOMPARE(dialogs.inputBox(u"t"_s, u"p"_s, u"d"_s), std::nullopt);
        QVERIFY(!dialogs.confirm(u"c"_s));
        QCOMPARE(dialogs.openFile({}), std::nullopt);
        dialogs.message(u"m"_s);
        // Each of the four calls still reached the run step.
        QCOMPARE(dialogs.runs, 4);
    }
};

// Uses the full QTEST_MAIN because these tests create widgets, which need a QApplication.
QTEST_MAIN(WidgetDialogsTest)

#include "test_widget_dialogs.moc"
