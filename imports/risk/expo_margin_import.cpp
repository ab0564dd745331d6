#include "expo_margin_import.h"

#include "database.h"
#include "margin_file_support.h"

namespace tv {

namespace {
// Fields 1 to 3, 6 and 7 are not read.
constexpr int kFields = 8;
}  // namespace

int ImportMcxExposureMargins(Database& db, const QString& path, const RowProgress& progress) {
    const QStringList lines = ReadTextFileLines(path);
    if (lines.size() < 2)
        throw ImportFileError(path, 0, QStringLiteral("the file has no line after its header"));
    const QMap<QString, ColumnInfo> columns = TableColumns(db, QStringLiteral("COMTMPER"));
    const ColumnInfo instrument = columns.value(QStringLiteral("INSTRUMENT"));
    const ColumnInfo percentage = columns.value(QStringLiteral("MTMVALPER"));
    const ColumnInfo expiry = columns.value(QStringLiteral("EXPIRYDATE"));

    Transaction transaction(db);
    db.exec(QStringLiteral("delete from  sysadm.comtmper WHERE EXCHANGE='MCX'"));
    int count = 0;
    for (int i = 1; i < lines.size(); ++i) {
        AtLine(path, i + 1, [&] {
            const FieldLine line(path, i + 1, lines[i].split(QLatin1Char(',')));
            line.requireFields(kFields);
            RefuseNumbersPast(line, kFields);
            // A blank percentage is 0, as the exchange's file leaves it.
            db.exec(QStringLiteral(" insert into sysadm.comtmper "
                                   "(exchange,instrument,lotsize,mtmvalper,EXPIRYDATE) "
                                   " values ('MCX',?,0,?,?)"),
                    {ColumnKey(line, 3, instrument), ColumnNumberField(line, 7, percentage, 0),
                     ColumnValue(line, 4, expiry, DefaultDateMasks())});
        });
        ++count;
        if (progress) progress(count);
    }
    transaction.commit();
    return count;
}

}  // namespace tv
