#include "expo_margin_import.h"

#include "database.h"
#include "margin_file_support.h"

namespace tv {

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
            const QStringList fields = lines[i].split(QLatin1Char(','));
            if (fields.size() < 8)
                throw std::invalid_argument(
                    QStringLiteral("8 fields expected, %1 found").arg(fields.size()).toStdString());
            db.exec(QStringLiteral(" insert into sysadm.comtmper "
                                   "(exchange,instrument,lotsize,mtmvalper,EXPIRYDATE) "
                                   " values ('MCX',?,0,?,?)"),
                    {ColumnValue(instrument, fields.at(3).trimmed()),
                     ColumnLeadingNumber(percentage, fields.at(7)),
                     ColumnValue(expiry, fields.at(4), DefaultDateMasks())});
        });
        ++count;
        if (progress) progress(count);
    }
    transaction.commit();
    return count;
}

}  // namespace tv
