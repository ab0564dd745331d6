/*
 * Reads and writes the working date's closing rates in codailyprice against the day's trades in
 * cotrnmast. Each entry point first turns the operator's dd-mm-yyyy date into stored form through
 * storedDate, which throws DbError on a bad date. HasMissingRates and MissingRateRows share
 * kUnpricedContracts, so both see the same contracts. MissingRateRows builds the entry-grid rows
 * whose edited form SaveClosingRates writes back in one transaction. CarryForwardNseRates works on
 * NSE alone, copying earlier closes rather than asking for them.
 */
#include "closing_rates.h"

#include <QDate>
#include <QLocale>
#include <QSqlQuery>

#include "database.h"
#include "figure_text.h"
#include "oracle_values.h"

namespace tv {

namespace {

// `what` only names the date in the error text, e.g. "The working date "31-02-2024" is not a date
// dd-mm-yyyy."
QString storedDate(const QString& ddmmyyyy, const char* what) {
    const auto d = parseDdMmYyyy(ddmmyyyy);
    if (!d)
        throw DbError(
            QStringLiteral("The %1 \"%2\" is not a date dd-mm-yyyy.").arg(what, ddmmyyyy));
    return isoDateText(*d);
}

// Contracts traded on the day, each as (name without expiry, strike, option type, expiry month,
// instrument type, exchange), without those holding a non-zero close that day.
const QString kUnpricedContracts = QStringLiteral(
    // The day's distinct series first: the text functions then run once per contract, not
    // once per trade (MINUS removes what the first part still repeats).
    "select substr(securityname,1,length(securityname)-9), nvl(strikeprice,0), "
    "nvl(optiontype,'FX'), to_char(expirydate,'MONYYYY'), instrument_type, exchange "
    "from (select distinct securityname, strikeprice, optiontype, expirydate, instrument_type, "
    "exchange from sysadm.cotrnmast where trade_date=?) "
    "minus "
    "select distinct substr(contname,1,length(contname)-9), nvl(strikeprice,0), "
    "nvl(optiontype,'FX'), to_char(expirydate,'MONYYYY'), substr(contname,1,6), exchange "
    "from sysadm.codailyprice where wdate=? and nvl(closprice,0)<>0");

}  // namespace

int CarryForwardNseRates(Database& db, const QString& workingDate) {
    const QString wd = storedDate(workingDate, "working date");
    // The day's distinct series first, so that NVL runs once per contract, not once per trade.
    Rows a =
        db.query(QStringLiteral("select securityname, nvl(strikeprice,0), nvl(optiontype,'FX'), "
                                "expirydate, exchange from (select distinct securityname, "
                                "strikeprice, optiontype, expirydate, exchange "
                                "from sysadm.cotrnmast where trade_date=? and exchange='NSE') "
                                "minus "
                                "select contname, nvl(strikeprice,0), nvl(optiontype,'FX'), "
                                "expirydate, exchange from sysadm.codailyprice "
                                "where wdate=? and exchange='NSE'"),
                 {wd, wd});
    // All contracts are read out before the first insert, so no insert runs while the minus query
    // is still being read.
    QList<QVariantList> missing;
    while (a.next())
        missing.push_back({a.value(0), a.value(1), a.value(2), a.value(3), a.value(4)});
    int added = 0;
    // Bind order: wd, name, expiry, exchange, option type and strike fill the inserted row; name,
    // option type, strike and wd then find the earlier close. With limit 1, each contract adds 0
    // or 1 rows.
    for (const QVariantList& m : missing) {
        // The latest earlier close, so that the copy is the contract's last known rate.
        added += db.exec(
            QStringLiteral("insert into sysadm.codailyprice"
                           "(wdate,contname,closprice,expirydate,exchange,optiontype,strikeprice) "
                           "select ?, ?, closprice, ?, ?, ?, ? from sysadm.codailyprice "
                           "where contname=? and nvl(optiontype,'FX')=? and nvl(strikeprice,0)=? "
                           "and exchange='NSE' and nvl(closprice,0)<>0 and wdate<? "
                           "order by wdate desc limit 1"),
            {wd, m[0], m[3], m[4], m[2], m[1], m[0], m[2], m[1], wd});
    }
    // Counts only contracts that had an earlier non-zero NSE close; the rest stay unpriced and
    // surface in HasMissingRates.
    return added;
}

bool HasMissingRates(Database& db, const QString& workingDate) {
    const QString wd = storedDate(workingDate, "working date");
    // Both binds are the same date: the trade date of the first part and the price date of the
    // part taken away.
    return db.hasRow(kUnpricedContracts, {wd, wd});
}

QList<RateEntryRow> MissingRateRows(Database& db, const QString& workingDate) {
    const QString wd = storedDate(workingDate, "working date");
    Rows q = db.query(kUnpricedContracts, {wd, wd});
    QList<QVariantList> contracts;
    while (q.next())
        contracts.push_back(
            {q.value(0), q.value(1), q.value(2), q.value(3), q.value(4), q.value(5)});
    QList<RateEntryRow> rows;
    for (const QVariantList& c : contracts) {
        // The expiry day of a trade of the contract: the list holds only the month.
        const QVariant expiry =
            db.scalar(QStringLiteral("select expirydate from sysadm.cotrnmast where exchange=? "
                                     "and strikeprice=? and optiontype=? "
                                     "and substr(securityname,1,length(securityname)-9)=? "
                                     "and to_char(expirydate,'MONYYYY')=?"),
                      {c[5], c[1], c[2], c[0], c[3]});
        const auto date = parseIsoDate(expiry.toString());
        // Skipped when no trade matches (the scalar is null) or the stored expiry does not parse
        // as an ISO date.
        if (expiry.isNull() || !date) continue;
        const QString name = c[0].toString();
        // name is securityname without its last 9 characters; mid(6) then drops the first six, the
        // part the query compares with the instrument type. A 20-character securityname gives an
        // 11-character name and a 5-character symbol.
        rows.push_back({name.mid(6), QLocale::c().toString(*date, QStringLiteral("dd-MMM-yyyy")),
                        QStringLiteral("0"), c[5].toString(), c[2].toString(),
                        figureText(c[1].toDouble()), c[4].toString()});
    }
    return rows;
}

void SaveClosingRates(Database& db, const QString& workingDate, const QList<RateEntryRow>& rows) {
    const QString wd = storedDate(workingDate, "working date");
    Transaction t(db);
    for (int i = 0; i < rows.size(); ++i) {
        const RateEntryRow& r = rows[i];
        // value() reads cells past the end of a short row as empty, so a row without a symbol cell
        // is passed over too.
        if (r.value(0).isEmpty()) continue;
        // The mask matches the dd-MMM-yyyy text that MissingRateRows puts in the grid.
        const auto expiry = parseDateMask(r.value(1), QStringLiteral("DD-MON-YYYY"));
        if (!expiry)
            throw DbError(QStringLiteral("Row %1: the expiry date \"%2\" is not a date.")
                              .arg(i + 1)
                              .arg(r.value(1)));
        const QString exp = isoDateText(expiry->date());
        // A strike that parses is bound as a number, so strikeprice is compared numerically; other
        // text is bound as typed.
        const QVariant strike =
            parseNumber(r.value(5)) ? QVariant(*parseNumber(r.value(5))) : QVariant(r.value(5));
        // substr(contname,7,length-15) drops the 6-character prefix and the 9-character expiry
        // suffix, leaving the symbol that MissingRateRows cut out with mid(6); a 20-character
        // contname yields characters 7 to 11.
        db.exec(QStringLiteral("delete from sysadm.codailyprice where wdate=? "
                               "and substr(contname,7,length(contname)-15)=? and expirydate=? "
                               "and exchange=? and strikeprice=? and optiontype=?"),
                {wd, r.value(0), exp, r.value(3), strike, r.value(4)});
        // The contract name is rebuilt in the stored layout: instrument type, symbol, then expiry
        // as DDMONYYYY, all in upper case.
        const QString contract =
            (r.value(6) + r.value(0).trimmed() +
             formatDateMask(expiry->date().startOfDay(), QStringLiteral("DDMONYYYY")))
                .toUpper();
        db.exec(
            QStringLiteral("insert into sysadm.codailyprice"
                           "(wdate,contname,closprice,expirydate,exchange,optiontype,strikeprice) "
                           "values(?,?,?,?,?,?,?)"),
            {wd, contract, LeadingNumber(r.value(2)), exp, r.value(3), r.value(4), strike});
    }
    t.commit();
}

}  // namespace tv
