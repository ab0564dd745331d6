#include "trade_table_text.h"

#include "figure_text.h"
#include "oracle_values.h"

namespace tv {

std::optional<double> NumberOf(const QVariant& value) {
    if (value.isNull()) return std::nullopt;
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok) return std::nullopt;
    return d;
}

QString CellText(const QVariant& value) {
    return figureCellText(value);
}

QString AmountCellText(const QVariant& value, int decimals) {
    if (value.isNull() || value.typeId() == QMetaType::QString) return CellText(value);
    return figureText(value.toDouble(), decimals);
}

QString DateCellText(const QVariant& stored) {
    if (stored.isNull()) return {};
    const auto date = parseIsoDate(stored.toString().left(10));
    return date ? date->toString(QStringLiteral("dd-MM-yyyy")) : QString();
}

std::optional<double> Lots(const QVariant& quantity, const QVariant& lot) {
    const auto q = NumberOf(quantity);
    const auto l = NumberOf(lot);
    if (!q || !l || *l == 0) return std::nullopt;
    return *q / *l;
}

QString PositionSymbolText(const QVariant& symbol, const QVariant& strike,
                           const QVariant& optionType) {
    return symbol.toString() + figureText(NumberOf(strike).value_or(0)) + optionType.toString();
}

QString ContractText(const QVariant& symbol, const QVariant& expiry, const QVariant& optionType,
                     const QVariant& strike) {
    QString expiryText;
    if (const auto date = parseIsoDate(expiry.toString().left(10)))
        expiryText = formatDateMask(QDateTime(*date, QTime(0, 0)), QStringLiteral("DDMONYYYY"));
    QString text =
        QStringLiteral("[%1][%2][%3]").arg(symbol.toString(), expiryText, optionType.toString());
    const double s = NumberOf(strike).value_or(0);
    if (s > 0) text += QStringLiteral("[%1]").arg(figureText(s));
    return text;
}

}  // namespace tv
