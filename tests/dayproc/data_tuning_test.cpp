#include "data_tuning.h"

#include <gtest/gtest.h>

#include <QSqlQuery>

#include "database.h"
#include "interaction.h"
#include "temp_install.h"

namespace tv {
namespace {

class DataTuningTest : public ::testing::Test {
  protected:
    Database& db() { return install.db(); }

    // "NAME(COL,COL)" for each index of the table, by name.
    QStringList indexes(const QString& table) {
        Rows q = db().query(
            "SELECT INDEX_NAME, COLUMN_NAME FROM DBA_IND_COLUMNS WHERE TABLE_NAME=? AND "
            "INDEX_NAME NOT LIKE 'SQLITE%' ORDER BY INDEX_NAME, COLUMN_POSITION",
            {table});
        QStringList out;
        QString current, cols;
        auto flush = [&] {
            if (!current.isEmpty()) out << current + "(" + cols + ")";
        };
        while (q.next()) {
            if (q.value(0).toString() != current) {
                flush();
                current = q.value(0).toString();
                cols.clear();
            }
            cols += (cols.isEmpty() ? "" : ",") + q.value(1).toString();
        }
        flush();
        return out;
    }

    QStringList statuses;
    bool run() {
        statuses.clear();
        return RunDataTuning(db(), ui, [this](const QString& s) { statuses << s; });
    }

    testing::TempInstall install;
    ScriptedInteraction ui;
};

TEST_F(DataTuningTest, RebuildsTheIndexesAndAnalyzesTheTables) {
    db().exec("CREATE INDEX SYSADM.OLD_MULTI ON SYSADM.COTRNMAST(CLIENTCODE, EXCHANGE)");
    db().exec("CREATE INDEX SYSADM.OLD_TRNSE ON SYSADM.TRNSE(TRADENO)");
    // Statistics are kept for tables that hold rows.
    const char* rows[][2] = {{"COTRNMAST", "CLIENTCODE"}, {"NETPOS", "EXCHANGE"},
                             {"CLIENT_SUMM", "CODE"},     {"PARTYMST", "PAR_CODE"},
                             {"LIVEMARGIN", "EXCHANGE"},  {"SYMBOLMARGIN", "EXCHANGE"}};
    for (const auto& r : rows)
        db().exec(QString("INSERT INTO SYSADM.%1 (%2) VALUES ('X')").arg(r[0], r[1]));
    ASSERT_TRUE(run());
    EXPECT_EQ(ui.messages(), QStringList{"MESSAGE\tMessage\tData Analyzed Successfully"});
    EXPECT_EQ(indexes("COTRNMAST"),
              (QStringList{"COTRNMAST_IDX1(TRADE_DATE,TRADENO,ORDERNO,TRN_QTY)",
                           "COTRNMAST_IDX2(EXCHANGE)"}));
    EXPECT_EQ(indexes("TRNSE"), QStringList{"TRNSE_IDX1(TRADENO,ORDERNO,TRN_QTY)"});
    EXPECT_EQ(indexes("TRBSE"), QStringList{"TRBSE_IDX1(TRADENO,ORDERNO1,ORDERNO2,TRN_QTY)"});
    EXPECT_EQ(statuses, (QStringList{"Analyze Table COTRNMAST", "Analyze Table NETPOS",
                                     "Analyze Table CLIENT_SUMM", "Analyze Table PARTYMST",
                                     "Analyze Table LIVEMARGIN", "Analyze Table SYMBOLMARGIN"}));
    for (const char* table :
         {"COTRNMAST", "NETPOS", "CLIENT_SUMM", "PARTYMST", "LIVEMARGIN", "SYMBOLMARGIN"})
        EXPECT_TRUE(db().hasRow("SELECT 1 FROM SYSADM.sqlite_stat1 WHERE tbl=?", {QString(table)}))
            << table;

    // A second run finds the same names free again.
    ui.takeEvents();
    ASSERT_TRUE(run());
    EXPECT_EQ(indexes("COTRNMAST").size(), 2);
    EXPECT_EQ(indexes("COTRNMAST")[0].left(14), "COTRNMAST_IDX1");
}

TEST_F(DataTuningTest, NamesHeldByAnotherTablesIndexesShiftTheNumbers) {
    db().exec("CREATE INDEX SYSADM.TRBSE_IDX1 ON SYSADM.NETPOS(EXCHANGE)");
    db().exec("CREATE INDEX SYSADM.COTRNMAST_IDX1 ON SYSADM.PARTYMST(PAR_CODE)");
    ASSERT_TRUE(run());
    EXPECT_EQ(indexes("TRBSE"), QStringList{"TRBSE_IDX2(TRADENO,ORDERNO1,ORDERNO2,TRN_QTY)"});
    EXPECT_EQ(indexes("COTRNMAST"),
              (QStringList{"COTRNMAST_IDX2(TRADE_DATE,TRADENO,ORDERNO,TRN_QTY)",
                           "COTRNMAST_IDX3(EXCHANGE)"}));
    // Beside the client master's own index by code, which the installation makes.
    EXPECT_EQ(indexes("PARTYMST"),
              (QStringList{"COTRNMAST_IDX1(PAR_CODE)", "PARTYMST_CODE_IDX(PAR_CODE)"}));
}

TEST_F(DataTuningTest, AMissingStagingTableIsSkipped) {
    db().exec("DROP TABLE SYSADM.TRBSE");
    ASSERT_TRUE(run());
    EXPECT_EQ(ui.messages(), QStringList{"MESSAGE\tMessage\tData Analyzed Successfully"});
    EXPECT_EQ(indexes("TRNSE").size(), 1);
}

TEST_F(DataTuningTest, AFailureKeepsTheTablesIndexesAndEndsTheRun) {
    db().exec("CREATE INDEX SYSADM.OLD_ONE ON SYSADM.COTRNMAST(CLIENTCODE)");
    db().exec("CREATE TABLE SYSADM.COTRNMAST_IDX1 (A NUMBER)");  // the name is taken by a table
    EXPECT_FALSE(run());
    const QStringList shown = ui.messages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith("MESSAGE\tError\t")) << shown[0].toStdString();
    EXPECT_EQ(indexes("COTRNMAST"), QStringList{"OLD_ONE(CLIENTCODE)"});
    EXPECT_TRUE(statuses.isEmpty());
    // The staging tables rebuilt before stay rebuilt.
    EXPECT_EQ(indexes("TRNSE").size(), 1);

    ui.takeEvents();
    db().exec("DROP TABLE SYSADM.COTRNMAST_IDX1");
    db().exec("DROP TABLE SYSADM.SYMBOLMARGIN");
    EXPECT_FALSE(run());
    EXPECT_EQ(statuses.last(), "Analyze Table SYMBOLMARGIN");
    EXPECT_EQ(ui.messages().size(), 1);
    EXPECT_FALSE(ui.messages()[0].contains("Data Analyzed Successfully"));
}

}  // namespace
}  // namespace tv
