// Oracle's analytic functions whose forms SQLite's window functions lack, as the translation
// writes them (oracle_rewrite_windows.cpp), on a connection with decimal arithmetic:
//   NTH_VALUE(x, n, fromLast, ignoreNulls)   Oracle's NTH_VALUE(x, n) [FROM FIRST|LAST]
//                                            [RESPECT|IGNORE NULLS]: the n-th value of the
//                                            window's frame counted from its first row or its
//                                            last, NULLs counted or passed over; NULL when the
//                                            frame has fewer; n a whole number above 0
//                                            (ORA-01428)
//   TV_COUNT_DISTINCT(x), TV_SUM_DISTINCT(x), TV_AVG_DISTINCT(x)
//                                            Oracle's COUNT, SUM and AVG (DISTINCT x) OVER
//                                            (PARTITION BY ...): over each value of the frame
//                                            once, SUM and AVG in decimal
// SQLite takes rows out of a frame in the order it put them in, so a frame is a queue.

#include <deque>
#include <map>
#include <new>
#include <string>

#include "oracle_fn_args.h"
#include "oracle_fn_families.h"

namespace tv::oracle_fn {

namespace {

// The state of one aggregate, in SQLite's slot for it; null when there is none yet.
template <typename State>
State** slotOf(sqlite3_context* ctx, bool make) {
    return static_cast<State**>(sqlite3_aggregate_context(ctx, make ? int(sizeof(State*)) : 0));
}

template <typename State>
State* stateOf(sqlite3_context* ctx) {
    State** slot = slotOf<State>(ctx, true);
    if (!slot) return nullptr;
    if (!*slot) *slot = new State;
    return *slot;
}

template <typename State>
void dropState(sqlite3_context* ctx) {
    if (State** slot = slotOf<State>(ctx, false)) {
        delete *slot;
        *slot = nullptr;
    }
}

// No exception leaves a function: memory that runs out is SQLite's out-of-memory error.
template <typename Work>
void guarded(sqlite3_context* ctx, Work work) {
    try {
        work();
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    }
}

// --- NTH_VALUE ---------------------------------------------------------------------------------

struct NthFrame {
    std::deque<sqlite3_value*> rows;     // every row's value in the frame, null for a NULL
    std::deque<sqlite3_value*> present;  // those that are not NULL, in the same order
    qint64 n = 0;
    bool fromLast = false, ignoreNulls = false;
    NthFrame() = default;
    NthFrame(const NthFrame&) = delete;
    NthFrame& operator=(const NthFrame&) = delete;
    ~NthFrame() {
        for (sqlite3_value* v : rows) sqlite3_value_free(v);
    }
};

// n as Oracle takes it: a whole number above 0, else ORA-01428 naming it.
bool readNth(sqlite3_context* ctx, sqlite3_value* v, qint64& n) {
    const auto number = isNull(v) ? std::nullopt : decimalArg(ctx, v, "NTH_VALUE");
    const auto whole = number && number->isInteger() ? number->toInt64() : std::nullopt;
    if (whole && *whole > 0) {
        n = *whole;
        return true;
    }
    resultError(ctx, QStringLiteral("ORA-01428: argument '%1' is out of range")
                         .arg(number ? QString::fromStdString(number->text()) : QString()));
    return false;
}

void nthStep(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc != 4) return resultError(ctx, QStringLiteral("NTH_VALUE takes a value and n"));
    NthFrame* f = stateOf<NthFrame>(ctx);
    if (!f) return sqlite3_result_error_nomem(ctx);
    if (!readNth(ctx, argv[1], f->n)) return;
    f->fromLast = sqlite3_value_int(argv[2]) != 0;
    f->ignoreNulls = sqlite3_value_int(argv[3]) != 0;
    sqlite3_value* v = nullptr;
    // Oracle: an empty text is NULL.
    const bool null = isNull(argv[0]) ||
                      (sqlite3_value_type(argv[0]) == SQLITE_TEXT && sqlite3_value_bytes(argv[0]) == 0);
    if (!null && !(v = sqlite3_value_dup(argv[0]))) return sqlite3_result_error_nomem(ctx);
    f->rows.push_back(v);
    if (v) f->present.push_back(v);
}

void nthInverse(sqlite3_context* ctx) {
    NthFrame** slot = slotOf<NthFrame>(ctx, false);
    if (!slot || !*slot || (*slot)->rows.empty()) return;
    NthFrame& f = **slot;
    sqlite3_value* v = f.rows.front();
    f.rows.pop_front();
    if (v) {
        f.present.pop_front();
        sqlite3_value_free(v);
    }
}

void nthValue(sqlite3_context* ctx) {
    NthFrame** slot = slotOf<NthFrame>(ctx, false);
    if (!slot || !*slot) return sqlite3_result_null(ctx);
    const NthFrame& f = **slot;
    const auto& counted = f.ignoreNulls ? f.present : f.rows;
    // n is 0 only where no row gave one (its error is the statement's).
    if (f.n < 1 || f.n > qint64(counted.size())) return sqlite3_result_null(ctx);
    sqlite3_value* v = f.fromLast ? counted[counted.size() - size_t(f.n)] : counted[size_t(f.n - 1)];
    if (!v) return sqlite3_result_null(ctx);
    copyValue(ctx, v);
}

// --- COUNT, SUM and AVG of the distinct values -------------------------------------------------

struct NumberOrder {
    bool operator()(const OraNumber& a, const OraNumber& b) const {
        return OraNumber::compare(a, b) < 0;
    }
};

// The frame's values, each with the rows that hold it: numbers by value (1 and 1.0 are one),
// texts by their bytes.
struct DistinctFrame {
    std::map<OraNumber, qint64, NumberOrder> numbers;
    std::map<std::string, qint64> texts;
    // The result last given, until a value comes or goes: an analytic aggregate over a
    // partition is asked once a row.
    std::optional<std::optional<OraNumber>> total;
};

using Distinct = DistinctAggregate;

const char* nameOf(Distinct kind) {
    return kind == Distinct::Count ? "COUNT" : kind == Distinct::Sum ? "SUM" : "AVG";
}

template <typename Map, typename Key>
void counted(Map& map, const Key& key, bool plus) {
    if (plus) {
        ++map[key];
    } else if (const auto it = map.find(key); it != map.end() && --it->second <= 0) {
        map.erase(it);
    }
}

void distinctStep(sqlite3_context* ctx, sqlite3_value* v, bool plus, Distinct kind) {
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_NULL || (type == SQLITE_TEXT && sqlite3_value_bytes(v) == 0)) return;
    DistinctFrame* f = stateOf<DistinctFrame>(ctx);
    if (!f) return sqlite3_result_error_nomem(ctx);
    f->total.reset();
    if (kind != Distinct::Count || type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        const auto n = decimalArg(ctx, v, nameOf(kind));
        if (!n) return;
        return counted(f->numbers, *n, plus);
    }
    const auto* p = static_cast<const char*>(sqlite3_value_blob(v));
    counted(f->texts, std::string(p ? p : "", size_t(sqlite3_value_bytes(v))), plus);
}

void distinctValue(sqlite3_context* ctx, Distinct kind) {
    DistinctFrame** slot = slotOf<DistinctFrame>(ctx, false);
    const qint64 values = slot && *slot ? qint64((*slot)->numbers.size() + (*slot)->texts.size())
                                        : 0;
    if (kind == Distinct::Count) return sqlite3_result_int64(ctx, values);
    if (values == 0) return sqlite3_result_null(ctx);
    DistinctFrame& f = **slot;
    if (!f.total) {
        std::optional<OraNumber> sum = OraNumber();
        for (auto it = f.numbers.cbegin(); sum && it != f.numbers.cend(); ++it)
            sum = OraNumber::add(*sum, it->first);
        if (sum && kind == Distinct::Avg)
            sum = OraNumber::divide(*sum, OraNumber::fromInteger(values));
        f.total = sum;
    }
    resultDecimal(ctx, *f.total, nameOf(kind));
}

}  // namespace

void fnNthValueStep(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] { nthStep(ctx, argc, argv); });
}
void fnNthValueInverse(sqlite3_context* ctx, int, sqlite3_value**) {
    nthInverse(ctx);
}
void fnNthValueValue(sqlite3_context* ctx) {
    nthValue(ctx);
}
void fnNthValueFinal(sqlite3_context* ctx) {
    nthValue(ctx);
    dropState<NthFrame>(ctx);
}

template <DistinctAggregate K>
void fnDistinctStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] { distinctStep(ctx, argv[0], true, K); });
}
template <DistinctAggregate K>
void fnDistinctInverse(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] { distinctStep(ctx, argv[0], false, K); });
}
template <DistinctAggregate K>
void fnDistinctValue(sqlite3_context* ctx) {
    guarded(ctx, [&] { distinctValue(ctx, K); });
}
template <DistinctAggregate K>
void fnDistinctFinal(sqlite3_context* ctx) {
    fnDistinctValue<K>(ctx);
    dropState<DistinctFrame>(ctx);
}
template void fnDistinctStep<DistinctAggregate::Count>(sqlite3_context*, int, sqlite3_value**);
template void fnDistinctStep<DistinctAggregate::Sum>(sqlite3_context*, int, sqlite3_value**);
template void fnDistinctStep<DistinctAggregate::Avg>(sqlite3_context*, int, sqlite3_value**);
template void fnDistinctInverse<DistinctAggregate::Count>(sqlite3_context*, int, sqlite3_value**);
template void fnDistinctInverse<DistinctAggregate::Sum>(sqlite3_context*, int, sqlite3_value**);
template void fnDistinctInverse<DistinctAggregate::Avg>(sqlite3_context*, int, sqlite3_value**);
template void fnDistinctValue<DistinctAggregate::Count>(sqlite3_context*);
template void fnDistinctValue<DistinctAggregate::Sum>(sqlite3_context*);
template void fnDistinctValue<DistinctAggregate::Avg>(sqlite3_context*);
template void fnDistinctFinal<DistinctAggregate::Count>(sqlite3_context*);
template void fnDistinctFinal<DistinctAggregate::Sum>(sqlite3_context*);
template void fnDistinctFinal<DistinctAggregate::Avg>(sqlite3_context*);

}  // namespace tv::oracle_fn
