#include "ncdex_trade_import.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSqlRecord>
#include <QTemporaryDir>

#include "database.h"
#include "interaction.h"
#include "temp_install.h"
#include "trade_import_test_rows.h"

namespace tv {
namespace {

// One line of the one-sided NCDEX layout.
struct NcdexTrade {
    QString tradeNo = "501";
    QString flag = "2";  // "1" makes the quantity negative
    QString qty = "7";
    QString price = "12000";
    QString client = "CL1";
    QString user = "U1";
    QString time = "10:00:01";
    QString orderNo = "800";
    QString date = "05 MAR 2009";

    QString line() const {
        QStringList f(26, QStringLiteral("x"));
        f[0] = tradeNo;
        f[1] = "11";
        f[3] = "FUTCOM";
        f[4] = "GOLD";
        f[5] = "05DEC2008";
        f[12] = user;
        f[13] = "0";
        f[14] = flag;
        f[15] = qty;
        f[16] = price;
        f[18] = client;
        f[23] = date + " " + time;
        f[25] = orderNo;
        return f.join(',');
    }
};

// One line of the two-sided layout.
QStringList twoSided(const QString& date = "05-MAR-2009") {
    QStringList f(36, QStringLiteral("x"));
    f[0] = "NCDEXTRD00777";
    f[1] = date;
    f[4] = "FUTCOM";
    f[5] = "GOLD";
    f[6] = "05-DEC-2008";
    f[7] = "0";
    f[8] = "FF";
    f[12] = "12500.5";
    f[13] = "05/03/2009 11:22:33";
    f[14] = "25";
    f[16] = "BB";
    f[19] = "SB";
    f[30] = "UB";
    f[31] = "US";
    f[32] = "11";
    f[33] = "22";
    f[34] = "CB";
    f[35] = "CS";
    return f;
}

class NcdexTradeImportTest : public ::testing::Test {
  protected:
    NcdexTradeImportTest() {
        in.tradeDate = "05-03-2009";
        in.exchangeCode = "NCX";
        in.proCode = "PRO1";
        db().exec(
            "insert into sysadm.cocontracts(contname,comultiplier,exchange) "
            "values('FUTCOMGOLD05DEC2008',10,'MCX')");
    }
    void writeFile(const QStringList& lines) {
        in.filePath = dir.filePath("ncdex.txt");
        QFile f(in.filePath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write((lines.join("\n") + "\n").toLatin1());
    }
    TradeImportResult run() { return ncdexdirectimport(db(), ui, in, state, {}); }
    QStringList rows(const QString& sql) { return testing::TradeRows(db(), sql); }
    int count(const QString& table) { return testing::RowCount(db(), table); }
    Database& db() { return install.db(); }

    testing::TempInstall install;
    QTemporaryDir dir;
    ScriptedInteraction ui;
    OnlineImportInputs in;
    OnlineImportState state;
};

TEST_F(NcdexTradeImportTest, SignsMirrorsAndMultiplier) {
    NcdexTrade sale, buy;
    sale.flag = "1";
    buy.tradeNo = "502";
    writeFile({sale.line(), buy.line()});
    const TradeImportResult r = run();
    EXPECT_EQ(r.imported, 2);
    EXPECT_EQ(ui.messages(), QStringList{"MESSAGE\tInformation\tTrade Imported Successfully"});
    EXPECT_EQ(rows("select tradeno,clientcode,orgclientid,trn_qty,exchange,multiplier,"
                   "securityname,trade_date,expirydate,branchid,tradestatus,trade_time,netprice "
                   "from sysadm.cotrnmast order by trn_slno"),
              (QStringList{"501|CL1|CL1|-7|NCDEX|10|FUTCOMGOLD05DEC2008|2009-03-05|2008-12-05|1|"
                           "11|10:00:01|12000",
                           "502|CL1|CL1|7|NCDEX|10|FUTCOMGOLD05DEC2008|2009-03-05|2008-12-05|1|"
                           "11|10:00:01|12000",
                           "501|NCX|CL1|7|NCDEX|10|FUTCOMGOLD05DEC2008|2009-03-05|2008-12-05|1|"
                           "11|10:00:01|12000",
                           "502|NCX|CL1|-7|NCDEX|10|FUTCOMGOLD05DEC2008|2009-03-05|2008-12-05|1|"
                           "11|10:00:01|12000"}));
    EXPECT_EQ(rows("select brokflag,imp_flag from sysadm.ncdex05032009"),
              (QStringList{"NN|Y", "NN|Y"}));
}

TEST_F(NcdexTradeImportTest, ClientAndProCodesComeFromTheMapsInOrder) {
    db().exec(
        "insert into sysadm.cobranchfile(exchange,branchcode,clientid,proclient) values "
        "('NCDEX','UMAP','MAPPED','MAPPRO'),('NCDEX','UNOPRO','MAPPED2',NULL),"
        "('MCX','UOTHER','WRONG','WRONG')");
    // An unmapped client trade is looked up by its client as the file writes it, "C".
    db().exec("insert into sysadm.partymst(par_code) values('C')");
    db().exec(
        "insert into sysadm.partymst_fixes(party_cd,shortcode,exchange) values "
        "('SHORTCL','C','NCDEX'),('WRONG','C','MCX')");
    const struct {
        const char* user;
        const char* client;
        const char* actual;  // client code with the basis "Actual"
        const char* shortBasis;
    } cases[] = {
        {"UMAP", "C", "MAPPED", "MAPPED"},
        {"UNOPRO", "P", "", ""},  // a mapped terminal's pro code, even when it is empty
        {"UMAP", "P", "MAPPRO", "MAPPRO"},
        {"UOTHER", "P", "PRO1", "PRO1"},
        {"UOTHER", "C", "C", "SHORTCL"},
        {"XYZ", "OWN", "OWN", "OWN"},
    };
    for (bool actual : {true, false}) {
        in.actualBasis = actual;
        in.tradeDate = actual ? "05-03-2009" : "06-03-2009";
        QStringList lines;
        int n = 0;
        for (const auto& c : cases) {
            NcdexTrade t;
            t.tradeNo = QString::number(++n);
            t.user = c.user;
            t.client = c.client;
            t.date = actual ? "05 MAR 2009" : "06 MAR 2009";
            lines << t.line();
        }
        writeFile(lines);
        run();
        QStringList expected;
        for (const auto& c : cases) expected << (actual ? c.actual : c.shortBasis);
        const QString table = actual ? "ncdex05032009" : "ncdex06032009";
        EXPECT_EQ(rows("select clientcode from sysadm." + table + " order by tradeno"), expected)
            << (actual ? "Actual" : "Short");
    }
}

TEST_F(NcdexTradeImportTest, ListedUsersRerunsAndAnUnmatchedClient) {
    db().exec(
        "insert into sysadm.partymst_fixes(party_cd,shortcode,exchange) values "
        "('SHORTCL','S1','NCDEX')");
    NcdexTrade a, b;
    a.client = "C";
    a.user = "U9";
    b.tradeNo = "502";
    b.user = "U2";
    writeFile({a.line(), b.line()});
    db().exec(
        "insert into sysadm.cobranchfile(exchange,branchcode,recordtype) values "
        "('NCDEX','U9','A')");
    TradeImportResult r = run();
    EXPECT_EQ(r.imported, 1);
    EXPECT_EQ(r.rejected, 0);
    r = run();
    EXPECT_EQ(r.imported, 0);
    EXPECT_EQ(r.rejected, 1);
    db().exec("delete from sysadm.cobranchfile");
    r = run();
    EXPECT_EQ(r.imported, 1);
    EXPECT_EQ(r.rejected, 1);
    EXPECT_EQ(count("cotrnmast"), 4);
    EXPECT_EQ(rows("select tradeno,clientcode from sysadm.ncdex05032009 order by tradeno"),
              (QStringList{"501|", "502|CL1"}));
}

TEST_F(NcdexTradeImportTest, ARefusedFileStoresNothing) {
    NcdexTrade good, bad, twin, otherDay;
    bad.tradeNo = "502";
    bad.price = "12,000";  // a comma too many: the fields shift
    writeFile({good.line(), bad.line()});
    EXPECT_THROW(run(), TradeFileError);
    EXPECT_FALSE(db().hasRow("select 1 from dba_tables where table_name='NCDEX05032009'"));
    EXPECT_EQ(count("cotrnmast"), 0);
    // Two lines that agree in trade number, order number, time and quantity are one trade.
    writeFile({good.line(), twin.line()});
    TradeImportResult r = run();
    EXPECT_EQ(r.imported, 1);
    EXPECT_EQ(r.rejected, 1);
    otherDay.date = "04 MAR 2009";
    writeFile({otherDay.line()});
    ui.takeEvents();
    EXPECT_FALSE(run().ran);
    EXPECT_EQ(ui.messages(),
              QStringList{"MESSAGE\tMessage\tFile Doesn't belong to given date: " + in.filePath});
    EXPECT_EQ(count("cotrnmast"), 2);
}

TEST_F(NcdexTradeImportTest, BuyAndSaleSidesOfATwoSidedLine) {
    state.lineFields = twoSided();
    ncdex_buy(db(), state, "BUYER", {});
    ncdex_sale(db(), state, "SELLER", {});
    EXPECT_EQ(state.importedCount, 2);
    EXPECT_EQ(rows("select tradeno,trade_date,instrument_type,symbol,expirydate,strikeprice,"
                   "optiontype,tradeprice,trade_time,trn_qty,branchid,userid,orderno,orgclientid,"
                   "clientcode,securityname,exchange,netprice,booktype,trn_slno from "
                   "sysadm.cotrnmast order by trn_qty desc"),
              (QStringList{"777|2009-03-05|FUTCOM|GOLD|2008-12-05|0|FF|12500.5|11:22:33|25|BB|UB|"
                           "11|CB|BUYER|FUTCOMGOLD05DEC2008|NCDEX|12500.5|RL|",
                           "777|2009-03-05|FUTCOM|GOLD|2008-12-05|0|FF|12500.5|11:22:33|-25|SB|US|"
                           "22|CS|SELLER|FUTCOMGOLD05DEC2008|NCDEX|12500.5|RL|"}));
    state.lineFields = twoSided().mid(0, 30);
    EXPECT_THROW(ncdex_buy(db(), state, "BUYER", {}), TradeFileError);
    EXPECT_EQ(count("cotrnmast"), 2);
}

TEST_F(NcdexTradeImportTest, TheTwoSidedReadChecksTheDateOnlyWithoutListedUsersAndWritesNothing) {
    writeFile({twoSided("04-MAR-2009").join(','), twoSided().join(',')});
    EXPECT_FALSE(NCDEXImport(db(), ui, in, state));
    db().exec(
        "insert into sysadm.cobranchfile(exchange,branchcode,recordtype) values "
        "('NCDEX','UB','A')");
    EXPECT_TRUE(NCDEXImport(db(), ui, in, state));
    EXPECT_EQ(ui.messages(),
              (QStringList{"MESSAGE\tMessage\tFile Doesn't belong to given date: " + in.filePath,
                           "MESSAGE\tMessage\tNo trades were imported from " + in.filePath + "."}));
    EXPECT_EQ(state.importedCount, 0);
    EXPECT_EQ(count("cotrnmast"), 0);
}

}  // namespace
}  // namespace tv
