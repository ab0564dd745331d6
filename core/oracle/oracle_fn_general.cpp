// Oracle's general functions: NVL, NVL2 and DECODE (NULL matches NULL; a number beside a text
// reads the text as a number), GREATEST and LEAST (NULL when any argument is; the first argument
// decides whether they compare as numbers or as text), and the layer's own TV_NEXTVAL(name), a
// sequence's next value, TV_REQUIRE(condition, message), which fails with the message when
// the condition is 0 or NULL, and TV_PATH_PART(part, sep), a row's part of SYS_CONNECT_BY_PATH.

#include "oracle_dialect.h"
#include "oracle_fn_args.h"
#include "oracle_fn_families.h"
#include "oracle_values.h"

namespace tv::oracle_fn {

void fnNvl(sqlite3_context* ctx, int, sqlite3_value** argv) {
    copyValue(ctx, isNull(argv[0]) ? argv[1] : argv[0]);
}

namespace {

bool decodeEquals(sqlite3_value* a, sqlite3_value* b) {
    if (isNull(a) || isNull(b)) return isNull(a) && isNull(b);
    if (sqlite3_value_type(a) == SQLITE_INTEGER && sqlite3_value_type(b) == SQLITE_INTEGER)
        return sqlite3_value_int64(a) == sqlite3_value_int64(b);  // every digit
    if (isNumeric(a) && isNumeric(b)) return sqlite3_value_double(a) == sqlite3_value_double(b);
    if (isNumeric(a) != isNumeric(b)) {
        // Oracle converts the other side to a number; a text that is none matches nothing.
        const auto na =
            isNumeric(a) ? std::optional<double>(sqlite3_value_double(a)) : parseNumber(argText(a));
        const auto nb =
            isNumeric(b) ? std::optional<double>(sqlite3_value_double(b)) : parseNumber(argText(b));
        return na && nb && *na == *nb;
    }
    return argText(a) == argText(b);
}

}  // namespace

void fnDecode(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc < 3) {
        resultError(ctx, QStringLiteral("DECODE needs at least three arguments"));
        return;
    }
    int i = 1;
    for (; i + 1 < argc; i += 2) {
        if (decodeEquals(argv[0], argv[i])) {
            copyValue(ctx, argv[i + 1]);
            return;
        }
    }
    if (i < argc)
        copyValue(ctx, argv[i]);
    else
        sqlite3_result_null(ctx);
}

void fnNvl2(sqlite3_context* ctx, int, sqlite3_value** argv) {
    copyValue(ctx, isNull(argv[0]) ? argv[2] : argv[1]);
}

namespace {

// GREATEST and LEAST: any NULL argument gives NULL; the first argument decides how all are
// compared (numbers as numbers, a text that is none is an error; otherwise as text), and the
// result takes its type.
void extreme(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool greatest) {
    const char* function = greatest ? "GREATEST" : "LEAST";
    if (argc < 1) {
        resultError(ctx, QStringLiteral("%1 needs an argument").arg(QLatin1String(function)));
        return;
    }
    if (anyNull(ctx, argc, argv)) return;
    if (isNumeric(argv[0])) {
        int best = 0;
        double bestValue = sqlite3_value_double(argv[0]);
        for (int i = 1; i < argc; ++i) {
            const auto v = numberArg(ctx, argv[i], function);
            if (!v) return;
            if (greatest ? *v > bestValue : *v < bestValue) {
                best = i;
                bestValue = *v;
            }
        }
        if (isNumeric(argv[best]))
            copyValue(ctx, argv[best]);
        else
            resultNumber(ctx, bestValue);
        return;
    }
    QString bestText = valueText(argv[0]);
    for (int i = 1; i < argc; ++i) {
        const QString v = valueText(argv[i]);
        if (greatest ? v > bestText : v < bestText) bestText = v;
    }
    resultText(ctx, bestText);
}

}  // namespace

void fnGreatest(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    extreme(ctx, argc, argv, true);
}
void fnLeast(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    extreme(ctx, argc, argv, false);
}

void fnNextval(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3* db = sqlite3_context_db_handle(ctx);
    const QString name = argText(argv[0]).toUpper();
    const QByteArray sql = QStringLiteral(
                               "UPDATE SYSADM.%1 SET LASTVAL = LASTVAL + INCREMENT_BY "
                               "WHERE NAME = ?1 RETURNING LASTVAL")
                               .arg(QLatin1String(kSequenceTable))
                               .toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        resultError(ctx, QString::fromUtf8(sqlite3_errmsg(db)));
        return;
    }
    const QByteArray nameUtf8 = name.toUtf8();
    sqlite3_bind_text(stmt, 1, nameUtf8.constData(), -1, SQLITE_TRANSIENT);
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        const sqlite3_int64 v = sqlite3_column_int64(stmt, 0);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
        }
        sqlite3_finalize(stmt);
        sqlite3_result_int64(ctx, v);
        return;
    }
    const QString err = rc == SQLITE_DONE ? QStringLiteral("sequence does not exist: ") + name
                                          : QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    resultError(ctx, err);
}

void fnRequire(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]) || sqlite3_value_double(argv[0]) == 0.0) {
        resultError(ctx, argText(argv[1]));
        return;
    }
    sqlite3_result_int(ctx, 1);
}

// TV_PATH_PART(part, sep): a row's part of a hierarchy's path, its separator and then its value
// as text, as it stands; Oracle's ORA-30004 where the value holds the separator, which would
// make the path read otherwise.
void fnPathPart(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const QString sep = argText(argv[1]);
    if (!sep.isEmpty() && argText(argv[0]).indexOf(sep, sep.size()) >= 0) {
        resultError(ctx, QStringLiteral("ORA-30004: when using SYS_CONNECT_BY_PATH function, "
                                        "cannot have separator as part of column value"));
        return;
    }
    copyValue(ctx, argv[0]);
}

}  // namespace tv::oracle_fn
