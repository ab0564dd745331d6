#pragma once

// The comparative margin sheet: each client's MCX and NSE margin now against an earlier one,
// largest increase first. Either the stored symbol margins of the last refresh against the
// exchanges' client-margin files of an earlier date, or the client summary against its stored
// copy.

#include <QList>
#include <QString>
#include <QStringList>

namespace tv {

class Database;

// Client code, name, MCX today, MCX earlier, NSE today, NSE earlier, difference; clients
// without a master row are left out. `newReport`: the client summary against its stored copy
// (the date is not read); else the symbol margins against the client-margin files of
// `previousDate` ("dd-mm-yyyy"; empty matches no file row; a text that is no date throws
// DbError).
QList<QStringList> ComparativeMargins(Database& db, bool newReport, const QString& previousDate);

// The latest date of the client-margin files as "dd-mm-yyyy"; empty when there is none.
QString LatestClientMarginDate(Database& db);

}  // namespace tv
