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

// Passwords that hold a character no key types into the login box are refused, naming the
// character and where it is; the rest of the text is taken as it stands.
TEST(LoginRefusal, NamesThePasswordCharacterNoKeyTypes) {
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
        const auto password = LoginPasswordRefusal(c.text);
        ASSERT_EQ(password.has_value(), c.refusal != nullptr);
        if (!c.refusal) continue;
        EXPECT_TRUE(password->startsWith("The password holds ") && password->contains(c.refusal))
            << password->toStdString();
    }
}

// An operator id is ASCII letters, digits, '_', '-' and '.': any other character is refused by
// its code point and position, so that no two spellings upper-case to one id.
TEST(LoginRefusal, AnIdHoldsOnlyAsciiLettersDigitsAndThreeMarks) {
    const struct {
        QString text;
        const char* refusal;  // nullptr: taken
    } cases[] = {
        {"ADMIN", nullptr},
        {"a.b-c_0129", nullptr},
        {"", nullptr},                           // an empty id is the caller's to refuse
        {"ADM\u0130N", "U+0130 at position 4"},  // dotted capital I
        {"adm\u0131n", "U+0131 at position 4"},  // dotless i: upper-cases to ADMIN
        {"\uFF21\uFF24\uFF2D\uFF29\uFF2E", "U+FF21 at position 1"},  // full-width
        {"ADMIN\u212A", "U+212A at position 6"},  // the Kelvin sign, lower-cased a k
        {"J\u00dcRGEN", "U+00DC at position 2"},
        {"A B", "U+0020 at position 2"},
        {"A\tB", "U+0009 at position 2"},
        {QString("A") + QChar(0) + "B", "U+0000 at position 2"},
        {"RE\u202EVERSED", "U+202E at position 3"},
        {"X\U0001F600", "U+1F600 at position 2"},  // a whole pair, named as one character
        {QString("X") + QChar(0xD83D), "U+D83D at position 2"},
        {"A+B", "U+002B at position 2"},
        {"A'B", "U+0027 at position 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const auto id = LoginIdRefusal(c.text);
        ASSERT_EQ(id.has_value(), c.refusal != nullptr);
        if (!c.refusal) continue;
        EXPECT_TRUE(id->startsWith("The user id holds ") && id->contains(c.refusal))
            << id->toStdString();
    }
}

// Neither a typed id of another spelling nor a stored one (made outside the system) is reached
// through upper-casing: the login finds no such id, and its time is that of an unknown one.
TEST(CheckLogin, AnIdOfAnotherSpellingIsNotFound) {
    testing::TempInstall install;  // operator TESTER / secret
    Database& db = install.db();
    db.exec("INSERT INTO SYSADM.USERFILE (USERID, PASSWRD) VALUES ('ADMIN', ?)",
            {HashPassword("inside")});
    db.exec("INSERT INTO SYSADM.USERFILE (USERID, PASSWRD) VALUES (?, ?)",
            {QString("adm\u0131n"), HashPassword("outside")});
    db.exec("INSERT INTO SYSADM.USERFILE (USERID, PASSWRD) VALUES (?, ?)",
            {QString("J\u00dcRGEN"), HashPassword("old")});
    const struct {
        QString user;
        const char* password;
        bool ok;
    } cases[] = {
        {"ADMIN", "INSIDE", true},
        {"ADMIN", "OUTSIDE", false},  // the dotless row upper-cases to ADMIN, yet is not it
        {"ADM\u0130N", "INSIDE", false},
        {"\uFF21\uFF24\uFF2D\uFF29\uFF2E", "INSIDE", false},
        {"ADM\u0131N", "OUTSIDE", false},
        {"J\u00dcRGEN", "OLD", false},
    };
    for (const auto& c : cases) {
        QStringList checkedHashes;
        const bool ok =
            CheckLogin(db, c.user, c.password, [&](const QString& stored, const QString& typed) {
                checkedHashes << stored;
                return PasswordMatches(stored, typed);
            });
        EXPECT_EQ(ok, c.ok) << c.user.toStdString();
        if (!c.ok) {
            EXPECT_EQ(checkedHashes.size(), 1) << c.user.toStdString();
        }
    }
    EXPECT_EQ(StoredOperatorIds(db, "ADMIN"), QStringList{"ADMIN"});
    EXPECT_EQ(StoredOperatorIds(db, "J\u00dcRGEN"), QStringList());
}

}  // namespace
}  // namespace tv
