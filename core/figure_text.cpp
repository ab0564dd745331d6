#include "figure_text.h"

#include <cmath>

#include "oracle_values.h"

namespace tv {

QString figureText(double value, int decimals) {
    if (!std::isfinite(value)) return numberText(value);
    return numberText(OraRound(value, decimals));
}

QString plainFigureText(double value, int decimals) {
    QString s = figureText(value, decimals);
    if (s.startsWith(QLatin1Char('.'))) s.prepend(QLatin1Char('0'));
    if (s.startsWith(QLatin1String("-."))) s.insert(1, QLatin1Char('0'));
    return s;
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
