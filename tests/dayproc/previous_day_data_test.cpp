#include "previous_day_data.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include "interaction.h"
#include "temp_install.h"

namespace tv {
namespace {

const QStringList kBackOfficeTables{
    "CREATE TABLE CUMARGIN (CLIENTCD, MARGIN, INITMARGIN, MTMVALUE, WDATE)",
    "CREATE TABLE COMBNETRPT (CODE, DIFF, BROK, EXCHRG, OTHCHRG, STAMP, INTEREST, OPTYPE, "
    "VALUE)",
    "CREATE TABLE CHRG (PCODE, FIXLIMIT)",
};

class PreviousDayDataTest : public ::testing::Test {
  protected:
    // The back office under the link BOCURR; the installation's connection is opened after it,
    // with the link listed.
    void makeBackOffice(const QStringList& statements) {
        const QString file = QDir(files.path()).filePath("bo.db");
        {
            QSqlDatabase c = QSqlDatabase::addDatabase("QSQLITE", "bo-make");
            c.setDatabaseName(file);
            ASSERT_TRUE(c.open());
            QSqlQuery(c).exec("BEGIN");
            for (const QString& s : statements) {
                QSqlQuery q(c);
                ASSERT_TRUE(q.exec(s)) << s.toStdString();
            }
            QSqlQuery(c).exec("COMMIT");
            c.close();
        }
        QSqlDatabase::removeDatabase("bo-make");
        install.settings().setValue("links/BOCURR", file);
    }

    QStringList table() {
        QStringList out;
        Rows q = install.db().query(
            "SELECT CODE, SPAN, INITMARGIN, MTMVALUE, PL, INT_LIMIT, FUND_USAGE, OPTION_USAGE, "
            "FUT_MTM FROM SYSADM.CLIENTSUMM_PD ORDER BY CODE");
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << (q.isNull(i) ? "-" : q.value(i).toString());
            out << cells.join('|');
        }
        return out;
    }

    QTemporaryDir files;
    testing::TempInstall install;
    ScriptedInteraction ui;
    QList<qint64> counts;
    ShowRecords records = [this](qint64 n) { counts << n; };
};

TEST_F(PreviousDayDataTest, EachPullWritesItsFiguresForNewAndKnownClients) {
    QStringList bo = kBackOfficeTables;
    bo << "INSERT INTO CUMARGIN VALUES ('A1', 100.004, 50, NULL, '2008-06-12'), "
          "('A1', 10.002, NULL, 7.5, '2008-06-12'), ('ZNWP', 1, 2, 3, '2008-06-12'), "
          // Older than the latest date of the whole table: not read.
          "('A2', 99, 99, 99, '2008-06-11')"
       << "INSERT INTO COMBNETRPT VALUES "
          "('A1', 1000, 10, 5, NULL, 1, -20, 'FX', NULL), "
          "('A1', 200, 4, NULL, NULL, NULL, -20, 'CE', 300.555), "
          // Every DIFF and VALUE empty: PL and the option usage are empty.
          "('A3', NULL, 1, 1, 1, 1, NULL, 'PE', NULL), "
          "('ZNWP', 500, 0, 0, 0, 0, 0, 'FX', 0), ('ZNWP', 500, 0, 0, 0, 0, 0, 'CE', 10)"
       << "INSERT INTO CHRG VALUES ('A1', 5000), ('A4', 0), ('A5', NULL), ('ZNWP', 100)";
    makeBackOffice(bo);
    // A2 is known and absent from every source; OLD keeps what no pull touches.
    install.db().exec(
        "INSERT INTO SYSADM.CLIENTSUMM_PD VALUES ('A2', 1, 2, 3, 4, 5, 6, 7, 8), "
        "('A1', 9, 9, 9, 9, 9, 9, 9, 9)");

    struct Pull {
        bool (*run)(Database&, Interaction&, const ShowRecords&, const QString&);
        QList<qint64> counts;
    };
    const Pull pulls[] = {
        {&UpdatePrevMargin, {1, 2}}, {&UpdatePrevPL, {1, 2}},      {&UpdateIntLimit, {1, 2}},
        {&UpdateFutMTM, {1}},        {&UpdateOptionUsage, {1, 2}},
    };
    for (const Pull& p : pulls) {
        counts.clear();
        EXPECT_TRUE(p.run(install.db(), ui, records, "BOCURR"))
            << ui.events().join('\n').toStdString();
        EXPECT_EQ(counts, p.counts);
    }
    EXPECT_TRUE(ui.events().isEmpty()) << ui.events().join('\n').toStdString();
    // CODE|SPAN|INITMARGIN|MTMVALUE|PL|INT_LIMIT|FUND_USAGE|OPTION_USAGE|FUT_MTM
    EXPECT_EQ(table(), (QStringList{
                           "A1|110.01|50|7.5|1160|5000|9|-300.56|1000",
                           "A2|0|0|0|0|0|6|0|0",
                           // Added by the P/L pull, after the margin pull had run.
                           "A3|-|-|-|-|0|-|-|0",
                           "ZNWP|1|2|3|0|100|-|0|0",
                       }));
}

TEST_F(PreviousDayDataTest, AFailingPullChangesNothingAndNamesTheLinkAndStep) {
    // No margin table in this back office.
    makeBackOffice({"CREATE TABLE CHRG (PCODE, FIXLIMIT)"});
    install.db().exec("INSERT INTO SYSADM.CLIENTSUMM_PD (CODE, SPAN) VALUES ('A1', 12.5)");
    EXPECT_FALSE(UpdatePrevMargin(install.db(), ui, records, "BOCURR"));
    const QStringList shown = ui.takeEvents();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith("MESSAGE\tError\t")) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains("reading the back office (back-office link BOCURR)"))
        << shown[0].toStdString();

    // A link that is not in the installation's list.
    EXPECT_FALSE(UpdateIntLimit(install.db(), ui, records, "NOSUCH"));
    EXPECT_TRUE(ui.takeEvents().join('\n').contains("NOSUCH"));
    EXPECT_EQ(table(), QStringList{"A1|12.5|-|-|-|-|-|-|-"});
    EXPECT_TRUE(counts.isEmpty());
}

TEST_F(PreviousDayDataTest, APullIsNotLimitedTo32767Rows) {
    QStringList bo = kBackOfficeTables;
    bo << "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 33000) "
          "INSERT INTO CHRG SELECT 'C' || I, I FROM N";
    makeBackOffice(bo);
    EXPECT_TRUE(UpdateIntLimit(install.db(), ui, records, "BOCURR"));
    EXPECT_EQ(counts.size(), 33000);
    EXPECT_EQ(counts.last(), 33000);
    EXPECT_EQ(install.db()
                  .scalar("SELECT COUNT(*) || '/' || SUM(INT_LIMIT) FROM "
                          "SYSADM.CLIENTSUMM_PD")
                  .toString(),
              "33000/544516500");
}

}  // namespace
}  // namespace tv
