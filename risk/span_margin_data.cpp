/*
 * Reads from the database what the SPAN margin functions work from, and runs them. For one client,
 * symbol and exchange, LoadSpanInput reads the NETPOS positions with their market lot and
 * multiplier, the symbol's risk-parameter rows and whether the client is in PARTYMST; the _CURR
 * functions read the as-of date and pass that input to one of the pure functions. For every pair
 * at once, LoadAllSpanInputs reads each table once and groups the positions by pair, and
 * SpanMarginsForAll computes each pair's margin. Within one read, RepeatedValues converts each
 * repeated stored text or date once and shares the result.
 */
#include "span_margin_data.h"

#include <QSet>
#include <QSqlQuery>
#include <QVariant>

#include "database.h"
#include "db_helpers.h"
#include "oracle_values.h"

namespace tv {

namespace {

// A null or invalid variant becomes nullopt rather than 0, so an empty strike or parameter stays
// apart from a stored zero.
std::optional<double> optionalNumber(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return std::nullopt;
    return v.toDouble();
}

// Only the leading yyyy-mm-dd part is parsed; a null or unparsable value gives an invalid date.
QDate storedDate(const QVariant& v) {
    if (v.isNull()) return {};
    return parseIsoDate(v.toString().left(10)).value_or(QDate());
}

// What the positions repeat (types, symbols, expiry dates), each made once from its stored
// text and shared.
class RepeatedValues {
  public:
    // The lookup key only borrows the view's bytes, while the inserted key is a copy that owns
    // them, so the cached entry does not depend on the row it came from.
    const QString& text(QByteArrayView stored) {
        const QByteArray key = QByteArray::fromRawData(stored.data(), stored.size());
        auto it = texts_.constFind(key);
        if (it == texts_.constEnd())
            it = texts_.insert(QByteArray(stored.data(), stored.size()), QString::fromUtf8(stored));
        return *it;
    }
    // As storedDate reads the column.
    QDate date(const RowCursor& row, int column) {
        // A null column returns an invalid date before any lookup, so nulls never enter the cache.
        if (row.isNull(column)) return {};
        const QByteArrayView stored = row.text(column);
        const QByteArray key = QByteArray::fromRawData(stored.data(), stored.size());
        auto it = dates_.constFind(key);
        if (it == dates_.constEnd())
            it = dates_.insert(QByteArray(stored.data(), stored.size()),
                               parseIsoDate(QString::fromUtf8(stored).left(10)).value_or(QDate()));
        return *it;
    }

  private:
    QHash<QByteArray, QString> texts_;
    QHash<QByteArray, QDate> dates_;
};

// The cursor counterpart of the QVariant overload above: a null column is nullopt, never 0.
std::optional<double> optionalNumber(const RowCursor& row, int column) {
    if (row.isNull(column)) return std::nullopt;
    return row.number(column);
}

// paramRow reads these columns by position: 0 to 9 in this order, then PARA01 to PARA16 at 10 to
// 25. Any change here must match it.
const char* const kParamColumns =
    "EXCHANGE, SYMBOL, INDEXTYPE, INSTRUMENT_TYPE, EXPDATE, STRIKEPRICE, CALLPUTFLAG, PRICE, "
    "DELTA, SPREADVAL, PARA01, PARA02, PARA03, PARA04, PARA05, PARA06, PARA07, PARA08, PARA09, "
    "PARA10, PARA11, PARA12, PARA13, PARA14, PARA15, PARA16";

RiskParamRow paramRow(const Rows& q) {
    RiskParamRow r;
    r.exchange = q.value(0).toString();
    r.symbol = q.value(1).toString();
    r.indexType = q.value(2).toString();
    r.instrumentType = q.value(3).toString();
    r.expDate = storedDate(q.value(4));
    r.strike = optionalNumber(q.value(5));
    r.callPut = q.value(6).toString();
    r.price = optionalNumber(q.value(7));
    r.delta = optionalNumber(q.value(8));
    r.spreadVal = optionalNumber(q.value(9));
    for (int i = 0; i < 16; ++i) r.para[i] = optionalNumber(q.value(10 + i));
    return r;
}

// The positions with the market lot of their contract (the contract master first, then the lot
// the position was written with, then the symbol's usual lot) and their multiplier.
const char* const kPositions = R"(
SELECT N.CODE, N.SYMBOL, N.EXCHANGE, N.INSTRUMENT_TYPE, N.EXPIRYDATE, N.STRIKEPRICE,
       N.OPTIONTYPE, N.NET_QTY, N.CLIENTCODE_OLD,
       COALESCE(NULLIF(C.MKTLOT, 0), NULLIF(N.LOTSIZE, 0)), COALESCE(N.MULTIPLIER, C.COMULTIPLIER),
       N.MULTIPLIER
  FROM SYSADM.NETPOS N
  LEFT JOIN (SELECT EXCHANGE, SYMBOL, EXPIRYDATE, INSTRUMENT_TYPE, MKTLOT, COMULTIPLIER
               FROM SYSADM.COCONTRACTS
              WHERE rowid IN (SELECT MAX(rowid) FROM SYSADM.COCONTRACTS
                               GROUP BY EXCHANGE, SYMBOL, EXPIRYDATE, INSTRUMENT_TYPE)) C
    ON C.EXCHANGE = N.EXCHANGE AND C.SYMBOL = N.SYMBOL AND C.EXPIRYDATE = N.EXPIRYDATE
   AND C.INSTRUMENT_TYPE = N.INSTRUMENT_TYPE
)";

// Column 9 is null when neither the contract's MKTLOT nor the position's LOTSIZE is non-zero. A
// "JPY..." symbol with neither then counts lots of 100000. Column 11, the position's own
// multiplier, is not read here.
SpanPosition position(const RowCursor& row, RepeatedValues& values) {
    SpanPosition p;
    const QString& symbol = values.text(row.text(1));
    p.instrumentType = values.text(row.text(3));
    p.expiry = values.date(row, 4);
    p.strike = optionalNumber(row, 5);
    p.optionType = values.text(row.text(6));
    p.netQty = row.number(7);
    // The raw stored text is compared with "*", so text around the mark leaves the position
    // unmarked.
    p.longOnlyMark = row.text(8) == QByteArrayView("*");
    p.lotSize = optionalNumber(row, 9).value_or(FallbackLotSize(symbol));
    p.multiplier = optionalNumber(row, 10).value_or(FallbackMultiplier(symbol));
    return p;
}

QDate asOfDate(const QString& dateText) {
    return ToOraDate(dateText);
}

}  // namespace

// ORDER BY rowid gives the table's order, which SpanInput expects. The scan's groups follow it,
// and so does the spread rate, which is the first non-zero one.
QList<RiskParamRow> LoadRiskParams(Database& db, const QString& exchange, const QString& symbol) {
    QList<RiskParamRow> rows;
    Rows q = db.query(QStringLiteral("SELECT %1 FROM SYSTEM.CUREPCAT$_PARAM_FILE "
                                          "WHERE EXCHANGE = ? AND SYMBOL = ? ORDER BY rowid")
                               .arg(QLatin1String(kParamColumns)),
                           {exchange, symbol});
    while (q.next()) rows << paramRow(q);
    return rows;
}

SpanInput LoadSpanInput(Database& db, const QString& client, const QString& symbol,
                        const QString& exchange) {
    SpanInput in;
    // The WHERE clause follows the join, so it filters NETPOS columns through the N alias.
    RowCursor row(db,
                  QString::fromLatin1(kPositions) +
                      QStringLiteral(" WHERE N.CODE = ? AND N.SYMBOL = ? AND N.EXCHANGE = ?"),
                  {client, symbol, exchange});
    RepeatedValues values;
    while (row.next()) in.positions << position(row, values);
    in.params = LoadRiskParams(db, exchange, symbol);
    // This decides whether ScanRisk adds the short-option minimum at all.
    in.clientInMaster =
        db.hasRow(QStringLiteral("SELECT 1 FROM SYSADM.PARTYMST WHERE PAR_CODE = ?"), {client});
    return in;
}

// Each of these functions reloads the whole input, so calling several for one pair reads the
// tables again each time.
ScanResult scan_CURR(Database& db, const QString& client, const QString& Symbol,
                     const QString& ExpDate, const QString& NearExp, const QString& EXCHANGE) {
    const QDate asOf = asOfDate(ExpDate);
    return ScanRisk(LoadSpanInput(db, client, Symbol, EXCHANGE), asOf, NearExp);
}

double NOV_CURR(Database& db, const QString& client, const QString& Symbol, const QString& ExpDate,
                const QString& EXCHANGE) {
    const QDate asOf = asOfDate(ExpDate);
    return NetOptionValue(LoadSpanInput(db, client, Symbol, EXCHANGE), asOf);
}

double INTRA_CURR(Database& db, const QString& client, const QString& Symbol,
                  const QString& ExpDate, const QString& NearExp, const QString& EXCHANGE) {
    const QDate asOf = asOfDate(ExpDate);
    return CalendarSpreadCharge(LoadSpanInput(db, client, Symbol, EXCHANGE), asOf, NearExp);
}

double SpanMargin_CURR(Database& db, const QString& client, const QString& Symbol,
                       const QString& Expirydate, const QString& NearExp, const QString& EXCHANGE) {
    const QDate asOf = asOfDate(Expirydate);
    return SpanMargin(LoadSpanInput(db, client, Symbol, EXCHANGE), asOf, NearExp);
}

// Positions are read once in rowid order, then the parameter and client-master tables once each,
// instead of once per pair.
QList<SymbolPositions> LoadAllSpanInputs(Database& db) {
    QList<SymbolPositions> all;
    {
        // The pairs by their stored texts, so that a row's key is made only for a new pair.
        QHash<QByteArray, qsizetype> index;
        QByteArray key;
        RowCursor row(db, QString::fromLatin1(kPositions) + QStringLiteral(" ORDER BY N.rowid"));
        RepeatedValues values;
        while (row.next()) {
            const QByteArrayView client = row.text(0);
            const QByteArrayView symbol = row.text(1);
            const QByteArrayView exchange = row.text(2);
            key.resize(0);
            // The '\0' separators keep pairs such as ("AB","C") and ("A","BC") apart. The key
            // buffer is reused for every row, so it is reallocated only when it grows.
            key.append(client).append('\0').append(symbol).append('\0').append(exchange);
            auto it = index.constFind(key);
            if (it == index.constEnd()) {
                // The hash holds the pair's index in `all`, so the pairs stay in the order their
                // first position was read.
                it = index.insert(key, all.size());
                all.append(SymbolPositions{SymbolKey{QString::fromUtf8(client), values.text(symbol),
                                                     values.text(exchange)},
                                           {},
                                           {}});
            }
            SymbolPositions& pair = all[*it];
            pair.span.positions << position(row, values);
            // ownMultipliers runs parallel to span.positions, one entry per position, including
            // null multipliers.
            pair.ownMultipliers << optionalNumber(row, 11);
        }
    }
    QHash<QPair<QString, QString>, QList<RiskParamRow>> params;
    {
        Rows q =
            db.query(QStringLiteral("SELECT %1 FROM SYSTEM.CUREPCAT$_PARAM_FILE ORDER BY rowid")
                         .arg(QLatin1String(kParamColumns)));
        while (q.next()) {
            RiskParamRow r = paramRow(q);
            // Each (exchange, symbol) list keeps rowid order, as LoadRiskParams gives for one
            // symbol.
            params[{r.exchange, r.symbol}] << std::move(r);
        }
    }
    QSet<QString> known;
    {
        // Only codes that also appear in NETPOS are read, since no other client is looked up.
        Rows q =
            db.query(QStringLiteral("SELECT DISTINCT PAR_CODE FROM SYSADM.PARTYMST "
                                    "WHERE PAR_CODE IN (SELECT CODE FROM SYSADM.NETPOS)"));
        while (q.next()) known.insert(q.value(0).toString());
    }
    for (SymbolPositions& pair : all) {
        // A pair without parameter rows gets an empty list, so its scan finds no legs.
        pair.span.params = params.value({pair.key.exchange, pair.key.symbol});
        pair.span.clientInMaster = known.contains(pair.key.client);
    }
    return all;
}

QHash<SymbolKey, double> SpanMarginsForAll(Database& db, const QString& Expirydate,
                                           const QString& NearExp) {
    // The as-of date is read once for all pairs.
    const QDate asOf = asOfDate(Expirydate);
    QHash<SymbolKey, double> margins;
    for (const SymbolPositions& pair : LoadAllSpanInputs(db))
        margins.insert(pair.key, SpanMargin(pair.span, asOf, NearExp));
    return margins;
}

}  // namespace tv
