#pragma once
// The process-wide record of the user logged in to the business system. Nothing
// in this program logs in, so the record keeps its defaults.

#include <QString>

class TqzLoggedUser
{
public:
    // Seeds the process random generator, then sets the defaults: no name,
    // access level '7', application id 0.
    TqzLoggedUser();

    const QString &LoggedUserName() const { return FLoggedUserName; }
    void SetLoggedUserName(const QString &value) { FLoggedUserName = value; }
    char LoggedUserAccessLevel() const { return FLoggedUserAccessLevel; }
    void SetLoggedUserAccessLevel(char value) { FLoggedUserAccessLevel = value; }
    qint16 LockUserAppID() const { return GetLockUserAppID(); }
    void SetLockUserAppID(qint16 value) { FLockUserAppID = value; }

    // Short name of the business system's application 1..6; '' for other ids.
    static QString GetPrgNameByLockUserId(int iLockUserId);

private:
    qint16 GetLockUserAppID() const { return FLockUserAppID; }

    QString FLoggedUserName;
    char FLoggedUserAccessLevel;
    qint16 FLockUserAppID;
    [[maybe_unused]] qint32 fLockUserID;
};

// The one instance, made by InitLoggedUser (nullptr when that failed) and freed
// by FinalizeLoggedUser.
extern TqzLoggedUser *LoggedUser;
void InitLoggedUser();
void FinalizeLoggedUser();
