#pragma once

// Oracle's functions on a SQLite connection; what they do is listed in oracle_dialect.h.

#include <QStringList>

struct sqlite3;

namespace tv {

void registerOracleFunctions(sqlite3* db);

// The names of the functions registerOracleFunctions registers, upper-case, each once.
QStringList oracleFunctionNames();

// Work inside one call of the functions above that may take long (a text built or searched
// piece by piece) asks `check(arg)` now and then, as SQLite asks a progress handler between the
// steps of a statement: a non-zero answer ends the call, and so the statement, with
// SQLITE_INTERRUPT. One check per connection; a null `check` removes it.
void setLongCallCheck(sqlite3* db, int (*check)(void*), void* arg);

}  // namespace tv
