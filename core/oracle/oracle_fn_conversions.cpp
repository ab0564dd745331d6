// Oracle's conversion functions: TO_CHAR(date|number[,mask[,nls]]) and
// TO_NUMBER(text[,mask[,nls]]) (fails on '12ab'; a whole number that 64 bits hold passes with
// every digit; under decimal arithmetic a text keeps every digit it has), and CAST to Oracle's
// types as the translation writes it: TV_CAST_NUMBER (rounded to the scale, ORA-01438 past the
// precision) and TV_CAST_TEXT (a number as Oracle writes it, a CHAR padded, ORA-25137 past the
// length). The number masks are oracle_fn_number_masks.cpp's, the date masks oracle_values.h's.
// NLS parameters (the third argument): NLS_DATE_LANGUAGE = AMERICAN, NLS_CALENDAR = GREGORIAN,
// NLS_NUMERIC_CHARACTERS = '.,' and NLS_CURRENCY = 'Rs.', what the installation uses, are
// taken; any other value or parameter is refused naming it.

#include <string>

#include "oracle_fn_args.h"
#include "oracle_fn_families.h"
#include "oracle_values.h"

namespace tv::oracle_fn {

namespace {

// A number under a number mask; false with the error set when the mask is not one.
bool numberUnderMask(sqlite3_context* ctx, const OraNumber& value, sqlite3_value* maskArg) {
    QString error;
    const auto mask = readNumberMask(valueText(maskArg), error);
    if (!mask) {
        resultError(ctx, QStringLiteral("TO_CHAR: ") + error);
        return false;
    }
    if (mask->hexDigits && value.rounded(0).negative()) {
        resultError(ctx, QStringLiteral("TO_CHAR: the number format element X takes no negative "
                                        "number: %1")
                             .arg(QString::fromStdString(value.text())));
        return false;
    }
    resultText(ctx, formatNumberMask(value, *mask));
    return true;
}

}  // namespace

void fnToChar(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) {
        sqlite3_result_null(ctx);
        return;
    }
    if (isNumeric(argv[0])) {
        if (argc == 1) {
            resultText(ctx, valueText(argv[0]));  // a whole number with every digit
        } else if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
            numberUnderMask(ctx, OraNumber::fromInteger(sqlite3_value_int64(argv[0])), argv[1]);
        } else if (const auto n = OraNumber::fromDouble(sqlite3_value_double(argv[0]))) {
            numberUnderMask(ctx, *n, argv[1]);
        } else {
            // Past any number (an infinity, or a double past Oracle's range): as wide as the
            // mask, of '#'.
            QString error;
            if (const auto mask = readNumberMask(valueText(argv[1]), error))
                resultText(ctx, QString(mask->width(), '#'));
            else
                resultError(ctx, QStringLiteral("TO_CHAR: ") + error);
        }
        return;
    }
    const QString text = argText(argv[0]);
    // A TIMESTAMP writes its fraction of a second under FF.
    const auto stamp = parseOracleTimestamp(text);
    if (argc > 1) {
        if (auto dt = dateArg(argv[0])) {
            const QString mask = argText(argv[1]);
            const QString unknown = untranslatedDateElement(mask, false, nullptr, bool(stamp));
            if (unknown == QLatin1String("FF")) {
                resultError(ctx, noFractionInDate("TO_CHAR", mask));
                return;
            }
            if (!unknown.isEmpty()) {
                resultError(ctx, QStringLiteral("TO_CHAR: the date format element %1 is not "
                                                "translated: '%2'")
                                     .arg(unknown, mask));
                return;
            }
            resultText(ctx, stamp ? formatDateMask(*dt, mask, stamp->nanos, stamp->digits)
                                  : formatDateMask(*dt, mask));
            return;
        }
        if (const auto n = OraNumber::parse(text.toStdString())) {
            numberUnderMask(ctx, *n, argv[1]);
            return;
        }
        resultError(ctx, QStringLiteral("TO_CHAR: not a date or number: '%1'").arg(text));
        return;
    }
    if (stamp) {
        // The default format of a TIMESTAMP, beside DD-MON-YYYY of a DATE.
        resultText(ctx, formatDateMask(QDateTime(stamp->date, stamp->time),
                                       QStringLiteral("DD-MON-YYYY HH.MI.SSXFF AM"), stamp->nanos,
                                       stamp->digits));
        return;
    }
    if (auto dt = dateArg(argv[0])) {
        resultText(ctx, formatDateMask(*dt, QStringLiteral("DD-MON-YYYY")));
        return;
    }
    resultText(ctx, text);
}

namespace {

// TO_NUMBER; a text under a mask gives every digit it has under decimal arithmetic, and
// otherwise a whole number of 64 bits or the nearest double.
void toNumber(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool decimal) {
    if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) {
        sqlite3_result_null(ctx);
        return;
    }
    if (argc > 1) {
        QString error;
        const QString maskText = valueText(argv[1]);
        const auto mask = readNumberMask(maskText, error);
        if (!mask) {
            resultError(ctx, QStringLiteral("TO_NUMBER: ") + error);
            return;
        }
        // Oracle writes V and RN, and reads neither.
        if (mask->shift >= 0 || mask->roman) {
            resultError(ctx, QStringLiteral("TO_NUMBER: the number format element %1 only writes "
                                            "a number, it reads none: '%2'")
                                 .arg(mask->roman ? QStringLiteral("RN") : QStringLiteral("V"),
                                      maskText));
            return;
        }
        const QString text = valueText(argv[0]);
        const auto n = readNumberUnderMask(text, *mask);
        if (!n)
            resultConversionError(
                ctx, QStringLiteral("invalid number for the format %1: '%2'").arg(maskText, text));
        else if (decimal)
            resultDecimal(ctx, n, "TO_NUMBER");
        else if (const auto whole = n->isInteger() ? n->toInt64() : std::nullopt)
            sqlite3_result_int64(ctx, *whole);
        else
            resultNumber(ctx, n->toDouble());
        return;
    }
    if (isNumeric(argv[0])) {
        copyValue(ctx, argv[0]);
        return;
    }
    const QString text = argText(argv[0]);
    auto n = parseNumber(text);
    if (!n) {
        resultConversionError(ctx, QStringLiteral("invalid number: '%1'").arg(text));
        return;
    }
    // A whole number that 64 bits hold keeps every digit.
    bool whole = false;
    const qlonglong integer = text.trimmed().toLongLong(&whole);
    if (whole) {
        sqlite3_result_int64(ctx, integer);
        return;
    }
    resultNumber(ctx, *n);
}

}  // namespace

void fnToNumber(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    toNumber(ctx, argc, argv, false);
}
void fnDecimalToNumberMask(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    toNumber(ctx, argc, argv, true);
}

// TO_NUMBER(text): every digit of the text kept.
void fnDecimalToNumber(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) return fnToNumber(ctx, argc, argv);
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const std::string_view text(p ? p : "", size_t(sqlite3_value_bytes(argv[0])));
    if (text.empty()) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto n = OraNumber::parse(text);
    if (!n) {
        resultConversionError(
            ctx, QStringLiteral("ORA-01722: invalid number: '%1'").arg(argText(argv[0])));
        return;
    }
    if (n->precision() > n->digitsKept()) {
        resultError(ctx, QStringLiteral("TO_NUMBER: the number %1 has more than %2 significant "
                                        "digits, more than a number keeps")
                             .arg(argText(argv[0]).trimmed())
                             .arg(n->digitsKept()));
        return;
    }
    resultDecimal(ctx, n, "TO_NUMBER");
}

namespace {

// Oracle's third argument of TO_CHAR, TO_DATE and TO_NUMBER: NLS parameters ("NAME = value",
// the value bare or quoted, one after another). Each must name what the installation uses:
// English names of months and days, the period and the comma as the decimal and group
// characters, the installation's currency symbol, the Gregorian calendar. Empty when they do;
// otherwise the refusal, naming the parameter or its value.
QString refusedNlsParameters(const QString& params) {
    struct Installation {
        const char* name;
        const char* value;
        bool caseMatters;
    };
    static const Installation kInstallation[] = {
        {"NLS_DATE_LANGUAGE", "AMERICAN", false},
        {"NLS_CALENDAR", "GREGORIAN", false},
        {"NLS_NUMERIC_CHARACTERS", ".,", true},
        {"NLS_CURRENCY", kCurrencySymbol, true},
    };
    qsizetype i = 0;
    auto blanks = [&] {
        while (i < params.size() && params[i].isSpace()) ++i;
    };
    auto malformed = [&] {
        return QStringLiteral("invalid NLS parameters: '%1'").arg(params);
    };
    blanks();
    if (i == params.size()) return malformed();
    while (i < params.size()) {
        const qsizetype nameStart = i;
        while (i < params.size() && (params[i].isLetterOrNumber() || params[i] == '_')) ++i;
        const QString name = params.mid(nameStart, i - nameStart).toUpper();
        blanks();
        if (name.isEmpty() || i == params.size() || params[i] != '=') return malformed();
        ++i;
        blanks();
        QString value;
        if (i < params.size() && params[i] == '\'') {
            // A quote inside is written twice.
            for (++i;; ++i) {
                if (i >= params.size()) return malformed();
                if (params[i] == '\'') {
                    if (i + 1 < params.size() && params[i + 1] == '\'') {
                        value += '\'';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += params[i];
            }
        } else {
            const qsizetype valueStart = i;
            while (i < params.size() && !params[i].isSpace()) ++i;
            value = params.mid(valueStart, i - valueStart);
            if (value.isEmpty()) return malformed();
        }
        blanks();
        const Installation* known = nullptr;
        for (const Installation& p : kInstallation)
            if (name == QLatin1String(p.name)) known = &p;
        if (!known)
            return QStringLiteral("the NLS parameter %1 is not translated").arg(name);
        const QString wanted = QLatin1String(known->value);
        if (known->caseMatters ? value != wanted
                               : value.compare(wanted, Qt::CaseInsensitive) != 0)
            return QStringLiteral("%1 = '%2' is not the installation's (%1 = '%3')")
                .arg(name, value, wanted);
    }
    return {};
}

// TO_CHAR, TO_DATE and TO_NUMBER with NLS parameters: those of the installation are taken, as
// if left out; any other is refused by name. NULL parameters give NULL.
void withNls(sqlite3_context* ctx, sqlite3_value** argv, const char* function,
             void (*two)(sqlite3_context*, int, sqlite3_value**)) {
    if (isNull(argv[2])) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString refused = refusedNlsParameters(valueText(argv[2]));
    if (!refused.isEmpty()) {
        resultError(ctx, QStringLiteral("%1: %2").arg(QLatin1String(function), refused));
        return;
    }
    two(ctx, 2, argv);
}

}  // namespace

void fnToCharNls(sqlite3_context* ctx, int, sqlite3_value** argv) {
    withNls(ctx, argv, "TO_CHAR", fnToChar);
}
void fnToDateNls(sqlite3_context* ctx, int, sqlite3_value** argv) {
    withNls(ctx, argv, "TO_DATE", fnToDate);
}
void fnToDateOracleNls(sqlite3_context* ctx, int, sqlite3_value** argv) {
    withNls(ctx, argv, "TO_DATE", fnToDateOracle);
}
void fnToNumberNls(sqlite3_context* ctx, int, sqlite3_value** argv) {
    withNls(ctx, argv, "TO_NUMBER", fnToNumber);
}
void fnDecimalToNumberNls(sqlite3_context* ctx, int, sqlite3_value** argv) {
    withNls(ctx, argv, "TO_NUMBER", fnDecimalToNumberMask);
}

// --- CAST to Oracle's types -------------------------------------------------------------------
//
// TV_CAST_NUMBER(x, precision, scale): x as NUMBER(precision, scale) keeps it (precision 0: any;
// scale NULL: as it stands), rounded halves away from zero; a text that is no number is Oracle's
// invalid number, a value past the precision Oracle's ORA-01438.
void fnCastNumber(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    auto n = decimalArg(ctx, argv[0], "CAST");
    if (!n) return;
    const int precision = sqlite3_value_int(argv[1]);
    if (!isNull(argv[2])) n = n->rounded(sqlite3_value_int(argv[2]));
    if (precision > 0 && !n->isZero()) {
        const int scale = isNull(argv[2]) ? 0 : sqlite3_value_int(argv[2]);
        // The digits before the point must fit in precision - scale.
        const OraNumber whole = n->truncated(0);
        const int wholeDigits =
            whole.isZero() ? 0 : int(whole.text().size()) - (whole.negative() ? 1 : 0);
        if (wholeDigits > precision - scale) {
            resultError(ctx, QStringLiteral("ORA-01438: value larger than specified precision "
                                            "allowed for this column: %1 as NUMBER(%2,%3)")
                                 .arg(QString::fromStdString(n->text()))
                                 .arg(precision)
                                 .arg(scale));
            return;
        }
    }
    resultDecimal(ctx, n, "CAST");
}

// TV_CAST_TEXT(x, length, padded): x as VARCHAR2(length) or, padded, CHAR(length) keeps it: a
// number as Oracle writes it (.5), a CHAR padded with blanks to its length; a value longer than
// the length is Oracle's ORA-25137.
void fnCastText(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    QString text;
    switch (sqlite3_value_type(argv[0])) {
        case SQLITE_INTEGER:
            text = QString::number(sqlite3_value_int64(argv[0]));
            break;
        case SQLITE_FLOAT:
            text = numberText(sqlite3_value_double(argv[0]));
            break;
        default:
            text = argText(argv[0]);
    }
    const int length = sqlite3_value_int(argv[1]);
    if (length > 0 && text.size() > length) {
        resultError(ctx, QStringLiteral("ORA-25137: data value out of range: '%1' is longer than "
                                        "%2 characters")
                             .arg(text)
                             .arg(length));
        return;
    }
    if (sqlite3_value_int(argv[2]) != 0 && length > 0) text = text.leftJustified(length, ' ');
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

}  // namespace tv::oracle_fn
