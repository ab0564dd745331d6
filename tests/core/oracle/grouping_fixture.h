#pragma once

#include <QTemporaryDir>

#include "typed_answers.h"

namespace tv::testing {

// A typed query's connection (decimal arithmetic) over a small book of trades and its clients,
// for the grouping rules: each case is the query and Oracle's rows, or the start of its error.
class GroupingTest : public ::testing::Test {
  protected:
    GroupingTest() : db(dir.filePath("ds"), {}, Database::OpenMode::Create) {
        db.exec(
            "CREATE TABLE TRD (ID NUMBER, CLIENT VARCHAR2(10), SYMBOL VARCHAR2(20), "
            "SIDE VARCHAR2(1), TDATE DATE, AMT NUMBER(12,2), QTY NUMBER)");
        db.exec(
            "INSERT INTO TRD VALUES "
            "(1, 'C1', 'NIFTY24JAN', 'B', '2024-01-05', 100.1, 10), "
            "(2, 'C1', 'NIFTY24FEB', 'S', '2024-01-20', 200.2, 20), "
            "(3, 'C2', 'BANKN24JAN', 'B', '2024-02-03', 0.1, 5), "
            "(4, 'C2', 'NIFTY24MAR', 'B', '2024-04-11', 0.2, NULL), "
            "(5, 'C3', 'BANKN24FEB', 'S', '2024-04-30', NULL, 7)");
        db.exec("CREATE TABLE CLI (CLIENT VARCHAR2(10), NAME VARCHAR2(20))");
        db.exec("INSERT INTO CLI VALUES ('C1', 'One'), ('C2', 'Two'), ('C4', 'Four')");
        // Rows of Oracle's sample schemas that the reference's printed examples read.
        db.exec(
            "CREATE TABLE EMPLOYEES (LAST_NAME VARCHAR2(25), DEPARTMENT_ID NUMBER, "
            "JOB_ID VARCHAR2(10), HIRE_DATE DATE, SALARY NUMBER(8,2))");
        db.exec(
            "INSERT INTO EMPLOYEES VALUES "
            "('Whalen', 10, 'AD_ASST', '2003-09-17', 4400), "
            "('Hartstein', 20, 'MK_MAN', '2004-02-17', 13000), "
            "('Fay', 20, 'MK_REP', '2005-08-17', 6000), "
            "('Raphaely', 30, 'PU_MAN', '2002-12-07', 11000), "
            "('Khoo', 30, 'PU_CLERK', '2003-05-18', 3100), "
            "('Tobias', 30, 'PU_CLERK', '2005-07-24', 2800), "
            "('Baida', 30, 'PU_CLERK', '2005-12-24', 2900), "
            "('Himuro', 30, 'PU_CLERK', '2006-11-15', 2600), "
            "('Colmenares', 30, 'PU_CLERK', '2007-08-10', 2500)");
        db.exec("CREATE TABLE EMP (DEPTNO NUMBER, ENAME VARCHAR2(10), HIREDATE DATE, SAL NUMBER)");
        db.exec(
            "INSERT INTO EMP VALUES (10, 'CLARK', '1981-06-09', 2450), "
            "(10, 'KING', '1981-11-17', 5000), (10, 'MILLER', '1982-01-23', 1300), "
            "(20, 'SMITH', '1980-12-17', 800), (20, 'JONES', '1981-04-02', 2975), "
            "(20, 'FORD', '1981-12-03', 3000), (20, 'SCOTT', '1987-04-19', 3000)");
        db.useDecimalArithmetic();
    }

    QString answer(const QString& sql) { return typedAnswer(db, sql); }
    void check(std::initializer_list<TypedCase> cases) { checkTypedCases(db, cases); }

    // The column headings a query gives, joined by '|'.
    QString headings(const QString& sql) {
        Rows q = db.query(sql);
        QStringList out;
        for (int c = 0; c < q.record().count(); ++c) out << q.record().fieldName(c);
        return out.join('|');
    }

    QTemporaryDir dir;
    Database db;
};

}  // namespace tv::testing
