#include "stock_holding_import.h"

#include "database.h"
#include "import_text_file.h"
#include "margin_file_support.h"
#include "record_layout.h"

namespace tv {

const RecordLayout& StockHoldingLayout() {
    // Fields after the value are not read; a value keeps its sign, a blank one is 0.
    static const RecordLayout layout = RecordLayout::WithTail(
        QStringLiteral("stock holding"), QLatin1Char(','),
        {KeyField(0, QStringLiteral("PARTY_CD"), {QStringLiteral("HOLDING"), "PARTY_CD"}),
         NumberField(1, QStringLiteral("VALUE"), {QStringLiteral("HOLDING"), "VALUE"},
                     LayoutSign::Any, LayoutBlank::Zero)});
    return layout;
}

int ImportStockHolding(Database& db, const QString& path, const HoldingProgress& progress) {
    ImportTextFile lines(path);
    if (!lines.next()) throw ImportFileError(path, 0, QStringLiteral("the file is empty"));

    Transaction transaction(db);
    db.exec(QStringLiteral("truncate table sysadm.holding"));
    int count = 0;
    do {
        const int at = lines.lineNumber();
        QString client;
        AtLine(path, at, [&] {
            const Record line = ReadRecord(StockHoldingLayout(), path, at, lines.line());
            db.exec(QStringLiteral("INSERT INTO SYSADM.HOLDING(PARTY_CD,VALUE) VALUES(?,?)"),
                    {line.text(QStringLiteral("PARTY_CD")), line.value(QStringLiteral("VALUE"))});
            // The status shows the client as it was read and stored.
            client = line.text(QStringLiteral("PARTY_CD"));
        });
        ++count;
        if (progress) progress(count, client);
    } while (lines.next());
    transaction.commit();
    return count;
}

}  // namespace tv
