// The print preview "Pré-visualização": the pages of a job, printing on a chosen printer, PDF.
#pragma once

#include "printing/Document.h"

#include <QDialog>

class QAction;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace platform {
class Dialogs;
}

namespace printing {

// Asks for a file name and writes the job there as PDF; false when cancelled or failed (told).
bool savePdf(const Document& document, platform::Dialogs& dialogs);

class ReportPreview : public QDialog {
    Q_OBJECT
public:
    ReportPreview(const Document& document, platform::Dialogs& dialogs, QWidget* parent = nullptr);

    // The pages larger or smaller by factor, kept between a quarter and four times their size.
    void zoomBy(double factor);
    double zoom() const { return m_zoom; }
    int pageWidgetCount() const;

private:
    // Tool-bar commands.
    void printOnChosenPrinter(); // the printer dialog: printer, its set-up, range and copies; then prints
    void saveAsPdf();            // "PDF": the job to a PDF file
    void showPages();

    QAction* printAction = nullptr;
    QAction* pdfAction = nullptr;
    QAction* zoomInAction = nullptr;
    QAction* zoomOutAction = nullptr;
    QAction* closeAction = nullptr;
    QLabel* pageCountLabel = nullptr;

    const Document& m_document;
    platform::Dialogs& m_dialogs;
    double m_zoom = 1.0;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_pages = nullptr;
    QVBoxLayout* m_pagesLayout = nullptr;
};

} // namespace printing
