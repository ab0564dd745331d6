#pragma once

// The broadcast token tables (one per currency segment, filled from the exchanges' broadcast
// security masters) and the live-rate package SYSADM.RMSPKG, whose one procedure UPD_LRATE is
// the entry point through which a broadcast reader outside the program writes the latest rate
// of a token. The package's texts are kept in the dictionary by the database layer; its
// procedure is the C++ function below.

#include <QString>
#include <optional>

namespace tv {

class Database;

// The CREATE TABLE statement of one token table: "SECUCDS", "SECUBSX", "SECUMCURR" or "SECUIDX",
// in schema SYSADM. Throws DbError for any other name.
QString CreateTokenTableStatement(const QString& table);

// The two statements that (re)create SYSADM.RMSPKG: the declaration, then the body.
QString RmsPackageDeclaration();
QString RmsPackageBody();

// What a call wrote: the token table its EXCH selects (empty for any other EXCH), and how many of
// that table's rows hold the token and took the rate; none while the write waits for the caller's
// transaction.
struct LiveRateWrite {
    QString table;
    std::optional<int> rows;
};

// Writes a live rate into every row of a token: EXCH 'H' -> SECUMCURR (LTTIME counted in seconds
// from 01-01-1970), 'C' -> SECUCDS and 'Y' -> SECUBSX (from 01-01-1980). Sets RATE, HIGH, LOW,
// AVGRATE, TRDQTY, CLOSERATE, LTIME and TRNDATE (the epoch plus LTTIME, to the second). Any
// other EXCH, or a token without a row, changes nothing.
//
// Each call commits by itself, also when the caller holds a transaction of its own on `db`: the
// write then goes through a connection of its own once that transaction has ended, committed or
// rolled back (it holds the write lock until then), and the call's faults are thrown at once.
// Values are rounded to their column's scale.
// Throws DbError, and changes nothing, when the package is not in the database (the upgrade run
// has not made it, or is re-making it), when a value does not fit its column, or when the
// database refuses the write.
LiveRateWrite UPD_LRATE(Database& db, double LTOKEN, double LRATE, const QString& EXCH,
                        double LHIGHRATE, double LLOWRATE, double LAVGRATE, double LTRDQTY,
                        double LCLOSERATE, double LTTIME);

}  // namespace tv
