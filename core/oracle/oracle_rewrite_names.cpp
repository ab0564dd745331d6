// The words of a statement's text that name what SQLite names otherwise, outside quoted
// literals:
//   [schema.]seq.NEXTVAL                 -> TV_NEXTVAL('SEQ')
//   SYSDATE                              -> the local date and time as stored text
//   MINUS                                -> EXCEPT
//   [schema.]table@LINK                  -> LINK.table (the link is attached first), or the
//                                           working table its rows were read into

#include <QRegularExpression>
#include <QSet>

#include "oracle_rewrites.h"
#include "oracle_statement.h"

namespace tv::oracle_sql {

namespace {

struct Segment {
    QString text;
    bool literal;  // a quoted string or a quoted identifier: never rewritten
};

QList<Segment> splitLiterals(const QString& sql) {
    QList<Segment> out;
    QString code;
    int i = 0;
    while (i < sql.size()) {
        const QChar c = sql[i];
        if (c == '\'' || c == '"') {
            if (!code.isEmpty()) out.append({code, false}), code.clear();
            int j = i + 1;
            while (j < sql.size()) {
                if (sql[j] == c) {
                    if (j + 1 < sql.size() && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out.append({sql.mid(i, j - i + 1), true});
            i = j + 1;
        } else {
            code += c;
            ++i;
        }
    }
    if (!code.isEmpty()) out.append({code, false});
    return out;
}

QString joinSegments(const QList<Segment>& segs) {
    QString s;
    for (const auto& seg : segs) s += seg.text;
    return s;
}

QString rewriteCode(QString code, QStringList& links, const Catalogue& catalogue) {
    static const QRegularExpression nextval(
        QStringLiteral(R"(\b(?:[A-Za-z][\w$#]*\.)?([A-Za-z][\w$#]*)\.NEXTVAL\b)"), CI);
    static const QRegularExpression sysdate(QStringLiteral(R"(\bSYSDATE\b)"), CI);
    static const QRegularExpression minus(QStringLiteral(R"(\bMINUS\b)"), CI);
    static const QRegularExpression link(
        QStringLiteral(R"(\b(?:[A-Za-z][\w$#]*\.)?([A-Za-z][\w$#]*)@([A-Za-z][\w$#]*))"));

    QString out;
    qsizetype last = 0;
    for (auto it = nextval.globalMatch(code); it.hasNext();) {
        auto m = it.next();
        out += code.mid(last, m.capturedStart() - last);
        out += QStringLiteral("TV_NEXTVAL('") + m.captured(1).toUpper() + QStringLiteral("')");
        last = m.capturedEnd();
    }
    out += code.mid(last);
    code = out;

    code.replace(sysdate, QStringLiteral("datetime('now','localtime')"));
    code.replace(minus, QStringLiteral("EXCEPT"));

    out.clear();
    last = 0;
    for (auto it = link.globalMatch(code); it.hasNext();) {
        auto m = it.next();
        out += code.mid(last, m.capturedStart() - last);
        const QString linkName = m.captured(2).toUpper();
        const QString working =
            catalogue.workingTable
                ? catalogue.workingTable(linkName + '.' + m.captured(1).toUpper())
                : QString();
        if (!working.isEmpty()) {
            out += working;
        } else {
            if (!links.contains(linkName)) links << linkName;
            out += linkName + '.' + m.captured(1);
        }
        last = m.capturedEnd();
    }
    out += code.mid(last);
    return out;
}

}  // namespace

QString rewriteNames(const QString& sql, QStringList& links, const Catalogue& catalogue) {
    QList<Segment> segs = splitLiterals(sql);
    for (auto& seg : segs)
        if (!seg.literal) seg.text = rewriteCode(seg.text, links, catalogue);
    return joinSegments(segs);
}

}  // namespace tv::oracle_sql

namespace tv {

QStringList linkedTables(const QString& sql) {
    using namespace oracle_sql;
    QStringList out;
    QString error;
    TranslationWork work(sql);
    const TranslationWork::Counting counting(work);
    const auto tokens = tokenize(sql, error, work);
    if (!tokens || work.stopped()) return out;
    const QList<Token>& t = *tokens;
    QSet<QString> seen;
    // A table's name, then @, then the link's: the name as the link's schema holds it (a far
    // schema before it is dropped, as the rewrite drops it).
    for (qsizetype i = 0; i + 2 < t.size(); ++i) {
        if (!translationGoesOn()) return {};
        if (t[i].kind != Token::Word || t[i + 1].text != QLatin1String("@") ||
            t[i + 2].kind != Token::Word || !t[i + 2].space.isEmpty() ||
            !t[i + 1].space.isEmpty())
            continue;
        const QString named = t[i + 2].text.toUpper() + '.' + t[i].text.toUpper();
        if (!seen.contains(named)) {
            seen.insert(named);
            out << named;
        }
    }
    return out;
}

}  // namespace tv
