#pragma once

// The rows of the look-up dialogs inshelp, BRHELP, clienthelp, conthelp and symbolhelp, as their
// grids show them (texts, in the dialog's column order). Every list is read with the filter text
// bound: "%" and "_" in it are wildcards of the LIKE comparison, which is case-sensitive, and a
// quote is just a character. Without a filter a list shows every row; with an empty filter the
// pattern is the bare wildcard, so rows whose filtered column is NULL drop out.

#include <QList>
#include <QStringList>
#include <optional>

namespace tv {

class Database;

using LookupRows = QList<QStringList>;

// inshelp: every contract; columns blank, instrument, symbol, expiry "dd-mm-yyyy", multiplier
// with four decimals, unit price, delivery unit, market lot. Filter: symbol begins with.
LookupRows InstrumentHelpRows(Database& db, const std::optional<QString>& symbolPrefix = {});

// BRHELP: every branch; columns blank, code, name, active. Filter: code begins with.
LookupRows BranchHelpRows(Database& db, const std::optional<QString>& codePrefix = {});

// clienthelp: every client; columns blank, name, code, client group, account group. Filter: name
// begins with (the case typed).
LookupRows ClientHelpRows(Database& db, const std::optional<QString>& namePrefix = {});

// conthelp: contract names. Without a filter only contracts with an exchange are listed; the
// inputs restrict both lists: `exchange` ("" for all) and `earliestExpiry` ("dd-mm-yyyy", ""
// for no limit; another text throws std::invalid_argument). Filter: the symbol part of the name
// (from its seventh character) begins with.
LookupRows ContractHelpRows(Database& db, const QString& exchange, const QString& earliestExpiry,
                            const std::optional<QString>& symbolPrefix = {});

// symbolhelp: the distinct symbols of the contracts. Filter: symbol begins with.
LookupRows SymbolHelpRows(Database& db, const std::optional<QString>& symbolPrefix = {});

}  // namespace tv
