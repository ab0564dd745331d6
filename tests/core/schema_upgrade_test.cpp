/*
 * Tests the database upgrade run, UpdateDatabase and StartUpdate, on fresh installs and on
 * databases shaped as an older build left them. Helpers turn dictionary queries into string lists:
 * layout gives a table's columns with types and defaults, strings flattens query rows, and
 * snapshot gathers everything a run could change, so two snapshots show whether a run changed
 * anything. Expected layouts are constant lists compared whole or by slice. A ScriptedInteraction
 * records the boxes the operator would see, which the tests check against error counts and the
 * closing message.
 */
#include "schema_upgrade.h"

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "base_schema.h"
#include "database.h"
#include "db_helpers.h"
#include "interaction.h"
#include "live_rate.h"
#include "schema_tables.h"
#include "temp_install.h"

namespace tv {
namespace {

// "NAME TYPE", with " DEFAULT x" where the column has a default.
QStringList layout(Database& db, const QString& schema, const QString& table) {
    // Columns keep the order db.columns returns, which the tests use as table position. A column
    // whose default is null prints only its name and type.
    QStringList out;
    for (const ColumnInfo& c : db.columns(schema, table))
        out << c.name + ' ' + c.declaredType +
                   (c.defaultValue.isNull() ? QString() : " DEFAULT " + c.defaultValue.toString());
    return out;
}

// What the operator was shown, for failure messages.
std::string shown(const ScriptedInteraction& ui) {
    // Each recorded message becomes one line, so a failing expectation prints every box of the
    // run.
    return ui.messages().join('\n').toStdString();
}

QStringList strings(Database& db, const QString& sql) {
    // Each row's values are joined by '|', with nulls as empty text, so "|1||1|PRO|..." marks
    // empty and null cells alike. The list follows the caller's ORDER BY.
    QStringList out;
    Rows q = db.query(sql);
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < q.record().count(); ++i) row << q.value(i).toString();
        out << row.join('|');
    }
    return out;
}

// Everything a run could change: every table's layout, the indexes, packages and the rows the
// run writes.
QStringList snapshot(Database& db) {
    // Each "OWNER|NAME" line is followed by that table's layout, with owner and name split back
    // out of the line by section.
    QStringList out;
    for (const QString& t : strings(db,
                                    "SELECT OWNER || '|' || TABLE_NAME FROM DBA_TABLES "
                                    "ORDER BY OWNER, TABLE_NAME")) {
        out << t;
        out << layout(db, t.section('|', 0, 0), t.section('|', 1));
    }
    // The index and package lists catch objects the run creates. The PARAMETER, PARA and
    // CUSTOM_VIEW rows catch its seeding, copying and column-model rewrite; CUSTOM_VIEW is sorted
    // by ROWID to give a fixed order.
    out << strings(db, "SELECT OWNER, INDEX_NAME, TABLE_NAME FROM DBA_INDEXES ORDER BY 1, 2");
    out << strings(db,
                   "SELECT OWNER, OBJECT_NAME, OBJECT_TYPE FROM DBA_OBJECTS WHERE "
                   "OBJECT_TYPE LIKE 'PACKAGE%' ORDER BY 1, 2, 3");
    out << strings(db, "SELECT * FROM SYSADM.PARAMETER");
    out << strings(db, "SELECT * FROM SYSADM.PARA ORDER BY EXCHANGE");
    out << strings(db, "SELECT * FROM SYSADM.CUSTOM_VIEW ORDER BY ROWID");
    return out;
}

// A data source as an older build left it: the broker's base tables and company rows, none of
// the run's own tables or columns.
class OldDatabase {
  public:
    // The database is created empty in the temporary folder and the broker's base schema is run.
    // PARA gets MCX and NSE rows for one company but no BSE row, so the run's copy from NSE has
    // work to do.
    OldDatabase() {
        db_ = std::make_unique<Database>(dir_.path(), QMap<QString, QString>{},
                                         Database::OpenMode::Create);
        for (const QString& s : baseSchemaStatements()) db_->exec(s);
        for (const char* exchange : {"MCX", "NSE"})
            db_->exec("INSERT INTO SYSADM.PARA (EXCHANGE, COMPANY) VALUES (?, 'OLD FX')",
                      {QLatin1String(exchange)});
    }
    Database& db() { return *db_; }

  private:
    // dir_ is declared before db_, so db_ is destroyed first and the database is closed before its
    // folder is removed.
    QTemporaryDir dir_;
    std::unique_ptr<Database> db_;
};

// PARAMETER as a new installation has it: 36 columns in table order with their defaults. An
// existing table keeps its own older types, such as a NUMBER(1) REFTIME.
const QStringList kParameterLayout{"TRADEFILE VARCHAR2(150)",
                                   "TRADETIME NUMBER(3,1)",
                                   "RATEFILE VARCHAR2(100)",
                                   "RATETIME NUMBER(3,1)",
                                   "PROCODE VARCHAR2(10)",
                                   "REFTIME NUMBER(5,2)",
                                   "MEMBERID VARCHAR2(10)",
                                   "URATEFILE VARCHAR2(100)",
                                   "UTRADEFILE VARCHAR2(100)",
                                   "UMEMBERID VARCHAR2(10)",
                                   "USEENABLE VARCHAR2(1) DEFAULT 'N'",
                                   "USERIDIMP VARCHAR2(1) DEFAULT 'N'",
                                   "PCLOSDATE DATE",
                                   "NTRADEFILE VARCHAR2(100)",
                                   "NRATEFILE VARCHAR2(100)",
                                   "NCDEXENABLE VARCHAR2(10)",
                                   "EXPOMGN_CAL VARCHAR2(1) DEFAULT '1'",
                                   "MCX_DEPOSIT NUMBER(14,2)",
                                   "NCDEX_DEPOSIT NUMBER(14,2)",
                                   "NMEMBERID VARCHAR2(10)",
                                   "CTCLIDFLAG VARCHAR2(1) DEFAULT 'N'",
                                   "COMB_DEP VARCHAR2(1) DEFAULT 'N'",
                                   "MCXRATE_NEW VARCHAR2(1) DEFAULT 'N'",
                                   "GRID1_WIDTH NUMBER(5)",
                                   "PRO_CURR_LINK VARCHAR2(10)",
                                   "MCXTRADE_LOADER VARCHAR2(1) DEFAULT 'N'",
                                   "BSETRADE_LOADER VARCHAR2(1) DEFAULT 'N'",
                                   "BRATEFILE VARCHAR2(100)",
                                   "BTRADEFILE VARCHAR2(100)",
                                   "BMEMBERID VARCHAR2(10)",
                                   "BSEENABLE VARCHAR2(1) DEFAULT 'N'",
                                   "OLDEXP VARCHAR2(10)",
                                   "NEWEXP VARCHAR2(10)",
                                   "BR_RATE VARCHAR2(1) DEFAULT 'N'",
                                   "DEFAULT_GATEWAY VARCHAR2(20)",
                                   "PREFIX VARCHAR2(50)"};

// NETPOS in full: 34 columns. The run creates this table itself, so an old database that lacks it
// ends with the same layout.
const QStringList kNetposLayout{"CODE VARCHAR2(10)",
                                "INSTRUMENT_TYPE VARCHAR2(6)",
                                "SYMBOL VARCHAR2(10)",
                                "EXPIRYDATE DATE",
                                "OPTIONTYPE VARCHAR2(2)",
                                "STRIKEPRICE NUMBER(14,2)",
                                "BFQTY NUMBER(10)",
                                "PURQTY NUMBER(10)",
                                "PUR_VALUE NUMBER(14,2)",
                                "SALEQTY NUMBER(10)",
                                "SALE_VALUE NUMBER(14,2)",
                                "NET_QTY NUMBER(10)",
                                "NET_VALUE NUMBER(14,2)",
                                "CLOSE_RATE NUMBER(14,2)",
                                "MTM NUMBER(14,2)",
                                "EXCHANGE VARCHAR2(10)",
                                "DLTA NUMBER",
                                "CLIENTCODE_OLD VARCHAR2(15)",
                                "MKTLOT NUMBER(8)",
                                "TURN NUMBER",
                                "BUYTURN NUMBER",
                                "SELLTURN NUMBER",
                                "BUYTURN_STK NUMBER",
                                "SELLTURN_STK NUMBER",
                                "EXPO NUMBER(14,2)",
                                "EXPOMGN NUMBER(14,2)",
                                "LOTSIZE NUMBER(8)",
                                "MULTIPLIER NUMBER(14,9)",
                                "AVGRATE NUMBER(14,2)",
                                "ADDMARGIN NUMBER(14,2)",
                                "SAMEDAY_NETVALUE NUMBER(14,2)",
                                "SAMEDAY_PL NUMBER(14,2)",
                                "BEN_FLAG VARCHAR2(1) DEFAULT 'N'",
                                "MGN_QTY NUMBER(10)"};

// The columns the run adds to CLIENT_SUMM after the ones its CREATE makes.
const QStringList kClientSummAdded{"PER_UTILIZATION NUMBER(14,2)",
                                   "DELTA NUMBER",
                                   "NSE_CHRG NUMBER",
                                   "MCX_CHRG NUMBER",
                                   "USE_CHRG NUMBER",
                                   "USE_DEPOSIT NUMBER(14,2)",
                                   "USE_MARGIN NUMBER(14,2)",
                                   "USE_MTM NUMBER(14,2)",
                                   "USE_NET NUMBER(14,2)",
                                   "BSE_DEPOSIT NUMBER(14,2)",
                                   "BSE_MARGIN NUMBER(14,2)",
                                   "BSE_MTM NUMBER(14,2)",
                                   "BSE_NET NUMBER(14,2)",
                                   "BSE_CHRG NUMBER(14,2)"};

// A fresh TempInstall has already run the upgrade. Each table the run creates must have its column
// count, and every name SchemaTableNames lists must be in that list. CLIENT_SUMM's 30 columns are
// the 16 its CREATE makes plus the 14 the run adds, so the comparison starts at position 16. The
// SPAN table is checked from position 23 of its 27 columns.
TEST(SchemaUpgradeLayout, NewInstallationHasEveryTableInItsLayout) {
    testing::TempInstall install;
    Database& db = install.db();

    // Tables the run creates, with their column counts; all in SYSADM but the SPAN table.
    const QList<std::pair<QString, int>> created{{"SYSADM.CLIENTSUMM_PD", 9},
                                                 {"SYSADM.PARAMETER", 36},
                                                 {"SYSADM.TRNSE", 27},
                                                 {"SYSADM.LOADER_CORATE", 41},
                                                 {"SYSTEM.CUREPCAT$_PARAM_FILE", 27},
                                                 {"SYSADM.NETPOS", 34},
                                                 {"SYSADM.EXPALERT", 1},
                                                 {"SYSADM.CLIENT_SUMM", 30},
                                                 {"SYSADM.MARGINBENMST", 5},
                                                 {"SYSADM.TRCOM", 28},
                                                 {"SYSADM.TRMCX", 35},
                                                 {"SYSADM.LOADER_CORATE_NOW", 12},
                                                 {"SYSADM.TRBSE", 45},
                                                 {"SYSADM.CUSTOM_VIEW", 6},
                                                 {"SYSADM.SECUCDS", 77},
                                                 {"SYSADM.SECUBSX", 30},
                                                 {"SYSADM.SECUMCURR", 73},
                                                 {"SYSADM.SECUIDX", 12}};
    QStringList names;
    for (const auto& [name, count] : created) {
        names << name;
        EXPECT_EQ(db.columns(name.section('.', 0, 0), name.section('.', 1)).size(), count)
            << name.toStdString();
    }
    // Each table the run reports must be in the list above, so a table added to the run without a
    // count here fails.
    for (const QString& name : SchemaTableNames())
        EXPECT_TRUE(names.contains(name)) << name.toStdString();

    EXPECT_EQ(layout(db, "SYSADM", "PARAMETER"), kParameterLayout);
    EXPECT_EQ(layout(db, "SYSADM", "NETPOS"), kNetposLayout);
    EXPECT_EQ(layout(db, "SYSADM", "CLIENT_SUMM").mid(16), kClientSummAdded);
    EXPECT_EQ(layout(db, "SYSTEM", "CUREPCAT$_PARAM_FILE").mid(23),
              QStringList({"SPREADVAL NUMBER(14,6)", "DELTA NUMBER(9,6)", "STRIKEPRICE NUMBER(8,2)",
                           "CALLPUTFLAG VARCHAR2(1)"}));

    // Single columns worth a look: the staging expiries hold "DD MON YYYY", TRNSE made by the
    // run keeps its numeric CTCL id.
    struct Case {
        const char* table;
        int position;
        const char* column;
    };
    // Positions are zero-based, as QStringList::value takes them, and value gives empty text past
    // the end, so a short table fails the comparison rather than crashing.
    for (const Case& c :
         {Case{"TRNSE", 4, "EXPIRYDATE VARCHAR2(15)"}, Case{"TRNSE", 26, "CTCLID NUMBER(16)"},
          Case{"TRMCX", 4, "EXPIRYDATE VARCHAR2(15)"}, Case{"TRBSE", 6, "EXPIRYDATE DATE"},
          Case{"LOADER_CORATE", 10, "LASTTRADEDQTY NUMBER(14)"},
          Case{"TRCOM", 15, "TRADEPRICE NUMBER(9,2)"}})
        EXPECT_EQ(layout(db, "SYSADM", c.table).value(c.position), c.column) << c.table;

    // Columns added to the broker's own tables, which the run never creates.
    const QList<std::pair<QString, QString>> added{
        {"COTRNMAST", "UNIT NUMBER(16)"},
        {"COTRNMAST", "CTCLID VARCHAR2(16)"},
        {"COTRNMAST", "ORDER_TIME VARCHAR2(16)"},
        {"DLYMGN", "EXCHANGE VARCHAR2(16) DEFAULT 'NCDEX'"},
        {"DLYMGN", "TENMGN NUMBER(14,2)"},
        {"COMTMPER", "TYPE VARCHAR2(10)"},
        {"COMTMPER", "EXPIRYDATE DATE"},
        {"COBRANCHFILE", "LOGINID VARCHAR2(20)"},
        {"COBRANCHFILE", "IDNAME VARCHAR2(10)"},
        {"PARTYMST", "BSE_CHRG NUMBER(14,2)"},
        {"PARTYMST", "NSE_CHRG_OPT NUMBER(14,2)"},
        {"SYMBOLMARGIN", "SPAN_BEN NUMBER(14,2)"},
        {"LIVEMARGIN", "EXCHANGE VARCHAR2(10)"},
        {"POSITION", "EXCHANGE VARCHAR2(10)"},
        {"COCONTRACTS", "CODE NUMBER(10)"},
        {"CODAILYPRICE", "VOLTRADEDTODAY NUMBER(14,4)"}};
    // These tables come from the base schema, so only the presence of each added column is
    // checked, not its position.
    for (const auto& [table, column] : added)
        EXPECT_TRUE(layout(db, "SYSADM", table).contains(column))
            << (table + ' ' + column).toStdString();

    // Each of the three token tables gets its index, and RMSPKG must exist both as a package and
    // as a package body owned by SYSADM.
    for (const char* index : {"SECUCDS_IDX", "SECUMCURR_IDX", "SECUBSX_IDX"})
        EXPECT_TRUE(IndexExists(db, index, "SYSADM")) << index;
    EXPECT_TRUE(PackageExists(db, "RMSPKG"));
    EXPECT_TRUE(
        db.hasRow("SELECT 1 FROM DBA_OBJECTS WHERE OBJECT_NAME = 'RMSPKG' AND "
                  "OBJECT_TYPE = 'PACKAGE BODY' AND OWNER = 'SYSADM'"));
}

// A new PARAMETER table gets one seed row: empty trade file, rate file and member id, both
// intervals 1, REFTIME 2, PRO code PRO, USEENABLE N and EXPOMGN_CAL 1. PARA gains a BSE row copied
// from NSE, and all three rows carry the company name passed in.
TEST(SchemaUpgradeSeed, NewParameterTableGetsOneSeedRowAndBseCopiesNse) {
    testing::TempInstall install(true, "ACME FX");
    Database& db = install.db();
    EXPECT_EQ(strings(db,
                      "SELECT TRADEFILE, TRADETIME, RATEFILE, RATETIME, PROCODE, REFTIME, "
                      "USEENABLE, EXPOMGN_CAL, MEMBERID FROM SYSADM.PARAMETER"),
              QStringList({"|1||1|PRO|2|N|1|"}));
    EXPECT_EQ(strings(db, "SELECT EXCHANGE, COMPANY FROM SYSADM.PARA ORDER BY EXCHANGE"),
              QStringList({"BSE|ACME FX", "MCX|ACME FX", "NSE|ACME FX"}));
    // The scratch table of the copy stays behind.
    EXPECT_EQ(strings(db, "SELECT EXCHANGE FROM SYSADM.ORB"), QStringList({"BSE"}));
}

// PARAMETER is replaced by a two-column table before the run, so the run finds it present. It is
// widened by 30 columns and stays empty.
TEST(SchemaUpgradeSeed, ExistingParameterTableNeverGetsASeedRow) {
    testing::TempInstall install;
    Database& db = install.db();
    db.exec("DROP TABLE SYSADM.PARAMETER");
    db.exec("CREATE TABLE SYSADM.PARAMETER (TRADEFILE VARCHAR2(100), REFTIME NUMBER(1))");
    ScriptedInteraction ui;
    EXPECT_EQ(UpdateDatabase(db, ui, "TEST BROKING").failedSteps, 0) << shown(ui);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM SYSADM.PARAMETER").toInt(), 0);
    EXPECT_EQ(layout(db, "SYSADM", "PARAMETER").size(), 2 + 30);
}

// With no NSE row there is nothing to copy. Neither of two runs makes a BSE row, and no step
// counts as failed.
TEST(SchemaUpgradeSeed, ParaWithoutNseRowGetsNoBseRowAndNoErrorBox) {
    OldDatabase old;
    Database& db = old.db();
    db.exec("DELETE FROM SYSADM.PARA WHERE EXCHANGE = 'NSE'");
    for (int run = 1; run <= 2; ++run) {
        // A new interaction per run, so each run's boxes are checked alone.
        ScriptedInteraction ui;
        EXPECT_EQ(UpdateDatabase(db, ui, "OLD FX").failedSteps, 0) << shown(ui);
        EXPECT_EQ(strings(db, "SELECT EXCHANGE FROM SYSADM.PARA"), QStringList({"MCX"}));
    }
}

TEST(SchemaUpgradeRerun, SecondRunChangesNothingAndShowsNoErrorBox) {
    testing::TempInstall install;
    Database& db = install.db();
    const QStringList before = snapshot(db);

    ScriptedInteraction ui;
    // Unlike UpdateDatabase in the other tests, StartUpdate is checked for the boxes it shows and
    // the busy state it leaves. The only box is the plain completion message, and the snapshot
    // must match the one taken before.
    StartUpdate(db, ui, "TEST BROKING");
    EXPECT_EQ(ui.messages(), QStringList({"MESSAGE\tMessage\tUpdation Completed..."}));
    EXPECT_FALSE(ui.busy());
    EXPECT_EQ(snapshot(db), before);
}

// PARAMETER here has seven columns and one row, and CLIENT_SUMM has an extra TURNOVER column.
// After the run, existing rows keep their values, including REFTIME 5 in its old NUMBER(1) column.
// Added columns are filled from their defaults (N, 1, or null for PREFIX), and a DLYMGN row
// without EXCHANGE gets NCDEX.
TEST(SchemaUpgradeOldDatabase, MissingColumnsAreAddedWithTheirDefaultsInExistingRows) {
    OldDatabase old;
    Database& db = old.db();
    db.exec(
        "CREATE TABLE SYSADM.PARAMETER (TRADEFILE VARCHAR2(100), TRADETIME NUMBER(3,1), "
        "RATEFILE VARCHAR2(100), RATETIME NUMBER(3,1), PROCODE VARCHAR2(10), "
        "REFTIME NUMBER(1), MEMBERID VARCHAR2(10))");
    db.exec(
        "INSERT INTO SYSADM.PARAMETER VALUES ('/data/nse.txt', 1, '/data/rate.txt', 1, "
        "'OWN', 5, '12345')");
    // A summary table an older build made, with a column start-up added since.
    db.exec(CreateTableStatement("CLIENT_SUMM"));
    db.exec("ALTER TABLE SYSADM.CLIENT_SUMM ADD TURNOVER NUMBER");
    db.exec("INSERT INTO SYSADM.CLIENT_SUMM (CODE, TURNOVER) VALUES ('C1', 10)");
    db.exec("INSERT INTO SYSADM.DLYMGN (SYMBOL, INITMARGIN) VALUES ('USDINR', 2.5)");

    ScriptedInteraction ui;
    const UpgradeOutcome outcome = UpdateDatabase(db, ui, "OLD FX");
    EXPECT_EQ(outcome.failedSteps, 0) << shown(ui);
    // For this old database the run takes 139 steps, so adding or removing a step changes this
    // number.
    EXPECT_EQ(outcome.steps, 139);
    // The indexes the refresh joins by and the imports look their lines up by, made once: a
    // second run finds them by name.
    EXPECT_EQ(strings(db,
                      "SELECT INDEX_NAME FROM DBA_INDEXES WHERE INDEX_NAME IN "
                      "('PARTYMST_CODE_IDX', 'NETPOS_SYMBOL_IDX', 'COCONTRACTS_NAME_IDX', "
                      "'CODAILYPRICE_NAME_IDX') ORDER BY 1"),
              QStringList({"COCONTRACTS_NAME_IDX", "CODAILYPRICE_NAME_IDX", "NETPOS_SYMBOL_IDX",
                           "PARTYMST_CODE_IDX"}));
    // The same interaction is reused, so on failure shown(ui) prints the boxes of both runs.
    EXPECT_EQ(UpdateDatabase(db, ui, "OLD FX").failedSteps, 0) << shown(ui);

    EXPECT_EQ(strings(db,
                      "SELECT TRADEFILE, PROCODE, REFTIME, MEMBERID, USEENABLE, USERIDIMP, "
                      "EXPOMGN_CAL, CTCLIDFLAG, BSEENABLE, BR_RATE, PREFIX "
                      "FROM SYSADM.PARAMETER"),
              QStringList({"/data/nse.txt|OWN|5|12345|N|N|1|N|N|N|"}));
    EXPECT_EQ(strings(db, "SELECT SYMBOL, EXCHANGE FROM SYSADM.DLYMGN"),
              QStringList({"USDINR|NCDEX"}));
    // Added columns follow whatever the table had, in step order.
    const QStringList summ = layout(db, "SYSADM", "CLIENT_SUMM");
    // TURNOVER sits at position 16, right after the CREATE's columns, so the run's additions start
    // at 17 and its stored 10 survives.
    EXPECT_EQ(summ.value(16), "TURNOVER NUMBER");
    EXPECT_EQ(summ.mid(17), kClientSummAdded);
    EXPECT_EQ(db.scalar("SELECT TURNOVER FROM SYSADM.CLIENT_SUMM WHERE CODE = 'C1'").toInt(), 10);
    // The run's own tables are made in full.
    EXPECT_EQ(layout(db, "SYSADM", "NETPOS"), kNetposLayout);
}

// Each probe has its own scope. The column probe for COMTMPER counts TYPE in SYSTEM.COMTMPER, so
// SYSADM.COMTMPER gets no TYPE but does get EXCHANGE. The table probe for TRCOM ignores
// SYSTEM.TRCOM, so SYSADM.TRCOM is created with 28 columns. SECUCDS, already indexed on SYMBC,
// gets no SECUCDS_IDX while SECUMCURR does, and the one-column SPAN table is left as it is.
TEST(SchemaUpgradeOldDatabase, ProbesLookWhereTheDictionaryRulesSay) {
    OldDatabase old;
    Database& db = old.db();
    // A same-named table of another schema: the column probe counts it, the table probe not.
    db.exec("CREATE TABLE SYSTEM.COMTMPER (TYPE VARCHAR2(10))");
    db.exec("CREATE TABLE SYSTEM.TRCOM (X NUMBER)");
    // A token table indexed on another column counts as indexed.
    db.exec(CreateTokenTableStatement("SECUCDS"));
    db.exec("CREATE INDEX SYSADM.SECUCDS_SYM ON SYSADM.SECUCDS(SYMBC)");
    // The SPAN table counts as present by any column of it in SYSTEM.
    db.exec("CREATE TABLE SYSTEM.CUREPCAT$_PARAM_FILE (EXCHANGE VARCHAR2(6))");

    ScriptedInteraction ui;
    EXPECT_EQ(UpdateDatabase(db, ui, "OLD FX").failedSteps, 0) << shown(ui);
    const QStringList comtmper = layout(db, "SYSADM", "COMTMPER");
    EXPECT_FALSE(comtmper.contains("TYPE VARCHAR2(10)"));
    EXPECT_TRUE(comtmper.contains("EXCHANGE VARCHAR2(10)"));
    EXPECT_EQ(layout(db, "SYSADM", "TRCOM").size(), 28);
    EXPECT_FALSE(IndexExists(db, "SECUCDS_IDX", "SYSADM"));
    EXPECT_TRUE(IndexExists(db, "SECUMCURR_IDX", "SYSADM"));
    EXPECT_EQ(layout(db, "SYSTEM", "CUREPCAT$_PARAM_FILE").size(), 1);
}

// A failing statement shows one error box and the run goes on; the closing message counts the
// steps that failed.
TEST(SchemaUpgradeFailure, FailingStepsAreShownAndPassedOver) {
    // Each case drops a table the run alters but never creates, then counts error boxes and failed
    // steps. CUSTOM_VIEW is emptied and RMSPKG dropped beforehand, so finding 22 rows, the package
    // and PARAMETER.PREFIX afterwards shows that steps after the failures still ran.
    struct Case {
        const char* missing;  // a table the run alters but never creates
        int boxes;
        int failedSteps;
    };
    for (const Case& c : {
             Case{"COMTMPER", 3, 3},   // steps 8, 36, 37
             Case{"COTRNMAST", 6, 6},  // steps 9, 19, 20, 85, 86, 92
             // Step 117: the probe fails, so the copy is tried anyway and each of its
             // statements fails on its own.
             Case{"PARA", 4, 1},
         }) {
        SCOPED_TRACE(c.missing);
        // Each case starts from a fresh install, so the table dropped in one case is present again
        // in the next.
        testing::TempInstall install;
        Database& db = install.db();
        db.exec(QStringLiteral("DROP TABLE SYSADM.%1").arg(QLatin1String(c.missing)));
        db.exec("DELETE FROM SYSADM.CUSTOM_VIEW");
        db.exec("DROP PACKAGE SYSADM.RMSPKG");

        ScriptedInteraction ui;
        StartUpdate(db, ui, "TEST BROKING");
        const QStringList messages = ui.messages();
        // One message beyond the error boxes, the closing box, and every message before it must be
        // an error box.
        ASSERT_EQ(messages.size(), c.boxes + 1) << messages.join('\n').toStdString();
        for (int i = 0; i < c.boxes; ++i)
            EXPECT_TRUE(messages[i].startsWith("MESSAGE\tError\t")) << messages[i].toStdString();
        EXPECT_EQ(messages.last(),
                  QStringLiteral("MESSAGE\tMessage\tUpdation Completed with errors: %1 step(s) "
                                 "failed.")
                      .arg(c.failedSteps));
        EXPECT_FALSE(ui.busy());
        // Later steps still ran.
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM SYSADM.CUSTOM_VIEW").toInt(), 22);
        EXPECT_TRUE(PackageExists(db, "RMSPKG"));
        EXPECT_TRUE(ColumnExists(db, "PARAMETER", "PREFIX"));
    }
}

// CUSTOM_VIEW is rebuilt on every run from the company name. For the first name, the deleted CODE
// row comes back at index 0, the added OPERATORS row is gone, and there are 22 rows, 9 of them
// with width 0. The second name gets a different model of 14 rows.
TEST(SchemaUpgradeColumnModel, EveryRunReplacesTheColumnModelForTheFirm) {
    testing::TempInstall install;
    Database& db = install.db();
    db.exec("DELETE FROM SYSADM.CUSTOM_VIEW WHERE FIELDNAME = 'CODE'");
    db.exec("INSERT INTO SYSADM.CUSTOM_VIEW (FIELDINDEX, FIELDNAME) VALUES (30, 'OPERATORS')");

    ScriptedInteraction ui;
    EXPECT_EQ(UpdateDatabase(db, ui, "QVX FOREX").failedSteps, 0);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM SYSADM.CUSTOM_VIEW").toInt(), 22);
    EXPECT_FALSE(db.hasRow("SELECT 1 FROM SYSADM.CUSTOM_VIEW WHERE FIELDNAME = 'OPERATORS'"));
    EXPECT_EQ(db.scalar("SELECT FIELDINDEX FROM SYSADM.CUSTOM_VIEW WHERE FIELDNAME = 'CODE'"), 0);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM SYSADM.CUSTOM_VIEW WHERE FIELDWIDTH = 0").toInt(), 9);

    EXPECT_EQ(UpdateDatabase(db, ui, "KESTON CAPITAL").failedSteps, 0);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM SYSADM.CUSTOM_VIEW").toInt(), 14);
    // No row has a width set for the second company, unlike the zero widths given to the first.
    EXPECT_FALSE(db.hasRow("SELECT 1 FROM SYSADM.CUSTOM_VIEW WHERE FIELDWIDTH IS NOT NULL"));
}

}  // namespace
}  // namespace tv
