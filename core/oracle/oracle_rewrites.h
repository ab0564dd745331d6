#pragma once

// The rewrites of a statement's token tree and text, in the order translateOracle runs them
// (oracle_dialect.cpp), each in the file of its forms.

#include <QList>
#include <QString>
#include <QStringList>

#include "oracle_dialect.h"
#include "oracle_statement.h"

namespace tv::oracle_sql {

// oracle_rewrite_ddl.cpp: CREATE [OR REPLACE] PACKAGE [BODY] ...; false for any other statement.
bool rewritePackage(const QString& sqlIn, Translation& t);

// oracle_gate.cpp: a typed query's text read by Oracle's grammar; what Oracle does not take is
// refused in `error` with Oracle's error. `sql` is the statement as typed.
void gateOracleLanguage(QList<Node>& tree, const QString& sql, QString& error);
// oracle_rewrite_shapes.cpp: a parenthesised branch of a compound as SELECT * FROM (query).
void rewriteCompoundBranches(QList<Node>& tree);
// oracle_rewrite_shapes.cpp: GROUP BY () as GROUPING SETS (()).
void rewriteGrandTotal(QList<Node>& tree);
// oracle_rewrite_shapes.cpp: a long flat chain of AND or OR gathered in parenthesised runs.
void groupLongConditions(QList<Node>& tree);

// oracle_rewrite_headings.cpp: each select list's unnamed expressions get Oracle's heading.
void nameSelectItems(QList<Node>& tree);

// oracle_rewrite_grouping.cpp: ROLLUP, CUBE, GROUPING SETS, nested aggregates, LISTAGG and
// RATIO_TO_REPORT, as a typed query's forms the engine has.
void rewriteGrouping(QList<Node>& tree, QString& error);

// oracle_rewrite_calls.cpp
void rewriteTrimFrom(QList<Node>& tree, QString& error);
void rewriteConversions(QList<Node>& tree, QString& error);
void rewriteRoundedSums(QList<Node>& tree);

// oracle_rewrite_outer_join.cpp: the (+) outer joins of every query as LEFT JOINs.
void rewriteOuterJoins(QList<Node>& tree, const Catalogue& catalogue, QString& error);
// oracle_rewrite_quantified.cpp: x op ANY|SOME|ALL (list or sub-query).
void rewriteQuantified(QList<Node>& tree, QString& error);
// oracle_rewrite_connect_by.cpp: START WITH ... CONNECT BY ... on a recursive WITH.
void rewriteConnectBy(QList<Node>& tree, const Catalogue& catalogue, QString& error);
// oracle_rewrite_fetch.cpp: OFFSET n ROWS, FETCH FIRST|NEXT n [PERCENT] ROWS ONLY.
void rewriteFetch(QList<Node>& tree, QString& error);

// oracle_rewrite_datetime.cpp
void rewriteExtract(QList<Node>& tree, const QList<TableRef>& tables, const Catalogue& catalogue,
                    QString& error);
void rewriteDatetimeLiterals(QList<Node>& tree, QString& error);

// oracle_rewrite_order.cpp
void placeNullsInWindows(QList<Node>& tree);
void rewriteKeep(QList<Node>& tree, QString& error);
void rewriteNullOrder(QList<Node>& tree);

// oracle_rewrite_windows.cpp: a typed query's ranking functions without ORDER BY (ORA-30485),
// NTH_VALUE, and DISTINCT in an analytic aggregate.
void rewriteAnalytic(QList<Node>& tree, QString& error);

// oracle_rewrite_rownum.cpp: every query of the statement, its sub-queries before it.
void rewriteRownum(QList<Node>& tree, QString& error);

// oracle_rewrite_names.cpp: the statement's text, outside quoted literals; the database links
// it reads over are added to `links` (not those whose table a working table stands for,
// Catalogue::workingTable).
QString rewriteNames(const QString& sql, QStringList& links, const Catalogue& catalogue);

// oracle_rewrite_ddl.cpp: DROP PACKAGE ...; false for any other statement.
bool rewriteDropPackage(const QString& sql, Translation& t);
// oracle_rewrite_ddl.cpp: the statement as SQLite takes it, added to t.
void rewriteDdl(QString sql, const Catalogue& catalogue, Translation& t);

}  // namespace tv::oracle_sql
