#include "stock_holding_import.h"

#include "database.h"
#include "margin_file_support.h"

namespace tv {

int ImportStockHolding(Database& db, const QString& path, const HoldingProgress& progress) {
    const QStringList lines = ReadTextFileLines(path);
    if (lines.isEmpty()) throw ImportFileError(path, 0, QStringLiteral("the file is empty"));
    const QMap<QString, ColumnInfo> columns = TableColumns(db, QStringLiteral("HOLDING"));
    const ColumnInfo party = columns.value(QStringLiteral("PARTY_CD"));
    const ColumnInfo value = columns.value(QStringLiteral("VALUE"));

    Transaction transaction(db);
    db.exec(QStringLiteral("truncate table sysadm.holding"));
    int count = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList fields = lines[i].split(QLatin1Char(','));
        AtLine(path, i + 1, [&] {
            if (fields.size() < 2) throw std::invalid_argument("the line has no second field");
            db.exec(QStringLiteral("INSERT INTO SYSADM.HOLDING(PARTY_CD,VALUE) VALUES(?,?)"),
                    {ColumnValue(party, fields.at(0)), ColumnNumberField(value, fields.at(1), 0)});
        });
        ++count;
        if (progress) progress(count, fields.at(0));
    }
    transaction.commit();
    return count;
}

}  // namespace tv
