#pragma once

// Rates from the broadcast token masters: SECUCDS (NSE), SECUMCURR (MCX) and SECUBSX (BSE) hold
// one row per contract with the live rate that a broadcast reader outside the program keeps up
// to date (through UPD_LRATE).
//
//   RateImport_BR      the working date's prices of one exchange replaced by the master's
//                      current non-zero rates, whatever day a rate was last updated. Contract
//                      name: instrument + symbol without blanks + expiry DDMONYYYY, upper case;
//                      option type "XX" read as "FX" for NSE and MCX, copied as it stands for
//                      BSE. "BSE" reads SECUBSX, "MCX" SECUMCURR, any other code SECUCDS.
//   GetLastclosTime_*  the time of the latest non-zero rate of the working day in SECUCDS
//                      (LTIME seconds from 01-01-1980) or SECUMCURR (from 01-01-1970), as
//                      "dd-mm-yyyy hh:mm:ss"; "" when there is none.
//
// RateImport_BR deletes and copies as one transaction: when the copy fails the day's prices stay
// as they were (rather than the exchange being left without prices). Its failures are shown in
// the error box and it returns. The time functions trap nothing.

#include <QString>

#include "feed_context.h"
#include "rate_import.h"

namespace tv {

class Database;

void RateImport_BR(const FeedContext& fc, const QString& EXCHANGE,
                   const RateImportScreen& screen = {});

QString GetLastclosTime_NSE(Database& db, const QString& workingDate);
QString GetLastclosTime_MCXSX(Database& db, const QString& workingDate);

}  // namespace tv
