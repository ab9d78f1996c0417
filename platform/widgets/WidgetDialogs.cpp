/*
 * Shows the application's messages, yes/no questions, text and password prompts and open/save file
 * choices as modal Qt dialogs, with Portuguese button and label texts. Each public call builds its
 * dialog through a protected virtual create function. That function picks the parent with
 * dialogParent and, through placeAbove, keeps the dialog on top when that parent's window is. The
 * dialog then goes to runOwned, which runs it through the virtual execDialog. runOwned gives
 * nullopt when the event loop destroyed the dialog, so results are read only from a dialog still
 * alive. m_parent is the last fallback parent, set at construction or by setParentWidget.
 */
#include "platform/widgets/WidgetDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace platform {

WidgetDialogs::WidgetDialogs(QWidget* parent) : m_parent(parent)
{
}

WidgetDialogs::~WidgetDialogs() = default;

QWidget* WidgetDialogs::parentWidget() const
{
    return m_parent;
}

void WidgetDialogs::setParentWidget(QWidget* parent)
{
    m_parent = parent;
}

QWidget* WidgetDialogs::dialogParent() const
{
    // The window the user is working in: a dialog already up, else the active window, else the
    // set parent, else a window kept on top of the others (the start-up wrapper hides the splash itself).
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    // An active window that is hidden is passed over.
    if (QWidget* active = QApplication::activeWindow(); active && active->isVisible())
        return active;
    // The set parent's top-level window is returned, not the widget itself.
    if (m_parent && m_parent->isVisible())
        return m_parent->window();
    const QWidgetList windows = QApplication::topLevelWidgets();
    // The first visible stay-on-top window in the list wins; tooltips and popups are passed over
    // even when they carry the flag.
    for (QWidget* window : windows)
        if (window->isVisible() && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint)
            && window->windowType() != Qt::ToolTip && window->windowType() != Qt::Popup)
            return window;
    // Reached when nothing else qualifies, hidden or not; m_parent is a QPointer, so a destroyed
    // parent gives null and the dialog opens with no parent.
    return m_parent;
}

void WidgetDialogs::fitTitle(QMessageBox& box)
{
    // The window system cuts a title longer than its box ("Mensa… viso…"): the box is made wide
    // enough for its title, with room for the frame's buttons.
    QFont font = box.font();
    font.setBold(true);
    // Width in pixels of the title in bold plus 110 for the frame's buttons: a title 200 pixels
    // wide gives a spacer 310 wide.
    const int width = QFontMetrics(font).horizontalAdvance(box.windowTitle()) + 110;
    // The spacer sits in a new zero-height row spanning every column; a box whose layout is not a
    // grid gets no spacer.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

void WidgetDialogs::placeAbove(QDialog& dialog, QWidget* parent)
{
    // A dialog over a window kept on top is kept on top too, or it would open behind its parent.
    if (parent && parent->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

template <typename D>
std::optional<int> WidgetDialogs::runOwned(std::unique_ptr<D>& dialog)
{
    // The event loop may destroy the dialog (e.g. together with its parent); then the
    // pointer must be let go of rather than deleted twice.
    QPointer<QDialog> alive(dialog.get());
    const int result = execDialog(*dialog);
    // A null QPointer means exec ended with the dialog deleted; release gives up ownership without
    // deleting, so the unique_ptr's destructor does nothing.
    if (!alive) {
        (void)dialog.release();
        return std::nullopt;
    }
    return result;
}

void WidgetDialogs::message(const QString& text)
{
    auto box = createMessageBox(text);
    runOwned(box);
}

void WidgetDialogs::detailedMessage(const QString& text, const QString& details)
{
    // The details go to logDetails before the box runs, whatever the user then does.
    logDetails(text, details);
    auto box = createMessageBox(text);
    box->setDetailedText(details);
    // The box names its details button in English and renames it at each click: named here after it.
    for (QAbstractButton* button : box->buttons())
        if (box->buttonRole(button) == QMessageBox::ActionRole) {
            button->setText(u"Detalhes..."_s);
            // The lambda keeps its own toggle: the first click shows "Esconder detalhes", the
            // second "Detalhes..." again. With the button as context, the connection ends when the
            // button does.
            QObject::connect(button, &QAbstractButton::clicked, button, [button, shown = false]() mutable {
                shown = !shown;
                button->setText(shown ? u"Esconder detalhes"_s : u"Detalhes..."_s);
            });
        }
    runOwned(box);
}

bool WidgetDialogs::confirm(const QString& text, const QString& title)
{
    auto box = createConfirmBox(text, title);
    // A box destroyed while running counts as No.
    if (!runOwned(box))
        return false;
    const QAbstractButton* clicked = box->clickedButton();
    // Only a click on Yes gives true; No, or no recorded click, gives false.
    return clicked != nullptr && clicked == box->button(QMessageBox::Yes);
}

std::optional<QString> WidgetDialogs::inputBox(const QString& caption, const QString& prompt,
                                               const QString& defaultText)
{
    auto dialog = createInputDialog(caption, prompt, defaultText);
    // nullopt compares unequal to Accepted, so both Cancel and a destroyed dialog give nullopt; an
    // accepted empty text gives an empty string.
    if (runOwned(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog->textValue();
}

std::optional<QString> WidgetDialogs::passwordBox(const QString& caption, const QString& prompt)
{
    // No default text is passed, so the password field always starts empty.
    auto dialog = createInputDialog(caption, prompt, QString());
    dialog->setTextEchoMode(QLineEdit::Password);
    if (runOwned(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog->textValue();
}

std::optional<QString> WidgetDialogs::openFile(const FileDialogOptions& options)
{
    return chooseFile(options, FileAction::Open);
}

std::optional<QString> WidgetDialogs::saveFile(const FileDialogOptions& options)
{
    return chooseFile(options, FileAction::Save);
}

std::optional<QString> WidgetDialogs::chooseFile(const FileDialogOptions& options, FileAction action)
{
    auto dialog = createFileDialog(options, action);
    if (runOwned(dialog) != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = dialog->selectedFiles();
    // Only the first selected path is returned; an empty selection or an empty first path counts
    // as cancelled.
    if (files.isEmpty() || files.constFirst().isEmpty())
        return std::nullopt;
    return files.constFirst();
}

std::unique_ptr<QMessageBox> WidgetDialogs::createMessageBox(const QString& text) const
{
    QWidget* parent = dialogParent();
    auto box = std::make_unique<QMessageBox>(parent);
    placeAbove(*box, parent);
    // The title is the application's title, and the text goes through displayText.
    box->setWindowTitle(applicationTitle());
    box->setIcon(QMessageBox::NoIcon);
    // Texts are shown as given, never interpreted as HTML.
    box->setTextFormat(Qt::PlainText);
    box->setText(displayText(text));
    box->setStandardButtons(QMessageBox::Ok);
    box->button(QMessageBox::Ok)->setText(u"OK"_s);
    box->setDefaultButton(QMessageBox::Ok);
    // OK is the only button, so Enter and Escape both close with it.
    box->setEscapeButton(QMessageBox::Ok);
    fitTitle(*box);
    return box;
}

std::unique_ptr<QMessageBox> WidgetDialogs::createConfirmBox(const QString& text, const QString& title) const
{
    QWidget* parent = dialogParent();
    auto box = std::make_unique<QMessageBox>(parent);
    placeAbove(*box, parent);
    box->setWindowTitle(title);
    box->setIcon(QMessageBox::Question);
    box->setTextFormat(Qt::PlainText);
    box->setText(displayText(text));
    box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box->button(QMessageBox::Yes)->setText(u"Sim"_s);
    box->button(QMessageBox::No)->setText(u"Não"_s);
    // Enter answers Yes; Escape answers No.
    box->setDefaultButton(QMessageBox::Yes);
    box->setEscapeButton(QMessageBox::No);
    fitTitle(*box);
    return box;
}

std::unique_ptr<QInputDialog> WidgetDialogs::createInputDialog(const QString& caption, const QString& prompt,
                                                               const QString& defaultText) const
{
    QWidget* parent = dialogParent();
    auto dialog = std::make_unique<QInputDialog>(parent);
    placeAbove(*dialog, parent);
    dialog->setWindowTitle(caption);
    dialog->setInputMode(QInputDialog::TextInput);
    dialog->setLabelText(displayText(prompt));
    dialog->setTextValue(defaultText);
    dialog->setOkButtonText(u"OK"_s);
    dialog->setCancelButtonText(u"Cancelar"_s);
    return dialog;
}

std::unique_ptr<QFileDialog> WidgetDialogs::createFileDialog(const FileDialogOptions& options, FileAction action) const
{
    const bool saving = action == FileAction::Save;
    QWidget* parent = dialogParent();
    auto dialog = std::make_unique<QFileDialog>(parent);
    placeAbove(*dialog, parent);
    // An empty options.title falls back to "Guardar como" when saving, else "Abrir".
    dialog->setWindowTitle(!options.title.isEmpty() ? options.title : saving ? u"Guardar como"_s : u"Abrir"_s);
    dialog->setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Opening accepts only an existing file; saving accepts any name.
    dialog->setFileMode(saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Overwriting is confirmed only when saving with confirmOverwrite set; every other case sets
    // DontConfirmOverwrite.
    dialog->setOption(QFileDialog::DontConfirmOverwrite, !(saving && options.confirmOverwrite));

    // An empty filter leaves the dialog's own filter in place.
    const QString filter = options.qtFilter();
    if (!filter.isEmpty())
        dialog->setNameFilter(filter);
    dialog->setDefaultSuffix(options.defaultSuffix());
    if (!options.initialDirectory.isEmpty())
        dialog->setDirectory(options.initialDirectory);
    if (!options.fileName.isEmpty())
        dialog->selectFile(options.fileName);

    dialog->setLabelText(QFileDialog::LookIn, u"Procurar em:"_s);
    dialog->setLabelText(QFileDialog::FileName, u"Nome do ficheiro:"_s);
    dialog->setLabelText(QFileDialog::FileType, u"Ficheiros do tipo:"_s);
    dialog->setLabelText(QFileDialog::Accept, saving ? u"Guardar"_s : u"Abrir"_s);
    dialog->setLabelText(QFileDialog::Reject, u"Cancelar"_s);
    return dialog;
}

int WidgetDialogs::execDialog(QDialog& dialog)
{
    return dialog.exec();
}

} // namespace platform
