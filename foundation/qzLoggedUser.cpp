/*
 * Defines the process-wide logged-user record with its defaults and the table from id to short
 * name, and creates and frees the one instance. InitLoggedUser leaves an existing instance in
 * place and swallows a failed allocation, which leaves LoggedUser null.
 */
#include "foundation/qzLoggedUser.h"

#include "platform/rtl/rtlProgram.h"

TqzLoggedUser *LoggedUser = nullptr;

TqzLoggedUser::TqzLoggedUser()
{
    Randomize();
    FLoggedUserName = QString();
    FLoggedUserAccessLevel = '7';
    FLockUserAppID = 0;
    fLockUserID = 0;
}

QString TqzLoggedUser::GetPrgNameByLockUserId(int iLockUserId)
{
    switch (iLockUserId) {
    case 1: return QStringLiteral("KONYV");   // bookkeeping
    case 2: return QStringLiteral("SZAMLA");  // invoicing
    case 3: return QStringLiteral("KESZLET"); // stock
    case 4: return QStringLiteral("BER");     // payroll
    case 5: return QStringLiteral("TARGYI");  // fixed assets
    case 6: return QStringLiteral("PENZTAR"); // cash desk
    default: return QString();
    }
}

void InitLoggedUser()
{
    if (LoggedUser)
        return;
    try {
        LoggedUser = new TqzLoggedUser;
    } catch (...) {
        LoggedUser = nullptr;
    }
}

void FinalizeLoggedUser()
{
    delete LoggedUser;
    // Reset so that a later InitLoggedUser builds a new instance instead of returning early.
    LoggedUser = nullptr;
}
