#include "client_summary.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include "database.h"
#include "db_helpers.h"
#include "figure_text.h"
#include "firm_pattern.h"
#include "oracle_values.h"

namespace tv {

namespace {

// A (client, symbol, exchange) with no future row at all and no short option keeps no SPAN.
// One set-based update gives what a row-by-row pass over the qualifying positions gives: a
// group met twice finds nothing more to change. The holdings test is what a row-value NOT IN
// gives, NULLs included (a holding with an empty part, or a position with one, excludes by the
// other parts); with full keys throughout, it is one lookup.
const char* const kZeroLongOptionSpan = R"(
UPDATE SYSADM.SYMBOLMARGIN AS s SET SPAN = 0
 WHERE NVL(SPAN, 0) > 0
   AND EXISTS (
       SELECT 1 FROM SYSADM.NETPOS n
        WHERE n.CODE = s.CLIENTCD AND n.SYMBOL = s.SYMBOL AND n.EXCHANGE = s.EXCHANGE
          AND CASE WHEN NOT EXISTS (
                        SELECT 1 FROM SYSADM.NETPOS x
                         WHERE (x.CODE IS NULL OR x.SYMBOL IS NULL OR x.EXCHANGE IS NULL)
                           AND (x.INSTRUMENT_TYPE LIKE 'FUT%'
                                OR (x.INSTRUMENT_TYPE LIKE 'OPT%' AND x.NET_QTY < 0)))
                   THEN NOT EXISTS (
                        SELECT 1 FROM SYSADM.NETPOS x
                         WHERE x.CODE = n.CODE AND x.SYMBOL = n.SYMBOL
                           AND x.EXCHANGE = n.EXCHANGE
                           AND (x.INSTRUMENT_TYPE LIKE 'FUT%'
                                OR (x.INSTRUMENT_TYPE LIKE 'OPT%' AND x.NET_QTY < 0)))
                   ELSE NOT EXISTS (
                        SELECT 1 FROM SYSADM.NETPOS x
                         WHERE (x.CODE IS NULL OR x.CODE = n.CODE)
                           AND (x.SYMBOL IS NULL OR x.SYMBOL = n.SYMBOL)
                           AND (x.EXCHANGE IS NULL OR x.EXCHANGE = n.EXCHANGE)
                           AND (x.INSTRUMENT_TYPE LIKE 'FUT%'
                                OR (x.INSTRUMENT_TYPE LIKE 'OPT%' AND x.NET_QTY < 0))) END))";

// The three branches fill 25 columns each, literal 0 where a branch has nothing:
// code; deposit, margin, MTM of MCX, NSE and USE; MCX and NSE same-day P/L; delta; charges of
// NSE, MCX and USE; turnover; BSE deposit, margin, MTM and charge; buy and sell turnovers.
// Per-exchange sums take 0 for the other exchanges' rows, so a client without rows on an
// exchange gets 0 there, while the database's NULL rules hold for the rows that count.
const char* const kPositions = R"(
SELECT N.CODE AS CODE,
       0 AS MD, 0 AS MM, SUM(CASE WHEN N.EXCHANGE = 'MCX' THEN N.MTM ELSE 0 END) AS MT,
       0 AS ND, 0 AS NM, SUM(CASE WHEN N.EXCHANGE = 'NSE' THEN N.MTM ELSE 0 END) AS NT,
       0 AS UD, 0 AS UM, SUM(CASE WHEN N.EXCHANGE = 'USE' THEN N.MTM ELSE 0 END) AS UT,
       SUM(CASE WHEN N.EXCHANGE = 'MCX' THEN N.SAMEDAY_PL ELSE 0 END) AS MS,
       SUM(CASE WHEN N.EXCHANGE = 'NSE' THEN N.SAMEDAY_PL ELSE 0 END) AS NS,
       SUM(NVL(N.DLTA, 1)) AS DL,
       %1 AS NC, %2 AS MC, %3 AS UC,
       SUM(N.TURN) AS TURN,
       0 AS BD, 0 AS BM, SUM(CASE WHEN N.EXCHANGE = 'BSE' THEN N.MTM ELSE 0 END) AS BT,
       %4 AS BC,
       SUM(NVL(N.BUYTURN, 0)) AS BUYT, SUM(NVL(N.SELLTURN, 0)) AS SELLT,
       SUM(NVL(N.BUYTURN_STK, 0)) AS BUYS, SUM(NVL(N.SELLTURN_STK, 0)) AS SELLS
  FROM SYSADM.NETPOS N %5
 GROUP BY N.CODE)";

// The client's charge rates, one row per client: joined only when the charges are taken.
const char* const kRates = R"(
  LEFT JOIN (SELECT PAR_CODE, MAX(NSE_CHRG) AS NSE_CHRG, MAX(NSE_CHRG_OPT) AS NSE_CHRG_OPT,
                    MAX(MCX_CHRG) AS MCX_CHRG, MAX(USE_CHRG) AS USE_CHRG,
                    MAX(BSE_CHRG) AS BSE_CHRG
               FROM SYSADM.PARTYMST GROUP BY PAR_CODE) P ON P.PAR_CODE = N.CODE)";

// The deposits are the ledger's money sums, each worked exactly at the ledger's two decimals (a
// ROUND of a SUM is worked as one) and refused, naming it, where no figure keeps it.
const char* const kLedger = R"(
SELECT T.PARTY_CD,
       ROUND(SUM(CASE WHEN T.EXCHANGE = 'MCX' THEN NVL(T.CREDIT, 0) - NVL(T.DEBIT, 0) ELSE 0 END), 2),
       0, 0,
       ROUND(SUM(CASE WHEN T.EXCHANGE = 'NSE' THEN NVL(T.CREDIT, 0) - NVL(T.DEBIT, 0) ELSE 0 END), 2),
       0, 0,
       ROUND(SUM(CASE WHEN T.EXCHANGE = 'USE' THEN NVL(T.CREDIT, 0) - NVL(T.DEBIT, 0) ELSE 0 END), 2),
       0, 0,
       0, 0, 0, 0, 0, 0, 0,
       ROUND(SUM(CASE WHEN T.EXCHANGE = 'BSE' THEN NVL(T.CREDIT, 0) - NVL(T.DEBIT, 0) ELSE 0 END), 2),
       0, 0, 0,
       0, 0, 0, 0
  FROM SYSADM.PARTYTRN T
 GROUP BY T.PARTY_CD)";

// Margin of an exchange: its SPAN sum, 0 when negative, plus its MTM-value margin.
QString marginOf(const char* exchange) {
    const QString span =
        QStringLiteral("SUM(CASE WHEN S.EXCHANGE = '%1' THEN S.SPAN ELSE 0 END)").arg(exchange);
    return QStringLiteral(
               "CASE WHEN %1 < 0 THEN 0 ELSE %1 END + "
               "SUM(CASE WHEN S.EXCHANGE = '%2' THEN NVL(S.MTMVALUE, 0) ELSE 0 END)")
        .arg(span, exchange);
}

QString marginsBranch() {
    return QStringLiteral(R"(
SELECT S.CLIENTCD, 0, %1, 0, 0, %2, 0, 0, %3, 0,
       0, 0, 0, 0, 0, 0, 0,
       0, %4, 0, 0,
       0, 0, 0, 0
  FROM SYSADM.SYMBOLMARGIN S
 GROUP BY S.CLIENTCD)")
        .arg(marginOf("MCX"), marginOf("NSE"), marginOf("USE"), marginOf("BSE"));
}

// Turnover of one exchange's rows times a rate in rupees per crore, at two decimals.
QString chargePart(const char* exchange, const char* rowTest, const char* rate) {
    return QStringLiteral(
               "ROUND(SUM(CASE WHEN N.EXCHANGE = '%1' AND %2 THEN NVL(N.TURN, 0) ELSE 0 END)"
               " * NVL(MAX(P.%3), 0) / 10000000, 2)")
        .arg(exchange, rowTest, rate);
}

QString charge(const char* exchange, const char* futureRate, const char* optionRate = nullptr) {
    QString sql = chargePart(exchange, "N.OPTIONTYPE = 'FX'", futureRate);
    // Only NSE charges its options; any option type but "FX", an empty one included.
    if (optionRate)
        sql += QStringLiteral(" + ") +
               chargePart(exchange, "(N.OPTIONTYPE IS NULL OR N.OPTIONTYPE <> 'FX')", optionRate);
    return sql;
}

// The stored row, per client, from the sums of the union's columns: MTM after charges, nets
// and totals from the sums, amounts at two decimals. Every figure is worked out on the sums
// themselves, in the order of its definition, so each is computed once per client in plain
// arithmetic.
const char* const kInsert = R"(
INSERT INTO SYSADM.CLIENT_SUMM (CODE, MCX_DEPOSIT, MCX_MARGIN, MCX_MTM, NCDEX_DEPOSIT,
       NCDEX_MARGIN, NCDEX_MTM, MCX_NET, NCDEX_NET, COMB_NET, TOTAL_DEPOSIT, TOTAL_MARGIN,
       TOTAL_MTM, MCX_SAMEDAY, NCDEX_SAMEDAY, OVER_AMT, PER_UTILIZATION, USE_DEPOSIT, USE_MARGIN,
       USE_MTM, USE_NET, DELTA, NSE_CHRG, MCX_CHRG, USE_CHRG, TURNOVER, BSE_DEPOSIT, BSE_MARGIN,
       BSE_MTM, BSE_NET, BSE_CHRG, BUY_TURN, SELL_TURN, BUY_TURN_STK, SELL_TURN_STK)
SELECT CODE, ROUND(SUM(MD), 2), ROUND(SUM(MM), 2), ROUND(@MTM_M, 2), ROUND(SUM(ND), 2),
       ROUND(SUM(NM), 2), ROUND(@MTM_N, 2), ROUND(@NET_M, 2), ROUND(@NET_N, 2),
       ROUND((@NET_M) + (@NET_N) + (@NET_U) + (@NET_B), 2),
       ROUND(@TDEP, 2), ROUND(@TMARG, 2), ROUND(@TMTM, 2), ROUND(SUM(MS), 2), ROUND(SUM(NS), 2),
       ROUND(SUM(ND) + SUM(MD) + (@MTM_M) + (@MTM_N), 2),
       ROUND(CASE WHEN (@TMARG) = 0 THEN 0 ELSE ((@TDEP) + (@TMTM)) * 100 / (@TMARG) END, 2),
       ROUND(SUM(UD), 2), ROUND(SUM(UM), 2), ROUND(@MTM_U, 2), ROUND(@NET_U, 2),
       SUM(DL), SUM(NC), SUM(MC), SUM(UC), SUM(TURN),
       ROUND(SUM(BD), 2), ROUND(SUM(BM), 2), ROUND(@MTM_B, 2), ROUND(@NET_B, 2), ROUND(SUM(BC), 2),
       SUM(BUYT), SUM(SELLT), SUM(BUYS), SUM(SELLS)
  FROM (%1 UNION ALL %2 UNION ALL %3) U
 %4 GROUP BY CODE %5)";

// The figures of the stored row in terms of the per-client sums; a figure named in another
// comes after it.
const std::pair<const char*, const char*> kFigures[] = {
    {"@TMARG", "SUM(MM) + SUM(NM) + SUM(UM) + SUM(BM)"},
    {"@TMTM", "(@MTM_M) + (@MTM_N) + (@MTM_U) + (@MTM_B)"},
    {"@TDEP", "SUM(MD) + SUM(ND) + SUM(UD) + SUM(BD)"},
    {"@NET_M", "SUM(MD) + (@MTM_M) - SUM(MM)"},
    {"@NET_N", "SUM(ND) + (@MTM_N) - SUM(NM)"},
    {"@NET_U", "SUM(UD) + (@MTM_U) - SUM(UM)"},
    {"@NET_B", "SUM(BD) + (@MTM_B) - SUM(BM)"},
    {"@MTM_M", "SUM(MT) - SUM(MC)"},
    {"@MTM_N", "SUM(NT) - SUM(NC)"},
    {"@MTM_U", "SUM(UT) - SUM(UC)"},
    {"@MTM_B", "SUM(BT) - SUM(BC)"},
};

QString summaryInsert(const ClientSummaryOptions& options) {
    QString positions = QString::fromLatin1(kPositions);
    if (options.withTaxes)
        positions =
            positions.arg(charge("NSE", "NSE_CHRG", "NSE_CHRG_OPT"), charge("MCX", "MCX_CHRG"),
                          charge("USE", "USE_CHRG"), charge("BSE", "BSE_CHRG"),
                          QString::fromLatin1(kRates));
    else
        positions = positions.arg(QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                                  QStringLiteral("0"), QString());
    const QString where = options.code.isEmpty() ? QString() : QStringLiteral("WHERE CODE = ?");
    // Margins and MTM before charges; a client with a deposit only adds up to 0.
    const QString having =
        options.activeOnly
            ? QStringLiteral(
                  "HAVING SUM(MM) + SUM(NM) + SUM(MT) + SUM(NT) + SUM(UT) + SUM(UM) + "
                  "SUM(BT) + SUM(BM) <> 0")
            : QString();
    QString sql = QString::fromLatin1(kInsert).arg(positions, QString::fromLatin1(kLedger),
                                                   marginsBranch(), where, having);
    for (const auto& [name, figure] : kFigures)
        sql.replace(QLatin1String(name), QLatin1String(figure));
    return sql;
}

// Number column values come back as doubles or integers; text as text.
bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return true;
        default:
            return false;
    }
}

QString requireChoice(const QString& value, const QStringList& choices, const QString& what) {
    for (const QString& c : choices)
        if (c == value) return c;
    throw DbError(QStringLiteral("Order By: \"%1\" is not a %2 of the list.").arg(value, what));
}

}  // namespace

int ZeroLongOptionSpan(Database& db) {
    return db.exec(QString::fromLatin1(kZeroLongOptionSpan));
}

int InsertClientSummary(Database& db, const ClientSummaryOptions& options) {
    QVariantList binds;
    if (!options.code.isEmpty()) binds << options.code;
    // Every figure is summed exactly; a sum no figure keeps, or a figure past its NUMBER(14,2)
    // column, writes no row and is named.
    Transaction tx(db);
    int rows = 0;
    try {
        rows = db.exec(summaryInsert(options), binds);
        ColumnLimits(db, QStringLiteral("SYSADM"), QStringLiteral("CLIENT_SUMM"))
            .checkStored(db, QStringLiteral("1=1"), {}, {QStringLiteral("CODE")});
    } catch (const DbError& e) {
        db.rethrowWhatInterrupted();
        throw DbError(
            QStringLiteral("The client summary (SYSADM.CLIENT_SUMM): %1").arg(e.message()),
            e.sql());
    }
    tx.commit();
    return rows;
}

QStringList ClientGridOrderColumns() {
    return {QStringLiteral("TOTAL_MTM"),    QStringLiteral("TOTAL_MARGIN"),
            QStringLiteral("ABS(DELTA)"),   QStringLiteral("CODE"),
            QStringLiteral("MCX_MARGIN"),   QStringLiteral("MCX_MTM"),
            QStringLiteral("NCDEX_MARGIN"), QStringLiteral("NCDEX_MTM")};
}

QStringList ClientGridOrderDirections() {
    return {QStringLiteral("ASC"), QStringLiteral("DESC")};
}

QString ClientGridQuery(Database& db, const QString& orderColumn, const QString& direction) {
    const QString column = requireChoice(orderColumn, ClientGridOrderColumns(), "column");
    const QString dir = requireChoice(direction, ClientGridOrderDirections(), "direction");
    QString sql = QStringLiteral("SELECT ");
    Rows q = db.query(QStringLiteral(
        "SELECT FIELDINDEX,FIELDNAME FROM SYSADM.CUSTOM_VIEW WHERE FIELDREQ='Y' ORDER BY "
        "FIELDINDEX "));
    int shown = 0;
    while (q.next()) {
        const QVariant index = q.value(0);
        // The layout puts FIELDINDEX k in column k + 1; the query must start with index 0.
        if (shown == 0 && (index.isNull() || index.toInt() != 0))
            throw DbError(QStringLiteral(
                "The column model has no shown column at position 0 (SYSADM.CUSTOM_VIEW)."));
        if (shown > 0) sql += QLatin1Char(',');
        sql += checkedIdentifier(q.value(1).toString());
        ++shown;
    }
    if (shown == 0)
        throw DbError(QStringLiteral("The column model shows no column (SYSADM.CUSTOM_VIEW)."));
    // Oracle sorts empty values as the largest; CODE breaks ties so equal figures keep one order.
    const QString nulls =
        dir == QLatin1String("ASC") ? QStringLiteral("NULLS LAST") : QStringLiteral("NULLS FIRST");
    sql += QStringLiteral(
               ",TURNOVER,(TOTAL_DEPOSIT+TOTAL_MTM) FUND,"
               "CASE WHEN TOTAL_DEPOSIT=0 THEN 0 ELSE (TOTAL_MTM*100)/TOTAL_DEPOSIT END MTM_PER,"
               "CASE WHEN (TOTAL_DEPOSIT+TOTAL_MTM)=0 THEN 0 "
               "ELSE (TOTAL_MARGIN*100)/(TOTAL_DEPOSIT+TOTAL_MTM) END MARGIN_UTILIZATION,"
               "BUY_TURN,SELL_TURN,BUY_TURN_STK,SELL_TURN_STK FROM SYSADM.CLIENT_SUMM "
               "ORDER BY %1 %2 %3")
               .arg(column, dir, nulls);
    if (column != QLatin1String("CODE")) sql += QStringLiteral(", CODE");
    return sql;
}

QString SummaryCellText(const QVariant& value) {
    if (value.isNull()) return {};
    if (isNumber(value)) return figureText(value.toDouble());
    return value.toString();
}

QList<QStringList> ClientGridRows(Database& db, const QString& orderColumn,
                                  const QString& direction) {
    Rows q = db.query(ClientGridQuery(db, orderColumn, direction));
    const int columns = q.record().count();
    QList<QStringList> rows;
    while (q.next()) {
        QStringList cells;
        cells.reserve(columns);
        for (int i = 0; i < columns; ++i) cells << SummaryCellText(q.value(i));
        rows << cells;
    }
    return rows;
}

namespace {

// The twelve figures in one pass over each table: the same sums over the same rows in the same
// order as the figures' own statements. Throws when a statement fails; the caller then reads
// the figures one by one, so that each failing figure is the one reported and the others stand.
SegmentSummary segmentSummaryInOnePass(Database& db, const QString& companyName) {
    const QString mcx = QStringLiteral("MCX");
    const QString nse = QStringLiteral("NSE");
    auto row = [&db](const QString& sql, const QVariantList& binds) {
        Rows q = db.query(sql, binds);
        if (!q.next()) throw DbError(QStringLiteral("no row"), sql);
        QVariantList values;
        for (int i = 0; i < q.record().count(); ++i) values << q.value(i);
        return values;
    };
    auto figure = [](const QVariant& v, bool emptyAsZero = true) {
        if (v.isNull()) return emptyAsZero ? QStringLiteral("0") : QString();
        return SummaryCellText(v);
    };
    SegmentSummary s;
    const QVariantList netpos = row(
        QStringLiteral("SELECT SUM(CASE WHEN EXCHANGE=? AND INSTRUMENT_TYPE LIKE 'F%' THEN MTM "
                       "END),SUM(CASE WHEN EXCHANGE=? AND INSTRUMENT_TYPE LIKE 'F%' THEN MTM "
                       "END),SUM(CASE WHEN INSTRUMENT_TYPE LIKE 'F%' THEN MTM END) FROM "
                       "SYSADM.NETPOS"),
        {mcx, nse});
    s.mcx.futMtm = figure(netpos[0]);
    s.nse.futMtm = figure(netpos[1]);
    s.futureMtm = figure(netpos[2], false);
    const bool negated = CompanyMatches(companyName, QStringLiteral("KESTON*"));
    const QVariantList trades = row(
        QStringLiteral(
            "SELECT 0-SUM(CASE WHEN EXCHANGE=? THEN "
            "TV_TIMES(TV_TIMES(TRADEPRICE,TRN_QTY),MULTIPLIER) END),0-SUM(CASE WHEN "
            "EXCHANGE=? THEN TV_TIMES(TV_TIMES(TRADEPRICE,TRN_QTY),MULTIPLIER) END),"
            "%1SUM(TV_TIMES(TV_TIMES(TRN_QTY,TRADEPRICE),MULTIPLIER)) FROM SYSADM.COTRNMAST WHERE "
            "INSTRUMENT_TYPE LIKE 'O%' AND TRADESTATUS='11'")
            .arg(negated ? QStringLiteral("0-") : QString()),
        {mcx, nse});
    s.mcx.optionObli = figure(trades[0]);
    s.nse.optionObli = figure(trades[1]);
    s.optionMtm = figure(trades[2]);
    const QVariantList margins =
        row(QStringLiteral(
                "SELECT SUM(CASE WHEN EXCHANGE=? THEN NVL(SPAN,0)+NVL(MTMVALUE,0) END)/100000,"
                "SUM(CASE WHEN EXCHANGE=? THEN NVL(SPAN,0)+NVL(MTMVALUE,0) END)/100000,"
                "SUM(CASE WHEN EXCHANGE=? THEN NVL(SPAN,0) END),"
                "SUM(CASE WHEN EXCHANGE=? THEN NVL(MTMVALUE,0) END),"
                "SUM(CASE WHEN EXCHANGE=? THEN NVL(SPAN,0) END),"
                "SUM(CASE WHEN EXCHANGE=? THEN NVL(MTMVALUE,0) END) FROM SYSADM.SYMBOLMARGIN"),
            {mcx, nse, mcx, mcx, nse, nse});
    s.mcx.marginLacs = figure(margins[0]);
    s.nse.marginLacs = figure(margins[1]);
    s.mcx.initial = figure(margins[2]);
    s.mcx.exposure = figure(margins[3]);
    s.nse.initial = figure(margins[4]);
    s.nse.exposure = figure(margins[5]);
    return s;
}

}  // namespace

SegmentSummary LoadSegmentSummary(Database& db, const QString& companyName, bool stopOnError) {
    try {
        return segmentSummaryInOnePass(db, companyName);
    } catch (const DbError&) {
    }
    SegmentSummary s;
    // One figure: an empty sum reads "0" unless the empty value is what the cell shows.
    auto figure = [&](const QString& sql, const QVariantList& binds, bool emptyAsZero = true) {
        try {
            const QVariant v = db.scalar(sql, binds);
            if (v.isNull()) return emptyAsZero ? QStringLiteral("0") : QString();
            return SummaryCellText(v);
        } catch (const DbError& e) {
            if (stopOnError) throw;
            s.failures << e.message();
            return QStringLiteral("0");
        }
    };
    const QString futMtm = QStringLiteral(
        "SELECT SUM(MTM) FROM SYSADM.NETPOS WHERE EXCHANGE=? AND INSTRUMENT_TYPE LIKE 'F%'");
    const QString optionObli = QStringLiteral(
        "SELECT 0-SUM(TV_TIMES(TV_TIMES(TRADEPRICE,TRN_QTY),MULTIPLIER)) FROM SYSADM.COTRNMAST "
        "WHERE EXCHANGE=? "
        "AND INSTRUMENT_TYPE LIKE 'O%' AND TRADESTATUS='11'");
    const QString marginLacs = QStringLiteral(
        "SELECT SUM(NVL(SPAN,0)+NVL(MTMVALUE,0))/100000 FROM SYSADM.SYMBOLMARGIN WHERE "
        "EXCHANGE=?");
    const QString initial =
        QStringLiteral("SELECT SUM(NVL(SPAN,0)) FROM SYSADM.SYMBOLMARGIN WHERE EXCHANGE=?");
    const QString exposure =
        QStringLiteral("SELECT SUM(NVL(MTMVALUE,0)) FROM SYSADM.SYMBOLMARGIN WHERE EXCHANGE=?");
    const QString mcx = QStringLiteral("MCX");
    const QString nse = QStringLiteral("NSE");

    s.mcx.futMtm = figure(futMtm, {mcx});
    s.mcx.optionObli = figure(optionObli, {mcx});
    s.nse.optionObli = figure(optionObli, {nse});
    s.nse.futMtm = figure(futMtm, {nse});
    s.futureMtm =
        figure(QStringLiteral("SELECT SUM(MTM) FROM SYSADM.NETPOS WHERE INSTRUMENT_TYPE LIKE 'F%'"),
               {}, false);
    const bool negated = CompanyMatches(companyName, QStringLiteral("KESTON*"));
    s.optionMtm = figure(
        QStringLiteral("SELECT %1SUM(TV_TIMES(TV_TIMES(TRN_QTY,TRADEPRICE),MULTIPLIER)) FROM "
                       "SYSADM.COTRNMAST WHERE INSTRUMENT_TYPE LIKE 'O%' AND "
                       "TRADESTATUS='11'")
            .arg(negated ? QStringLiteral("0-") : QString()),
        {});
    s.mcx.marginLacs = figure(marginLacs, {mcx});
    s.nse.marginLacs = figure(marginLacs, {nse});
    s.mcx.initial = figure(initial, {mcx});
    s.mcx.exposure = figure(exposure, {mcx});
    s.nse.initial = figure(initial, {nse});
    s.nse.exposure = figure(exposure, {nse});
    return s;
}

bool UsesFirmMarginRule(const QString& companyName) {
    return CompanyMatches(companyName, QStringLiteral("KESTON*")) ||
           CompanyMatches(companyName, QStringLiteral("QR T*"));
}

MarginExceeded LoadMarginExceeded(Database& db, const QString& companyName) {
    MarginExceeded result;
    result.firmRule = UsesFirmMarginRule(companyName);
    // Standard rule: a negative deposit plus P/L counts as 100 % used. At exactly 0 no share can
    // be worked out (a division by zero would fail the whole list), yet any margin then stands
    // on nothing: the client is listed whatever its limit, with no per cent.
    const QString standard = QStringLiteral(R"(
SELECT L.CLIENTCD, P.PAR_NAME, L.DEPOSIT_PL, L.MARGIN, P.LIMIT_PER, L.USED_PER
  FROM (SELECT CLIENTCD, SUM(PL) + SUM(FINBAL) AS DEPOSIT_PL, SUM(SPAN + MTMVALUE) AS MARGIN,
               CASE WHEN SUM(PL) + SUM(FINBAL) < 0 THEN 100
                    WHEN SUM(PL) + SUM(FINBAL) = 0 THEN NULL
                    ELSE SUM(SPAN + MTMVALUE) / (SUM(PL) + SUM(FINBAL)) * 100 END AS USED_PER
          FROM SYSADM.LIVEMARGIN GROUP BY CLIENTCD HAVING SUM(SPAN + MTMVALUE) <> 0) L
  JOIN SYSADM.PARTYMST P ON P.PAR_CODE = L.CLIENTCD
 WHERE P.LIMIT_PER IS NOT NULL AND (L.DEPOSIT_PL = 0 OR L.USED_PER > P.LIMIT_PER)
 ORDER BY L.CLIENTCD)");
    const QString firm = QStringLiteral(R"(
SELECT L.CLIENTCD, P.PAR_NAME, L.DEPOSIT, L.PL, P.LIMIT_PER, L.USED_PER
  FROM (SELECT CLIENTCD, SUM(FINBAL) AS DEPOSIT, SUM(PL) AS PL,
               CASE WHEN SUM(FINBAL) > 0 THEN ABS(SUM(PL) / SUM(FINBAL) * 100)
                    WHEN SUM(FINBAL) < 0 THEN ABS((SUM(PL) + SUM(FINBAL)) * 100 / SUM(FINBAL))
               END AS USED_PER
          FROM SYSADM.LIVEMARGIN GROUP BY CLIENTCD HAVING SUM(FINBAL) <> 0 AND SUM(PL) < 0) L
  JOIN SYSADM.PARTYMST P ON P.PAR_CODE = L.CLIENTCD
 WHERE P.LIMIT_PER < L.USED_PER
 ORDER BY 6 DESC, 1)");
    Rows q = db.query(result.firmRule ? firm : standard);
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < 6; ++i) cells << SummaryCellText(q.value(i));
        result.rows << cells;
    }
    return result;
}

}  // namespace tv
