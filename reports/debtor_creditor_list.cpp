#include "debtor_creditor_list.h"

#include <QSqlQuery>

#include "database.h"
#include "figure_text.h"
#include "oracle_values.h"
#include "trade_table_text.h"

namespace tv {

QList<QStringList> DebtorCreditorRows(Database& db) {
    // F is deposit plus P/L; the segment figures count 0 where the summary has none.
    Rows q = db.query(QStringLiteral(
        "SELECT NVL(P.BRANCHIND, 'HO') AS BRANCH, C.CODE, SUBSTR(P.PAR_NAME, 1, 35) AS NAME, "
        "NVL(C.MCX_DEPOSIT, 0) + NVL(C.NCDEX_DEPOSIT, 0) AS DEPOSIT, "
        "NVL(C.MCX_MTM, 0) + NVL(C.NCDEX_MTM, 0) AS PL "
        "FROM SYSADM.CLIENT_SUMM C LEFT JOIN SYSADM.PARTYMST P ON C.CODE = P.PAR_CODE "
        "ORDER BY BRANCH, C.CODE"));
    QList<QStringList> rows;
    while (q.next()) {
        const double deposit = q.value(3).toDouble();
        const double pl = q.value(4).toDouble();
        const double final = OraRound(deposit + pl, 2);
        rows << QStringList{q.value(0).toString(),
                            CellText(q.value(1)),
                            CellText(q.value(2)),
                            figureText(deposit, 2),
                            figureText(pl, 2),
                            figureText(final < 0 ? -final : 0),
                            figureText(final > 0 ? final : 0)};
    }
    return rows;
}

DebtorCreditorSheet LayOutDebtorCreditor(const QList<QStringList>& rows, int initialRows) {
    using Style = DebtorCreditorSheet::Style;
    DebtorCreditorSheet sheet;
    sheet.rowCount = initialRows;
    double sums[4] = {};
    const auto ensure = [&](int next) {
        if (sheet.rowCount <= next) ++sheet.rowCount;
    };
    const auto subtotal = [&](int row) {
        QStringList cells{QString(), QString()};
        for (double& s : sums) {
            cells << figureText(s, 2);
            s = 0;
        }
        sheet.lines.append({row, cells, Style::Blue});
    };

    QString branch;
    if (!rows.isEmpty()) {
        branch = rows.first().value(0);
        sheet.lines.append({1, {QStringLiteral("Branch"), branch}, Style::Blue});
    }
    int next = 2;
    for (const QStringList& r : rows) {
        ensure(next);
        if (r.value(0) != branch) {
            subtotal(next);
            if (next == sheet.rowCount) ++sheet.rowCount;
            ++next;
            branch = r.value(0);
            sheet.lines.append({next, {QStringLiteral("Branch"), branch}, Style::Bold});
            ++next;
        }
        ensure(next);
        sheet.lines.append({next, r.mid(1), Style::Plain});
        for (int i = 0; i < 4; ++i) sums[i] += r.value(3 + i).toDouble();
        ++next;
    }
    ensure(next);
    subtotal(next);
    return sheet;
}

}  // namespace tv
