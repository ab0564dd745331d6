#pragma once

// The previous day's figures per client, pulled from the currency back office into
// CLIENTSUMM_PD (one row per client code): the margin of the latest margin date, the profit and
// loss after charges, the interest limit, the futures MTM and the option usage. Each pull first
// sets its own columns to 0 on every row, then updates each client the back office returns and
// adds a row for a client not yet there. Rows are never deleted. The far table a pull needs is
// read whole as fields first (FarTable), and its latest day, its filters and its sums are taken
// over that working table, each sum held to its column.
//
// A pull runs in one transaction: a link that cannot be opened or a statement that fails shows
// the error (naming the link and the step) and leaves the table as it was. Run answering
// (RunAnsweringWork), an end the answer throws (the program's Exit) passes on unsaid, the table
// as it was.

#include <QString>
#include <functional>

namespace tv {

class Database;
class Interaction;

// Shows the running count of source rows written (the row's records label).
using ShowRecords = std::function<void(qint64 count)>;

// Each returns true when the whole source was written, false after showing the error.
bool UpdatePrevMargin(Database& db, Interaction& ui, const ShowRecords& records,
                      const QString& link);
bool UpdatePrevPL(Database& db, Interaction& ui, const ShowRecords& records, const QString& link);
bool UpdateIntLimit(Database& db, Interaction& ui, const ShowRecords& records, const QString& link);
bool UpdateFutMTM(Database& db, Interaction& ui, const ShowRecords& records, const QString& link);
bool UpdateOptionUsage(Database& db, Interaction& ui, const ShowRecords& records,
                       const QString& link);

// Creates CLIENTSUMM_PD when it is missing.
void EnsurePreviousDayTable(Database& db);

}  // namespace tv
