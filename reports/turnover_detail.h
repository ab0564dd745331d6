#pragma once

// Each client's traded value over the whole trade table: quantity (sales counted positive)
// times price times multiplier, brought-forward rows left out.

#include <QList>
#include <QStringList>

namespace tv {

class Database;

// Client code (empty for trades without one) and turnover (empty when every counted trade
// lacks a price or multiplier), by client code.
QList<QStringList> ClientTurnover(Database& db);

}  // namespace tv
