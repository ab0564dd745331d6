#include "ps03_position_file.h"

#include "db_helpers.h"
#include "eod_line_file.h"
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
    // The year is read as written: the files carry four digits.
    const auto parsed = parseDateMask(text.trimmed(), QStringLiteral("DD-MON-YYYY"));
    if (!parsed) return std::nullopt;
    return parsed->date();
}

QString Ps03Record::contractName(QChar expirySeparator) const {
    QString expiryText = field(11).trimmed();
    expiryText.remove(expirySeparator);
    return field(9).trimmed() + field(10).trimmed() + expiryText;
}

Ps03Record ReadPs03Record(const EodLineFile& file) {
    Ps03Record r;
    r.fields = file.fieldsAtLeast(kPs03Fields);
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
        r.numbers[position] =
            file.number(r.field(position), position, Ps03Columns().at(position - 1));
    }
    return r;
}

}  // namespace tv
