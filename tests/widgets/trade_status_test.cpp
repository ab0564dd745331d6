// The main window's trade status per exchange over a small day of trades.

#include "trade_status.h"

#include <gtest/gtest.h>

#include "database.h"
#include "temp_install.h"

namespace tv {
namespace {

TEST(TradeStatus, CountsPerExchangeWithoutBroughtForwardRows) {
    testing::TempInstall install;
    install.db().exec(
        "INSERT INTO SYSADM.COTRNMAST (EXCHANGE, CLIENTCODE, TRADESTATUS, TRADE_TIME) VALUES "
        "('MCX', 'A', '11', '09:00:00'), ('MCX', 'B', '11', '11:00:00'), "
        "('NSE', NULL, '11', '10:00:00'), ('NSE', 'A', '11', '12:30:00'), "
        "('NSE', NULL, '13', '23:00:00'), ('USE', NULL, '13', '08:00:00'), "
        "('BSE', NULL, '11', NULL), ('XYZ', NULL, '11', '13:00:00'), ('nse', NULL, '11', "
        "'14:00:00'), ('MCX', 'C', '11', '9:30:00'), ('MCX', 'D', NULL, '23:59:59')");
    const TradeStatusCounts s = ReadTradeStatus(install.db());
    // MCX all assigned; NSE's brought-forward row left out; USE only brought forward; BSE's
    // trade without a time; other exchange codes, in any case, count nowhere. The last time is
    // the largest text ("9:30:00" after "11:00:00"); a trade without a status is left out.
    EXPECT_EQ(s.unassigned, (std::array<QString, 4>{"0", "1", "0", "1"}));
    EXPECT_EQ(s.lastTradeTime, (std::array<QString, 4>{"9:30:00", "12:30:00", "", ""}));
    EXPECT_EQ(s.trades, (std::array<QString, 4>{"3", "2", "0", "1"}));
}

}  // namespace
}  // namespace tv
