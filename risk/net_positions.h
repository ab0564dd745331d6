#pragma once

// Net positions (SYSADM.NETPOS): one row per client, exchange and contract series, computed in
// the database from the trade table (brought-forward rows are status '13'), the working date's
// prices, the contract master and the daily margin percentages. Each row is written complete:
// quantities, values, MTM and turnover, the lots (MKTLOT, BFQTY in lots) and the delta-weighted
// lots (DLTA); then the option rows of symbols held only long are marked '*' in CLIENTCODE_OLD.
//
// The refresh empties NETPOS before it computes; these functions only add rows. A refresh of
// many clients calls InsertAllNetPositions once before its per-client loop: one pass over the
// trades instead of one per (client, exchange) pair, with the same rows.

#include <QString>
#include <QVariantList>

namespace tv {

class Database;

struct NetPositionOptions {
    QString workingDate;              // "dd-mm-yyyy"; a text that is no date throws DbError
    bool includeBfInAvgRate = false;  // "Include BFQty in AvgRate"
};

// One pair of the refresh's client list: the client's positions on the exchange.
void InsertNetPositions(Database& db, const QString& client, const QString& exchange,
                        const NetPositionOptions& options);

// Which clients a whole refresh computes: those with a client code in the trade table, narrowed
// by the main window's "Code" and "Group" boxes (empty = no narrowing).
struct ClientFilter {
    QString code;
    QString group;  // GROUPCLIENT of the client master
};

// The filter as conditions on `column` of the trade table, each beginning " AND ", with their
// values appended to `binds`; empty when the filter narrows nothing.
QString ClientFilterCondition(const ClientFilter& filter, const QString& column,
                              QVariantList& binds);

// Every pair of the refresh's client list in one pass over the trades; the same rows as
// InsertNetPositions called for each pair. Returns the number of rows written.
int InsertAllNetPositions(Database& db, const ClientFilter& filter,
                          const NetPositionOptions& options);

}  // namespace tv
