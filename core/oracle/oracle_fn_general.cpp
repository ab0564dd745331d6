// Oracle's general functions: NVL, NVL2 and DECODE (NULL matches NULL; a number beside a text
// reads the text as a number), GREATEST and LEAST (NULL when any argument is; the first argument
// decides whether they compare as numbers or as text), and the layer's own TV_NEXTVAL(name), a
// sequence's next value, TV_REQUIRE(condition, message), which fails with the message when
// the condition is 0 or NULL, and the aggregates the translation writes for a sub-query's rows:
// TV_ONE_ROW (a scalar sub-query's one value) and TV_ALL, TV_ANY (a quantified comparison).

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

namespace {

// TV_ONE_ROW's state, in SQLite's slot for it (zeroed when made).
struct OneRow {
    sqlite3_value* value;
    int rows;
};

OneRow* oneRow(sqlite3_context* ctx, bool make) {
    return static_cast<OneRow*>(sqlite3_aggregate_context(ctx, make ? int(sizeof(OneRow)) : 0));
}

}  // namespace

void fnOneRowStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    OneRow* s = oneRow(ctx, true);
    if (!s) return sqlite3_result_error_nomem(ctx);
    if (++s->rows > 1) {
        resultError(ctx,
                    QStringLiteral("ORA-01427: single-row subquery returns more than one row"));
        return;
    }
    s->value = sqlite3_value_dup(argv[0]);
    if (!s->value && !isNull(argv[0])) sqlite3_result_error_nomem(ctx);
}

void fnOneRowFinal(sqlite3_context* ctx) {
    OneRow* s = oneRow(ctx, false);
    if (!s || !s->value) return sqlite3_result_null(ctx);
    sqlite3_result_value(ctx, s->value);
    sqlite3_value_free(s->value);
    s->value = nullptr;
}

namespace {

// TV_ALL's and TV_ANY's state: whether a comparison gave the deciding answer (false for ALL,
// true for ANY), and whether one was unknown.
struct Quantified {
    bool decided;
    bool unknown;
};

void quantifiedStep(sqlite3_context* ctx, sqlite3_value* compared, bool all) {
    auto* s = static_cast<Quantified*>(sqlite3_aggregate_context(ctx, int(sizeof(Quantified))));
    if (!s) return sqlite3_result_error_nomem(ctx);
    if (isNull(compared))
        s->unknown = true;
    else if ((sqlite3_value_double(compared) != 0.0) != all)
        s->decided = true;
}

void quantifiedFinal(sqlite3_context* ctx, bool all) {
    const auto* s = static_cast<Quantified*>(sqlite3_aggregate_context(ctx, 0));
    if (s && s->decided) return sqlite3_result_int(ctx, all ? 0 : 1);
    if (s && s->unknown) return sqlite3_result_null(ctx);
    sqlite3_result_int(ctx, all ? 1 : 0);
}

}  // namespace

void fnAllStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    quantifiedStep(ctx, argv[0], true);
}
void fnAnyStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    quantifiedStep(ctx, argv[0], false);
}
void fnAllFinal(sqlite3_context* ctx) {
    quantifiedFinal(ctx, true);
}
void fnAnyFinal(sqlite3_context* ctx) {
    quantifiedFinal(ctx, false);
}

}  // namespace tv::oracle_fn
