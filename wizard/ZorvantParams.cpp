/*
 * Turns the command line into start-up values and copies them into the process-wide Param globals.
 * ReadStartupParams only reads, ApplyStartupParams copies every field but DatabaseSwitch into the
 * globals, and ClearStartupParams writes a default-constructed set back through the same path. The
 * two converters turn the /b and /ct texts into numbers and fall back to 0 for anything they do
 * not know.
 */
#include "wizard/ZorvantParams.h"

#include "foundation/qzSecretSettings.h"
#include "foundation/w32Utils.h"
#include "platform/rtl/rtlProgram.h"
#include "platform/rtl/rtlStrings.h"

QString ParamServer;
QString ParamDatabase;
QString ParamUser;
QString ParamPassword;
bool ParamSilent = false;
bool ParamCreateCurrency = false;
bool ParamMiddle = false;
int ParamBank = 0;
int ParamRateType = 0;
bool ParamCross = false;
bool ParamCrossEnabled = false;
bool ParamReversed = false;
bool ParamHistory = false;

QString StartupDefaultPassword()
{
    return ReadSecretSetting(StartupDefaultPasswordKey, QStringLiteral("vintorap"));
}

int StartupBankOfCode(const QString &code)
{
    // The array position is the source number, so inserting or reordering codes changes the number
    // an existing /b value gives.
    static const char *const codes[] = {"MNB", "OTP", "BB", "CITI", "KHB", "MKB"};
    // The match ignores ASCII case: "otp" becomes "OTP" and gives 1, while an unknown code such as
    // "XYZ" falls through to 0.
    const QString upper = UpperCaseAscii(code);
    for (int i = 0; i < int(sizeof codes / sizeof codes[0]); ++i)
        if (upper == QLatin1String(codes[i]))
            return i;
    return 0;
}

int StartupRateTypeOfText(const QString &text)
{
    // Only a single digit from 0 to 3 is taken: "2" gives 2, while "12", " 2" and "4" give 0.
    if (text.size() == 1 && text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('3'))
        return text[0].unicode() - '0';
    return 0;
}

TStartupParams ReadStartupParams()
{
    TStartupParams p;
    // Without a /d argument every field keeps its default, including DatabaseSwitch false.
    if (ParamCount() < 1 || FindParamByPrefix(QStringLiteral("/d")) == 0)
        return p;
    p.DatabaseSwitch = true;
    p.Server = GetParamValueByPrefix(QStringLiteral("/server"));
    p.Database = GetParamValueByPrefix(QStringLiteral("/d"));
    p.User = GetParamValueByPrefix(QStringLiteral("/u"));
    p.Password = GetParamValueByPrefix(QStringLiteral("/p"));
    p.Silent = ParamExists(QStringLiteral("/silent"));
    if (p.User.isEmpty())
        p.User = QLatin1String(StartupDefaultUser);
    if (p.Password.isEmpty())
        p.Password = StartupDefaultPassword();
    // The silent-only switches are read only here; in an interactive run /cross, /middle and the
    // others are ignored.
    if (p.Silent) {
        p.CreateCurrency = ParamExists(QStringLiteral("/createcurrency"));
        p.Middle = ParamExists(QStringLiteral("/middle"));
        p.Bank = StartupBankOfCode(GetParamValueByPrefix(QStringLiteral("/b")));
        p.RateType = StartupRateTypeOfText(GetParamValueByPrefix(QStringLiteral("/ct")));
        p.Cross = ParamExists(QStringLiteral("/cross"));
        p.CrossEnabled = p.Cross;
        p.Reversed = ParamExists(QStringLiteral("/reversed"));
        p.History = ParamExists(QStringLiteral("/history"));
    } else {
        // An interactive run gets -1 here instead of the 0 that an unmatched or missing /b or /ct
        // gives.
        p.Bank = -1;
        p.RateType = -1;
        p.CrossEnabled = ParamExists(QStringLiteral("/crossenabled"));
    }
    return p;
}

void ApplyStartupParams(const TStartupParams &params)
{
    ParamServer = params.Server;
    ParamDatabase = params.Database;
    ParamUser = params.User;
    ParamPassword = params.Password;
    ParamSilent = params.Silent;
    ParamCreateCurrency = params.CreateCurrency;
    ParamMiddle = params.Middle;
    ParamBank = params.Bank;
    ParamRateType = params.RateType;
    ParamCross = params.Cross;
    ParamCrossEnabled = params.CrossEnabled;
    ParamReversed = params.Reversed;
    ParamHistory = params.History;
}

void ClearStartupParams()
{
    // This resets Bank and RateType to 0, not to the -1 an interactive read gives.
    ApplyStartupParams(TStartupParams());
}
