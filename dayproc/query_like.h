#pragma once

// LIKE and GLOB for the query builder's connection, held within the reach of the query's checks.
//
// SQLite's own LIKE and GLOB work inside one call without a progress handler seeing them: a
// pattern with many wildcards against a long text can keep one call busy for seconds, and a row
// of such calls for minutes, out of reach of the time limit and of Stop. The replacements give
// SQLite's results as the connection has them (case_sensitive_like on, as Oracle's LIKE): LIKE's
// '%' and '_', its ESCAPE character (one character, else SQLite's error), GLOB's '*', '?' and
// '[...]' classes, a NULL operand giving NULL, a BLOB operand never matching, and SQLite's
// "LIKE or GLOB pattern too complex" past the connection's pattern-length limit. They match in
// time that grows at worst with the product of the two lengths and ask `check(arg)` now and then
// while they work, as SQLite asks a progress handler between the steps of a statement: a
// non-zero answer ends the call, and so the statement, with SQLITE_INTERRUPT.

struct sqlite3;

namespace tv {

// Replaces like (with and without ESCAPE) and glob on `db`. False when SQLite refuses them.
bool registerBoundedLike(sqlite3* db, int (*check)(void*), void* arg);

}  // namespace tv
