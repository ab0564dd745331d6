#pragma once

// Oracle's dialect on SQLite, in one place. Statement text is translated here; Oracle's functions
// are registered on the connection here. Everything else in the system writes SQL as the
// system always did (tables, columns, schema names), with values bound as parameters.
//
// Translated in statement text (outside quoted literals):
//   TRUNCATE TABLE t                     -> DELETE FROM t
//   ALTER TABLE t MODIFY (c T, ...)      -> a check that t and its columns exist; the declared
//                                           types stay as created
//   ALTER TABLE t DROP CONSTRAINT c      -> nothing (no named constraints are kept)
//   ALTER TABLE t ADD (c1 T1, c2 T2)     -> one ALTER TABLE t ADD COLUMN per column
//   CREATE INDEX S.i ON S.t(c)           -> CREATE INDEX S.i ON t(c); an unqualified index goes
//                                           to its table's schema
//   CREATE TABLE/VIEW without a schema   -> in SYSTEM, the connection's own schema
//   DROP TABLE t PURGE / CASCADE CONSTRAINTS -> DROP TABLE t
//   CREATE TABLE t AS SELECT * FROM s [WHERE ...] -> t made with s's declared columns, then
//                                           filled (SQLite's own form would lose the types)
//   ROWNUM < 1                           -> 0 (no row)
//   CREATE [OR REPLACE] PACKAGE [BODY] S.p ... / DROP PACKAGE S.p -> kept in SYSADM.TV_PACKAGE,
//                                           so the dictionary sees the package; its procedures
//                                           are C++ functions of the system
//   [schema.]seq.NEXTVAL                 -> TV_NEXTVAL('SEQ')
//   SYSDATE                              -> the local date and time as stored text
//   MINUS                                -> EXCEPT
//   [schema.]table@LINK                  -> LINK.table (the link is attached first)
// Not translated: "dual" is a real one-row table; date arithmetic on text must use SQLite's
// date functions; || with a NULL operand must be wrapped in NVL; CREATE TABLE ... AS SELECT loses
// declared types, so day tables are made from their DDL.
//
// Registered functions (Oracle semantics): NVL, DECODE (NULL matches NULL), TO_DATE(text[,mask])
// returning stored date text, TO_CHAR(date|number[,mask]), TO_NUMBER (fails on '12ab'),
// TRUNC(date) and TRUNC(number[,digits]), ROUND(number[,digits]) with decimal halves away from
// zero and negative digits, LPAD, RPAD, TV_NEXTVAL(name), TV_REQUIRE(condition, message)
// (fails with the message when the condition is 0 or NULL).

#include <QString>
#include <QStringList>
#include <functional>

struct sqlite3;

namespace tv {

struct Translation {
    QStringList statements;  // to run in order; empty for a statement that is a no-op here
    QStringList links;       // database links the statements use
    QString error;           // set when the statement cannot be translated; names the form
};

// What the translation needs to know of the database.
struct Catalogue {
    // The schema that holds an unqualified table ("" when none does).
    std::function<QString(const QString& table)> schemaOf;
    // The column definitions of [schema.]table as declared ("A VARCHAR2(10), B NUMBER");
    // empty when no such table.
    std::function<QString(const QString& table)> columnDefinitions;
};

Translation translateOracle(const QString& sql, const Catalogue& catalogue);

void registerOracleFunctions(sqlite3* db);

// Statements that create the dictionary views over the attached SYSTEM and SYSADM schemas.
QStringList dictionaryViewStatements();

// Internal tables of the layer (sequences, packages), kept out of the dictionary's table list.
inline constexpr const char* kSequenceTable = "TV_SEQUENCE";
inline constexpr const char* kPackageTable = "TV_PACKAGE";

}  // namespace tv
