#pragma once

// Exposure-margin percentages: SYSADM.COMTMPER holds per instrument and type (FUTCUR, OPTCUR, or
// NULL for both) the exposure percentage MTMVALPER and the lot size LOTSIZE. The window
// ExpoMgnPer edits the table as a grid; these functions list it and write the grid back.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tv {

class Database;

// One grid row as the operator sees it; rowId is the table's row identity ("" for a new row).
struct ExpoMarginRow {
    QString instrument;
    QString lotSize;
    QString mtmPer;
    QString rowId;
    QString type;
};

// The rows whose instrument begins with `filter` (all rows when it is empty), in table order.
// NULL values give empty texts; figures read as plain numbers ("0.25", "1000").
QList<ExpoMarginRow> ExpoMarginList(Database& db, const QString& filter);

// The refusal of a save: a row with an instrument and no lot size (a lot size missing stops
// the per-lot margin report). Rows whose identity is in `deletedIds` are going anyway and are
// not checked. nullopt when the grid may be saved.
std::optional<QString> CheckExpoMargins(const QList<ExpoMarginRow>& rows,
                                        const QStringList& deletedIds);

// Writes the grid in one transaction: rows without an instrument are passed over, new rows are
// inserted, known rows have their lot size, percentage and type updated (never the instrument),
// then the deleted rows go. Figures are read with the leading-number rule; an empty type is
// NULL. Throws DbError, writing nothing, when a value does not fit its column.
void SaveExpoMargins(Database& db, const QList<ExpoMarginRow>& rows, const QStringList& deletedIds);

}  // namespace tv
