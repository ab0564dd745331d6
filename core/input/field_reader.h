#pragma once

// Every field an import takes from outside is read here, by its kind, whatever the format: a
// line of a text file, a row of a workbook, a line of a rate log, a record of the loader's data
// file. An import names each field's kind where it reads it and hands the text (or the cell) to
// the reader of that kind; no import converts a number or a date by hand.
//
// Every field is first trimmed of the blanks at its edges (TrimmedField: spaces, TABs, no-break
// spaces and the other Unicode space separators), then matched whole against its kind; a control
// character left in it (NEL, a line break, a NUL...) is refused, naming the field.
//
// The kinds:
//   - a number: wholly a number (blanks around it allowed; no "inf", "NaN", "0x1A", "1_000",
//     "12abc", no digits but 0-9), read from its digits as a NUMBER(precision, scale) column
//     keeps it: rounded to the scale (halves away from zero), refused beyond the precision
//     (precision 0: what a NUMBER holds, 38 significant digits below 10^126). This database
//     keeps such a figure in its nearest double where that double is written as the figure
//     (12345678901234.56, not 99999999999999.99, whose double is written 99999999999999.98:
//     OraNumber::keptExactly), or, whole, in 64 bits (9007199254740993) where the reader asks
//     for the figure as its column keeps it; any other is refused as one that cannot be kept
//     exactly here, naming the nearest that can;
//   - a whole number (lots, a quantity, a trade or order number): a number whose value is whole
//     ("2" and "2.0"; "2.5" and "2.0000000000000000001" are refused), read from its digits,
//     exactly, within the column's precision; one past 64 bits, or a workbook's number cell past
//     2^53 (a double there holds no one whole number), cannot be kept exactly here;
//   - a date under a mask, matched whole (DateReading::Field: every character read, each element
//     its width, each separator as the mask writes it; "2008-07-01 10:30" is no date under
//     "DD-MM-YYYY HH24:MI:SS", nor "5-03-2026" under "DD-MM-YYYY"), or a workbook's date cell; a
//     day the calendar does not hold ("31-02-2026", a serial past the last day a workbook can
//     hold) is refused; the text is ASCII letters and digits with blanks and one mark of "-/.,:"
//     between its elements (no control character, no sign);
//   - a key (the client, the symbol, the contract...): its text without the blanks around it,
//     never empty; a text likewise, measured without them.
// An empty field is refused by every kind; where an import gives an empty field a value of its
// own it asks for the field "or blank" and gets nullopt.
//
// A refusal is a FieldError naming the file, the line and the field with the file's text:
//   trades.txt line 3, field lots: "2.5" is not a whole number
// and a line short of the fields the import reads (or, where the layout fixes the count, with
// more) is refused as a whole:
//   trades.txt line 3: 23 fields, where 45 are expected

#include <QDate>
#include <QTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

#include "import_error.h"
#include "oracle_values.h"

namespace tv {

// A field, a line or a file refused: the message names the file, the line and the field.
class FieldError : public ImportError {
  public:
    using ImportError::ImportError;
};

// The precision of a whole-number field without a column of its own: what 64 bits hold exactly
// in every case.
inline constexpr int kWholeDigits = 18;

// A reading of one field: its value, or why it is refused, as the rest of a sentence that begins
// with the quoted text ("is not a number"). A blank field is neither read nor refused: `blank`
// says so, and each reader that refuses blanks turns it into a refusal.
template <class T>
struct FieldReading {
    std::optional<T> value;
    QString why;
    bool blank = false;
    explicit operator bool() const { return value.has_value(); }
};

// The readers of a field's text alone.
FieldReading<double> ReadNumberText(const QString& text, int precision = 0, int scale = 0);
// The same number as its column keeps it exactly: a double where a double is written as that
// number, the whole number in 64 bits where only those hold it (9007199254740993); refused
// otherwise. ReadNumberText refuses the whole number too: it reads a figure to compute with.
FieldReading<QVariant> ReadFigureText(const QString& text, int precision = 0, int scale = 0);
FieldReading<qint64> ReadWholeText(const QString& text, int precision = kWholeDigits);
FieldReading<QDate> ReadDateText(const QString& text, const DateMask& mask);
// A field its format writes in more than one form: the date that one of `masks` reads, the first
// mask's refusal when none does. Two masks that read the text as two days refuse it: one text is
// never read two ways.
FieldReading<QDate> ReadDateText(const QString& text, const QStringList& masks);
// The same reading with the time of day the mask that reads the text gives (midnight where it
// gives none): a date kept as the instant it is.
struct DateAndTime {
    QDate date;
    QTime time;
};
FieldReading<DateAndTime> ReadDateTimeText(const QString& text, const QStringList& masks);
// A number already held as a double (a workbook's number cell, a value computed from fields):
// finite, and as NUMBER(precision, scale) keeps it.
FieldReading<double> CheckNumber(double value, int precision = 0, int scale = 0);
FieldReading<qint64> CheckWhole(double value, int precision = kWholeDigits);
// A date within the calendar the system keeps (kFirstDateYear..kLastDateYear).
FieldReading<QDate> CheckDate(const QDate& date);
// A key's or a text's text: without the blanks around it (TrimmedField), no control character;
// blank when nothing else is left.
FieldReading<QString> ReadKeyText(const QString& text);

// Whether a character has no place inside a value read from outside: a control character (C0,
// DEL, C1), a format character (a bidirectional mark, a zero-width joiner...), or a line or
// paragraph separator (U+2028, U+2029), which break a line wherever the value is shown.
bool IsControlCharacter(QChar c);
bool HoldsControlCharacter(const QString& text);

// A blank at a field's edge: a space, a TAB, or another Unicode space separator (the no-break
// space U+00A0, U+1680, U+2000 to U+200A, U+202F, U+205F, U+3000). A line break, a vertical tab,
// a form feed and NEL (U+0085) are no blanks but control characters, which QString::trimmed()
// and QChar::isSpace() would take for blanks: they are never used on a field.
bool IsFieldBlank(QChar c);
// The field without the blanks at its edges: the one trimming of every field of every line, cell
// and far row, before it is compared, looked up, measured or stored.
QString TrimmedField(const QString& text);
// Whether the field holds blanks alone, or nothing.
bool IsBlankField(const QString& text);

// The leading part of a field that holds its value and then another's (a trade date and its
// time, "15 DEC 2026 10:15:02"): the field is trimmed (TrimmedField) before it is cut, and the
// part is its first `chars` characters where a blank parts them from the rest. Otherwise the
// whole trimmed field, for its reader to refuse: a value is never cut short ("2008-07-301" is no
// 2008-07-30).
QString LeadingPart(const QString& text, int chars);
// The rest of such a field after its leading part, without the blanks around it: the time
// "10:15:02" of "  15 DEC 2026  10:15:02 ". Empty where the leading part is the whole field.
QString TrailingPart(const QString& text, int chars);

// How a reading is named in a message: `"text" why`, the text cut and its control characters
// written out.
QString RefusedFieldText(const QString& text, const QString& why);

// The fields of one line of a file, or the cells of one row of a workbook, read by kind. Every
// reader throws FieldError naming the file, the line (or row) and the field.
class FieldLine {
  public:
    // `unit` names what `line` counts ("line", "row", "record").
    FieldLine(const QString& file, qint64 line, const QStringList& fields,
              const QString& unit = QStringLiteral("line"));
    FieldLine(const QString& file, qint64 line, const QVariantList& cells,
              const QString& unit = QStringLiteral("row"));

    qsizetype size() const { return cells_.size(); }
    // The field or cell as it stands, unread and untrimmed: for a message, or for handing it to
    // a reader; no value is taken from it.
    const QVariant& at(qsizetype i) const { return cells_.at(i); }
    const QString& file() const { return file_; }
    qint64 lineNumber() const { return line_; }
    const QString& unit() const { return unit_; }

    // The line must hold at least `least` fields and, unless `most` is -1, at most `most`.
    void requireFields(qsizetype least, qsizetype most = -1) const;
    // The layout fixes the count: exactly `count` fields.
    void requireExactly(qsizetype count) const { requireFields(count, count); }

    // The field's text as the file writes it, untrimmed (a cell as the mixed-column rule writes
    // it); a field the line does not hold refuses the line. For a message alone: a value is read
    // by its kind (key(), number()... or a Record's layout).
    QString text(int i, const QString& name) const;
    // The field as a key: without the blanks around it, never empty.
    QString key(int i, const QString& name) const;
    double number(int i, const QString& name, int precision = 0, int scale = 0) const;
    std::optional<double> numberOrBlank(int i, const QString& name, int precision = 0,
                                        int scale = 0) const;
    qint64 whole(int i, const QString& name, int precision = kWholeDigits) const;
    std::optional<qint64> wholeOrBlank(int i, const QString& name,
                                       int precision = kWholeDigits) const;
    // A text field under `mask`, or a workbook's date cell.
    QDate date(int i, const QString& name, const DateMask& mask) const;
    std::optional<QDate> dateOrBlank(int i, const QString& name, const DateMask& mask) const;

    // Refusals of the import's own rules, in the same words.
    [[noreturn]] void refuseField(int i, const QString& name, const QString& why) const;
    [[noreturn]] void refuseLine(const QString& why) const;
    // "FILE line N" and "FILE line N, field NAME", for messages of the import's own.
    QString where() const;
    QString where(const QString& field) const;

  private:
    const QVariant& cell(int i, const QString& name) const;
    template <class T>
    T taken(int i, const QString& name, const FieldReading<T>& r) const;
    template <class T>
    std::optional<T> takenOrBlank(int i, const QString& name, const FieldReading<T>& r) const;
    FieldReading<double> readNumber(int i, const QString& name, int precision, int scale) const;
    FieldReading<qint64> readWhole(int i, const QString& name, int precision) const;
    FieldReading<QDate> readDate(int i, const QString& name, const DateMask& mask) const;

    QString file_;
    qint64 line_;
    QVariantList cells_;
    QString unit_;
};

}  // namespace tv
