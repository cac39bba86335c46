/*
 * TReportPreview is a scroll area that shows a shared TReportPages as one label per page, each
 * page rendered as an image in a vertical layout; a change of pages or zoom rebuilds all the
 * labels. Printing goes through PrintReport with the chosen printer and the export filter's title,
 * and exporting goes through a TReportPdfExport whose chosen files are collected.
 * TReportPreviewWindow puts a preview under a tool bar whose Print and PDF buttons call it, and
 * ShowModal runs the dialog and then the preview's ModalPreviewClosed.
 */
#include "platform/report/reportPreview.h"

#include "platform/gui/guiApplication.h"

#include "platform/report/reportExport.h"
#include "platform/report/reportPages.h"
#include "platform/gui/guiMessages.h"
#include "platform/rtl/rtlExceptions.h"

#include <QAction>
#include <QLabel>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TReportPreview::TReportPreview(QWidget *parent)
    : QScrollArea(parent), fPdfExport(std::make_unique<TReportPdfExport>())
{
    setObjectName(QStringLiteral("ReportPreview"));
    setBackgroundRole(QPalette::Dark);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    fHost = new QWidget;
    fLayout = new QVBoxLayout(fHost);
    fLayout->setSpacing(12);
    fLayout->setContentsMargins(12, 12, 12, 12);
    // With a resizable widget the host follows the viewport's size, and AlignHCenter on each label
    // keeps the pages centred.
    setWidget(fHost);
    setWidgetResizable(true);
}

TReportPreview::~TReportPreview() = default;

void TReportPreview::SetPages(std::shared_ptr<TReportPages> pages)
{
    fPages = std::move(pages);
    Rebuild();
}

void TReportPreview::SetZoom(double zoom)
{
    // A zero or negative zoom is ignored, and so is the current value, so no page is rendered
    // again without a change.
    if (zoom > 0 && zoom != fZoom) {
        fZoom = zoom;
        Rebuild();
    }
}

void TReportPreview::SetPdfExport(std::unique_ptr<TReportPdfExport> filter)
{
    fPdfExport = std::move(filter);
}

void TReportPreview::Rebuild()
{
    // Old page labels are deleted together with their layout items, including the stretch added at
    // the end of the previous build.
    while (QLayoutItem *item = fLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (!fPages)
        return;
    for (int i = 0; i < fPages->PageCount(); ++i) {
        auto *page = new QLabel;
        page->setObjectName(QStringLiteral("ReportPage%1").arg(i + 1));
        // Pages are rendered at 96 dpi times the zoom: an A4 portrait page at zoom 1 becomes an
        // image of about 794 by 1123 pixels.
        page->setPixmap(QPixmap::fromImage(fPages->RenderPage(i, 96.0 * fZoom)));
        page->setFrameShape(QFrame::Box);
        fLayout->addWidget(page, 0, Qt::AlignHCenter);
    }
    // The trailing stretch keeps the pages at the top when they are shorter than the view.
    fLayout->addStretch();
}

void TReportPreview::Print()
{
    // Without a filter the print job gets an empty document name.
    if (fPages)
        PrintReport(*fPages, fPrinterName, fPdfExport ? fPdfExport->Title : QString());
}

void TReportPreview::Export(TReportPdfExport &filter)
{
    if (!fPages)
        return;
    const QString chosen = filter.Export(*fPages, this);
    // The name is recorded as Export returns it, which may lack the .pdf of the file actually
    // written; a cancelled dialog adds nothing.
    if (!chosen.isEmpty())
        fExportedFiles.append(chosen);
}

TReportPreviewWindow::TReportPreviewWindow(TReportPreview *preview, QWidget *parent)
    : QDialog(parent), fPreview(preview ? preview : new TReportPreview)
{
    setObjectName(QStringLiteral("ReportPreviewWindow"));
    setWindowTitle(QStringLiteral("Előnézet"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    fToolBar = new QToolBar(this);
    fToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(fToolBar);
    layout->addWidget(fPreview, 1);
    fPrintButton = AddButton(QStringLiteral("Nyomtatás"), QStringLiteral("PrintButton"));
    fPdfButton = AddButton(QStringLiteral("PDF"), QStringLiteral("PdfButton"));
    // Both buttons run their work through GuardEvent, the same wrapper that ShowModal uses after
    // the dialog closes.
    connect(fPrintButton, &QToolButton::clicked, this, [this] { GuardEvent([this] { fPreview->Print(); }); });
    connect(fPdfButton, &QToolButton::clicked, this, [this] {
        GuardEvent([this] {
            // A preview whose filter was set to none ignores the PDF button.
            if (fPreview->PdfExport())
                fPreview->Export(*fPreview->PdfExport());
        });
    });
    resize(760, 900);
}

TReportPreviewWindow::~TReportPreviewWindow() = default;

QToolButton *TReportPreviewWindow::AddButton(const QString &caption, const QString &objectName)
{
    auto *button = new QToolButton(fToolBar);
    button->setText(caption);
    button->setObjectName(objectName);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    fToolBar->addWidget(button);
    return button;
}

int TReportPreviewWindow::ShowModal()
{
    const int result = exec();
    // The hook runs after exec returns, while the window and its preview still exist.
    GuardEvent([this] { fPreview->ModalPreviewClosed(); });
    return result;
}
