#pragma once

// Figures as the screens and exports show them. A computed amount, rate or quantity carries the
// binary noise of its arithmetic (99.9999999999418 where the sums give 100); it is shown rounded
// to the decimals its column keeps, or to kFigureDecimals where it has no column.

#include <QString>
#include <QVariant>

namespace tv {

inline constexpr int kFigureDecimals = 10;

// numberText of the figure rounded to `decimals`: 99.9999999999418 -> "100", 0.5 -> ".5".
QString figureText(double value, int decimals = kFigureDecimals);

// The same with a zero before the point, as the boxes and most grids write a figure: "0.5".
QString plainFigureText(double value, int decimals = kFigureDecimals);

// A figure of a NUMBER(p, scale) column as the column keeps it: rounded to the scale
// (RoundedToScale) and written with every digit it keeps, 12345678901234.56 where figureText's
// 15 digits give 12345678901234.6; a whole number of 64 bits and a text as they stand, NULL "".
QString keptFigureText(const QVariant& value, int scale);

// A number text with a zero before a leading point: ".5" -> "0.5", "-.5" -> "-0.5".
QString withLeadingZero(QString numberText);

// A database value as a cell shows it: NULL "", a real number as figureText, whole numbers and
// text as they stand (order and trade numbers run to 20 digits: never through a double).
QString figureCellText(const QVariant& value);

}  // namespace tv
