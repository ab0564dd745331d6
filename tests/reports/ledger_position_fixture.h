#pragma once

// Small fixtures for the ledger balance, open-position, MTM summary and client position reports:
// ledger rows, trades of the two trade tables, price rows, and a price workbook.

#include <xlsxwriter.h>

#include <QDate>
#include <QFile>
#include <QList>
#include <QString>
#include <QVariant>

#include "database.h"
#include "oracle_values.h"

namespace tv::testing {

inline void AddLedger(Database& db, const QString& code, const QDate& day, const QVariant& credit,
                      const QVariant& debit) {
    db.exec(
        "INSERT INTO SYSADM.PARTYTRN (PARTY_CD, EXCHANGE, WDATE, CREDIT, DEBIT) "
        "VALUES (?, 'NSE', ?, ?, ?)",
        {code, isoDateText(day), credit, debit});
}

struct Trade {
    QVariant client;
    const char* symbol;
    QDate expiry;
    const char* status;
    double qty;
    double price;
    const char* userId = "U1";
    const char* exchange = "NSE";
    const char* type = "FUTCUR";
    QVariant strike = {};
    QVariant optionType = {};
};

// A trade of `table` (FOTRNMAST or COTRNMAST) on `day`; its security name is the contract's
// name as the price tables hold it.
inline void AddTrade(Database& db, const QString& table, const QDate& day, const Trade& t) {
    const QString name =
        QString(t.type) + t.symbol + formatDateMask(QDateTime(t.expiry, QTime(0, 0)), "DDMONYYYY");
    db.exec("INSERT INTO SYSADM." + table +
                " (EXCHANGE, TRADE_DATE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, STRIKEPRICE, "
                "OPTIONTYPE, TRADEPRICE, TRN_QTY, USERID, CLIENTCODE, SECURITYNAME, TRADESTATUS) "
                "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)",
            {t.exchange, isoDateText(day), t.type, t.symbol, isoDateText(t.expiry), t.strike,
             t.optionType, t.price, t.qty, t.userId, t.client, name, t.status});
}

inline QString ContractName(const char* type, const char* symbol, const QDate& expiry) {
    return QString(type) + symbol + formatDateMask(QDateTime(expiry, QTime(0, 0)), "DDMONYYYY");
}

inline void SetHouseCodes(Database& db, const QString& mcx, const QString& nse) {
    db.exec("UPDATE SYSADM.PARA SET FOCMID = ? WHERE EXCHANGE = 'MCX'", {mcx});
    db.exec("UPDATE SYSADM.PARA SET FOCMID = ? WHERE EXCHANGE = 'NSE'", {nse});
}

// A workbook of a head row and rows whose second cell is `name` and twelfth `price` (an empty
// text leaves the cell empty; a text that is no number is written as text).
struct PriceLine {
    const char* name;
    const char* price;
};
inline bool WritePriceBook(const QString& path, const QList<PriceLine>& lines) {
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Prices");
    for (int c = 0; c < 12; ++c)
        worksheet_write_string(sheet, 0, c,
                               QByteArray("H").append(QByteArray::number(c)).constData(), nullptr);
    int r = 1;
    for (const PriceLine& l : lines) {
        worksheet_write_string(sheet, r, 0, "X", nullptr);
        worksheet_write_string(sheet, r, 1, l.name, nullptr);
        bool isNumber = false;
        const double v = QString(l.price).toDouble(&isNumber);
        if (isNumber)
            worksheet_write_number(sheet, r, 11, v, nullptr);
        else if (*l.price)
            worksheet_write_string(sheet, r, 11, l.price, nullptr);
        ++r;
    }
    return workbook_close(book) == LXW_NO_ERROR;
}

}  // namespace tv::testing
