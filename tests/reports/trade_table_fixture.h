#pragma once

// One trading day of the trade table for the trade-table reports: brought-forward rows, buys
// and sells with brokerage, the same contract on MCX and NSE, an option at two strikes, a JPY
// option at its multiplier, flat contracts, a client without a master row, a contract without
// one, and another day's trade.
//
// Clients: C1 and C2 (trades of every kind), C3 (no master row), C4 (only a brought-forward
// option, no master row), C5 (one flat future).

#include <QDate>
#include <QString>
#include <QVariant>

#include "database.h"
#include "oracle_values.h"

namespace tv::testing {

struct FixtureTrade {
    const char* exchange;
    const char* client;
    const char* type;
    const char* symbol;
    QVariant strike;
    const char* optionType;
    const char* status;
    double qty;
    double price;
    QVariant brokerage;
    double multiplier;
    QVariant tradeNo;
    const char* userId;
    const char* ctclId;
    int dayOffset = 0;  // days after the fixture day
};

inline void AddTradeTableDay(Database& db, const QDate& day) {
    const QString expiry = QStringLiteral("2099-01-29");
    const char* contracts[][4] = {
        {"NSE", "FUTCUR", "USDINR", "1000"}, {"MCX", "FUTCUR", "USDINR", "1000"},
        {"NSE", "OPTCUR", "USDINR", "1000"}, {"NSE", "OPTCUR", "JPYINR", "100000"},
        {"NSE", "FUTCUR", "EURINR", "1000"}, {"USE", "FUTCUR", "GBPINR", "1000"},
    };
    for (const auto& c : contracts)
        db.exec(
            "INSERT INTO SYSADM.COCONTRACTS (EXCHANGE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, "
            "CONTNAME, MKTLOT, COMULTIPLIER) VALUES (?, ?, ?, ?, ?, ?, 1)",
            {c[0], c[1], c[2], expiry, QString(c[1]) + c[2] + "29JAN2099", QString(c[3]).toInt()});
    for (const char* code : {"C1", "C2", "C5"})
        db.exec("INSERT INTO SYSADM.PARTYMST (PAR_CODE, PAR_NAME) VALUES (?, ?)",
                {code, QString("CLIENT ") + code});
    db.exec(
        "INSERT INTO SYSADM.COBRANCHFILE (EXCHANGE, BRANCHCODE, CTCLID) VALUES "
        "('NSE', 'NEAT7', '111122223333'), ('NSE', 'NEAT8', '999988887777')");

    const QVariant none;
    const FixtureTrade trades[] = {
        // C1: a brought-forward future, bought and sold today, and bought on another day.
        {"NSE", "C1", "FUTCUR", "USDINR", 0, "FX", "13", 2000, 80, none, 1, none, "", ""},
        {"NSE", "C1", "FUTCUR", "USDINR", 0, "FX", "11", 3000, 82, 10, 1, 101, "U1",
         "111122223333AB"},
        {"NSE", "C1", "FUTCUR", "USDINR", 0, "FX", "11", -1500, 83, 5, 1, 102, "U2",
         "999988887777XY"},
        {"NSE", "C1", "FUTCUR", "USDINR", 0, "FX", "11", 7000, 81, none, 1, 100, "U1", "", -1},
        // C1: one option at two strikes.
        {"NSE", "C1", "OPTCUR", "USDINR", 82.5, "CE", "11", 2000, 0.25, none, 1, 103, "U1", ""},
        {"NSE", "C1", "OPTCUR", "USDINR", 80, "CE", "11", -1000, 0.1, none, 1, 104, "U1", ""},
        // C1: a flat contract, and a contract the contract master lacks.
        {"NSE", "C1", "FUTCUR", "EURINR", 0, "FX", "11", 1000, 90, 2, 1, 105, "U1", ""},
        {"NSE", "C1", "FUTCUR", "EURINR", 0, "FX", "11", -1000, 91, 2, 1, 106, "U1", ""},
        {"NSE", "C1", "FUTCUR", "CHFINR", 0, "FX", "11", 1000, 70, none, 1, 107, "U1", ""},
        // C2: the same trade on NSE and MCX, a JPY option, a USE future.
        {"NSE", "C2", "FUTCUR", "USDINR", 0, "FX", "11", 5000, 82, none, 1, 301, "U3", ""},
        {"MCX", "C2", "FUTCUR", "USDINR", none, "FX", "11", 5000, 82, none, 1, 302, "U3", ""},
        {"NSE", "C2", "OPTCUR", "JPYINR", 1.25, "PE", "11", 100000, 0.5, none, 0.01, 303, "U3", ""},
        {"USE", "C2", "FUTCUR", "GBPINR", 0, "FX", "11", 1000, 100, none, 1, 401, "U3", ""},
        // C3 has no master row; C4 holds only a brought-forward option; C5 is flat.
        {"NSE", "C3", "FUTCUR", "USDINR", 0, "FX", "11", 1000, 82, none, 1, 501, "U4", ""},
        {"NSE", "C4", "OPTCUR", "USDINR", 82.5, "CE", "13", 3000, 0.2, none, 1, none, "", ""},
        {"NSE", "C5", "FUTCUR", "EURINR", 0, "FX", "11", 1000, 90, none, 1, 601, "U5", ""},
        {"NSE", "C5", "FUTCUR", "EURINR", 0, "FX", "11", -1000, 90.5, none, 1, 602, "U5", ""},
    };
    for (const FixtureTrade& t : trades)
        db.exec(
            "INSERT INTO SYSADM.COTRNMAST (EXCHANGE, CLIENTCODE, INSTRUMENT_TYPE, SYMBOL, "
            "EXPIRYDATE, STRIKEPRICE, OPTIONTYPE, SECURITYNAME, TRADE_DATE, TRADESTATUS, "
            "TRN_QTY, TRADEPRICE, NETPRICE, TRN_BROK, MULTIPLIER, TRADENO, ORDERNO, "
            "TRADE_TIME, ORDER_TIME, USERID, CTCLID, ORGCLIENTID) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {t.exchange,
             t.client,
             t.type,
             t.symbol,
             expiry,
             t.strike,
             t.optionType,
             QString(t.type) + t.symbol + "29JAN2099",
             isoDateText(day.addDays(t.dayOffset)),
             t.status,
             t.qty,
             t.price,
             t.price,
             t.brokerage,
             t.multiplier,
             t.tradeNo,
             t.tradeNo.isNull() ? none : QVariant(t.tradeNo.toInt() + 9000),
             t.tradeNo.isNull() ? none : QVariant("10:00:01"),
             t.tradeNo.isNull() ? none : QVariant("09:59:59"),
             t.userId,
             t.ctclId,
             QString(t.client).toLower()});
    // Closing prices of the day; the 80 strike and the EURINR and GBPINR futures have none. A
    // price of the day before must not be taken.
    const char* prices[][5] = {
        {"NSE", "FUTCURUSDINR29JAN2099", "0", "FX", "84"},
        {"MCX", "FUTCURUSDINR29JAN2099", "0", "FX", "83"},
        {"NSE", "OPTCURUSDINR29JAN2099", "82.5", "CE", "1.5"},
    };
    for (const auto& p : prices)
        db.exec(
            "INSERT INTO SYSADM.CODAILYPRICE (WDATE, EXCHANGE, CONTNAME, STRIKEPRICE, "
            "OPTIONTYPE, CLOSPRICE) VALUES (?, ?, ?, ?, ?, ?)",
            {isoDateText(day), p[0], p[1], QString(p[2]).toDouble(), p[3],
             QString(p[4]).toDouble()});
    db.exec(
        "INSERT INTO SYSADM.CODAILYPRICE (WDATE, EXCHANGE, CONTNAME, STRIKEPRICE, "
        "OPTIONTYPE, CLOSPRICE) VALUES (?, 'NSE', 'FUTCUREURINR29JAN2099', 0, 'FX', 95)",
        {isoDateText(day.addDays(-1))});
}

}  // namespace tv::testing
