#pragma once

// The shared database helpers every window and module uses: the error box of error traps, the
// existence probes over the dictionary, and the conversions the database used to do.
// (OraRound and OraFix are in oracle_values.h; they need no database.)

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <exception>

#include "database.h"

namespace tv {

class Database;
class Interaction;

// The error box of error traps: the busy cursor goes, the error's description is shown with the
// information icon, title "Error", OK only.
void ShowError(Interaction& ui, const QString& description);
void ShowError(Interaction& ui, const std::exception& error);

// A field of a file as a message quotes it: cut after 80 characters with "..." so that a
// damaged file cannot flood a message box, its control characters written out (VisibleText);
// QuotedField puts it in single quotes.
QString CutField(const QString& text);
QString QuotedField(const QString& text);

// A text's width as a VARCHAR2 column and LENGTH count it: in characters, a character outside
// the Basic Multilingual Plane (two UTF-16 units) one.
qsizetype CharacterCount(QStringView text);

// What a table's columns can keep, as declared: a write refuses a text longer than its column
// (VARCHAR2(n)) and a number beyond its column's precision once rounded to its scale
// (NUMBER(p,s); 10^126 for a NUMBER without one), as the database the system was written for
// does; SQLite would keep both. The
// refusal is a DbError naming the column and the value: "value too large for column
// SCHEMA.TABLE.COLUMN (actual: a, maximum: m): 'text'" or "value larger than the precision of
// column SCHEMA.TABLE.COLUMN NUMBER(p,s): 123456789".
class ColumnLimits {
  public:
    // Throws DbError when the table does not exist.
    ColumnLimits(Database& db, const QString& schema, const QString& table);
    // One row to be written, `columns` naming the column of each value in order; NULLs, values
    // of other kinds and columns without a limit pass. Returns the values as the columns keep
    // them: a number rounded to its column's scale (RoundedToScale), one too small for the
    // database (below 10^-130, a subnormal too) as 0.
    QVariantList fit(const QStringList& columns, const QVariantList& values) const;
    // The rows a set-based statement has just written: those of the table that `where` selects.
    // The first row past a limit is refused at its first such column, as the table declares
    // them; `rowNames` are columns that name the row in the message ("CLIENTCODE 'C1'").
    void checkStored(Database& db, const QString& where, const QVariantList& binds = {},
                     const QStringList& rowNames = {}) const;

  private:
    [[noreturn]] void refuseText(const QString& column, int width, const QString& text) const;
    [[noreturn]] void refuseNumber(const QString& column, const QString& value) const;

    QString table_;
    QMap<QString, ColumnInfo> limited_;  // by upper-case name: texts with a width, numbers
    QStringList order_;                  // their names as the table declares them
};

// Existence probes. Names are matched as Oracle's dictionary keeps them (upper case):
// TableExists and IndexExists take the name as given (callers pass upper case), ColumnExists
// upper-cases both names. TableExists and ColumnExists look in every schema; IndexExists in the
// given owner; PackageExists only among SYSADM's packages.
bool TableExists(Database& db, const QString& tableName);
bool ColumnExists(Database& db, const QString& tableName, const QString& columnName);
bool IndexExists(Database& db, const QString& indexName, const QString& owner);
bool PackageExists(Database& db, const QString& packageName);

// "dd-mm-yyyy" to a date, as Oracle's to_date with that mask reads it (31-02-2010 fails with
// DbError).
QDate ToOraDate(const QString& dateText);

// The next value of the sequence SYSDBSEQUENCE.
qint64 GetNextSequence(Database& db);

// `count` values of a sequence taken in one step, as `count` nextSequence calls in a row would
// give them: first, first + step, ... (step is the sequence's increment). For set-based copies
// that number their rows themselves. Count 0 takes none (first is then the value the next call
// would give). Throws DbError for a sequence that does not exist.
struct SequenceBlock {
    qint64 first = 0;
    qint64 step = 1;
};
SequenceBlock ReserveSequence(Database& db, const QString& name, qint64 count);

}  // namespace tv
