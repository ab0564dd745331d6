#pragma once

// The clients' ledger balances: credits less debits over every ledger row of a client, an empty
// amount counting 0. Clients whose balance is 0 are left out.

#include <QList>
#include <QStringList>

namespace tv {

class Database;

// Rows of code and balance ("Code", "Bal"), by code. A non-empty `code` lists that exact code
// only (as typed: no upper-casing).
QList<QStringList> DepositBalances(Database& db, const QString& code);

}  // namespace tv
