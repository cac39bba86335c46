/*
 * Exercises the report preview form and its helpers: saving and loading prepared pages, PDF
 * export, numbered archive copies with their info files, the signing button, and the default
 * printer look-up. Reports come from MakeReport, drawn straight into TReportPages. Everything that
 * would need a user is intercepted. AnswerFileDialog fills in or cancels the next save dialog from
 * a polling timer. TUrlRecorder takes over the file and web schemes. TDialogAutomation, or
 * standard error captured while it is unset, stands in for message boxes. The fixture clears the
 * archive, firm, automation and sign-service globals after each test, so no setting leaks into the
 * next one.
 */
#include "foundation/QuenlorSignServerObject.h"
#include "foundation/qzNoDbGlobals.h"
#include "foundation/qzPrintSettings.h"
#include "foundation/qzUserProfile.h"
#include "foundation/ui/qzDialogAutomation.h"
#include "foundation/ui/qzReportPreview.h"
#include "platform/report/reportExport.h"
#include "platform/report/reportPages.h"
#include "platform/rtl/rtlExceptions.h"
#include "tests/foundation/zvTestFiles.h"
#include "tests/support/httpStandIn.h"
#include "tests/support/guiTestProcess.h"
#include "tests/support/zvQtPrinters.h"
#include "tests/ui/uiTestSupport.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>
#include <zlib.h>

namespace {

// A report of `count` A4 pages: a heading, a table of rates and the page number.
std::shared_ptr<TReportPages> MakeReport(int count)
{
    auto pages = std::make_shared<TReportPages>();
    for (int i = 0; i < count; ++i) {
        // Each page gets its own painter, which ends when the loop body ends, so every page is
        // finished before the next is added.
        QPainter painter(&pages->AddPage());
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(18);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(QRectF(50, 40, 495, 30), Qt::AlignLeft, QStringLiteral("Árfolyamok – 2026.01.05"));
        font.setPixelSize(11);
        font.setBold(false);
        painter.setFont(font);
        painter.drawLine(QLineF(50, 75, 545, 75));
        const char *rows[][2] = {{"EUR", "389,12"}, {"USD", "331,45"}, {"CHF", "415,80"}, {"GBP", "447,03"}};
        qreal y = 95;
        for (const auto &row : rows) {
            painter.drawText(QPointF(60, y), QString::fromLatin1(row[0]));
            painter.drawText(QRectF(200, y - 11, 100, 14), Qt::AlignRight, QString::fromLatin1(row[1]));
            y += 18;
        }
        // The frame's height follows the rows drawn: four rows leave y at 167, so the box runs
        // from 80 down to 157.
        painter.drawRect(QRectF(50, 80, 495, y - 90));
        painter.drawText(QRectF(50, 800, 495, 14), Qt::AlignRight, QStringLiteral("%1. oldal").arg(i + 1));
    }
    return pages;
}

// Inflates a raw zlib stream into a buffer of expectedSize bytes. Callers pass a little more than
// they expect, because uncompress fails when the output does not fit.
QByteArray Inflate(const QByteArray &data, uLongf expectedSize)
{
    QByteArray out(static_cast<qsizetype>(expectedSize), '\0');
    uLongf size = expectedSize;
    // On any failure this returns a marker text that cannot equal a real report, so the comparison
    // fails and prints readable output.
    if (uncompress(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(data.constData()),
                   static_cast<uLong>(data.size()))
        != Z_OK)
        return QByteArray("<not a zlib stream>");
    // Trims the spare room so that only the bytes actually inflated are compared.
    out.truncate(static_cast<qsizetype>(size));
    return out;
}

// Records the addresses the desktop would open.
class TUrlRecorder : public QObject
{
    Q_OBJECT
public:
    // The desktop services then call Open for every file, http or https address, so nothing starts
    // a real viewer or browser. Open must be a slot, which is why the class needs Q_OBJECT and the
    // moc include at the end.
    TUrlRecorder()
    {
        for (const char *scheme : {"file", "http", "https"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "Open");
    }
    // Removes the handlers so that a later recorder, or the real desktop, gets the schemes back.
    ~TUrlRecorder() override
    {
        for (const char *scheme : {"file", "http", "https"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QList<QUrl> urls;
public slots:
    void Open(const QUrl &url) { urls.append(url); }
};

// Answers the next save dialog with `fileName` (or cancels it for an empty name):
// the name goes into the dialog's file-name field, tried again until the dialog is gone.
void AnswerFileDialog(const QString &fileName)
{
    // The timer lives on the heap because it must outlast this call. It only finds the dialog once
    // the caller has opened it and entered its loop.
    auto *timer = new QTimer;
    timer->setInterval(10);
    struct TState
    {
        bool seen = false;
        QPointer<QFileDialog> dialog;
    };
    // Shared so that every copy of the lambda sees the same record of which dialog was answered.
    auto state = std::make_shared<TState>();
    QObject::connect(timer, &QTimer::timeout, [timer, fileName, state] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        // Once a dialog has been answered, the timer stops as soon as that dialog has closed or
        // another modal widget is on top, so it never answers a second dialog.
        if (state->seen && (state->dialog.isNull() || dialog != state->dialog.data())) {
            timer->stop();
            timer->deleteLater();
            return;
        }
        if (!dialog)
            return;
        state->seen = true;
        state->dialog = dialog;
        if (fileName.isEmpty()) {
            dialog->reject();
            return;
        }
        // The text is set again on each tick while the dialog stays open, so a dialog that rejects
        // or resets the first attempt still ends up with the name.
        if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            edit->setText(fileName);
        // Queued, so the dialog closes from its own event loop after this timer slot has returned.
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    timer->start();
}

class ReportPreviewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        zvtest::EnsureWidgetApplication();
        ASSERT_TRUE(fDir.isValid());
        fFolder = fDir.path() + QLatin1Char('/');
    }
    // These are process-wide globals that the tests set. Resetting them here keeps archiving, firm
    // data, automation and the sign-service address from carrying over into other tests.
    void TearDown() override
    {
        ReportArchiveEnabled = false;
        ReportArchiveFolder.clear();
        ArchiveReportTitle.clear();
        FirmName.clear();
        FirmTaxNumber.clear();
        AutomationObject = nullptr;
        ResetSignServiceAddresses();
    }

    QTemporaryDir fDir;
    QString fFolder;
};

} // namespace

TEST_F(ReportPreviewTest, PreparedPagesRoundTripAndExportAsPdf)
{
    const auto pages = MakeReport(3);
    const QByteArray saved = pages->SaveToBytes();
    // The A5 landscape setting given here must be replaced by the loaded size, which is what the
    // PageSizePoints comparison checks.
    TReportPages loaded(QPageSize(QPageSize::A5), QPageLayout::Landscape);
    loaded.LoadFromBytes(saved);
    ASSERT_EQ(loaded.PageCount(), 3);
    EXPECT_EQ(loaded.PageSizePoints(), pages->PageSizePoints());
    EXPECT_EQ(loaded.RenderPage(2, 48), pages->RenderPage(2, 48));
    EXPECT_EQ(loaded.SaveToBytes(), saved);
    // A byte string that is not a report throws, and the pages loaded before it stay as they were.
    EXPECT_THROW(loaded.LoadFromBytes("PK\x03\x04 not a report"), Exception);
    EXPECT_EQ(loaded.PageCount(), 3);

    const QString pdf = fFolder + QStringLiteral("report.pdf");
    WriteReportPdf(*pages, pdf, QStringLiteral("Árfolyamok"));
    const QByteArray bytes = FileBytes(pdf);
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    // Counts page objects only: the character after "Page" must not be "s", which leaves out the
    // /Pages tree node.
    EXPECT_EQ(QString::fromLatin1(bytes).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))), 3);
}

TEST_F(ReportPreviewTest, ArchiveNumbering)
{
    // Each case lists the files in a folder and the highest number expected for the prefix
    // "Kivonat". A file counts only when the prefix is followed by an underscore and digits alone,
    // and numbers past three digits count in full.
    const struct
    {
        QStringList files;
        int highest;
    } cases[] = {
        {{}, 0},
        {{"Kivonat_001.fpz", "Kivonat_007.fpz", "Masik_003.fpz", "Kivonat_005.fpi"}, 7},
        {{"Masik_003.fpz", "KivonatX_009.fpz", "Kivonat_abc.fpz"}, 0},
        {{"Kivonat_999.fpz", "Kivonat_1000.fpz", "Kivonat_002.FPZ"}, 1000},
        {{"Kivonat_1234.fpz", "Kivonat_x_2000.fpz"}, 1234},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        for (const QString &name : c.files)
            WriteFileBytes(dir.filePath(name), "x");
        EXPECT_EQ(HighestReportArchiveNumber(dir.path() + QLatin1Char('/'), QStringLiteral("Kivonat")), c.highest)
            << c.files.join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(ReportPreviewTest, ArchiveCopyFilesAndTheirBytes)
{
    for (const char *name : {"Fokonyvikivonat_001.fpz", "Fokonyvikivonat_007.fpz", "Masik_003.fpz"})
        WriteFileBytes(fFolder + QString::fromLatin1(name), "old");
    // A copy numbered 008 taken by another program meanwhile (a folder the scan passes over).
    ASSERT_TRUE(QDir(fFolder).mkdir(QStringLiteral("Fokonyvikivonat_008.fpz")));

    const auto pages = MakeReport(2);
    const QString title = QStringLiteral("Főkönyvi kivonat");
    const QString written = SaveReportArchiveCopy(*pages, fFolder, title, QStringLiteral("Példa Kft."),
                                                  QStringLiteral("12345678241"));
    // The name drops the accents and the blank from the title, so "Főkönyvi kivonat" becomes
    // "Fokonyvikivonat". The folder named 008 is skipped over, so the copy is numbered 009.
    EXPECT_EQ(written, fFolder + QStringLiteral("Fokonyvikivonat_009.fpz"));

    const QByteArray archive = FileBytes(written);
    ASSERT_GE(archive.size(), 2);
    EXPECT_EQ(archive.left(2), QByteArray("\x78\xDA"));  // zlib stream, 32K window, best compression
    const QByteArray prepared = pages->SaveToBytes();
    // The archive is the prepared page bytes, zlib-compressed with nothing around them. Sixteen
    // bytes of spare room are allowed for the inflated size.
    EXPECT_EQ(Inflate(archive, static_cast<uLongf>(prepared.size()) + 16), prepared);

    const QByteArray info = FileBytes(fFolder + QStringLiteral("Fokonyvikivonat_009.fpi"));
    // The info file holds the title, the firm with its tax number grouped as 12345678-2-41, and
    // the page count. The fields are tab-separated, the line ends in CR LF, and the accented
    // letters are written as single bytes.
    EXPECT_EQ(info, QByteArray("F\xF5k\xF6nyvi kivonat\tP\xE9lda Kft. ( 12345678-2-41 )\t2\r\n"));

    // The next copy goes to 010, the old ones stay.
    SaveReportArchiveCopy(*pages, fFolder, title, QString(), QString());
    EXPECT_TRUE(QFile::exists(fFolder + QStringLiteral("Fokonyvikivonat_010.fpz")));
    // With no firm and no tax number, the middle field is still written, as " ( -- )".
    EXPECT_EQ(FileBytes(fFolder + QStringLiteral("Fokonyvikivonat_010.fpi")), QByteArray("F\xF5k\xF6nyvi kivonat\t ( -- )\t2\r\n"));
    EXPECT_EQ(FileBytes(fFolder + QStringLiteral("Fokonyvikivonat_007.fpz")), QByteArray("old"));

    // Past 999 the numbers go on.
    WriteFileBytes(fFolder + QStringLiteral("Fokonyvikivonat_1000.fpz"), "old");
    EXPECT_EQ(SaveReportArchiveCopy(*pages, fFolder, title, QString(), QString()),
              fFolder + QStringLiteral("Fokonyvikivonat_1001.fpz"));
}

TEST_F(ReportPreviewTest, ModalPreviewArchivesOnlyWhenSwitchedOn)
{
    ReportArchiveFolder = fFolder;
    ArchiveReportTitle = QStringLiteral("Napló");
    FirmName = QStringLiteral("Példa Kft.");
    FirmTaxNumber = QStringLiteral("12345678241");
    // Runs the switched-off case first, so that name 001 is still free when archiving is switched
    // on.
    for (const bool enabled : {false, true}) {
        ReportArchiveEnabled = enabled;
        TqzReportPreviewForm form(MakeReport(1));
        // The zero-delay accept closes the dialog as soon as its modal loop starts, and archiving
        // happens on that close.
        QTimer::singleShot(0, &form, &QDialog::accept);
        form.ShowModal();
        EXPECT_EQ(QFile::exists(fFolder + QStringLiteral("Naplo_001.fpz")), enabled);
    }
    EXPECT_EQ(FileBytes(fFolder + QStringLiteral("Naplo_001.fpi")),
              QByteArray("Napl\xF3\tP\xE9lda Kft. ( 12345678-2-41 )\t1\r\n"));
}

TEST_F(ReportPreviewTest, SigningButtonExportsSignsAndAnswers)
{
    THttpStandIn server;
    ASSERT_TRUE(SetSignServiceBase(server.BaseUrl()));
    ASSERT_TRUE(SetSignOrderPage(QStringLiteral("https://shop.example/order")));
    FirmTaxNumber = QStringLiteral("12345678241");
    const QByteArray signedPdf = "%PDF-1.4 signed";
    const QByteArray tokenOk = R"({"result":"SUCCESS","token":"t","left":1})";
    const QByteArray signOk = R"({"result":"SUCCESS","file":")" + server.BaseUrl().toUtf8() + R"(/files/1.pdf"})";
    const QString okText = QStringLiteral("A pdf sikeresen elkészült és aláírásra került! Szeretné megnyitni?");
    const QString orderText = QStringLiteral("Nincs megrendelt aláírás kerete, szeretné megrendelni a honlapunkon ? ");
    const QString noServiceError =
        QStringLiteral("A pdf aláírása közben a következő hiba keletkezett: "
                       "Nincs megrendelt aláírási szolgáltatás az adószámhoz (12345678241)! Hibakód: 201");

    const struct
    {
        const char *name;
        QByteArray tokenAnswer;
        const char *chosen;  // the name typed into the dialog; "" cancels
        bool answer;         // the dialog automation answers Yes and OK; unattended when false
        QStringList answered;
        QStringList shown;   // message boxes shown (unattended: printed)
        QStringList opened;
    } cases[] = {
        {"signed, then opened", tokenOk, "kivonat", true, {okText}, {}, {"file:kivonat.pdf"}},
        // Unattended, the question takes the box's default answer, Yes.
        {"signed, unattended", tokenOk, "kivonat2.PDF", false, {}, {okText}, {"file:kivonat2.PDF"}},
        {"no service: order page", R"({"result":"ERROR","error_code":201})", "kivonat3", true,
         {orderText, noServiceError}, {}, {"https://shop.example/order"}},
        {"cancelled", tokenOk, "", true, {}, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The answers are registered again on each round, and only the token answer differs
        // between cases.
        server.Serve("GET", "/getToken/12345678241", TStandInAnswer::WithStatus(200, c.tokenAnswer, "application/json"));
        server.Serve("POST", "/signPdf", TStandInAnswer::WithStatus(200, signOk, "application/json"));
        server.Serve("GET", "/files/1.pdf", TStandInAnswer::Ok(signedPdf, "application/pdf"));
        server.Serve("DELETE", "/files/1.pdf", TStandInAnswer::WithStatus(200, R"({"result":"SUCCESS","file":""})",
                                                                          "application/json"));
        TStderrCapture boxes;  // unattended message boxes print their texts
        TUrlRecorder recorder;
        QStringList answered;
        TDialogAutomation automation;
        // With the automation installed, message boxes are answered from these maps and reported
        // through OnLog. The part of a log line after the separator is the text that was answered.
        automation.state = 2;
        automation.Map(mtConfirmation) = {{QStringLiteral("Yes"), QStringLiteral(".")}};
        automation.Map(mtError) = {{QStringLiteral("OK"), QStringLiteral(".")}};
        automation.OnLog = [&answered](const QString &line) {
            const QString separator = QStringLiteral("]] >>> ");
            if (line.startsWith(QStringLiteral("MessageDlg [ ")) && line.contains(separator))
                answered.append(line.mid(line.indexOf(separator) + separator.size()));
        };
        // A null automation object leaves the preview unattended. Its message boxes then print
        // their texts to standard error, where the capture collects them.
        AutomationObject = c.answer ? &automation : nullptr;

        TqzReportPreviewForm form(MakeReport(2));
        // The PDF export filter belongs to the preview. The test presets ShowDialog and
        // OpenAfterExport so it can check below that signing puts them back.
        TReportPdfExport *filter = form.Preview()->PdfExport();
        ASSERT_NE(filter, nullptr);
        filter->ShowDialog = false;
        filter->OpenAfterExport = true;
        const QString chosen = QString::fromLatin1(c.chosen);
        AnswerFileDialog(chosen.isEmpty() ? QString() : fFolder + chosen);
        const int before = server.RequestCount();
        form.SignPDFb->click();

        AutomationObject = nullptr;
        EXPECT_EQ(answered, c.answered);
        const QString printed = boxes.Text();
        for (const QString &text : {okText, orderText, noServiceError})
            EXPECT_EQ(printed.contains(text), c.shown.contains(text)) << printed.toStdString();
        QStringList opened;
        for (const QUrl &url : recorder.urls)
            opened << (url.isLocalFile() ? QStringLiteral("file:") + QFileInfo(url.toLocalFile()).fileName()
                                         : url.toString());
        EXPECT_EQ(opened, c.opened);
        // The filter's own settings are back.
        EXPECT_FALSE(filter->ShowDialog);
        EXPECT_TRUE(filter->OpenAfterExport);
        // Cancelling the save dialog must not reach the sign service at all.
        if (chosen.isEmpty()) {
            EXPECT_EQ(server.RequestCount(), before);
            continue;
        }
        // A name without the PDF extension gets one, while "kivonat2.PDF" keeps its upper-case
        // extension.
        const QString file = fFolder + WithPdfExtension(chosen);
        // After a successful token, the signed bytes downloaded from the service replace the
        // export. When the service refuses, the unsigned export stays in place.
        if (c.tokenAnswer == tokenOk)
            EXPECT_EQ(FileBytes(file), signedPdf);
        else
            EXPECT_TRUE(FileBytes(file).startsWith("%PDF-"));
        // The first request of each round must be the token request for the firm's tax number.
        EXPECT_EQ(server.Requests().at(before).Path, QByteArray("/getToken/12345678241"));
    }
}

TEST_F(ReportPreviewTest, ACancelledSigningExportSignsNoEarlierFile)
{
    THttpStandIn server;
    ASSERT_TRUE(SetSignServiceBase(server.BaseUrl()));
    FirmTaxNumber = QStringLiteral("12345678241");
    server.Serve("GET", "/getToken/12345678241",
                 TStandInAnswer::WithStatus(200, R"({"result":"SUCCESS","token":"t","left":1})", "application/json"));

    TqzReportPreviewForm form(MakeReport(1));
    TReportPdfExport *filter = form.Preview()->PdfExport();
    ASSERT_NE(filter, nullptr);
    // An export made earlier with the PDF button.
    filter->ShowDialog = false;
    filter->OpenAfterExport = false;
    filter->FileName = fFolder + QStringLiteral("earlier.pdf");
    // Leaves one earlier export in ExportedFiles, so the test can check that cancelling the
    // signing dialog does not fall back to that file.
    form.Preview()->Export(*filter);
    ASSERT_EQ(form.Preview()->ExportedFiles().size(), 1);
    const QByteArray earlier = FileBytes(fFolder + QStringLiteral("earlier.pdf"));

    TStderrCapture boxes;
    TUrlRecorder recorder;
    AnswerFileDialog(QString());
    form.SignPDFb->click();
    // No request, no message and no opened address: the earlier file is neither signed nor
    // changed.
    EXPECT_EQ(server.RequestCount(), 0);
    EXPECT_FALSE(boxes.Text().contains(QStringLiteral("A pdf"))) << boxes.Text().toStdString();
    EXPECT_TRUE(recorder.urls.isEmpty());
    EXPECT_EQ(FileBytes(fFolder + QStringLiteral("earlier.pdf")), earlier);
}

TEST_F(ReportPreviewTest, DefaultPrinterErrorsAreIgnored)
{
    TUserProfileStore store;  // not active: every look-up raises
    TUserSettings settings(std::make_unique<TUserProfile>(&store));
    // The form reads the user settings while it is being built. The global is cleared right after,
    // so it does not point at this stack object once the test ends.
    UserSettings = &settings;
    TqzReportPreviewForm form(MakeReport(1));
    UserSettings = nullptr;
    // A look-up that raises leaves the printer name empty instead of making the form fail to
    // build.
    EXPECT_EQ(form.Preview()->PrinterName(), QString());

    store.SetActive(true);
    // The stored name of a printer that does not exist is dropped in the same way, and the name
    // stays empty.
    store.Values() = QStringList{QStringLiteral("DefaultPrinterName=No such printer 7f3a")};
    UserSettings = &settings;
    TqzReportPreviewForm other(MakeReport(1));
    UserSettings = nullptr;
    EXPECT_EQ(other.Preview()->PrinterName(), QString());
}

TEST_F(ReportPreviewTest, PreviewWindowScreenshot)
{
    TqzReportPreviewForm form(MakeReport(2));
    form.resize(820, 700);
    form.Preview()->SetZoom(0.75);
    form.show();
    // Lets the shown form lay out and paint before it is grabbed.
    QCoreApplication::processEvents();
    const QImage shot = form.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), QSize(820, 700));
    // A test artefact in the build folder, to look at.
    EXPECT_TRUE(shot.save(QStringLiteral("reportPreviewWindow.png")));
    // The preview makes one child widget per page, named ReportPage followed by a number.
    EXPECT_EQ(form.findChildren<QWidget *>(QRegularExpression(QStringLiteral("^ReportPage\\d+$"))).size(), 2);
}

#include "reportPreviewTest.moc"
