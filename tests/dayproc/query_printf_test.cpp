#include "bounded_printf.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QByteArray>
#include <QString>

#include "query_builder.h"

namespace tv {
namespace {

// A value as a statement gives it: its type and bytes, or the error code.
struct Outcome {
    int type = 0;
    QByteArray bytes;
    int error = SQLITE_OK;
    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    if (o.error != SQLITE_OK) return out << "error " << sqlite3_errstr(o.error);
    return out << "type " << o.type << " " << o.bytes.left(80).toHex().constData()
               << (o.bytes.size() > 80 ? "..." : "") << " (" << o.bytes.size() << " bytes)";
}

Outcome evaluate(sqlite3* db, const QString& expression) {
    const QByteArray sql = ("SELECT " + expression).toUtf8();
    sqlite3_stmt* st = nullptr;
    Outcome out;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
        out.error = sqlite3_errcode(db);
        return out;
    }
    if (sqlite3_step(st) == SQLITE_ROW) {
        out.type = sqlite3_column_type(st, 0);
        const void* blob = sqlite3_column_blob(st, 0);
        out.bytes = QByteArray(static_cast<const char*>(blob), sqlite3_column_bytes(st, 0));
    } else {
        out.error = sqlite3_errcode(db);
    }
    sqlite3_finalize(st);
    return out;
}

// SQLite's own printf on one connection, the bounded one on another with the query builder's
// length limit.
class QueryPrintfTest : public ::testing::Test {
  protected:
    QueryPrintfTest() {
        sqlite3_open(":memory:", &own);
        sqlite3_open(":memory:", &bounded);
        sqlite3_limit(bounded, SQLITE_LIMIT_LENGTH, int(kQueryValueBytes));
        EXPECT_TRUE(registerBoundedPrintf(bounded));
    }
    ~QueryPrintfTest() override {
        sqlite3_close(own);
        sqlite3_close(bounded);
    }
    sqlite3* own = nullptr;
    sqlite3* bounded = nullptr;
};

TEST_F(QueryPrintfTest, WithinTheLimitGivesWhatSQLitesPrintfGives) {
    const char* calls[] = {
        "('%d|%i|%u', 42, -7, -1)",
        "('%s', 'text')",
        "('%f|%.2f|%.0f|%.3f', 3.14159, 2.005, 2.5, 12)",
        "('[%5s][%-5s][%05d][%+d][% d][%5.1f]', 'ab', 'ab', 42, 42, 42, -2.25)",
        "('%q|%Q|%w', 'it''s', 'it''s', 'a\"b')",
        "('%c%c|%.3c|%!5c|', 'xyz', 'é', 'é', 'x')",
        "('100%% %s, %5%', 'done')",
        "('%s and %s and %d', 'one', 2, 3.7)",
        // NULL arguments, too few and too many.
        "('%s|%d|%f|%q|%Q|%w', NULL, NULL, NULL, NULL, NULL, NULL)",
        "('%s %s %d', 'only')",
        "('%d %s')",
        "('%s', 1, 2, 3)",
        // Widths and precisions from the arguments, a negative width justifying left.
        "('%*d|%-*d|%.*f|%*s|', 6, 1, -6, 2, 2, 3.14159, -4, 'a')",
        "('%*.*s|%.*d|', '7', 2.9, 'abcdef', 5, 42)",
        "('%.3s|%!.2s|%10.4s|', 'abcdef', 'éèê', 'abcdef')",
        "('%x|%X|%o|%p|%x', 255, 255, 8, 255, -1)",
        "('%e|%E|%g|%G|%#g|%.3e', 12345.678, 0.00001234, 0.0001, 1e20, 1.5, 2)",
        "('%,d|%lld|%lu|%ld', 1234567, 9223372036854775807, 4, -3)",
        "('%r %r %r %r', 1, 2, 23, 111)",
        "('%s|%d|%s', x'414243', '12abc', 1.5)",
        "('%.3c|%c', x'00', '')",
        // Empty results: NULL, but an empty text after %n.
        "('')",
        "('%s', '')",
        "('%n')",
        // An unknown conversion ends the output, whatever follows it.
        "('a%Tb', 1)",
        "('<%y%.*c>', 999999999, 'x')",
        "('ends with %')",
        "('%5.', 1)",
        "(NULL, 1)",
        "(123)",
        "()",
        // Up to the limit itself.
        "('%1000c', 'x')",
        "('%.65536c', 'x')",
        "('%65536d', 7)",
        "('%s%s', hex(zeroblob(16384)), hex(zeroblob(16384)))",
    };
    for (const char* call : calls) {
        const Outcome expected = evaluate(own, QString("printf") + call);
        ASSERT_EQ(expected.error, SQLITE_OK) << call;
        for (const char* name : {"printf", "FORMAT"})
            EXPECT_EQ(evaluate(bounded, name + QString(call)), expected) << name << call;
    }
}

TEST_F(QueryPrintfTest, PastTheLimitIsTooBigWithoutTheWork) {
    const char* calls[] = {
        "('%.*c', 999999999, 'x')",
        "('%999999999d', 1)",
        "('%.999999999f', 1.5)",
        "('%*s', -999999999, 'a')",
        "('%-0+*d', 65537, 1)",
        "('%.*d', '70000', 1)",
        "('%99999999999999999999d', 1)",
        "('%*d', 4294967296 + 999999999, 1)",
        "('%65537c', 'x')",
        "('%65537%')",
        // Each within the limit, together past it.
        "('%60000c%60000c', 'x', 'y')",
        "('%.40000c%.40000c', '', '')",
        "('%40000%%40000%')",
        // A precision that %s would not fill still counts; found past every flag and through the
        // arguments that conversions before it take, or do not take.
        "('%.999999999s', 'x')",
        "('% #!,-+0.*s', 999999999, 'x')",
        "('%n%%%.*s', 999999999, 'x')",
        "('%5.2ld %-*s%.*s', 1, 3, 'a', 999999999, 'x')",
        "('%c%s%.*s', 'a', NULL, 999999999, 'x')",
        // A result past the limit from its arguments: a little past, and far past.
        "('%s%s', hex(zeroblob(32768)), 'abc')",
        "('%s%s', hex(zeroblob(30000)), hex(zeroblob(30000)))",
        "('%.65536c', 'é')",
    };
    for (const char* call : calls)
        for (const char* name : {"printf", "Format"})
            EXPECT_EQ(evaluate(bounded, name + QString(call)).error, SQLITE_TOOBIG) << name << call;
    // The connection goes on.
    EXPECT_EQ(evaluate(bounded, "printf('%d', 7)").bytes, "7");
}

}  // namespace
}  // namespace tv
