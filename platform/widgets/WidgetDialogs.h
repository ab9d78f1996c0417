#pragma once

#include "platform/Dialogs.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QDialog;
class QFileDialog;
class QInputDialog;
class QMessageBox;

namespace platform {

// Dialogs shown with Qt widgets, modal over the window the user is working in.
class WidgetDialogs : public Dialogs {
public:
    enum class FileAction { Open, Save };

    explicit WidgetDialogs(QWidget* parent = nullptr);
    ~WidgetDialogs() override;

    QWidget* parentWidget() const;
    // The parent used when no window of the application is active.
    void setParentWidget(QWidget* parent);
    // The window a dialog opens above: the one the user is working in (see the definition).
    QWidget* dialogParent() const;

    using Dialogs::confirm;
    void message(const QString& text) override;
    void detailedMessage(const QString& text, const QString& details) override;
    bool confirm(const QString& text, const QString& title) override;
    std::optional<QString> inputBox(const QString& caption, const QString& prompt, const QString& defaultText) override;
    std::optional<QString> passwordBox(const QString& caption, const QString& prompt) override;
    std::optional<QString> openFile(const FileDialogOptions& options) override;
    std::optional<QString> saveFile(const FileDialogOptions& options) override;

protected:
    // Each dialog is built here, ready to run, so tests can inspect it without showing it.
    virtual std::unique_ptr<QMessageBox> createMessageBox(const QString& text) const;
    virtual std::unique_ptr<QMessageBox> createConfirmBox(const QString& text, const QString& title) const;
    virtual std::unique_ptr<QInputDialog> createInputDialog(const QString& caption, const QString& prompt,
                                                            const QString& defaultText) const;
    virtual std::unique_ptr<QFileDialog> createFileDialog(const FileDialogOptions& options, FileAction action) const;
    // Runs a built dialog modally and returns its result code.
    virtual int execDialog(QDialog& dialog);

private:
    // Result code of the run, or nullopt when the dialog was destroyed while running.
    template <typename D>
    std::optional<int> runOwned(std::unique_ptr<D>& dialog);
    std::optional<QString> chooseFile(const FileDialogOptions& options, FileAction action);
    static void placeAbove(QDialog& dialog, QWidget* parent);
    static void fitTitle(QMessageBox& box);

    QPointer<QWidget> m_parent;
};

} // namespace platform
