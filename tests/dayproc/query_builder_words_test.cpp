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

}  // namespace
}  // namespace tv
