// Oracle's regular expressions: the condition REGEXP_LIKE(source, pattern[, match]) (1, 0, or
// NULL when the source or pattern is NULL: the dialect leaves it to stand as a condition, so
// that NOT, AND and CASE WHEN take it as Oracle does), and REGEXP_SUBSTR, REGEXP_INSTR,
// REGEXP_REPLACE and REGEXP_COUNT with every argument Oracle gives them.
//
// Oracle's pattern language is translated to the matcher's (QRegularExpression, PCRE2), never
// passed through: POSIX ERE with bracket expressions, the twelve character classes [:alpha:]
// ... [:blank:], equivalence classes [=a=] (the letter and the accented letters built on it),
// one-character collating elements [.x.], intervals {m} {m,} {m,n}, back-references \1..\9, and
// the Perl-influenced \d \D \w \W \s \S \A \Z \z and non-greedy *? +? ?? {m,n}?. Alternatives
// are tried left to right and the first that matches is taken, as Oracle's matcher takes them
// ('bb|bbb' finds bb in bbb). Anything else the pattern may say is refused by name (a backslash
// before a letter that is no operator, a quantifier with nothing to repeat, a collating element
// of two characters, a brace that begins no interval), and a pattern in error gets Oracle's
// error: ORA-12725 to ORA-12733. A pattern of more than 512 bytes is ORA-12733; a match
// parameter other than i c n m x is ORA-01760, the last of i and c winning; a position,
// occurrence, return option or sub-expression out of its range is ORA-01428. An empty pattern
// is NULL, as any empty text is: REGEXP_REPLACE then gives the source as it stands.
//
// Positions are counted in characters. After an occurrence the next is sought from the
// character after it (after an empty one, from the next character). A pattern is translated
// and compiled once per statement while it stays the same (SQLite's auxiliary data of a
// constant argument). The matcher is given a bounded stretch of the source at each call (its
// starts within kWindow characters), so that each call's work is held by the matcher's step
// limit: a match that would backtrack without end stops there and ends the statement saying so,
// and between the calls the connection's long-call check is asked.

#include <QRegularExpression>
#include <algorithm>
#include <cctype>
#include <memory>

#include "oracle_fn_args.h"
#include "oracle_fn_families.h"
#include "oracle_values.h"

namespace tv::oracle_fn {

namespace {

constexpr int kPatternBytes = 512;
// The largest count an interval may give (the matcher's own bound).
constexpr int kIntervalBound = 65535;

struct MatchFlags {
    bool caseless = false;
    bool dotAll = false;     // n: . matches a newline
    bool multiline = false;  // m: ^ and $ at every line
    bool extended = false;   // x: blanks in the pattern are left out
    bool operator==(const MatchFlags&) const = default;
};

// Oracle's match parameter; nullopt with the error given. NULL is the default.
std::optional<MatchFlags> matchFlags(sqlite3_context* ctx, sqlite3_value* v) {
    MatchFlags f;
    if (!v || isNull(v)) return f;
    for (const QChar c : argText(v)) {
        switch (c.unicode()) {
            case 'i':
                f.caseless = true;
                break;
            case 'c':
                f.caseless = false;
                break;
            case 'n':
                f.dotAll = true;
                break;
            case 'm':
                f.multiline = true;
                break;
            case 'x':
                f.extended = true;
                break;
            default:
                resultError(ctx, QStringLiteral("ORA-01760: illegal argument for function: the "
                                                "match parameter '%1' (i, c, n, m or x)")
                                     .arg(argText(v)));
                return std::nullopt;
        }
    }
    return f;
}

// --- Oracle's pattern, written for the matcher -------------------------------------------------

struct Translated {
    QString pcre;
    int groups = 0;
    QString error;
};

QString codePointText(uint c) {
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
}

// One character as the matcher reads it literally, wherever it stands.
QString literal(uint c) {
    if (c < 0x80 && std::isalnum(int(c))) return QString(QChar(char16_t(c)));
    return QStringLiteral("\\x{%1}").arg(c, 0, 16);
}

uint baseLetter(uint c) {
    const QString d = codePointText(c).normalized(QString::NormalizationForm_D);
    return d.isEmpty() ? c : d.toUcs4().constFirst();
}

// [=c=]: the character and every accented letter built on the same letter.
QString equivalents(uint c) {
    const uint base = baseLetter(c);
    QString out = literal(c);
    if (base != c) out += literal(base);
    auto add = [&](uint from, uint to) {
        for (uint u = from; u <= to; ++u)
            if (u != c && u != base && baseLetter(u) == base) out += literal(u);
    };
    add(0xC0, 0x24F);
    add(0x1E00, 0x1EFF);
    return out;
}

bool isClassName(const QString& name) {
    static const QStringList names = {"alpha", "digit", "space", "punct", "alnum", "upper",
                                      "lower", "xdigit", "cntrl", "print", "graph", "blank"};
    return names.contains(name);
}

bool isBlank(uint c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

QString notTaken(const QString& what) {
    return QStringLiteral("%1 is not taken in a regular expression here").arg(what);
}

class PatternReader {
  public:
    PatternReader(const QString& pattern, bool extended)
        : p_(pattern.toUcs4()), extended_(extended) {}

    Translated read() {
        Translated t;
        if (!readAll()) {
            t.error = error_;
            return t;
        }
        t.pcre = out_;
        t.groups = groups_;
        return t;
    }

  private:
    bool fail(const QString& error) {
        error_ = error;
        return false;
    }

    void atom(const QString& text) {
        atomStart_ = out_.size();
        quantified_ = false;
        out_ += text;
    }

    bool readAll() {
        QList<qsizetype> open;  // where each open group began in out_
        while (i_ < p_.size()) {
            const uint c = p_[i_];
            if (extended_ && isBlank(c)) {
                ++i_;
                continue;
            }
            switch (c) {
                case '\\':
                    if (!readEscape()) return false;
                    break;
                case '(':
                    open.append(out_.size());
                    ++groups_;
                    out_ += '(';
                    atomStart_ = -1;
                    ++i_;
                    break;
                case ')':
                    if (open.isEmpty())
                        return fail(QStringLiteral(
                            "ORA-12725: unmatched parentheses in regular expression"));
                    out_ += ')';
                    atomStart_ = open.takeLast();
                    quantified_ = false;
                    ++i_;
                    break;
                case '|':
                case '^':
                case '$':
                    out_ += QChar(char16_t(c));
                    atomStart_ = -1;
                    ++i_;
                    break;
                case '.':
                    atom(QStringLiteral("."));
                    ++i_;
                    break;
                case '[':
                    if (!readBracket()) return false;
                    break;
                case '*':
                case '+':
                case '?':
                case '{':
                    if (!readQuantifier()) return false;
                    break;
                default:
                    atom(literal(c));
                    ++i_;
            }
        }
        if (!open.isEmpty())
            return fail(QStringLiteral("ORA-12725: unmatched parentheses in regular expression"));
        return true;
    }

    bool readEscape() {
        if (i_ + 1 >= p_.size()) return fail(notTaken(QStringLiteral("a backslash at the end of the pattern")));
        const uint e = p_[i_ + 1];
        i_ += 2;
        if (e >= '1' && e <= '9') {
            if (int(e - '0') > groups_)
                return fail(
                    QStringLiteral("ORA-12727: invalid back reference in regular expression"));
            atom(QStringLiteral("\\g{%1}").arg(e - '0'));
        } else if (e == 'd' || e == 'D' || e == 'w' || e == 'W' || e == 's' || e == 'S') {
            atom(QStringLiteral("\\") + QChar(char16_t(e)));
        } else if (e == 'A' || e == 'Z' || e == 'z') {
            out_ += QStringLiteral("\\") + QChar(char16_t(e));
            atomStart_ = -1;
        } else if (e < 0x80 && std::isalnum(int(e))) {
            return fail(notTaken(QStringLiteral("the escape \\%1").arg(QChar(char16_t(e)))));
        } else {
            atom(literal(e));  // a backslash quotes the character after it
        }
        return true;
    }

    bool readQuantifier() {
        QString q;
        if (p_[i_] == '{') {
            auto number = [&](qsizetype& j, int& value) {
                const qsizetype from = j;
                qint64 v = 0;
                while (j < p_.size() && p_[j] >= '0' && p_[j] <= '9') {
                    v = std::min<qint64>(v * 10 + (p_[j] - '0'), kIntervalBound + 1);
                    ++j;
                }
                value = int(v);
                return j > from;
            };
            qsizetype j = i_ + 1;
            int m = 0, n = -1;
            bool ok = number(j, m);
            if (ok && j < p_.size() && p_[j] == ',') {
                ++j;
                if (!number(j, n)) n = -2;  // {m,}
            } else {
                n = m;
            }
            ok = ok && j < p_.size() && p_[j] == '}';
            if (!ok)
                return fail(notTaken(QStringLiteral(
                    "a { that begins no interval {m}, {m,} or {m,n} (write \\{ for the brace)")));
            if (n >= 0 && m > n)
                return fail(
                    QStringLiteral("ORA-12732: invalid interval value in regular expression"));
            if (m > kIntervalBound || n > kIntervalBound)
                return fail(notTaken(QStringLiteral("an interval past %1").arg(kIntervalBound)));
            q = n == -2 ? QStringLiteral("{%1,}").arg(m)
                : n == m ? QStringLiteral("{%1}").arg(m)
                         : QStringLiteral("{%1,%2}").arg(m).arg(n);
            i_ = j + 1;
        } else {
            q = QChar(char16_t(p_[i_]));
            ++i_;
        }
        if (i_ < p_.size() && p_[i_] == '?') {  // non-greedy
            q += '?';
            ++i_;
        }
        if (atomStart_ < 0)
            return fail(notTaken(QStringLiteral("the quantifier %1 with nothing before it to repeat")
                                     .arg(q)));
        // A quantifier after a quantifier repeats the whole (a*+ is (a*)+, never the matcher's
        // possessive a*+).
        if (quantified_) {
            out_.insert(atomStart_, QStringLiteral("(?:"));
            out_ += ')';
        }
        out_ += q;
        quantified_ = true;
        return true;
    }

    // One element of a bracket expression at j: a character, or a collating element [.x.] of
    // one character; false with the error set.
    bool readElement(qsizetype& j, uint& c) {
        if (p_[j] == '[' && j + 1 < p_.size() && p_[j + 1] == '.') {
            QString name;
            if (!readNamed(j, '.', name)) return false;
            const QList<uint> chars = name.toUcs4();
            if (chars.size() != 1)
                return fail(notTaken(QStringLiteral("the collating element [.%1.]").arg(name)));
            c = chars[0];
            return true;
        }
        c = p_[j++];
        return true;
    }

    // [:name:], [=x=] or [.x.] at j (p_[j] is '['): its name, j past it.
    bool readNamed(qsizetype& j, uint kind, QString& name) {
        for (qsizetype k = j + 2; k + 1 < p_.size(); ++k)
            if (p_[k] == kind && p_[k + 1] == ']') {
                for (qsizetype x = j + 2; x < k; ++x) name += codePointText(p_[x]);
                j = k + 2;
                return true;
            }
        return fail(QStringLiteral("ORA-12726: unmatched bracket in regular expression"));
    }

    bool readBracket() {
        const QString unmatched =
            QStringLiteral("ORA-12726: unmatched bracket in regular expression");
        qsizetype j = i_ + 1;
        QString items;
        const bool negated = j < p_.size() && p_[j] == '^';
        if (negated) ++j;
        for (bool first = true;; first = false) {
            if (j >= p_.size()) return fail(unmatched);
            if (p_[j] == ']' && !first) {
                ++j;
                break;
            }
            if (p_[j] == '[' && j + 1 < p_.size() && (p_[j + 1] == ':' || p_[j + 1] == '=')) {
                const uint kind = p_[j + 1];
                QString name;
                if (!readNamed(j, kind, name)) return false;
                if (kind == ':') {
                    if (!isClassName(name))
                        return fail(QStringLiteral(
                            "ORA-12729: invalid character class in regular expression"));
                    items += QStringLiteral("[:%1:]").arg(name);
                } else {
                    const QList<uint> chars = name.toUcs4();
                    if (chars.size() != 1)
                        return fail(QStringLiteral(
                            "ORA-12730: invalid equivalence class in regular expression"));
                    items += equivalents(chars[0]);
                }
                continue;
            }
            uint from = 0;
            if (!readElement(j, from)) return false;
            if (j + 1 < p_.size() && p_[j] == '-' && p_[j + 1] != ']') {
                ++j;
                if (p_[j] == '[' && j + 1 < p_.size() && (p_[j + 1] == ':' || p_[j + 1] == '='))
                    return fail(QStringLiteral("ORA-12728: invalid range in regular expression"));
                uint to = 0;
                if (!readElement(j, to)) return false;
                if (to < from)
                    return fail(QStringLiteral("ORA-12728: invalid range in regular expression"));
                items += literal(from) + '-' + literal(to);
            } else {
                items += literal(from);
            }
        }
        atom(QStringLiteral("[") + (negated ? QStringLiteral("^") : QString()) + items + ']');
        i_ = j;
        return true;
    }

    QList<uint> p_;
    bool extended_;
    qsizetype i_ = 0;
    QString out_;
    qsizetype atomStart_ = -1;  // where the atom a quantifier would repeat begins; -1 for none
    bool quantified_ = false;   // that atom already has its quantifier
    int groups_ = 0;
    QString error_;
};

// --- the compiled pattern, kept with the statement ---------------------------------------------

// One call of the matcher cannot be ended from outside, so no call is given more than a bounded
// stretch of the source: each seeks a match starting at most kWindow characters after where it
// begins (\G, then at most kWindow - 1 characters skipped, lazily, \K), trying the starts in the
// order an unanchored search tries them. Its work is held by the matcher's step limit, which
// counts over the one start it is given; a stretch past that limit is tried again one start at
// a time (`one`), as an unanchored search would have tried it, before the pattern is refused.
constexpr int kWindow = 256;

struct Compiled {
    QString pattern;
    MatchFlags flags;
    QRegularExpression window;  // a match starting within kWindow characters of the offset
    QRegularExpression one;     // a match starting at the offset
    int groups = 0;
};

// The pattern argv[at] under `flags`; null with the result given (an error). The caller has
// dealt with a NULL or empty pattern.
std::shared_ptr<const Compiled> compiled(sqlite3_context* ctx, sqlite3_value** argv, int at,
                                         const MatchFlags& flags, const char* function) {
    const QString pattern = argText(argv[at]);
    using Held = std::shared_ptr<const Compiled>;
    if (const auto* held = static_cast<Held*>(sqlite3_get_auxdata(ctx, at)))
        if ((*held)->pattern == pattern && (*held)->flags == flags) return *held;
    if (sqlite3_value_bytes(argv[at]) > kPatternBytes) {
        resultError(ctx, QStringLiteral("ORA-12733: regular expression too long (%1 bytes; at "
                                        "most %2)")
                             .arg(sqlite3_value_bytes(argv[at]))
                             .arg(kPatternBytes));
        return nullptr;
    }
    const Translated t = PatternReader(pattern, flags.extended).read();
    if (!t.error.isEmpty()) {
        resultError(ctx, QStringLiteral("%1: %2 (the pattern '%3')")
                             .arg(QLatin1String(function), t.error, pattern));
        return nullptr;
    }
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (flags.caseless) options |= QRegularExpression::CaseInsensitiveOption;
    if (flags.dotAll) options |= QRegularExpression::DotMatchesEverythingOption;
    if (flags.multiline) options |= QRegularExpression::MultilineOption;
    const QString windowed =
        QStringLiteral("\\G(?s:.){0,%1}?\\K(?:%2)").arg(QString::number(kWindow - 1), t.pcre);
    auto c = std::make_shared<Compiled>(
        Compiled{pattern, flags, QRegularExpression(windowed, options),
                 QRegularExpression(QStringLiteral("\\G(?:%1)").arg(t.pcre), options), t.groups});
    for (QRegularExpression* re : {&c->window, &c->one}) {
        if (!re->isValid()) {
            resultError(ctx, QStringLiteral("%1: the pattern '%2' is not taken here (%3)")
                                 .arg(QLatin1String(function), pattern, re->errorString()));
            return nullptr;
        }
        re->optimize();
    }
    sqlite3_set_auxdata(ctx, at, new Held(c), [](void* p) { delete static_cast<Held*>(p); });
    return c;
}

// --- the source, its positions in characters ---------------------------------------------------

class Source {
  public:
    explicit Source(sqlite3_value* v) : text(valueText(v)) {
        for (const QChar c : text)
            if (c.isSurrogate()) {
                pairs_ = true;
                break;
            }
    }

    // Where the character `index` (from 0) begins; -1 past the end.
    qsizetype offsetOf(qint64 index) const {
        if (!pairs_) return index <= text.size() ? qsizetype(index) : -1;
        qsizetype at = 0;
        for (qint64 k = 0; k < index; ++k) {
            if (at >= text.size()) return -1;
            at += text[at].isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
        }
        return at;
    }

    // The characters before `offset`.
    qint64 charactersTo(qsizetype offset) const {
        if (!pairs_) return offset;
        qint64 n = 0;
        for (qsizetype at = 0; at < offset; ++at)
            if (!text[at].isLowSurrogate()) ++n;
        return n;
    }

    qsizetype after(qsizetype offset) const {
        return offset + (text[offset].isHighSurrogate() && offset + 1 < text.size() ? 2 : 1);
    }

    // The offset `characters` characters after `offset`; one past the end at most.
    qsizetype offsetAfter(qsizetype offset, int characters) const {
        if (!pairs_) return std::min<qsizetype>(offset + characters, text.size() + 1);
        for (int k = 0; k < characters; ++k) {
            if (offset >= text.size()) return text.size() + 1;
            offset = after(offset);
        }
        return offset;
    }

    const QString text;

  private:
    bool pairs_ = false;
};

// Calls `each(match)` on each occurrence from `from` (a UTF-16 offset) until it answers false.
// False when the call was ended, its result given.
template <class Each>
bool eachMatch(sqlite3_context* ctx, const Compiled& c, const Source& s, qsizetype from,
               const char* function, Each each) {
    CallWork work(ctx);
    // The source is UTF-16 made from UTF-8: it needs no check, which would read it to its end at
    // every call.
    constexpr auto kUnchecked = QRegularExpression::DontCheckSubjectStringMatchOption;
    // Where the stretch tried one start at a time ends.
    qsizetype singlyTo = -1;
    for (qsizetype at = from; at <= s.text.size();) {
        const bool singly = at < singlyTo;
        const QRegularExpressionMatch m =
            (singly ? c.one : c.window).match(s.text, at, QRegularExpression::NormalMatch,
                                              kUnchecked);
        if (!work.poll()) return false;
        if (!m.isValid() && !singly) {
            singlyTo = s.offsetAfter(at, kWindow);
            continue;
        }
        if (!m.isValid()) {
            resultError(ctx, QStringLiteral("%1: the pattern '%2' takes more steps to match "
                                            "than are allowed here: write it more simply")
                                 .arg(QLatin1String(function), c.pattern));
            return false;
        }
        if (!m.hasMatch()) {
            // No match starts in the stretch (or at this start): the search goes on after it.
            const qsizetype next = s.offsetAfter(at, singly ? 1 : kWindow);
            if (!work.add(next - at)) return false;
            at = next;
            continue;
        }
        if (!each(m)) return true;
        qsizetype next = m.capturedEnd(0);
        if (m.capturedLength(0) == 0) {
            if (next >= s.text.size()) return true;
            next = s.after(next);
        }
        if (!work.add(next - at + 1)) return false;
        at = next;
    }
    return true;
}

// A whole-number argument: nullopt with the result given (NULL, or ORA-01428 below `least`).
std::optional<qint64> countArg(sqlite3_context* ctx, sqlite3_value* v, qint64 least,
                               const char* function) {
    const auto d = numberArg(ctx, v, function);
    if (!d) return std::nullopt;
    const qint64 n = boundedInteger(*d, -kTextBound, kTextBound);
    if (n < least) {
        resultError(ctx,
                    QStringLiteral("ORA-01428: argument '%1' is out of range").arg(numberText(*d)));
        return std::nullopt;
    }
    return n;
}

bool nullOrEmpty(sqlite3_value* v) {
    return isNull(v) || (sqlite3_value_type(v) == SQLITE_TEXT && sqlite3_value_bytes(v) == 0);
}

// What REGEXP_SUBSTR and REGEXP_INSTR share: the occurrence sought, and its sub-expression.
struct Sought {
    qint64 position = 1, occurrence = 1, subexpression = 0;
    bool afterIt = false;  // REGEXP_INSTR's return option 1
    MatchFlags flags;
};

// The n-th occurrence's sub-expression as UTF-16 offsets [start, end), or start -1 for none;
// false when the call was ended.
bool findSought(sqlite3_context* ctx, sqlite3_value** argv, const Sought& w, const Source& s,
                const char* function, qsizetype& start, qsizetype& end) {
    start = -1;
    const auto c = compiled(ctx, argv, 1, w.flags, function);
    if (!c) return false;
    const qsizetype from = s.offsetOf(w.position - 1);
    if (from < 0 || w.subexpression > c->groups) return true;
    qint64 found = 0;
    return eachMatch(ctx, *c, s, from, function, [&](const QRegularExpressionMatch& m) {
        if (++found < w.occurrence) return true;
        start = m.capturedStart(int(w.subexpression));
        end = m.capturedEnd(int(w.subexpression));
        return false;
    });
}

// Reads position, occurrence, [return option,] match parameter and sub-expression from argv[2]
// on, as REGEXP_SUBSTR (withReturn false) and REGEXP_INSTR take them; false with the result given.
bool soughtArgs(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool withReturn,
                const char* function, Sought& w) {
    int k = 2;
    if (argc > k) {
        const auto v = countArg(ctx, argv[k++], 1, function);
        if (!v) return false;
        w.position = *v;
    }
    if (argc > k) {
        const auto v = countArg(ctx, argv[k++], 1, function);
        if (!v) return false;
        w.occurrence = *v;
    }
    if (withReturn && argc > k) {
        const auto v = countArg(ctx, argv[k++], 0, function);
        if (!v) return false;
        if (*v > 1) {
            resultError(ctx, QStringLiteral("ORA-01428: argument '%1' is out of range").arg(*v));
            return false;
        }
        w.afterIt = *v == 1;
    }
    if (argc > k) {
        const auto f = matchFlags(ctx, argv[k++]);
        if (!f) return false;
        w.flags = *f;
    }
    if (argc > k) {
        const auto v = countArg(ctx, argv[k++], 0, function);
        if (!v) return false;
        if (*v > 9) {
            resultError(ctx, QStringLiteral("ORA-01428: argument '%1' is out of range").arg(*v));
            return false;
        }
        w.subexpression = *v;
    }
    return true;
}

// REGEXP_SUBSTR's (withReturn false) and REGEXP_INSTR's search: `found(source, start, end,
// sought)` with the occurrence's sub-expression as UTF-16 offsets [start, end), start -1 for
// none; or the result given (NULL, or an error).
template <class Found>
void findOccurrence(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool withReturn,
                    const char* function, Found found) {
    Sought w;
    if (!soughtArgs(ctx, argc, argv, withReturn, function, w)) return;
    if (nullOrEmpty(argv[0]) || nullOrEmpty(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    const Source s(argv[0]);
    qsizetype start = -1, end = -1;
    if (findSought(ctx, argv, w, s, function, start, end)) found(s, start, end, w);
}

}  // namespace

void fnRegexpLike(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (nullOrEmpty(argv[0]) || nullOrEmpty(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto flags = matchFlags(ctx, argc > 2 ? argv[2] : nullptr);
    if (!flags) return;
    const auto c = compiled(ctx, argv, 1, *flags, "REGEXP_LIKE");
    if (!c) return;
    const Source s(argv[0]);
    bool found = false;
    if (!eachMatch(ctx, *c, s, 0, "REGEXP_LIKE", [&](const QRegularExpressionMatch&) {
            found = true;
            return false;
        }))
        return;
    sqlite3_result_int(ctx, found ? 1 : 0);
}

void fnRegexpCount(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (nullOrEmpty(argv[0]) || nullOrEmpty(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    qint64 position = 1;
    if (argc > 2) {
        const auto v = countArg(ctx, argv[2], 1, "REGEXP_COUNT");
        if (!v) return;
        position = *v;
    }
    const auto flags = matchFlags(ctx, argc > 3 ? argv[3] : nullptr);
    if (!flags) return;
    const auto c = compiled(ctx, argv, 1, *flags, "REGEXP_COUNT");
    if (!c) return;
    const Source s(argv[0]);
    const qsizetype from = s.offsetOf(position - 1);
    qint64 count = 0;
    if (from >= 0 && !eachMatch(ctx, *c, s, from, "REGEXP_COUNT",
                                [&](const QRegularExpressionMatch&) {
                                    ++count;
                                    return true;
                                }))
        return;
    sqlite3_result_int64(ctx, count);
}

void fnRegexpSubstr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    findOccurrence(ctx, argc, argv, false, "REGEXP_SUBSTR",
                   [&](const Source& s, qsizetype start, qsizetype end, const Sought&) {
                       if (start < 0)
                           sqlite3_result_null(ctx);
                       else
                           resultText(ctx, s.text.mid(start, end - start));
                   });
}

void fnRegexpInstr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    findOccurrence(ctx, argc, argv, true, "REGEXP_INSTR",
                   [&](const Source& s, qsizetype start, qsizetype end, const Sought& w) {
                       sqlite3_result_int64(
                           ctx, start < 0 ? 0 : s.charactersTo(w.afterIt ? end : start) + 1);
                   });
}

void fnRegexpReplace(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    constexpr const char* function = "REGEXP_REPLACE";
    qint64 position = 1, occurrence = 0;
    if (argc > 3) {
        const auto v = countArg(ctx, argv[3], 1, function);
        if (!v) return;
        position = *v;
    }
    if (argc > 4) {
        const auto v = countArg(ctx, argv[4], 0, function);
        if (!v) return;
        occurrence = *v;
    }
    const auto flags = matchFlags(ctx, argc > 5 ? argv[5] : nullptr);
    if (!flags) return;
    if (nullOrEmpty(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    if (nullOrEmpty(argv[1])) {  // no pattern: nothing is replaced
        copyValue(ctx, argv[0]);
        return;
    }
    const auto c = compiled(ctx, argv, 1, *flags, function);
    if (!c) return;
    // The replacement's pieces: text, or a back-reference \1..\9 (its number in `group`).
    struct Piece {
        QString text;
        int group = 0;
    };
    QList<Piece> pieces;
    {
        const QString r = argc > 2 ? valueText(argv[2]) : QString();
        QString text;
        for (qsizetype k = 0; k < r.size(); ++k) {
            if (r[k] == '\\' && k + 1 < r.size() && r[k + 1] >= '1' && r[k + 1] <= '9') {
                pieces.append({text, 0});
                pieces.append({QString(), r[k + 1].unicode() - '0'});
                text.clear();
                ++k;
            } else if (r[k] == '\\' && k + 1 < r.size() && r[k + 1] == '\\') {
                text += '\\';
                ++k;
            } else {
                text += r[k];
            }
        }
        pieces.append({text, 0});
    }
    const Source s(argv[0]);
    const qsizetype from = s.offsetOf(position - 1);
    if (from < 0) {
        copyValue(ctx, argv[0]);
        return;
    }
    // Built piece by piece, each asked against the length limit before it is added.
    QString out;
    qint64 bytes = 0;
    qsizetype kept = 0;  // the source up to here is in `out`
    qint64 found = 0;
    bool tooLong = false;
    auto add = [&](QStringView piece) {
        bytes += utf8Size(piece);
        if (tooBig(ctx, bytes)) {
            tooLong = true;
            return false;
        }
        out += piece;
        return true;
    };
    if (!eachMatch(ctx, *c, s, from, function, [&](const QRegularExpressionMatch& m) {
            ++found;
            if (occurrence != 0 && found < occurrence) return true;
            if (!add(QStringView(s.text).mid(kept, m.capturedStart(0) - kept))) return false;
            for (const Piece& p : pieces)
                if (!add(p.group ? m.capturedView(p.group) : QStringView(p.text))) return false;
            kept = m.capturedEnd(0);
            return occurrence == 0;
        }))
        return;
    if (tooLong || !add(QStringView(s.text).mid(kept))) return;
    resultText(ctx, out);
}

}  // namespace tv::oracle_fn
