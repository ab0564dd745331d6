#include <gtest/gtest.h>

#include "database.h"
#include "interaction.h"
#include "login.h"
#include "query_builder.h"
#include "temp_install.h"

namespace tv {
namespace {

// The operator's own words through the query builder: USER names whoever logged in, a word of
// Oracle's that is not taken is refused by name, and no refusal shows what the dialect wrote
// for the engine.
class QueryBuilderWordsTest : public ::testing::Test {
  protected:
    QueryBuilderWordsTest() {
        install.db().exec(
            "CREATE TABLE SYSADM.OR5_TRD (ID NUMBER, BRANCH CHAR(4), TDATE DATE, TRN_QTY NUMBER, "
            "TRADEPRICE NUMBER, INSTRUMENT_TYPE VARCHAR2(10))");
        install.db().exec(
            "INSERT INTO SYSADM.OR5_TRD VALUES (1, 'DEL', '2024-01-02', 10, 1.5, 'FUTCUR')");
    }

    // The grid's headings and rows, or the message shown.
    QString shown(QueryBuilder& b, const QString& sql) {
        const auto out = b.run(sql);
        const QStringList messages = ui.messages();
        ui.takeEvents();
        if (!out.grid) return messages.join('\n').section('\t', -1);
        QStringList rows{out.grid->headers.join('|')};
        for (const QStringList& row : out.grid->rows) rows << row.join('|');
        return rows.join(';');
    }

    testing::TempInstall install;  // operator TESTER
    ScriptedInteraction ui;
};

TEST_F(QueryBuilderWordsTest, UserIsTheOperatorLoggedIn) {
    QueryBuilder b(install.db(), ui, install.settings().workFolder());
    const qint64 number = OperatorNumber(install.db(), "tester");
    ASSERT_GT(number, 0);
    b.operatorId = "tester";
    b.operatorNumber = number;
    EXPECT_EQ(shown(b, "SELECT USER, UID FROM SYSADM.OR5_TRD"),
              QStringLiteral("USER|UID;TESTER|%1").arg(number));
    b.operatorId = "OTHER";
    EXPECT_EQ(shown(b, "SELECT user FROM SYSADM.OR5_TRD WHERE uid > 0"), "USER;OTHER");
    EXPECT_EQ(OperatorNumber(install.db(), "NOBODY"), 0);
}

TEST_F(QueryBuilderWordsTest, RefusalsSpeakOfWhatWasTyped) {
    const struct {
        const char* sql;
        const char* message;
    } cases[] = {
        {"SELECT COALESCE(TRN_QTY * TRADEPRICE, INSTRUMENT_TYPE) FROM SYSADM.OR5_TRD",
         "ORA-00932: inconsistent datatypes: expected NUMBER got CHAR: "
         "COALESCE(TRN_QTY * TRADEPRICE, INSTRUMENT_TYPE)"},
        {"SELECT LOCALTIMESTAMP FROM SYSADM.OR5_TRD", "Oracle's LOCALTIMESTAMP is not taken here."},
        {"SELECT ID FROM SYSADM.OR5_TRD WHERE sessiontimezone IS NOT NULL",
         "Oracle's SESSIONTIMEZONE is not taken here."},
    };
    QueryBuilder b(install.db(), ui, install.settings().workFolder());
    for (const auto& c : cases) EXPECT_EQ(shown(b, c.sql), c.message) << c.sql;
}

// What Oracle refuses by its own limits and rules is refused in its words, and what stays within
// them is answered: a condition is no select list's value, a list holds at most 1000 values, a
// NUMBER at most 38 digits, and CAST converts no date to a number.
TEST_F(QueryBuilderWordsTest, OraclesLimitsAndRulesHold) {
    QStringList values;
    for (int k = 1; k <= 1001; ++k) values << QString::number(k);
    const QString list1000 = values.mid(0, 1000).join(", ");
    const QString list1001 = values.join(", ");
    const struct {
        QString sql;
        QString shown;
    } cases[] = {
        {"SELECT TO_CHAR(TDATE, 'YYYY') >= '2024' FROM SYSADM.OR5_TRD",
         "ORA-00923: FROM keyword not found where expected: >="},
        {"SELECT INTERVAL '1' DAY > INTERVAL '23' HOUR FROM SYSADM.OR5_TRD",
         "ORA-00923: FROM keyword not found where expected: >"},
        {"SELECT ID, BRANCH LIKE 'D%' FROM SYSADM.OR5_TRD",
         "ORA-00923: FROM keyword not found where expected: LIKE"},
        {"SELECT ID NOT IN (1, 2) FROM SYSADM.OR5_TRD",
         "ORA-00923: FROM keyword not found where expected: NOT"},
        {"SELECT CASE WHEN TRN_QTY >= 10 THEN 'Y' END AS BIG FROM SYSADM.OR5_TRD", "BIG;Y"},
        {"SELECT ID FROM SYSADM.OR5_TRD WHERE ID IN (" + list1001 + ")",
         "ORA-01795: maximum number of expressions in a list is 1000: IN"},
        {"SELECT ID FROM SYSADM.OR5_TRD WHERE ID NOT IN (" + list1001 + ")",
         "ORA-01795: maximum number of expressions in a list is 1000: IN"},
        {"SELECT ID FROM SYSADM.OR5_TRD WHERE ID IN (" + list1000 + ")", "ID;1"},
        {"SELECT CAST(12 AS NUMBER(50)) FROM SYSADM.OR5_TRD",
         "ORA-01727: numeric precision specifier is out of range (1 to 38)"},
        {"SELECT CAST(12 AS NUMBER(0)) FROM SYSADM.OR5_TRD",
         "ORA-01727: numeric precision specifier is out of range (1 to 38)"},
        {"SELECT CAST(12 AS NUMBER(5, 130)) FROM SYSADM.OR5_TRD",
         "ORA-01728: numeric scale specifier is out of range (-84 to 127)"},
        {"SELECT CAST(12 AS FLOAT(127)) FROM SYSADM.OR5_TRD",
         "ORA-01724: floating point precision is out of range (1 to 126)"},
        {"SELECT CAST(12.5 AS NUMBER(38, 1)) AS N FROM SYSADM.OR5_TRD", "N;12.5"},
        {"SELECT CAST(DATE '2024-01-01' AS NUMBER) FROM SYSADM.OR5_TRD",
         "ORA-00932: inconsistent datatypes: expected NUMBER got DATE: DATE '2024-01-01'"},
        {"SELECT CAST(TDATE AS NUMBER(10)) FROM SYSADM.OR5_TRD",
         "ORA-00932: inconsistent datatypes: expected NUMBER got DATE: TDATE"},
    };
    QueryBuilder b(install.db(), ui, install.settings().workFolder());
    for (const auto& c : cases) EXPECT_EQ(shown(b, c.sql), c.shown) << c.sql.left(80).toStdString();
}

}  // namespace
}  // namespace tv
