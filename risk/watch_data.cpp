#include "watch_data.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <iterator>

#include "database.h"
#include "oracle_values.h"

namespace tv {

namespace {

// The union's columns after the party code, in order.
const char* const kUnionColumns[] = {"PREV_PL",     "TODAY_PL",   "PREV_MARGIN", "TODAY_MARGIN",
                                     "NET_QTY",     "DEPOSIT",    "PREV_FUND",   "TOTAL_FUND",
                                     "PREV_OPTION", "INT_LIMIT",  "OPT_POS",     "TODAY_VAL",
                                     "FUT_MTM",     "PREV_FUTMTM"};

struct Source {
    const char* code;                                 // the party code expression
    QList<QPair<const char*, const char*>> supplied;  // union column, expression
    const char* from;                                 // FROM ... WHERE ... GROUP BY ...
};

// One sub-select of the union: every union column, 0 where the source supplies none.
QString subSelect(const Source& s) {
    QStringList columns{QStringLiteral("%1 PCODE").arg(QLatin1String(s.code))};
    for (const char* name : kUnionColumns) {
        QString expr = QStringLiteral("0");
        for (const auto& [column, expression] : s.supplied)
            if (qstrcmp(column, name) == 0) expr = QLatin1String(expression);
        columns << QStringLiteral("%1 %2").arg(expr, QLatin1String(name));
    }
    return QStringLiteral(" select %1 from %2 ").arg(columns.join(','), QLatin1String(s.from));
}

QString watchStatement(bool prevOptionNew, bool byGroup) {
    const Source previousDay{"CODE",
                             {{"PREV_PL", "sum(nvl(PL,0))"},
                              {"PREV_MARGIN", "sum(nvl(SPAN,0))"},
                              {"PREV_FUND", "sum(nvl(FUND_USAGE,0))"},
                              {"PREV_OPTION", "sum(nvl(OPTION_USAGE,0))"},
                              {"INT_LIMIT", "sum(nvl(INT_LIMIT,0))"},
                              {"PREV_FUTMTM", "sum(nvl(FUT_MTM,0))"}},
                             "sysadm.clientsumm_pd group by CODE"};
    // Brought-forward option positions at their premium: a short position is a usage.
    const Source broughtForwardOptions{
        "CLIENTCODE",
        {{"PREV_OPTION", "sum(TV_TIMES(TV_TIMES(0-TRN_QTY,TRADEPRICE),MULTIPLIER))"}},
        "sysadm.cotrnmast where TRADESTATUS='13' and OPTIONTYPE in ('CE','PE') "
        "group by CLIENTCODE"};
    const Source optionPremium{"CODE",
                               {{"TODAY_VAL", "-sum(SAMEDAY_NETVALUE)"}},
                               "sysadm.netpos where INSTRUMENT_TYPE like 'OPT%' group by CODE"};
    const Source openLots{"CODE", {{"NET_QTY", "sum(abs(MKTLOT))"}}, "sysadm.netpos group by CODE"};
    const Source summary{"CODE",
                         {{"TODAY_PL", "sum(TOTAL_MTM)"}, {"DEPOSIT", "sum(TOTAL_DEPOSIT)"}},
                         "sysadm.client_summ group by CODE"};
    const Source liveMargin{
        "CLIENTCD",
        {{"TODAY_MARGIN",
          "sum((case when nvl(SPAN,0)>0 then nvl(SPAN,0) else 0 end)+nvl(MTMVALUE,0))"}},
        "sysadm.livemargin group by CLIENTCD"};
    const Source optionLots{"N.CODE",
                            {{"OPT_POS", "sum(N.NET_QTY/C.LOTSIZE)"}},
                            "sysadm.netpos N left join sysadm.comtmper C on C.INSTRUMENT=N.SYMBOL "
                            "where N.INSTRUMENT_TYPE like 'OPT%' and N.NET_QTY>0 group by N.CODE"};

    QStringList parts{subSelect(previousDay)};
    if (prevOptionNew) parts << subSelect(broughtForwardOptions);
    parts << subSelect(optionPremium) << subSelect(openLots) << subSelect(summary)
          << subSelect(liveMargin) << subSelect(optionLots);

    QStringList sums;
    for (const char* name : kUnionColumns)
        sums << QStringLiteral("sum(U.%1) %1").arg(QLatin1String(name));
    return QStringLiteral(
               "select U.PCODE, P.PAR_NAME, P.GROUPCLIENT, %1, "
               "sum(U.PREV_PL)+sum(U.TODAY_PL) PL_DIFF, "
               "sum(U.PREV_MARGIN)-sum(U.TODAY_MARGIN) MARGIN_DIFF "
               "from (%2) U left join sysadm.partymst P on P.PAR_CODE=U.PCODE %3"
               "group by U.PCODE, P.PAR_NAME, P.GROUPCLIENT")
        .arg(sums.join(','), parts.join(QStringLiteral(" union all ")),
             byGroup ? QStringLiteral("where P.GROUPCLIENT=? ") : QString());
}

QList<QVariantList> allRows(Rows& q) {
    QList<QVariantList> rows;
    const int n = q.record().count();
    while (q.next()) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i) row << (q.value(i).isNull() ? QVariant() : q.value(i));
        rows << row;
    }
    return rows;
}

// Sums and differences of stored decimals come back as binary doubles (82.45 - 82.10 is
// 0.3500000000000085); the figures are shown as the decimal values they stand for.
double decimalValue(double v) {
    return OraRound(v, 9);
}

QVariant numberOrNull(const QVariant& v) {
    return v.isNull() ? QVariant() : QVariant(decimalValue(v.toDouble()));
}

}  // namespace

QList<QVariantList> WatchGridRows(Database& db, const QString& group, bool prevOptionNew) {
    const bool byGroup = group != QLatin1String("ALL");
    Rows q = db.query(watchStatement(prevOptionNew, byGroup),
                           byGroup ? QVariantList{group} : QVariantList{});
    // Result positions: 0 code, 1 name, 2 group, 3.. the union sums in kUnionColumns order,
    // then PL_DIFF and MARGIN_DIFF.
    auto at = [](const QVariantList& r, const char* name) {
        for (int i = 0; i < static_cast<int>(std::size(kUnionColumns)); ++i)
            if (qstrcmp(kUnionColumns[i], name) == 0) return r[3 + i];
        return QVariant();
    };
    QList<QVariantList> rows;
    for (const QVariantList& r : allRows(q)) {
        const QVariant plDiff = r[3 + std::size(kUnionColumns)];
        const QVariant marginDiff = r[4 + std::size(kUnionColumns)];
        const QVariant deposit = at(r, "DEPOSIT");
        const QVariant netLimit =
            plDiff.isNull() || deposit.isNull()
                ? QVariant()
                : QVariant(decimalValue(plDiff.toDouble() + deposit.toDouble()));
        QVariant limitAvailable;
        const QVariantList parts{at(r, "INT_LIMIT"), at(r, "PREV_FUND"), at(r, "TOTAL_FUND"),
                                 at(r, "TODAY_MARGIN")};
        if (std::none_of(parts.cbegin(), parts.cend(),
                         [](const QVariant& v) { return v.isNull(); }))
            limitAvailable = decimalValue(parts[0].toDouble() - parts[1].toDouble() -
                                          parts[2].toDouble() - parts[3].toDouble());
        rows << QVariantList{r[0],
                             r[1],
                             r[2],
                             numberOrNull(at(r, "PREV_MARGIN")),
                             numberOrNull(marginDiff),
                             numberOrNull(at(r, "TODAY_MARGIN")),
                             numberOrNull(at(r, "PREV_PL")),
                             numberOrNull(at(r, "TODAY_PL")),
                             numberOrNull(plDiff),
                             numberOrNull(deposit),
                             netLimit,
                             numberOrNull(at(r, "NET_QTY")),
                             numberOrNull(at(r, "PREV_OPTION")),
                             numberOrNull(at(r, "PREV_FUTMTM")),
                             numberOrNull(at(r, "INT_LIMIT")),
                             limitAvailable,
                             numberOrNull(at(r, "OPT_POS")),
                             numberOrNull(at(r, "TODAY_VAL")),
                             numberOrNull(at(r, "FUT_MTM"))};
    }
    return rows;
}

QList<QVariantList> ShortSellingRows(Database& db) {
    Rows q = db.query(
        QStringLiteral(" select EXCHANGE,CODE,PAR_NAME,SYMBOL,mktlot NET_QTY from sysadm.netpos N,"
                       "SYSADM.PARTYMST P  where CODE=P.PAR_CODE AND mktlot<0 "));
    QList<QVariantList> rows = allRows(q);
    for (QVariantList& r : rows) r[4] = numberOrNull(r[4]);
    return rows;
}

QList<QVariantList> ClientNetPositionRows(Database& db, const QString& code, const QString& symbol,
                                          bool summarized) {
    QVariantList binds{code};
    QString where = QStringLiteral(
        " from sysadm.netpos where CODE=? and (BFQTY<>0 or PURQTY<>0 or SALEQTY<>0) ");
    if (!symbol.isEmpty()) {
        where += QStringLiteral("and SYMBOL=? ");
        binds << symbol;
    }
    const QString sql =
        summarized
            ? QStringLiteral(
                  "select EXCHANGE, SYMBOL, NULL, NULL, 0, sum(BFQTY), "
                  "sum(PURQTY)/nvl(LOTSIZE,1), sum(SALEQTY)/nvl(LOTSIZE,1), "
                  "sum(MKTLOT), sum(NET_VALUE), 0, 0, sum(MTM)") +
                  where + QStringLiteral("group by EXCHANGE, SYMBOL, LOTSIZE order by SYMBOL")
            : QStringLiteral(
                  "select EXCHANGE, SYMBOL, EXPIRYDATE, OPTIONTYPE, STRIKEPRICE, "
                  "BFQTY, PURQTY/nvl(LOTSIZE,1), SALEQTY/nvl(LOTSIZE,1), MKTLOT, "
                  "NET_VALUE, AVGRATE, CLOSE_RATE, MTM") +
                  where +
                  QStringLiteral(
                      " order by symbol,expirydate,strikeprice,"
                      "decode(optiontype,'FX',' FX',optiontype) ");
    Rows q = db.query(sql, binds);
    QList<QVariantList> rows = allRows(q);
    for (QVariantList& r : rows) {
        if (!r[2].isNull()) {
            const auto date = parseIsoDate(r[2].toString());
            r[2] = date ? date->toString(QStringLiteral("dd-MM-yy")) : r[2].toString();
        }
        for (int c = 4; c < r.size(); ++c) r[c] = numberOrNull(r[c]);
    }
    return rows;
}

QList<QVariantList> SpreadDiffRows(Database& db, const QString& code, bool todaysTrades) {
    // Q and A: the row's signed quantity and value on its side; side 1 takes Q above 0.
    const QString qa = todaysTrades ? QStringLiteral("SALEQTY-PURQTY Q, SALE_VALUE-PUR_VALUE A")
                                    : QStringLiteral("NET_QTY Q, NET_VALUE A");
    // A side without quantity has no average: its difference stays empty rather than the
    // whole statement failing on a division by 0.
    const QString sql = QStringLiteral(
                            "select SYMBOL, "
                            "round(abs(sum(A2)/nullif(sum(N2),0)),2)-"
                            "round(abs(sum(A1)/nullif(sum(N1),0)),2), "
                            "round(abs(sum(C1)/nullif(sum(N1),0)),2)-"
                            "round(abs(sum(C2)/nullif(sum(N2),0)),2), "
                            "sum(MTM) from (select SYMBOL, MTM, "
                            "case when Q>0 then Q else 0 end N1, "
                            "case when Q>0 then A else 0 end A1, "
                            "case when Q>0 then Q*CLOSE_RATE else 0 end C1, "
                            "case when Q<0 then Q else 0 end N2, "
                            "case when Q<0 then A else 0 end A2, "
                            "case when Q<0 then Q*CLOSE_RATE else 0 end C2 "
                            "from (select SYMBOL, MTM, CLOSE_RATE, %1 from sysadm.netpos "
                            "where CODE=? and INSTRUMENT_TYPE like 'FUT%' and NET_QTY<>0)) "
                            "group by SYMBOL")
                            .arg(qa);
    Rows q = db.query(sql, {code});
    QList<QVariantList> rows = allRows(q);
    for (QVariantList& r : rows)
        for (int c = 1; c < r.size(); ++c) r[c] = numberOrNull(r[c]);
    return rows;
}

}  // namespace tv
