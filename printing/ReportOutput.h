// Where print jobs go: the printer and the preview window, or PDF files (tests, command line).
#pragma once

#include "printing/Document.h"

#include <QPointer>
#include <QWidget>

namespace platform {
class Dialogs;
}

namespace printing {

class ReportOutput {
public:
    virtual ~ReportOutput();
    // Prints the job on the printer.
    virtual void print(const Document& document) = 0;
    // Shows the job in the preview and returns when the preview is closed.
    virtual void preview(const Document& document) = 0;
};

// The default printer (a PDF file chosen by the user when no printer is installed) and the
// preview window, from which the printer is chosen and set up.
class PrinterOutput : public ReportOutput {
public:
    explicit PrinterOutput(platform::Dialogs& dialogs) : m_dialogs(dialogs) {}
    // Messages and the preview open above this window.
    void setParent(QWidget* parent) { m_parent = parent; }
    void print(const Document& document) override;
    void preview(const Document& document) override;

private:
    platform::Dialogs& m_dialogs;
    QPointer<QWidget> m_parent;
};

// Writes every job to a PDF file of its own in a folder ("1 Ficha Clínica.pdf", "2 ...") and keeps
// a list of the jobs.
class PdfFolderOutput : public ReportOutput {
public:
    struct Job {
        bool previewed = false;
        QString name;
        QString path;
        int pages = 0;
    };
    explicit PdfFolderOutput(const QString& folder) : m_folder(folder) {}
    void print(const Document& document) override { write(document, false); }
    void preview(const Document& document) override { write(document, true); }
    const QList<Job>& jobs() const { return m_jobs; }

private:
    void write(const Document& document, bool previewed);
    QString m_folder;
    QList<Job> m_jobs;
};

} // namespace printing
