#pragma once

// The one set of bad fields every import path is driven with: each import's test puts each of
// these in place of a good field of its fixture (a number, a whole number, a date or a key, as
// the case applies) and checks that the file is refused or the line told, naming the file, and
// that nothing the file does not say is stored.

#include <QString>
#include <vector>

namespace tv::testing {

enum class FieldKind { Number, Whole, Date, Key };

struct BadField {
    const char* name;  // for the test's message
    QString text;      // the field's text; unused for the line-shape cases
    // The kinds of field the text is no value of (a "2.5" is a good price but no lot count).
    std::vector<FieldKind> kinds;
};

inline const std::vector<BadField>& BadFields() {
    using K = FieldKind;
    static const std::vector<BadField> fields = {
        {"inf", QStringLiteral("inf"), {K::Number, K::Whole, K::Date}},
        {"-INF", QStringLiteral("-INF"), {K::Number, K::Whole, K::Date}},
        {"NaN", QStringLiteral("NaN"), {K::Number, K::Whole, K::Date}},
        {"1e308", QStringLiteral("1e308"), {K::Number, K::Whole, K::Date}},
        {"0x1A", QStringLiteral("0x1A"), {K::Number, K::Whole, K::Date}},
        {"12abc", QStringLiteral("12abc"), {K::Number, K::Whole, K::Date}},
        {"1_000", QStringLiteral("1_000"), {K::Number, K::Whole, K::Date}},
        {"full-width 12", QString::fromUtf8("\uFF11\uFF12"), {K::Number, K::Whole, K::Date}},
        {"2.5", QStringLiteral("2.5"), {K::Whole, K::Date}},
        {"empty", QString(), {K::Number, K::Whole, K::Date, K::Key}},
        {"beyond the calendar", QStringLiteral("31-02-2026"), {K::Date}},
    };
    return fields;
}

// The line-shape cases: a line one field short of what the import reads, and (where the layout
// fixes the count) one with a field too many, such as a decimal comma ("1.000,5").
inline const QString kDecimalCommaNumber = QStringLiteral("1.000,5");

}  // namespace tv::testing
