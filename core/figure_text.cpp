#include "figure_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "oracle_number.h"
#include "oracle_values.h"

namespace tv {

QString figureText(double value, int decimals) {
    if (!std::isfinite(value)) return numberText(value);
    // A whole number within 15 digits has nothing to round and is written as its digits; grids
    // write thousands of these in a refill.
    if (value == 0.0) return QStringLiteral("0");
    if (decimals >= 0 && std::fabs(value) < 1e15 && value == std::trunc(value)) {
        char buf[24];
        const char* end =
            std::to_chars(buf, buf + sizeof buf, static_cast<std::int64_t>(value)).ptr;
        return QString::fromLatin1(buf, end - buf);
    }
    return roundedNumberText(value, decimals);
}

QString keptFigureText(const QVariant& value, int scale) {
    if (value.typeId() != QMetaType::Double) return figureCellText(value);
    const auto kept = OraNumber::fromDoubleDigits(RoundedToScale(value.toDouble(), scale));
    return kept ? QString::fromStdString(kept->text()) : figureText(value.toDouble());
}

QString withLeadingZero(QString s) {
    if (s.startsWith(QLatin1Char('.'))) s.prepend(QLatin1Char('0'));
    if (s.startsWith(QLatin1String("-."))) s.insert(1, QLatin1Char('0'));
    return s;
}

QString plainFigureText(double value, int decimals) {
    return withLeadingZero(figureText(value, decimals));
}

QString figureCellText(const QVariant& value) {
    if (value.isNull()) return {};
    switch (value.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
            return figureText(value.toDouble());
        default:
            return value.toString();
    }
}

}  // namespace tv
