// A long chain of + - * / as the translation writes it, so that a flat chain of any length is
// no deeper than a few calls: TV_STEPS(op, x, op, x, ...) gathers up to 63 operators and their
// right operands into one value, and TV_CHAIN(first, steps, steps, ...) works them out left to
// right from the first operand, each step as TV_PLUS, TV_MINUS, TV_TIMES or TV_DIV works it
// (the same functions, so that dates, decimals, NULLs and errors are theirs): a chain written
// as calls of those nests one call an operand, and the engine reads no more than about thirty
// nested calls. The steps run on a connection of the thread's own in memory, which holds only
// Oracle's functions, under the calling connection's length limit.

#include <QByteArray>
#include <cstring>
#include <memory>

#include "oracle_fn_args.h"
#include "oracle_fn_families.h"
#include "oracle_functions.h"

namespace tv::oracle_fn {

namespace {

struct Value {
    int type = SQLITE_NULL;
    sqlite3_int64 integer = 0;
    double real = 0;
    QByteArray bytes;  // a text's or a blob's
};

Value valueOf(sqlite3_value* v) {
    Value out;
    out.type = sqlite3_value_type(v);
    if (out.type == SQLITE_INTEGER) out.integer = sqlite3_value_int64(v);
    if (out.type == SQLITE_FLOAT) out.real = sqlite3_value_double(v);
    if (out.type == SQLITE_TEXT)
        out.bytes = QByteArray(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                               sqlite3_value_bytes(v));
    if (out.type == SQLITE_BLOB)
        out.bytes = QByteArray(static_cast<const char*>(sqlite3_value_blob(v)),
                               sqlite3_value_bytes(v));
    return out;
}

// One step in its gathered form: the operator, the value's type, then its 8 bytes (a number)
// or its length and bytes (a text or blob).
void pack(QByteArray& out, char op, const Value& v) {
    out += op;
    out += char(v.type);
    if (v.type == SQLITE_INTEGER || v.type == SQLITE_FLOAT) {
        char raw[8];
        if (v.type == SQLITE_INTEGER)
            std::memcpy(raw, &v.integer, 8);
        else
            std::memcpy(raw, &v.real, 8);
        out.append(raw, 8);
    } else if (v.type == SQLITE_TEXT || v.type == SQLITE_BLOB) {
        const quint32 size = quint32(v.bytes.size());
        out.append(reinterpret_cast<const char*>(&size), 4);
        out += v.bytes;
    }
}

// The next step of `in` from `at`; false at the end or on bytes TV_STEPS did not make.
bool unpack(const QByteArray& in, qsizetype& at, char& op, Value& v) {
    if (at + 2 > in.size()) return false;
    op = in[at];
    v = Value{};
    v.type = in[at + 1];
    at += 2;
    if (v.type == SQLITE_INTEGER || v.type == SQLITE_FLOAT) {
        if (at + 8 > in.size()) return false;
        if (v.type == SQLITE_INTEGER)
            std::memcpy(&v.integer, in.constData() + at, 8);
        else
            std::memcpy(&v.real, in.constData() + at, 8);
        at += 8;
        return true;
    }
    if (v.type == SQLITE_TEXT || v.type == SQLITE_BLOB) {
        quint32 size;
        if (at + 4 > in.size()) return false;
        std::memcpy(&size, in.constData() + at, 4);
        at += 4;
        if (at + qsizetype(size) > in.size()) return false;
        v.bytes = in.mid(at, size);
        at += size;
        return true;
    }
    return v.type == SQLITE_NULL;
}

// The thread's own connection, with a statement for each operator.
class Steps {
  public:
    Steps() {
        if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK)
            return;
        registerOracleFunctions(db_);
        registerDecimalFunctions(db_);
        const char* sql[] = {"SELECT TV_PLUS(?1, ?2)", "SELECT TV_MINUS(?1, ?2)",
                             "SELECT TV_TIMES(?1, ?2)", "SELECT TV_DIV(?1, ?2)"};
        for (int k = 0; k < 4; ++k)
            if (sqlite3_prepare_v3(db_, sql[k], -1, SQLITE_PREPARE_PERSISTENT, &statements_[k],
                                   nullptr) != SQLITE_OK)
                statements_[k] = nullptr;
    }
    ~Steps() {
        for (sqlite3_stmt* s : statements_) sqlite3_finalize(s);
        sqlite3_close_v2(db_);
    }
    Steps(const Steps&) = delete;
    Steps& operator=(const Steps&) = delete;

    // `acc` op `v`; false with the result given (the step's error).
    bool step(sqlite3_context* ctx, char op, Value& acc, const Value& v) {
        const int which = op == '+' ? 0 : op == '-' ? 1 : op == '*' ? 2 : op == '/' ? 3 : -1;
        sqlite3_stmt* s = which >= 0 ? statements_[which] : nullptr;
        if (!s) {
            resultError(ctx, QStringLiteral("a chain of operators could not be worked out"));
            return false;
        }
        sqlite3_limit(db_, SQLITE_LIMIT_LENGTH,
                      sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LENGTH, -1));
        bind(s, 1, acc);
        bind(s, 2, v);
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) acc = columnOf(s);
        const bool done = rc == SQLITE_ROW;
        if (!done) {
            const int code = sqlite3_errcode(db_);
            if (code == SQLITE_NOMEM)
                sqlite3_result_error_nomem(ctx);
            else if (code == SQLITE_TOOBIG)
                sqlite3_result_error_toobig(ctx);
            else
                resultError(ctx, QString::fromUtf8(sqlite3_errmsg(db_)));
        }
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        return done;
    }

  private:
    static Value columnOf(sqlite3_stmt* s) {
        Value out;
        out.type = sqlite3_column_type(s, 0);
        if (out.type == SQLITE_INTEGER) out.integer = sqlite3_column_int64(s, 0);
        if (out.type == SQLITE_FLOAT) out.real = sqlite3_column_double(s, 0);
        if (out.type == SQLITE_TEXT)
            out.bytes = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)),
                                   sqlite3_column_bytes(s, 0));
        if (out.type == SQLITE_BLOB)
            out.bytes = QByteArray(static_cast<const char*>(sqlite3_column_blob(s, 0)),
                                   sqlite3_column_bytes(s, 0));
        return out;
    }

    static void bind(sqlite3_stmt* s, int at, const Value& v) {
        switch (v.type) {
            case SQLITE_INTEGER:
                sqlite3_bind_int64(s, at, v.integer);
                break;
            case SQLITE_FLOAT:
                sqlite3_bind_double(s, at, v.real);
                break;
            case SQLITE_TEXT:
                sqlite3_bind_text(s, at, v.bytes.constData(), int(v.bytes.size()),
                                  SQLITE_TRANSIENT);
                break;
            case SQLITE_BLOB:
                sqlite3_bind_blob(s, at, v.bytes.constData(), int(v.bytes.size()),
                                  SQLITE_TRANSIENT);
                break;
            default:
                sqlite3_bind_null(s, at);
        }
    }

    sqlite3* db_ = nullptr;
    sqlite3_stmt* statements_[4] = {};
};

Steps& threadSteps() {
    thread_local Steps steps;
    return steps;
}

}  // namespace

void fnSteps(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    QByteArray out;
    for (int k = 0; k + 1 < argc; k += 2) {
        const QByteArray op = argText(argv[k]).toLatin1();
        if (op.size() != 1) {
            resultError(ctx, QStringLiteral("a chain of operators could not be worked out"));
            return;
        }
        pack(out, op[0], valueOf(argv[k + 1]));
    }
    if (tooBig(ctx, out.size())) return;
    sqlite3_result_blob(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

void fnChain(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    Value acc = valueOf(argv[0]);
    Steps& steps = threadSteps();
    for (int k = 1; k < argc; ++k) {
        const Value gathered = valueOf(argv[k]);
        qsizetype at = 0;
        char op;
        Value v;
        while (at < gathered.bytes.size()) {
            if (!unpack(gathered.bytes, at, op, v)) {
                resultError(ctx, QStringLiteral("a chain of operators could not be worked out"));
                return;
            }
            if (!steps.step(ctx, op, acc, v)) return;
        }
    }
    switch (acc.type) {
        case SQLITE_INTEGER:
            sqlite3_result_int64(ctx, acc.integer);
            break;
        case SQLITE_FLOAT:
            sqlite3_result_double(ctx, acc.real);
            break;
        case SQLITE_TEXT:
            sqlite3_result_text(ctx, acc.bytes.constData(), int(acc.bytes.size()),
                                SQLITE_TRANSIENT);
            break;
        case SQLITE_BLOB:
            sqlite3_result_blob(ctx, acc.bytes.constData(), int(acc.bytes.size()),
                                SQLITE_TRANSIENT);
            break;
        default:
            sqlite3_result_null(ctx);
    }
}

}  // namespace tv::oracle_fn
