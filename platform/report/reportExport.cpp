/*
 * Turns a TReportPages into output. PaintPages draws each page scaled to the whole paint device,
 * and both the PDF writer and the printer use it after they are given the report's zero-margin
 * page layout. TReportPdfExport::Export picks the file name, by dialog or from FileName, writes
 * the file under a name ending in .pdf, and remembers the chosen name for the next export.
 */
#include "platform/report/reportExport.h"

#include "platform/report/reportPages.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlStrings.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QUrl>

namespace {

// Every page onto the device, one after another.
void PaintPages(const TReportPages &pages, QPagedPaintDevice &device, QPainter &painter)
{
    for (int i = 0; i < pages.PageCount(); ++i) {
        // A paint device already has its first page when the painter begins, so a new page is
        // started only from the second page on; a device that refuses one stops the whole output
        // with an Exception.
        if (i > 0 && !device.newPage())
            throw Exception(QStringLiteral("Cannot start page %1").arg(i + 1));
        // The target is the full device in its own pixels, since the layout has no margins; at 300
        // dpi an A4 portrait page is about 2480 by 3508 pixels, and PaintPage scales the page's
        // points into that.
        const QRect target(QPoint(0, 0), QSize(painter.device()->width(), painter.device()->height()));
        pages.PaintPage(painter, i, target);
    }
}

} // namespace

bool HasPdfExtension(const QString &fileName)
{
    return fileName.size() >= 4 && SameText(fileName.right(4), QStringLiteral(".pdf"));
}

QString WithPdfExtension(const QString &fileName)
{
    // "report" becomes "report.pdf", while "Report.PDF" is returned unchanged.
    if (fileName.isEmpty() || HasPdfExtension(fileName))
        return fileName;
    return fileName + QStringLiteral(".pdf");
}

void WriteReportPdf(const TReportPages &pages, const QString &fileName, const QString &title)
{
    QPdfWriter writer(fileName);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Zorvant"));
    // 300 dots per inch sets the device's pixel size, which PaintPages scales each page into.
    writer.setResolution(300);
    writer.setPageLayout(pages.PageLayout());
    QPainter painter;
    if (!painter.begin(&writer))
        throw Exception(QStringLiteral("Cannot create the PDF file \"%1\"").arg(fileName));
    PaintPages(pages, writer, painter);
    // The result of end() is checked apart from begin(), as the file is completed when the painter
    // ends; a false result means the PDF was not finished.
    if (!painter.end())
        throw Exception(QStringLiteral("Cannot write the PDF file \"%1\"").arg(fileName));
}

QString TReportPdfExport::Export(const TReportPages &pages, QWidget *parent)
{
    // Without the dialog the preset FileName is the only source; if it is empty, nothing is
    // written and an empty text is returned.
    QString chosen = FileName;
    if (ShowDialog) {
        QFileDialog dialog(parent, QStringLiteral("PDF export"));
        dialog.setObjectName(QStringLiteral("PdfExportDialog"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilter(QStringLiteral("PDF (*.pdf)"));
        if (!FileName.isEmpty())
            dialog.selectFile(FileName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        chosen = dialog.selectedFiles().constFirst();
    }
    if (chosen.isEmpty())
        return QString();
    // The file is written under the name with .pdf, while FileName and the return value keep the
    // name as chosen: choosing "report" writes "report.pdf" and returns "report".
    const QString target = WithPdfExtension(chosen);
    WriteReportPdf(pages, target, Title);
    // FileName changes only after a successful write, because WriteReportPdf throws on failure.
    FileName = chosen;
    if (OpenAfterExport)
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath()));
    return chosen;
}

QStringList SystemPrinterNames()
{
    return QPrinterInfo::availablePrinterNames();
}

void PrintReport(const TReportPages &pages, const QString &printerName, const QString &title)
{
    // An empty name means the system's default printer; an unknown name gives a null QPrinterInfo,
    // which the next line rejects.
    const QPrinterInfo info =
        printerName.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(printerName);
    if (info.isNull())
        throw Exception(QStringLiteral("No printer \"%1\"").arg(printerName));
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(title);
    // Full-page mode makes the painter's device span the whole sheet, matching the zero-margin
    // layout that PaintPages fills.
    printer.setFullPage(true);
    printer.setPageLayout(pages.PageLayout());
    QPainter painter;
    if (!painter.begin(&printer))
        throw Exception(QStringLiteral("Cannot print on \"%1\"").arg(info.printerName()));
    PaintPages(pages, printer, painter);
    painter.end();
}
