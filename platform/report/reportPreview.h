#pragma once
// The report preview: a control that shows the prepared pages one under another
// and prints or exports them, and the window around it with its tool bar.

#include <QDialog>
#include <QScrollArea>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QToolBar;
class QToolButton;
class QVBoxLayout;
class TReportPages;
class TReportPdfExport;


class TReportPreview : public QScrollArea
{
    Q_OBJECT
public:
    explicit TReportPreview(QWidget *parent = nullptr);
    ~TReportPreview() override;

    // The prepared report shown (shared with the report that made it).
    void SetPages(std::shared_ptr<TReportPages> pages);
    TReportPages *Pages() const { return fPages.get(); }

    // 1.0 shows the page at its printed size on a 96-dpi screen.
    double Zoom() const { return fZoom; }
    void SetZoom(double zoom);

    // The printer the report goes to; '' means the system's default.
    const QString &PrinterName() const { return fPrinterName; }
    void SetPrinterName(const QString &name) { fPrinterName = name; }
    void Print();

    // The PDF export filter, when the preview has one.
    TReportPdfExport *PdfExport() const { return fPdfExport.get(); }
    void SetPdfExport(std::unique_ptr<TReportPdfExport> filter);
    // Exports with the filter; a chosen file joins the list of exported files.
    void Export(TReportPdfExport &filter);
    const QStringList &ExportedFiles() const { return fExportedFiles; }

    // Called after a preview shown modally is closed, before the window is freed.
    virtual void ModalPreviewClosed() {}

private:
    void Rebuild();

    std::shared_ptr<TReportPages> fPages;
    std::unique_ptr<TReportPdfExport> fPdfExport;
    QStringList fExportedFiles;
    QString fPrinterName;
    double fZoom = 1.0;
    QWidget *fHost = nullptr;
    QVBoxLayout *fLayout = nullptr;
};

class TReportPreviewWindow : public QDialog
{
    Q_OBJECT
public:
    // Takes over `preview` (a plain one when null).
    explicit TReportPreviewWindow(TReportPreview *preview = nullptr, QWidget *parent = nullptr);
    ~TReportPreviewWindow() override;

    TReportPreview *Preview() const { return fPreview; }
    QToolBar *ToolBar() const { return fToolBar; }
    QToolButton *PrintButton() const { return fPrintButton; }
    QToolButton *PdfButton() const { return fPdfButton; }

    // Shows the window modally; afterwards the preview's ModalPreviewClosed
    // (its exceptions are shown).
    int ShowModal();

protected:
    // Adds a text button to the tool bar.
    QToolButton *AddButton(const QString &caption, const QString &objectName);

private:
    TReportPreview *fPreview;
    QToolBar *fToolBar;
    QToolButton *fPrintButton;
    QToolButton *fPdfButton;
};
