/*
 * Checks the statements that build and fill SYSADM.CUSTOM_VIEW on upgrade: the declared column
 * types, which seed set a company name picks, and which rows the firm-specific width updates set
 * to zero. The fixture rebuilds the table through the same drop, create, seed and width sequence
 * for each case, so every case starts from a fresh table. SeedSet describes one expected seed
 * result, and the tests compare it with what the table then holds.
 */
#include "column_model.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QSqlQuery>
#include <QStringList>

#include "database.h"
#include "temp_install.h"

namespace tv {
namespace {

class CustomViewTest : public ::testing::Test {
  protected:
    // What each upgrade run does to the table: drop, create, seed, then the firm's widths.
    void rebuild(const QString& company, bool withWidths = true) {
        // Dropping first lets rebuild run again and again in one test, as each loop case does, and
        // IF EXISTS covers the first run on a fresh install.
        db.exec("DROP TABLE IF EXISTS SYSADM.CUSTOM_VIEW");
        db.exec(CustomViewCreateStatement());
        for (const Statement& s : CustomViewSeedStatements(company)) db.exec(s);
        if (withWidths)
            for (const Statement& s : CustomViewWidthStatements(company)) db.exec(s);
    }
    // Returns the first column of each result row as a string in the query's order, so the ORDER
    // BY in the SQL decides the list's order.
    QStringList strings(const QString& sql) {
        QStringList out;
        Rows q = db.query(sql);
        while (q.next()) out << q.value(0).toString();
        return out;
    }

    testing::TempInstall install;
    Database& db = install.db();
};

TEST_F(CustomViewTest, TableIsMadeInSysadmWithTheDeclaredTypes) {
    rebuild("TEST BROKING");
    EXPECT_TRUE(db.hasRow(
        "SELECT 1 FROM DBA_TABLES WHERE TABLE_NAME = 'CUSTOM_VIEW' AND OWNER = 'SYSADM'"));
    QStringList columns;
    for (const ColumnInfo& c : db.columns("SYSADM", "CUSTOM_VIEW"))
        columns << c.name + " " + c.declaredType;
    EXPECT_EQ(columns, QStringList({"FIELDINDEX NUMBER(2)", "FIELDNAME VARCHAR2(20)",
                                    "FIELDNARR VARCHAR2(20)", "FIELDREQ VARCHAR2(1)",
                                    "FIELDWIDTH NUMBER(3)", "FIELDTYPE VARCHAR2(10)"}));
}

// One seed set as the grids see it: the shown columns by position, the hidden rows in the order
// written, and the headers that differ from the column names. Every row is 'CHAR' for CODE and
// 'DOUBLE' otherwise, and no seed row has a width.
struct SeedSet {
    // Count of all seed rows, equal to shown plus hidden in each set below, e.g. 18 + 4 = 22 for
    // kSetA.
    int rows;
    QStringList shown;
    QStringList hidden;  // "FIELDINDEX:FIELDNAME"
    // Maps a column name to its FIELDNARR where the two differ; any name not listed is its own
    // header.
    QMap<QString, QString> headers;
};

// Hidden rows here reuse positions 15 and 16 that shown rows also hold; only the shown rows'
// positions are checked for gaps and repeats.
const SeedSet kSetA{
    22,
    {"CODE", "MCX_DEPOSIT", "MCX_MARGIN", "MCX_MTM", "NCDEX_DEPOSIT", "NCDEX_MARGIN", "NCDEX_MTM",
     "MCX_NET", "NCDEX_NET", "TOTAL_DEPOSIT", "TOTAL_MARGIN", "TOTAL_MTM", "DELTA",
     "PER_UTILIZATION", "USE_DEPOSIT", "USE_MARGIN", "USE_MTM", "USE_NET"},
    {"18:MCX_SAMEDAY", "19:NCDEX_SAMEDAY", "15:OVER_AMT", "16:COMB_NET"},
    {{"PER_UTILIZATION", "%UTILIZATION"}}};
const SeedSet kSetB{
    14,
    {"CODE", "MCX_DEPOSIT", "NCDEX_DEPOSIT", "TOTAL_DEPOSIT", "MCX_MARGIN", "NCDEX_MARGIN",
     "TOTAL_MARGIN", "MCX_MTM", "NCDEX_MTM", "TOTAL_MTM", "BSE_DEPOSIT", "BSE_MARGIN", "BSE_MTM",
     "BSE_NET"},
    {},
    {{"NCDEX_DEPOSIT", "NSE_DEPOSIT"}, {"NCDEX_MARGIN", "NSE_MARGIN"}, {"NCDEX_MTM", "NSE_MTM"}}};
// Hidden positions repeat here, 13 for both MCX_NET and USE_DEPOSIT, which only the exact hidden
// list pins down.
const SeedSet kSetC{17,
                    {"CODE", "TOTAL_DEPOSIT", "TOTAL_MARGIN", "TOTAL_MTM", "PER_UTILIZATION",
                     "MCX_MARGIN", "MCX_MTM", "NCDEX_MARGIN", "NCDEX_MTM"},
                    {"9:MCX_DEPOSIT", "10:NCDEX_DEPOSIT", "13:MCX_NET", "14:NCDEX_NET",
                     "13:USE_DEPOSIT", "12:USE_MARGIN", "11:USE_MTM", "16:USE_NET"},
                    {{"PER_UTILIZATION", "%UTILIZATION"},
                     {"NCDEX_DEPOSIT", "NSE_DEPOSIT"},
                     {"NCDEX_MARGIN", "NSE_MARGIN"},
                     {"NCDEX_MTM", "NSE_MTM"}}};

TEST_F(CustomViewTest, CompanyNameSelectsTheSeedSet) {
    const struct {
        const char* company;
        const SeedSet* set;
    } cases[] = {
        {"", &kSetA},
        {"TEST BROKING", &kSetA},
        {"KESTON", &kSetB},
        {"KESTON FOREX", &kSetB},
        {"ORB SECURITIES", &kSetB},
        {"PERIVAN FX", &kSetC},
        {"PERI CAPITAL", &kSetA},  // "PERI*" alone is let through by the first test
        {"keston forex", &kSetA},  // patterns are case-sensitive
        {"XORB", &kSetA},          // and match the whole name
        {"QVX TRADING", &kSetA},
        {"TOLMERA CAPITAL", &kSetA},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.company);
        // Widths are left out so that the FIELDWIDTH check below sees only what the seed wrote.
        rebuild(c.company, /*withWidths=*/false);
        const SeedSet& set = *c.set;
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM SYSADM.CUSTOM_VIEW").toInt(), set.rows);
        EXPECT_EQ(strings("SELECT FIELDNAME FROM SYSADM.CUSTOM_VIEW WHERE FIELDREQ = 'Y' "
                          "ORDER BY FIELDINDEX"),
                  set.shown);
        // Start-up places shown row k in grid column k + 1, so their positions run from 0
        // without gaps or repeats.
        QStringList positions;
        for (int i = 0; i < set.shown.size(); ++i) positions << QString::number(i);
        EXPECT_EQ(strings("SELECT FIELDINDEX FROM SYSADM.CUSTOM_VIEW WHERE FIELDREQ = 'Y' "
                          "ORDER BY FIELDINDEX"),
                  positions);
        // Hidden rows are compared in the order they were written rather than by position, since
        // their positions can repeat.
        EXPECT_EQ(strings("SELECT FIELDINDEX || ':' || FIELDNAME FROM SYSADM.CUSTOM_VIEW "
                          "WHERE FIELDREQ = 'N' ORDER BY ROWID"),
                  set.hidden);
        // Catches any flag other than 'Y' or 'N', and any width the seed alone set.
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM SYSADM.CUSTOM_VIEW WHERE FIELDREQ NOT IN "
                            "('Y', 'N') OR FIELDWIDTH IS NOT NULL")
                      .toInt(),
                  0);

        Rows q = db.query("SELECT FIELDNAME, FIELDNARR, FIELDTYPE FROM SYSADM.CUSTOM_VIEW");
        while (q.next()) {
            const QString name = q.value(0).toString();
            // A name missing from headers defaults to itself, e.g. CODE expects header CODE while
            // kSetB's NCDEX_MTM expects NSE_MTM.
            EXPECT_EQ(q.value(1).toString(), set.headers.value(name, name)) << name.toStdString();
            EXPECT_EQ(q.value(2).toString(), name == "CODE" ? "CHAR" : "DOUBLE")
                << name.toStdString();
        }
    }
}

TEST_F(CustomViewTest, McxAndUseColumnsLoseTheirWidthOnlyForQvxAndTolmera) {
    const QStringList zeroed = {"MCX_DEPOSIT", "MCX_MARGIN", "MCX_MTM", "MCX_NET", "MCX_SAMEDAY",
                                "USE_DEPOSIT", "USE_MARGIN", "USE_MTM", "USE_NET"};
    const struct {
        const char* company;
        bool widthsSet;
    } cases[] = {
        {"QVX", true},
        {"QVX TRADING", true},
        {"TOLMERA CAPITAL", true},
        {"TOLM CAPITAL", false},
        {"qvx", false},
        {"XQVX", false},
        {"", false},
        {"KESTON", false},
        {"PERIVAN", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.company);
        // Exactly two width statements for the qualifying companies and none for the others; in
        // these cases only uppercase names starting with QVX or TOLMERA qualify, while TOLM, qvx
        // and XQVX do not.
        EXPECT_EQ(CustomViewWidthStatements(c.company).size(), c.widthsSet ? 2 : 0);
        rebuild(c.company);
        // All zeroed names are rows of kSetA, and the hidden MCX_SAMEDAY among them shows that the
        // update reaches hidden rows too.
        EXPECT_EQ(strings("SELECT FIELDNAME FROM SYSADM.CUSTOM_VIEW WHERE FIELDWIDTH = 0 "
                          "ORDER BY FIELDNAME"),
                  c.widthsSet ? zeroed : QStringList());
        // Every other row keeps the grid's own width.
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM SYSADM.CUSTOM_VIEW WHERE FIELDWIDTH IS NOT "
                            "NULL AND FIELDWIDTH <> 0")
                      .toInt(),
                  0);
    }
}

TEST_F(CustomViewTest, WidthUpdatesMatchTheNamePrefixCaseSensitively) {
    db.exec("DROP TABLE IF EXISTS SYSADM.CUSTOM_VIEW");
    db.exec(CustomViewCreateStatement());
    // Inserts names only, leaving every other column null, to probe the prefix match by itself:
    // case variants and names that hold the prefix later on.
    for (const char* name : {"MCX_X", "mcx_x", "Mcx_X", "USEFUL", "use_x", "XMCX", "XUSE"})
        db.exec("INSERT INTO SYSADM.CUSTOM_VIEW(FIELDNAME) VALUES(?)", {QString(name)});
    for (const Statement& s : CustomViewWidthStatements("QVX")) db.exec(s);
    // USEFUL is zeroed, so the USE prefix needs no underscore after it, while XMCX and XUSE show
    // that the match is anchored at the start.
    EXPECT_EQ(strings("SELECT FIELDNAME FROM SYSADM.CUSTOM_VIEW WHERE FIELDWIDTH = 0 ORDER BY "
                      "FIELDNAME"),
              QStringList({"MCX_X", "USEFUL"}));
}

}  // namespace
}  // namespace tv
