#include "security_master_import.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>

#include "drive_run.h"
#include "interaction.h"
#include "layout_walk.h"
#include "live_rate.h"
#include "padded_field.h"
#include "temp_install.h"

namespace tv {
namespace {

using Load = int (*)(Database&, Interaction&, const ContractImportJob&);

// A line of the NSE broadcast file: 54 "|"-separated fields, the read ones filled.
QString nseLine(const QString& token, const QString& instrument, const QString& expiry,
                const QString& strike, const QString& optionType,
                const QString& name = "usdinr contract") {
    QStringList f(54, "z");
    f[0] = token;
    f[1] = "7";
    f[2] = instrument;
    f[3] = "usdinr";
    f[4] = "xx";
    f[6] = expiry;
    f[7] = strike;
    f[8] = optionType;
    f[32] = "25";
    f[50] = "1";
    f[53] = name;
    return f.join('|');
}

// A line of the MCX-SX product master: 59 fields; `set` fills positions (counted from 1).
QString mcxLine(const QList<std::pair<int, QString>>& set) {
    QStringList f(59, "");
    for (int i = 0; i < 59; ++i) f[i] = QString::number(i + 1);
    const QList<std::pair<int, QString>> base = {{1, "FUTCUR"},
                                                 {2, "FC"},
                                                 {3, "5001"},
                                                 {4, "9"},
                                                 {5, "USDINR"},
                                                 {6, "USD"},
                                                 {7, "CURRENCY"},
                                                 {8, "XX"},
                                                 {9, "0"},
                                                 {10, "27-NOV-2012"},
                                                 {11, "55.25"},
                                                 {12, "US DOLLAR"},
                                                 {13, "1000"},
                                                 {14, "RS"},
                                                 {19, "1"},
                                                 {20, "0.0025"},
                                                 {21, "201211"},
                                                 {22, "201212"},
                                                 {23, "01-NOV-2012"},
                                                 {24, "27-NOV-2012"},
                                                 {29, "29-NOV-2012"},
                                                 {45, "N"},
                                                 {46, "none"},
                                                 {55, "INR"},
                                                 {56, "F3"},
                                                 {59, "NOV2012"}};
    for (const auto& [position, value] : base) f[position - 1] = value;
    for (const auto& [position, value] : set) f[position - 1] = value;
    return f.join(',');
}

// A line of the BSE broadcast file: 54 fields.
QString bseLine(const QString& token, const QString& instrument, const QString& strike,
                const QString& optionType, const QString& lotMulti = "1000") {
    QStringList f(54, "q");
    f[0] = token;
    f[2] = instrument;
    f[3] = "USDINR";
    f[6] = "26-DEC-2012";
    f[7] = strike;
    f[8] = optionType;
    f[51] = lotMulti;
    f[53] = "BSE scrip";
    return f.join(',');
}

class SecurityMasterTest : public ::testing::Test {
  protected:
    QString writeFile(const QString& name, const QStringList& lines, const QString& eol = "\n") {
        const QString path = QDir(files.path()).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (const QString& line : lines) f.write((line + eol).toLatin1());
        return path;
    }

    ContractImportJob job(const QString& file) {
        ContractImportJob j;
        j.businessDate = "01-06-2012";
        j.file = file;
        j.beforeWrite = [this] { ++purges; };
        j.showCount = [this](int n) { shown << n; };
        return j;
    }

    // The rows of a query, each as its values joined by '|', NULL as "-".
    QStringList rows(const QString& sql) {
        QStringList out;
        Rows q = install.db().query(sql);
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << (q.value(i).isNull() ? QString("-") : q.value(i).toString());
            out << cells.join('|');
        }
        return out;
    }

    // Every row of a table, every column, by token: what a load must keep when it fails.
    QStringList table(const QString& name) {
        return rows("SELECT * FROM SYSADM." + name + " ORDER BY TOKEN");
    }

    testing::TempInstall install;
    QTemporaryDir files;
    ScriptedInteraction ui;
    int purges = 0;
    QList<int> shown;
};

const QString kNseDone = "MESSAGE\tMessage\tFile Successfully Updated";
const QString kImported = "MESSAGE\tTERAVOLK\tFile Successfully Imported";

TEST_F(SecurityMasterTest, NseLoadsFuturesAndOptionsAndCountsEveryLine) {
    const QString file =
        writeFile("cd_contract.txt",
                  {
                      "NEATCD|header",
                      // A future: strike 0 and "FX", whatever the file holds.
                      nseLine("101", "FUTCUR", "0", "825000000", "XX"),
                      nseLine("102", "OPTCUR", "86399", "825000000", "XX"),
                      nseLine("103", "OPTCUR", "86400", "7725000000", "ce"),
                      // Only "OPT" and "FUT" in capitals are loaded; the others are counted.
                      nseLine("104", "fut", "0", "0", "XX"),
                      nseLine("105", "INDEX", "0", "0", "XX"),
                      "106|7|IRF",
                      // Whatever else the third field holds, the line is another's: an empty
                      // or blank type, a number, a line of no more than the three fields.
                      "108|7|",
                      nseLine("109", " ", "0", "0", "XX"),
                      "110|7|26000|x",
                      // Blanks round a number are passed over; a future's strike is not read;
                      // 1230768000 seconds is 1 January 2019.
                      nseLine(" 107 ", "FUTIRF", "1230768000.4", "x", "pe", "Name"),
                  },
                  "\r\n");
    EXPECT_EQ(NSE_SECUCDS_IMPORT(install.db(), ui, job(file)), 10);
    EXPECT_EQ(ui.takeEvents(), QStringList{kNseDone});
    EXPECT_EQ(shown, (QList<int>{0, 10}));
    EXPECT_EQ(purges, 1);
    EXPECT_EQ(rows("SELECT TOKEN, ASSTOKEN, INSTRUMENT, SYMBC, SERIES, EXPDATE, STRIKE, CALLPUT, "
                   "TICKSIZE, NAME, LOT, RATE FROM SYSADM.SECUCDS ORDER BY TOKEN"),
              (QStringList{
                  "101|7|FUTCUR|USDINR|XX|1980-01-01|0|FX|25|USDINR CONTRACT|1|-",
                  "102|7|OPTCUR|USDINR|XX|1980-01-01|82.5|XX|25|USDINR CONTRACT|1|-",
                  "103|7|OPTCUR|USDINR|XX|1980-01-02|772.5|CE|25|USDINR CONTRACT|1|-",
                  "107|7|FUTIRF|USDINR|XX|2019-01-01|0|FX|25|NAME|1|-",
              }));
}

// However the lines end, the header is one line and each contract another: a file of CR-ended
// lines never reads as a header alone that empties the table.
TEST_F(SecurityMasterTest, LinesEndAtCrLfLfOrCr) {
    const QString header = "NEATCD|header";
    const QString first = nseLine("101", "FUTCUR", "0", "0", "XX");
    const QString second = nseLine("102", "OPTCUR", "0", "825000000", "CE");
    const struct {
        const char* name;
        QStringList lines;
        QString eol;
    } cases[] = {
        {"CR alone", {header, first, second}, "\r"},
        {"CR LF", {header, first, second}, "\r\n"},
        {"LF", {header, first, second}, "\n"},
        {"mixed, last line without an end", {header + "\r" + first + "\n" + second}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NSE_SECUCDS_IMPORT(install.db(), ui, job(writeFile("cd.txt", c.lines, c.eol))), 2)
            << c.name;
        EXPECT_EQ(ui.takeEvents(), QStringList{kNseDone}) << c.name;
        EXPECT_EQ(rows("SELECT TOKEN, STRIKE, CALLPUT FROM SYSADM.SECUCDS ORDER BY TOKEN"),
                  (QStringList{"101|0|FX", "102|82.5|CE"}))
            << c.name;
    }
}

// A file that gives no row would only empty the table (and wipe its live rates): it is refused,
// and the window's expiry purge does not run either.
TEST_F(SecurityMasterTest, AFileWithoutAContractIsRefusedAndKeepsTheTable) {
    install.db().exec("INSERT INTO SYSADM.SECUCDS (TOKEN, SYMBC) VALUES (1, 'OLD')");
    install.db().exec("INSERT INTO SYSADM.SECUMCURR (TOKEN, SYMBH) VALUES (1, 'OLD')");
    install.db().exec("INSERT INTO SYSADM.SECUBSX (TOKEN, ASSETCODE) VALUES (1, 'OLD')");
    const QStringList before = table("SECUCDS") + table("SECUMCURR") + table("SECUBSX");
    const struct {
        const char* name;
        Load load;
        QStringList lines;
        QString fault;  // after the file's name
    } cases[] = {
        {"NSE header alone",
         &NSE_SECUCDS_IMPORT,
         {"NEATCD|header"},
         " holds no contract to load: no line after the header has an instrument type "
         "beginning with OPT or FUT."},
        {"NSE lines of other instruments",
         &NSE_SECUCDS_IMPORT,
         {"h", nseLine("1", "INDEX", "0", "0", "XX"), "2|7|fut"},
         " holds no contract to load: no line after the header"},
        {"MCX empty", &MCX_SECUMCURR_IMPORT, {}, " holds no contract to load: the file is empty."},
        // Blank lines at the file's end are passed over.
        {"MCX blank lines",
         &MCX_SECUMCURR_IMPORT,
         {"", " "},
         " holds no contract to load: the file is empty."},
        {"BSE header alone",
         &BSE_SECUBSX_Import,
         {"Token,header"},
         " holds no contract to load: there is no line after the header."},
        {"BSE header and a blank line",
         &BSE_SECUBSX_Import,
         {"h", ""},
         " holds no contract to load: there is no line after the header."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeFile("empty.txt", c.lines);
        EXPECT_EQ(c.load(install.db(), ui, job(path)), 0);
        const QStringList events = ui.takeEvents();
        ASSERT_EQ(events.size(), 1);
        // The file's own refusals begin with its name, a line's with the name and the line.
        const QString named = c.fault.startsWith(" line") ? path : "File " + path;
        EXPECT_TRUE(events[0].startsWith("MESSAGE\tError\t" + named + c.fault))
            << events[0].toStdString();
        EXPECT_TRUE(events[0].endsWith(" is unchanged.")) << events[0].toStdString();
        EXPECT_EQ(table("SECUCDS") + table("SECUMCURR") + table("SECUBSX"), before);
    }
    EXPECT_EQ(purges, 0);
}

TEST_F(SecurityMasterTest, McxLoadsEveryLineTrimmedWithItsDates) {
    const QString file = writeFile("MCX-SX_ProductMaster.csv",
                                   {
                                       // The first line is a contract like the others.
                                       mcxLine({{5, " USDINR  "}, {12, " US DOLLAR "}, {46, "  "}}),
                                       mcxLine({{1, "OPTCUR"},
                                                {3, "5002"},
                                                {8, "CE"},
                                                {9, " 55.5 "},
                                                {10, " 27-nov-2012"},
                                                {23, ""},
                                                {29, "  "}}),
                                   },
                                   "\r\n");
    EXPECT_EQ(MCX_SECUMCURR_IMPORT(install.db(), ui, job(file)), 2);
    EXPECT_EQ(ui.takeEvents(), QStringList{kImported});
    EXPECT_EQ(shown, (QList<int>{0, 2}));
    EXPECT_EQ(rows("SELECT INSTRUMENT, INSTID, TOKEN, ASSTOKEN, SYMBH, ASSSYMBMH, COMGROUP, "
                   "CALLPUT, STRIKE, EXPDATE, BASEPRICE, DESCRIPTION, UNIT, METRIC FROM "
                   "SYSADM.SECUMCURR ORDER BY TOKEN"),
              (QStringList{
                  "FUTCUR|FC|5001|9|USDINR|USD|CURRENCY|XX|0|2012-11-27|55.25|US DOLLAR|1000|RS",
                  "OPTCUR|FC|5002|9|USDINR|USD|CURRENCY|CE|55.5|2012-11-27|55.25|US DOLLAR|1000|RS",
              }));
    EXPECT_EQ(rows("SELECT LOT, TICK, NEARMON, FARMON, STARTDATE, ENDDATE, EXPROCDATE, DELETED, "
                   "REMARKS, CURCODE, FILLER3, CONTMONTH, AUCTUIDBUY, RATE FROM SYSADM.SECUMCURR "
                   "ORDER BY TOKEN"),
              (QStringList{
                  "1|0.0025|201211|201212|01-NOV-2012|27-NOV-2012|29-NOV-2012|N|-|INR|F3|"
                  "NOV2012|-|-",
                  "1|0.0025|201211|201212|-|27-NOV-2012|-|N|none|INR|F3|NOV2012|-|-",
              }));
}

TEST_F(SecurityMasterTest, BseLoadsEveryLineAfterTheHeaderWithLotSizeOne) {
    const QString file = writeFile(
        "BFX_CODDMMYY.csv",
        {
            "Token,header",
            bseLine("301", "FUTCUR", "825000000", "xx", "1000"),
            bseLine("302", "OPTCUR", "825000000", "ce", " 5 "),
            // The type read as every key is, without its blanks: a future, whose strike and
            // option type are not read.
            bseLine("303", " FUTCUR ", "7725000000", "pe", "1"),
        });
    EXPECT_EQ(BSE_SECUBSX_Import(install.db(), ui, job(file)), 3);
    EXPECT_EQ(ui.takeEvents(), QStringList{kImported});
    EXPECT_EQ(shown, (QList<int>{0, 3}));
    EXPECT_EQ(rows("SELECT TOKEN, INSTRUMENT, ASSETCODE, EXPDATE, STRIKE, CALLPUT, LOTSIZE, "
                   "LOTMULTI, SCRIP, PORDUCT, RATE FROM SYSADM.SECUBSX ORDER BY TOKEN"),
              (QStringList{
                  "301|FUTCUR|USDINR|2012-12-26|0|FX|1|1000|BSE scrip|-|-",
                  "302|OPTCUR|USDINR|2012-12-26|82.5|CE|1|5|BSE scrip|-|-",
                  "303|FUTCUR|USDINR|2012-12-26|0|FX|1|1|BSE scrip|-|-",
              }));
}

TEST_F(SecurityMasterTest, NoFileNamedTouchesNothing) {
    install.db().exec("INSERT INTO SYSADM.SECUBSX (TOKEN) VALUES (1)");
    for (Load load : {&NSE_SECUCDS_IMPORT, &MCX_SECUMCURR_IMPORT, &BSE_SECUBSX_Import})
        EXPECT_EQ(load(install.db(), ui, job("")), 0);
    EXPECT_EQ(ui.takeEvents(), QStringList(3, "MESSAGE\tInformation\tSpecify the file to import."));
    EXPECT_EQ(purges, 0);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(table("SECUBSX").size(), 1);
}

TEST_F(SecurityMasterTest, AFailedLoadKeepsTheTableAndItsLiveRates) {
    // Each table holds a loaded contract with a live rate.
    const QString nse = writeFile("nse.txt", {"h", nseLine("101", "FUTCUR", "0", "0", "XX")});
    const QString mcx = writeFile("mcx.csv", {mcxLine({{3, "101"}})});
    const QString bse = writeFile("bse.csv", {"h", bseLine("101", "FUTCUR", "0", "XX")});
    NSE_SECUCDS_IMPORT(install.db(), ui, job(nse));
    MCX_SECUMCURR_IMPORT(install.db(), ui, job(mcx));
    BSE_SECUBSX_Import(install.db(), ui, job(bse));
    for (const char* exch : {"C", "H", "Y"})
        UPD_LRATE(install.db(), 101, 82.5, exch, 83, 82, 82.25, 1000, 82, 86400);
    const QStringList before = table("SECUCDS") + table("SECUMCURR") + table("SECUBSX");
    ASSERT_EQ(before.size(), 3);
    for (const QString& row : before) EXPECT_TRUE(row.contains("|82.5|")) << row.toStdString();
    ui.takeEvents();

    const QString good = nseLine("201", "OPTCUR", "0", "1", "CE");
    struct Case {
        const char* name;
        Load load;
        QStringList lines;
        bool missing;   // no file at all
        QString fault;  // what the message says after the file's name
    } cases[] = {
        {"missing file", &NSE_SECUCDS_IMPORT, {}, true, " is not found."},
        {"NSE empty file", &NSE_SECUCDS_IMPORT, {}, false, ": the file is empty"},
        // An empty line inside the file (one at its end is passed over).
        {"NSE empty line inside", &NSE_SECUCDS_IMPORT, {"h", good, "", good}, false,
         ", line 3: the line is empty"},
        {"NSE line without an instrument type",
         &NSE_SECUCDS_IMPORT,
         {"h", good, "1|2"},
         false,
         ", line 3: the line has 2 fields, 3 are needed"},
        {"NSE contract line too short",
         &NSE_SECUCDS_IMPORT,
         {"h", "1|2|FUTCUR|x"},
         false,
         ", line 2: the line has 4 fields, 54 are needed"},
        {"NSE expiry beyond 32 bits",
         &NSE_SECUCDS_IMPORT,
         {"h", good, nseLine("202", "FUTCUR", "2147483648", "0", "XX")},
         false,
         " line 3, field EXPDATE: \"2147483648\" lies outside"},
        {"NSE name longer than 25",
         &NSE_SECUCDS_IMPORT,
         {"h", nseLine("202", "FUTCUR", "0", "0", "XX", QString(26, 'n'))},
         false,
         " line 2, field NAME: \"" + QString(26, 'n') +
             "\" is longer than the 25 characters of NAME"},
        {"NSE token too large",
         &NSE_SECUCDS_IMPORT,
         {"h", nseLine("12345678901", "FUTCUR", "0", "0", "XX")},
         false,
         " line 2, field TOKEN: \"12345678901\" is larger than a NUMBER(10) column takes"},
        {"NSE expiry beyond any number",
         &NSE_SECUCDS_IMPORT,
         {"h", nseLine("202", "FUTCUR", "1e400", "0", "XX")},
         false,
         " line 2, field EXPDATE: \"1e400\" is too large for a number"},
        // A number field is wholly a number, or the load is refused: never its leading number.
        {"NSE token with text after it",
         &NSE_SECUCDS_IMPORT,
         {"h", good, nseLine("107abc", "FUTCUR", "0", "0", "XX")},
         false,
         " line 3, field TOKEN: \"107abc\" is not a number"},
        {"NSE option strike not a number",
         &NSE_SECUCDS_IMPORT,
         {"h", nseLine("202", "OPTCUR", "0", "x", "CE")},
         false,
         " line 2, field STRIKE: \"x\" is not a number"},
        {"NSE expiry with a letter O for a zero",
         &NSE_SECUCDS_IMPORT,
         {"h", nseLine("202", "FUTCUR", "864OO", "0", "XX")},
         false,
         " line 2, field EXPDATE: \"864OO\" is not a number"},
        {"BSE option strike with text after it",
         &BSE_SECUBSX_Import,
         {"h", bseLine("2", "OPTCUR", "825000000x", "CE")},
         false,
         " line 2, field STRIKE: \"825000000x\" is not a number"},
        {"MCX short line",
         &MCX_SECUMCURR_IMPORT,
         {mcxLine({}), mcxLine({}).section(',', 0, 57)},
         false,
         " line 2: 58 fields, where at least 59 are expected"},
        {"MCX header line",
         &MCX_SECUMCURR_IMPORT,
         {mcxLine({{10, "EXPIRY"}})},
         false,
         " line 1, field "},
        {"MCX token not a number",
         &MCX_SECUMCURR_IMPORT,
         {mcxLine({{3, "12ab"}})},
         false,
         " line 1, field TOKEN: \"12ab\" is not a number"},
        {"BSE empty file", &BSE_SECUBSX_Import, {}, false, ": the file is empty"},
        {"BSE empty multiplier",
         &BSE_SECUBSX_Import,
         {"h", bseLine("1", "FUTCUR", "0", "XX"), bseLine("2", "FUTCUR", "0", "XX", " ")},
         false,
         " line 3, field LOTMULTI: \" \" is empty"},
        {"BSE multiplier not a number",
         &BSE_SECUBSX_Import,
         {"h", bseLine("2", "FUTCUR", "0", "XX", "1 2")},
         false,
         " line 2, field LOTMULTI: \"1 2\" is not a number"},
        {"BSE short line",
         &BSE_SECUBSX_Import,
         {"h", "1,2,FUTCUR"},
         false,
         " line 2: 3 fields, where at least 54 are expected"},
        // A contract line whose fields moved by one has its instrument type beside the third
        // field: it is refused, never passed over as another instrument's.
        {"NSE contract line one field short",
         &NSE_SECUCDS_IMPORT,
         {"h", good, good.section('|', 1)},
         false,
         " line 3, field INSTRUMENT: \"usdinr\" is no contract's instrument type, where field 2 "
         "holds one ('OPTCUR'): the line's fields have moved"},
        {"NSE contract line one field too many",
         &NSE_SECUCDS_IMPORT,
         {"h", good, nseLine("1|054.25", "FUTCUR", "0", "0", "XX")},
         false,
         " line 3, field INSTRUMENT: \"7\" is no contract's instrument type, where field 4 "
         "holds one ('FUTCUR')"},
        {"MCX empty token",
         &MCX_SECUMCURR_IMPORT,
         {mcxLine({{3, " "}})},
         false,
         " line 1, field TOKEN: \" \" is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path =
            c.missing ? QDir(files.path()).filePath("none.txt") : writeFile("bad.txt", c.lines);
        shown.clear();
        EXPECT_EQ(c.load(install.db(), ui, job(path)), 0);
        const QStringList events = ui.takeEvents();
        ASSERT_EQ(events.size(), 1);
        EXPECT_TRUE(events[0].startsWith("MESSAGE\tError\t")) << events[0].toStdString();
        EXPECT_TRUE(events[0].contains(path + c.fault)) << events[0].toStdString();
        EXPECT_TRUE(events[0].endsWith(" is unchanged.")) << events[0].toStdString();
        EXPECT_EQ(table("SECUCDS") + table("SECUMCURR") + table("SECUBSX"), before);
    }
}

// The one set of bad fields in the number and date fields each broadcast layout reads: the load
// is refused naming the file, and the tables stay as they were.
// Each broadcast file's layout walked: the valid shapes load, each field's bad values refuse the
// file naming the line and the field, and the table is kept.
TEST_F(SecurityMasterTest, EveryLayoutIsWalked) {
    struct Path {
        ContractImportKind kind;
        Load load;
        QString table;
        QString done;
        QStringList before;
        QStringList valid;
        QStringList fixed;
    };
    const Path paths[] = {
        // Lines of other instrument types are passed over whatever they hold, blank types too:
        // the type's blanks are walked below.
        {ContractImportKind::NseBroadcast, &NSE_SECUCDS_IMPORT, "SECUCDS", kNseDone, {"h"},
         nseLine("5", "OPTCUR", "0", "825000000", "CE").split('|'), {"INSTRUMENT"}},
        {ContractImportKind::McxBroadcast, &MCX_SECUMCURR_IMPORT, "SECUMCURR", kImported, {},
         mcxLine({}).split(','), {}},
        {ContractImportKind::BseBroadcast, &BSE_SECUBSX_Import, "SECUBSX", kImported, {"h"},
         bseLine("5", "OPTCUR", "825000000", "CE").split(','), {}},
    };
    for (const Path& p : paths) {
        testing::LayoutWalk walk;
        walk.layout = &SecurityMasterLayout(p.kind);
        walk.valid = p.valid;
        walk.before = p.before;
        walk.fileName = "master.txt";
        walk.fixedFields = p.fixed;
        walk.reset = [this, &p] {
            install.db().exec("DELETE FROM SYSADM." + p.table);
            install.db().exec("INSERT INTO SYSADM." + p.table + " (TOKEN) VALUES (1)");
            ui.takeEvents();
        };
        walk.snapshot = [this, &p] { return table(p.table).join('\n'); };
        walk.run = [this, &p](const QString& path) {
            p.load(install.db(), ui, job(path));
            const QStringList told = ui.takeEvents();
            return testing::WalkOutcome{told == QStringList{p.done}, told.join('\n')};
        };
        testing::WalkLayout(walk);
    }
}

TEST_F(SecurityMasterTest, TheLiveRateReachesAFreshlyLoadedTokenAndAReloadClearsIt) {
    const QString nse = writeFile("nse.txt", {"h", nseLine("4711", "FUTCUR", "0", "0", "XX")});
    NSE_SECUCDS_IMPORT(install.db(), ui, job(nse));
    UPD_LRATE(install.db(), 4711, 82.5, "C", 83, 82, 82.25, 1000, 82, 86400 + 3600);
    const QString rated = "SELECT TOKEN, RATE, LTIME, TRNDATE FROM SYSADM.SECUCDS";
    EXPECT_EQ(rows(rated), QStringList{"4711|82.5|90000|1980-01-02 01:00:00"});
    NSE_SECUCDS_IMPORT(install.db(), ui, job(nse));
    EXPECT_EQ(rows(rated), QStringList{"4711|-|-|-"});
}

// The loads as the operator runs them: the contract window's broadcast boxes, then a rate by
// token through the driver.
TEST_F(SecurityMasterTest, TheContractWindowRunsTheLoadOfTheTickedBroadcastBox) {
    const QString nse =
        writeFile("cd_contract.txt", {"h", nseLine("11", "FUTCUR", "0", "0", "XX"), "1|2|CASH"});
    const QString mcx = writeFile("mcx.csv", {mcxLine({{3, "22"}})});
    const QString bse = writeFile("bse.csv", {"h", bseLine("33", "FUTCUR", "0", "XX")});
    const testing::DriveRun r = testing::RunDrive(
        DRIVE_PROGRAM, install.configFile(),
        {"open:contimp", "set:Check4=1", "set:Text2=" + nse, "click:Command2", "get:Text3",
         "set:Combo1=MCX", "set:Check3=1", "set:Text2=" + mcx, "click:Command2", "get:Text3",
         "set:Combo1=BSE", "set:Check5=1", "set:Text2=" + bse, "click:m_import", "get:Text3",
         "call:UPD_LRATE 22 55.5 H 56 55 55.25 100 55 60",
         "sql:SELECT 'C', TOKEN, RATE FROM SYSADM.SECUCDS UNION ALL SELECT 'H', TOKEN, RATE "
         "FROM SYSADM.SECUMCURR UNION ALL SELECT 'Y', TOKEN, RATE FROM SYSADM.SECUBSX"});
    EXPECT_EQ(r.exitCode, 0) << r.lines.join('\n').toStdString();
    EXPECT_EQ(r.lines, (QStringList{kNseDone, "VALUE\tText3\t2", kImported, "VALUE\tText3\t1",
                                    kImported, "VALUE\tText3\t1", "RESULT\t", "ROW\tC\t11\t",
                                    "ROW\tH\t22\t55.5", "ROW\tY\t33\t"}));
}

class BroadcastFileTest : public SecurityMasterTest {
  protected:
    // Loads a file of these lines into its table: true when the load reports success.
    std::function<bool(const QStringList&)> runs(Load load, const QString& table,
                                                 const QString& done) {
        return [this, load, table, done](const QStringList& lines) {
            install.db().exec("DELETE FROM SYSADM." + table);
            load(install.db(), ui, job(writeFile("padded.txt", lines)));
            return ui.takeEvents() == QStringList{done};
        };
    }
    std::function<QString()> stored(const QString& table) {
        return [this, table] { return this->table(table).join('\n'); };
    }
    std::function<bool(const QStringList&)> nseRun() {
        return runs(&NSE_SECUCDS_IMPORT, "SECUCDS", kNseDone);
    }
    std::function<bool(const QStringList&)> bseRun() {
        return runs(&BSE_SECUBSX_Import, "SECUBSX", kImported);
    }
    const RecordLayout* nse = &SecurityMasterLayout(ContractImportKind::NseBroadcast);
    const RecordLayout* bse = &SecurityMasterLayout(ContractImportKind::BseBroadcast);
    // A future and an option of each file.
    const QStringList nseFile = {"NEATCD|header", nseLine("101", "FUTCUR", "0", "0", "XX"),
                                 nseLine("102", "OPTCUR", "86400", "825000000", "CE")};
    const QStringList bseFile = {"header", bseLine("5", "FUTCUR", "0", ""),
                                 bseLine("6", "OPTCUR", "825000000", "PE")};
};

// The instrument type a line is loaded or passed over by, and a future told from an option by,
// written with blanks around it: each file loads what it does without them. (A future's strike
// and option type are not read.)
TEST_F(BroadcastFileTest, FieldsWithBlanksAroundThemAreReadWithout) {
    const testing::PaddedField cases[] = {
        {"NSE instrument", nse, "INSTRUMENT", nseFile, -1, nseRun(), stored("SECUCDS")},
        {"NSE symbol", nse, "SYMBC", nseFile, -1, nseRun(), stored("SECUCDS")},
        {"BSE instrument", bse, "INSTRUMENT", bseFile, -1, bseRun(), stored("SECUBSX")},
    };
    for (const testing::PaddedField& c : cases) testing::ExpectBlanksAroundPassedOver(c);
}

// The texts are trimmed before they are measured against their columns and stored.
TEST_F(BroadcastFileTest, TextsWithBlanksAroundThemAreReadWithout) {
    const testing::PaddedField cases[] = {
        {"NSE series", nse, "SERIES", nseFile, -1, nseRun(), stored("SECUCDS")},
        {"NSE option type", nse, "CALLPUT", nseFile, 2, nseRun(), stored("SECUCDS")},
        {"BSE option type", bse, "CALLPUT", bseFile, 2, bseRun(), stored("SECUBSX")},
    };
    for (const testing::PaddedField& c : cases) testing::ExpectBlanksAroundPassedOver(c);
}

TEST_F(BroadcastFileTest, EmptyLinesAtTheEndArePassedOver) {
    const testing::PaddedField paths[] = {
        {"NSE", nullptr, {}, nseFile, -1, nseRun(), stored("SECUCDS")},
        {"MCX-SX", nullptr, {}, {mcxLine({})}, -1,
         runs(&MCX_SECUMCURR_IMPORT, "SECUMCURR", kImported), stored("SECUMCURR")},
        {"BSE", nullptr, {}, bseFile, -1, bseRun(), stored("SECUBSX")},
    };
    for (const testing::PaddedField& p : paths) testing::ExpectEmptyLinesAtEndPassedOver(p);
}

}  // namespace
}  // namespace tv
