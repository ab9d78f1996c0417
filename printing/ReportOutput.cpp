// The printer and preview outputs, and the PDF folder output.
#include "printing/ReportOutput.h"

#include "platform/Dialogs.h"
#include "printing/PagePainter.h"
#include "printing/ReportPreview.h"

#include <QDir>
#include <QPrinter>
#include <QPrinterInfo>

namespace printing {

ReportOutput::~ReportOutput() = default;

void PrinterOutput::print(const Document& document)
{
    // An empty document prints nothing and shows no message.
    if (document.isEmpty())
        return;
    // With no printer installed, the user is asked for a PDF file instead; savePdf reports its own
    // failures.
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        savePdf(document, m_dialogs);
        return;
    }
    // Falls back to the first installed printer when there is no default printer.
    QPrinter printer(QPrinterInfo::defaultPrinter().isNull() ? QPrinterInfo::availablePrinters().first()
                                                             : QPrinterInfo::defaultPrinter(),
                     QPrinter::HighResolution);
    // Success is silent; only a failure is told, naming the document and the printer.
    if (!printDocument(document, printer))
        m_dialogs.message(QStringLiteral("Não foi possível imprimir «%1» na impressora «%2».")
                              .arg(document.name, printer.printerName()));
}

void PrinterOutput::preview(const Document& document)
{
    if (document.isEmpty())
        return;
    // exec() blocks until the modal preview is closed.
    ReportPreview preview(document, m_dialogs, m_parent);
    preview.exec();
}

void PdfFolderOutput::write(const Document& document, bool previewed)
{
    // A job is recorded even for an empty document, with an empty path and no file.
    Job job{previewed, document.name, QString(), int(document.pages.size())};
    if (!document.isEmpty()) {
        // Files are numbered by job position from 1, so the third job, named "Tratamentos",
        // becomes "3 Tratamentos.pdf" in the folder.
        job.path = QDir(m_folder).filePath(QStringLiteral("%1 %2.pdf").arg(m_jobs.size() + 1).arg(document.name));
        writePdf(document, job.path);
    }
    m_jobs.append(job);
}

} // namespace printing
