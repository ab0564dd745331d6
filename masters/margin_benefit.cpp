#include "margin_benefit.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include "database.h"
#include "stored_values.h"

namespace tv {

namespace {

constexpr int kSymbolWidth = 10;

// A lot ratio as the column takes it: a whole number of at most five digits, blanks around.
std::optional<int> lotRatio(const QString& text) {
    static const QRegularExpression whole(QStringLiteral("^\\s*(\\d{1,5})\\s*$"));
    const auto m = whole.match(text);
    if (!m.hasMatch()) return std::nullopt;
    return m.captured(1).toInt();
}

// A typed ratio bound for comparison: the number when it is one, else the text (which then
// matches no stored row).
QVariant ratioValue(const QString& text) {
    if (const auto v = lotRatio(text)) return *v;
    return text;
}

}  // namespace

std::optional<PairCheck> CheckMarginBenefitPair(const MarginBenefitPair& p) {
    if (p.symbol1.isEmpty()) return PairCheck{QStringLiteral("Symbol1 is Missing"), "Text1"};
    if (p.lotRatio1.isEmpty()) return PairCheck{QStringLiteral("Lot Ratio is Missing"), "Text2"};
    if (p.symbol2.isEmpty()) return PairCheck{QStringLiteral("Symbol2 is Missing"), "Text3"};
    if (p.lotRatio2.isEmpty()) return PairCheck{QStringLiteral("Lot Ratio is Missing"), "Text4"};
    const QString tooLong = QStringLiteral("%1 must be at most 10 characters");
    const QString notWhole = QStringLiteral("Lot Ratio must be a whole number of at most 5 digits");
    if (p.symbol1.size() > kSymbolWidth) return PairCheck{tooLong.arg("Symbol1"), "Text1"};
    if (!lotRatio(p.lotRatio1)) return PairCheck{notWhole, "Text2"};
    if (p.symbol2.size() > kSymbolWidth) return PairCheck{tooLong.arg("Symbol2"), "Text3"};
    if (!lotRatio(p.lotRatio2)) return PairCheck{notWhole, "Text4"};
    return std::nullopt;
}

void SaveMarginBenefitPair(Database& db, const MarginBenefitPair& p) {
    db.exec(QStringLiteral("INSERT INTO SYSADM.MARGINBENMST (EXCHANGE, SYMBOL1, LOTRATIO1, "
                           "SYMBOL2, LOTRATIO2) VALUES (?, ?, ?, ?, ?)"),
            {p.exchange, p.symbol1, ratioValue(p.lotRatio1), p.symbol2, ratioValue(p.lotRatio2)});
}

int DeleteMarginBenefitPair(Database& db, const MarginBenefitPair& p) {
    return db.exec(
        QStringLiteral("DELETE FROM SYSADM.MARGINBENMST WHERE EXCHANGE = ? AND "
                       "SYMBOL1 = ? AND LOTRATIO1 = ? AND SYMBOL2 = ? AND "
                       "LOTRATIO2 = ?"),
        {p.exchange, p.symbol1, ratioValue(p.lotRatio1), p.symbol2, ratioValue(p.lotRatio2)});
}

QList<QStringList> MarginBenefitList(Database& db, const QString& exchange) {
    Rows q = db.query(QStringLiteral("SELECT EXCHANGE, SYMBOL1, LOTRATIO1, SYMBOL2, LOTRATIO2 "
                                          "FROM SYSADM.MARGINBENMST WHERE EXCHANGE = ?"),
                           {exchange});
    QList<QStringList> rows;
    while (q.next())
        rows << QStringList{q.value(0).toString(), q.value(1).toString(), FigureText(q.value(2)),
                            q.value(3).toString(), FigureText(q.value(4))};
    return rows;
}

}  // namespace tv
