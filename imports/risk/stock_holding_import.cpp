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
        const FieldLine line(path, i + 1, lines[i].split(QLatin1Char(',')));
        AtLine(path, i + 1, [&] {
            line.requireFields(2);
            RefuseNumbersPast(line, 2);
            // The client is kept as the file writes it, but never empty; a blank value is 0.
            line.key(0, party.name);
            db.exec(QStringLiteral("INSERT INTO SYSADM.HOLDING(PARTY_CD,VALUE) VALUES(?,?)"),
                    {ColumnValue(line, 0, party), ColumnNumberField(line, 1, value, 0)});
        });
        ++count;
        if (progress) progress(count, line.text(0, party.name));
    }
    transaction.commit();
    return count;
}

}  // namespace tv
