#pragma once
// The start-up values of the wizard: filled from the command line before the
// wizard exists and only read afterwards. Before the start-up touches them they
// are empty, false or 0.
//
// Switches begin with "/". Value switches (/server, /d, /u, /p, /b, /ct) match
// an argument by an ASCII case-insensitive prefix and take the rest of it as the
// value ("/dC:\firm\data.fdb"); flags (/silent, /createcurrency, /middle,
// /cross, /crossenabled, /reversed, /history) must equal a whole argument. The
// first matching argument counts. Nothing is read without an argument beginning
// with "/d".

#include <QString>

extern QString ParamServer;
extern QString ParamDatabase;
extern QString ParamUser;
extern QString ParamPassword;
extern bool ParamSilent;
extern bool ParamCreateCurrency;
extern bool ParamMiddle;
extern int ParamBank;
extern int ParamRateType;
extern bool ParamCross;
extern bool ParamCrossEnabled;
extern bool ParamReversed;
extern bool ParamHistory;

// The values one command line gives.
struct TStartupParams
{
    bool DatabaseSwitch = false; // an argument begins with "/d": the values below were read
    QString Server;
    QString Database;
    QString User;
    QString Password;
    bool Silent = false;
    bool CreateCurrency = false;
    bool Middle = false;
    int Bank = 0;
    int RateType = 0;
    bool Cross = false;
    bool CrossEnabled = false;
    bool Reversed = false;
    bool History = false;
};

// The setting of the program's own ini file that holds the password used when
// /p is missing or empty ([CredentialCipher] StartupDefaultPassword, secret;
// built-in "vintorap"). The connect hooks replace it with the stored credentials,
// so it never reaches a server.
inline constexpr const char *StartupDefaultPasswordKey = "StartupDefaultPassword";
QString StartupDefaultPassword();
// The user when /u is missing or empty.
inline constexpr const char *StartupDefaultUser = "SYSDBA";

// The source number of a /b code (upper-cased first): "MNB" 0, "OTP" 1, "BB" 2,
// "CITI" 3, "KHB" 4, "MKB" 5; any other text (also "EKB" and the empty text) 0.
int StartupBankOfCode(const QString &code);
// The rate type of a /ct value: 0..3 for "0".."3", anything else 0.
int StartupRateTypeOfText(const QString &text);

// Reads the captured command line (platform/rtl) with the switch helpers.
TStartupParams ReadStartupParams();
// Writes the values into the process-wide start-up values.
void ApplyStartupParams(const TStartupParams &params);
// Back to the state before the start-up (the finalization clears the texts).
void ClearStartupParams();
