// The statement written out again, expression by expression: each sequence nested in it (a
// group's content, a CASE's body) before the one that holds it, on a stack of its own, and
// taken whole where it stands; the conversions at comparisons (oracle_types.cpp) and the
// operators (oracle_operators.cpp) done on the way, the compound's branches checked
// (oracle_checks.cpp). A select list's items are typed and named, so that an ORDER BY may name
// them: in a typed query an ORDER BY term of a worked-out number (a select list's alias or
// position naming one too, and a sub-query's column in the FROM that holds one) goes by
// TV_ORDER_KEY, whose order is the numbers' whatever their digits, and so does one of an
// interval (its order the durations'); a compound's ORDER BY by its number or interval column's
// key outside it. Each sequence is written once, and taken whole: no operand is
// written twice, so the text grows with what was typed, not with its depth. A typed query's
// sub-query that names nothing of the queries around it (a value, the rows of IN or EXISTS, a
// FROM's query) is written once as a WITH query at the statement's head, named where it stood:
// the engine's parser, whose stack is small, reads it at the WITH's level however deep it was
// typed.

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <utility>
#include <vector>

#include "oracle_expr_rewriter.h"

namespace tv::oracle_sql {

// The statement as text. Every sequence nested in it (a group's content, a CASE's body) is
// written before the one that holds it, from a stack of its own, and taken whole where it
// stands: no nesting goes deep on the machine's stack. Past the nesting limit the statement
// is refused.
QString ExprRewriter::emitStatement(const QList<Node>& tree) {
    struct Open {
        const Node* group = nullptr;  // whose content this is; null for the statement
        const QList<Node>* seq = nullptr;
        int depth = 0;
        int next = 0;
        int inCase = 0;  // the CASE expressions around `next`
        // The groups written first, before the others and the scope: the FROM's queries and
        // the WITH's, whose columns the rest may name (a select list stands before its FROM).
        QList<Source> early;
        int nextEarly = 0;
        int skipEarly = 0;  // the next of `early` that the second pass steps over
        bool scoped = false;
        QString withName;  // a WITH's query: its name, and its columns' names where listed
        QStringList withColumns;
    };
    std::vector<Open> open;
    // A typed query's sub-queries that name nothing around them go to the head of the
    // statement, which is a query (a WITH's queries there stay beside them).
    hoisting_ =
        decimal && !tree.isEmpty() && (isWord(tree[0], "SELECT") || isWord(tree[0], "WITH"));
    if (hoisting_) {
        hoistedPrefix_ = QStringLiteral("TV_Q");
        while (typedSql && typedSql->contains(hoistedPrefix_, Qt::CaseInsensitive))
            hoistedPrefix_ += '_';
        for (const Source& source : fromSources(tree))
            if (source.at >= 0 && !source.withName.isEmpty()) headWith_.insert(source.withName);
    }
    auto enter = [&](const Node* group, const QList<Node>& seq, int depth) {
        pairCases(seq);
        Open o;
        o.group = group;
        o.seq = &seq;
        o.depth = depth;
        o.early = fromSources(seq);
        open.push_back(std::move(o));
        scopes_.emplace_back();
    };
    enter(nullptr, tree, 0);
    while (error.isEmpty() && !stopped_) {
        Open& o = open.back();
        if (o.nextEarly < o.early.size()) {
            const Source source = o.early[o.nextEarly++];
            if (source.at < 0) continue;
            const Node& n = (*o.seq)[source.at];
            if (o.depth >= kTranslationNestingLimit) {
                error = nestingRefused();
                break;
            }
            const QString name = source.withName;
            QStringList columns;
            if (!name.isEmpty() && source.at >= 2 && (*o.seq)[source.at - 2].group)
                for (const Node& c : (*o.seq)[source.at - 2].children)
                    if (!c.group &&
                        (c.token.kind == Token::Word || c.token.kind == Token::QuotedId))
                        columns << nameOf(c.token);
            if (!name.isEmpty()) withScope_.insert(name, int(scopes_.size()) - 1);
            enter(&n, n.children, o.depth + 1);
            open.back().withName = name;
            open.back().withColumns = columns;
            continue;
        }
        if (!o.scoped) {
            o.scoped = true;
            scopes_.back() = scopeOf(*o.seq);
        }
        if (o.next < o.seq->size()) {
            const int at = o.next++;
            const Node& n = (*o.seq)[at];
            if (n.group) {
                while (o.skipEarly < o.early.size() && o.early[o.skipEarly].at < at) ++o.skipEarly;
                if (o.skipEarly < o.early.size() && o.early[o.skipEarly].at == at) continue;
                if (o.depth + o.inCase >= kTranslationNestingLimit) {
                    error = nestingRefused();
                    break;
                }
                // USING (a, b), and a WITH query's names: WITH w (a, b) AS (...).
                if ((o.next >= 2 && isWord((*o.seq)[o.next - 2], "USING")) ||
                    (o.next < o.seq->size() && isWord((*o.seq)[o.next], "AS") &&
                     isWord((*o.seq)[0], "WITH")))
                    namesOnly_.insert(n.children.constData());
                if (o.next >= 2 && isWord((*o.seq)[o.next - 2], "OVER"))
                    windows_.insert(n.children.constData());
                enter(&n, n.children, o.depth + o.inCase + 1);
            } else if (isWord(n, "CASE") && caseEnds_.value(&n)) {
                if (o.depth + ++o.inCase > kTranslationNestingLimit) {
                    error = nestingRefused();
                    break;
                }
            } else if (caseStarts_.contains(&n)) {
                --o.inCase;
            }
            continue;
        }
        const Open done = o;
        open.pop_back();
        emitCaseBodies(*done.seq);
        if (!done.group) return withHoisted(emitSequence(*done.seq));
        writingWith_ = done.withName;
        Emitted written = emitApart(*done.seq);
        writingWith_.clear();
        scopes_.pop_back();
        if (!done.withName.isEmpty()) {
            QList<Listed> columns = written.columns;
            for (int k = 0; k < columns.size() && k < done.withColumns.size(); ++k)
                columns[k].name = done.withColumns[k];
            if (done.withColumns.isEmpty()) columns += written.starred;
            withQueries_.insert(done.withName, columns);
        }
        emitted_.insert(done.group, std::move(written));
    }
    if (stopped_) error = kTranslationStopped;
    return {};
}

// The name an identifier token gives: a quoted one as written, any other upper-cased.
QString ExprRewriter::nameOf(const Token& t) {
    return t.kind == Token::QuotedId ? t.text.mid(1, t.text.size() - 2).replace("\"\"", "\"")
                                     : t.text.toUpper();
}

// The queries a sequence's FROM takes its rows from, in order: its sub-queries by their groups,
// the WITH's queries it names; and, where the sequence is a WITH, the WITH's own queries (by
// their groups, named), which come first.
QList<ExprRewriter::Source> ExprRewriter::fromSources(Nodes seq) const {
    QList<Source> out;
    int k = 0;
    if (seq.size() > 0 && isWord(seq[0], "WITH")) {
        // WITH [RECURSIVE] name [(columns)] AS (query), ...
        for (k = 1; k < seq.size() && !isWord(seq[k], "SELECT"); ++k) {
            const Node& n = seq[k];
            if (!n.group || k < 2 || !isWord(seq[k - 1], "AS")) continue;
            const int at = seq[k - 2].group ? k - 3 : k - 2;
            if (at >= 1 && !seq[at].group && seq[at].token.kind == Token::Word)
                out.append({k, seq[at].token.text.toUpper(), {}});
        }
    }
    auto aliasAfter = [&](int j) {
        if (j < seq.size() && isWord(seq[j], "AS")) ++j;
        if (j < seq.size() && !seq[j].group &&
            ((seq[j].token.kind == Token::Word && !isKeyword(seq[j].token.text)) ||
             seq[j].token.kind == Token::QuotedId))
            return nameOf(seq[j].token);
        return QString();
    };
    bool inFrom = false;
    for (; k < seq.size(); ++k) {
        const Node& n = seq[k];
        if (n.group) {
            if (inFrom) out.append({k, {}, aliasAfter(k + 1)});
            continue;
        }
        if (isWord(n, "FROM") || isWord(n, "JOIN")) {
            inFrom = true;
        } else if (n.token.kind == Token::Word && isKeyword(n.token.text)) {
            static const QSet<QString> joins = {"AS",    "LEFT",  "RIGHT", "FULL",
                                                "INNER", "OUTER", "CROSS", "NATURAL"};
            if (!joins.contains(n.token.text.toUpper())) inFrom = false;
        } else if (inFrom && n.token.kind == Token::Word &&
                   withQueries_.contains(n.token.text.toUpper()) &&
                   !(k > 0 && !seq[k - 1].group && seq[k - 1].token.text == QLatin1String(".")) &&
                   !(k + 1 < seq.size() && !seq[k + 1].group &&
                     seq[k + 1].token.text == QLatin1String("."))) {
            const QString name = n.token.text.toUpper();
            const QString alias = aliasAfter(k + 1);
            out.append({-1, name, alias.isEmpty() ? name : alias});
        }
    }
    return out;
}

// The columns the queries of a sequence's FROM give it, written already, and the tables it
// names (a WITH's query named there is one of the queries).
ExprRewriter::Scope ExprRewriter::scopeOf(const QList<Node>& seq) {
    Scope scope;
    collectOwnTables(seq, scope.tables);
    scope.tables.removeIf([this](const TableRef& ref) {
        return !ref.table.contains('.') && withQueries_.contains(ref.table);
    });
    // A table named with its schema and read through its instants (readTableInstants) is known
    // by its name alone.
    if (decimal && readsUnnamedColumns(seq))
        for (const TableRef& ref : scope.tables)
            if (ref.alias.isEmpty() && ref.table.contains('.') && declaresInstants(ref.table))
                scope.readAsInstants.insert(ref.table);
    // Each source's DATE columns by name, each as its value is held (Listed::stamp).
    QList<QHash<QString, int>> instants;
    for (const Source& source : fromSources(seq)) {
        QList<Listed> columns;
        if (source.at >= 0) {
            const auto found = emitted_.constFind(&seq[source.at]);
            if (found == emitted_.constEnd() || !source.withName.isEmpty()) continue;
            columns = found->columns + found->starred;
        } else {
            columns = withQueries_.value(source.withName);
            // A WITH query of a query inside the statement: its sub-queries stay beside it.
            if (!headWith_.contains(source.withName))
                scope.withRef = std::min(scope.withRef, withScope_.value(source.withName, -1));
        }
        if (!source.alias.isEmpty()) scope.byAlias.insert(source.alias, columns);
        instants.append(QHash<QString, int>());
        for (const Listed& c : columns) {
            if (c.name.isEmpty()) continue;
            if (!c.number && c.type == Type::Date) instants.last().insert(c.name, c.stamp);
            auto known = scope.byColumn.find(c.name);
            if (known == scope.byColumn.end())
                scope.byColumn.insert(c.name, c);
            else if (known->type != c.type || known->chars != c.chars ||
                     known->number != c.number || known->stamp != c.stamp)
                *known = Listed{c.name, {}};  // queries that disagree
        }
    }
    if (decimal && readsUnnamedColumns(seq)) {
        for (const TableRef& ref : scope.tables) {
            instants.append(QHash<QString, int>());
            const auto& declared = columnsOfTable(ref.table);
            for (auto c = declared.cbegin(); c != declared.cend(); ++c)
                if (declaredType(c.value()) == Type::Date)
                    instants.last().insert(c.key(), declaredStampDigits(c.value()));
        }
        checkJoinedInstants(seq, instants);
    }
    return scope;
}

// A NATURAL join, or USING, on a column that is a DATE in one source and a TIMESTAMP in another
// (or TIMESTAMPs of different digits): each source gives the column as its own value is held,
// so the engine would compare the texts of one instant; Oracle compares the instants.
void ExprRewriter::checkJoinedInstants(const QList<Node>& seq,
                                       const QList<QHash<QString, int>>& sources) {
    bool natural = false;
    QSet<QString> joined;
    for (int k = 0; k < seq.size(); ++k) {
        natural = natural || isWord(seq[k], "NATURAL");
        if (!isWord(seq[k], "USING") || k + 1 >= seq.size() || !seq[k + 1].group) continue;
        for (const Node& c : seq[k + 1].children)
            if (!c.group && (c.token.kind == Token::Word || c.token.kind == Token::QuotedId))
                joined.insert(nameOf(c.token));
    }
    QHash<QString, int> held;
    for (const auto& source : sources)
        for (auto c = source.cbegin(); c != source.cend(); ++c) {
            if (!natural && !joined.contains(c.key())) continue;
            const auto first = held.constFind(c.key());
            if (first == held.constEnd()) {
                held.insert(c.key(), c.value());
            } else if (*first != c.value() && error.isEmpty()) {
                error = QStringLiteral(
                            "A join by NATURAL or USING on %1, a DATE beside a TIMESTAMP (or "
                            "TIMESTAMPs of different precisions), is not taken here: join "
                            "them with ON")
                            .arg(c.key());
                return;
            }
        }
}

// The column of a query in a FROM that `name` ([qualifier.]column) names, from the innermost
// query out; null where none does.
const ExprRewriter::Listed* ExprRewriter::derivedColumn(const QStringList& name) const {
    const QString& column = name.last();
    const QString qualifier = name.size() > 1 ? name[name.size() - 2] : QString();
    for (auto s = scopes_.crbegin(); s != scopes_.crend(); ++s) {
        if (qualifier.isEmpty()) {
            if (const auto c = s->byColumn.constFind(column); c != s->byColumn.constEnd())
                return &*c;
            continue;
        }
        const auto v = s->byAlias.constFind(qualifier);
        if (v == s->byAlias.constEnd()) continue;
        for (const Listed& c : *v)
            if (c.name == column) return &c;
        return nullptr;
    }
    return nullptr;
}

// The scope whose FROM a name ([qualifier.]column) stands in, from the innermost out: where a
// qualifier names one of its tables or queries, or where one of its tables or queries has the
// column; -1 where that is not known (a table the catalogue does not know, a query of a * over
// one, a name no FROM has). Looked for once from each scope outward.
int ExprRewriter::referredScope(const QStringList& name) {
    const QString& column = name.last();
    const QString qualifier = name.size() > 1 ? name[name.size() - 2] : QString();
    const QString key = qualifier + '.' + column;
    int found = -1;
    std::vector<Scope*> passed;
    for (int k = int(scopes_.size()) - 1; k >= 0; --k) {
        Scope& s = scopes_[size_t(k)];
        if (s.tables.isEmpty() && s.byAlias.isEmpty() && s.byColumn.isEmpty()) continue;
        if (const auto out = s.referred.constFind(key); out != s.referred.constEnd()) {
            found = *out;
            break;
        }
        passed.push_back(&s);
        bool here = false, unknown = false;
        if (!qualifier.isEmpty()) {
            for (const TableRef& ref : s.tables)
                here = here || qualifier == ref.alias || qualifier == ref.table ||
                       qualifier == ref.table.section('.', -1);
            here = here || s.byAlias.contains(qualifier);
        } else {
            for (const TableRef& ref : s.tables) {
                const auto& columns = columnsOfTable(ref.table);
                unknown = unknown || columns.isEmpty();
                here = here || columns.contains(column);
            }
            here = here || s.byColumn.contains(column);
            for (const QList<Listed>& columns : s.byAlias)
                for (const Listed& c : columns) unknown = unknown || c.star;
        }
        if (here || unknown) {
            found = here ? k : -1;
            break;
        }
    }
    for (Scope* s : passed) s->referred.insert(key, found);
    return found;
}

// A column named in the sequence being written: the least scope named so far.
void ExprRewriter::noteReference(const QStringList& name) {
    if (!hoisting_ || name.isEmpty() || name.last() == QLatin1String("*")) return;
    // A select list's name in its ORDER BY.
    if (orderNames_ && name.size() == 1)
        for (const Listed& l : *orderNames_)
            if (l.name == name[0]) return;
    lowestRef_ = std::min(lowestRef_, referredScope(name));
}

// An uncorrelated sub-query's text made a WITH query at the statement's head, and what stands in
// its place: its value (TV_ONE_ROW's where a second row is Oracle's error), its rows, or itself
// in a FROM.
QString ExprRewriter::hoisted(const Emitted& inner, bool oneValue) {
    const QString name = hoistedPrefix_ + QString::number(hoisted_.size() + 1);
    if (oneValue) {
        hoisted_ << name + QStringLiteral("(TV_V) AS (") + inner.text.trimmed() + ')';
        return QStringLiteral("(SELECT TV_ONE_ROW(TV_V) FROM %1)").arg(name);
    }
    hoisted_ << name + QStringLiteral(" AS (") + inner.text.trimmed() + ')';
    return tablePlace_ ? name : QStringLiteral("(SELECT * FROM %1)").arg(name);
}

// The statement with the WITH queries made of its sub-queries at its head, beside its own
// WITH's (which may name one another in any order).
QString ExprRewriter::withHoisted(QString statement) const {
    if (hoisted_.isEmpty()) return statement;
    const QString list = hoisted_.join(QStringLiteral(", "));
    static const QRegularExpression head(QStringLiteral(R"(^\s*WITH(\s+RECURSIVE)?\s)"), CI);
    if (const auto m = head.match(statement); m.hasMatch())
        return statement.insert(m.capturedEnd(), list + QStringLiteral(", "));
    return QStringLiteral("WITH ") + list + ' ' + statement.trimmed();
}

ExprRewriter::Emitted ExprRewriter::emitApart(Nodes seq) {
    const QString outer = std::exchange(error, QString());
    const int outerLowest = std::exchange(lowestRef_, INT_MAX);
    Emitted e;
    e.text = emitSequence(seq, &e.types, &e.items, &e.results, &e.chars, &e.stamps, &e.caseWords);
    e.columns = std::exchange(listed_, {});
    e.starred = std::exchange(starred_, {});
    e.error = std::exchange(error, outer);
    e.call = std::exchange(singleCall_, false);
    e.concatOperands = std::exchange(singleConcat_, {});
    e.scopeAt = int(scopes_.size()) - 1;
    e.lowest = std::min(std::exchange(lowestRef_, outerLowest), scopes_.back().withRef);
    return e;
}

// The bodies of the CASE expressions of `seq`, each inside one before the one around it.
void ExprRewriter::emitCaseBodies(const QList<Node>& seq) {
    for (int j = 0; j < seq.size(); ++j) {
        const Node* start = caseStarts_.value(&seq[j]);
        if (!start) continue;
        const int i = int(start - seq.constData());
        emitted_.insert(start, emitApart(Nodes(seq).mid(i + 1, j - i - 1)));
    }
}

// What was written for a group or a CASE's body; its error becomes the statement's.
ExprRewriter::Emitted ExprRewriter::takeEmitted(const Node& node) {
    Emitted e = emitted_.take(&node);
    if (error.isEmpty()) error = e.error;
    lowestRef_ = std::min(lowestRef_, e.lowest);
    return e;
}

// Pairs every CASE of `seq` with its END, in one pass.
void ExprRewriter::pairCases(const QList<Node>& seq) {
    std::vector<const Node*> open;
    for (const Node& n : seq) {
        if (isWord(n, "CASE")) {
            open.push_back(&n);
        } else if (isWord(n, "END") && !open.empty()) {
            caseEnds_.insert(open.back(), &n);
            caseBodies_.insert(open.back() + 1);
            caseStarts_.insert(&n, open.back());
            open.pop_back();
        }
    }
    for (const Node* n : open) caseEnds_.insert(n, nullptr);
    // A CASE without its END: Oracle's missing keyword.
    if (decimal && !open.empty() && error.isEmpty())
        error = QStringLiteral("ORA-00905: missing keyword (CASE without END)");
}

// A sequence of nodes as text; `types` gets the type of each comma-separated item that is
// one expression (Unknown otherwise), of a query's select list; `items` each item's text.
QString ExprRewriter::emitSequence(Nodes seq, QList<Type>* types, QStringList* items,
                                   QList<Type>* results, QList<int>* chars, QList<bool>* stamps,
                                   QList<std::pair<QChar, int>>* caseWords) {
    QString out;
    int i = 0;
    Type itemType = Type::Unknown;
    int itemChars = 0;
    bool itemStamp = false;
    int itemParts = 0;
    int itemStart = 0;
    Pending last;
    Between between;
    // A query's select lists, one per branch of a compound, by their items' types.
    const bool query = seq.size() > 0 && isWord(seq[0], "SELECT");
    // A query after its WITH's queries: typed by its select list as a query is.
    const bool selecting = query || (seq.size() > 0 && isWord(seq[0], "WITH"));
    // (Only a query is one: a CASE's body, read apart, is no compound, and is not read again
    // for each CASE around it.)
    bool compound = false;
    for (int k = 0; selecting && k < seq.size(); ++k)
        if (isWord(seq[k], "UNION") || isWord(seq[k], "INTERSECT") ||
            isWord(seq[k], "EXCEPT") || isWord(seq[k], "MINUS"))
            compound = true;
    QList<QList<Type>> branches;
    QList<Type> selectTypes;
    QList<QList<int>> branchChars;
    QList<int> selectChars;
    // Each branch's select list, where its items stand.
    QList<QList<ListedAt>> branchSelected;
    QList<ListedAt> selected;
    ListedAt itemSelected;
    bool selectList = false;
    // The select list's items (a compound's first branch's): an ORDER BY may name them, and
    // a query around this one reads them (after a WITH's queries too).
    bool listing = selecting;
    QList<Listed> listed;
    // The columns a * of the select list takes from the queries of the FROM, which carry the
    // types those queries gave them (a table's columns are typed from the table).
    QList<Listed> starred;
    auto takeStar = [&](const QString& qualifier) {
        if (!listing || scopes_.empty()) return;
        const Scope& scope = scopes_.back();
        if (qualifier.isEmpty())
            starred += scope.byColumn.values();
        else
            starred += scope.byAlias.value(qualifier);
    };
    // A compound's ORDER BY: where it starts in `out`, and each term naming a column, by the
    // column and the term's text in `out`.
    struct CompoundTerm {
        int column = 0;
        int start = 0, end = 0;
    };
    int compoundOrder = -1;
    QList<CompoundTerm> compoundTerms;
    // An analytic function's window: where its ORDER BY key stands in `out`, and its type, for
    // a RANGE frame's offsets.
    const bool window = windows_.contains(seq.data());
    // A simple CASE's operand and WHEN values, where they stand in `out`: a TIMESTAMP among
    // DATEs there is compared as the instant it is, as = compares it.
    const bool simpleCase = decimal && caseBodies_.contains(seq.data()) && seq.size() > 0 &&
                            !isWord(seq[0], "WHEN");
    struct Compared {
        int start = 0, end = 0;
        Type type = Type::Unknown;
        bool stamp = false;
        bool padded = false;  // a CHAR, or a text literal (one too)
        bool literal = false;
    };
    QList<Compared> compared;
    int keyStart = 0, keyEnd = 0, keys = 0;
    Type keyType = Type::Unknown;
    auto endItem = [&] {
        if (!selectList) return;
        selectTypes.append(itemParts == 1 ? itemType : Type::Unknown);
        selectChars.append(itemParts == 1 ? itemChars : 0);
        selected.append(itemParts == 1 ? itemSelected : ListedAt{});
        itemSelected = {};
    };
    auto endSelectList = [&] {
        if (!selectList) return;
        endItem();
        branches.append(selectTypes);
        selectTypes.clear();
        branchChars.append(selectChars);
        selectChars.clear();
        branchSelected.append(selected);
        selected.clear();
        selectList = false;
        if (compound) listing = false;
    };
    bool inSet = false, target = false, orderBy = false, result = false, fromList = false;
    // The sequence as one expression and nothing else: the first expression read, and whether
    // one was read after it.
    std::optional<Expr> only;
    int expressions = 0;
    // A WITH's names and queries, before its query.
    bool beforeQuery = seq.size() > 0 && isWord(seq[0], "WITH");
    while (i < seq.size() && error.isEmpty() && ticked()) {
        const Node& node = seq[i];
        if (!node.group && node.token.kind == Token::Comma) {
            if (listing && selectList) listed.append(Listed{});
            if (types && !selecting) types->append(itemParts == 1 ? itemType : Type::Unknown);
            if (chars && !selecting) chars->append(itemParts == 1 ? itemChars : 0);
            if (stamps && !selecting) stamps->append(itemParts == 1 && itemStamp);
            if (items) items->append(out.mid(itemStart).trimmed());
            endItem();
            itemParts = 0;
            out += node.token.space + node.token.text;
            itemStart = int(out.size());
            last = {};
            between = {};
            target = inSet;
            ++i;
            continue;
        }
        // An expression right after another in a select list is the first one's alias.
        const bool alias =
            selectList && last.open && !last.comparison && itemParts > 0 && !node.group &&
            (node.token.kind == Token::Word || node.token.kind == Token::QuotedId) &&
            !isKeyword(node.token.text) && !(i + 1 < seq.size() && seq[i + 1].group);
        const bool named =
            selectList && i > 0 && isWord(seq[i - 1], "AS") && !node.group &&
            (node.token.kind == Token::Word || node.token.kind == Token::QuotedId);
        if (alias || named) {
            if (listing && !listed.isEmpty()) listed.last().name = nameOf(node.token);
            out += emitNode(node);
            last = {};
            ++i;
            continue;
        }
        if (window && keys == 1 && keyType == Type::Date && isWord(node, "RANGE") &&
            emitDateRange(seq, i, out, keyStart, keyEnd))
            continue;
        const int termStart = i;
        scalarPlace_ = decimal && !fromList && (types || i > 0) &&
                       !(i > 0 && !seq[i - 1].group && seq[i - 1].token.kind == Token::Word &&
                         notScalarAfter().contains(seq[i - 1].token.text.toUpper()));
        const Node* before = i > 0 && !seq[i - 1].group ? &seq[i - 1] : nullptr;
        tablePlace_ = fromList && before &&
                      (isWord(*before, "FROM") || isWord(*before, "JOIN") || isComma(*before));
        rowsPlace_ = before && (isWord(*before, "IN") || isWord(*before, "EXISTS"));
        // A FROM's tables and aliases, and a WITH's names, are no columns.
        namingColumns_ = !fromList && !beforeQuery;
        orderNames_ = orderBy ? &listed : nullptr;
        if (auto e = parseExpression(seq, i)) {
            ++itemParts;
            int heading = 0;  // the length of the heading keepHeader writes after the item
            if (selectList && itemParts == 1 &&
                (i >= seq.size() || isComma(seq[i]) || isWord(seq[i], "FROM"))) {
                heading = int(e->body.size());
                keepHeader(*e);
                heading = int(e->body.size()) - heading;
            }
            // A name in an ORDER BY may be a select list's alias, and a compound's names only
            // its columns: as written where it may be one (the select list reads a CHAR padded
            // and a DATE as its instant already). Any other CHAR orders by its padded value.
            if (orderBy && e->name.size() == 1 && !e->header.isEmpty() &&
                (compound || std::any_of(listed.cbegin(), listed.cend(),
                                         [&](const Listed& l) { return l.name == e->name[0]; })))
                e->body = e->header;
            // Under decimal arithmetic a column is typed by its declaration.
            itemType = decimal ? typed(*e) : e->type;
            itemChars = charsOf(*e);
            itemStamp = e->timestamp;
            if (listing && selectList && !listed.isEmpty()) {
                Listed& item = listed.last();
                const bool star = !e->name.isEmpty() && e->name.last() == QLatin1String("*");
                if (star && itemParts == 1 && e->name.size() > 1)
                    takeStar(e->name[e->name.size() - 2]);
                if (itemParts == 1)
                    item = {e->name.isEmpty() || e->computed ? QString() : e->name.last(),
                            e->body.trimmed(),
                            decimal && e->computed && itemType == Type::Number,
                            star,
                            itemType,
                            itemChars,
                            e->timestamp ? e->stampDigits : -1};
                else
                    item = {};
            }
            if (result && results) results->append(typed(*e));
            result = false;
            if (between.stage == 1 || between.stage == 3) {
                emitBound(out, between, *e);
                continue;
            }
            if (last.comparison) {
                // Oracle compares a date with a text by reading the text as a date.
                Type left = last.type == Type::Unknown ? typed(last.expr) : last.type;
                Type right = typed(*e);
                if (!checkComparable(left, right, out.mid(last.bodyStart) + e->lead + e->body))
                    break;
                if (decimal && left == Type::Number && right == Type::Text) {
                    // ... and a number with a text by reading the text as a number.
                    e->body = QStringLiteral("TO_NUMBER(") + e->body.trimmed() + ')';
                    e->computed = true;
                    right = Type::Number;
                } else if (decimal && left == Type::Text && right == Type::Number) {
                    out.insert(last.end, ')');
                    out.insert(last.bodyStart, QStringLiteral("TO_NUMBER("));
                    last.end += 11;
                    last.expr.computed = true;
                    left = Type::Number;
                } else if (left == Type::Text && right == Type::Text &&
                           (last.expr.textLiteral || padded(last.expr)) &&
                           (e->textLiteral || padded(*e))) {
                    // Literals and CHAR columns compare with blanks padded: 'a' = 'a '.
                    const QString l = withoutPadding(
                        out.mid(last.bodyStart, last.end - last.bodyStart), last.expr);
                    out.replace(last.bodyStart, last.end - last.bodyStart, l);
                    last.end = last.bodyStart + int(l.size());
                    e->body = withoutPadding(e->body, *e);
                }
                if (last.expr.timestamp || e->timestamp) {
                    // A TIMESTAMP beside a date or another TIMESTAMP: compared as instants,
                    // whatever digits of a second each text holds.
                    const QString l = instantKey(
                        out.mid(last.bodyStart, last.end - last.bodyStart), left);
                    out.replace(last.bodyStart, last.end - last.bodyStart, l);
                    last.end = last.bodyStart + int(l.size());
                    e->body = instantKey(e->body, right);
                } else if (left == Type::Date && right == Type::Text)
                    e->body = QStringLiteral("TV_AS_DATE(") + e->body + ')';
                else if (left == Type::Text && right == Type::Date && last.assignment)
                    // A text column receives a date in the default date format.
                    e->body = QStringLiteral("TO_CHAR(") + e->body + ')';
                else if (left == Type::Text && right == Type::Date) {
                    out.insert(last.end, ')');
                    out.insert(last.bodyStart, QStringLiteral("TV_AS_DATE("));
                } else if (left == Type::Interval || right == Type::Interval ||
                           decimalComparison(last.expr, left, *e, right)) {
                    // L op R -> TV_CMP(L, R) op 0: a number past a double's digits is text.
                    const QString op = out.mid(last.end);
                    out.truncate(last.end);
                    out.insert(last.bodyStart, QStringLiteral("TV_CMP("));
                    out += QStringLiteral(", ") + e->body.trimmed() + ')' + op +
                           QStringLiteral(" 0");
                    last = {};
                    target = false;
                    continue;
                }
            }
            if (orderBy && decimal && (!compound || compoundOrder >= 0)) {
                // A select list's item named by its alias or its position: ordered as the
                // item is.
                const Node& first = seq[termStart];
                const bool whole = i >= seq.size() || isComma(seq[i]) ||
                                   (!seq[i].group && seq[i].token.kind == Token::Word);
                const Listed* item = nullptr;
                if (whole && !first.group && first.token.kind == Token::Number &&
                    e->body.trimmed() == first.token.text) {
                    // Positions count the columns a * gives: past one, they are not known.
                    const int at = first.token.text.toInt() - 1;
                    if (at >= 0 && at < listed.size()) item = &listed[at];
                    for (int k = 0; item && k <= at; ++k)
                        if (listed[k].star) item = nullptr;
                } else if (whole && ((e->name.size() == 1 && !e->computed) ||
                                     (compound && i == termStart + 1 && !first.group &&
                                      first.token.kind == Token::QuotedId))) {
                    for (const Listed& l : listed)
                        if (l.name == nameOf(first.token)) item = &l;
                }
                if (compound) {
                    if (item)
                        compoundTerms.append(
                            {int(item - listed.constData()), int(out.size() + e->lead.size()),
                             int(out.size() + e->lead.size() + e->body.size())});
                } else if (item && item->number) {
                    e->body = item->text;
                    e->computed = true;
                    e->type = Type::Number;
                } else if (item && item->type == Type::Interval && !item->name.isEmpty() &&
                           !resolveColumn({item->name})) {
                    // By the name it gives its column, which the key reads (where no column of
                    // the FROM takes that name first).
                    e->body = quotedIdentifier(item->name);
                    e->type = Type::Interval;
                }
            }
            if (orderBy && decimal && !compound &&
                ((e->computed && typed(*e) == Type::Number) || typed(*e) == Type::Interval))
                // A number past a double's digits is held as its text, an interval as its text
                // too: sorted by its key.
                e->body = QStringLiteral("TV_ORDER_KEY(") + e->body.trimmed() + ')';
            if (expressions++ == 0) only = *e;
            out += apart(out, e->lead);
            const int bodyStart = static_cast<int>(out.size());
            out += e->body;
            if (simpleCase && (termStart == 0 || isWord(seq[termStart - 1], "WHEN")))
                compared.append({bodyStart, int(out.size()), typed(*e), e->timestamp,
                                 e->textLiteral || padded(*e), e->textLiteral});
            if (selectList && itemParts == 1)
                itemSelected = {bodyStart, int(out.size()) - heading,
                                e->timestamp ? e->stampDigits : -1};
            if (window && orderBy) {
                keyStart = bodyStart;
                keyEnd = int(out.size());
                keyType = typed(*e);
                ++keys;
            }
            last = {true,  bodyStart, static_cast<int>(out.size()), e->type,
                    false, *e,        target && !last.comparison};
            if (i == termStart + 1) last.node = &seq[termStart];
            target = false;
            continue;
        }
        static const QSet<QString> comparisons = {"=", "<>", "!=", "<", ">", "<=", ">=", "=="};
        const bool isComparison = !node.group && node.token.kind == Token::Op &&
                                  comparisons.contains(node.token.text);
        const QString word = !node.group && node.token.kind == Token::Word
                                 ? node.token.text.toUpper()
                                 : QString();
        const bool afterOperand = last.open && !last.comparison;
        if (word == QLatin1String("NOT") && afterOperand && i + 1 < seq.size() &&
            (isWord(seq[i + 1], "BETWEEN") || isWord(seq[i + 1], "IN") ||
             isWord(seq[i + 1], "LIKE"))) {
            last.negated = true;
            out += emitNode(node);
            ++i;
            continue;
        }
        if (word == QLatin1String("BETWEEN") && afterOperand) {
            between = {1,
                       last.bodyStart,
                       last.end,
                       last.type == Type::Unknown ? typed(last.expr) : last.type,
                       last.expr.computed,
                       last.negated,
                       {},
                       padded(last.expr)};
            between.stamped = last.expr.timestamp;
            last = {};
            out += emitNode(node);
            ++i;
            continue;
        }
        if (word == QLatin1String("AND") && between.stage == 2) {
            between.stage = 3;
            out += emitNode(node);
            ++i;
            continue;
        }
        if (word == QLatin1String("IN") && afterOperand && i + 1 < seq.size() &&
            seq[i + 1].group && emitInList(out, last, node, seq[i + 1])) {
            last = {};
            i += 2;
            continue;
        }
        if (word == QLatin1String("LIKE") && afterOperand) {
            // LIKE reads a number or a date as the text TO_CHAR writes.
            const Type left = last.type == Type::Unknown ? typed(last.expr) : last.type;
            if ((decimal && left == Type::Number) || left == Type::Date) {
                out.insert(last.end, ')');
                out.insert(last.bodyStart, QStringLiteral("TO_CHAR("));
            }
        }
        if (listing && selectList && itemParts == 0 && !listed.isEmpty() && !node.group &&
            node.token.text == QLatin1String("*"))
        {
            listed.last().star = true;
            takeStar({});
        }
        if (!(selectList && word == QLatin1String("AS")) &&
            !(word == QLatin1String("DISTINCT") || word == QLatin1String("ALL") ||
              word == QLatin1String("UNIQUE")))
            ++itemParts;
        if (isComparison && last.open && !last.comparison) {
            last.comparison = true;
        } else {
            last = {};
            if (!word.isEmpty()) {
                if (word == QLatin1String("SET")) inSet = target = true;
                if (word == QLatin1String("WHERE") || word == QLatin1String("FROM") ||
                    word == QLatin1String("RETURNING"))
                    inSet = target = false;
                if (word == QLatin1String("SELECT")) {
                    beforeQuery = false;
                    endSelectList();
                    selectList = true;
                    itemParts = 0;
                    if (listing) listed.append(Listed{});
                } else if (word == QLatin1String("FROM") || word == QLatin1String("UNION") ||
                           word == QLatin1String("INTERSECT") ||
                           word == QLatin1String("EXCEPT") || word == QLatin1String("MINUS")) {
                    --itemParts;
                    endSelectList();
                }
                if (word == QLatin1String("FROM") || word == QLatin1String("JOIN"))
                    fromList = true;
                else if (word == QLatin1String("WHERE") || word == QLatin1String("GROUP") ||
                         word == QLatin1String("ORDER") || word == QLatin1String("HAVING") ||
                         word == QLatin1String("ON") || word == QLatin1String("SELECT") ||
                         word == QLatin1String("SET"))
                    fromList = false;
                if (word == QLatin1String("ORDER") && query && compound && i + 1 < seq.size() &&
                    isWord(seq[i + 1], "BY"))
                    compoundOrder = int(out.size());
                if (word == QLatin1String("BY") && i > 0 && isWord(seq[i - 1], "ORDER"))
                    orderBy = true;
                else if (word != QLatin1String("NULLS") && word != QLatin1String("FIRST") &&
                         word != QLatin1String("LAST") && word != QLatin1String("ASC") &&
                         word != QLatin1String("DESC") && word != QLatin1String("ORDER"))
                    orderBy = false;
                result = word == QLatin1String("THEN") || word == QLatin1String("ELSE");
                if (caseWords && caseBodies_.contains(seq.data()) &&
                    (result || word == QLatin1String("WHEN")))
                    caseWords->append({word[0], int(out.size() + node.token.space.size())});
            }
        }
        out += emitNode(node);
        ++i;
    }
    if (types && !selecting) types->append(itemParts == 1 ? itemType : Type::Unknown);
    if (chars && !selecting) chars->append(itemParts == 1 ? itemChars : 0);
    if (stamps && !selecting) stamps->append(itemParts == 1 && itemStamp);
    bool instants = false;
    for (const Compared& c : compared) instants = instants || c.stamp;
    for (const Compared& c : compared)
        instants = instants && c.type != Type::Number && c.type != Type::Interval;
    for (auto c = compared.crbegin(); instants && c != compared.crend(); ++c)
        out.replace(c->start, c->end - c->start,
                    instantKey(out.mid(c->start, c->end - c->start), c->type));
    // A CHAR operand meets the CHAR values among them blank-padded, as = compares them.
    const bool charOperand = !compared.isEmpty() && compared[0].padded && !compared[0].literal;
    for (auto c = compared.crbegin(); charOperand && c != compared.crend(); ++c) {
        if (!c->padded) continue;
        Expr side;
        side.textLiteral = c->literal;
        out.replace(c->start, c->end - c->start,
                    withoutPadding(out.mid(c->start, c->end - c->start), side));
    }
    if (items) items->append(out.mid(itemStart).trimmed());
    if (expressions == 1 && only->call && out.trimmed() == only->body.trimmed()) {
        singleCall_ = true;
        singleConcat_ = only->concatOperands;
    }
    endSelectList();
    const QList<int> columnStamps =
        stampedColumns(out, branches, branchSelected, compoundOrder, compoundTerms);
    if (compoundOrder >= 0 && error.isEmpty())
        orderCompoundByValue(out, compoundOrder, compoundTerms, listed, branches);
    QList<Type> columnTypes;
    QList<int> columnChars;
    setOperationColumns(branches, branchChars, columnTypes, columnChars);
    if (compound && selecting) {
        // The compound's columns, by its first branch's names, of the types of all.
        for (int k = 0; k < listed.size(); ++k)
            listed[k] = {listed[k].name,
                         {},
                         false,
                         listed[k].star,
                         columnTypes.value(k),
                         columnChars.value(k),
                         columnStamps.value(k, -1)};
    }
    listed_ = selecting ? std::move(listed) : QList<Listed>{};
    starred_ = selecting ? std::move(starred) : QList<Listed>{};
    if (types && selecting && !branches.isEmpty()) *types = columnTypes;
    if (chars && selecting && !branches.isEmpty()) *chars = columnChars;
    if (stamps && selecting && !branches.isEmpty()) {
        stamps->clear();
        for (int k = 0; k < columnTypes.size(); ++k)
            stamps->append(columnTypes[k] == Type::Date && columnStamps.value(k, -1) >= 0);
    }
    checkBranches(branches);
    return out;
}

// A compound's ORDER BY may name only its columns, so a number column, which may hold a
// number past a double's digits as its text, cannot be ordered by its key in place: the
// compound becomes a sub-query, ordered outside by the key of the column it gives. The
// columns keep their names, which the sub-query gives its own only while they differ and
// each is known (an alias, a column, or an item's text that the statement keeps as written).
template <typename Term>
void ExprRewriter::orderCompoundByValue(QString& out, int orderAt, const QList<Term>& terms,
                                        const QList<Listed>& listed,
                                        const QList<QList<Type>>& branches) const {
    // A number's column, or an interval's, held as text where the value needs it.
    auto number = [&branches](int column) {
        for (const QList<Type>& b : branches)
            if (column < b.size() && (b[column] == Type::Number || b[column] == Type::Interval))
                return true;
        return false;
    };
    bool any = false;
    for (const Term& t : terms) any = any || number(t.column);
    if (!any) return;
    // A recursive WITH query's ORDER BY orders the rows waiting to be joined again, and the
    // engine takes it only on the compound itself.
    if (!writingWith_.isEmpty() &&
        out.contains(QRegularExpression(
            QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(writingWith_)), CI)))
        return;
    static const QRegularExpression rewrittenLater(
        QStringLiteral(R"(["'@]|\bSYSDATE\b|\bNEXTVAL\b|\bMINUS\b)"), CI);
    QStringList names;
    QSet<QString> seen;
    for (const Listed& l : listed) {
        const QString name = l.name.isEmpty() ? l.text : l.name;
        if (l.star || name.isEmpty() || name.contains(rewrittenLater) ||
            seen.contains(name.toUpper()))
            return;
        seen.insert(name.toUpper());
        names << name;
    }
    for (auto t = terms.crbegin(); t != terms.crend(); ++t)
        if (number(t->column))
            out.replace(t->start, t->end - t->start,
                        QStringLiteral("TV_ORDER_KEY(\"%1\")").arg(names[t->column]));
    out = QStringLiteral("SELECT * FROM (") + out.left(orderAt) + QStringLiteral(" )") +
          out.mid(orderAt);
}

// Each column's TIMESTAMP digits of a second (-1 where it is none): a set operation's column
// where a TIMESTAMP meets a DATE, or TIMESTAMPs of different digits meet, is a TIMESTAMP of the
// most digits, as Oracle types it, and each branch's value is written as one, so that UNION,
// INTERSECT and MINUS meet one instant as one value and it is shown as the column's type. The
// compound's ORDER BY, after the branches, moves with what is written.
template <typename Term>
QList<int> ExprRewriter::stampedColumns(QString& out, const QList<QList<Type>>& branches,
                                        const QList<QList<ListedAt>>& selected, int& orderAt,
                                        QList<Term>& terms) {
    QList<int> stamps;
    for (const QList<ListedAt>& branch : selected)
        for (int k = 0; k < branch.size(); ++k) {
            if (stamps.size() <= k) stamps.append(-1);
            stamps[k] = std::max(stamps[k], branch[k].stamp);
        }
    if (selected.size() < 2) return stamps;
    int grown = 0;
    for (int b = int(selected.size()) - 1; b >= 0; --b)
        for (int k = int(selected[b].size()) - 1; k >= 0; --k) {
            const ListedAt& item = selected[b][k];
            if (stamps[k] < 0 || item.start < 0 || item.stamp == stamps[k] ||
                b >= branches.size() || branches[b].value(k) != Type::Date)
                continue;
            const QString value = QStringLiteral("TV_TIMESTAMP(%1, %2)")
                                      .arg(out.mid(item.start, item.end - item.start))
                                      .arg(stamps[k]);
            grown += int(value.size()) - (item.end - item.start);
            out.replace(item.start, item.end - item.start, value);
        }
    if (orderAt >= 0) orderAt += grown;
    for (Term& t : terms) t.start += grown, t.end += grown;
    return stamps;
}

// The type of each column of a query's branches: the first branch's that is known (NULL takes
// the others'); CHAR where every branch gives a CHAR of one length, VARCHAR2 (not padded) where
// their lengths differ, as Oracle types a set operation's column.
void ExprRewriter::setOperationColumns(const QList<QList<Type>>& branches,
                                       const QList<QList<int>>& branchChars, QList<Type>& types,
                                       QList<int>& chars) {
    if (branches.isEmpty()) return;
    types = branches.first();
    chars = branchChars.first();
    for (int k = 0; k < types.size() && k < chars.size(); ++k) {
        bool first = types[k] != Type::Null;
        for (int b = 1; b < branches.size(); ++b) {
            if (k >= branches[b].size() || k >= branchChars[b].size()) continue;
            const Type t = branches[b][k];
            if (t == Type::Null) continue;
            if (types[k] == Type::Null || types[k] == Type::Unknown) types[k] = t;
            const int c = branchChars[b][k];
            if (!first)
                chars[k] = c;
            else if (chars[k] != c)
                chars[k] = chars[k] != 0 && c != 0 && (chars[k] < 0 || c < 0) ? -1 : 0;
            first = true;
        }
    }
}

const QSet<QString>& ExprRewriter::notScalarAfter() {
    static const QSet<QString> words = {
        "FROM",   "JOIN",  "IN",        "EXISTS", "ANY",  "SOME",  "ALL",  "UNION",
        "EXCEPT", "MINUS", "INTERSECT", "AS",     "INTO", "TABLE", "WITH", "USING"};
    return words;
}

// The whitespace to write before an expression after `out`: as typed, or one blank where none was
// typed after a word (WHERE(x)), so that what is written in its place (a call for the group)
// stays apart from the word.
QString ExprRewriter::apart(const QString& out, const QString& lead) {
    if (!lead.isEmpty() || out.isEmpty()) return lead;
    const QChar last = out.back();
    return last.isLetterOrNumber() || last == '_' || last == '$' || last == '#'
               ? QStringLiteral(" ")
               : lead;
}

// Counts a node looked at; false, with the error set, once the translation is to stop.
bool ExprRewriter::ticked() {
    if (!work || work->add()) return true;
    stopped_ = true;
    if (error.isEmpty()) error = kTranslationStopped;
    return false;
}

QString ExprRewriter::emitNode(const Node& node) {
    if (!node.group) return node.token.space + node.token.text;
    return node.token.space + node.token.text + takeEmitted(node).text + node.close.space +
           node.close.text;
}

}  // namespace tv::oracle_sql
