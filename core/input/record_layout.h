#pragma once

// The layout of a record of an outside file, declared once as data: for each field its position,
// its name as messages give it, its kind, the column it fills, its sign, whether the record may
// leave it off at its end, and what a blank gives; and the record's count rule. One loop reads
// every record of every import by its layout (ReadRecord), and the tests walk the same tables,
// so an import is covered by declaring its layout.
//
// The count rule is the format's own words, never a count the file happens to hold:
//   - a least count and a tail that is not read (WithTail): where the format says a record holds
//     "at least N fields", or that the import "reads these fields and no others", or where a
//     loader's control file maps fields by position and gives no count (the loader leaves data
//     past its field list unloaded): the fields past the declared ones are passed over, whatever
//     they hold;
//   - a fixed count (Fixed): where the format says a record has exactly N fields (a position
//     file of 37, a market-watch log of 37, an export of our own): a non-blank field past the
//     count is refused.
// Either way the optional fields at the record's end may be left off, and a line that ends with
// its separator holds no field after its last.
// A field the record leaves off reads as blank; a workbook's row holds every column of its
// layout, those past its last value empty. A field at a position the layout does not
// declare is not read.
//
// A figure split by a separator inside it ("1,054.25" in a comma-separated file) is refused where
// the layout can tell: the count no longer fits, or a later field no longer reads as its kind or
// its set.
//
// The values, as they are bound for their columns:
//   - Number: a double at the column's precision and scale (core's field reader), or a qint64
//     for a whole figure no double holds (9007199254740993), which only value() gives: number()
//     refuses it;
//   - Whole: a qint64, read from its digits;
//   - Date: a QDate (a QDateTime where the field keeps the time its mask reads), read under
//     the field's masks, of which no two may read one text as two
//     days (a workbook's date cell as it stands); where the field holds the date and then
//     something else (a time), from the trimmed field's first characters, and a time after
//     them trimmed: every fixed-width part is cut from the trimmed field, and measured trimmed;
//   - Key: its text without the blanks around it, never empty, no control character, within the
//     column's width; looked up and stored in that one form;
//   - Text: likewise, but it may be blank: trimmed, then measured against the column's width;
//   - OneOf: a key that must be one of the field's set, whole (compared without letter case),
//     kept as the file writes it, trimmed.
// Every field of every kind is trimmed first (TrimmedField: spaces, TABs, no-break spaces and
// the other Unicode space separators at its edges), then read whole; a control character left in
// it (a NUL, NEL, a line break...) is refused, naming the field. No value is taken from the text
// as the file writes it.
// A blank field gives what its `blank` says: refused (every key), NULL, 0, or an empty text.
// A workbook's error cell (#N/A, #DIV/0!...) is refused in every kind, naming the cell.

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

#include "field_reader.h"

namespace tv {

enum class LayoutKind { Number, Whole, Date, Key, Text, OneOf };

// The sign a field may carry. A trade's lots, a long or short quantity, a lot size and a price
// are never negative, a trade's lots never 0; a net quantity, a balance, a risk-array value keep
// their sign.
enum class LayoutSign { Any, NotNegative, Positive };

// What a blank field gives.
enum class LayoutBlank { Refused, Null, Zero, Empty };

// The column a field fills: a table the program creates and a column of it.
struct LayoutColumn {
    QString table;
    QString column;
};

struct LayoutField {
    int position = 0;  // from 0
    QString name;      // as messages give it: the column it fills, or the file's own name
    LayoutKind kind = LayoutKind::Text;
    // The column it fills, where it fills one; its bounds below are then the column's declared
    // type's. A field only computed with declares its bounds itself.
    LayoutColumn into;
    // Number, Whole: NUMBER(precision, scale); 0 = a NUMBER without precision (38 significant
    // digits, below 10^126; a whole number as 64 bits hold it)
    int precision = 0;
    int scale = 0;
    // The column's width in characters (a number or a date stored as text in a staging column
    // too); 0 = none
    int width = 0;
    LayoutSign sign = LayoutSign::Any;
    LayoutBlank blank = LayoutBlank::Refused;
    bool optional = false;  // the record may leave it off at its end: it reads as blank
    QStringList masks;      // Date: tried in order
    int chars = 0;          // Date: read from the field's first `chars` characters (0: all)
    // Date: the field holds the date's time of day too, after the date (Record::time), within
    // `timeWidth` characters (0: any), the width of the column it fills.
    bool withTime = false;
    int timeWidth = 0;
    QString timeColumn;
    // Date: the value is the instant the mask reads, its time of day kept (a QDateTime in UTC,
    // which no clock change moves): for a DATE read as Oracle holds one.
    bool keepsTime = false;
    QStringList set;        // OneOf: the values taken
};

// Builders, so that a layout reads as a table. Those given a column take its bounds.
LayoutField Into(LayoutField field, const LayoutColumn& column);
LayoutField NumberField(int position, const QString& name, const LayoutColumn& column,
                        LayoutSign sign = LayoutSign::Any,
                        LayoutBlank blank = LayoutBlank::Refused);
LayoutField WholeField(int position, const QString& name, const LayoutColumn& column,
                       LayoutSign sign = LayoutSign::Any, LayoutBlank blank = LayoutBlank::Refused);
LayoutField KeyField(int position, const QString& name, const LayoutColumn& column);
LayoutField TextField(int position, const QString& name, const LayoutColumn& column,
                      LayoutBlank blank = LayoutBlank::Empty);
// The same field, whose value the import copies on from its column into `onward` too: it takes
// the digits before the point that both columns hold, keeping its own scale, and the narrower
// width, so that a value the second column cannot keep is refused at its line.
LayoutField GoesOnTo(LayoutField field, const LayoutColumn& onward);
// Without a column (a figure only computed with, a field of a staging table of no declared
// type): bounds declared here.
LayoutField NumberField(int position, const QString& name, int precision, int scale,
                        LayoutSign sign = LayoutSign::Any,
                        LayoutBlank blank = LayoutBlank::Refused);
LayoutField WholeField(int position, const QString& name, int precision = kWholeDigits,
                       LayoutSign sign = LayoutSign::Any,
                       LayoutBlank blank = LayoutBlank::Refused);
LayoutField DateField(int position, const QString& name, const QStringList& masks,
                      LayoutBlank blank = LayoutBlank::Refused);
LayoutField KeyField(int position, const QString& name, int width = 0);
LayoutField TextField(int position, const QString& name, int width = 0,
                      LayoutBlank blank = LayoutBlank::Empty);
LayoutField OneOfField(int position, const QString& name, const QStringList& set,
                       LayoutBlank blank = LayoutBlank::Refused);
// A date read from the field's first `chars` characters ("05 MAR 2009 10:15:30" read as
// "DD MON YYYY"); the rest of the field is another's.
LayoutField LeadingDateField(int position, const QString& name, int chars,
                             const QStringList& masks);
// A date and its time of day in one field ("15 DEC 2026 10:15:02"): the field trimmed, the date
// its first `chars` characters as LeadingDateField reads them, on every line; the time what follows
// the date, trimmed (TrailingPart), within the width of the column `time` where one is named. Its
// value is the date; Record::time gives the time.
LayoutField DateTimeField(int position, const QString& name, int chars, const QStringList& masks,
                          const LayoutColumn& time = {}, LayoutBlank blank = LayoutBlank::Refused);
// The same field, left off at the record's end when the file does without it (a blank that was
// refused then gives NULL).
LayoutField Optional(LayoutField field);

class RecordLayout {
  public:
    // A record of exactly `count` fields (less optional ones left off at its end).
    static RecordLayout Fixed(const QString& name, QChar separator, int count,
                              QList<LayoutField> fields);
    // A record of at least the declared fields (less optional ones left off at its end) and a
    // tail that is not read.
    static RecordLayout WithTail(const QString& name, QChar separator, QList<LayoutField> fields);

    const QString& name() const { return name_; }
    // The separator of a text file's fields; QChar() for a workbook's rows.
    QChar separator() const { return separator_; }
    // The fields a record must hold, and the most it may hold (-1: a tail that is not read).
    int least() const { return least_; }
    int most() const { return most_; }
    // The positions a record spans: past the last declared field.
    int span() const { return span_; }
    bool fixedCount() const { return most_ >= 0; }
    const QList<LayoutField>& fields() const { return fields_; }
    // The field of that name; a name the layout does not declare is a fault of the program.
    const LayoutField& field(const QString& name) const;
    bool has(const QString& name) const { return byName_.contains(name); }
    // The field's place in fields().
    int indexOf(const QString& name) const;

  private:
    RecordLayout(const QString& name, QChar separator, int count, QList<LayoutField> fields);
    QString name_;
    QChar separator_;
    int least_ = 0;
    int most_ = -1;
    int span_ = 0;
    QList<LayoutField> fields_;
    QHash<QString, int> byName_;
};

// One record read by its layout: every declared field checked, in order, when it is made.
class Record {
  public:
    // Throws FieldError naming the file, the line (or row) and the field.
    Record(const RecordLayout& layout, const FieldLine& line);

    // The field's value as its column receives it (NULL for a blank that gives NULL).
    const QVariant& value(const QString& name) const;
    bool isBlank(const QString& name) const { return value(name).isNull(); }
    double number(const QString& name) const;
    std::optional<double> numberOrBlank(const QString& name) const;
    qint64 whole(const QString& name) const;
    std::optional<qint64> wholeOrBlank(const QString& name) const;
    QDate date(const QString& name) const;
    std::optional<QDate> dateOrBlank(const QString& name) const;
    QString text(const QString& name) const;
    // The time of a date-and-time field (DateTimeField): empty where it holds a date alone or is
    // blank.
    QString time(const QString& name) const;
    // The field's text as the file writes it (before trimming or reading): for a message alone,
    // never a value to compare, look up, branch on or store (value() and text() are those).
    QString raw(const QString& name) const;

    const FieldLine& line() const { return line_; }
    const RecordLayout& layout() const { return *layout_; }
    // Refusals of the import's own rules about a field, in the reader's words.
    [[noreturn]] void refuse(const QString& name, const QString& why) const;

  private:
    const RecordLayout* layout_;
    FieldLine line_;
    QVariantList values_;  // by the layout's field order
    QStringList times_;    // likewise: the times of the date-and-time fields
};

// The fields of a text line under the layout's separator (no quoting: a separator always ends a
// field).
FieldLine SplitRecord(const RecordLayout& layout, const QString& file, qint64 lineNumber,
                      const QString& text);
// Reads a text line, or a workbook's row, by its layout.
Record ReadRecord(const RecordLayout& layout, const QString& file, qint64 lineNumber,
                  const QString& text);
Record ReadRecord(const RecordLayout& layout, const QString& file, qint64 row,
                  const QVariantList& cells, const QString& unit = QStringLiteral("row"));

}  // namespace tv
