#pragma once

// The fix-up that every trade import ends with. Imported rows of COTRNMAST carry the file's own
// fields (lots in UNIT, side, terminal user id, CTCL id, member code, the file's client field);
// the fix-up gives them the contract's multiplier, the quantity in units and the client code the
// positions are booked under, then marks the import's day trade table.
//
// Client codes come from the terminal-id map COBRANCHFILE in seven ordered steps: pro trades
// (ORGCLIENTID equal to TMID, or "OWN" or "BROKER") get the terminal's pro-client code, else the
// firm's ProCode; client trades the terminal's client id; whatever is left its own ORGCLIENTID.
// A map lookup that finds two rows for one trade is an error, never a guess.

#include <QString>

#include "feed_context.h"

namespace tv {

class Database;
struct Session;

// The fix-up of an exchange ("NSE", "MCX", "USE") over the working date's rows; `strtb` is the
// import's day trade table in SYSADM. CTCL ids that match by prefix compare 12 characters.
// Runs as one unit: a failure leaves nothing changed and the day table unmarked.
void DoValidate(Database& db, const Session& session, const QString& exchange, const QString& strtb,
                const StatusLine& status = {});

// The same for BSE, comparing 13 characters of CTCL ids.
void DoValidate_BSE(Database& db, const Session& session, const QString& exchange,
                    const QString& strtb, const StatusLine& status = {});

// Adds to COCONTRACTS the contracts of the day trade table that the exchange lacks: lot 100000
// and multiplier 0.01 for symbols beginning with "JPY", else lot 1000 and multiplier 1.
// `tradeDate` ("dd-mm-yyyy", may be empty) limits the rows to that date and exchange.
void OpenCont(Database& db, const QString& exchange, const QString& strtb,
              const QString& tradeDate);

}  // namespace tv
