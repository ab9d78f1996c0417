// The preview window: pages one under the other on a grey desk, a tool bar with printing, PDF and zoom.
#include "printing/ReportPreview.h"

#include "platform/Dialogs.h"
#include "printing/PagePainter.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace printing {

bool savePdf(const Document& document, platform::Dialogs& dialogs)
{
    // The dialog opens in the current directory with the document's name plus ".pdf" and asks
    // before overwriting.
    platform::FileDialogOptions options;
    options.title = QStringLiteral("Gravar como PDF");
    options.initialDirectory = QDir::currentPath();
    options.fileName = document.name + QStringLiteral(".pdf");
    options.filter = QStringLiteral("PDF|*.pdf");
    options.defaultExtension = QStringLiteral("pdf");
    options.confirmOverwrite = true;
    const std::optional<QString> path = dialogs.saveFile(options);
    // Cancelling returns false without any message.
    if (!path)
        return false;
    QString error;
    // writePdf fills error with the reason, which the message shows next to the chosen path.
    if (!writePdf(document, *path, &error)) {
        dialogs.message(QStringLiteral("Não foi possível gravar «%1»: %2").arg(*path, error));
        return false;
    }
    return true;
}

// The document is held by reference, so it must outlive the dialog.
ReportPreview::ReportPreview(const Document& document, platform::Dialogs& dialogs, QWidget* parent)
    : QDialog(parent, Qt::Window), m_document(document), m_dialogs(dialogs)
{
    setWindowTitle(QStringLiteral("Pré-visualização - ") + document.name);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    // No margins or spacing, so the tool bar and the scroll area fill the window.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    printAction = bar->addAction(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("&Imprimir..."));
    // Object names let each control be looked up with findChild.
    printAction->setObjectName(QStringLiteral("printAction"));
    printAction->setToolTip(QStringLiteral("Escolher e configurar a impressora e imprimir"));
    pdfAction = bar->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("&PDF"));
    pdfAction->setObjectName(QStringLiteral("pdfAction"));
    pdfAction->setToolTip(QStringLiteral("Gravar as páginas num ficheiro PDF"));
    bar->addSeparator();
    zoomOutAction = bar->addAction(QStringLiteral("−"));
    zoomOutAction->setObjectName(QStringLiteral("zoomOutAction"));
    zoomOutAction->setToolTip(QStringLiteral("Reduzir"));
    zoomInAction = bar->addAction(QStringLiteral("+"));
    zoomInAction->setObjectName(QStringLiteral("zoomInAction"));
    zoomInAction->setToolTip(QStringLiteral("Ampliar"));
    bar->addSeparator();
    pageCountLabel = new QLabel(bar);
    pageCountLabel->setObjectName(QStringLiteral("pageCountLabel"));
    // Singular only for exactly one page; zero and every other count use the plural.
    pageCountLabel->setText(document.pages.size() == 1 ? QStringLiteral(" 1 página ")
                                                       : QStringLiteral(" %1 páginas ").arg(document.pages.size()));
    bar->addWidget(pageCountLabel);
    bar->addSeparator();
    closeAction = bar->addAction(style()->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("&Fechar"));
    closeAction->setObjectName(QStringLiteral("closeAction"));
    layout->addWidget(bar);

    m_scroll = new QScrollArea(this);
    // The dark palette role gives the grey desk behind the pages, and the pages stay centred
    // horizontally.
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setAlignment(Qt::AlignHCenter);
    layout->addWidget(m_scroll, 1);

    // Connected with this as context, so the connections end with the dialog.
    connect(printAction, &QAction::triggered, this, [this] { printOnChosenPrinter(); });
    connect(pdfAction, &QAction::triggered, this, [this] { saveAsPdf(); });
    // 1.25 and 0.8 are inverses: zooming in and then out returns to the same zoom unless the clamp
    // cut the first step, e.g. 4.0 stays 4.0 on zoom in and then becomes 3.2.
    connect(zoomInAction, &QAction::triggered, this, [this] { zoomBy(1.25); });
    connect(zoomOutAction, &QAction::triggered, this, [this] { zoomBy(0.8); });
    // Close rejects the dialog, which ends exec() in the caller.
    connect(closeAction, &QAction::triggered, this, &QDialog::reject);

    // The pages are rendered once here, before the window is first shown.
    showPages();
    resize(900, 760);
}

int ReportPreview::pageWidgetCount() const
{
    // Zero until showPages() has built the layout; after that, one widget per page.
    return m_pagesLayout ? m_pagesLayout->count() : 0;
}

void ReportPreview::showPages()
{
    // The screen's logical dpi, or 96 without a screen, scaled by the zoom: 96 × 1.25 = 120 dpi
    // makes a 210 mm wide page 210 / 25.4 × 120 ≈ 992 pixels wide.
    const double dpi = (screen() ? screen()->logicalDotsPerInch() : 96) * m_zoom;
    // A new container is built on every call, so each zoom re-renders every page.
    m_pages = new QWidget;
    m_pagesLayout = new QVBoxLayout(m_pages);
    m_pagesLayout->setSpacing(16);
    m_pagesLayout->setContentsMargins(16, 16, 16, 16);
    for (const Page& page : m_document.pages) {
        auto* sheet = new QLabel(m_pages);
        // Each page is drawn to an image at that resolution and shown as the pixmap of a boxed
        // label.
        sheet->setPixmap(QPixmap::fromImage(pageImage(page, dpi)));
        sheet->setFrameShape(QFrame::Box);
        m_pagesLayout->addWidget(sheet, 0, Qt::AlignHCenter);
    }
    // m_pages and m_pagesLayout now point at the widgets that are shown.
    m_scroll->setWidget(m_pages); // the previous pages go with their widget
}

void ReportPreview::zoomBy(double factor)
{
    // Kept within 0.25 to 4.0, e.g. 0.25 × 0.8 = 0.2 becomes 0.25; the pages are rebuilt even when
    // the zoom is unchanged.
    m_zoom = std::clamp(m_zoom * factor, 0.25, 4.0);
    showPages();
}

void ReportPreview::printOnChosenPrinter()
{
    // A fresh printer on each use, so settings chosen in the dialog are not kept for the next
    // print.
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_document.name);
    // The range starts as the whole document, and the dialog only allows pages 1 to the page
    // count.
    printer.setFromTo(1, int(m_document.pages.size()));
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Imprimir"));
    dialog.setMinMax(1, int(m_document.pages.size()));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // PDF output without a file name prints nothing and shows no message.
    if (printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty())
        return;
    // printDocument keeps the page range chosen in the dialog.
    if (!printDocument(m_document, printer))
        m_dialogs.message(QStringLiteral("Não foi possível imprimir «%1» na impressora «%2».")
                              .arg(m_document.name, printer.printerName()));
}

void ReportPreview::saveAsPdf()
{
    // savePdf tells the user of any failure itself, so its result is not needed here.
    savePdf(m_document, m_dialogs);
}

} // namespace printing
