#include "mtm_value_margin.h"

#include <QMap>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <charconv>
#include <cmath>

#include "database.h"
#include "db_helpers.h"
#include "oracle_values.h"

namespace tv {

namespace {

// A sum of value units with SQL's reading of NULL: rows without a multiplier add nothing, and
// an expiry whose rows all lack one has no value.
struct ValueSum {
    double plain = 0;
    double value = 0;
    bool hasValue = false;
    void add(const MtmPosition& p) {
        plain += p.netQty;
        if (p.multiplier) {
            value += p.netQty * *p.multiplier;
            hasValue = true;
        }
    }
};

bool counts(const MtmPosition& p, const QDate& asOf, const char* typePrefix) {
    return p.expiry.isValid() && p.expiry >= asOf &&
           p.instrumentType.startsWith(QLatin1String(typePrefix));
}

qint64 wholeUnits(double value) {
    return static_cast<qint64>(MarginRoundHalfEven(value, 0));
}

// The later leg of a pair pays at its expiry's price; MCX charges two fifths of the full rate,
// the others a third.
double pairDivisor(const QString& exchange) {
    return exchange == QLatin1String("MCX") ? 250 : 300;
}

std::optional<double> nonZeroPrice(const RiskParamRow& r) {
    if (!r.price || *r.price == 0) return std::nullopt;
    return r.price;
}

}  // namespace

namespace {

// The double read back from `value` written at 15 significant digits, without text objects:
// both writings are correctly rounded, so they agree except on an exact tie at the 16th digit,
// which takes the shared number text's path (it rounds such a tie away from zero).
double decimal15(double value) {
    if (value == 0) return 0;  // the text reads a negative zero back as 0
    if (!std::isfinite(value)) return QString::number(value, 'g', 15).toDouble();
    char buf[64];
    // Seventeen digits show whether the 16th is an exact 5 (a "50" tail).
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 16);
    const char* e = std::find(buf, r.ptr, 'e');
    if (e - buf >= 2 && e[-2] == '5' && e[-1] == '0')
        return QString::number(value, 'g', 15).toDouble();
    r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    double out = 0;
    std::from_chars(buf, r.ptr, out, std::chars_format::scientific);
    return out;
}

}  // namespace

double MarginRoundHalfEven(double value, int digits) {
    // Each step is read back at 15 significant digits, so that 0.125 and 2.675 are the halves
    // they are written as, not the binary neighbours they are stored as.
    // A whole number well inside 15 digits is its own decimal reading at every step.
    if (digits >= 0 && digits <= 2 && std::abs(value) < 1e12 && value == std::trunc(value))
        return value == 0 ? 0 : value;
    auto decimal = [](double v) { return decimal15(v); };
    const double scale = std::pow(10.0, digits);
    const double r = decimal(std::nearbyint(decimal(decimal(value) * scale)) / scale);
    return r == 0 ? 0 : r;  // no negative zero
}

QList<ExpirySlot> FuturesSlots(const QList<MtmPosition>& positions, const QDate& asOf) {
    QMap<QDate, ValueSum> perExpiry;
    for (const MtmPosition& p : positions)
        if (counts(p, asOf, "FUT")) perExpiry[p.expiry].add(p);
    QList<ExpirySlot> filled;
    for (auto it = perExpiry.cbegin(); it != perExpiry.cend(); ++it) {
        if (it->plain == 0) continue;
        if (!it->hasValue)
            throw DbError(QStringLiteral("The futures expiring %1 have no multiplier.")
                              .arg(ddMmYyyy(it.key())));
        filled << ExpirySlot{it.key(), wholeUnits(it->value)};
    }
    return filled;
}

QList<ExpirySlot> ShortOptionSlots(const QList<MtmPosition>& positions, const QDate& asOf) {
    struct SeriesKey {
        QDate expiry;
        QString optionType;
        std::optional<double> strike;
        bool operator<(const SeriesKey& o) const {
            if (expiry != o.expiry) return expiry < o.expiry;
            if (optionType != o.optionType) return optionType < o.optionType;
            return strike < o.strike;
        }
    };
    QMap<SeriesKey, ValueSum> perSeries;
    for (const MtmPosition& p : positions)
        if (counts(p, asOf, "OPT")) perSeries[{p.expiry, p.optionType, p.strike}].add(p);
    // A net long series is left out, not set off against the short ones.
    QMap<QDate, std::optional<double>> perExpiry;
    for (auto it = perSeries.cbegin(); it != perSeries.cend(); ++it) {
        if (it->plain >= 0) continue;
        std::optional<double>& sum = perExpiry[it.key().expiry];
        if (it->hasValue) sum = sum.value_or(0) + it->value;
    }
    QList<ExpirySlot> filled;
    for (auto it = perExpiry.cbegin(); it != perExpiry.cend(); ++it) {
        if (!*it)
            throw DbError(QStringLiteral("The options expiring %1 have no multiplier.")
                              .arg(ddMmYyyy(it.key())));
        filled << ExpirySlot{it.key(), wholeUnits(**it)};
    }
    return filled;
}

std::optional<double> FuturesPrice(const QList<RiskParamRow>& params, const QDate& expiry) {
    for (const RiskParamRow& r : params)
        if (r.instrumentType == QLatin1String("C") && r.indexType == QLatin1String("FUT") &&
            r.expDate.isValid() && r.expDate == expiry)
            if (auto p = nonZeroPrice(r)) return p;
    return std::nullopt;
}

std::optional<double> UnderlyingPrice(const QList<RiskParamRow>& params) {
    for (const RiskParamRow& r : params)
        if (r.instrumentType == QLatin1String("C") && r.indexType == QLatin1String("OPT") &&
            r.expDate.isNull())
            if (auto p = nonZeroPrice(r)) return p;
    return std::nullopt;
}

double MtmValueMargin(const MtmValueInput& in, const QDate& asOf, const QString& nearExp) {
    QList<ExpirySlot> filled = FuturesSlots(in.positions, asOf);
    const int n = static_cast<int>(filled.size());
    double futures = 0;
    const double divisor = pairDivisor(in.exchange);
    // With a near expiry the nearest slot is charged in full, whatever the later ones hold.
    for (int j = nearExp.isEmpty() ? 0 : 1; j < n; ++j) {
        for (int k = j + 1; k < n; ++k) {
            qint64& qj = filled[j].qty;
            qint64& qk = filled[k].qty;
            if (!((qj > 0 && qk < 0) || (qj < 0 && qk > 0))) continue;
            const qint64 paired = std::min(std::llabs(qj), std::llabs(qk));
            if (std::llabs(qj) < std::llabs(qk)) {
                qj = 0;
                qk += qk > 0 ? -paired : paired;
            } else {
                qk = 0;
                qj += qj > 0 ? -paired : paired;
            }
            if (auto price = FuturesPrice(in.params, filled[k].expiry))
                futures += paired * in.futuresPercent * *price / divisor;
        }
    }
    for (const ExpirySlot& s : filled) {
        if (s.qty == 0) continue;
        if (auto price = FuturesPrice(in.params, s.expiry))
            futures += std::llabs(s.qty) * in.futuresPercent * *price / 100;
    }

    double options = 0;
    qint64 shortUnits = 0;
    for (const ExpirySlot& s : ShortOptionSlots(in.positions, asOf))
        shortUnits += std::llabs(s.qty);
    if (auto price = UnderlyingPrice(in.params))
        options = shortUnits * in.optionsPercent * *price / 100;

    return MarginRoundHalfEven(futures + options, 2);
}

namespace {

const char* const kPositionColumns =
    "CODE, SYMBOL, EXCHANGE, INSTRUMENT_TYPE, EXPIRYDATE, OPTIONTYPE, STRIKEPRICE, NET_QTY, "
    "MULTIPLIER";

MtmPosition positionRow(const Rows& q, QHash<QString, QDate>& dates) {
    MtmPosition p;
    p.instrumentType = q.value(3).toString();
    const QString expiry = q.value(4).toString();
    auto it = dates.constFind(expiry);
    if (it == dates.constEnd())
        it = dates.insert(expiry, parseIsoDate(expiry.left(10)).value_or(QDate()));
    p.expiry = *it;
    p.optionType = q.value(5).toString();
    if (!q.value(6).isNull()) p.strike = q.value(6).toDouble();
    p.netQty = q.value(7).toDouble();
    if (!q.value(8).isNull()) p.multiplier = q.value(8).toDouble();
    return p;
}

// The percentage of the first COMTMPER row of the instrument and type; a row without a type
// serves both.
const char* const kPercent =
    "SELECT INSTRUMENT, NVL(TYPE, 'FUTCUR') = 'FUTCUR', NVL(TYPE, 'OPTCUR') = 'OPTCUR', "
    "NVL(MTMVALPER, 0) FROM SYSADM.COMTMPER";

struct Percents {
    std::optional<double> futures;
    std::optional<double> options;
};

void takePercent(Percents& p, const Rows& q) {
    if (!p.futures && q.value(1).toInt() == 1) p.futures = q.value(3).toDouble();
    if (!p.options && q.value(2).toInt() == 1) p.options = q.value(3).toDouble();
}

}  // namespace

MtmValueInput LoadMtmValueInput(Database& db, const QString& client, const QString& symbol,
                                const QString& exchange) {
    MtmValueInput in;
    in.exchange = exchange;
    QHash<QString, QDate> dates;
    Rows q = db.query(QStringLiteral("SELECT %1 FROM SYSADM.NETPOS WHERE CODE = ? AND "
                                          "SYMBOL = ? AND EXCHANGE = ? ORDER BY rowid")
                               .arg(QLatin1String(kPositionColumns)),
                           {client, symbol, exchange});
    while (q.next()) in.positions << positionRow(q, dates);
    Percents pct;
    Rows p = db.query(
        QLatin1String(kPercent) + QStringLiteral(" WHERE INSTRUMENT = ? ORDER BY rowid"), {symbol});
    while (p.next()) takePercent(pct, p);
    in.futuresPercent = pct.futures.value_or(0);
    in.optionsPercent = pct.options.value_or(0);
    in.params = LoadRiskParams(db, exchange, symbol);
    return in;
}

double MTMValue_CURR(Database& db, const QString& client, const QString& Symbol,
                     const QString& Expirydate, const QString& NearExp, const QString& EXCHANGE) {
    const QDate asOf = ToOraDate(Expirydate);
    return MtmValueMargin(LoadMtmValueInput(db, client, Symbol, EXCHANGE), asOf, NearExp);
}

QHash<QString, MtmPercents> LoadMtmPercents(Database& db) {
    QHash<QString, Percents> read;
    Rows q = db.query(QLatin1String(kPercent) + QStringLiteral(" ORDER BY rowid"));
    while (q.next()) takePercent(read[q.value(0).toString()], q);
    QHash<QString, MtmPercents> percents;
    for (auto it = read.cbegin(); it != read.cend(); ++it)
        percents.insert(it.key(), {it->futures.value_or(0), it->options.value_or(0)});
    return percents;
}

MtmValueInput MtmValueInputOf(const SymbolPositions& pair, const MtmPercents& percents,
                              const QList<RiskParamRow>& params) {
    MtmValueInput in;
    in.exchange = pair.key.exchange;
    in.futuresPercent = percents.futures;
    in.optionsPercent = percents.options;
    in.params = params;
    in.positions.reserve(pair.span.positions.size());
    for (qsizetype i = 0; i < pair.span.positions.size(); ++i) {
        const SpanPosition& p = pair.span.positions[i];
        in.positions << MtmPosition{p.instrumentType, p.expiry, p.optionType,
                                    p.strike,         p.netQty, pair.ownMultipliers[i]};
    }
    return in;
}

MtmValueMargins MtmValueMarginsForAll(Database& db, const QString& Expirydate,
                                      const QString& NearExp) {
    const QDate asOf = ToOraDate(Expirydate);
    QHash<SymbolKey, MtmValueInput> inputs;
    QList<SymbolKey> order;
    {
        QHash<QString, QDate> dates;
        Rows q = db.query(QStringLiteral("SELECT %1 FROM SYSADM.NETPOS ORDER BY rowid")
                                   .arg(QLatin1String(kPositionColumns)));
        while (q.next()) {
            const SymbolKey key{q.value(0).toString(), q.value(1).toString(),
                                q.value(2).toString()};
            auto it = inputs.find(key);
            if (it == inputs.end()) {
                it = inputs.insert(key, MtmValueInput{});
                it->exchange = key.exchange;
                order << key;
            }
            it->positions << positionRow(q, dates);
        }
    }
    const QHash<QString, MtmPercents> percents = LoadMtmPercents(db);
    QHash<QPair<QString, QString>, QList<RiskParamRow>> params;
    for (const SymbolKey& key : order) params.insert({key.exchange, key.symbol}, {});
    {
        // Only the rows the prices come from.
        Rows q = db.query(QStringLiteral(
            "SELECT EXCHANGE, SYMBOL, INDEXTYPE, INSTRUMENT_TYPE, EXPDATE, PRICE "
            "FROM SYSTEM.CUREPCAT$_PARAM_FILE WHERE INSTRUMENT_TYPE = 'C' ORDER BY rowid"));
        while (q.next()) {
            auto it = params.find({q.value(0).toString(), q.value(1).toString()});
            if (it == params.end()) continue;
            RiskParamRow r;
            r.exchange = q.value(0).toString();
            r.symbol = q.value(1).toString();
            r.indexType = q.value(2).toString();
            r.instrumentType = q.value(3).toString();
            if (!q.value(4).isNull())
                r.expDate = parseIsoDate(q.value(4).toString().left(10)).value_or(QDate());
            if (!q.value(5).isNull()) r.price = q.value(5).toDouble();
            *it << r;
        }
    }
    MtmValueMargins out;
    for (const SymbolKey& key : order) {
        MtmValueInput& in = inputs[key];
        const MtmPercents pct = percents.value(key.symbol);
        in.futuresPercent = pct.futures;
        in.optionsPercent = pct.options;
        in.params = params.value({key.exchange, key.symbol});
        try {
            out.margins.insert(key, MtmValueMargin(in, asOf, NearExp));
        } catch (const DbError& e) {
            out.failures.insert(key, e.message());
        }
    }
    return out;
}

}  // namespace tv
