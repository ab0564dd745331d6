#pragma once

// The currency SPAN margin over the database: the client's net positions from SYSADM.NETPOS,
// the risk parameters from SYSTEM.CUREPCAT$_PARAM_FILE and the client master, handed to the
// pure calculation of span_margin.h.
//
// The four procedures take their arguments as text, as the refresh passes them: the client
// code, the symbol, the as-of date "dd-mm-yyyy" (only positions expiring on or after it count),
// the near expiry "dd-mm-yyyy" or empty, and the exchange code. An as-of date that is no date
// throws DbError; so does a near expiry that is no date, where the spread charge reads it.
//
// Each procedure reads the client's positions afresh. A refresh that computes every client
// takes SpanMarginsForAll once (one read of NETPOS and the parameters) and looks its figures
// up; the position and parameter rows are also there for other margins of the same positions
// (LoadSpanInput, LoadRiskParams).

#include <QHash>
#include <QList>
#include <QString>

#include "span_margin.h"

namespace tv {

class Database;

// The exchange's risk-parameter rows of the symbol, in the table's order.
QList<RiskParamRow> LoadRiskParams(Database& db, const QString& exchange, const QString& symbol);

// The client's positions in the symbol on the exchange, with its parameter rows.
SpanInput LoadSpanInput(Database& db, const QString& client, const QString& symbol,
                        const QString& exchange);

ScanResult scan_CURR(Database& db, const QString& client, const QString& Symbol,
                     const QString& ExpDate, const QString& NearExp, const QString& EXCHANGE);
double NOV_CURR(Database& db, const QString& client, const QString& Symbol, const QString& ExpDate,
                const QString& EXCHANGE);
double INTRA_CURR(Database& db, const QString& client, const QString& Symbol,
                  const QString& ExpDate, const QString& NearExp, const QString& EXCHANGE);
// The SPAN margin, unrounded.
double SpanMargin_CURR(Database& db, const QString& client, const QString& Symbol,
                       const QString& Expirydate, const QString& NearExp, const QString& EXCHANGE);

// The SPAN margin of every (client, symbol, exchange) of NETPOS, read in one pass: what
// SpanMargin_CURR gives for each, for a refresh that computes all clients at once.
struct SymbolKey {
    QString client;
    QString symbol;
    QString exchange;
    bool operator==(const SymbolKey& o) const {
        return client == o.client && symbol == o.symbol && exchange == o.exchange;
    }
};
inline size_t qHash(const SymbolKey& k, size_t seed = 0) {
    return ::qHash(k.client, seed) ^ (::qHash(k.symbol, seed) * 31) ^
           (::qHash(k.exchange, seed) * 17);
}
// The SPAN input of every (client, symbol, exchange) of NETPOS from one read of each table, in
// the order the pairs first appear in NETPOS, their positions in the table's order. Beside each
// position its own MULTIPLIER (the SPAN input takes the contract's where it is empty), for the
// MTM value of the same positions.
struct SymbolPositions {
    SymbolKey key;
    SpanInput span;
    QList<std::optional<double>> ownMultipliers;
};
QList<SymbolPositions> LoadAllSpanInputs(Database& db);

QHash<SymbolKey, double> SpanMarginsForAll(Database& db, const QString& Expirydate,
                                           const QString& NearExp);

}  // namespace tv
