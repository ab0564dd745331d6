#pragma once

// What the watch window shows: the per-client risk table over the previous day's figures and
// the refresh's tables, the short-selling list, one client's net position and the spread
// difference of its futures. Rows come back as values in grid column order; a NULL is an empty
// cell. Client codes, groups and symbols travel as bound values.

#include <QList>
#include <QString>
#include <QVariant>

namespace tv {

class Database;

// Columns of the watch grid, 1-based, as they follow one another in a row.
inline constexpr int kWatchColumns = 19;

// One row per client code found in any source (previous-day figures, brought-forward option
// premium when `prevOptionNew`, net positions, client summary, live margin), with its name and
// group from the client master (empty when it has none). A `group` other than exactly "ALL"
// keeps the clients of that group only. No ordering. Columns 11 (net limit) and 16 (limit
// available) are worked out from the returned sums; they are NULL when a sum they need is.
QList<QVariantList> WatchGridRows(Database& db, const QString& group, bool prevOptionNew);

// Net positions with negative net lots of clients known to the client master: exchange, code,
// name, symbol, lots.
QList<QVariantList> ShortSellingRows(Database& db);

// One client's open contracts (brought-forward, bought or sold quantity not 0), of one symbol
// when `symbol` is not empty: exchange, symbol, expiry "dd-MM-yy", option type, strike,
// BF lots, bought lots, sold lots, net lots, net value, average rate, closing rate, MTM.
// `summarized`: one row per exchange, symbol and lot size with the sums, expiry and option type
// empty and strike, average and closing rate 0. Throws DbError when the database refuses.
QList<QVariantList> ClientNetPositionRows(Database& db, const QString& code, const QString& symbol,
                                          bool summarized);

// Per futures symbol of the client: symbol, average-value difference (short side less long
// side), closing-value difference (long side less short side) and MTM. `todaysTrades` sides
// the rows by today's sold less bought quantity instead of the net position. A symbol held on
// one side only has no differences (NULL). Throws DbError when the database refuses.
QList<QVariantList> SpreadDiffRows(Database& db, const QString& code, bool todaysTrades);

}  // namespace tv
