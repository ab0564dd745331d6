#pragma once

// SQLite's printf (and its other name, format) held to the connection's length limit, on every
// connection of the program (Database): a bound on values (a back office's read, the query
// builder's typed queries) is kept only if everything that makes a value refuses to pass it.
//
// SQLite's own printf gives NULL, not an error, for a result past the length limit (of its
// built-in functions only printf and format do; the others give "string or blob too big"), so a
// value made past the bound would read as an empty value; and a huge repeat count
// (printf('%.*c', 999999999, 'x')) keeps it working for seconds inside one call, where no
// progress handler reaches. The replacement first reads the format as SQLite's printf
// reads it: a width or precision (digits, or '*' taking the next argument's integer value) past
// the connection's limit (sqlite3_limit SQLITE_LIMIT_LENGTH), or conversions whose widths and
// repeat counts alone make more than the limit, give SQLite's "string or blob too big" before
// any work is done; so does a result that comes out longer than the limit. Otherwise the value
// is SQLite's own: the built-in printf run with the same values on an in-memory connection kept
// for the purpose, which is quick since its result is at most the limit.

struct sqlite3;

namespace tv {

// Replaces printf and format on `db`. False when the in-memory connection cannot be opened or
// SQLite refuses the functions.
bool registerBoundedPrintf(sqlite3* db);

}  // namespace tv
