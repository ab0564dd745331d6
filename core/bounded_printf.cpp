#include "bounded_printf.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QHash>
#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

namespace tv {
namespace {

// The conversions of SQLite's printf that take an argument. '%' and 'n' take none; any other
// character ends the output where it stands.
constexpr const char* kTakesArgument = "diufeEgGxXoprcszqQw";
constexpr const char* kFlags = "-+ #!0,";

// True when `format`, with the arguments that follow it, stays within `limit`: no width or
// precision past it, and the widths and repeat counts of its conversions (the bytes they make
// at the least, whatever their values) not past it together. Read as SQLite's printf reads it:
// '%' [flags] [width] ['.' precision] ['l' | 'll'] conversion, where a width or precision '*'
// takes the next argument's integer value (0 past the last) and a negative one counts by its
// size.
bool withinLimit(const char* format, int argc, sqlite3_value** argv, qint64 limit) {
    int next = 0;
    auto argument = [&]() -> qint64 { return next < argc ? sqlite3_value_int64(argv[next++]) : 0; };
    // Digits past the limit stop counting: any such number is refused.
    auto digits = [limit](const char*& p) {
        qint64 v = 0;
        for (; *p >= '0' && *p <= '9'; ++p) v = std::min(v * 10 + (*p - '0'), limit + 1);
        return v;
    };
    qint64 made = 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        while (*p && std::strchr(kFlags, *p)) ++p;
        qint64 width = 0;
        qint64 precision = 0;
        if (*p == '*') {
            width = argument();
            ++p;
        } else {
            width = digits(p);
        }
        if (*p == '.') {
            ++p;
            if (*p == '*') {
                precision = argument();
                ++p;
            } else {
                precision = digits(p);
            }
        }
        if (width < -limit || width > limit || precision < -limit || precision > limit)
            return false;
        width = std::abs(width);
        precision = std::abs(precision);
        if (*p == 'l' && *++p == 'l') ++p;
        const char conversion = *p;
        if (conversion == '%') {
            made += width;
        } else if (conversion && std::strchr(kTakesArgument, conversion)) {
            ++next;
            // %c repeats its character precision times.
            made += conversion == 'c' ? std::max(width, precision) : width;
        } else if (conversion != 'n') {
            return true;  // the output ends here
        }
        if (made > limit) return false;
    }
    return true;
}

// SQLite's own printf, on an in-memory connection of its own that has no replacement.
class OwnPrintf {
  public:
    OwnPrintf() {
        if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK) {
            sqlite3_close(db_);
            db_ = nullptr;
        }
    }
    ~OwnPrintf() {
        for (sqlite3_stmt* st : std::as_const(statements_)) sqlite3_finalize(st);
        sqlite3_close(db_);
    }
    OwnPrintf(const OwnPrintf&) = delete;
    OwnPrintf& operator=(const OwnPrintf&) = delete;

    bool opened() const { return db_ != nullptr; }

    // Sets the result of printf(format, argv[1], ...) as SQLite gives it, or its "string or blob
    // too big" for a result longer than `limit`.
    void call(sqlite3_context* ctx, const char* format, int argc, sqlite3_value** argv,
              qint64 limit) {
        sqlite3_stmt* st = statement(argc);
        if (!st) return failed(ctx);
        struct Release {
            sqlite3_stmt* st;
            ~Release() {
                sqlite3_reset(st);
                sqlite3_clear_bindings(st);
            }
        } release{st};
        // Room for a result a little longer than the limit, so that one is refused here by its
        // length rather than coming back as NULL.
        sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, int(std::min<qint64>(limit + 16, INT_MAX)));
        for (int i = 1; i < argc; ++i) sqlite3_bind_value(st, i + 1, argv[i]);
        auto step = [&](const char* text) {
            sqlite3_reset(st);
            sqlite3_bind_text(st, 1, text, -1, SQLITE_STATIC);
            return sqlite3_step(st) == SQLITE_ROW;
        };
        if (!step(format)) return failed(ctx);
        if (sqlite3_column_type(st, 0) == SQLITE_NULL) {
            // SQLite's printf gives NULL both for an empty result and for one past the limit;
            // with a character before the format only the second stays NULL.
            const QByteArray marked = QByteArray("x") + format;
            if (!step(marked.constData())) return failed(ctx);
            if (sqlite3_column_type(st, 0) == SQLITE_NULL)
                sqlite3_result_error_toobig(ctx);
            else
                sqlite3_result_null(ctx);
            return;
        }
        const unsigned char* text = sqlite3_column_text(st, 0);
        const int bytes = sqlite3_column_bytes(st, 0);
        if (bytes > limit)
            sqlite3_result_error_toobig(ctx);
        else
            sqlite3_result_text(ctx, reinterpret_cast<const char*>(text), bytes, SQLITE_TRANSIENT);
    }

  private:
    // SELECT printf(?1, ..., ?argc), prepared once for each number of arguments.
    sqlite3_stmt* statement(int argc) {
        if (sqlite3_stmt* st = statements_.value(argc)) return st;
        QByteArray sql = "SELECT printf(?1";
        for (int i = 2; i <= argc; ++i) sql += ",?" + QByteArray::number(i);
        sql += ')';
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK)
            return nullptr;
        statements_.insert(argc, st);
        return st;
    }

    void failed(sqlite3_context* ctx) {
        sqlite3_result_error(ctx, sqlite3_errmsg(db_), -1);
        sqlite3_result_error_code(ctx, sqlite3_extended_errcode(db_));
    }

    sqlite3* db_ = nullptr;
    QHash<int, sqlite3_stmt*> statements_;
};

using SharedPrintf = std::shared_ptr<OwnPrintf>;

void boundedPrintf(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc == 0 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* format = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    if (!format) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    const qint64 limit = sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LENGTH, -1);
    if (!withinLimit(format, argc - 1, argv + 1, limit)) {
        sqlite3_result_error_toobig(ctx);
        return;
    }
    static_cast<SharedPrintf*>(sqlite3_user_data(ctx))->get()->call(ctx, format, argc, argv, limit);
}

}  // namespace

bool registerBoundedPrintf(sqlite3* db) {
    const auto own = std::make_shared<OwnPrintf>();
    if (!own->opened()) return false;
    for (const char* name : {"printf", "format"}) {
        // SQLite deletes the holder with the function, or at once when it refuses it.
        const int rc = sqlite3_create_function_v2(
            db, name, -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
            new SharedPrintf(own), boundedPrintf, nullptr, nullptr,
            [](void* p) { delete static_cast<SharedPrintf*>(p); });
        if (rc != SQLITE_OK) return false;
    }
    return true;
}

}  // namespace tv
