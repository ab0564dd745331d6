#include "expo_margin_import.h"

#include "database.h"
#include "import_text_file.h"
#include "margin_file_support.h"
#include "record_layout.h"

namespace tv {

const RecordLayout& ExposureMarginLayout() {
    const QString table = QStringLiteral("COMTMPER");
    // Fields 1 to 3, 6 and 7 and any after the eighth are not read. A blank percentage is 0, as
    // the exchange's file leaves it.
    static const RecordLayout layout = RecordLayout::WithTail(
        QStringLiteral("MCX exposure margin"), QLatin1Char(','),
        {KeyField(3, QStringLiteral("INSTRUMENT"), {table, "INSTRUMENT"}),
         Into(DateField(4, QStringLiteral("EXPIRYDATE"), DefaultDateMasks(), LayoutBlank::Null),
              {table, "EXPIRYDATE"}),
         NumberField(7, QStringLiteral("MTMVALPER"), {table, "MTMVALPER"}, LayoutSign::Any,
                     LayoutBlank::Zero)});
    return layout;
}

int ImportMcxExposureMargins(Database& db, const QString& path, const RowProgress& progress) {
    ImportTextFile lines(path);
    if (!lines.next() || !lines.next())
        throw ImportFileError(path, 0, QStringLiteral("the file has no line after its header"));

    Transaction transaction(db);
    db.exec(QStringLiteral("delete from  sysadm.comtmper WHERE EXCHANGE='MCX'"));
    int count = 0;
    do {
        const int at = lines.lineNumber();
        AtLine(path, at, [&] {
            const Record line = ReadRecord(ExposureMarginLayout(), path, at, lines.line());
            const std::optional<QDate> expiry = line.dateOrBlank(QStringLiteral("EXPIRYDATE"));
            db.exec(
                QStringLiteral(" insert into sysadm.comtmper "
                               "(exchange,instrument,lotsize,mtmvalper,EXPIRYDATE) "
                               " values ('MCX',?,0,?,?)"),
                {line.text(QStringLiteral("INSTRUMENT")), line.value(QStringLiteral("MTMVALPER")),
                 expiry ? QVariant(isoDateText(*expiry)) : QVariant()});
        });
        ++count;
        if (progress) progress(count);
    } while (lines.next());
    transaction.commit();
    return count;
}

}  // namespace tv
