#pragma once

// Values between the master windows' boxes and the stored columns: a stored figure as a box
// shows it, and a typed value made to fit its declared column as the database it was designed
// for does (numbers rounded to the column's scale, too-wide values refused).

#include <QList>
#include <QString>
#include <QVariant>

#include "database.h"

namespace tv {

// A stored figure as the boxes and grids show it: 0.25, not .25; 1000, not 1000.0. NULL gives "".
QString FigureText(const QVariant& value);

// Any stored value as a grid shows it: a number as FigureText, text as stored, NULL as "".
QString StoredText(const QVariant& value);
// A stored date as "dd-mm-yyyy"; NULL (or a value that is no date) gives "".
QString StoredDateText(const QVariant& value);

// The declared columns of SCHEMA.TABLE, for the checks below.
class ColumnFit {
  public:
    ColumnFit(Database& db, const QString& schema, const QString& table);

    // A number for the column: rounded to its scale; DbError when it has more integer digits
    // than the column's precision allows.
    double number(const QString& column, double value) const;
    // Text for the column: DbError when it is longer than the column.
    const QString& text(const QString& column, const QString& value) const;

  private:
    const ColumnInfo* find(const QString& column) const;
    QString schema_, table_;
    QList<ColumnInfo> columns_;
};

}  // namespace tv
