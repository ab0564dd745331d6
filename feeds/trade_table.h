#pragma once

// The trade table COTRNMAST: its trade-status codes, the sign rule of its quantities, and the
// per-day copies (day trade tables) that the trade imports create and hand to the fix-up.
//
// A row is one exchange trade of the firm or one brought-forward position (status '13'). The
// imports write the file's quantity in lots, signed by the side, into both UNIT and TRN_QTY;
// the fix-up then turns TRN_QTY into units (lots x the contract's market lot) and fills
// MULTIPLIER and CLIENTCODE. A row's money value is TRN_QTY x TRADEPRICE x MULTIPLIER.

#include <QString>

namespace tv {

class Database;

namespace TradeStatus {
inline const QString Intraday = QStringLiteral("11");        // written by the line imports
inline const QString BroughtForward = QStringLiteral("13");  // positions carried into the day
inline const QString NeverImported = QStringLiteral("16");   // dropped from staging
inline const QString Purged17 = QStringLiteral("17");        // deleted after the NSE/BSE imports
inline const QString Purged19 = QStringLiteral("19");
inline const QString CarriedForward = QStringLiteral("CF");  // kept in lots by the fix-up
}  // namespace TradeStatus

// "2" is a sale; every other side counts as a buy.
inline int SideSign(const QString& buySellInd) {
    return buySellInd == QLatin1String("2") ? -1 : 1;
}

// The day trade table of an exchange prefix ("NC" NSE, "MC" MCX, "BC" BSE, "UC" USE) and a
// working date "dd-MM-yyyy": the prefix and the date's digits, NC05012024. Throws DbError when
// the result is not a plain table name.
QString DayTradeTableName(const QString& prefix, const QString& workingDate);

// Loader imports probe the dictionary under any owner and drop the table's constraints on every
// run; line imports probe SYSADM only.
enum class DayTableImport { Loader, Line };

// Creates SYSADM.<name> when missing, as an empty table with exactly the columns of COTRNMAST,
// with the index <name>_IDX on (TRADENO, ORDERNO, TRADE_TIME, TRN_QTY); the loader imports then
// drop whatever constraints it has. Returns true when the table was created.
bool PrepareDayTradeTable(Database& db, const QString& name, DayTableImport kind);

// After a run's rows are written: <name>_IDX1 on IMP_FLAG when the table has no index on it.
void EnsureImpFlagIndex(Database& db, const QString& name, DayTableImport kind);

// The CREATE TABLE statement of a day trade table: COTRNMAST's columns with their declared
// types.
QString DayTradeTableDdl(Database& db, const QString& name);

}  // namespace tv
