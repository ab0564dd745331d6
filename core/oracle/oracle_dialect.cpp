#include "oracle_dialect.h"

#include "oracle_expr_rewriter.h"
#include "oracle_rewrites.h"

namespace tv {

using namespace oracle_sql;

Translation translateOracle(const QString& sqlIn, const Catalogue& catalogue,
                            Arithmetic arithmetic) {
    Translation t;
    if (rewritePackage(sqlIn, t)) return t;
    // The expressions first: Oracle's arithmetic, concatenation and empty text.
    QString rewritten;
    {
        QString error;
        TranslationWork work(sqlIn);
        // Every stage counts its work; once the check stops it, each ends where it is.
        const TranslationWork::Counting counting(work);
        const auto tokens = tokenize(sqlIn, error, work);
        std::optional<QList<Node>> tree;
        if (tokens) tree = buildTree(*tokens, error, work);
        // A typed query speaks Oracle only: the engine's own forms are refused before any
        // stage writes the engine's text.
        if (tree && arithmetic == Arithmetic::Decimal) gateOracleLanguage(*tree, sqlIn, error);
        if (tree && error.isEmpty()) {
            // The headings first, from the statement as typed; then Oracle's shapes the
            // engine reads otherwise.
            if (arithmetic == Arithmetic::Decimal) nameSelectItems(*tree);
            rewriteCompoundBranches(*tree);
            if (arithmetic == Arithmetic::Decimal) rewriteGrandTotal(*tree);
            // Oracle's analytic forms before any rewrite writes the engine's own.
            if (arithmetic == Arithmetic::Decimal) rewriteAnalytic(*tree, error);
            if (error.isEmpty()) rewriteTrimFrom(*tree, error);
            // Oracle's forms of joins, comparisons, hierarchies and row limits, as the engine's;
            // the grouping sets over the joins as written, and the row limit over the groups.
            if (error.isEmpty()) rewriteOuterJoins(*tree, catalogue, error);
            if (error.isEmpty()) rewriteQuantified(*tree, error);
            if (error.isEmpty()) rewriteConnectBy(*tree, catalogue, error);
            if (error.isEmpty() && arithmetic == Arithmetic::Decimal) rewriteGrouping(*tree, error);
            if (error.isEmpty()) rewriteFetch(*tree, error);
            if (error.isEmpty()) {
                QList<TableRef> named;
                collectTables(*tree, named);
                rewriteExtract(*tree, named, catalogue, error);
            }
            if (error.isEmpty()) rewriteDatetimeLiterals(*tree, error);
            placeNullsInWindows(*tree);
            if (error.isEmpty()) rewriteKeep(*tree, error);
            if (error.isEmpty()) rewriteRownum(*tree, error);
            rewriteNullOrder(*tree);
            if (error.isEmpty() && arithmetic == Arithmetic::Decimal)
                rewriteConversions(*tree, error);
            if (arithmetic == Arithmetic::Binary) rewriteRoundedSums(*tree);
            groupLongConditions(*tree);
            ExprRewriter rewriter;
            collectTables(*tree, rewriter.tables);
            rewriter.catalogue = &catalogue;
            rewriter.work = &work;
            rewriter.decimal = arithmetic == Arithmetic::Decimal;
            rewriter.typedSql = &sqlIn;
            if (error.isEmpty()) {
                rewriter.checkQueries(*tree);
                error = rewriter.error;
            }
            if (error.isEmpty()) {
                rewritten = rewriter.emitStatement(*tree);
                error = rewriter.inTypedWords(rewriter.error);
            }
        }
        if (work.stopped()) error = kTranslationStopped;
        if (!error.isEmpty()) {
            t.error = error;
            return t;
        }
    }
    QString sql = rewriteNames(rewritten, t.links, catalogue).trimmed();
    while (sql.endsWith(';')) sql.chop(1);
    if (rewriteDropPackage(sql, t)) return t;
    rewriteDdl(sql, catalogue, t);
    return t;
}

QStringList viewColumnTypes(const QString& createView, const Catalogue& catalogue) {
    // Views over views are typed through one another, as deep as they stand, each once per
    // statement translated; a view that names itself is not followed.
    static thread_local int depth = 0;
    if (depth >= 32) return {};
    ++depth;
    struct Leave {
        ~Leave() { --depth; }
    } leave;
    QString error;
    TranslationWork work(createView);
    const TranslationWork::Counting counting(work);
    const auto tokens = tokenize(createView, error, work);
    std::optional<QList<Node>> tree;
    if (tokens) tree = buildTree(*tokens, error, work);
    if (!tree) return {};
    // CREATE [TEMP] VIEW name [(columns)] AS query: the query, after the first AS.
    int as = 0;
    while (as < tree->size() && !isWord((*tree)[as], "AS")) ++as;
    if (as + 1 >= tree->size()) return {};
    const QList<Node> query = tree->mid(as + 1);
    ExprRewriter rewriter;
    collectTables(query, rewriter.tables);
    rewriter.catalogue = &catalogue;
    rewriter.work = &work;
    rewriter.decimal = true;
    rewriter.typedSql = &createView;
    rewriter.emitStatement(query);
    return rewriter.error.isEmpty() ? rewriter.listedDeclarations() : QStringList();
}

QStringList dictionaryViewStatements() {
    // Internal tables (TV_...) and SQLite's own stay out of the dictionary.
    const QString hidden =
        QStringLiteral("m.name NOT LIKE 'sqlite%' AND m.name NOT IN ('%1','%2','%3')")
            .arg(QLatin1String(kSequenceTable), QLatin1String(kPackageTable),
                 QLatin1String(kSystemRedoTable));
    auto perSchema = [&](const QString& select, const QString& extraWhere = {}) {
        QStringList parts;
        for (const char* schema : {"SYSTEM", "SYSADM"}) {
            QString s = select;
            s.replace(QStringLiteral("{S}"), QLatin1String(schema));
            parts << s + QStringLiteral(" AND ") + hidden + extraWhere;
        }
        return parts.join(QStringLiteral(" UNION ALL "));
    };
    QStringList out;
    out << QStringLiteral("CREATE TEMP VIEW DBA_TABLES AS ") +
               perSchema(QStringLiteral("SELECT '{S}' AS OWNER, UPPER(m.name) AS TABLE_NAME "
                                        "FROM {S}.sqlite_master m WHERE m.type = 'table'"));
    out << QStringLiteral("CREATE TEMP VIEW DBA_TAB_COLUMNS AS ") +
               perSchema(QStringLiteral(
                   "SELECT '{S}' AS OWNER, UPPER(m.name) AS TABLE_NAME, UPPER(p.name) AS "
                   "COLUMN_NAME, UPPER(CASE WHEN instr(p.type, '(') > 0 THEN "
                   "trim(substr(p.type, 1, instr(p.type, '(') - 1)) ELSE p.type END) AS "
                   "DATA_TYPE, p.cid + 1 AS COLUMN_ID, p.dflt_value AS DATA_DEFAULT, "
                   "CASE p.\"notnull\" WHEN 1 THEN 'N' ELSE 'Y' END AS NULLABLE "
                   "FROM {S}.sqlite_master m, pragma_table_info(m.name, '{S}') p "
                   "WHERE m.type = 'table'"));
    out << QStringLiteral("CREATE TEMP VIEW DBA_INDEXES AS ") +
               perSchema(QStringLiteral(
                   "SELECT '{S}' AS OWNER, UPPER(m.name) AS INDEX_NAME, '{S}' AS TABLE_OWNER, "
                   "UPPER(m.tbl_name) AS TABLE_NAME FROM {S}.sqlite_master m "
                   "WHERE m.type = 'index'"));
    out << QStringLiteral("CREATE TEMP VIEW DBA_IND_COLUMNS AS ") +
               perSchema(QStringLiteral(
                   "SELECT '{S}' AS INDEX_OWNER, UPPER(m.name) AS INDEX_NAME, '{S}' AS "
                   "TABLE_OWNER, UPPER(m.tbl_name) AS TABLE_NAME, UPPER(p.name) AS COLUMN_NAME, "
                   "p.seqno + 1 AS COLUMN_POSITION "
                   "FROM {S}.sqlite_master m, pragma_index_info(m.name, '{S}') p "
                   "WHERE m.type = 'index'"));
    out << QStringLiteral("CREATE TEMP VIEW DBA_OBJECTS AS ") +
               perSchema(QStringLiteral(
                   "SELECT '{S}' AS OWNER, UPPER(m.name) AS OBJECT_NAME, UPPER(m.type) AS "
                   "OBJECT_TYPE FROM {S}.sqlite_master m WHERE m.type IN ('table', 'index', "
                   "'view')")) +
               QStringLiteral(
                   " UNION ALL SELECT OWNER, OBJECT_NAME, OBJECT_TYPE FROM SYSADM.%1 "
                   "UNION ALL SELECT 'SYSADM', NAME, 'SEQUENCE' FROM SYSADM.%2")
                   .arg(QLatin1String(kPackageTable), QLatin1String(kSequenceTable));
    out << QStringLiteral(
        "CREATE TEMP VIEW DBA_CONSTRAINTS AS SELECT NULL AS OWNER, NULL AS TABLE_NAME, "
        "NULL AS CONSTRAINT_NAME, NULL AS CONSTRAINT_TYPE WHERE 0");
    return out;
}

}  // namespace tv
