#include "trade_import_steps.h"

#include <gtest/gtest.h>

#include <QVariant>
#include <iterator>

#include "database.h"
#include "temp_install.h"

namespace tv {
namespace {

// A staged record and the trade-table row set beside it; a NULL is an invalid QVariant.
struct DuplicateCase {
    const char* what;
    QVariant tradeNo, orderNo, side, lots, status;       // TRNSE
    QVariant exchange, rowTradeNo, rowOrderNo, rowUnit;  // COTRNMAST
    bool removed;
};

const QVariant null;

// The duplicate test of the NSE and MCX loader imports: trade number, order number and signed
// lots against the exchange's rows (UNIT); an unknown (NULL) in the compared set matches nothing;
// status '16' goes whatever it matches.
const DuplicateCase kDuplicateCases[] = {
    {"bought lots", 11, 501, "1", 2, "11", "NSE", 11, 501, 2, true},
    {"sold lots", 12, 502, "2", 3, "11", "NSE", 12, 502, -3, true},
    {"sale against a purchase", 13, 503, "2", 3, "11", "NSE", 13, 503, 3, false},
    {"other lots", 14, 504, "1", 3, "11", "NSE", 14, 504, 4, false},
    {"other order", 15, 505, "1", 1, "11", "NSE", 15, 999, 1, false},
    {"other trade", 16, 506, "1", 1, "11", "NSE", 99, 506, 1, false},
    {"other exchange", 17, 507, "1", 1, "11", "MCX", 17, 507, 1, false},
    {"no side is a purchase", 18, 508, null, 2, "11", "NSE", 18, 508, 2, true},
    {"order unknown on both sides", 19, null, "1", 1, "11", "NSE", 19, null, 1, false},
    {"unit unknown", 20, 510, "1", 1, "11", "NSE", 20, 510, null, false},
    {"lots unknown", 21, 511, "1", null, "11", "NSE", 21, 511, null, false},
    {"trade number unknown on both sides", null, 512, "1", 1, "11", "NSE", null, 512, 1, false},
    {"status 16 matching nothing", 23, 513, "1", 1, "16", "NSE", 88, 0, 0, true},
    {"status 16 without a trade number", null, 514, "1", 1, "16", "NSE", 87, 0, 0, true},
    {"no status matching nothing", 25, 515, "1", 1, null, "NSE", 86, 0, 0, false},
};

void removeDuplicates(Database& db, bool tuned) {
    if (tuned) {
        db.exec("create index SYSADM.TRNSE_IDX1 on SYSADM.TRNSE(TRADENO,ORDERNO,TRN_QTY)");
        db.exec(
            "create index SYSADM.COTRNMAST_IDX1 on "
            "SYSADM.COTRNMAST(TRADE_DATE,TRADENO,ORDERNO,TRN_QTY)");
        db.exec("create index SYSADM.COTRNMAST_IDX2 on SYSADM.COTRNMAST(EXCHANGE)");
    }
    for (const DuplicateCase& c : kDuplicateCases) {
        db.exec(
            "INSERT INTO SYSADM.TRNSE (TRADENO, ORDERNO, BUYSELLIND, TRN_QTY, TRADESTATUS, "
            "TEMP3) VALUES (?, ?, ?, ?, ?, ?)",
            {c.tradeNo, c.orderNo, c.side, c.lots, c.status, QString::fromLatin1(c.what)});
        db.exec(
            "INSERT INTO SYSADM.COTRNMAST (EXCHANGE, TRADENO, ORDERNO, UNIT, TRN_QTY) VALUES "
            "(?, ?, ?, ?, ?)",
            {c.exchange, c.rowTradeNo, c.rowOrderNo, c.rowUnit, 1000});
    }
    db.exec(RemoveImportedStatement("TRNSE", "orderno", kStagedSignedLots, "NSE"));
    for (const DuplicateCase& c : kDuplicateCases)
        EXPECT_EQ(db.hasRow("SELECT 1 FROM SYSADM.TRNSE WHERE TEMP3 = ?", {c.what}), !c.removed)
            << c.what << (tuned ? ", on the tuned indexes" : "");
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM SYSADM.COTRNMAST").toInt(),
              static_cast<int>(std::size(kDuplicateCases)));
}

// The same records go whether the search runs on the indexes Data Tuning makes or without them.
TEST(DuplicateCheck, RemovesTheStagedRecordsAlreadyInTheTradeTable) {
    for (const bool tuned : {false, true}) {
        testing::TempInstall install;
        removeDuplicates(install.db(), tuned);
    }
}

}  // namespace
}  // namespace tv
