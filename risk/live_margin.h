#pragma once

// The live margin of the refresh (SYSADM.LIVEMARGIN): per client and exchange, the client's
// margins against its money: SPAN (less SPAN_BEN) and MTM value summed over its SYMBOLMARGIN
// rows, the ledger balance FINBAL (credits less debits of PARTYTRN) and the MTM PL of its NETPOS
// rows. Every exchange of the client is covered at once, whichever loop row asks; ledger rows
// without an exchange form a row with an empty exchange. Amounts are stored at two decimals.
//
// Each call replaces the client's rows, so the table ends the same whatever order the clients
// and their exchanges are computed in. With "Ignore Margin Cal." ticked the refresh still calls
// this: the symbol margins of the last refresh that computed them are summed.

#include <QString>
#include <QStringList>

namespace tv {

class Database;

// The loop row's step for one client. Returns the number of rows written.
int InsertLiveMargin(Database& db, const QString& client);

// The same rows for every client of the refresh's client list at once (one read of each table,
// one transaction). Returns the number of rows written.
int InsertAllLiveMargins(Database& db, const QStringList& clients);

}  // namespace tv
