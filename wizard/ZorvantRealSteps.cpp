/*
 * Implements IZorvantSteps against a database and the rate download and storing functions. Each
 * step opens its own connection through TStepConnection and closes it on return. It returns a
 * result whose Errors collect the connection message or any std::exception message, with Ok
 * cleared. The host is told which progress line runs through StepLine and, for history storing,
 * also through StoreProgress. Fetch fills the TZorvantRates that the Store steps later read, so a
 * store needs the rates object of an earlier fetch. One factory uses the caller's connection
 * settings; the other uses the default Firebird settings and reloads the sources' addresses before
 * every download.
 */
#include "wizard/ZorvantRealSteps.h"

#include "database/qzDatabase.h"
#include "foundation/qzFBQuenlorServerSpecificConnectSettings.h"
#include "foundation/qzNoDbGlobals.h"
#include "foundation/qzSecretSettings.h"
#include "platform/rtl/rtlExceptions.h"
#include "rates/RateSourceAddresses.h"
#include "wizard/ZorvantDownload.h"
#include "wizard/ZorvantSources.h"
#include "wizard/ZorvantStoring.h"

namespace {

// A connection of one step, disconnected (its LOCKUSER row removed) at the end.
class TStepConnection
{
public:
    TStepConnection(const TZorvantRunChoices &choices, const TZorvantConnectSettingsFactory &settings,
                    TZorvantStepResult &result)
    {
        // A failed connect is not thrown: its message is added to the result, Ok is cleared, and
        // the caller must check Connected before using Db.
        QString error;
        fConnected = ZorvantConnect(fDb, choices.Login.Server, choices.Login.Database, choices.Login.User,
                                    choices.Login.Password, settings, error);
        if (!fConnected) {
            result.Ok = false;
            result.Errors << error;
        }
    }
    ~TStepConnection()
    {
        // Disconnect errors are swallowed, because a destructor that threw here would end the
        // program, above all while an exception is already being handled.
        try {
            if (fDb.Connected())
                fDb.SetConnected(false);
        } catch (...) {
        }
    }
    bool Connected() const { return fConnected; }
    TqzDatabase &Db() { return fDb; }

private:
    TqzDatabase fDb;
    bool fConnected = false;
};

void Failed(TZorvantStepResult &result, const std::exception &e)
{
    result.Ok = false;
    result.Errors << ExceptionMessage(e);
}

TZorvantDownloadOptions DownloadOptions(const TZorvantRunChoices &choices, IZorvantStepHost &host)
{
    TZorvantDownloadOptions o;
    o.Source = choices.Source;
    o.RateType = choices.RateType;
    o.MiddleOnly = choices.MiddleOnly;
    o.FromDateText = choices.FromDateText;
    o.ToDateText = choices.ToDateText;
    for (const TZorvantCurrencyItem &item : choices.Currencies)
        if (choices.Silent || item.Ticked)
            o.Currencies << item.Code;
    o.Proxy.Host = choices.Proxy.Server;
    o.Proxy.Port = choices.Proxy.Port;
    o.Proxy.User = choices.Proxy.User;
    o.Proxy.Password = choices.Proxy.Password;
    o.Proxy.BasicAuthentication = choices.Proxy.BasicAuthentication;
    // The lambda holds a reference to host, so the options must not outlive the host; Fetch keeps
    // them local to the call.
    o.ShowMessage = [&host](const QString &text, bool warning) { host.ShowMessage(text, warning); };
    return o;
}

void TakeDownload(TZorvantDownloadResult &downloaded, TZorvantRates &rates)
{
    // The containers are moved out, so downloaded keeps only its Errors and plain values for the
    // caller to read afterwards.
    rates.CurrencyObjects = std::move(downloaded.Objects);
    rates.OTPRates = std::move(downloaded.OTP);
    rates.ECBRates = std::move(downloaded.ECB);
    rates.ECBHistory = std::move(downloaded.ECBHistory);
    rates.RatesCurrent = downloaded.RatesCurrent;
    rates.RateTime = downloaded.RateTime;
    rates.RateDateText = downloaded.RateDateText;
}

TZorvantStoreOptions StoreOptions(const TZorvantRunChoices &choices, const QList<TZorvantRate> &current)
{
    TZorvantStoreOptions o;
    // A negative source, as an unset choice, falls back to source 0 for the code and the bank
    // name.
    const TZorvantSource &source = ZorvantSource(choices.Source < 0 ? 0 : choices.Source);
    o.SourceCode = source.Code;
    o.SourceName = source.BankName;
    o.Silent = choices.Silent;
    o.BankCode = choices.BankCode;
    o.CreateCurrencies = choices.CreateCurrencies;
    o.Cross = choices.CreateCross;
    o.Reversed = choices.CreateReversed;
    o.Shift = ZorvantDateShift(choices.DateShiftItem);
    o.Today = Date();
    // Ticks pair with rates by position, and the shorter list bounds the loop: with 5 rates and 3
    // ticks only the first three rates can be ticked.
    for (int i = 0; i < current.size() && i < choices.ReviewTicks.size(); ++i)
        if (choices.ReviewTicks[i])
            o.TickedCodes << current[i].Code;
    return o;
}

class TZorvantRealSteps : public IZorvantSteps
{
public:
    TZorvantRealSteps(TZorvantConnectSettingsFactory settings, bool programAddresses)
        : fSettings(std::move(settings)), fProgramAddresses(programAddresses)
    {
    }

    TZorvantBanksResult LoadBanks(const TZorvantRunChoices &choices, IZorvantStepHost &) override
    {
        TZorvantBanksResult r;
        // The connection is the only progress this step makes; it reports no step lines.
        TStepConnection connection(choices, fSettings, r);
        if (!connection.Connected())
            return r;
        try {
            r.Banks = ::LoadBanks(connection.Db());
        } catch (const std::exception &e) {
            Failed(r, e);
        }
        return r;
    }

    TZorvantCurrenciesResult LoadCurrencies(const TZorvantRunChoices &choices, IZorvantStepHost &host) override
    {
        TZorvantCurrenciesResult r;
        host.StepLine(StepConnectDatabase, true);
        {
            TStepConnection connection(choices, fSettings, r);
            if (connection.Connected()) {
                try {
                    r.Codes = ::LoadCurrencies(connection.Db());
                } catch (const std::exception &e) {
                    Failed(r, e);
                }
            }
        }
        host.StepLine(StepConnectDatabase, false);
        return r;
    }

    TZorvantStepResult FetchCurrentRates(const TZorvantRunChoices &choices, TZorvantRates &rates,
                                         IZorvantStepHost &host) override
    {
        return Fetch(choices, rates, host, false);
    }

    TZorvantStepResult FetchHistoryRates(const TZorvantRunChoices &choices, TZorvantRates &rates,
                                         IZorvantStepHost &host) override
    {
        TZorvantStepResult r = Fetch(choices, rates, host, true);
        r.Ok = false;
        return r;
    }

    TZorvantStepResult StoreCurrentRates(const TZorvantRunChoices &choices, TZorvantRates &rates,
                                         IZorvantStepHost &host) override
    {
        return Store(choices, rates, host, false);
    }

    TZorvantStepResult StoreHistoryRates(const TZorvantRunChoices &choices, TZorvantRates &rates,
                                         IZorvantStepHost &host) override
    {
        return Store(choices, rates, host, true);
    }

private:
    TZorvantStepResult Fetch(const TZorvantRunChoices &choices, TZorvantRates &rates, IZorvantStepHost &host,
                             bool history)
    {
        TZorvantStepResult r;
        // The rates are emptied first, so a download that fails partway leaves no rates from an
        // earlier run behind.
        rates = TZorvantRates();
        host.StepLine(StepProcess1, true);
        host.StepLine(StepProcess1, false);
        if (fProgramAddresses) {
            // The sources' addresses of the program's own ini file, read again for every download.
            try {
                // When this fails the step returns before StepProcess2 starts, with the rates
                // already empty.
                LoadRateSourceAddresses(ProgramIniFileName());
            } catch (const std::exception &e) {
                Failed(r, e);
                return r;
            }
        }
        host.StepLine(StepProcess2, true);
        const TZorvantDownloadOptions options = DownloadOptions(choices, host);
        TZorvantDownloadResult downloaded = history ? ::FetchHistoryRates(options) : ::FetchCurrentRates(options);
        host.StepLine(StepProcess2, false);
        host.StepLine(StepProcess3, true);
        TakeDownload(downloaded, rates);
        r.Errors = downloaded.Errors;
        // The step counts as successful only when the download reported no error at all.
        r.Ok = r.Errors.isEmpty();
        host.StepLine(StepProcess3, false);
        host.StepLine(StepProcess4, true);
        host.StepLine(StepProcess4, false);
        host.StepLine(StepProcess5, true);
        host.StepLine(StepProcess5, false);
        return r;
    }

    // A statement error ends the step with the database's message as its error entry,
    // after the step's own clean-up; the rows written before it stay.
    TZorvantStepResult Store(const TZorvantRunChoices &choices, TZorvantRates &rates, IZorvantStepHost &host,
                             bool history)
    {
        TZorvantStepResult r;
        host.StepLine(StepDatabase1, true);
        // The first database line spans only the connect; when the connect fails the step returns
        // at once, so StepDatabase5 is never switched off in that case.
        TStepConnection connection(choices, fSettings, r);
        host.StepLine(StepDatabase1, false);
        if (!connection.Connected())
            return r;
        const auto stepLine = [&host](int line, bool running) {
            host.StepLine(static_cast<TZorvantStepLine>(StepDatabase1 + line - 1), running);
        };
        try {
            if (history) {
                ::StoreHistoryRates(connection.Db(), StoreOptions(choices, {}), choices.Source, rates.CurrencyObjects,
                                    rates.ECBHistory, stepLine,
                                    [&host](int position, int maximum) { host.StoreProgress(position, maximum); });
            } else {
                // Current rates are picked from the downloaded objects by source, rate type and
                // the middle-rate choice; history storing passes an empty list, so it never has
                // ticked codes.
                const QList<TZorvantRate> current = ZorvantCurrentRates(
                    choices.Source, choices.RateType, choices.MiddleOnly, rates.CurrencyObjects.get(), rates.OTPRates,
                    rates.ECBRates);
                TZorvantStoreOptions options = StoreOptions(choices, current);
                // Only current storing gets the downloaded rate date; StoreOptions leaves it
                // unset.
                options.RateDateText = rates.RateDateText;
                ::StoreCurrentRates(connection.Db(), options, current, stepLine);
            }
        } catch (const std::exception &e) {
            Failed(r, e);
        }
        // Switched off after a success and after a caught failure alike, so the last database line
        // does not stay shown as running.
        host.StepLine(StepDatabase5, false);
        return r;
    }

    TZorvantConnectSettingsFactory fSettings;
    bool fProgramAddresses;
};

} // namespace

std::unique_ptr<IZorvantSteps> CreateZorvantSteps(TZorvantConnectSettingsFactory settings)
{
    // The caller's settings are used, and the sources' addresses are not reloaded from the
    // program's ini file.
    return std::make_unique<TZorvantRealSteps>(std::move(settings), false);
}

std::unique_ptr<IZorvantSteps> CreateZorvantSteps()
{
    return std::make_unique<TZorvantRealSteps>(
        []() -> std::unique_ptr<TqzDbServerSpecificConnectSettings> {
            // Each connect asks the factory again, so every step gets a fresh settings object.
            return GetQuenlorDefaultFirebirdServerSpecificConnectionSettings();
        },
        true);
}
