#include "bf_positions_backoffice.h"

#include <QHash>
#include <cmath>
#include <optional>
#include <vector>

#include "database.h"
#include "interaction.h"
#include "oracle_values.h"
#include "record_layout.h"

namespace tv {

namespace {

// The far tables of each back office: trades, contracts, prices, clients, company.
struct FarTables {
    const char* trades;
    const char* contracts;
    const char* prices;
    const char* clients;
    const char* company;
};

FarTables farTables(BackOffice source) {
    if (source == BackOffice::Currency)
        return {"CUTRNMAST", "CUCONTRACTS", "CUDAILYPRICE", "CUPARTYMST_fixes", "CUPARA"};
    return {"COTRNMAST", "COCONTRACTS", "CODAILYPRICE", "PARTYMST_fixes", "PARA"};
}

const QString kTrades = QStringLiteral("COTRNMAST");

// The far trades as the netting reads them. What becomes a column of a brought-forward row is
// read within that column: the client, the instrument, the symbol and the contract are keys that
// no trade may leave empty; the quantity in units is a whole number. The currency back office's
// exchange is stored as it stands, the others' only by its first three characters.
RecordLayout tradesLayout(BackOffice source) {
    const auto key = [](int position, const char* name) {
        return KeyField(position, QLatin1String(name), {kTrades, QLatin1String(name)});
    };
    const auto figure = [](int position, const char* name) {
        return NumberField(position, QLatin1String(name), {kTrades, QLatin1String(name)},
                           LayoutSign::Any, LayoutBlank::Null);
    };
    return RecordLayout::WithTail(
        QStringLiteral("SYSADM.") + QLatin1String(farTables(source).trades), QChar(),
        {key(0, "CLIENTCODE"), key(1, "INSTRUMENT_TYPE"), key(2, "SYMBOL"),
         BackOfficeDateField(3, QStringLiteral("EXPIRYDATE"), LayoutBlank::Null),
         BackOfficeKeyField(4, "OPTIONTYPE", {kTrades, "OPTIONTYPE"}), figure(5, "STRIKEPRICE"),
         key(6, "SECURITYNAME"),
         WholeField(7, QStringLiteral("TRN_QTY"), {kTrades, QStringLiteral("TRN_QTY")},
                    LayoutSign::Any, LayoutBlank::Null),
         figure(8, "MULTIPLIER"),
         source == BackOffice::Currency ? BackOfficeKeyField(9, "EXCHANGE", {kTrades, "EXCHANGE"})
                                        : BackOfficeKeyField(9, "EXCHANGE"),
         BackOfficeDateField(10, QStringLiteral("TRADE_DATE"), LayoutBlank::Null),
         BackOfficeKeyField(11, "TRADESTATUS")});
}

// The far contracts: the lot is a whole number, only computed with, never below 0 (a lot of 0 is
// no contract's, and gives no lots).
const RecordLayout& contractsLayout() {
    static const RecordLayout layout = RecordLayout::WithTail(
        QStringLiteral("CONTRACTS"), QChar(),
        {BackOfficeKeyField(0, "CONTNAME"), BackOfficeKeyField(1, "EXCHANGE"),
         WholeField(2, QStringLiteral("MKTLOT"), 0, LayoutSign::NotNegative, LayoutBlank::Null)});
    return layout;
}

// The far closing prices: the price is kept as the brought-forward row keeps it.
const RecordLayout& pricesLayout() {
    static const RecordLayout layout = RecordLayout::WithTail(
        QStringLiteral("PRICES"), QChar(),
        {BackOfficeDateField(0, QStringLiteral("WDATE"), LayoutBlank::Null),
         BackOfficeKeyField(1, "CONTNAME"), BackOfficeKeyField(2, "EXCHANGE"),
         BackOfficeKeyField(3, "OPTIONTYPE"),
         BackOfficeFigureField(4, QStringLiteral("STRIKEPRICE")),
         NumberField(5, QStringLiteral("CLOSPRICE"), {kTrades, QStringLiteral("TRADEPRICE")},
                     LayoutSign::Any, LayoutBlank::Null)});
    return layout;
}

const RecordLayout& clientsLayout() {
    static const RecordLayout layout = RecordLayout::WithTail(
        QStringLiteral("CLIENTS"), QChar(),
        {BackOfficeKeyField(0, "PARTY_CD"), BackOfficeKeyField(1, "EXCHANGE")});
    return layout;
}

const RecordLayout& companyLayout() {
    static const RecordLayout layout = RecordLayout::WithTail(QStringLiteral("COMPANY"), QChar(),
                                                              {BackOfficeKeyField(0, "COMCMID")});
    return layout;
}

// A whole figure as 64 bits hold it, where it is one (a double only where it is that number).
std::optional<qint64> wholeOf(const QVariant& v) {
    if (v.typeId() == QMetaType::LongLong) return v.toLongLong();
    const double d = v.toDouble();
    if (d != std::trunc(d) || !(std::fabs(d) < 9223372036854775808.0)) return std::nullopt;
    return static_cast<qint64>(d);
}

// UNIT, the units in lots, rounded half away from zero; NULL without a lot (a lot of 0 counts as
// no contract). Whole quantities and lots are divided in whole numbers: a double would give
// 1234567890123460 for 1234567890123456 lots of 1000.
QVariant lotsOf(const QVariant& quantity, const QVariant& lot) {
    if (quantity.isNull() || lot.isNull() || lot.toDouble() == 0) return QVariant();
    const auto q = wholeOf(quantity);
    const auto l = wholeOf(lot);
    if (!q || !l) return OraRound(quantity.toDouble() / lot.toDouble(), 0);
    const qint64 whole = *q / *l;
    const qint64 rest = *q % *l;
    // |rest| >= |lot| - |rest|, worked without overflow: the half rounds away from zero.
    const quint64 r1 = rest < 0 ? 0 - quint64(rest) : quint64(rest);
    const quint64 l1 = *l < 0 ? 0 - quint64(*l) : quint64(*l);
    if (r1 == 0 || r1 < l1 - r1) return whole;
    return ((*q < 0) != (*l < 0)) ? whole - 1 : whole + 1;
}

// The netting over the working tables: the trades up to the position day, open on it, of
// clients of the back office on the exchange, the firm's own left out, netted per client and
// contract. The columns: the client, instrument, symbol, expiry, option type, contract, summed
// units, strike, closing price, exchange, multiplier and lot.
QString nettingStatement(BackOffice source, const FarTable& trades, const FarTable& prices,
                         const FarTable& contracts, const FarTable& clients,
                         const FarTable& company) {
    // The currency back office writes exchanges in full; the other two only agree with us on
    // the first three characters.
    const bool currency = source == BackOffice::Currency;
    auto exchange = [currency](const char* alias) {
        const QString column = *alias ? QStringLiteral("%1.EXCHANGE").arg(QLatin1String(alias))
                                      : QStringLiteral("EXCHANGE");
        return currency ? column : QStringLiteral("SUBSTR(%1,1,3)").arg(column);
    };
    // A blank option type is NULL, so NULL and blank both count as a future.
    const QString written =
        QStringLiteral("DECODE(NVL(C1.OPTIONTYPE,'FX'),'FF','FX',NVL(C1.OPTIONTYPE,'FX'))");
    // Only the currency back office matches its "FF" trades to the "FX" price.
    const QString joined = currency ? written : QStringLiteral("NVL(C1.OPTIONTYPE,'FX')");
    const QString strike = QStringLiteral("NVL(C1.STRIKEPRICE,0)");
    // Each joined table as the netting compares it, a row once: a client, a contract or a
    // price that the back office writes twice in the same values (" C1 " beside "C1") is one.
    // Two prices or two lots of one contract stay two rows (NetBackOfficePositions refuses them).
    QString sql =
        QStringLiteral(
            "SELECT P1.PARTY_CD,C1.INSTRUMENT_TYPE,C1.SYMBOL,C1.EXPIRYDATE,%1,C1.SECURITYNAME,"
            "SUM(C1.TRN_QTY),%2,NVL(C2.CLOSPRICE,0),%3,C1.MULTIPLIER,CON.MKTLOT "
            "FROM %4 C1 "
            "LEFT JOIN (SELECT DISTINCT WDATE,CONTNAME,%5 EXCHANGE,NVL(OPTIONTYPE,'FX') "
            "OPTIONTYPE,NVL(STRIKEPRICE,0) STRIKEPRICE,CLOSPRICE FROM %6) C2 ON C2.WDATE=? "
            "AND C2.CONTNAME=C1.SECURITYNAME AND C2.EXCHANGE=%3 AND C2.OPTIONTYPE=%7 "
            "AND C2.STRIKEPRICE=%2 ")
            .arg(written, strike, exchange("C1"), trades.name(), exchange(""), prices.name(),
                 joined) +
        QStringLiteral(
            "LEFT JOIN (SELECT DISTINCT CONTNAME,%1 EXCHANGE,MKTLOT FROM %2) CON "
            "ON CON.CONTNAME=C1.SECURITYNAME AND CON.EXCHANGE=%3 "
            "JOIN (SELECT DISTINCT PARTY_CD,%1 EXCHANGE FROM %4) P1 "
            "ON P1.PARTY_CD=C1.CLIENTCODE AND P1.EXCHANGE=%3 "
            "WHERE C1.TRADE_DATE<=? AND C1.EXPIRYDATE>=? AND C1.TRADESTATUS NOT IN ('BF','CF') "
            "AND NOT EXISTS (SELECT 1 FROM %5 F WHERE F.COMCMID=C1.CLIENTCODE) ")
            .arg(exchange(""), contracts.name(), exchange("C1"), clients.name(), company.name());
    if (source == BackOffice::FxData) sql += QStringLiteral("AND C1.CLIENTCODE<>'PRO' ");
    return sql + QStringLiteral(
                     "GROUP BY P1.PARTY_CD,C1.INSTRUMENT_TYPE,C1.SYMBOL,%1,%2,C1.EXPIRYDATE,"
                     "C1.SECURITYNAME,C2.CLOSPRICE,%3,C1.MULTIPLIER,CON.MKTLOT "
                     "HAVING SUM(C1.TRN_QTY)<>0")
                     .arg(written, strike, exchange("C1"));
}

}  // namespace

int NetBackOfficePositions(Database& db, BackOffice source, const QString& link,
                           const BackOfficePositionJob& job) {
    const FarTables t = farTables(source);
    const auto far = [](const char* table) {
        return QStringLiteral("SYSADM.") + QLatin1String(table);
    };
    // Every far table the netting joins, read whole as fields: its dates, lots and keys are
    // compared as what they are, never as the back office happens to write them.
    const RecordLayout tradeFields = tradesLayout(source);
    const FarTable trades(db, link, far(t.trades), tradeFields);
    const FarTable prices(db, link, far(t.prices), pricesLayout());
    const FarTable contracts(db, link, far(t.contracts), contractsLayout());
    const FarTable clients(db, link, far(t.clients), clientsLayout());
    const FarTable company(db, link, far(t.company), companyLayout());

    const QString day = isoDateText(job.positionDay);
    std::vector<QVariantList> netted;
    try {
        Rows q = db.query(nettingStatement(source, trades, prices, contracts, clients, company),
                          {day, day, day});
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < 12; ++i) row << q.value(i);
            netted.push_back(std::move(row));
        }
    } catch (const DbError& e) {
        trades.rethrow(e);
    }

    // A contract that the back office gives two closing prices on the day, or two lots, nets
    // into one row per price or lot, each with the whole quantity: refused, naming which, rather
    // than the position counted twice.
    QHash<QString, const QVariantList*> positions;
    for (const QVariantList& n : netted) {
        QStringList key;
        for (int i : {0, 1, 2, 3, 4, 5, 7, 9, 10}) key << n[i].toString();
        const QVariantList*& seen = positions[key.join(QChar(0x1f))];
        if (!seen) {
            seen = &n;
            continue;
        }
        const QVariantList& first = *seen;
        const bool twoPrices = first[8] != n[8];
        const QString contract = n[5].toString();
        const QVariant& other = twoPrices ? first[8] : first[11];
        const QString why =
            QStringLiteral(
                "is a second %1 of the contract, beside %2; a position "
                "takes one")
                .arg(twoPrices ? QStringLiteral("closing price") : QStringLiteral("lot"),
                     other.toString());
        if (twoPrices)
            prices.refuse(QStringLiteral("the closing price of %1 on %2").arg(contract, day),
                          n[8].toString(), why);
        contracts.refuse(QStringLiteral("the lot of %1").arg(contract), n[11].toString(), why);
    }

    const QString insert = QStringLiteral(
        "INSERT INTO SYSADM.COTRNMAST (CLIENTCODE,INSTRUMENT_TYPE,SYMBOL,EXPIRYDATE,OPTIONTYPE,"
        "SECURITYNAME,TRN_QTY,STRIKEPRICE,TRADEPRICE,NETPRICE,EXCHANGE,MULTIPLIER,BUYSELLIND,UNIT,"
        "BROKROUND,TRN_BROK,TRADESTATUS,TRADE_DATE) VALUES "
        "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,0,0,'13',?)");
    const QString tradeDate = isoDateText(job.tradeDate);
    for (const QVariantList& n : netted) {
        const QString whose =
            QStringLiteral("the position of client %1 in %2").arg(n[0].toString(), n[5].toString());
        const QVariant quantity = trades.figure(n[6], QStringLiteral("column TRN_QTY, ") + whose,
                                                {kTrades, QStringLiteral("TRN_QTY")});
        const QVariant unit = trades.figure(lotsOf(quantity, n[11]),
                                            QStringLiteral("column TRN_QTY, the lots of ") + whose,
                                            {kTrades, QStringLiteral("UNIT")});
        const bool sold = quantity.toDouble() < 0;
        db.exec(insert, QVariantList{n[0], n[1], n[2], n[3], n[4], n[5], quantity, n[7], n[8], n[8],
                                     n[9], n[10], sold ? QStringLiteral("2") : QStringLiteral("1"),
                                     unit, tradeDate});
    }
    return int(netted.size());
}

bool UpdatePositionsFromBackOffice(Database& db, Interaction& ui, const SettingsGlobals& settings,
                                   const BackOfficePositionJob& job) {
    const BackOffice main = job.pro ? BackOffice::Pro : BackOffice::Currency;
    const QString mainName = BackOfficeLinkName(settings, main).trimmed();
    auto opening = [](const QString& name) {
        return QStringLiteral("opening the link %1")
            .arg(name.isEmpty() ? QStringLiteral("(none)") : name);
    };
    auto netting = [](const QString& name) {
        return QStringLiteral("netting the back office's positions over the link %1").arg(name);
    };
    QString step = opening(mainName);
    try {
        // Links are attached before the transaction: SQLite cannot attach inside one.
        const QString mainLink = OpenBackOfficeLink(db, mainName);
        QString thirdLink;
        if (job.append) {
            step = opening(kFxDataLink);
            thirdLink = OpenBackOfficeLink(db, kFxDataLink);
        }
        BusyCursor busy(ui);
        Transaction tx(db);
        step = QStringLiteral("deleting the brought-forward positions");
        db.exec(QStringLiteral(" DELETE FROM SYSADM.COTRNMAST WHERE TRADESTATUS='13' "));
        step = netting(mainLink);
        NetBackOfficePositions(db, main, mainLink, job);
        if (job.append) {
            step = netting(thirdLink);
            NetBackOfficePositions(db, BackOffice::FxData, thirdLink, job);
        }
        step = QStringLiteral("saving the brought-forward positions");
        tx.commit();
    } catch (const DbError& e) {
        // Ended by the program's Exit: no failure of its own to tell.
        db.rethrowWhatInterrupted();
        ui.message(QStringLiteral("Open Position Not Updated From Back Office (%1): %2\n"
                                  "The brought-forward positions are unchanged.")
                       .arg(step, e.message()),
                   QStringLiteral("Error"), Icon::Critical);
        return false;
    }
    ui.message(QStringLiteral(" Open Position Updated From Back Office "));
    return true;
}

}  // namespace tv
