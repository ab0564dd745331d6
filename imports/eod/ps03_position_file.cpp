#include "ps03_position_file.h"

#include "contract_name.h"
#include "db_helpers.h"
#include "eod_line_file.h"
#include "field_reader.h"
#include "oracle_values.h"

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

bool Ps03IsNumber(int position) {
    return position == 12 || (position >= 14 && position <= kPs03Fields);
}

std::optional<QDate> Ps03Date(const QString& text) {
    static const DateMask mask(QStringLiteral("DD-MON-YYYY"));
    return ReadDateText(text, mask).value;
}

QString Ps03Record::contractName() const {
    return field(9).trimmed() + field(10).trimmed() + ContractExpiryText(expiry);
}

Ps03Record ReadPs03Record(const EodLineFile& file) {
    Ps03Record r;
    r.fields = file.fieldsExactly(kPs03Fields);
    auto date = [&](int position, const char* what) {
        const auto d = Ps03Date(r.field(position));
        if (!d)
            file.fail(QStringLiteral("the %1 \"%2\" (field %3) is not a date")
                          .arg(QLatin1String(what), CutField(r.field(position)))
                          .arg(position));
        return *d;
    };
    r.fileDate = date(1, "file date");
    r.expiry = date(11, "expiry date");
    for (int position = 1; position <= kPs03Fields; ++position) {
        if (!Ps03IsNumber(position)) continue;
        const QString& column = Ps03Columns().at(position - 1);
        // Quantities are whole: a fraction of a unit is no position the exchange reports.
        r.numbers[position] =
            column.endsWith(QLatin1String("QTY"))
                ? static_cast<double>(file.whole(r.field(position), position, column))
                : file.number(r.field(position), position, column);
    }
    return r;
}

}  // namespace tv
