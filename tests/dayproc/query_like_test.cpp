#include "query_like.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QByteArray>
#include <QList>
#include <random>

namespace tv {
namespace {

// A call's outcome as text: its value, NULL, or the error's message.
QByteArray outcome(sqlite3* db, const char* sql, const QList<QByteArray>& texts) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        return QByteArray("prepare: ") + sqlite3_errmsg(db);
    for (int i = 0; i < texts.size(); ++i) {
        if (texts[i].isNull())
            sqlite3_bind_null(st, i + 1);
        else if (texts[i].startsWith("blob:"))
            sqlite3_bind_blob(st, i + 1, texts[i].constData() + 5, int(texts[i].size() - 5),
                              SQLITE_TRANSIENT);
        else
            sqlite3_bind_text(st, i + 1, texts[i].constData(), int(texts[i].size()),
                              SQLITE_TRANSIENT);
    }
    QByteArray out;
    if (sqlite3_step(st) == SQLITE_ROW)
        out = sqlite3_column_type(st, 0) == SQLITE_NULL
                  ? QByteArray("NULL")
                  : QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    else
        out = QByteArray("error: ") + sqlite3_errmsg(db);
    sqlite3_finalize(st);
    return out;
}

// SQLite's own LIKE (case-sensitive, as the program's connections have it) and GLOB on one
// connection, the bounded ones on another.
class QueryLikeTest : public ::testing::Test {
  protected:
    QueryLikeTest() {
        sqlite3_open(":memory:", &own);
        sqlite3_open(":memory:", &bounded);
        sqlite3_exec(own, "PRAGMA case_sensitive_like = ON", nullptr, nullptr, nullptr);
        EXPECT_TRUE(registerBoundedLike(bounded, &QueryLikeTest::check, this));
    }
    ~QueryLikeTest() override {
        sqlite3_close(own);
        sqlite3_close(bounded);
    }
    static int check(void* self) {
        auto* t = static_cast<QueryLikeTest*>(self);
        ++t->checks;
        return t->stop ? 1 : 0;
    }
    void expectSame(const char* sql, const QList<QByteArray>& texts) {
        const QByteArray expected = outcome(own, sql, texts);
        const QByteArray actual = outcome(bounded, sql, texts);
        if (expected != actual) {
            QByteArray args;
            for (const QByteArray& t : texts) args += (t.isNull() ? "NULL" : t.toHex()) + ' ';
            ADD_FAILURE() << sql << " with " << args.constData() << ": SQLite gives "
                          << expected.constData() << ", the bounded one " << actual.constData();
            ++mismatches;
        }
    }

    sqlite3* own = nullptr;
    sqlite3* bounded = nullptr;
    int checks = 0;
    bool stop = false;
    int mismatches = 0;
};

TEST_F(QueryLikeTest, GivesSQLitesOwnResults) {
    struct Case {
        const char* pattern;
        const char* text;
        const char* escape;  // none when null
    } cases[] = {
        {"ab%", "abc", nullptr},
        {"AB%", "abc", nullptr},  // case counts
        {"a_c",
         "a\xc3\xa9"
         "c",
         nullptr},  // '_' takes a whole character
        {"%a%b%", "xxaxxbxx", nullptr},
        {"%", "", nullptr},
        {"_", "", nullptr},
        {"a\\%", "a%", "\\"},
        {"a\\%", "ab", "\\"},
        {"a\\", "a", "\\"},
        {"a\\_b", "a_b", "\\"},
        {"a\\_b", "axb", "\\"},
        {"a%%b", "a%b", "%"},
        {"a__b", "a_b", "_"},
        {"a%", "abc", "ab"},
        {"a%", "abc", ""},
        {"x%", "x", nullptr},
        {"\xc3\xa9%", "\xc3\xa9t\xc3\xa9", nullptr},
    };
    for (const Case& c : cases) {
        if (c.escape)
            expectSame("SELECT like(?1, ?2, ?3)", {c.pattern, c.text, c.escape});
        else
            expectSame("SELECT like(?1, ?2)", {c.pattern, c.text});
    }
    const char* globs[][2] = {
        {"a*c", "abbc"}, {"a?c", "abc"}, {"[a-c]x", "bx"}, {"[^a-c]x", "bx"}, {"[]]", "]"},
        {"[a-]", "-"},   {"[-a]", "-"},  {"[", "["},       {"a[b", "ab"},     {"*[", "x["},
        {"[^]]", "a"},   {"A*", "abc"},  {"*", ""},        {"[z-a]", "m"},    {"*[ab]", "xb"},
    };
    for (const auto& g : globs) expectSame("SELECT glob(?1, ?2)", {g[0], g[1]});
    // NULL gives NULL; a BLOB never matches, whatever else is NULL.
    const QByteArray null;
    expectSame("SELECT like(?1, ?2)", {null, "a"});
    expectSame("SELECT like(?1, ?2)", {"a", null});
    expectSame("SELECT like(?1, ?2, ?3)", {"a", "a", null});
    expectSame("SELECT like(?1, ?2)", {"blob:a", "a"});
    expectSame("SELECT like(?1, ?2)", {"a", "blob:a"});
    expectSame("SELECT glob(?1, ?2)", {"blob:a", null});
    // Past the pattern-length limit.
    sqlite3_limit(own, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, 10);
    sqlite3_limit(bounded, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, 10);
    expectSame("SELECT like(?1, ?2)", {"%%%%%%%%%%%", "a"});
    expectSame("SELECT glob(?1, ?2)", {"**********", "a"});
}

// Patterns and texts drawn from the characters that mean something to either function, a
// character of two bytes and bytes that are not UTF-8.
TEST_F(QueryLikeTest, GivesSQLitesOwnResultsForDrawnPatterns) {
    const QList<QByteArray> pieces = {"a",  "b",        "%",    "_",    "[",
                                      "]",  "^",        "-",    "*",    "?",
                                      "\\", "\xc3\xa9", "\x80", "\xc3", "\xe2\x82\xac"};
    const QList<QByteArray> escapes = {"\\", "%", "_", "a", "\xc3\xa9", "["};
    std::mt19937 random(20240611);
    auto draw = [&](int most) {
        QByteArray out;
        for (int n = int(random() % (most + 1)); n > 0; --n)
            out += pieces[random() % pieces.size()];
        return out;
    };
    for (int i = 0; i < 20000 && mismatches < 10; ++i) {
        const QByteArray pattern = draw(7);
        const QByteArray text = i % 2 ? draw(7) : QByteArray(pattern).replace('%', "ab");
        expectSame("SELECT like(?1, ?2)", {pattern, text});
        expectSame("SELECT like(?1, ?2, ?3)", {pattern, text, escapes[random() % escapes.size()]});
        expectSame("SELECT glob(?1, ?2)", {pattern, text});
    }
}

// One call that works long: the check is asked inside it, and ends it.
TEST_F(QueryLikeTest, ALongCallAsksTheCheckAndStopsWhenItSays) {
    const QByteArray text(20000, 'a');
    const QByteArray pattern = "%" + QByteArray(2000, 'a') + "b";
    const char* sql = "SELECT like(?1, ?2), glob(?3, ?2)";
    QByteArray globPattern = pattern;
    globPattern.replace('%', '*');
    EXPECT_EQ(outcome(bounded, sql, {pattern, text, globPattern}), "0");
    EXPECT_GT(checks, 100);
    checks = 0;
    stop = true;
    EXPECT_EQ(outcome(bounded, sql, {pattern, text, globPattern}), "error: interrupted");
    EXPECT_EQ(checks, 1);
    stop = false;
    EXPECT_EQ(outcome(bounded, "SELECT 'ab' LIKE 'a%', 'ab' GLOB '?b'", {}), "1");
}

}  // namespace
}  // namespace tv
