#include "column_layout.h"

#include "database.h"
#include "firm_pattern.h"

namespace tv {

ClientGridLayout LoadClientGridLayout(Database& db) {
    ClientGridLayout layout;
    const int shown =
        db.scalar(QStringLiteral("select count(*) from sysadm.custom_view where fieldreq='Y'"))
            .toInt();
    layout.gridCols = shown + 8;
    Rows q = db.query(QStringLiteral(
        " SELECT FIELDINDEX, FIELDNARR, FIELDTYPE, FIELDWIDTH FROM SYSADM.CUSTOM_VIEW "
        "where fieldreq='Y' order by fieldindex "));
    while (q.next()) {
        if (q.value(0).isNull())
            throw DbError(
                QStringLiteral("A shown column of the column model has no position "
                               "(CUSTOM_VIEW.FIELDINDEX is empty)."));
        ModelColumn c;
        c.column = q.value(0).toInt() + 1;
        c.header = q.value(1).toString();
        const QString type = q.value(2).toString();
        if (type == QLatin1String("CHAR"))
            c.type = ModelColumn::Type::Text;
        else if (type == QLatin1String("DOUBLE"))
            c.type = ModelColumn::Type::Number;
        if (!q.value(3).isNull()) c.width = q.value(3).toInt();
        layout.columns << c;
    }
    return layout;
}

QStringList FixedClientGridHeaders() {
    return {QStringLiteral("CODE"),         QStringLiteral("MCX_DEPOSIT"),
            QStringLiteral("MCX_MARGIN"),   QStringLiteral("MCX_MTM"),
            QStringLiteral("NSE_DEPOSIT"),  QStringLiteral("NSE_MARGIN"),
            QStringLiteral("NSE_MTM"),      QStringLiteral("MCX_NET"),
            QStringLiteral("NSE_NET"),      QStringLiteral("TOTAL_DEPOSIT"),
            QStringLiteral("TOTAL_MARGIN"), QStringLiteral("TOTAL_MTM"),
            QStringLiteral("DELTA"),        QStringLiteral("PER_UTILIZATION"),
            QStringLiteral("USE_DEPOSIT"),  QStringLiteral("USE_MARGIN"),
            QStringLiteral("USE_MTM"),      QStringLiteral("USE_NET"),
            QStringLiteral("TURNOVER"),     QStringLiteral("FUND"),
            QStringLiteral("MTM %"),        QStringLiteral("Margin Utilization"),
            QStringLiteral("BUY_TUR"),      QStringLiteral("SALE_TUR"),
            QStringLiteral("BUY_TUR_STK"),  QStringLiteral("SALE_TUR_STK")};
}

bool UsesFixedClientGridHeaders(const QString& companyName) {
    // "ORB*" firms get the column model of the "KESTON*" firms, whose columns the fixed texts do
    // not name (the third column would read "MCX_MARGIN" over the NSE deposit).
    for (const char* other : {"PERIV*", "KESTON*", "ORB*"})
        if (CompanyMatches(companyName, QLatin1String(other))) return false;
    return true;
}

}  // namespace tv
