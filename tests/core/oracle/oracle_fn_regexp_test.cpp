#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QSqlDriver>
#include <QTemporaryDir>
#include <utility>

#include "database.h"
#include "oracle_functions.h"
#include "typed_answers.h"

namespace tv {
namespace {

// Oracle's regular expressions in typed queries: each rule a table of queries and Oracle's
// answers (rows joined by ';', values by '|', NULL as nothing) or the start of its error.
class RegexpTest : public ::testing::Test {
  protected:
    RegexpTest() : db(dir.filePath("ds"), {}, Database::OpenMode::Create) {
        db.exec("CREATE TABLE ONE (X NUMBER)");
        db.exec("INSERT INTO ONE VALUES (1)");
        db.exec(
            "CREATE TABLE EMPLOYEES (ID NUMBER, FIRST_NAME VARCHAR2(20), LAST_NAME "
            "VARCHAR2(25), PHONE_NUMBER VARCHAR2(20))");
        const char* employees[] = {
            "1, 'Steven', 'King', '515.123.4567'",
            "2, 'Neena', 'Kochhar', '515.123.4568'",
            "3, 'Lex', 'De Haan', '515.123.4569'",
            "4, 'Stephen', 'Stiles', '650.121.2034'",
            "5, 'Steven', 'Markle', '650.124.1434'",
            "6, 'Nancy', 'Greenberg', '515.124.4569'",
            "7, 'Harrison', 'Bloom', '011.44.1343.829268'",
            "8, 'Kevin', 'Feeney', '650.507.9822'",
            "9, 'Stevens', 'Gee', '650.127.1734'",
            "10, 'Alexander', 'Khoo', '515.127.4562'",
            "11, 'Ellen', 'Abel', NULL",
            "12, NULL, 'Lee', '515.127.4565'",
        };
        for (const char* r : employees)
            db.exec(QStringLiteral("INSERT INTO EMPLOYEES VALUES (%1)").arg(r));
        db.exec("CREATE TABLE COUNTRIES (COUNTRY_NAME VARCHAR2(40))");
        db.exec(
            "INSERT INTO COUNTRIES VALUES ('Argentina'), ('Australia'), ('Belgium'), ('Brazil'), "
            "('Canada')");
        db.exec("CREATE TABLE REGEXP_TEMP (EMPNAME VARCHAR2(20), EMAILID VARCHAR2(20))");
        db.exec(
            "INSERT INTO REGEXP_TEMP VALUES ('John Doe', 'johndoe@example.com'), "
            "('Jane Doe', 'janedoe')");
        // A pattern and a match parameter on each row: none is kept for the next row.
        db.exec("CREATE TABLE PATS (K NUMBER, S VARCHAR2(20), P VARCHAR2(20), M VARCHAR2(2))");
        db.exec(
            "INSERT INTO PATS VALUES (1, 'aAbB', 'a', 'i'), (2, 'aAbB', 'a', 'c'), "
            "(3, 'aAbB', 'b+', 'i'), (4, 'aAbB', '[[:upper:]]', NULL), (5, 'aAbB', NULL, 'i')");
        db.useDecimalArithmetic();
    }

    QString answer(const QString& sql) { return testing::typedAnswer(db, sql); }
    void check(std::initializer_list<testing::TypedCase> cases) {
        testing::checkTypedCases(db, cases);
    }

    QTemporaryDir dir;
    Database db;
};

// The SQL Language Reference's own examples of the five.
TEST_F(RegexpTest, OraclesPrintedExamplesGiveOraclesAnswers) {
    check({
        {R"(SELECT FIRST_NAME, LAST_NAME FROM EMPLOYEES WHERE REGEXP_LIKE (FIRST_NAME,
            '^Ste(v|ph)en$') ORDER BY FIRST_NAME, LAST_NAME)",
         "Stephen|Stiles;Steven|King;Steven|Markle"},
        {R"(SELECT LAST_NAME FROM EMPLOYEES WHERE REGEXP_LIKE (LAST_NAME, '([aeiou])\1', 'i')
            ORDER BY LAST_NAME)",
         "Bloom;De Haan;Feeney;Gee;Greenberg;Khoo;Lee"},
        {"SELECT REGEXP_COUNT('123123123123123', '(12)3', 1, 'i') REGEXP_COUNT FROM ONE", "5"},
        {"SELECT REGEXP_COUNT('123123123123', '123', 3, 'i') COUNT FROM ONE", "3"},
        {"SELECT REGEXP_COUNT('ABC123', '[A-Z]'), REGEXP_COUNT('A1B2C3', '[A-Z]') FROM ONE",
         "3|3"},
        {"SELECT REGEXP_COUNT('ABC123', '[A-Z][0-9]'), REGEXP_COUNT('A1B2C3', '[A-Z][0-9]') "
         "FROM ONE",
         "1|3"},
        {"SELECT REGEXP_COUNT('ABC123', '^[A-Z][0-9]'), REGEXP_COUNT('A1B2C3', '^[A-Z][0-9]') "
         "FROM ONE",
         "0|1"},
        {"SELECT REGEXP_COUNT('ABC123', '([A-Z][0-9]){2}'), "
         "REGEXP_COUNT('A1B2C3', '([A-Z][0-9]){2}') FROM ONE",
         "0|1"},
        {"SELECT REGEXP_INSTR('500 Oracle Parkway, Redwood Shores, CA', '[^ ]+', 1, 6) "
         "\"REGEXP_INSTR\" FROM ONE",
         "37"},
        {"SELECT REGEXP_INSTR('500 Oracle Parkway, Redwood Shores, CA', "
         "'[s|r|p][[:alpha:]]{6}', 3, 2, 1, 'i') \"REGEXP_INSTR\" FROM ONE",
         "28"},
        {"SELECT REGEXP_INSTR('1234567890', '(123)(4(56)(78))', 1, 1, 0, 'i', 1) "
         "\"REGEXP_INSTR\" FROM ONE",
         "1"},
        {"SELECT REGEXP_INSTR('1234567890', '(123)(4(56)(78))', 1, 1, 0, 'i', 2) FROM ONE", "4"},
        {"SELECT REGEXP_INSTR('1234567890', '(123)(4(56)(78))', 1, 1, 0, 'i', 4) FROM ONE", "7"},
        {R"(SELECT EMAILID, REGEXP_INSTR(EMAILID, '\w+@\w+(\.\w+)+') "IS_A_VALID_EMAIL"
            FROM REGEXP_TEMP ORDER BY EMPNAME DESC)",
         "johndoe@example.com|1;janedoe|0"},
        {R"(SELECT EMAILID, REGEXP_INSTR(EMAILID, '\w+@\w+(\.\w+)+', 1, 1, 0, 'i', 1)
            FROM REGEXP_TEMP ORDER BY EMPNAME DESC)",
         "johndoe@example.com|16;janedoe|0"},
        {"SELECT REGEXP_SUBSTR('500 Oracle Parkway, Redwood Shores, CA', ',[^,]+,') "
         "\"REGEXPR_SUBSTR\" FROM ONE",
         ", Redwood Shores,"},
        {R"(SELECT REGEXP_SUBSTR('http://www.example.com/products',
            'http://([[:alnum:]]+\.?){3,4}/?') "REGEXP_SUBSTR" FROM ONE)",
         "http://www.example.com/"},
        {"SELECT REGEXP_SUBSTR('1234567890', '(123)(4(56)(78))', 1, 1, 'i', 1) FROM ONE", "123"},
        {"SELECT REGEXP_SUBSTR('1234567890', '(123)(4(56)(78))', 1, 1, 'i', 4) FROM ONE", "78"},
        {"SELECT REGEXP_SUBSTR('1PSN/231_3253/ABc', '[[:alnum:]]+') FROM ONE", "1PSN"},
        {"SELECT REGEXP_SUBSTR('1PSN/231_3253/ABc', '[[:alnum:]]+', 1, 2) FROM ONE", "231"},
        {"SELECT REGEXP_SUBSTR('@@/231_3253/ABc', '@*[[:alnum:]]+') FROM ONE", "231"},
        {"SELECT REGEXP_SUBSTR('1@/231_3253/ABcc', '@+[[:alnum:]]*') FROM ONE", "@"},
        {"SELECT REGEXP_SUBSTR('1@/231_3253/ABcc', '@+[[:alnum:]]+') FROM ONE", ""},
        {"SELECT REGEXP_SUBSTR('@1PSN/231_3253/ABc125', '[[:digit:]]+$') FROM ONE", "125"},
        {"SELECT REGEXP_SUBSTR('@1PSN/231_3253/ABc', '[^[:digit:]]+$') FROM ONE", "/ABc"},
        {R"(SELECT EMPNAME, REGEXP_SUBSTR(EMAILID, '[[:alnum:]]+\@[[:alnum:]]+\.[[:alnum:]]+')
            "Valid Email" FROM REGEXP_TEMP ORDER BY EMPNAME DESC)",
         "John Doe|johndoe@example.com;Jane Doe|"},
        {R"(SELECT REGEXP_REPLACE(PHONE_NUMBER,
            '([[:digit:]]{3})\.([[:digit:]]{3})\.([[:digit:]]{4})', '(\1) \2-\3')
            "REGEXP_REPLACE" FROM EMPLOYEES WHERE ID IN (1, 4, 7) ORDER BY ID)",
         "(515) 123-4567;(650) 121-2034;011.44.1343.829268"},
        {R"(SELECT COUNTRY_NAME, REGEXP_REPLACE(COUNTRY_NAME, '(.)', '\1 ') "REGEXP_REPLACE"
            FROM COUNTRIES ORDER BY COUNTRY_NAME)",
         "Argentina|A r g e n t i n a ;Australia|A u s t r a l i a ;Belgium|B e l g i u m ;"
         "Brazil|B r a z i l ;Canada|C a n a d a "},
        {"SELECT REGEXP_REPLACE('500   Oracle     Parkway,    Redwood  Shores, CA', '( ){2,}', "
         "' ') \"REGEXP_REPLACE\" FROM ONE",
         "500 Oracle Parkway, Redwood Shores, CA"},
        // Appendix D's examples of the Perl-influenced operators: matched, and not matched.
        {R"(SELECT REGEXP_COUNT('(650) 555-0100', '^\(\d{3}\) \d{3}-\d{4}$'),
            REGEXP_COUNT('650-555-0100', '^\(\d{3}\) \d{3}-\d{4}$') FROM ONE)",
         "1|0"},
        {R"(SELECT REGEXP_SUBSTR('b2b', '\w\d\D'), REGEXP_SUBSTR('b2_', '\w\d\D'),
            REGEXP_SUBSTR('b22', '\w\d\D') FROM ONE)",
         "b2b|b2_|"},
        {R"(SELECT REGEXP_SUBSTR('jdoe@company.co.uk', '\w+@\w+(\.\w+)+'),
            REGEXP_SUBSTR('jdoe@company', '\w+@\w+(\.\w+)+') FROM ONE)",
         "jdoe@company.co.uk|"},
        {R"(SELECT REGEXP_SUBSTR('to: bill', '\w+\W\s\w+'), REGEXP_SUBSTR('to bill',
            '\w+\W\s\w+') FROM ONE)",
         "to: bill|"},
        {R"(SELECT REGEXP_SUBSTR('(a b )', '\(\w\s\w\s\)'), REGEXP_SUBSTR('(ab)',
            '\(\w\s\w\s\)') FROM ONE)",
         "(a b )|"},
        {R"(SELECT REGEXP_SUBSTR('(abde)', '\(\w\S\w\S\)'), REGEXP_SUBSTR('(a b e)',
            '\(\w\S\w\S\)') FROM ONE)",
         "(abde)|"},
    });
}

// Every argument: position and occurrence (the next occurrence sought after the last one),
// REGEXP_REPLACE's occurrence 0 for all, return option, sub-expression, and the match
// parameter, the last of i and c winning.
TEST_F(RegexpTest, EveryArgumentTakesOraclesMeaning) {
    check({
        {"SELECT REGEXP_SUBSTR('number of your street, zipcode town, FR', ',[^,]+', 24) FROM ONE",
         ", FR"},
        {"SELECT REGEXP_SUBSTR('number of your street, zipcode town, FR', ',[^,]+', 1, 2) FROM "
         "ONE",
         ", FR"},
        {"SELECT REGEXP_SUBSTR('number of your street, zipcode town, FR', ',[^,]+', 1, 3) FROM "
         "ONE",
         ""},
        {R"(SELECT REGEXP_SUBSTR('number of your street, zipcode town, FR', ',\s+[Zf][^,]+', 1, 1),
            REGEXP_SUBSTR('number of your street, zipcode town, FR', ',\s+[Zf][^,]+', 1, 1, 'i'),
            REGEXP_SUBSTR('number of your street, zipcode town, FR', ',\s+[Zf][^,]+', 1, 1, 'i',
            1), REGEXP_SUBSTR('number of your street, zipcode town, FR', ',\s+([Zf][^,]+)', 1,
            1, 'i', 1) FROM ONE)",
         "|, zipcode town||zipcode town"},
        {"SELECT REGEXP_SUBSTR('1234567890 1234557890', '(123)(4(5[56])(78))', 1, 2, 'i', 3) "
         "FROM ONE",
         "55"},
        {"SELECT REGEXP_INSTR('500 Oracle Parkway, Redwood Shores, CA', '[S|R|P][[:alpha:]]{6}', "
         "3, 2, 0), REGEXP_INSTR('500 Oracle Parkway, Redwood Shores, CA', "
         "'[S|R|P][[:alpha:]]{6}', 3, 2, 1) FROM ONE",
         "21|28"},
        {"SELECT REGEXP_INSTR('1234567890 1234567890 1234567890', '(123)(4(56)(78))', 1, 3, 0, "
         "'i', 4), REGEXP_INSTR('1234567890 1234567890 1234567890', '(123)(4(56)(78))', 1, 3, "
         "1, 'i', 4), REGEXP_INSTR('1234567890', '(123)(4(56)(78))', 3) FROM ONE",
         "29|31|0"},
        // A sub-expression past the pattern's, or one that took no part in the match.
        {"SELECT REGEXP_INSTR('abc', '(a)', 1, 1, 0, NULL, 2), REGEXP_SUBSTR('abc', '(a)', 1, 1, "
         "NULL, 2), REGEXP_SUBSTR('ac', 'a(b)?c', 1, 1, NULL, 1), REGEXP_INSTR('ac', 'a(b)?c', "
         "1, 1, 0, NULL, 1) FROM ONE",
         "0|||0"},
        {"SELECT REGEXP_REPLACE('number   your     street,    zipcode  town, FR', '( ){2,}', "
         "' ', 9), REGEXP_REPLACE('number   your     street,    zipcode  town, FR', '( ){2,}', "
         "' ', 9, 2) FROM ONE",
         "number   your street, zipcode town, FR|number   your     street, zipcode  town, FR"},
        {R"(SELECT REGEXP_REPLACE('number   your     street,    zipcode  town, FR',
            '([EURT]){2,}', '[\1]', 9, 2, 'i') FROM ONE)",
         "number   your     s[t],    zipcode  town, FR"},
        {"SELECT REGEXP_REPLACE('A PostgreSQL function', 'A|e|i|o|u', 'X', 1, 2), "
         "REGEXP_REPLACE('A PostgreSQL function', 'a|e|i|o|u', 'X', 1, 0, 'i'), "
         "REGEXP_REPLACE('A PostgreSQL function', 'a|e|i|o|u', 'X', 1, 9, 'i') FROM ONE",
         "A PXstgreSQL function|X PXstgrXSQL fXnctXXn|A PostgreSQL function"},
        // A back-reference to a group past the pattern's is empty; \\ is one backslash.
        {R"(SELECT REGEXP_REPLACE('a.b', '\.', '\\'), REGEXP_REPLACE('ab', '(a)', '<\2\1>'),
            REGEXP_REPLACE('a.b', '\.', '\n') FROM ONE)",
         R"(a\b|<a>b|a\nb)"},
        {"SELECT REGEXP_COUNT('aA', 'a', 1, 'ic'), REGEXP_COUNT('aA', 'a', 1, 'ci'), "
         "REGEXP_COUNT('aA', 'a', 1, NULL) FROM ONE",
         "1|2|1"},
        {"SELECT REGEXP_COUNT('a' || CHR(10) || 'd', 'a.d'), "
         "REGEXP_COUNT('a' || CHR(10) || 'd', 'a.d', 1, 'n'), "
         "REGEXP_COUNT('foo' || CHR(10) || 'bar', '^bar'), "
         "REGEXP_COUNT('foo' || CHR(10) || 'bar', '^bar', 1, 'm') FROM ONE",
         "0|1|0|1"},
        {"SELECT REGEXP_COUNT('ORANGE' || CHR(10) || 'GREEN', '^..([aeiou])\\1', 1, 'in'), "
         "REGEXP_COUNT('ORANGE' || CHR(10) || 'GREEN', '^..([aeiou])\\1', 1, 'im') FROM ONE",
         "0|1"},
        {"SELECT REGEXP_COUNT('abc', 'a b c', 1, 'x'), REGEXP_COUNT('ABC', 'a b c', 1, 'xi'), "
         "REGEXP_COUNT('a b c', 'a b c') FROM ONE",
         "1|1|1"},
        // A pattern or parameter that changes from row to row is read on each.
        {"SELECT K, REGEXP_COUNT(S, P, 1, M), REGEXP_SUBSTR(S, P, 1, 1, M) FROM PATS ORDER BY K",
         "1|2|a;2|1|a;3|1|bB;4|2|A;5||"},
    });
}

// Oracle's NULLs: a NULL or empty source or pattern gives NULL, and REGEXP_LIKE is then neither
// true nor false (NOT of it is no more true); REGEXP_REPLACE without a pattern keeps the source,
// and without a replacement removes what matched. An empty match is NULL.
TEST_F(RegexpTest, NullsAndEmptyTextsAreOraclesNull) {
    check({
        {"SELECT REGEXP_SUBSTR(NULL, 'a'), REGEXP_SUBSTR('abc', ''), REGEXP_INSTR('abc', NULL), "
         "REGEXP_COUNT('', 'a'), REGEXP_COUNT('abc', NULL), REGEXP_SUBSTR('abc', 'x*') FROM ONE",
         "|||||"},
        {"SELECT REGEXP_SUBSTR('abc', 'b', NULL), REGEXP_INSTR('abc', 'b', 1, NULL) FROM ONE",
         "|"},
        {"SELECT REGEXP_REPLACE('abc', NULL, 'x'), REGEXP_REPLACE('abc', 'b'), "
         "REGEXP_REPLACE('abc', 'b', NULL), REGEXP_REPLACE(NULL, 'b', 'x'), "
         "REGEXP_REPLACE('abc', '[a-c]') FROM ONE",
         "abc|ac|ac||"},
        {"SELECT COUNT(*) FROM EMPLOYEES WHERE REGEXP_LIKE(FIRST_NAME, '^S')", "4"},
        {"SELECT COUNT(*) FROM EMPLOYEES WHERE NOT REGEXP_LIKE(FIRST_NAME, '^S')", "7"},
        {"SELECT COUNT(*) FROM EMPLOYEES WHERE REGEXP_LIKE(LAST_NAME, FIRST_NAME)", "0"},
        {"SELECT COUNT(*) FROM EMPLOYEES WHERE REGEXP_LIKE(LAST_NAME, '')", "0"},
        {"SELECT ID FROM EMPLOYEES WHERE REGEXP_LIKE(PHONE_NUMBER, '^650') AND NOT "
         "REGEXP_LIKE(FIRST_NAME, 'v', 'i') OR ID = 11 ORDER BY ID",
         "4;11"},
        {"SELECT ID, CASE WHEN REGEXP_LIKE(FIRST_NAME, '^St') THEN 'y' WHEN NOT "
         "REGEXP_LIKE(FIRST_NAME, '^St') THEN 'n' ELSE '?' END FROM EMPLOYEES WHERE ID IN (1, 2, "
         "12) ORDER BY ID",
         "1|y;2|n;12|?"},
        {"SELECT REGEXP_COUNT(12.5, '\\.'), REGEXP_SUBSTR(0.5, '^\\.\\d') FROM ONE", "1|.5"},
    });
}

// Oracle's pattern language, translated rather than passed to the matcher: POSIX brackets and
// classes, equivalence classes, intervals, back-references, the Perl-influenced operators, the
// first alternative that matches, and positions counted in characters.
TEST_F(RegexpTest, PatternsMatchAsOraclesDo) {
    check({
        {"SELECT REGEXP_SUBSTR('bbb', 'bb|bbb'), REGEXP_SUBSTR('bbb', 'bbb|bb'), "
         "REGEXP_SUBSTR('abc', 'b|a') FROM ONE",
         "bb|bbb|a"},
        {"SELECT REGEXP_SUBSTR('<b>x</b>', '<.+?>'), REGEXP_SUBSTR('<b>x</b>', '<.+>'), "
         "REGEXP_SUBSTR('aaaa', 'a{2,3}?'), REGEXP_SUBSTR('aaaa', 'a{2,}'), "
         "REGEXP_SUBSTR('aaaa', 'a??a') FROM ONE",
         "<b>|<b>x</b>|aa|aaaa|a"},
        {"SELECT REGEXP_COUNT('a1 B2_c3!', '[[:alpha:]]'), REGEXP_COUNT('a1 B2_c3!', "
         "'[[:digit:]]'), REGEXP_COUNT('a1 B2_c3!', '[[:alnum:]]'), REGEXP_COUNT('a1 B2_c3!', "
         "'[[:punct:]]'), REGEXP_COUNT('a1 B2_c3!', '[[:upper:]]'), REGEXP_COUNT('a1 B2_c3!', "
         "'[[:lower:][:space:]]'), REGEXP_COUNT('a1 B2_c3!', '[^[:alnum:]]') FROM ONE",
         "3|3|6|2|1|3|3"},
        {"SELECT REGEXP_COUNT('0x1F g', '[[:xdigit:]]'), REGEXP_COUNT('a b' || CHR(9) || 'c', "
         "'[[:blank:]]'), REGEXP_COUNT('a' || CHR(7) || 'b', '[[:cntrl:]]'), "
         "REGEXP_COUNT('a b', '[[:graph:]]'), REGEXP_COUNT('a b', '[[:print:]]') FROM ONE",
         "3|2|1|2|3"},
        // Inside brackets: ] first, - first or last, and a backslash are characters.
        {R"(SELECT REGEXP_COUNT('a]b-c\d', '[]-]'), REGEXP_COUNT('a]b-c\d', '[\d]'),
            REGEXP_COUNT('a]b-c\d', '[^]a-c]') FROM ONE)",
         "2|2|3"},
        {"SELECT REGEXP_COUNT('résumé resume RÉSUMÉ', '[[=e=]]'), "
         "REGEXP_COUNT('résumé resume', '[[=é=]]'), REGEXP_COUNT('a-b', '[[.-.]]') FROM ONE",
         "4|4|1"},
        {"SELECT REGEXP_SUBSTR('été', '^[[:alpha:]]+$'), REGEXP_COUNT('ÉTÉ', 'é', 1, 'i') FROM "
         "ONE",
         "été|2"},
        {"SELECT REGEXP_SUBSTR('aaaaa', 'a{3}'), REGEXP_SUBSTR('aa', 'a{3}'), "
         "REGEXP_SUBSTR('abcabc', '(abc)\\1'), REGEXP_SUBSTR('a.b*c', 'a\\.b\\*c') FROM ONE",
         "aaa||abcabc|a.b*c"},
        // A quantifier after a quantifier repeats the whole, as POSIX reads it.
        {"SELECT REGEXP_COUNT('aab', '^a*+ab$'), REGEXP_SUBSTR('aaaa', '(a{2}){2}') FROM ONE",
         "1|aaaa"},
        {"SELECT REGEXP_COUNT('line' || CHR(10) || 'line', '\\Aline'), "
         "REGEXP_COUNT('line' || CHR(10) || 'line', 'line\\z'), "
         "REGEXP_COUNT('ab|cd', 'b\\|c') FROM ONE",
         "1|1|1"},
        // Positions in characters, beyond the basic plane too.
        {"SELECT REGEXP_INSTR('ñandú niño', 'ñ', 1, 2), REGEXP_SUBSTR('ñandú', '.', 5), "
         "REGEXP_INSTR('ñandú niño', 'n[[:alpha:]]+', 2, 1, 1), REGEXP_COUNT('ñandú', '.', 6) "
         "FROM ONE",
         "9|ú|6|0"},
        {"SELECT REGEXP_INSTR('\xF0\x9D\x84\x9E" "ab', 'b'), REGEXP_SUBSTR('x\xF0\x9D\x84\x9E" "y', "
         "'.', 2), REGEXP_REPLACE('\xF0\x9D\x84\x9E" "a', 'a', 'b', 2) FROM ONE",
         "3|\xF0\x9D\x84\x9E|\xF0\x9D\x84\x9E" "b"},
        {"SELECT REGEXP_SUBSTR('abc', 'c', 4), REGEXP_INSTR('abc', 'c', 9), "
         "REGEXP_REPLACE('abc', 'c', 'x', 9) FROM ONE",
         "|0|abc"},
    });
}

// Oracle's errors for a pattern or an argument in error, and a form not taken here refused by
// name, never passed to the matcher to mean something else.
TEST_F(RegexpTest, ErrorsAreOraclesAndRefusalsNameTheForm) {
    const QString longPattern = QString(513, 'a');
    check({
        {"SELECT REGEXP_SUBSTR('abc', '(a') FROM ONE",
         "error: REGEXP_SUBSTR: ORA-12725: unmatched parentheses"},
        {"SELECT REGEXP_COUNT('abc', 'a)') FROM ONE",
         "error: REGEXP_COUNT: ORA-12725: unmatched parentheses"},
        {"SELECT REGEXP_COUNT('abc', '[a') FROM ONE",
         "error: REGEXP_COUNT: ORA-12726: unmatched bracket"},
        {"SELECT REGEXP_COUNT('abc', '[[:alpha:]') FROM ONE",
         "error: REGEXP_COUNT: ORA-12726: unmatched bracket"},
        {"SELECT REGEXP_COUNT('abc', '(a)\\2') FROM ONE",
         "error: REGEXP_COUNT: ORA-12727: invalid back reference"},
        {"SELECT REGEXP_COUNT('abc', '[c-a]') FROM ONE",
         "error: REGEXP_COUNT: ORA-12728: invalid range"},
        {"SELECT REGEXP_COUNT('abc', '[[:word:]]') FROM ONE",
         "error: REGEXP_COUNT: ORA-12729: invalid character class"},
        {"SELECT REGEXP_COUNT('abc', '[[=ab=]]') FROM ONE",
         "error: REGEXP_COUNT: ORA-12730: invalid equivalence class"},
        {"SELECT REGEXP_COUNT('abc', 'a{3,2}') FROM ONE",
         "error: REGEXP_COUNT: ORA-12732: invalid interval value"},
        {"SELECT REGEXP_INSTR('abc', 'b', 1, 1, 0, 'g') FROM ONE", "error: ORA-01760"},
        {"SELECT REGEXP_REPLACE('abc', 'b', 'x', 1, 1, 'I') FROM ONE", "error: ORA-01760"},
        {"SELECT REGEXP_COUNT('abc', 'b', 0) FROM ONE",
         "error: ORA-01428: argument '0' is out of range"},
        {"SELECT REGEXP_SUBSTR('abc', 'b', 1, 0) FROM ONE",
         "error: ORA-01428: argument '0' is out of range"},
        {"SELECT REGEXP_SUBSTR('abc', 'b', 1, 1, 'i', 10) FROM ONE",
         "error: ORA-01428: argument '10' is out of range"},
        {"SELECT REGEXP_INSTR('abc', 'b', 1, 1, 2) FROM ONE",
         "error: ORA-01428: argument '2' is out of range"},
        {"SELECT REGEXP_REPLACE('abc', 'b', 'x', 1, -1) FROM ONE",
         "error: ORA-01428: argument '-1' is out of range"},
        // Forms with another meaning to the matcher, or none here.
        {"SELECT REGEXP_COUNT('a b', 'a\\b') FROM ONE",
         "error: REGEXP_COUNT: the escape \\b is not taken in a regular expression here"},
        {"SELECT REGEXP_COUNT('chico', '[[.ch.]]') FROM ONE",
         "error: REGEXP_COUNT: the collating element [.ch.] is not taken"},
        {"SELECT REGEXP_COUNT('a*', '*a') FROM ONE",
         "error: REGEXP_COUNT: the quantifier * with nothing before it to repeat is not taken"},
        {"SELECT REGEXP_COUNT('a{', 'a{') FROM ONE",
         "error: REGEXP_COUNT: a { that begins no interval"},
        {"SELECT REGEXP_COUNT('(?i)a', '(?i)a') FROM ONE",
         "error: REGEXP_COUNT: the quantifier ? with nothing before it"},
        {"SELECT REGEXP_COUNT('a', 'a\\') FROM ONE",
         "error: REGEXP_COUNT: a backslash at the end of the pattern is not taken"},
    });
    EXPECT_TRUE(answer(QStringLiteral("SELECT REGEXP_COUNT('a', '%1') FROM ONE").arg(longPattern))
                    .startsWith("error: ORA-12733: regular expression too long"));
    EXPECT_EQ(answer(QStringLiteral("SELECT REGEXP_COUNT('%1', '%1') FROM ONE")
                         .arg(QString(512, 'a'))),
              "1");
}

// A pattern that would backtrack without end ends its statement saying so, in bounded time.
TEST_F(RegexpTest, RunawayPatternEndsTheStatement) {
    const QString got = answer(QStringLiteral(
        "SELECT COUNT(*) FROM ONE WHERE REGEXP_LIKE(RPAD('word ', 200, 'word ') || '!', "
        "'^(\\w+\\s?)*$')"));
    EXPECT_TRUE(got.startsWith("error: REGEXP_LIKE: the pattern")) << got.toStdString();
}

// Each call of the matcher works on a bounded stretch of the source, and between the calls the
// connection's check is asked (so that Stop, the exit and the time limit are heard within one
// function call): in proportion to the calls, with many matches as with none, and a search that
// backtracks long at every start is asked about as it goes. The same calls without a check run
// to their end with the answers the matcher gives.
TEST_F(RegexpTest, TheMatchersCallsAskTheConnectionsCheck) {
    sqlite3* raw = *static_cast<sqlite3* const*>(db.connection().driver()->handle().constData());
    QString groups;
    for (int k = 0; k < 200; ++k) groups += "()";
    const struct {
        QString sql;
        int leastAsked;
        QString unchecked;
    } cases[] = {
        {"SELECT REGEXP_COUNT(RPAD('a', 65536, 'a'), '(a" + groups + ")') FROM ONE", 1000,
         "65536"},
        {"SELECT LENGTH(REGEXP_REPLACE(RPAD('a', 65536, 'a'), 'a', 'bc')) FROM ONE", 1000,
         "131072"},
        {"SELECT REGEXP_INSTR(RPAD('a', 65536, 'a') || 'b', 'b') FROM ONE", 10, "65537"},
        {"SELECT REGEXP_COUNT(RPAD('a', 4096, 'a'), '(a|b)*(x|y)') FROM ONE", 1, "0"},
    };
    int asked = 0;
    bool stop = false;
    auto check = [](void* self) {
        auto* state = static_cast<std::pair<int*, bool*>*>(self);
        ++*state->first;
        return *state->second ? 1 : 0;
    };
    std::pair<int*, bool*> state{&asked, &stop};
    for (const auto& c : cases) {
        asked = 0;
        stop = false;
        setLongCallCheck(raw, check, &state);
        EXPECT_EQ(answer(c.sql), c.unchecked) << c.sql.left(80).toStdString();
        EXPECT_GE(asked, c.leastAsked) << c.sql.left(80).toStdString();
        stop = true;
        EXPECT_EQ(answer(c.sql), QString("error: ") + sqlite3_errstr(SQLITE_INTERRUPT))
            << c.sql.left(80).toStdString();
        setLongCallCheck(raw, nullptr, nullptr);
    }
}

}  // namespace
}  // namespace tv
