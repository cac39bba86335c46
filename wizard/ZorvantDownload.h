#pragma once
// The wizard's download step: today's rates or a period's rates of the chosen
// source, through the central bank's service or the web client and the source's
// reader. Every failure, an exception of the service, the web client or a reader
// included, comes back as the text of an error entry.

#include "platform/net/netWebClient.h"
#include "platform/rtl/rtlDateTime.h"
#include "rates/CurrencyObjects.h"
#include "rates/EKB.h"
#include "rates/OrszagosTakarekPenztar.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// The error texts of the step.
QString ZorvantOpenErrorText(const QString &address, const QString &message);
QString ZorvantAnalysisErrorText(const QString &pageAddress);
QString ZorvantNoRatesText();
QString ZorvantServiceErrorText();
QString ZorvantBankErrorText(const QString &pageText);

// "2026.03.01." -> "2026-03-01"; raises EConvertError on an invalid date.
QString DotDateToIsoDate(const QString &text);

// The work file "zorvant.tmp" in the private work folder: the old one removed and
// the body written to a new one, created exclusively and never through a link.
// Returns its path.
QString WriteZorvantWorkFile(const QByteArray &body);

// What a download is told of the run.
struct TZorvantDownloadOptions
{
    int Source = 0;               // 0 central bank, 1 OTP, 8 ECB
    int RateType = 0;             // OTP: 0 transfer, 1 cash, 2 cheque
    bool MiddleOnly = false;
    QString FromDateText;         // history period, "yyyy.MM.dd"
    QString ToDateText;
    QStringList Currencies;       // history: the codes asked for
    TWebProxySettings Proxy;      // the web client's proxy (not the service's)
    int TimeoutMs = TWebClient::DefaultTimeoutMs;
    // A warning box (no rates) or error box (no TLS library) with an OK button.
    std::function<void(const QString &text, bool warning)> ShowMessage;
};

// What a download gives.
struct TZorvantDownloadResult
{
    QStringList Errors;
    std::unique_ptr<TCurrencyObjectList> Objects;  // central bank
    TOTPCurrencyRecordList OTP;
    TEKBCurrencyRecordList ECB;
    TEKBCurrencyHistoryRecordList ECBHistory;
    bool RatesCurrent = true;
    TDateTime RateTime = 0;
    QString RateDateText;  // OTP: the validity found in the table, named when its rates cannot be dated
};

TZorvantDownloadResult FetchCurrentRates(const TZorvantDownloadOptions &options);
TZorvantDownloadResult FetchHistoryRates(const TZorvantDownloadOptions &options);
