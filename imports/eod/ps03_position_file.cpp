#include "ps03_position_file.h"

#include "contract_name.h"

namespace tv {

const QStringList& Ps03Columns() {
    static const QStringList columns = {
        QStringLiteral("PDATE"),
        QStringLiteral("SEG_IND"),
        QStringLiteral("SETT_TYPE"),
        QStringLiteral("CMCODE"),
        QStringLiteral("MEMTYPE"),
        QStringLiteral("TMCODE"),
        QStringLiteral("ACTYPE"),
        QStringLiteral("CLIENTCD"),
        QStringLiteral("INSTRUMENT_TYPE"),
        QStringLiteral("SYMBOL"),
        QStringLiteral("EXPIRY_DATE"),
        QStringLiteral("STRIKE_PRICE"),
        QStringLiteral("OPTIONTYPE"),
        QStringLiteral("CALEVEL"),
        QStringLiteral("BFLONGQTY"),
        QStringLiteral("BFLONGVAL"),
        QStringLiteral("BFSHORTQTY"),
        QStringLiteral("BFSHORTVAL"),
        QStringLiteral("BOPEN_QTY"),
        QStringLiteral("BOPEN_VAL"),
        QStringLiteral("SOPEN_QTY"),
        QStringLiteral("SOPEN_VAL"),
        QStringLiteral("PREEXAS_LONGQTY"),
        QStringLiteral("PREEXAS_LONGVAL"),
        QStringLiteral("PREEXAS_SHORTQTY"),
        QStringLiteral("PREEXAS_SHORTVAL"),
        QStringLiteral("EXQTY"),
        QStringLiteral("ASQTY"),
        QStringLiteral("POSTEXAS_LONGQTY"),
        QStringLiteral("POSTEXAS_LONGVAL"),
        QStringLiteral("POSTEXAS_SHORTQTY"),
        QStringLiteral("POSTEXAS_SHORTVAL"),
        QStringLiteral("SETTPRICE"),
        QStringLiteral("NETPREM"),
        QStringLiteral("MTMSETT_VAL"),
        QStringLiteral("FUTFINSETT_VAL"),
        QStringLiteral("EXASVAL"),
    };
    return columns;
}

const RecordLayout& Ps03Layout() {
    static const RecordLayout layout = [] {
        // NSE writes "26-JUN-2008", BSE "26 JUN 2008"; a year of two digits too.
        const QStringList dates = {QStringLiteral("DD-MON-YY"), QStringLiteral("DD MON YY")};
        // Every field fills the position table's column of its name; the netted rows copy the
        // client, contract and quantities on into the trade table, whose columns are as wide.
        QList<LayoutField> fields;
        for (int position = 1; position <= kPs03Fields; ++position) {
            const QString& column = Ps03Columns().at(position - 1);
            const LayoutColumn into{QStringLiteral("POSITION"), column};
            const int at = position - 1;
            if (column == QLatin1String("PDATE") || column == QLatin1String("EXPIRY_DATE"))
                fields << DateField(at, column, dates);
            else if (column == QLatin1String("CLIENTCD") ||
                     column == QLatin1String("INSTRUMENT_TYPE") ||
                     column == QLatin1String("SYMBOL") || column == QLatin1String("OPTIONTYPE"))
                fields << KeyField(at, column, into);
            else if (column == QLatin1String("SEG_IND") || column == QLatin1String("SETT_TYPE") ||
                     column == QLatin1String("MEMTYPE") || column == QLatin1String("CMCODE") ||
                     column == QLatin1String("TMCODE") || column == QLatin1String("ACTYPE"))
                fields << TextField(at, column, into);
            else if (column.endsWith(QLatin1String("QTY")))
                // Long and short quantities are counts of lots: whole and never negative.
                fields << WholeField(
                    at, column, into,
                    column == QLatin1String("EXQTY") || column == QLatin1String("ASQTY")
                        ? LayoutSign::Any
                        : LayoutSign::NotNegative);
            else if (column == QLatin1String("STRIKE_PRICE") ||
                     column == QLatin1String("SETTPRICE"))
                fields << NumberField(at, column, into, LayoutSign::NotNegative);
            else
                fields << NumberField(at, column, into);
        }
        return RecordLayout::Fixed(QStringLiteral("PS03 position file"), QLatin1Char(','),
                                   kPs03Fields, fields);
    }();
    return layout;
}

QString Ps03ContractName(const Record& record) {
    return ContractName(record.text(QStringLiteral("INSTRUMENT_TYPE")),
                        record.text(QStringLiteral("SYMBOL")),
                        record.date(QStringLiteral("EXPIRY_DATE")));
}

}  // namespace tv
