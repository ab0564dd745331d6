#pragma once

// Expiry update (window expupdate): rolls one exchange's stored references to an expiry date
// over to a new date: the SPAN risk parameters, the trades, the contract master and the daily
// prices, with the contract names rebuilt for the new expiry. One transaction: a failing
// statement leaves all four tables as they were. The risk parameters are in SYSTEM and the rest
// in SYSADM: their changes run once SYSADM's are saved (Database::changeSystemAfterCommit), so
// after a kill both are rolled or neither; when they cannot be written at once (a full disk) the
// operator is told, and they are written at the next start or refresh.

#include <QString>

namespace tv {

class Database;
class Interaction;

enum class ExpiryUpdateResult { OldMissing, NewMissing, Failed, Done };

// The roll for `exchange` from `oldExpiry` to `newExpiry` (both "dd-mm-yyyy"), with its
// messages. A new expiry that already has rows of the exchange is not doubled: the contract
// master keeps the row already there for each name; in the prices and risk parameters a rolled
// row replaces the new-expiry row it would duplicate; trades come together.
ExpiryUpdateResult RunExpiryUpdate(Database& db, Interaction& ui, const QString& exchange,
                                   const QString& oldExpiry, const QString& newExpiry);

}  // namespace tv
