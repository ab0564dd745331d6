#include "bf_positions_backoffice.h"

#include <QSqlQuery>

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

// A netted position as it is read over the link, each value as a file's field is: the keys are
// kept without the blanks around them, never empty; a blank figure is NULL, as the netting
// gives it.
const RecordLayout& nettedLayout() {
    const auto figure = [](int position, const char* name) {
        return NumberField(position, QLatin1String(name), 0, 0, LayoutSign::Any,
                           LayoutBlank::Null);
    };
    static const RecordLayout layout = RecordLayout::WithTail(
        QStringLiteral("COTRNMAST"), QChar(),
        {KeyField(0, QStringLiteral("CLIENTCODE")), KeyField(1, QStringLiteral("INSTRUMENT_TYPE")),
         KeyField(2, QStringLiteral("SYMBOL")),
         LeadingDateField(3, QStringLiteral("EXPIRYDATE"), 10, {QStringLiteral("YYYY-MM-DD")}),
         TextField(4, QStringLiteral("OPTIONTYPE"), 0, LayoutBlank::Null),
         KeyField(5, QStringLiteral("SECURITYNAME")), figure(6, "TRN_QTY"),
         figure(7, "STRIKEPRICE"), figure(8, "TRADEPRICE"), figure(9, "NETPRICE"),
         TextField(10, QStringLiteral("EXCHANGE"), 0, LayoutBlank::Null),
         figure(11, "MULTIPLIER"), figure(12, "UNIT"),
         TextField(13, QStringLiteral("BUYSELLIND"))});
    return layout;
}

QString nettingStatement(BackOffice source, const QString& link) {
    const FarTables t = farTables(source);
    auto far = [&link](const char* table) {
        return QStringLiteral("SYSADM.%1@%2").arg(QLatin1String(table), link);
    };
    const bool currency = source == BackOffice::Currency;
    // The currency back office writes exchanges in full; the other two only agree with us on
    // the first three characters.
    auto exchange = [currency](const char* alias) {
        return currency ? QStringLiteral("%1.EXCHANGE").arg(QLatin1String(alias))
                        : QStringLiteral("SUBSTR(%1.EXCHANGE,1,3)").arg(QLatin1String(alias));
    };
    // Empty text is NULL through TRIM, so blank, '' and NULL all count as a future.
    const QString writtenOption = QStringLiteral(
        "DECODE(NVL(TRIM(C1.OPTIONTYPE),'FX'),'FF','FX',NVL(TRIM(C1.OPTIONTYPE),'FX'))");
    // Only the currency back office matches its "FF" trades to the "FX" price.
    const QString joinedOption =
        currency ? writtenOption : QStringLiteral("NVL(TRIM(C1.OPTIONTYPE),'FX')");
    const QString strike = QStringLiteral("NVL(C1.STRIKEPRICE,0)");
    const QString group = QStringLiteral(
                              "TRIM(P1.PARTY_CD),TRIM(C1.INSTRUMENT_TYPE),TRIM(C1.SYMBOL),%1,%2,"
                              "C1.EXPIRYDATE,TRIM(C1.SECURITYNAME),C2.CLOSPRICE,%3,C1.MULTIPLIER,"
                              "CON.MKTLOT")
                              .arg(writtenOption, strike, exchange("C1"));
    // The columns in the order of nettedLayout().
    QString sql =
        QStringLiteral(
            "SELECT TRIM(P1.PARTY_CD),TRIM(C1.INSTRUMENT_TYPE),TRIM(C1.SYMBOL),C1.EXPIRYDATE,%1,"
            "TRIM(C1.SECURITYNAME),"
            "SUM(C1.TRN_QTY),%2,ROUND(NVL(C2.CLOSPRICE,0),4),ROUND(NVL(C2.CLOSPRICE,0),4),%3,"
            "C1.MULTIPLIER,"
            // UNIT is a whole number of lots; a lot of 0 counts as no contract.
            "ROUND(SUM(C1.TRN_QTY)/NULLIF(CON.MKTLOT,0)),"
            "CASE WHEN SUM(C1.TRN_QTY)<0 THEN '2' ELSE '1' END "
            "FROM %4 C1 "
            "LEFT JOIN %5 C2 ON C2.WDATE=? AND C2.CONTNAME=C1.SECURITYNAME AND %6=%3 "
            "AND NVL(TRIM(C2.OPTIONTYPE),'FX')=%7 AND NVL(C2.STRIKEPRICE,0)=%2 "
            "LEFT JOIN %8 CON ON CON.CONTNAME=C1.SECURITYNAME AND %9=%3 "
            "JOIN %10 P1 ON P1.PARTY_CD=C1.CLIENTCODE AND %11=%3 "
            "WHERE C1.TRADE_DATE<=? AND C1.EXPIRYDATE>=? AND C1.TRADESTATUS NOT IN ('BF','CF') "
            "AND NOT EXISTS (SELECT 1 FROM %12 F WHERE F.COMCMID=C1.CLIENTCODE) ")
            .arg(writtenOption, strike, exchange("C1"), far(t.trades), far(t.prices),
                 exchange("C2"), joinedOption, far(t.contracts), exchange("CON"))
            .arg(far(t.clients), exchange("P1"), far(t.company));
    if (source == BackOffice::FxData) sql += QStringLiteral("AND C1.CLIENTCODE<>'PRO' ");
    sql += QStringLiteral("GROUP BY ") + group + QStringLiteral(" HAVING SUM(C1.TRN_QTY)<>0");
    return sql;
}

}  // namespace

int NetBackOfficePositions(Database& db, BackOffice source, const QString& link,
                           const BackOfficePositionJob& job) {
    const QString day = isoDateText(job.positionDay);
    const RecordLayout& layout = nettedLayout();
    QStringList columns;
    for (const LayoutField& f : layout.fields()) columns << f.name;
    const QString insert =
        QStringLiteral("INSERT INTO SYSADM.COTRNMAST (%1,BROKROUND,TRN_BROK,TRADESTATUS,"
                       "TRADE_DATE) VALUES (?%2,0,0,'13',?)")
            .arg(columns.join(QLatin1Char(',')), QStringLiteral(",?").repeated(columns.size() - 1));
    const QString tradeDate = isoDateText(job.tradeDate);
    int written = 0;
    ReadBackOfficeRows(db,
                       {link, QStringLiteral("SYSADM.") + QLatin1String(farTables(source).trades),
                        nettingStatement(source, link), {day, day, day}, &layout,
                        farReads(source, link)},
                       [&](const Record& r) {
                           QVariantList values;
                           for (const QString& column : columns) values << r.value(column);
                           db.exec(insert, values << tradeDate);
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
