// Oracle's general functions: NVL, NVL2 and DECODE (NULL matches NULL; a number beside a text
// reads the text as a number), GREATEST and LEAST (NULL when any argument is; the first argument
// decides whether they compare as numbers or as text), and the layer's own TV_NEXTVAL(name), a
// sequence's next value, TV_REQUIRE(condition, message), which fails with the message when
// the condition is 0 or NULL, TV_PATH_PART(part, sep), a row's part of SYS_CONNECT_BY_PATH,
// and the aggregates the translation writes for a sub-query's rows: TV_ONE_ROW (a scalar
// sub-query's one value) and TV_ALL, TV_ANY (a quantified comparison).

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

namespace {

// A value of a quantified comparison of a group function: a number (whole or a double) or a
// text, as it crosses from the sub-query's TV_EXTREMES to TV_QUANTIFIED.
struct Extreme {
    char kind = 'N';  // N none, I whole, R double, T text
    qint64 whole = 0;
    double real = 0;
    QByteArray text;
};

Extreme extremeOf(sqlite3_value* v) {
    Extreme e;
    switch (sqlite3_value_type(v)) {
        case SQLITE_NULL:
            break;
        case SQLITE_INTEGER:
            e.kind = 'I';
            e.whole = sqlite3_value_int64(v);
            break;
        case SQLITE_FLOAT:
            e.kind = 'R';
            e.real = sqlite3_value_double(v);
            break;
        default:
            e.kind = 'T';
            e.text = QByteArray(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                sqlite3_value_bytes(v));
    }
    return e;
}

// -1, 0 or 1 as a compares with b, as the comparison of the values typed would: numbers as
// decimals, two texts as texts (a date's stored form orders as the date), a number and a text by
// reading the text as a number (Oracle's invalid number where it is none). Nullopt with the
// error given.
std::optional<int> compareExtremes(sqlite3_context* ctx, const Extreme& a, const Extreme& b) {
    if (a.kind == 'T' && b.kind == 'T') {
        const int c = a.text.compare(b.text);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    auto number = [ctx](const Extreme& e) -> std::optional<OraNumber> {
        if (e.kind == 'I') return OraNumber::fromInteger(e.whole);
        if (e.kind == 'R') return OraNumber::fromDouble(e.real);
        if (auto n = OraNumber::parse(std::string_view(e.text.constData(), size_t(e.text.size()))))
            return n;
        resultError(ctx, QStringLiteral("ORA-01722: invalid number: '%1' (a comparison)")
                             .arg(QString::fromUtf8(e.text)));
        return std::nullopt;
    };
    const auto x = number(a);
    if (!x) return std::nullopt;
    const auto y = number(b);
    if (!y) return std::nullopt;
    return OraNumber::compare(*x, *y);
}

// The extremes written as one text: "rows values least greatest", each value as its kind and
// what it holds (a text by its length and its bytes).
QByteArray packed(qint64 rows, qint64 values, const Extreme& least, const Extreme& greatest) {
    QByteArray out = QByteArray::number(rows) + ' ' + QByteArray::number(values);
    for (const Extreme* e : {&least, &greatest}) {
        out += ' ';
        out += e->kind;
        if (e->kind == 'I') out += QByteArray::number(e->whole);
        if (e->kind == 'R') out += QByteArray::number(e->real, 'g', 17);
        if (e->kind == 'T') out += QByteArray::number(e->text.size()) + ':' + e->text;
    }
    return out;
}

bool unpacked(const QByteArray& in, qint64& rows, qint64& values, Extreme& least,
              Extreme& greatest) {
    qsizetype at = 0;
    auto word = [&]() {
        const qsizetype end = in.indexOf(' ', at);
        const QByteArray w = in.mid(at, end < 0 ? -1 : end - at);
        at = end < 0 ? in.size() : end + 1;
        return w;
    };
    bool ok = false, ok2 = false;
    rows = word().toLongLong(&ok);
    values = word().toLongLong(&ok2);
    if (!ok || !ok2) return false;
    for (Extreme* e : {&least, &greatest}) {
        if (at >= in.size()) return false;
        e->kind = in[at++];
        if (e->kind == 'T') {
            const qsizetype colon = in.indexOf(':', at);
            if (colon < 0) return false;
            const qsizetype length = in.mid(at, colon - at).toLongLong(&ok);
            if (!ok || colon + 1 + length > in.size()) return false;
            e->text = in.mid(colon + 1, length);
            at = colon + 1 + length + 1;
        } else {
            const QByteArray w = word();
            if (e->kind == 'I') e->whole = w.toLongLong(&ok);
            if (e->kind == 'R') e->real = w.toDouble(&ok);
            if (e->kind != 'N' && !ok) return false;
        }
    }
    return true;
}

struct Extremes {
    qint64 rows = 0;
    qint64 values = 0;
    Extreme least, greatest;
};

Extremes** extremesSlot(sqlite3_context* ctx, bool make) {
    return static_cast<Extremes**>(
        sqlite3_aggregate_context(ctx, make ? int(sizeof(Extremes*)) : 0));
}

}  // namespace

void fnExtremesStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Extremes** slot = extremesSlot(ctx, true);
    if (!slot) return sqlite3_result_error_nomem(ctx);
    if (!*slot) *slot = new Extremes;
    Extremes& s = **slot;
    ++s.rows;
    if (isNull(argv[0])) return;
    const Extreme v = extremeOf(argv[0]);
    if (s.values++ == 0) {
        s.least = s.greatest = v;
        return;
    }
    const auto below = compareExtremes(ctx, v, s.least);
    if (!below) return;
    if (*below < 0) s.least = v;
    const auto above = compareExtremes(ctx, v, s.greatest);
    if (!above) return;
    if (*above > 0) s.greatest = v;
}

void fnExtremesFinal(sqlite3_context* ctx) {
    Extremes** slot = extremesSlot(ctx, false);
    const Extremes none;
    const Extremes& s = slot && *slot ? **slot : none;
    const QByteArray out = packed(s.rows, s.values, s.least, s.greatest);
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
    if (slot) {
        delete *slot;
        *slot = nullptr;
    }
}

// TV_QUANTIFIED(x, op, 'ALL'|'ANY', extremes): true over no rows for ALL and false for ANY;
// unknown where x is NULL; else x op each value decided by the least and the greatest (ALL:
// false where one compares false, else unknown where a row is NULL; ANY the other way about).
void fnQuantified(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const bool all = argText(argv[2]) == QLatin1String("ALL");
    qint64 rows = 0, values = 0;
    Extreme least, greatest;
    const QByteArray in(reinterpret_cast<const char*>(sqlite3_value_text(argv[3])),
                        sqlite3_value_bytes(argv[3]));
    if (!isNull(argv[3]) && !unpacked(in, rows, values, least, greatest))
        return resultError(ctx, QStringLiteral("a quantified comparison's rows were not read"));
    if (rows == 0) return sqlite3_result_int(ctx, all ? 1 : 0);
    if (isNull(argv[0]) || values == 0) return sqlite3_result_null(ctx);
    const Extreme x = extremeOf(argv[0]);
    const QString op = argText(argv[1]);
    // x op v for the value v that decides: for ALL the one x is least likely to pass, for ANY
    // the one it is most likely to.
    auto holds = [&](const Extreme& v) -> std::optional<bool> {
        const auto c = compareExtremes(ctx, x, v);
        if (!c) return std::nullopt;
        if (op == QLatin1String(">")) return *c > 0;
        if (op == QLatin1String(">=")) return *c >= 0;
        if (op == QLatin1String("<")) return *c < 0;
        if (op == QLatin1String("<=")) return *c <= 0;
        if (op == QLatin1String("=")) return *c == 0;
        return *c != 0;
    };
    const bool above = op.startsWith('>');
    std::optional<bool> decided;
    if (op == QLatin1String("=") || op == QLatin1String("<>")) {
        const auto a = holds(least);
        if (!a) return;
        const auto b = holds(greatest);
        if (!b) return;
        decided = op == QLatin1String("=") ? *a && *b : *a || *b;
    } else {
        decided = holds(above != all ? least : greatest);
        if (!decided) return;
    }
    if (*decided != all) return sqlite3_result_int(ctx, all ? 0 : 1);
    if (values < rows) return sqlite3_result_null(ctx);
    sqlite3_result_int(ctx, all ? 1 : 0);
}

}  // namespace tv::oracle_fn
