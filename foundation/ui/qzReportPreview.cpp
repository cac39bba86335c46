/*
 * Keeps a numbered, compressed archive copy of each report whose modal preview closes, when
 * archiving is on. It also extends the preview window with a PDF-sign button, a menu and upload
 * buttons. SaveReportArchiveCopy sanitizes the title and compresses the serialized pages. It then
 * takes the number one past the highest existing copy, creates the .fpz exclusively, and writes
 * the matching .fpi info line in code page 1250. The sign button exports through the preview's PDF
 * filter with its dialog forced on, signs the file just exported, and reports the outcome in the
 * program's message boxes.
 */
#include "foundation/ui/qzReportPreview.h"

#include "foundation/QuenlorSignServerObject.h"
#include "foundation/qzBaseNoDbFileFuncs.h"
#include "foundation/qzNoDbGlobals.h"
#include "foundation/qzPrintSettings.h"
#include "foundation/qzUserProfile.h"
#include "foundation/ui/QzDialogs.h"
#include "platform/gui/guiApplication.h"
#include "platform/report/reportExport.h"
#include "platform/report/reportPages.h"
#include "platform/rtl/rtlCodePage1250.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace {

const QString ArchiveExtension = QStringLiteral(".fpz");
const QString InfoExtension = QStringLiteral(".fpi");

QString ArchiveNumberText(int number)
{
    // The number is zero-padded to at least three digits: 7 gives "007", while 1234 stays "1234".
    return QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0'));
}

// An empty text counts as not digits, so "Sales_.fpz" is never parsed.
bool IsDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

void OpenWithDesktop(const QUrl &url)
{
    QDesktopServices::openUrl(url);
}

} // namespace

// ---- archive copies ----------------------------------------------------------------

int HighestReportArchiveNumber(const QString &folder, const QString &sanitizedTitle)
{
    int highest = 0;
    // Hidden and system files are listed too, so their numbers are never reused.
    const QFileInfoList entries =
        QDir(folder).entryInfoList({QStringLiteral("*") + ArchiveExtension}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        // The stem ends at the first dot, and the title ends at the last underscore. So
        // "Q1_Sales_004.fpz" gives the title "Q1_Sales" and the number 4.
        const QString stem = name.left(name.indexOf(QLatin1Char('.')));
        const qsizetype separator = stem.lastIndexOf(QLatin1Char('_'));
        if (separator < 0 || stem.left(separator) != sanitizedTitle)
            continue;
        const QString digits = stem.mid(separator + 1);
        int number = 0;
        // A suffix that is not all digits, or digits too large for an int, counts as 0. Such a
        // file never raises the highest number.
        if (IsDigits(digits) && !TryStrToInt(digits, number))
            number = 0;
        highest = std::max(highest, number);
    }
    return highest;
}

QByteArray ReportArchiveInfoLine(const QString &title, const QString &firmName, const QString &taxNumber,
                                 int pageCount)
{
    // The tax number is cut into three groups, so "12345678242" appears as "( 12345678-2-42 )".
    // The line ends with CR LF.
    const QString line = title + QLatin1Char('\t') + firmName + QStringLiteral(" ( ") + Copy(taxNumber, 1, 8)
                         + QLatin1Char('-') + Copy(taxNumber, 9, 1) + QLatin1Char('-') + Copy(taxNumber, 10, 2)
                         + QStringLiteral(" )") + QLatin1Char('\t') + IntToStr(pageCount) + QStringLiteral("\r\n");
    return StringToCp1250(line);
}

QByteArray CompressReportData(const QByteArray &data)
{
    // compressBound gives the worst-case output size, so a single compress2 call is enough.
    // compress2 then sets size to the real length, which the truncate applies.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    QByteArray out(static_cast<qsizetype>(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(data.constData()),
                  static_cast<uLong>(data.size()), Z_BEST_COMPRESSION)
        != Z_OK)
        throw Exception(QStringLiteral("Cannot compress the report"));
    out.truncate(static_cast<qsizetype>(size));
    return out;
}

QString SaveReportArchiveCopy(const TReportPages &pages, const QString &folder, const QString &title,
                              const QString &firmName, const QString &taxNumber)
{
    QString base = title;
    SanitizeFileName(base);
    const QByteArray compressed = CompressReportData(pages.SaveToBytes());

    // The number starts one past the highest existing copy. With _001 and _003 present, the new
    // copy is _004; the gap at 002 is not refilled.
    int number = HighestReportArchiveNumber(folder, base) + 1;
    QString archiveName;
    for (;;) {
        archiveName = folder + base + QLatin1Char('_') + ArchiveNumberText(number) + ArchiveExtension;
        QFile archive(archiveName);
        // NewOnly makes the open fail when the file already exists, so an existing copy is never
        // overwritten.
        if (archive.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (archive.write(compressed) != compressed.size() || !archive.flush())
                throw Exception(QStringLiteral("Cannot write file \"%1\". %2").arg(archiveName, archive.errorString()));
            break;
        }
        // If the file does not exist, the open failed for another reason, so the error is raised
        // instead of trying the next number. The int maximum check keeps the increment from
        // overflowing.
        if (!QFileInfo::exists(archiveName) || number == std::numeric_limits<int>::max())
            throw Exception(QStringLiteral("Cannot create file \"%1\". %2").arg(archiveName, archive.errorString()));
        ++number;  // taken meanwhile by another program
    }

    // The .fpi uses the number the .fpz got and is opened with Truncate. An existing info file
    // with that number is therefore replaced.
    const QString infoName = folder + base + QLatin1Char('_') + ArchiveNumberText(number) + InfoExtension;
    const QByteArray line = ReportArchiveInfoLine(title, firmName, taxNumber, pages.PageCount());
    QFile info(infoName);
    if (!info.open(QIODevice::WriteOnly | QIODevice::Truncate) || info.write(line) != line.size() || !info.flush())
        throw Exception(QStringLiteral("Cannot write file \"%1\". %2").arg(infoName, info.errorString()));
    return archiveName;
}

// ---- messages ------------------------------------------------------------------

void ReportPreviewErrorMessage(const QString &text)
{
    // Only an OK button is offered, and the result is ignored.
    MessageDlgQz(text, mtError, MsgDlgButtons({mbOK}), 0);
}

bool ReportPreviewConfirmation(const QString &text)
{
    // Only Yes counts as consent; No or any other result gives false.
    return MessageDlgQz(text, mtConfirmation, MsgDlgButtons({mbYes, mbNo}), 0) == mrYes;
}

// ---- the preview ---------------------------------------------------------------

void TqzReportPreview::SaveReportQuenlor()
{
    // Nothing is written when archiving is off or no pages are set. Failures from the save
    // propagate to the caller.
    if (!ReportArchiveEnabled || !Pages())
        return;
    SaveReportArchiveCopy(*Pages(), ReportArchiveFolder, ArchiveReportTitle, FirmName, FirmTaxNumber);
}

void TqzReportPreview::ModalPreviewClosed()
{
    // Every close of a modal preview writes a new numbered copy, so showing the same report twice
    // leaves two copies.
    SaveReportQuenlor();
}

TqzReportPreviewForm::TqzReportPreviewForm(std::shared_ptr<TReportPages> pages, QWidget *parent)
    : TReportPreviewWindow(new TqzReportPreview, parent)
{
    // The pages are set before the buttons are added and the default printer is chosen.
    Preview()->SetPages(std::move(pages));

    SignPDFb = AddButton(QStringLiteral("PDF aláírás"), QStringLiteral("SignPDFb"));
    connect(SignPDFb, &QToolButton::clicked, this, [this] { GuardEvent([this] { SignPDFbClick(); }); });

    PopupQuenlor = new QMenu(this);
    PopupQuenlor->setObjectName(QStringLiteral("PopupQuenlor"));
    ListCopyPdfExportItem = PopupQuenlor->addAction(QStringLiteral("PDF export a lista másolat útvonalra"));
    ListCopyPathItem = PopupQuenlor->addAction(QStringLiteral("Lista másolat útvonal beállítása..."));
    QuenlorFunctionsButton = AddButton(QStringLiteral("Egyéb Quenlor funkciók"), QStringLiteral("QuenlorFunctions"));
    // With InstantPopup, a click on the button opens the menu at once, without a separate arrow.
    QuenlorFunctionsButton->setMenu(PopupQuenlor);
    QuenlorFunctionsButton->setPopupMode(QToolButton::InstantPopup);
    UploadInvoiceButton = AddButton(QStringLiteral("Feltöltés: Quenlor e-Számla"), QStringLiteral("UploadInvoice"));
    UploadCloudButton = AddButton(QStringLiteral("Feltöltés: Quenlor Felhő"), QStringLiteral("UploadCloud"));
    // The menu items and the upload buttons have no actions yet.

    ApplyDefaultPrinter();
}

TqzReportPreviewForm::~TqzReportPreviewForm() = default;

TqzReportPreview *TqzReportPreviewForm::QzPreview() const
{
    // The static_cast holds because the constructor always hands the base a TqzReportPreview.
    return static_cast<TqzReportPreview *>(Preview());
}

void TqzReportPreviewForm::ApplyDefaultPrinter()
{
    try {
        // Without user settings, or on any exception, the preview keeps the printer it already
        // has.
        if (!UserSettings)
            return;
        const QString name = UserSettings->DefaultPrinterName();
        // The saved name must match an installed printer, ignoring case. A printer that has since
        // been removed is not selected.
        if (!name.isEmpty() && SystemPrinterNames().contains(name, Qt::CaseInsensitive))
            Preview()->SetPrinterName(name);
    } catch (...) {
        // The system's default printer stays.
    }
}

void TqzReportPreviewForm::SignPDFbClick()
{
    TReportPdfExport *filter = Preview()->PdfExport();
    if (!filter)
        return;
    // TRestore puts the filter's two flags back on every exit, including the early return and
    // exceptions thrown by the export or the signing.
    struct TRestore
    {
        TReportPdfExport &filter;
        const bool showDialog;
        const bool openAfterExport;
        ~TRestore()
        {
            filter.ShowDialog = showDialog;
            filter.OpenAfterExport = openAfterExport;
        }
    } restore{*filter, filter->ShowDialog, filter->OpenAfterExport};
    // The dialog is forced on so the user chooses the file. Opening after export is turned off
    // because signing follows and the signed file is offered instead.
    filter->ShowDialog = true;
    filter->OpenAfterExport = false;

    // Only a file exported now is signed: a cancelled dialog leaves an earlier export alone.
    const qsizetype exportedBefore = Preview()->ExportedFiles().size();
    Preview()->Export(*filter);
    const QStringList &exported = Preview()->ExportedFiles();
    // Only a growth of the exported list counts as a new export. A cancelled dialog therefore
    // gives an empty name, even when earlier exports are listed.
    QString file = exported.size() > exportedBefore ? exported.constLast() : QString();
    if (file.isEmpty())
        return;
    // A name without the .pdf extension gets it appended. That path is the one used for signing
    // and for opening.
    if (!HasPdfExtension(file))
        file += QStringLiteral(".pdf");

    QString url;
    int code = 0;
    QString error;
    SignPdfFile(FirmTaxNumber, file, url, code, error, true, QString());
    // Code 201 brings an offer to order signing on the web page. The error check below still runs
    // afterwards, so two boxes may follow each other.
    if (code == 201
        && ReportPreviewConfirmation(QStringLiteral("Nincs megrendelt aláírás kerete, szeretné megrendelni a honlapunkon ? ")))
        OpenWithDesktop(QUrl(SignOrderPage()));
    if (!error.isEmpty()) {
        ReportPreviewErrorMessage(QStringLiteral("A pdf aláírása közben a következő hiba keletkezett: ") + error);
    } else if (ReportPreviewConfirmation(QStringLiteral("A pdf sikeresen elkészült és aláírásra került! Szeretné megnyitni?"))) {
        OpenWithDesktop(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
    }
}
