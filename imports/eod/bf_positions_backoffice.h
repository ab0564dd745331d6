#pragma once

// The brought-forward positions of every exchange rebuilt from the back office: every
// brought-forward row of COTRNMAST (TRADESTATUS '13') goes, and the back office's trades up to
// the position day are netted per client and contract into new rows. The far trades, contracts,
// prices, clients and company rows are read whole over the database link as fields first
// (FarTable): dates as dates, lots and quantities as whole numbers, keys without the blanks
// around them; the netting runs over those working tables. The currency back office (CurrLink)
// or the "Pro" one (ProCurrLink) is the source, and the third (FXDATA) may be added on top. The
// rows carry no IMP_FLAG, so the refresh sizes them again from the local contract master.
//
// The delete and the inserts stand or fall together: a link that cannot be opened or a statement
// that fails leaves the brought-forward rows as they were.

#include <QDate>
#include <QString>

#include "back_office_link.h"

namespace tv {

class Database;
class Interaction;

struct BackOfficePositionJob {
    QDate tradeDate;      // the date the new rows get ("Date")
    QDate positionDay;    // the back office's day whose close is taken ("Pos. Date")
    bool pro = false;     // the "Pro" back office instead of the currency one
    bool append = false;  // the third back office's positions as well
};

// Nets one back office's trades into brought-forward rows over `link` (already opened); returns
// the rows written. Throws DbError.
int NetBackOfficePositions(Database& db, BackOffice source, const QString& link,
                           const BackOfficePositionJob& job);

// The whole rebuild as the window's "Update From BackOffice" runs it, with its messages. Returns
// true when the rows were rebuilt. Run answering (RunAnsweringWork), an end the answer throws
// (the program's Exit) passes on unsaid, the rows as they were.
bool UpdatePositionsFromBackOffice(Database& db, Interaction& ui, const SettingsGlobals& settings,
                                   const BackOfficePositionJob& job);

}  // namespace tv
