// Oracle's analytic functions where SQLite's window functions differ. In a typed query:
//   RANK, DENSE_RANK, ROW_NUMBER, PERCENT_RANK, CUME_DIST, NTILE, LAG or LEAD OVER (w) without
//       an ORDER BY in w                -> ORA-30485
//   NTH_VALUE(x, n) [FROM FIRST|LAST] [RESPECT|IGNORE NULLS] OVER (w)
//                                       -> NTH_VALUE(x, n, 0|1, 0|1) OVER (w): from the last
//                                          row, NULLs passed over (oracle_fn_analytic.cpp)
//   COUNT|SUM|AVG(DISTINCT x) OVER (w)  -> TV_COUNT_DISTINCT|TV_SUM_DISTINCT|TV_AVG_DISTINCT(x)
//                                          OVER (w), each value of the frame once;
//                                          MIN|MAX(DISTINCT x) -> MIN|MAX(x), the same value;
//                                          DISTINCT beside an ORDER BY in w is ORA-30487, in any
//                                          other analytic aggregate it is refused by name
//   LISTAGG, MEDIAN, RATIO_TO_REPORT, PERCENTILE_CONT|DISC (and any WITHIN GROUP form) OVER (w)
//       with an ORDER BY in w, whose window is a partition only -> ORA-30487
// And in every statement, as its expressions are written (ExprRewriter::emitDateRange): a RANGE
// frame's offset over a date key is a number of days, a fraction of one too:
//   ORDER BY d RANGE ... n PRECEDING    -> ORDER BY unixepoch(d) RANGE ... <n days in seconds>
//                                          PRECEDING (FOLLOWING alike), n a number written out,
//                                          one worked out of such numbers with + - * / (1/24),
//                                          or an INTERVAL of days to seconds, whose days
//                                          rewriteDatetimeLiterals gives; the key's NULLS place
//                                          and direction stay. SQLite takes no call in an offset.

#include <QSet>

#include "oracle_expr_rewriter.h"
#include "oracle_number.h"
#include "oracle_rewrites.h"

namespace tv::oracle_sql {

void rewriteAnalytic(QList<Node>& tree, QString& error) {
    static const QSet<QString> ranked = {"RANK",      "DENSE_RANK", "ROW_NUMBER", "PERCENT_RANK",
                                         "CUME_DIST", "NTILE",      "LAG",        "LEAD"};
    // Analytic functions whose window is a partition only (OVER ([PARTITION BY ...])).
    static const QSet<QString> partitioned = {"LISTAGG", "MEDIAN", "RATIO_TO_REPORT",
                                              "PERCENTILE_CONT", "PERCENTILE_DISC"};
    eachSequence(tree, [&error](QList<Node>& seq) {
        for (int k = 0; k + 1 < seq.size(); ++k) {
            if (seq[k].group || seq[k].token.kind != Token::Word || !seq[k + 1].group) continue;
            const QString name = seq[k].token.text.toUpper();
            // NTH_VALUE's words between its arguments and OVER.
            int over = k + 2;
            bool fromLast = false, ignoreNulls = false;
            while (name == QLatin1String("NTH_VALUE") && over + 1 < seq.size()) {
                if (isWord(seq[over], "FROM") &&
                    (isWord(seq[over + 1], "FIRST") || isWord(seq[over + 1], "LAST")))
                    fromLast = isWord(seq[over + 1], "LAST");
                else if ((isWord(seq[over], "RESPECT") || isWord(seq[over], "IGNORE")) &&
                         isWord(seq[over + 1], "NULLS"))
                    ignoreNulls = isWord(seq[over], "IGNORE");
                else
                    break;
                over += 2;
            }
            // LISTAGG(...) WITHIN GROUP (ORDER BY ...) OVER (...), and the like.
            const bool within = over + 2 < seq.size() && isWord(seq[over], "WITHIN") &&
                                isWord(seq[over + 1], "GROUP") && seq[over + 2].group;
            if (within) over += 3;
            if (!(over + 1 < seq.size() && isWord(seq[over], "OVER") && seq[over + 1].group))
                continue;
            bool ordered = false;
            for (const Node& n : seq[over + 1].children) ordered = ordered || isWord(n, "ORDER");
            const QString written = nodesText(seq, k, over + 2);
            if (ordered && (partitioned.contains(name) || within)) {
                error = QStringLiteral("ORA-30487: ORDER BY not allowed here: ") + written;
                return false;
            }
            if (ranked.contains(name) && !ordered) {
                error = QStringLiteral(
                            "ORA-30485: missing ORDER BY expression in the window "
                            "specification: ") +
                        written;
                return false;
            }
            QList<Node>& args = seq[k + 1].children;
            if (!args.isEmpty() && (isWord(args[0], "DISTINCT") || isWord(args[0], "UNIQUE"))) {
                if (ordered) {
                    error = QStringLiteral("ORA-30487: ORDER BY not allowed here: ") + written;
                    return false;
                }
                if (name == QLatin1String("COUNT") || name == QLatin1String("SUM") ||
                    name == QLatin1String("AVG")) {
                    seq[k].token.text = QStringLiteral("TV_%1_DISTINCT").arg(name);
                } else if (name != QLatin1String("MIN") && name != QLatin1String("MAX")) {
                    error = QStringLiteral("DISTINCT in the analytic function %1 is not taken "
                                           "here: %2")
                                .arg(seq[k].token.text, written);
                    return false;
                }
                args.removeFirst();
                if (!args.isEmpty()) args[0].token.space.clear();
                continue;
            }
            if (name == QLatin1String("NTH_VALUE")) {
                args << commaNode() << numberNode(fromLast ? QStringLiteral("1") : QStringLiteral("0"))
                     << commaNode()
                     << numberNode(ignoreNulls ? QStringLiteral("1") : QStringLiteral("0"));
                seq.remove(k + 2, over - k - 2);
            }
        }
        return true;
    });
}

namespace {

// The value of nodes that write a number out, or work one out of numbers written out with
// + - * / and parentheses; nullopt for anything else (a column, a call, a division by zero).
class Constant {
  public:
    static std::optional<OraNumber> of(Nodes seq) {
        int i = 0;
        auto v = sum(seq, i);
        return v && i == seq.size() ? v : std::nullopt;
    }

  private:
    static bool isOp(const Node& n, const char* op) {
        return !n.group && n.token.kind == Token::Op && n.token.text == QLatin1String(op);
    }
    static std::optional<OraNumber> sum(Nodes seq, int& i) {
        auto v = product(seq, i);
        while (v && i < seq.size() && (isOp(seq[i], "+") || isOp(seq[i], "-"))) {
            const bool plus = isOp(seq[i++], "+");
            const auto r = product(seq, i);
            v = !r ? std::nullopt : plus ? OraNumber::add(*v, *r) : OraNumber::subtract(*v, *r);
        }
        return v;
    }
    static std::optional<OraNumber> product(Nodes seq, int& i) {
        auto v = factor(seq, i);
        while (v && i < seq.size() && (isOp(seq[i], "*") || isOp(seq[i], "/"))) {
            const bool times = isOp(seq[i++], "*");
            const auto r = factor(seq, i);
            if (!r || (!times && r->isZero())) return std::nullopt;
            v = times ? OraNumber::multiply(*v, *r) : OraNumber::divide(*v, *r);
        }
        return v;
    }
    static std::optional<OraNumber> factor(Nodes seq, int& i) {
        bool negative = false;
        for (; i < seq.size() && (isOp(seq[i], "-") || isOp(seq[i], "+")); ++i)
            negative = negative != isOp(seq[i], "-");
        if (i >= seq.size()) return std::nullopt;
        const Node& n = seq[i++];
        std::optional<OraNumber> v;
        if (n.group)
            v = of(n.children);
        else if (n.token.kind == Token::Number)
            v = OraNumber::parse(n.token.text.toStdString());
        if (v && negative) v = -*v;
        return v;
    }
};

bool offsetWord(const Node& n) {
    return isWord(n, "PRECEDING") || isWord(n, "FOLLOWING");
}

}  // namespace

// A window's RANGE frame, RANGE at `i`, over its one ORDER BY key, a date written at [keyStart,
// keyEnd) of `out`: when a bound has an offset, the key as its seconds and each offset as the
// seconds of its days, whole (a date keeps no fraction of a second); the frame written to the
// window's end. False, with nothing written, for a frame without an offset, which orders dates
// as they are stored.
bool ExprRewriter::emitDateRange(Nodes seq, int& i, QString& out, int keyStart, int keyEnd) {
    QList<std::pair<int, int>> offsets;
    for (int k = i + 1, bound = i + 1; k < seq.size(); ++k) {
        if (isWord(seq[k], "BETWEEN") || isWord(seq[k], "AND")) {
            bound = k + 1;
        } else if (offsetWord(seq[k])) {
            if (k > bound && !(k == bound + 1 && isWord(seq[bound], "UNBOUNDED")))
                offsets.append({bound, k});
            bound = k + 1;
        }
    }
    if (offsets.isEmpty()) return false;
    QStringList seconds;
    for (const auto& [from, to] : offsets) {
        const auto days = Constant::of(seq.mid(from, to - from));
        const auto s = days ? OraNumber::multiply(*days, OraNumber::fromInteger(86400))
                            : std::nullopt;
        const auto whole = s ? s->rounded(0).toInt64() : std::nullopt;
        if (!whole) {
            if (error.isEmpty())
                error = QStringLiteral(
                            "A RANGE offset over a date other than a number of days or an "
                            "INTERVAL written out is not taken here: %1")
                            .arg(nodesText(QList<Node>(seq.data() + from, seq.data() + to), 0,
                                           to - from));
            i = seq.size();
            return true;
        }
        seconds << QString::number(*whole);
    }
    out.insert(keyEnd, ')');
    out.insert(keyStart, QStringLiteral("unixepoch("));
    for (int k = i, next = 0; k < seq.size(); ++k) {
        if (next < offsets.size() && k == offsets[next].first) {
            for (; k < offsets[next].second; ++k)
                if (seq[k].group) takeEmitted(seq[k]);
            out += ' ' + seconds[next++];
            --k;
            continue;
        }
        out += emitNode(seq[k]);
    }
    i = seq.size();
    return true;
}

}  // namespace tv::oracle_sql
