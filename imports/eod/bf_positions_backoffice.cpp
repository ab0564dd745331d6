#include "bf_positions_backoffice.h"

#include <QSqlQuery>
#include <cmath>
#include <optional>

#include "database.h"
#include "db_helpers.h"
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

// The far tables' columns the netting reads, for naming a value past the bound.
QList<std::pair<QString, QStringList>> farReads(BackOffice source, const QString& link) {
    const FarTables t = farTables(source);
    auto far = [&link](const char* table) {
        return QStringLiteral("SYSADM.%1@%2").arg(QLatin1String(table), link);
    };
    return {{far(t.trades),
             {"CLIENTCODE", "INSTRUMENT_TYPE", "SYMBOL", "EXPIRYDATE", "OPTIONTYPE",
              "SECURITYNAME", "TRN_QTY", "STRIKEPRICE", "MULTIPLIER", "EXCHANGE", "TRADE_DATE",
              "TRADESTATUS"}},
            {far(t.prices),
             {"WDATE", "CONTNAME", "EXCHANGE", "OPTIONTYPE", "STRIKEPRICE", "CLOSPRICE"}},
            {far(t.contracts), {"CONTNAME", "EXCHANGE", "MKTLOT"}},
            {far(t.clients), {"PARTY_CD", "EXCHANGE"}},
            {far(t.company), {"COMCMID"}}};
}

const QString kTrades = QStringLiteral("COTRNMAST");

// A netted position as it is read over the link, each value as a file's field is and within the
// column it fills: the keys are kept without the blanks around them, never empty; a blank figure
// is NULL, as the netting gives it. MKTLOT is the contract's lot, only computed with.
const RecordLayout& nettedLayout() {
    const auto figure = [](int position, const char* name) {
        return NumberField(position, QLatin1String(name), {kTrades, QLatin1String(name)},
                           LayoutSign::Any, LayoutBlank::Null);
    };
    const auto key = [](int position, const char* name) {
        return KeyField(position, QLatin1String(name), {kTrades, QLatin1String(name)});
    };
    const auto text = [](int position, const char* name, LayoutBlank blank) {
        return TextField(position, QLatin1String(name), {kTrades, QLatin1String(name)}, blank);
    };
    static const RecordLayout layout = RecordLayout::WithTail(
        kTrades, QChar(),
        {key(0, "CLIENTCODE"), key(1, "INSTRUMENT_TYPE"), key(2, "SYMBOL"),
         LeadingDateField(3, QStringLiteral("EXPIRYDATE"), 10, {QStringLiteral("YYYY-MM-DD")}),
         text(4, "OPTIONTYPE", LayoutBlank::Null), key(5, "SECURITYNAME"), figure(6, "TRN_QTY"),
         figure(7, "STRIKEPRICE"), figure(8, "TRADEPRICE"), figure(9, "NETPRICE"),
         text(10, "EXCHANGE", LayoutBlank::Null), figure(11, "MULTIPLIER"),
         NumberField(12, QStringLiteral("MKTLOT"), 0, 0, LayoutSign::Any, LayoutBlank::Null),
         text(13, "BUYSELLIND", LayoutBlank::Empty)});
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
QVariant lotsOf(const Record& r) {
    const QVariant quantity = r.value(QStringLiteral("TRN_QTY"));
    const QVariant lot = r.value(QStringLiteral("MKTLOT"));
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

// The trades a netting reads: up to the position day, open on it (an expiry written with blanks
// around it is that day), of clients of the back office
// on the exchange, the firm's own left out. `exchange` gives an alias's exchange as the netting
// compares it.
QString nettedTrades(BackOffice source, const QString& link, const QString& joinedOption) {
    const FarTables t = farTables(source);
    auto far = [&link](const char* table) {
        return QStringLiteral("SYSADM.%1@%2").arg(QLatin1String(table), link);
    };
    const bool currency = source == BackOffice::Currency;
    auto exchange = [currency](const char* alias) {
        return currency ? QStringLiteral("%1.EXCHANGE").arg(QLatin1String(alias))
                        : QStringLiteral("SUBSTR(%1.EXCHANGE,1,3)").arg(QLatin1String(alias));
    };
    const QString strike = QStringLiteral("NVL(C1.STRIKEPRICE,0)");
    QString sql = QStringLiteral(
                      "FROM %1 C1 "
                      "LEFT JOIN %2 C2 ON C2.WDATE=? AND C2.CONTNAME=C1.SECURITYNAME AND %3=%4 "
                      "AND NVL(TRIM(C2.OPTIONTYPE),'FX')=%5 AND NVL(C2.STRIKEPRICE,0)=%6 "
                      "LEFT JOIN %7 CON ON CON.CONTNAME=C1.SECURITYNAME AND %8=%4 "
                      "JOIN %9 P1 ON P1.PARTY_CD=C1.CLIENTCODE AND %10=%4 "
                      "WHERE C1.TRADE_DATE<=? AND TRIM(C1.EXPIRYDATE)>=? AND C1.TRADESTATUS NOT IN "
                      "('BF','CF') "
                      "AND NOT EXISTS (SELECT 1 FROM %11 F WHERE F.COMCMID=C1.CLIENTCODE) ")
                      .arg(far(t.trades), far(t.prices), exchange("C2"), exchange("C1"),
                           joinedOption, strike, far(t.contracts), exchange("CON"), far(t.clients))
                      .arg(exchange("P1"), far(t.company));
    if (source == BackOffice::FxData) sql += QStringLiteral("AND C1.CLIENTCODE<>'PRO' ");
    return sql;
}

QString writtenOption() {
    // Empty text is NULL through TRIM, so blank, '' and NULL all count as a future.
    return QStringLiteral(
        "DECODE(NVL(TRIM(C1.OPTIONTYPE),'FX'),'FF','FX',NVL(TRIM(C1.OPTIONTYPE),'FX'))");
}

QString joinedOption(BackOffice source) {
    // Only the currency back office matches its "FF" trades to the "FX" price.
    return source == BackOffice::Currency ? writtenOption()
                                          : QStringLiteral("NVL(TRIM(C1.OPTIONTYPE),'FX')");
}

QString nettingStatement(BackOffice source, const QString& link) {
    // The currency back office writes exchanges in full; the other two only agree with us on
    // the first three characters.
    const QString exchange = source == BackOffice::Currency
                                 ? QStringLiteral("C1.EXCHANGE")
                                 : QStringLiteral("SUBSTR(C1.EXCHANGE,1,3)");
    const QString strike = QStringLiteral("NVL(C1.STRIKEPRICE,0)");
    const QString price = QStringLiteral("NVL(C2.CLOSPRICE,0)");
    const QString group =
        QStringLiteral(
            "TRIM(P1.PARTY_CD),TRIM(C1.INSTRUMENT_TYPE),TRIM(C1.SYMBOL),%1,%2,"
            "TRIM(C1.EXPIRYDATE),TRIM(C1.SECURITYNAME),C2.CLOSPRICE,%3,C1.MULTIPLIER,"
            "CON.MKTLOT")
            .arg(writtenOption(), strike, exchange);
    // The columns in the order of nettedLayout(). The price and the lot are read as they stand
    // (the layout rounds the price to its column's places, and UNIT is worked from the lot), so
    // that a text that is no number is refused, never read as 0.
    return QStringLiteral(
               "SELECT "
               "TRIM(P1.PARTY_CD),TRIM(C1.INSTRUMENT_TYPE),TRIM(C1.SYMBOL),TRIM(C1.EXPIRYDATE),%1,"
               "TRIM(C1.SECURITYNAME),SUM(C1.TRN_QTY),%2,%3,%3,%4,C1.MULTIPLIER,CON.MKTLOT,"
               "CASE WHEN SUM(C1.TRN_QTY)<0 THEN '2' ELSE '1' END ")
               .arg(writtenOption(), strike, price, exchange) +
           nettedTrades(source, link, joinedOption(source)) + QStringLiteral("GROUP BY ") + group +
           QStringLiteral(" HAVING SUM(C1.TRN_QTY)<>0");
}

}  // namespace

int NetBackOfficePositions(Database& db, BackOffice source, const QString& link,
                           const BackOfficePositionJob& job) {
    const QString day = isoDateText(job.positionDay);
    const RecordLayout& layout = nettedLayout();
    QStringList columns;
    for (const LayoutField& f : layout.fields())
        if (f.name != QLatin1String("MKTLOT")) columns << f.name;
    const QString insert =
        QStringLiteral(
            "INSERT INTO SYSADM.COTRNMAST (%1,UNIT,BROKROUND,TRN_BROK,TRADESTATUS,"
            "TRADE_DATE) VALUES (?%2,?,0,0,'13',?)")
            .arg(columns.join(QLatin1Char(',')), QStringLiteral(",?").repeated(columns.size() - 1));
    const QString tradeDate = isoDateText(job.tradeDate);
    const QString trades = QStringLiteral("SYSADM.") + QLatin1String(farTables(source).trades);
    const QVariantList binds{day, day, day};
    // The quantities are summed over the link, and the texts trimmed by the program's TRIM:
    // each is read as its field first.
    const QStringList texts{QStringLiteral("CLIENTCODE"), QStringLiteral("INSTRUMENT_TYPE"),
                            QStringLiteral("SYMBOL"),     QStringLiteral("EXPIRYDATE"),
                            QStringLiteral("OPTIONTYPE"), QStringLiteral("SECURITYNAME"),
                            QStringLiteral("EXCHANGE")};
    CheckBackOfficeFigures(
        db,
        {link, trades,
         QStringLiteral("SELECT C1.TRN_QTY,C1.") + texts.join(QStringLiteral(",C1.")) +
             QLatin1Char(' ') + nettedTrades(source, link, joinedOption(source)),
         binds, nullptr, farReads(source, link)},
        {QStringLiteral("TRN_QTY")}, texts);
    const ColumnLimits limits(db, QStringLiteral("SYSADM"), kTrades);
    int written = 0;
    ReadBackOfficeRows(
        db, {link, trades, nettingStatement(source, link), binds, &layout, farReads(source, link)},
        [&](const Record& r) {
            QVariantList values;
            for (const QString& column : columns) values << r.value(column);
            QVariant unit = lotsOf(r);
            try {
                unit = limits.fit({QStringLiteral("UNIT")}, {unit}).value(0);
            } catch (const DbError&) {
                r.refuse(QStringLiteral("TRN_QTY"),
                         QStringLiteral("makes more lots than UNIT keeps"));
            }
            db.exec(insert, values << unit << tradeDate);
            ++written;
        });
    return written;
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
        // The back office's texts may be longer than our columns keep, and its prices larger.
        step = QStringLiteral("checking the brought-forward positions read over the link %1")
                   .arg(mainLink);
        ColumnLimits(db, QStringLiteral("SYSADM"), QStringLiteral("COTRNMAST"))
            .checkStored(db, QStringLiteral("TRADESTATUS='13'"), {},
                         {QStringLiteral("CLIENTCODE"), QStringLiteral("SECURITYNAME")});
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
