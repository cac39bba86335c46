#pragma once
// The program's additions to the report preview: an archive copy of every report
// shown (title_NNN.fpz with the prepared pages, zlib at the highest level, and
// title_NNN.fpi with one info line), a button that exports the report to PDF and
// has it e-signed, the default printer of the user settings, and the maker's
// menu and upload buttons (no actions yet).

#include "platform/report/reportPreview.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QAction;
class QMenu;
class QToolButton;
class TReportPages;

// ---- archive copies ----------------------------------------------------------------

// The largest sequence number of the title's copies "<title>_<digits>.fpz" in the
// folder (the digits between the last "_" and the extension); 0 when none.
int HighestReportArchiveNumber(const QString &folder, const QString &sanitizedTitle);
// title TAB firm " ( " tax 1-8 "-" tax 9 "-" tax 10-11 " )" TAB pages CR LF, in code page 1250.
QByteArray ReportArchiveInfoLine(const QString &title, const QString &firmName, const QString &taxNumber,
                                 int pageCount);
// A zlib stream (15-bit window) at the highest compression level.
QByteArray CompressReportData(const QByteArray &data);
// Writes the next copy of the report into the folder: the .fpz is created
// exclusively (a number taken meanwhile by another program moves on to the
// next), then the .fpi. Returns the .fpz file's name; failures raise.
QString SaveReportArchiveCopy(const TReportPages &pages, const QString &folder, const QString &title,
                              const QString &firmName, const QString &taxNumber);

// ---- messages ------------------------------------------------------------------

// The preview's message boxes: the program's own, so the dialog automation
// answers them when it is on; unattended they print the text and take the
// default button.
void ReportPreviewErrorMessage(const QString &text);
bool ReportPreviewConfirmation(const QString &text);

// ---- the preview ---------------------------------------------------------------

class TqzReportPreview : public TReportPreview
{
    Q_OBJECT
public:
    using TReportPreview::TReportPreview;

    // The archive copy of the report shown, when archive copies are on; the
    // folder, title, firm name and tax number are the globals of the report.
    void SaveReportQuenlor();
    void ModalPreviewClosed() override;
};

class TqzReportPreviewForm : public TReportPreviewWindow
{
    Q_OBJECT
public:
    explicit TqzReportPreviewForm(std::shared_ptr<TReportPages> pages, QWidget *parent = nullptr);
    ~TqzReportPreviewForm() override;

    TqzReportPreview *QzPreview() const;

    // Export to PDF (the user chooses the file), sign it, and say how it went.
    // A cancelled export signs nothing, also when an earlier export is listed.
    void SignPDFbClick();

    QToolButton *SignPDFb = nullptr;
    QToolButton *QuenlorFunctionsButton = nullptr;  // "Egyéb Quenlor funkciók"
    QMenu *PopupQuenlor = nullptr;
    QAction *ListCopyPdfExportItem = nullptr;
    QAction *ListCopyPathItem = nullptr;
    QToolButton *UploadInvoiceButton = nullptr;
    QToolButton *UploadCloudButton = nullptr;

private:
    void ApplyDefaultPrinter();
};
