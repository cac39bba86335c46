/*
 * Checks the global logged-user object and its helpers. InitLoggedUser creates the global only
 * when none exists, FinalizeLoggedUser clears it, and a new user starts with no name, access level
 * '7' and lock id 0. Creating a user reseeds the shared random generator. Lock-user ids 1 to 6
 * each name a different program, and other ids name none.
 */
#include "foundation/qzLoggedUser.h"

#include "platform/rtl/rtlProgram.h"
#include "tests/support/zvQtPrinters.h"

#include <QSet>
#include <gtest/gtest.h>

TEST(LoggedUser, DefaultsAfterStartUp)
{
    InitLoggedUser();
    ASSERT_NE(LoggedUser, nullptr);
    TqzLoggedUser *first = LoggedUser;
    InitLoggedUser();  // never replaced
    EXPECT_EQ(LoggedUser, first);
    EXPECT_EQ(LoggedUser->LoggedUserName(), QString());
    EXPECT_EQ(LoggedUser->LoggedUserAccessLevel(), '7');
    EXPECT_EQ(LoggedUser->LockUserAppID(), 0);
    LoggedUser->SetLockUserAppID(3);
    EXPECT_EQ(LoggedUser->LockUserAppID(), 3);
    FinalizeLoggedUser();
    EXPECT_EQ(LoggedUser, nullptr);
}

TEST(LoggedUser, CreationSeedsTheRandomGenerator)
{
    // Seeding with 42 and drawing once gives a known value. After reseeding, building a user
    // changes the generator's state, so the next draw differs.
    RandomGenerator().seed(42);
    const auto fixed = RandomGenerator()();
    RandomGenerator().seed(42);
    TqzLoggedUser user;
    EXPECT_NE(RandomGenerator()(), fixed);
}

TEST(LoggedUser, ProgramNames)
{
    QSet<QString> names;
    // Zero, negative and out-of-range ids all give an empty name.
    for (int id : {0, 7, -1, 100})
        EXPECT_EQ(TqzLoggedUser::GetPrgNameByLockUserId(id), QString()) << id;
    for (int id = 1; id <= 6; ++id) {
        const QString name = TqzLoggedUser::GetPrgNameByLockUserId(id);
        EXPECT_FALSE(name.isEmpty()) << id;
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 6);
}
