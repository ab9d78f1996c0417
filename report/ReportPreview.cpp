// The preview window: pages one under the other on a grey desk, a tool bar with printing, PDF and zoom.
#include "report/ReportPreview.h"

#include "platform/Dialogs.h"
#include "report/PagePainter.h"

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

namespace report {

// Returns false when the dialog is cancelled or the PDF cannot be written; in the second case the
// user is told why. The suggested name is the document's name plus ".pdf", in the current folder,
// and overwriting asks first.
bool savePdf(const Document& document, platform::Dialogs& dialogs)
{
    platform::FileDialogOptions options;
    options.title = QStringLiteral("Gravar como PDF");
    options.initialDirectory = QDir::currentPath();
    options.fileName = document.name + QStringLiteral(".pdf");
    options.filter = QStringLiteral("PDF|*.pdf");
    options.defaultExtension = QStringLiteral("pdf");
    options.confirmOverwrite = true;
    const std::optional<QString> path = dialogs.saveFile(options);
    if (!path)
        return false;
    QString error;
    if (!writePdf(document, *path, &error)) {
        dialogs.message(QStringLiteral("Não foi possível gravar «%1»: %2").arg(*path, error));
        return false;
    }
    return true;
}

// The preview is modal but a top-level window: a tool bar above a scroll area of pages. Fechar
// rejects the dialog.
ReportPreview::ReportPreview(const Document& document, platform::Dialogs& dialogs, QWidget* parent)
    : QDialog(parent, Qt::Window)
    , m_document(document)
    , m_dialogs(dialogs)
{
    setWindowTitle(QStringLiteral("Pré-visualização - ") + document.name);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ActionPrint = bar->addAction(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("&Imprimir..."));
    ActionPrint->setToolTip(QStringLiteral("Escolher e configurar a impressora e imprimir"));
    ActionPdf = bar->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("&PDF"));
    ActionPdf->setToolTip(QStringLiteral("Gravar as páginas num ficheiro PDF"));
    bar->addSeparator();
    ActionZoomOut = bar->addAction(QStringLiteral("−"));
    ActionZoomOut->setToolTip(QStringLiteral("Reduzir"));
    ActionZoomIn = bar->addAction(QStringLiteral("+"));
    ActionZoomIn->setToolTip(QStringLiteral("Ampliar"));
    bar->addSeparator();
    PageCount = new QLabel(bar);
    // The label is singular only for one page, so 3 pages read " 3 páginas ", as do 0.
    PageCount->setText(document.pages.size() == 1 ? QStringLiteral(" 1 página ")
                                                   : QStringLiteral(" %1 páginas ").arg(document.pages.size()));
    bar->addWidget(PageCount);
    bar->addSeparator();
    ActionClose = bar->addAction(style()->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("&Fechar"));
    layout->addWidget(bar);

    m_scroll = new QScrollArea(this);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setAlignment(Qt::AlignHCenter);
    layout->addWidget(m_scroll, 1);

    connect(ActionPrint, &QAction::triggered, this, [this] { PrintClick(); });
    connect(ActionPdf, &QAction::triggered, this, [this] { PdfClick(); });
    connect(ActionZoomIn, &QAction::triggered, this, [this] { zoomBy(1.25); });
    connect(ActionZoomOut, &QAction::triggered, this, [this] { zoomBy(0.8); });
    connect(ActionClose, &QAction::triggered, this, &QDialog::reject);

    showPages();
    resize(900, 760);
}

int ReportPreview::pageWidgetCount() const
{
    return m_pagesLayout ? m_pagesLayout->count() : 0;
}

void ReportPreview::showPages()
{
    // Pages are drawn at the screen's logical DPI, or 96 without a screen, times the zoom. At zoom
    // 1.25 on 96 that is 120 dpi.
    const double dpi = (screen() ? screen()->logicalDotsPerInch() : 96) * m_zoom;
    // Every zoom rebuilds all page pictures into a new widget, and m_pagesLayout then points into
    // it.
    m_pages = new QWidget;
    m_pagesLayout = new QVBoxLayout(m_pages);
    m_pagesLayout->setSpacing(16);
    m_pagesLayout->setContentsMargins(16, 16, 16, 16);
    for (const Page& page : m_document.pages) {
        auto* sheet = new QLabel(m_pages);
        sheet->setPixmap(QPixmap::fromImage(pageImage(page, dpi)));
        sheet->setFrameShape(QFrame::Box);
        m_pagesLayout->addWidget(sheet, 0, Qt::AlignHCenter);
    }
    m_scroll->setWidget(m_pages); // the previous pages go with their widget
}

void ReportPreview::zoomBy(double factor)
{
    // 0.8 undoes 1.25, so zoom steps retrace exactly. The range is 0.25 to 4.0, so from 3.2,
    // zooming in reaches 4.0 and stays there.
    m_zoom = std::clamp(m_zoom * factor, 0.25, 4.0);
    showPages();
}

void ReportPreview::PrintClick()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_document.name);
    // The range starts at every page, and the dialog accepts only 1 to the page count.
    printer.setFromTo(1, int(m_document.pages.size()));
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Imprimir"));
    dialog.setMinMax(1, int(m_document.pages.size()));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // A PDF printer with no file name chosen prints nothing and says nothing.
    if (printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty())
        return;
    if (!printDocument(m_document, printer))
        m_dialogs.message(QStringLiteral("Não foi possível imprimir «%1» na impressora «%2».")
                              .arg(m_document.name, printer.printerName()));
}

void ReportPreview::PdfClick()
{
    savePdf(m_document, m_dialogs);
}

} // namespace report
