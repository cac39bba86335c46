/*
 * Fetches current and historical exchange rates from the chosen source and builds the Hungarian
 * error entries for each kind of failure. Source 0 goes through the rate service object. The web
 * sources go through Download, which fetches the answer, writes it to a work file in the user's
 * private temporary folder under a per-user file lock and reads it back as UTF-8 text for the
 * source's reader. Failures mostly reach the caller as entries in the result's Errors list, not as
 * exceptions; the fetch functions catch reader and work-file errors and turn them into analysis
 * entries.
 */
#include "wizard/ZorvantDownload.h"

#include "foundation/qzStringTable.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFolders.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlResStrings.h"
#include "platform/rtl/rtlStrings.h"
#include "rates/MagyarNemzetiBank.h"
#include "rates/MagyarNemzetiBankObject.h"
#include "rates/RateSourceAddresses.h"
#include "rates/SampleFuncs.h"
#include "rates/XMLTools.h"
#include "wizard/ZorvantStoring.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QString CrLf2 = QStringLiteral("\r\n\r\n");

// Runs of this user at the same time share the work file: each holds this lock
// from writing the file until it has read it back, so none reads another's download.
class TWorkFileLock
{
public:
    TWorkFileLock()
    {
        // There is one lock file in the user's private temporary folder, next to the work file it
        // guards.
        const QByteArray path = QFile::encodeName(PrivateTempDir() + QStringLiteral("zorvant.lock"));
        // O_NOFOLLOW refuses a symbolic link at this path, and mode 0600 limits a newly created
        // file to its owner.
        fFd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fFd < 0)
            throw Exception(QStringLiteral("Cannot open file \"%1\". %2")
                                .arg(QFile::decodeName(path), QString::fromLocal8Bit(strerror(errno))));
        // Blocks until no other run of this user holds the lock; a wait cut short by a signal is
        // retried, and any other failure leaves the loop.
        while (::flock(fFd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    // Closing the descriptor releases the flock, so the lock lasts exactly as long as this object.
    ~TWorkFileLock() { ::close(fFd); }
    TWorkFileLock(const TWorkFileLock &) = delete;
    TWorkFileLock &operator=(const TWorkFileLock &) = delete;

private:
    int fFd = -1;
};

QString ProgramFileName()
{
    // Without an application object the path is empty and the name falls back to "zorvant"; the
    // result is lower-cased for the error text.
    const QString path = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    const QString name = QFileInfo(path).fileName();
    return (name.isEmpty() ? QStringLiteral("zorvant") : name).toLower();
}

// GET into the work file and back as its text, decoded strictly as UTF-8; an open
// error entry on failure. The answer is held once as bytes, then once as text.
bool Download(const TZorvantDownloadOptions &options, const QString &url, TWebTlsProtocol tls, qint64 maxSize,
              const QString &addressInError, QString &text, QStringList &errors)
{
    QByteArray body;
    // With an https address and no TLS support, a message is shown and body stays empty. The empty
    // work file then reads back as empty text and true is returned, which callers treat as a page
    // with no rates.
    if (url.startsWith(QLatin1String("https:"), Qt::CaseInsensitive) && !TWebClient::TlsAvailable()) {
        if (options.ShowMessage)
            options.ShowMessage(QString::fromUtf8("Nem tölthető be az SSL könyvtár. A libeay32.dll és ssleay32.dll "
                                                  "nem található!"),
                                false);
    } else {
        // The client keeps the last answer: it goes before the answer is read back.
        TWebClient client;
        client.SetTimeoutMs(options.TimeoutMs);
        client.SetTlsProtocol(tls);
        client.SetMaxAnswerSize(maxSize);
        // A proxy is used only when the options give one.
        if (options.Proxy.IsSet())
            client.SetProxy(options.Proxy);
        try {
            body = client.Get(url);
        } catch (const std::exception &e) {
            // The entry shows addressInError, which both callers pass as the URL itself.
            errors << ZorvantOpenErrorText(addressInError, ExceptionMessage(e));
            return false;
        }
    }
    // The lock is taken only after the download, so a slow network never holds up another run that
    // is writing and reading its own answer.
    const TWorkFileLock lock;
    QFile file(WriteZorvantWorkFile(body));
    // Freeing the bytes before the read-back means only one copy of the answer is in memory at a
    // time.
    body = QByteArray();
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot open file \"%1\". %2").arg(file.fileName(), file.errorString()));
    // The read-back happens under the same lock as the write, so the text is this run's answer.
    text = Utf8AnswerText(file.readAll());
    return true;
}

TDateTime DateOrDefault(const QString &text, TDateTime fallback)
{
    TFormatSettings settings = TFormatSettings::Invariant();
    settings.DateSeparator = QLatin1Char('.');
    settings.ShortDateFormat = QStringLiteral("yyyy.MM.dd");
    TDateTime value = 0;
    // The text is trimmed first; empty or unreadable text gives the fallback.
    return TryStrToDate(Trim(text), value, settings) ? value : fallback;
}

} // namespace

QString ZorvantOpenErrorText(const QString &address, const QString &message)
{
    // Puts fixed Hungarian lines around the address and the message and ends with the program's
    // own lower-cased file name.
    return QString::fromUtf8("Hiba történt a weboldal megnyitása közben:") + CrLf2 + address + CrLf2 +
           QString::fromUtf8("Hibaüzenet: ") + message + CrLf2 + QString::fromUtf8("Lehetséges megoldások:") +
           QStringLiteral("\r\n") + QString::fromUtf8(" - Ellenőrizze a számítógépe hálózati kapcsolatát.") +
           QStringLiteral("\r\n") +
           QString::fromUtf8(" - Ha a számítógépet vagy a hálózatot tűzfal vagy proxy védi, ellenőrizze, hogy az "
                             "Devolan (") +
           ProgramFileName() + QString::fromUtf8(") számára engedélyezett-e a webhozzáférés.");
}

QString ZorvantAnalysisErrorText(const QString &pageAddress)
{
    return QString::fromUtf8("Hiba történt az árfolyamokat tartalmazó weboldal elemzése közben. Előfordulhat, hogy "
                             "megváltozott vagy hibás a weboldal. Kérem ellenőrizze a weboldal tartalmát a "
                             "böngészőjén keresztül") +
           CrLf2 + pageAddress;
}

QString ZorvantNoRatesText()
{
    return QString::fromUtf8("A kiválasztott bank honlapján (még) nem elérhetőek a napi árfolyamok. Kérjük próbálja "
                             "újra később!");
}

QString ZorvantServiceErrorText()
{
    // Ends with a blank line so callers can append the exception message directly.
    return QString::fromUtf8("Hiba történt az árfolyamokat tartalmazó webservice elérése közben. Kérem, vegye fel a "
                             "kapcsolatot a forgalmazó Quenlor Kft.-vel!") +
           CrLf2;
}

QString ZorvantBankErrorText(const QString &pageText)
{
    return QString::fromUtf8("A lekérdezésre a bank honlapja a következő hibaüzenetet adta: ") + CrLf2 + pageText;
}

QString DotDateToIsoDate(const QString &text)
{
    QString t = Trim(text);
    // A trailing dot is allowed: "yyyy.mm.dd." and "yyyy.mm.dd" both give "yyyy-mm-dd".
    if (t.endsWith(QLatin1Char('.')))
        t.chop(1);
    TFormatSettings settings = TFormatSettings::Invariant();
    settings.DateSeparator = QLatin1Char('.');
    settings.ShortDateFormat = QStringLiteral("yyyy.mm.dd");
    TDateTime value = 0;
    // An unreadable date throws EConvertError with the trimmed text, and FetchHistoryRates turns
    // that into an analysis entry.
    if (!TryStrToDate(t, value, settings))
        throw EConvertError(ResStringFmt(rsInvalidDate, {t}));
    return FormatDateTime(QStringLiteral("yyyy-mm-dd"), value, settings);
}

QString WriteZorvantWorkFile(const QByteArray &body)
{
    const QString path = PrivateTempDir() + QStringLiteral("zorvant.tmp");
    const QByteArray native = QFile::encodeName(path);
    // The old file is removed first and then created with O_EXCL and O_NOFOLLOW, so a file or link
    // that reappears at the path makes creation fail instead of being written through.
    if (::unlink(native.constData()) != 0 && errno != ENOENT)
        throw Exception(QStringLiteral("Cannot delete file \"%1\". %2").arg(path, QString::fromLocal8Bit(strerror(errno))));
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw Exception(QStringLiteral("Cannot create file \"%1\". %2").arg(path, QString::fromLocal8Bit(strerror(errno))));
    qsizetype written = 0;
    // The loop is needed because write may store fewer bytes than asked; interrupted writes are
    // retried.
    while (written < body.size()) {
        const ssize_t n = ::write(fd, body.constData() + written, static_cast<size_t>(body.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        // A zero or negative result ends the write with its reason, and the descriptor is closed
        // before the throw.
        if (n <= 0) {
            const QString reason = QString::fromLocal8Bit(strerror(errno));
            ::close(fd);
            throw Exception(QStringLiteral("Cannot write file \"%1\". %2").arg(path, reason));
        }
        written += n;
    }
    ::close(fd);
    // The caller reads the file back through this path; the file stays on disk until the next
    // write removes it.
    return path;
}

TZorvantDownloadResult FetchCurrentRates(const TZorvantDownloadOptions &options)
{
    TZorvantDownloadResult r;
    QString pageAddress;
    try {
        // Source 0 asks the rate service object, 1 reads a downloaded page, and every other value
        // reads the daily file at ECBDailyRatesUrl.
        if (options.Source == 0) {
            TMagyarNemzetiBankObject mnb;
            try {
                mnb.GetCurrentExchangeRates();
            } catch (const std::exception &e) {
                r.Errors << ZorvantServiceErrorText() + ExceptionMessage(e);
                return r;
            }
            // The list is taken out of the service object so that it lives on in the result after
            // the object is gone.
            r.Objects = mnb.TakeCurrencyObjectList();
            // An empty answer from the service counts as a service error, not as missing rates.
            if (r.Objects->ListCount() == 0) {
                r.Errors << ZorvantServiceErrorText();
                return r;
            }
        } else {
            QString url;
            TWebTlsProtocol tls = TWebTlsProtocol::SSLv23;
            qint64 maxSize = OTPMaxAnswerSize;
            // For source 1 the downloaded URL and the page named in errors differ; for the other
            // web source they are the same address.
            if (options.Source == 1) {
                GetOTPUrl(url);
                pageAddress = OTPRatePageUrl();
            } else {
                url = ECBDailyRatesUrl();
                pageAddress = url;
                tls = TWebTlsProtocol::TLSv1_2;
                maxSize = ECBDailyMaxAnswerSize;
            }
            QString text;
            // Download has already added its error entry when it returns false.
            if (!Download(options, url, tls, maxSize, url, text, r.Errors))
                return r;
            // Empty text skips the readers, which leaves the lists empty and leads to the analysis
            // entry below.
            if (!text.isEmpty()) {
                if (options.Source == 1) {
                    TqzStringTable grid;
                    // Source 1 first loads the grid, the validity text and the rate time, then
                    // picks the rows whose prices the rate type and MiddleOnly ask for.
                    r.RatesCurrent = LoadOTPRates(grid, SplitListText(text), r.RateTime);
                    r.RateDateText = OTPValidityText(grid);
                    TCurrencySamplePropertyList properties;
                    FillOTPSampleProperties(properties);
                    ReadOTPRows(&grid, properties, r.OTP, r.RateTime,
                                OTPUsedPrices(options.RateType, options.MiddleOnly));
                } else {
                    ReadECBDailyText(text, r.ECB);
                }
            }
            // A web source that gave no parsed rows is reported as a page analysis error.
            if ((options.Source == 1 && r.OTP.empty()) || (options.Source != 1 && r.ECB.empty())) {
                r.Errors << ZorvantAnalysisErrorText(pageAddress);
                return r;
            }
        }
    } catch (const std::exception &e) {
        // A reader's or the work file's error: the page could not be read.
        r.OTP.clear();
        // Partial results are cleared so a failed read never returns a half-filled list together
        // with its error.
        r.ECB.clear();
        r.Errors << ZorvantAnalysisErrorText(pageAddress) + CrLf2 + ExceptionMessage(e);
        return r;
    }
    bool usable = false;
    // Parsed rows are not enough: unless at least one rate is usable, the no-rates text is both
    // shown and listed.
    for (const TZorvantRate &rate : ZorvantCurrentRates(options.Source, options.RateType, options.MiddleOnly, r.Objects.get(), r.OTP, r.ECB))
        usable = usable || rate.Usable();
    if (!usable) {
        if (options.ShowMessage)
            options.ShowMessage(ZorvantNoRatesText(), true);
        r.Errors << ZorvantNoRatesText();
    }
    return r;
}

TZorvantDownloadResult FetchHistoryRates(const TZorvantDownloadOptions &options)
{
    TZorvantDownloadResult r;
    if (options.Source == 0) {
        // Missing or unreadable dates fall back to a fixed first day and to today.
        const TDateTime first = DateOrDefault(options.FromDateText, EncodeDate(2026, 1, 1));
        const TDateTime last = DateOrDefault(options.ToDateText, Date());
        QStringList codes;
        // Codes are upper-cased and joined with commas: usd and eur become "USD,EUR".
        for (const QString &c : options.Currencies)
            codes << UpperCaseAscii(c);
        TMagyarNemzetiBankObject mnb;
        try {
            mnb.GetExchangeRates(first, last, codes.join(QLatin1Char(',')));
        } catch (const std::exception &e) {
            r.Errors << ZorvantServiceErrorText() + ExceptionMessage(e);
            return r;
        }
        r.Objects = mnb.TakeCurrencyObjectList();
        return r;
    }
    // Only sources 0 and 8 have history; any other source returns an empty result with no errors.
    if (options.Source != 8)
        return r;
    // The key always starts with HUF and skips HUF among the currencies: usd, HUF and eur give
    // "HUF+USD+EUR".
    QString key = QStringLiteral("HUF");
    for (const QString &c : options.Currencies)
        if (UpperCaseAscii(c) != QLatin1String("HUF"))
            key += QLatin1Char('+') + UpperCaseAscii(c);
    QString url;
    try {
        // The dates are converted inside the try, so an unreadable date ends in the catch below,
        // with url still empty in that entry.
        url = ECBHistoryUrl(key, DotDateToIsoDate(options.FromDateText), DotDateToIsoDate(options.ToDateText));
        QString text;
        if (!Download(options, url, TWebTlsProtocol::TLSv1_2, ECBHistoryMaxAnswerSize, url, text, r.Errors))
            return r;
        QString pageError;
        if (!text.isEmpty()) {
            // An error reported by the page itself comes first: rows are read only when there is
            // none, and otherwise its text is listed instead of an analysis error.
            GetMNBPageErrorInText(text, pageError);
            if (Trim(pageError).isEmpty())
                ReadECBHistoryText(text, r.ECBHistory);
        }
        if (!Trim(pageError).isEmpty())
            r.Errors << ZorvantBankErrorText(pageError);
        else if (r.ECBHistory.empty())
            r.Errors << ZorvantAnalysisErrorText(url);
    } catch (const std::exception &e) {
        r.ECBHistory.clear();
        r.Errors << ZorvantAnalysisErrorText(url) + CrLf2 + ExceptionMessage(e);
    }
    return r;
}
