#pragma once
// The work the wizard's pages start: the database lists, the download and the
// storing. The form calls these and owns everything they fill; the steps keep
// no state of a run beyond what they are given.
//
// Every failure a step reports comes back as the text of one numbered error
// entry (TZorvantStepResult::Errors, in order); the form adds them with AddError
// and shows the error page. An error a step does not report (a failing storing
// statement, a raising reader or service call) leaves the step as an exception;
// the form then moves on as after the step and reports that error afterwards.

#include "platform/rtl/rtlDateTime.h"
#include "rates/CurrencyObjects.h"
#include "rates/EKB.h"
#include "rates/OrszagosTakarekPenztar.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// The database login of the run, from the start-up values (ParamServer, ParamDatabase,
// ParamUser, ParamPassword). Server may be empty (local database).
struct TZorvantLogin
{
    QString Server;
    QString Database;
    QString User;
    QString Password;
};

// The web client's proxy, from the section "Proxy Settings" of the program's own
// ini file; unset (empty server, port 0) without that section.
struct TZorvantProxy
{
    bool BasicAuthentication = false;
    QString Server;
    int Port = 0;
    QString User;
    QString Password;
};

// One currency of the history page's list (lvConnectDatabase): upper-case code and tick.
struct TZorvantCurrencyItem
{
    QString Code;
    bool Ticked = true;
};

// The run's choices as the form holds them when a step starts.
struct TZorvantRunChoices
{
    TZorvantLogin Login;
    TZorvantProxy Proxy;           // for the web client only (the central bank's service has its own transport)
    bool Silent = false;           // ParamSilent
    int SourceListItem = -1;       // item of the source list `bank` (0, 1, 2 or -1)
    int Source = -1;               // its source number (0 central bank, 1 OTP, 8 ECB; -1 none)
    int RateType = -1;             // item of `tipus` (OTP: 0 transfer, 1 cash, 2 cheque)
    bool MiddleOnly = false;       // cbOnlyMiddleExchangeRate
    bool History = false;          // cbQueryExchangeHistory
    bool CreateCurrencies = false; // cbCreateNonExistsCurrencies
    bool CreateReversed = false;   // cbCreateReversedExchanges
    bool CreateCross = false;      // cbCreateCrossExchanges
    int DateShiftItem = 2;         // item of `datum`: 0 gives -2 days ... 4 gives +2 (other: 0)
    QString BankText;              // text of the chosen `banks` item ("MNB   - Magyar Nemzeti Bank")
    QString BankCode;              // its first five characters, trimmed; in a silent run without
                                   // a chosen item the source's own code
    QString FromDateText;          // meFromDate, as typed ("2026.01.01")
    QString ToDateText;            // meToDate
    QList<TZorvantCurrencyItem> Currencies; // the history page's list, in order
    // The review list's ticks of a current-rate run, one per row; the rows are the
    // downloaded rates in download order (CurrencyObjects for the central bank,
    // OTPRates or ECBRates otherwise). Empty in history runs.
    QList<bool> ReviewTicks;
};

// The rates of a run, owned by the form. The download fills them, the review page
// shows them, the storing step reads them.
struct TZorvantRates
{
    // Central bank: the rate objects (current or history). The storing step of an
    // ECB history run sets it to the list it builds from ECBHistory.
    std::unique_ptr<TCurrencyObjectList> CurrencyObjects;
    TOTPCurrencyRecordList OTPRates;               // OTP current download
    TEKBCurrencyRecordList ECBRates;               // ECB current download
    TEKBCurrencyHistoryRecordList ECBHistory;      // ECB history download
    bool RatesCurrent = true;                      // false makes the review page warn
    TDateTime RateTime = 0;                        // OTP's rate time; 0 when the source gives none
    QString RateDateText;                          // OTP's validity as the table gives it (error texts)
};

struct TZorvantStepResult
{
    bool Ok = true;      // false when a failure was reported (Errors not empty) or, for a history fetch, always
    QStringList Errors;  // texts of the numbered error entries, in order
};

struct TZorvantBanksResult : TZorvantStepResult
{
    QStringList Banks;   // items of `banks`: code padded to 5, " - ", name (VHELY order)
};

struct TZorvantCurrenciesResult : TZorvantStepResult
{
    QStringList Codes;   // upper-case 3-letter codes of DEVIZA without HUF, each listed ticked
};

// The step lines of the pages: the history page's one line, the download page's five,
// the storing page's five.
enum TZorvantStepLine : int {
    StepConnectDatabase = 0,
    StepProcess1 = 1, StepProcess2, StepProcess3, StepProcess4, StepProcess5,
    StepDatabase1 = 6, StepDatabase2, StepDatabase3, StepDatabase4, StepDatabase5,
};

// What the form offers a running step.
class IZorvantStepHost
{
public:
    virtual ~IZorvantStepHost() = default;
    // Marks a step line running (image 0, bold) or done (image 1) and lets the event loop run.
    virtual void StepLine(TZorvantStepLine line, bool running) = 0;
    // A message box with an OK button: the warning icon or the error icon
    // (the no-rates warning, the missing TLS library).
    virtual void ShowMessage(const QString &text, bool warning) = 0;
    // The storing page's progress bar: shown with the range 0 to `maximum`, at `position`.
    virtual void StoreProgress(int position, int maximum)
    {
        (void)position;
        (void)maximum;
    }
};

class IZorvantSteps
{
public:
    virtual ~IZorvantSteps() = default;

    // The bank codes of VHELY for the `banks` list (form creation).
    virtual TZorvantBanksResult LoadBanks(const TZorvantRunChoices &choices, IZorvantStepHost &host) = 0;
    // The currencies of DEVIZA for the history page; marks StepConnectDatabase.
    virtual TZorvantCurrenciesResult LoadCurrencies(const TZorvantRunChoices &choices, IZorvantStepHost &host) = 0;
    // Today's rates of the chosen source into rates (cleared first); marks StepProcess1..5.
    virtual TZorvantStepResult FetchCurrentRates(const TZorvantRunChoices &choices, TZorvantRates &rates,
                                                 IZorvantStepHost &host) = 0;
    // The period's rates of the ticked currencies (all of them in a silent run);
    // marks StepProcess1..5; Ok is always false.
    virtual TZorvantStepResult FetchHistoryRates(const TZorvantRunChoices &choices, TZorvantRates &rates,
                                                 IZorvantStepHost &host) = 0;
    // Stores a current-rate download; marks StepDatabase1..5. Statement errors raise.
    virtual TZorvantStepResult StoreCurrentRates(const TZorvantRunChoices &choices, TZorvantRates &rates,
                                                 IZorvantStepHost &host) = 0;
    // Stores a history download; marks StepDatabase1..5 and shows its progress. Statement errors raise.
    virtual TZorvantStepResult StoreHistoryRates(const TZorvantRunChoices &choices, TZorvantRates &rates,
                                                 IZorvantStepHost &host) = 0;
};

// The program's real steps (database, web and service).
std::unique_ptr<IZorvantSteps> CreateZorvantSteps();
