#include "previous_day_data.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include "failing_reads.h"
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

// Every value a pull stores is read as a file's field and within its column, and every far
// figure it sums is read as a number before the sum: a refusal names the link, the table, the
// row and the field, and the pull leaves the table as it was.
TEST_F(PreviousDayDataTest, PulledValuesAreReadAsFieldsOrThePullChangesNothing) {
    using PullFn = bool (*)(Database&, Interaction&, const ShowRecords&, const QString&);
    const QString rows500 =
        "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 600) ";
    const struct {
        const char* what;
        PullFn pull;
        QString rows;     // the far rows, inserted after the tables are made
        QString refusal;  // in the message
    } cases[] = {
        {"a margin that is no number", &UpdatePrevMargin,
         "INSERT INTO CUMARGIN VALUES ('A1', 1, 0, 0, '2008-06-12'), ('A1', 'abc', 0, 0, "
         "'2008-06-12')",
         "table SYSADM.CUMARGIN row 2, field MARGIN: \"abc\" is not a number"},
        {"a hexadecimal margin", &UpdatePrevMargin,
         "INSERT INTO CUMARGIN VALUES ('A1', '0x10', 0, 0, '2008-06-12')",
         "field MARGIN: \"0x10\" is not a number"},
        {"a difference with a thousands comma", &UpdatePrevPL,
         "INSERT INTO COMBNETRPT VALUES ('A1', '1,000', 0, 0, 0, 0, 0, 'FX', 0)",
         "table COMBNETRPT row 1, field DIFF: \"1,000\" is not a number"},
        {"a futures difference with letters after it", &UpdateFutMTM,
         "INSERT INTO COMBNETRPT VALUES ('A1', '12abc', 0, 0, 0, 0, 0, 'FX', 0)",
         "field DIFF: \"12abc\" is not a number"},
        {"an option value that is no number", &UpdateOptionUsage,
         "INSERT INTO COMBNETRPT VALUES ('A1', 0, 0, 0, 0, 0, 0, 'CE', 'abc')",
         "field VALUE: \"abc\" is not a number"},
        {"an interest limit that is no number", &UpdateIntLimit,
         "INSERT INTO CHRG VALUES ('A1', 'abc')", "field FIXLIMIT: \"abc\" is not a number"},
        // A far row that holds a bad value is named, not the client's row of the sums.
        {"a difference that is no number in the middle of a client's rows", &UpdatePrevPL,
         "INSERT INTO COMBNETRPT VALUES ('B1', 1, 0, 0, 0, 0, 0, 'FX', 0), "
         "('A1', '1..0', 0, 0, 0, 0, 0, 'FX', 0), ('A1', 2, 0, 0, 0, 0, 0, 'FX', 0)",
         "table COMBNETRPT row 2, field DIFF: \"1..0\" is not a number"},
        {"a margin date that is no date", &UpdatePrevMargin,
         "INSERT INTO CUMARGIN VALUES ('A1', 1, 0, 0, '2008-06-12'), ('A1', 1, 0, 0, "
         "'12/06/08/1'), ('A2', 1, 0, 0, '2008-06-12')",
         "table SYSADM.CUMARGIN row 2, field WDATE: \"12/06/08/1\" is not a date"},
        // Sums are held to their column, and to 64 bits, naming the far column.
        {"a margin past NUMBER(14,2)", &UpdatePrevMargin,
         "INSERT INTO CUMARGIN VALUES ('A1', 1e15, 0, 0, '2008-06-12')",
         "table SYSADM.CUMARGIN, column MARGIN, the sum of client A1: \"1000000000000000\" is "
         "larger than a NUMBER(14,2) column takes"},
        {"margins whose sum passes NUMBER(14,2)", &UpdatePrevMargin,
         "INSERT INTO CUMARGIN VALUES ('A1', 0, 0, 600000000000, '2008-06-12'), "
         "('A1', 0, 0, 600000000000, '2008-06-12')",
         "table SYSADM.CUMARGIN, column MTMVALUE, the sum of client A1: \"1200000000000\" is "
         "larger than a NUMBER(14,2) column takes"},
        {"differences whose sum passes 64 bits", &UpdatePrevPL,
         "INSERT INTO COMBNETRPT VALUES ('A1', 9223372036854775807, 0, 0, 0, 0, 0, 'FX', 0), "
         "('A1', 1, 0, 0, 0, 0, 0, 'FX', 0)",
         "table COMBNETRPT, column DIFF: its values make a sum larger than a whole number of 64 "
         "bits holds"},
        {"option values whose sum passes 64 bits", &UpdateOptionUsage,
         "INSERT INTO COMBNETRPT VALUES ('A1', 0, 0, 0, 0, 0, 0, 'CE', -9223372036854775807), "
         "('A1', 0, 0, 0, 0, 0, 0, 'PE', -2)",
         "table SYSTEM.COMBNETRPT, column VALUE: its values make a sum larger than a whole number "
         "of 64 bits holds"},
        {"the least 64-bit margin", &UpdatePrevMargin,
         "INSERT INTO CUMARGIN VALUES ('A1', -9223372036854775808, 0, 0, '2008-06-12')",
         "column MARGIN, the sum of client A1: \"-92233720368547"},
        {"a difference near a NUMBER's end", &UpdatePrevPL,
         "INSERT INTO COMBNETRPT VALUES ('A1', 9.99e125, 0, 0, 0, 0, 0, 'FX', 0)",
         "columns DIFF, BROK, EXCHRG, OTHCHRG, STAMP, INTEREST, the P/L of client A1: "},
        {"a code of 20 characters", &UpdateIntLimit,
         "INSERT INTO CHRG VALUES ('ABCDEFGHIJKLMNOPQRST', 5)",
         "table CHRG row 1, field PCODE: \"ABCDEFGHIJKLMNOPQRST\" is longer than the 15 "
         "characters of PCODE"},
        {"a code of a megabyte", &UpdatePrevMargin,
         "INSERT INTO CUMARGIN VALUES (substr(hex(zeroblob(500000)), 1, 1000000), 1, 0, 0, "
         "'2008-06-12')",
         "field CLIENTCD: \"000"},
        {"a code that is not UTF-8", &UpdateFutMTM,
         "INSERT INTO COMBNETRPT VALUES (CAST(X'5A6FE9' AS TEXT), 1, 0, 0, 0, 0, 0, 'FX', 0)",
         "field CODE: \"Zo"},
        // A C1 control at a key's or a date's end is no blank: refused as every control is.
        {"a code ending in a C1 control", &UpdateIntLimit,
         "INSERT INTO CHRG VALUES ('A1' || char(133), 5)", "table CHRG row 1, field PCODE: \"A1"},
        {"a margin's client ending in a C1 control", &UpdatePrevMargin,
         "INSERT INTO CUMARGIN VALUES ('A1' || char(133), 1, 0, 0, '2008-06-12')",
         "field CLIENTCD: \"A1"},
        {"a margin date ending in a C1 control", &UpdatePrevMargin,
         "INSERT INTO CUMARGIN VALUES ('A1', 1, 0, 0, '2008-06-12' || char(133))",
         "field WDATE: \"2008-06-12"},
        {"a code past the bound at the 500th row", &UpdateIntLimit,
         rows500 + "INSERT INTO CHRG SELECT CASE WHEN I = 500 THEN hex(zeroblob(600000)) ELSE "
                   "'C' || I END, I FROM N",
         "table CHRG row 500, field PCODE: "},
        {"a code past the bound at the 500th client's margin", &UpdatePrevMargin,
         rows500 + "INSERT INTO CUMARGIN SELECT 'C' || substr('00' || I, -3) || CASE WHEN I = "
                   "500 THEN hex(zeroblob(600000)) ELSE '' END, 1, 0, 0, '2008-06-12' FROM N",
         "table SYSADM.CUMARGIN row 500, field CLIENTCD: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A back office and an installation of the case's own: a link is attached once.
        testing::TempInstall own;
        const QString file = QDir(own.root()).filePath("bo.db");
        ASSERT_EQ(testing::MakeSqliteFile(file, QStringList(kBackOfficeTables) << c.rows), "");
        own.settings().setValue("links/BOCURR", file);
        own.db().exec("INSERT INTO SYSADM.CLIENTSUMM_PD VALUES ('A1', 1, 2, 3, 4, 5, 6, 7, 8)");
        const QString everything = "SELECT * FROM SYSADM.CLIENTSUMM_PD";
        const QStringList before = testing::QueryRows(own.db(), everything);
        EXPECT_FALSE(c.pull(own.db(), ui, records, "BOCURR"));
        const QString shown = ui.takeEvents().join('\n');
        EXPECT_TRUE(shown.startsWith("MESSAGE\tError\tthe back office of link BOCURR, "))
            << shown.toStdString();
        EXPECT_TRUE(shown.contains(c.refusal)) << shown.toStdString();
        if (QString(c.what).contains("C1 control")) {
            EXPECT_TRUE(shown.contains("holds a control character")) << shown.toStdString();
        }
        EXPECT_TRUE(shown.contains("nothing was changed")) << shown.toStdString();
        EXPECT_EQ(testing::QueryRows(own.db(), everything), before);
    }
}

// The figures are stored as the back office writes them, to the cent.
TEST_F(PreviousDayDataTest, ValidFiguresAreStoredExactly) {
    makeBackOffice(QStringList(kBackOfficeTables)
                   << "INSERT INTO CUMARGIN VALUES ('A1', '123456789012.34', ' 0.01 ', "
                      "-99999999999.99, '2008-06-12')"
                   << "INSERT INTO COMBNETRPT VALUES ('A1', '1e3', 0, 0, 0, 0, 0, 'FX', 0)");
    for (auto pull : {&UpdatePrevMargin, &UpdatePrevPL, &UpdateFutMTM})
        EXPECT_TRUE(pull(install.db(), ui, records, "BOCURR"))
            << ui.events().join('\n').toStdString();
    EXPECT_EQ(table(), QStringList{"A1|123456789012.34|0.01|-99999999999.99|1000|-|-|-|1000"});
}

// The latest margin day is found among the far dates read as dates, in whatever form the back
// office writes them; an older day written day first is not "later" than the real one.
TEST_F(PreviousDayDataTest, TheLatestMarginDayIsFoundAmongDatesReadAsDates) {
    for (const char* written : {"2008-06-25", "2008-06-25 00:00:00", " 2008-06-25", "25-06-2008",
                                "25-JUN-2008", "25-06-2008 15:30:00"}) {
        SCOPED_TRACE(written);
        testing::TempInstall own;
        const QString file = QDir(own.root()).filePath("bo.db");
        ASSERT_EQ(testing::MakeSqliteFile(
                      file, QStringList(kBackOfficeTables)
                                << QString("INSERT INTO CUMARGIN VALUES ('K1', 1000, 10, 1, "
                                           "'2008-06-25'), ('K1', 500, 5, 2, '%1'), "
                                           "('K2', 99, 99, 99, '24-06-2008')")
                                       .arg(written)),
                  "");
        own.settings().setValue("links/BOCURR", file);
        EXPECT_TRUE(UpdatePrevMargin(own.db(), ui, records, "BOCURR"))
            << ui.takeEvents().join('\n').toStdString();
        EXPECT_EQ(testing::QueryRows(own.db(),
                                     "SELECT CODE, SPAN, INITMARGIN, MTMVALUE FROM "
                                     "SYSADM.CLIENTSUMM_PD"),
                  QStringList{"K1 1500 15 3"});
    }
}

// A client or an option type written with blanks, a tab or a no-break space around it is that
// client or type: one row per client, its futures and options told apart as the back office
// means them.
TEST_F(PreviousDayDataTest, KeysAreReadWithoutTheBlanksAroundThem) {
    const QString nbsp = QString(QChar(0xa0));
    makeBackOffice(QStringList(kBackOfficeTables)
                   << "INSERT INTO CUMARGIN VALUES ('K1', 1000, 0, 0, '2008-06-25'), "
                      "('K1 ', 500, 0, 0, '2008-06-25')"
                   << "INSERT INTO COMBNETRPT VALUES ('K1', 100, 1, 0, 0, 0, 0, 'FX', 0), "
                      "(' K1', 50, 0, 0, 0, 0, 0, ' FX', 0), "
                      "('K1' || char(9), 10, 0, 0, 0, 0, 0, 'CE ', 7), "
                      "('" +
                          nbsp + "K1', 5, 0, 0, 0, 0, 0, 'PE', 3)"
                   << "INSERT INTO CHRG VALUES ('K1 ', 5000)");
    for (auto pull :
         {&UpdatePrevMargin, &UpdatePrevPL, &UpdateIntLimit, &UpdateFutMTM, &UpdateOptionUsage})
        EXPECT_TRUE(pull(install.db(), ui, records, "BOCURR"))
            << ui.events().join('\n').toStdString();
    // CODE|SPAN|INITMARGIN|MTMVALUE|PL|INT_LIMIT|FUND_USAGE|OPTION_USAGE|FUT_MTM
    EXPECT_EQ(table(), QStringList{"K1|1500|0|0|164|5000|-|-10|150"});
}

// An I/O error of the temporary folder at any write of a pull (reading the far table into its
// working table, summing it, dropping it, writing the clients): the pull ends there, told as an
// error of that folder, and nothing of it is written; run again, it is written whole.
TEST_F(PreviousDayDataTest, AnIoErrorOfTheTemporaryFolderLeavesThePullWholeOrAbsent) {
    const QString temporary = QDir(files.path()).filePath("tmp");
    const QString clients =
        "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 3000) ";
    makeBackOffice(QStringList(kBackOfficeTables)
                   << clients + "INSERT INTO CUMARGIN SELECT 'C' || I, I, 1, 2, '2008-06-12' FROM N"
                   << clients +
                          "INSERT INTO COMBNETRPT SELECT 'C' || I, I, 0, 0, 0, 0, 0, "
                          "CASE WHEN I % 2 = 0 THEN 'FX' ELSE 'CE' END, I FROM N"
                   << clients + "INSERT INTO CHRG SELECT 'C' || I, I FROM N");
    Database& db = install.db();
    db.exec(clients +
            "INSERT INTO SYSADM.CLIENTSUMM_PD (CODE, SPAN, PL, INT_LIMIT, FUT_MTM, "
            "OPTION_USAGE) SELECT 'C' || I, -7.77, -7.77, -7.77, -7.77, -7.77 FROM N");
    const testing::SmallTemporaryCache cache(db.connection(), temporary);
    ASSERT_TRUE(cache.ok());
    testing::FailingWrites failing(QFile::encodeName(temporary));
    using PullFn = bool (*)(Database&, Interaction&, const ShowRecords&, const QString&);
    const struct {
        PullFn pull;
        const char* column;
    } pulls[] = {{&UpdatePrevMargin, "SPAN"},
                 {&UpdatePrevPL, "PL"},
                 {&UpdateIntLimit, "INT_LIMIT"},
                 {&UpdateFutMTM, "FUT_MTM"},
                 {&UpdateOptionUsage, "OPTION_USAGE"}};
    for (const auto& p : pulls) {
        SCOPED_TRACE(p.column);
        const QString untouched =
            QString("SELECT COUNT(*) FROM SYSADM.CLIENTSUMM_PD WHERE %1 = -7.77").arg(p.column);
        int failures = 0;
        for (int k = 0;; ++k) {
            testing::FailingWrites::arm(k);
            const bool pulled = p.pull(db, ui, records, "BOCURR");
            testing::FailingWrites::stop();
            const QString shown = ui.takeEvents().join('\n');
            if (!testing::FailingWrites::failed()) {
                EXPECT_TRUE(pulled) << shown.toStdString();
                break;
            }
            ++failures;
            EXPECT_FALSE(pulled);
            EXPECT_TRUE(shown.contains("The disk of the temporary folder " + temporary +
                                       ", where the database writes its temporary files, failed"))
                << k << ": " << shown.toStdString();
            EXPECT_TRUE(shown.contains("nothing was changed")) << shown.toStdString();
            EXPECT_EQ(db.scalar(untouched).toInt(), 3000) << k;
            EXPECT_FALSE(db.inTransaction());
            if (k > 400) break;
        }
        EXPECT_GT(failures, 0);
        EXPECT_EQ(db.scalar(untouched).toInt(), 0);
    }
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
