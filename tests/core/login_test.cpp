#include "login.h"

#include <gtest/gtest.h>

#include "database.h"
#include "password.h"
#include "temp_install.h"

namespace tv {
namespace {

TEST(CheckLogin, MatchesUserAndPasswordWithoutLetterCaseAndSafely) {
    testing::TempInstall install;  // operator TESTER / secret
    Database& db = install.db();
    db.exec("INSERT INTO SYSADM.USERFILE (USERID, PASSWRD) VALUES ('tester', ?)",
            {HashPassword("other")});
    struct Case {
        const char* user;
        const char* password;
        bool ok;
    } cases[] = {
        {"TESTER", "SECRET", true},
        {"TESTER", "secret", true},   // the password compares without letter case
        {"tester", "SECRET", false},  // the typed id is taken as typed
        {"TESTER", "OTHER", true},    // the stored id compares upper-cased: both rows count
        {"TESTER", "wrong", false},
        {"", "", false},
        {"TESTER' OR '1'='1", "x' OR '1'='1", false},
    };
    for (const auto& c : cases) EXPECT_EQ(CheckLogin(db, c.user, c.password), c.ok) << c.user;
}

// A wrong id costs one hash of the same cost as a wrong password, so that the time a login takes
// does not tell which ids exist.
TEST(CheckLogin, UnknownIdIsCheckedAgainstAHashAsAKnownOneIs) {
    testing::TempInstall install;  // operator TESTER / secret
    const QString cost = HashPassword("x").section('$', 0, 1);
    struct Case {
        const char* user;
        const char* password;
    } cases[] = {{"TESTER", "wrong"}, {"NOBODY", "wrong"}, {"NOBODY", "secret"}};
    for (const auto& c : cases) {
        QStringList checkedHashes;
        const bool ok = CheckLogin(install.db(), c.user, c.password,
                                   [&](const QString& stored, const QString& typed) {
                                       checkedHashes << stored;
                                       return PasswordMatches(stored, typed);
                                   });
        EXPECT_FALSE(ok) << c.user;
        ASSERT_EQ(checkedHashes.size(), 1) << c.user;
        EXPECT_EQ(checkedHashes[0].section('$', 0, 1), cost) << c.user;
    }
}

}  // namespace
}  // namespace tv
