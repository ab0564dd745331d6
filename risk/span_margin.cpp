#include "span_margin.h"

#include <QSet>
#include <cmath>
#include <vector>

#include "db_helpers.h"
#include "oracle_values.h"

namespace tv {

namespace {

// Strikes are stored at two decimals on both sides; equality is taken at that scale. An empty
// strike equals nothing.
bool sameStrike(const std::optional<double>& a, const std::optional<double>& b) {
    return a && b && std::llround(*a * 100) == std::llround(*b * 100);
}

QString firstThree(const QString& text) {
    return text.left(3);
}

bool counts(const SpanPosition& p, const QDate& asOf) {
    return p.expiry.isValid() && p.expiry >= asOf;
}

double lots(const SpanPosition& p) {
    return p.netQty / p.lotSize;
}

QString expFlag(const QDate& expiry, const QString& nearExp) {
    if (nearExp.isEmpty()) return QStringLiteral("2");
    return ddMmYyyy(expiry) == nearExp ? QStringLiteral("1") : QStringLiteral("2");
}

// Sums over the join of positions and parameter rows, one group per key, kept in the order the
// groups were met.
template <class Key, class Value>
struct Groups {
    std::vector<std::pair<Key, Value>> items;
    Value& at(const Key& key) {
        for (auto& [k, v] : items)
            if (k == key) return v;
        items.emplace_back(key, Value{});
        return items.back().second;
    }
};

struct ExpiryGroup {
    std::array<double, 16> scenario{};
    double som = 0;
};

}  // namespace

double FallbackLotSize(const QString& symbol) {
    return symbol.startsWith(QLatin1String("JPY")) ? 100000 : 1000;
}

double FallbackMultiplier(const QString& symbol) {
    return symbol.startsWith(QLatin1String("JPY")) ? 0.01 : 1;
}

ScanResult ScanRisk(const SpanInput& in, const QDate& asOf, const QString& nearExp) {
    // Position legs: per parameter row, the lots of the positions it prices; a leg whose lots
    // (futures) or units (options) net to zero drops out.
    struct Leg {
        double lots = 0;
        double units = 0;
    };
    Groups<int, Leg> legs;
    for (const SpanPosition& p : in.positions) {
        if (!counts(p, asOf)) continue;
        const QString kind = firstThree(p.instrumentType);
        for (int i = 0; i < in.params.size(); ++i) {
            const RiskParamRow& r = in.params[i];
            // The date first: it passes over most rows without a text comparison.
            if (r.expDate != p.expiry || r.indexType != kind) continue;
            if (kind == QLatin1String("FUT")) {
                if (!r.instrumentType.isEmpty()) continue;  // the price row, not the risk array
            } else if (kind == QLatin1String("OPT")) {
                if (p.longOnlyMark || r.price.value_or(0) == 0 || !sameStrike(p.strike, r.strike))
                    continue;
                const QString pcp = p.optionType.isEmpty() ? QStringLiteral("F") : p.optionType;
                const QString rcp = r.callPut.isEmpty() ? QStringLiteral("F") : r.callPut;
                if (pcp.left(1) != rcp) continue;
            } else {
                continue;
            }
            Leg& leg = legs.at(i);
            leg.lots += lots(p);
            leg.units += p.netQty;
        }
    }
    Groups<QString, ExpiryGroup> groups;
    for (const auto& [i, leg] : legs.items) {
        const RiskParamRow& r = in.params[i];
        if (r.indexType == QLatin1String("FUT") ? leg.lots == 0 : leg.units == 0) continue;
        ExpiryGroup& g = groups.at(expFlag(r.expDate, nearExp));
        for (int s = 0; s < 16; ++s) g.scenario[s] += leg.lots * r.para[s].value_or(0);
    }

    // Short-option minimum: each short option series, its lots times the rate of the symbol's
    // "S" row; it needs the client in the client master.
    if (in.clientInMaster) {
        struct SeriesKey {
            QDate expiry;
            std::optional<double> strike;
            QString optionType;
            int row;
            bool operator==(const SeriesKey& o) const {
                return expiry == o.expiry && optionType == o.optionType && row == o.row &&
                       (strike ? (o.strike && sameStrike(strike, o.strike)) : !o.strike);
            }
        };
        struct Short {
            double lots = 0;
            double units = 0;
        };
        Groups<SeriesKey, Short> series;
        for (const SpanPosition& p : in.positions) {
            if (!counts(p, asOf) || p.longOnlyMark) continue;
            if (!p.instrumentType.startsWith(QLatin1String("OPT"))) continue;
            for (int i = 0; i < in.params.size(); ++i) {
                const RiskParamRow& r = in.params[i];
                if (r.instrumentType != QLatin1String("S") || r.indexType != QLatin1String("OPT"))
                    continue;
                Short& s = series.at({p.expiry, p.strike, p.optionType, i});
                s.lots += lots(p);
                s.units += p.netQty;
            }
        }
        for (const auto& [key, s] : series.items) {
            if (!(s.units < 0)) continue;
            groups.at(expFlag(key.expiry, nearExp)).som +=
                s.lots * in.params[key.row].spreadVal.value_or(0);
        }
    }

    ScanResult result;
    for (const auto& [flag, g] : groups.items) {
        double m = g.scenario[0];
        for (double v : g.scenario)
            if (v > m) m = v;
        const double som = std::abs(g.som);
        result.risk += m > som ? m : som;
        if (flag == QLatin1String("2")) result.somExceedsScan = som > m;
    }
    return result;
}

double NetOptionValue(const SpanInput& in, const QDate& asOf) {
    double value = 0;
    for (const SpanPosition& p : in.positions) {
        if (!counts(p, asOf) || p.longOnlyMark) continue;
        if (firstThree(p.instrumentType) != QLatin1String("OPT") || p.optionType.isEmpty())
            continue;
        for (const RiskParamRow& r : in.params) {
            if (r.expDate != p.expiry || r.indexType != QLatin1String("OPT") ||
                r.callPut != p.optionType.left(1) || !sameStrike(p.strike, r.strike))
                continue;
            value += p.netQty * r.price.value_or(0) * p.multiplier;
        }
    }
    return value;
}

double CalendarSpreadCharge(const SpanInput& in, const QDate& asOf, const QString& nearExp) {
    // An empty near expiry leaves no expiry out (an invalid date equals none).
    const QDate near = nearExp.isEmpty() ? QDate() : ToOraDate(nearExp);
    auto inSpread = [&](const SpanPosition& p) { return counts(p, asOf) && p.expiry != near; };

    // Every position counts in the number of expiries, closed and long-only ones too.
    QSet<QDate> expiries;
    for (const SpanPosition& p : in.positions)
        if (inSpread(p)) expiries.insert(p.expiry);
    if (expiries.size() <= 1) return 0;

    std::optional<double> rate;
    for (const RiskParamRow& r : in.params)
        if (r.indexType == QLatin1String("OPT") && r.instrumentType.isEmpty() && r.spreadVal &&
            *r.spreadVal != 0) {
            rate = r.spreadVal;
            break;
        }
    if (!rate) return 0;

    // Delta lots per expiry: futures count their lots, options their lots times the row's delta.
    struct Key {
        QDate expiry;
        QString indexType;
        std::optional<double> delta;
        bool operator==(const Key& o) const {
            return expiry == o.expiry && indexType == o.indexType && delta == o.delta;
        }
    };
    struct Leg {
        double lots = 0;
        double units = 0;
    };
    Groups<Key, Leg> legs;
    for (const SpanPosition& p : in.positions) {
        if (!inSpread(p) || p.longOnlyMark) continue;
        const QString kind = firstThree(p.instrumentType);
        const QString pcp = p.optionType.isEmpty() ? QStringLiteral("F") : p.optionType.left(1);
        for (const RiskParamRow& r : in.params) {
            if (r.expDate != p.expiry || r.indexType != kind || !sameStrike(p.strike, r.strike))
                continue;
            const QString rcp = r.callPut.isEmpty() ? QStringLiteral("F") : r.callPut;
            if (pcp != rcp) continue;
            // Futures take their risk-array row only; options their risk-array rows, the
            // portfolio's first ("C") included.
            if (kind == QLatin1String("FUT") && r.instrumentType.isEmpty()) {
                Leg& leg = legs.at({p.expiry, r.indexType, r.delta});
                leg.lots += lots(p);
                leg.units += p.netQty;
            } else if (kind == QLatin1String("OPT") &&
                       (r.instrumentType.isEmpty() || r.instrumentType == QLatin1String("C"))) {
                Leg& leg = legs.at({p.expiry, r.indexType, r.delta});
                leg.lots += r.delta ? lots(p) * *r.delta : 0;
                leg.units += p.netQty;
            }
        }
    }
    if (legs.items.empty()) return 0;
    Groups<QDate, double> perExpiry;
    for (const auto& [key, leg] : legs.items)
        if (leg.units != 0) perExpiry.at(key.expiry) += leg.lots;
    double shortLots = 0;
    double longLots = 0;
    for (const auto& [expiry, q] : perExpiry.items) {
        if (q < 0) shortLots += -q;
        if (q > 0) longLots += q;
    }
    const double spreadLots = shortLots < longLots ? shortLots : longLots;
    return OraRound(spreadLots * *rate, 0);
}

double SpanMargin(const SpanInput& in, const QDate& asOf, const QString& nearExp) {
    const ScanResult scan = ScanRisk(in, asOf, nearExp);
    const double nov = NetOptionValue(in, asOf);
    if (scan.somExceedsScan) return scan.risk - nov;
    return scan.risk - nov + CalendarSpreadCharge(in, asOf, nearExp);
}

}  // namespace tv
