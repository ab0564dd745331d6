#pragma once

// The symbol and client margin view: the stored SPAN and MTM-value margins per client and
// symbol, the open contracts per client and contract counted from the trade table (or per
// branch, or summed per symbol), and the gross open contracts per symbol.

#include <QList>
#include <QString>
#include <QStringList>

namespace tv {

class Database;

// Symbol, client, SPAN, MTM value per stored margin row, by symbol and client; an empty symbol
// lists every symbol.
QList<QStringList> SymbolClientMargins(Database& db, const QString& symbol);

struct OpenUnitsFilter {
    QString symbol = {};     // empty: every symbol
    QString branch = {};     // empty: per client; else one line per contract of the branch
    bool summarize = false;  // one line per symbol, long and short lines offsetting
};

// Code, symbol, expiry "dd-mm-yyyy", strike, option type, brought-forward contracts, open
// contracts. A line is listed when its contracts, brought-forward rows included, do not net to
// zero; the detail forms show both figures without sign, the summary the signed sums. Trades of
// clients without a master row are left out. The code is empty for a branch or a summary.
QList<QStringList> OpenUnits(Database& db, const OpenUnitsFilter& filter);

// Per symbol, the sum over its contracts of the absolute net contracts of the whole trade table.
QList<QStringList> GrossOpenUnits(Database& db);

// The six-character symbols of the contract master, and the branches of the client master.
QStringList MarginSymbols(Database& db);
QStringList ClientBranches(Database& db);

}  // namespace tv
