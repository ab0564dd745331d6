#pragma once

// The main window's trade status per exchange (Grid8) and the segment deposits of its segment
// summary (Grid9).

#include <QString>
#include <QStringList>
#include <array>

namespace tv {

class Database;

// The exchanges of Grid8's columns 2 to 5, in order.
inline const QStringList kTradeStatusExchanges = {QStringLiteral("MCX"), QStringLiteral("NSE"),
                                                  QStringLiteral("USE"), QStringLiteral("BSE")};

// Per exchange (in kTradeStatusExchanges order) the day's trades, brought-forward rows left out:
// how many have no client code ("0" when none), the last trade time (empty when none) and how
// many there are ("0" when none). Other exchange codes count nowhere.
struct TradeStatusCounts {
    std::array<QString, 4> unassigned{"0", "0", "0", "0"};
    std::array<QString, 4> lastTradeTime;
    std::array<QString, 4> trades{"0", "0", "0", "0"};
};
TradeStatusCounts ReadTradeStatus(Database& db);

// The segments of Grid9's rows: 1 MCX, 2 NSE.
enum class Segment { Mcx = 1, Nse = 2 };

// Stores a segment's deposit, in lakhs, in the settings row; false when there is no settings
// row to hold it.
bool SaveSegmentDeposit(Database& db, Segment segment, double lakhs);

}  // namespace tv
