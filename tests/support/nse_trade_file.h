#pragma once

// A busy day's NSE trade file for the refresh: `trades` trades of today by client C1 in the
// futures contract FUTCURUSDINR25JAN2030, one lot each, bought and sold in turn. The refresh's
// trade import reads it in batches of 100 and lets the event loop run between them.

#include <QDate>
#include <QFile>
#include <QLocale>
#include <QStringList>

#include "database.h"

namespace tv::testing {

inline bool WriteNseTradeFile(const QString& path, int trades) {
    const QString day = QLocale::c().toString(QDate::currentDate(), "dd MMM yyyy");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    for (int n = 1; n <= trades; ++n) {
        QStringList field(27);
        field[0] = QString::number(n);
        field[1] = "11";
        field[2] = "FUTCUR";
        field[3] = "USDINR";
        field[4] = "25 JAN 2030";
        field[11] = "1001";
        field[13] = n % 2 ? "1" : "2";
        field[14] = "1";
        field[15] = "83.2575";
        field[17] = "C1";
        field[18] = "M1";
        field[21] = field[22] = field[25] = day + " 10:15:01";
        field[23] = QString::number(5000 + n);
        f.write(field.join(',').toLatin1() + "\r\n");
    }
    return true;
}

// The contract of those trades, and the settings row naming the file as the NSE trade file.
inline void UseNseTradeFile(Database& db, const QString& path) {
    db.exec(
        "INSERT INTO SYSADM.COCONTRACTS (EXCHANGE, CONTNAME, MKTLOT, COMULTIPLIER, SYMBOL, "
        "EXPIRYDATE, INSTRUMENT_TYPE) VALUES ('NSE', 'FUTCURUSDINR25JAN2030', 1000, 1, "
        "'USDINR', '2030-01-25', 'FUTCUR')");
    db.exec("UPDATE SYSADM.PARAMETER SET TRADEFILE=?", {path});
}

}  // namespace tv::testing
