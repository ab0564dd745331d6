#pragma once

// Dates as the operator types them. Dates travel through the system as text "dd-mm-yyyy"; a
// date typed without separators is rewritten into that form before it is checked.

#include <QDate>
#include <QString>

namespace tv {

class Database;

// The rewrite of a typed date: an empty text, or one whose third character is "-", is left as it
// is; any other becomes chars 1-2 + "-" + chars 3-4 + "-" + ("20" when exactly 6 long) + the rest.
// 010110 -> 01-01-2010; 01012010 -> 01-01-2010; 1-1-2010 -> 1--1--2010 (then refused).
QString NormaliseDateText(const QString& text);

// A date text the system accepts: exactly "dd-mm-yyyy" naming a real date.
bool IsDateText(const QString& text);

// Normalises `dateText` in place; true when it is then empty or a date. The accepted text is the
// rewritten argument.
bool CheckDateText(QString& dateText);

// An exchange time stamp (seconds since 1 January 1980) as the expiry text of a contract name,
// "DDMONYYYY" in upper case: 0 -> 01JAN1980, 86400 -> 02JAN1980.
QString SecondsToDateText(qint32 secs);

// The first date from baseDate + offset on that is neither a Sunday nor in SYSADM.HOLIDAY.
QDate NextWorkingDay(Database& db, const QDate& baseDate, int offset);

}  // namespace tv
