// Oracle's datetime literals, intervals and EXTRACT:
//   DATE 'YYYY-MM-DD'                    -> DATE('...'), the stored date
//   TIMESTAMP 'YYYY-MM-DD HH24:MI:SS[.f]' -> TV_TIMESTAMP('...', 9), a TIMESTAMP of nine digits
//                                           of a second (oracle_values.h)
//   INTERVAL 'n' DAY|HOUR|MINUTE|SECOND [TO HOUR|MINUTE|SECOND] -> TV_DSINTERVAL('+dd
//                                           hh:mi:ss.ffffff'), a value of its own (seconds to
//                                           nine digits of a fraction); + or - INTERVAL 'y-m'
//                                           YEAR TO MONTH
//                                           (YEAR, MONTH) -> + or - TV_MONTHS(months), which the
//                                           operator applies; the leading field within its
//                                           precision (2 digits unless written: DAY(3)), or
//                                           ORA-01873; one of years and months not added to or
//                                           subtracted from a date is refused
//   EXTRACT(f FROM d)                    -> TV_EXTRACT(d, 'F'): YEAR, MONTH, DAY; HOUR, MINUTE,
//                                           SECOND of other than a known DATE (Oracle's DATE has
//                                           none: refused, as any other field)

#include <QDate>
#include <QRegularExpression>
#include <QSet>
#include <QTime>
#include <algorithm>

#include "oracle_fn_args.h"
#include "oracle_rewrites.h"
#include "oracle_values.h"

namespace tv::oracle_sql {

namespace {

// A date and time written as Oracle's ANSI literals write them: 'YYYY-MM-DD' (DATE) or
// 'YYYY-MM-DD HH24:MI:SS[.fraction]' (TIMESTAMP), years 1 to 9999; as stored; empty when the
// text is none.
QString literalDateTime(const QString& text, bool timestamp) {
    static const QRegularExpression date(
        QStringLiteral(R"(^\s*(\d{1,4})-(\d{1,2})-(\d{1,2})\s*$)"));
    static const QRegularExpression stamp(QStringLiteral(
        R"(^\s*(\d{1,4})-(\d{1,2})-(\d{1,2})(?:\s+(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:\.(\d{0,9}))?)?)?\s*$)"));
    const auto m = (timestamp ? stamp : date).match(text);
    if (!m.hasMatch()) return {};
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime t(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!d.isValid() || d.year() < 1 || !t.isValid()) return {};
    if (timestamp) return oracleTimestampText(d, t, m.captured(7).leftJustified(9, '0').toInt(), 9);
    return isoDateTimeText(d, t);
}

// An interval, INTERVAL 'text' unit [(precision)] [TO unit]: of years and months as months,
// of days to seconds as nanoseconds. Nullopt when the text is not written as its units say, with
// `error` set to Oracle's where a field is past its range: the leading one past the digits of
// its precision (2 unless written), a later one past its unit's (12 months, 24 hours, 60
// minutes, 60 seconds).
std::optional<DayToSecond> intervalAmount(const QString& text, const QString& from, int precision,
                                          const QString& to, bool& months, QString& error) {
    static const QStringList units = {"YEAR", "MONTH", "DAY", "HOUR", "MINUTE", "SECOND"};
    static const qint64 perUnit[] = {12, 1, 86400, 3600, 60, 1};
    static const int below[] = {0, 12, 0, 24, 60, 60};
    static const char* const pastRange[] = {"",
                                            "ORA-01843: not a valid month",
                                            "",
                                            "ORA-01850: hour must be between 0 and 23",
                                            "ORA-01851: minutes must be between 0 and 59",
                                            "ORA-01852: seconds must be between 0 and 59"};
    const int first = int(units.indexOf(from));
    const int last = to.isEmpty() ? first : int(units.indexOf(to));
    if (first < 0 || last < first || (first < 2) != (last < 2)) return std::nullopt;
    months = first < 2;
    // 'Y-M' or 'D HH:MI:SS', each unit from the first to the last; the seconds may have a
    // fraction of up to nine digits.
    QString pattern = QStringLiteral(R"(^\s*([+-])?)");
    for (int u = first; u <= last; ++u) {
        if (u > first)
            pattern += u == 1   ? QStringLiteral("-")
                       : u == 3 ? QStringLiteral(" +")
                                : QStringLiteral(":");
        pattern += QStringLiteral(R"((\d{1,9}))");
    }
    if (last == 5) pattern += QStringLiteral(R"((?:\.(\d{0,9}))?)");
    pattern += QStringLiteral(R"(\s*$)");
    const auto m = QRegularExpression(pattern).match(text);
    if (!m.hasMatch()) return std::nullopt;
    DayToSecond amount = 0;
    for (int u = first; u <= last; ++u) {
        const qint64 value = m.captured(u - first + 2).toLongLong();
        qint64 bound = 1;
        for (int k = 0; k < precision; ++k) bound *= 10;
        if (u == first && value >= bound) {
            error = QStringLiteral("ORA-01873: the leading precision of the interval is too small");
            return std::nullopt;
        }
        if (u > first && value >= below[u]) {
            error = QLatin1String(pastRange[u]);
            return std::nullopt;
        }
        amount += value * perUnit[u];
    }
    if (!months) {
        amount *= tv::oracle_fn::kNanosPerSecond;
        if (last == 5) amount += m.captured(last - first + 3).leftJustified(9, '0').toInt();
    }
    return m.captured(1) == QLatin1String("-") ? -amount : amount;
}

}  // namespace

// Oracle's datetime literals and intervals, in every group of the statement:
//   DATE 'YYYY-MM-DD'                   -> DATE('YYYY-MM-DD'), a date
//   TIMESTAMP 'YYYY-MM-DD HH24:MI:SS[.f]' -> TV_TIMESTAMP('...', 9)
//   INTERVAL 'n' DAY|HOUR|MINUTE|SECOND [TO HOUR|MINUTE|SECOND] -> TV_DSINTERVAL('+dd ...')
//   + or - INTERVAL 'y-m' YEAR TO MONTH, 'n' YEAR, 'n' MONTH -> + or - TV_MONTHS(months)
// An interval of years and months anywhere but added to or subtracted from a date refuses the
// statement naming it; an interval of days to seconds as a RANGE frame's offset is its days.
void rewriteDatetimeLiterals(QList<Node>& tree, QString& error) {
    eachSequence(tree, [&error](QList<Node>& seq) {
        for (int i = 0; i + 1 < seq.size(); ++i) {
            const bool date = isWord(seq[i], "DATE"), timestamp = isWord(seq[i], "TIMESTAMP");
            const bool interval = isWord(seq[i], "INTERVAL");
            if (!(date || timestamp || interval) || seq[i + 1].group ||
                seq[i + 1].token.kind != Token::String)
                continue;
            const QString text = unquoted(seq[i + 1].token);
            if (date || timestamp) {
                const QString stored = literalDateTime(text, timestamp);
                if (stored.isEmpty()) {
                    error = QStringLiteral("%1 is not a date written as %2")
                                .arg(nodesText(seq, i, i + 2),
                                     date ? QStringLiteral("'YYYY-MM-DD' (years 1 to 9999)")
                                          : QStringLiteral("'YYYY-MM-DD HH24:MI:SS.FF' (years "
                                                           "1 to 9999, up to nine digits of a "
                                                           "second)"));
                    return false;
                }
                seq[i].token.text =
                    timestamp ? QStringLiteral("TV_TIMESTAMP") : QStringLiteral("DATE");
                Node& args = seq[i + 1];
                const int typedEnd = args.token.end;
                args.group = true;
                args.children = {
                    Node{Token{Token::String, '\'' + stored + '\'', {}}, false, {}, {}}};
                if (timestamp) args.children << commaNode() << numberNode(QStringLiteral("9"), {});
                args.token = Token{Token::Open, QStringLiteral("("), {}};
                // Ends where the literal typed ended, for what the operator is shown of it.
                args.close = Token{Token::Close, QStringLiteral(")"), {}, typedEnd - 1, typedEnd};
                continue;
            }
            // INTERVAL 'text' unit [(precision)] [TO unit [(precision)]]
            int past = i + 2;
            QString from, to;
            int precision = 2;  // the leading field's digits, unless written
            if (past < seq.size() && !seq[past].group && seq[past].token.kind == Token::Word)
                from = seq[past++].token.text.toUpper();
            if (past < seq.size() && seq[past].group) {
                const QList<Node>& written = seq[past++].children;
                if (!written.isEmpty() && !written[0].group &&
                    written[0].token.kind == Token::Number)
                    precision = std::clamp(written[0].token.text.toInt(), 0, 9);
            }
            if (past + 1 < seq.size() && isWord(seq[past], "TO") && !seq[past + 1].group) {
                to = seq[past + 1].token.text.toUpper();
                past += 2;
                if (past < seq.size() && seq[past].group) ++past;
            }
            const QString written = nodesText(seq, i, past);
            bool months = false;
            QString outOfRange;
            const auto amount = intervalAmount(text, from, precision, to, months, outOfRange);
            if (!amount) {
                error = !outOfRange.isEmpty()
                            ? QStringLiteral("%1: %2").arg(outOfRange, written)
                            : QStringLiteral(
                                  "%1 is not an interval of years to months or of "
                                  "days to seconds written as its units say")
                                  .arg(written);
                return false;
            }
            const bool added = i > 0 && !seq[i - 1].group && seq[i - 1].token.kind == Token::Op &&
                               (seq[i - 1].token.text == QLatin1String("+") ||
                                seq[i - 1].token.text == QLatin1String("-"));
            // A RANGE frame's offset over a date: its days (oracle_rewrite_windows.cpp).
            const bool frameOffset = past < seq.size() && (isWord(seq[past], "PRECEDING") ||
                                                           isWord(seq[past], "FOLLOWING"));
            if (frameOffset && months) {
                error = QStringLiteral(
                            "an interval of years and months as a RANGE offset is not taken "
                            "here: %1")
                            .arg(written);
                return false;
            }
            if (!added && months) {
                error = QStringLiteral(
                            "an interval is taken only added to or subtracted from a "
                            "date: %1")
                            .arg(written);
                return false;
            }
            if (months) {
                // The operator applies it (oracle_operators.cpp): TV_MONTHS(n) marks the
                // months to add, which no day count could stand for.
                seq[i].token.text = QStringLiteral("TV_MONTHS");
                Node& args = seq[i + 1];
                // Ends where the interval typed ended (its last unit), for what is shown of it.
                const Node& unitEnd = seq[past - 1];
                const int typedEnd = unitEnd.group ? unitEnd.close.end : unitEnd.token.end;
                args.group = true;
                args.children = {numberNode(QString::number(qint64(*amount)), {})};
                args.token = Token{Token::Open, QStringLiteral("("), {}};
                args.close = Token{Token::Close, QStringLiteral(")"), {}, typedEnd - 1, typedEnd};
                seq.remove(i + 2, past - i - 2);
                continue;
            }
            if (frameOffset) {
                seq[i] = numberNode(QString::number(double(*amount) / 86400e9, 'g', 15),
                                    seq[i].token.space);
                seq.remove(i + 1, past - i - 1);
                continue;
            }
            // A value of its own, which + - * / and the comparisons take by its text.
            seq[i].token.text = QStringLiteral("TV_DSINTERVAL");
            Node& args = seq[i + 1];
            args.group = true;
            args.children = {Node{
                Token{Token::String, '\'' + dayToSecondText(*amount) + '\'', {}}, false, {}, {}}};
            args.token = Token{Token::Open, QStringLiteral("("), {}};
            args.close = Token{Token::Close, QStringLiteral(")"), {}};
            seq.remove(i + 2, past - i - 2);
        }
        return true;
    });
}

// Oracle's EXTRACT(field FROM source) -> TV_EXTRACT(source, 'FIELD'): YEAR, MONTH, DAY of a date,
// and HOUR, MINUTE, SECOND of a timestamp. As Oracle's, a source known to be a DATE (a DATE
// literal, TO_DATE, SYSDATE, a column declared DATE) has no hours, minutes or seconds to give:
// asking for them refuses the statement, as does any other field.
void rewriteExtract(QList<Node>& tree, const QList<TableRef>& tables, const Catalogue& catalogue,
                    QString& error) {
    auto declared = [&](const QList<Node>& source) -> QString {
        // A column, [qualifier.]name, of a table the statement names.
        QString qualifier, column;
        if (source.size() == 1 && source[0].token.kind == Token::Word)
            column = source[0].token.text.toUpper();
        else if (source.size() == 3 && source[1].token.text == QLatin1String(".") &&
                 source[0].token.kind == Token::Word && source[2].token.kind == Token::Word)
            qualifier = source[0].token.text.toUpper(), column = source[2].token.text.toUpper();
        if (column.isEmpty() || !catalogue.columnTypes) return {};
        for (const TableRef& ref : tables) {
            if (!qualifier.isEmpty() && qualifier != ref.alias && qualifier != ref.table &&
                qualifier != ref.table.section('.', -1))
                continue;
            const QString type = catalogue.columnTypes(ref.table).value(column);
            if (!type.isEmpty()) return type.toUpper();
        }
        return {};
    };
    eachSequence(tree, [&](QList<Node>& seq) {
        for (int i = 0; i + 1 < seq.size(); ++i) {
            if (!isWord(seq[i], "EXTRACT") || !seq[i + 1].group) continue;
            QList<Node>& args = seq[i + 1].children;
            if (args.size() < 3 || args[0].group || !isWord(args[1], "FROM")) continue;
            const QString field = args[0].token.text.toUpper();
            static const QSet<QString> dateFields = {"YEAR", "MONTH", "DAY"};
            static const QSet<QString> timeFields = {"HOUR", "MINUTE", "SECOND"};
            const QString written = nodesText(seq, i, i + 2);
            if (!dateFields.contains(field) && !timeFields.contains(field)) {
                error = QStringLiteral(
                            "EXTRACT of %1 is not taken (YEAR, MONTH, DAY, HOUR, "
                            "MINUTE or SECOND): %2")
                            .arg(field, written);
                return false;
            }
            QList<Node> source = args.mid(2);
            if (timeFields.contains(field)) {
                const QString type = declared(source);
                const bool isDate = (!source.isEmpty() &&
                                     (isWord(source[0], "DATE") || isWord(source[0], "TO_DATE") ||
                                      isWord(source[0], "SYSDATE"))) ||
                                    type == QLatin1String("DATE");
                if (isDate) {
                    error = QStringLiteral(
                                "EXTRACT of %1 from a DATE: a DATE has only a YEAR, a "
                                "MONTH and a DAY to extract (ORA-30076): %2")
                                .arg(field, written);
                    return false;
                }
            }
            if (!source.isEmpty()) source[0].token.space.clear();
            source << commaNode()
                   << Node{Token{Token::String, '\'' + field + '\'', QStringLiteral(" ")},
                           false,
                           {},
                           {}};
            args = std::move(source);
            seq[i].token.text = QStringLiteral("TV_EXTRACT");
        }
        return true;
    });
}

}  // namespace tv::oracle_sql
