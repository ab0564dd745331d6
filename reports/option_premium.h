#pragma once

// The option premium per client: what the client owes (negative) or is owed (positive) for the
// premium of the day's option trades and of every option row the trade table holds.

#include <QList>
#include <QString>
#include <QStringList>

namespace tv {

class Database;

// Client code, premium of the day's option trades (status '11'), premium of all option rows
// (brought-forward rows at their stored price); quantity x price x multiplier, negated. One
// line per client with option rows; `client` (exact) keeps one client, empty keeps all.
QList<QStringList> OptionPremium(Database& db, const QString& client);

}  // namespace tv
