#pragma once

// The tests every declared layout gets: a walk over the layout itself. First a valid record of
// it lands, and so does the same record with every optional trailing field left off, with a tail
// of numbers and text where the layout lets a tail stand, and with a trailing separator, each
// storing exactly what the file says. Then, field by field, the bad values of that field's kind
// (the one set of bad fields, a thousands-separated figure, a negative and a zero where the sign
// forbids them, a blank where a blank is refused, a key with a TAB or a line separator inside,
// a value outside a set, a workbook error cell; for a number, one digit past its column's
// precision and 2^53+1 where the column is narrower (each told as larger than the column takes),
// 1e126, a fraction a hair above and below a whole number, a value one character past a text
// column's width; in every field a control character (NUL, U+0001, U+0085, U+2028) as the file
// can hold it, and NEL (U+0085) at its edge; for a date the near misses of its form: its first
// number a digit short, its seconds left off, its time glued to its date) are each refused naming
// the file, the line and the field with nothing changed, or stored exactly as the file says (a
// figure with more decimals than its column's scale as the column keeps it, rounded to the
// scale). Every field takes blanks around it (spaces, a TAB, no-break spaces, U+3000, more than
// its width holds), and a date and its time more blanks between them, storing what the valid
// record stores: a field is trimmed before it is cut, measured, compared or stored. A new import
// gets these tests by declaring its layout and a LayoutWalk of it.

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

#include "record_layout.h"

namespace tv::testing {

// What one run of an import shows: whether it reports success, and what it told.
struct WalkOutcome {
    bool ok = false;
    QString told;
};

// A run that reports through the error it throws.
template <class Import>
WalkOutcome ThrownOutcome(Import&& import) {
    try {
        import();
        return {true, {}};
    } catch (const std::exception& e) {
        return {false, QString::fromStdString(e.what())};
    }
}

struct LayoutWalk {
    const RecordLayout* layout = nullptr;
    // One valid record: a value for every position up to the layout's span (or its count, where
    // it fixes one), optional fields included.
    QStringList valid;
    // The file's name, in a temporary folder of the walk's own.
    QString fileName;
    // Text files: lines before and after the record (a heading...). The record's line number is
    // the count of `before` plus one.
    QStringList before, after;
    // The file's whole text for a record's line; by default `before`, the line and `after`,
    // each ended by a line end.
    std::function<QString(const QString& line)> text;
    // Workbooks: writes the record's cells as a workbook at the path (a text layout leaves it
    // unset). The row number the refusals name is `workbookRow`.
    std::function<void(const QString& path, const QVariantList& cells)> writeWorkbook;
    qint64 workbookRow = 1;
    // The workbook's cells reach the import as written, with no file between (a reader the test
    // stands in for): a C0 control can stand in them as in a text file's field.
    bool cellsAsGiven = false;
    // Brings the database back to the fixture's state (called before every run).
    std::function<void()> reset;
    // Runs the import of the file at the path.
    std::function<WalkOutcome(const QString& path)> run;
    // What the import writes, as text, to compare runs (tables, the messages aside).
    std::function<QString()> snapshot;
    // Whether a refusal names the line (a record handed over alone, not from a file, is named
    // by what it is).
    bool namesLine = true;
    // Fields the walk leaves out, with the reason in the test (a field the import checks against
    // the day, such as a file date that must be the working date, cannot take another value).
    QStringList fixedFields;
};

struct WalkCounts {
    int valid = 0;
    int bad = 0;
};

// Walks the layout; failures are the test's. Returns the cases run, for the record.
WalkCounts WalkLayout(const LayoutWalk& walk);

}  // namespace tv::testing
