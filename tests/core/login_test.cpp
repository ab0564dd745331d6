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

// Ids and passwords that hold a character no key types into the login box are refused, naming
// the character and where it is; the rest of the text is taken as it stands.
TEST(LoginRefusal, NamesTheCharacterNoKeyTypes) {
    const struct {
        QString text;
        const char* refusal;  // nullptr: taken
    } cases[] = {
        {"ALICE", nullptr},
        {"J\u00dcRGEN \u0928\u092e\U0001F600", nullptr},  // letters of any script, a whole pair
        {QString("A") + QChar(0) + "B", "control character (U+0000 at position 2)"},
        {"A\tB", "control character (U+0009 at position 2)"},
        {"A\x7f", "control character (U+007F at position 2)"},
        {"RE\u202EVERSED", "reorders the text shown (U+202E at position 3)"},
        {"\u2067X", "reorders the text shown (U+2067 at position 1)"},
        {"X\u200F", "reorders the text shown (U+200F at position 2)"},
        {"X\u061C", "reorders the text shown (U+061C at position 2)"},
        {QString("X") + QChar(0xD83D), "half of a character (U+D83D at position 2)"},
        {QString(QChar(0xDE00)) + "X", "half of a character (U+DE00 at position 1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const auto id = LoginIdRefusal(c.text);
        const auto password = LoginPasswordRefusal(c.text);
        ASSERT_EQ(id.has_value(), c.refusal != nullptr);
        ASSERT_EQ(password.has_value(), c.refusal != nullptr);
        if (!c.refusal) continue;
        EXPECT_TRUE(id->startsWith("The user id holds ") && id->contains(c.refusal))
            << id->toStdString();
        EXPECT_TRUE(password->startsWith("The password holds ") && password->contains(c.refusal))
            << password->toStdString();
    }
}

}  // namespace
}  // namespace tv
