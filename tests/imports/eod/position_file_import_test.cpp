#include "position_file_import.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>

#include "bad_fields.h"
#include "interaction.h"
#include "layout_walk.h"
#include "padded_field.h"
#include "startup_checks.h"
#include "temp_install.h"

namespace tv {
namespace {

using F = PositionFileFormat;

const QString kImported = "MESSAGE\tMessage\tPosition File Imported";
const QString kCancelled = "MESSAGE\tMessage\tImport Cancelled Successfully";
const QString kOtherDate = "MESSAGE\tValidate\tFile Doesn't Belong to given Date";
const QString kAsk = "MESSAGE\tTERAVOLK\tPosition File Already Imported for this Date!";

// A PS03 line: the fields the import reads are given, every other number is 0.
QString ps03(const QString& client, const QString& type, const QString& symbol,
             const QString& expiry, const QString& strike, const QString& option, int bfLong,
             int bfShort, int buyOpen, int sellOpen, const QString& sett,
             const QString& date = "13-JUN-2008") {
    QStringList f(37, "0");
    f[0] = date;
    f[1] = "F";
    f[2] = "C";
    f[3] = "CM1";
    f[4] = "M";
    f[5] = "TM1";
    f[6] = "AC";
    f[7] = client;
    f[8] = type;
    f[9] = symbol;
    f[10] = expiry;
    f[11] = strike;
    f[12] = option;
    f[14] = QString::number(bfLong);
    f[16] = QString::number(bfShort);
    f[18] = QString::number(buyOpen);
    f[20] = QString::number(sellOpen);
    f[32] = sett;
    return f.join(',');
}

QString fut(const QString& client, int bfLong, int bfShort, const QString& sett = "40.25",
            const QString& symbol = "USDINR") {
    return ps03(client, "FUTCUR", symbol, "26-JUN-2008", "0", "FF", bfLong, bfShort, 0, 0, sett);
}

// A line of the older MCX-SX layout.
QString mcxOld(const QString& client, const QString& longQty, const QString& shortQty,
               const QString& sett, const QString& date = "13JUN2008") {
    QStringList f(31, "0");
    f[0] = date;
    f[1] = "CM1";
    f[2] = "TM1";
    f[3] = "AC";
    f[4] = client;
    f[5] = "FUTCUR";
    f[6] = "USDINR";
    f[7] = "26jun2008";
    f[10] = longQty;
    f[12] = shortQty;
    f[28] = sett;
    return f.join(',');
}

class PositionImportTest : public ::testing::Test {
  protected:
    PositionImportTest() {
        for (int group = 1; group <= 3; ++group) StartupSchemaChecks(db(), group);
        db().exec("UPDATE SYSADM.PARAMETER SET MEMBERID='M1', NMEMBERID='MX1', BMEMBERID='B1'");
        for (const char* exchange : {"NSE", "MCX", "USE", "BSE"}) {
            addContract("FUTCURUSDINR26JUN2008", exchange, 1000, 1);
            addContract("FUTCURJPYINR26JUN2008", exchange, 100000, 0.01);
        }
        addContract("OPTCURUSDINR26JUN2008", "NSE", 1000, 1);
        addContract("OPTCURUSDINR26JUN2008", "BSE", 1000, 1);
    }

    Database& db() { return install.db(); }

    void addContract(const QString& name, const QString& exchange, int lot, double multiplier) {
        db().exec(
            "INSERT INTO SYSADM.COCONTRACTS (CONTNAME, EXCHANGE, MKTLOT, COMULTIPLIER) "
            "VALUES (?, ?, ?, ?)",
            {name, exchange, lot, multiplier});
    }

    QString writeFile(const QString& name, const QStringList& lines) {
        const QString path = files.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (const QString& line : lines) f.write((line + "\r\n").toLatin1());
        return path;
    }

    PositionImportJob job(const QString& file, const QString& exchange = "NSE") {
        PositionImportJob j;
        j.exchange = exchange;
        j.fileDate = QDate(2008, 6, 13);
        j.positionDate = QDate(2008, 6, 14);
        j.file = file;
        j.proCode = "PRO1";
        j.memberId = "NSEM";
        j.showCount = [this](int n) { shown << n; };
        return j;
    }

    int import(F format, const PositionImportJob& j) {
        return ImportPositionFile(db(), ui, format, j);
    }

    // A brought-forward row left behind by an earlier import.
    void addBroughtForward(const QString& date, const QString& exchange, const QString& client,
                           const QString& status = "13", double qty = 7000) {
        db().exec(
            "INSERT INTO SYSADM.COTRNMAST (TRADE_DATE, EXCHANGE, CLIENTCODE, TRADESTATUS, "
            "SECURITYNAME, TRN_QTY, UNIT, MULTIPLIER, TRADEPRICE) VALUES "
            "(?, ?, ?, ?, 'FUTCURUSDINR26JUN2008', ?, 7, 5, 39)",
            {date, exchange, client, status, qty});
    }

    // The rows of a query, cells joined by "|".
    QStringList rows(const QString& sql, const QVariantList& binds = {}) {
        QStringList out;
        Rows q = db().query(sql, binds);
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i) cells << q.value(i).toString();
            out << cells.join('|');
        }
        return out;
    }

    // client|contract|qty|unit|price|netprice|multiplier|side|tmid|orgclient per brought-forward
    // row of an exchange.
    QStringList broughtForward(const QString& exchange) {
        return rows(
            "SELECT TRADE_DATE, CLIENTCODE, SECURITYNAME, TRN_QTY, UNIT, TRADEPRICE, NETPRICE, "
            "MULTIPLIER, BUYSELLIND, TMID, ORGCLIENTID FROM SYSADM.COTRNMAST WHERE "
            "TRADESTATUS='13' AND EXCHANGE=? ORDER BY TRADE_DATE, CLIENTCODE, SECURITYNAME, "
            "TRN_QTY",
            {exchange});
    }

    int positionRows(const QString& exchange) {
        return db()
            .scalar("SELECT COUNT(*) FROM SYSADM.POSITION WHERE EXCHANGE=?", {exchange})
            .toInt();
    }

    testing::TempInstall install;
    QTemporaryDir files;
    ScriptedInteraction ui;
    QList<int> shown;
};

TEST(PositionImportChoice, ImportFollowsSourceExchangeAndFormat) {
    struct Case {
        const char* exchange;
        bool orbell, newFormat;
        F expected;
    };
    for (const Case& c :
         {Case{"NSE", true, false, F::BackOffice}, Case{"BSE", true, true, F::BackOffice},
          Case{"NSE", false, false, F::NsePs03}, Case{"NSE", false, true, F::NseNew},
          Case{"BSE", false, true, F::Bse}, Case{"BSE", false, false, F::Bse},
          Case{"MCX", false, false, F::McxOld}, Case{"USE", false, false, F::McxOld},
          Case{"USE", false, true, F::McxNew}})
        EXPECT_EQ(ChoosePositionImport(c.exchange, c.orbell, c.newFormat), c.expected)
            << c.exchange << c.orbell << c.newFormat;
}

TEST_F(PositionImportTest, Ps03NetsOpenPositionsIntoBroughtForwardRows) {
    // An MCX option row and an ordinary NSE trade of the position date keep their values.
    db().exec(
        "INSERT INTO SYSADM.COTRNMAST (TRADE_DATE, EXCHANGE, CLIENTCODE, TRADESTATUS, "
        "SECURITYNAME, OPTIONTYPE, STRIKEPRICE, TRN_QTY, MULTIPLIER, TRADEPRICE) VALUES "
        "('2008-06-14', 'MCX', 'X', '13', 'OPTCURUSDINR26JUN2008', 'CE', 40, 1, 1, 0.1), "
        "('2008-06-14', 'NSE', 'T', '11', 'FUTCURUSDINR26JUN2008', 'FX', 0, 1, 9, 40)");
    // NSE option prices: the latest date's wins; another exchange's price is not taken.
    db().exec(
        "INSERT INTO SYSADM.CODAILYPRICE (WDATE, CONTNAME, STRIKEPRICE, OPTIONTYPE, "
        "EXCHANGE, CLOSPRICE) VALUES "
        "('2008-06-12', 'OPTCURUSDINR26JUN2008', 40, 'CE', 'NSE', 0.75), "
        "('2008-06-13', 'OPTCURUSDINR26JUN2008', 40, 'CE', 'NSE', 0.8), "
        "('2008-06-11', 'OPTCURUSDINR26JUN2008', 40, 'CE', 'NSE', 0.7), "
        "('2008-06-13', 'OPTCURUSDINR26JUN2008', 41, 'PE', 'BSE', 9)");
    const QString file =
        writeFile("ps03.csv",
                  {
                      fut("C1", 5, 2),
                      // Same client and contract under another account type: summed.
                      ps03("C1", "FUTCUR", "USDINR", "26-JUN-2008", "0", "FF", 0, 0, 3, 2, "40.25"),
                      fut("C2", 2, 2),  // nets to zero: no row
                      fut("C3", 0, 3),  // net short
                      fut("M1", 1, 0),  // the firm's own account
                      fut("C4", 2, 0, "0.4512", "JPYINR"),
                      fut("C5", 1, 0, "40", "EURINR"),  // not in the contract master
                      ps03("C6", "OPTCUR", "USDINR", "26-JUN-2008", "40", "CE", 2, 0, 0, 0, "0.5"),
                      ps03("C7", "OPTCUR", "USDINR", "26-JUN-2008", "41", "PE", 0, 1, 0, 0, "0.6"),
                  });
    EXPECT_EQ(import(F::NsePs03, job(file)), 9);
    EXPECT_EQ(ui.takeEvents(), QStringList{kImported});
    EXPECT_EQ(shown.last(), 9);
    EXPECT_EQ(broughtForward("NSE"),
              (QStringList{
                  "2008-06-14|C1|FUTCURUSDINR26JUN2008|4000|4|40.25|40.25|1||NSEM|C1",
                  "2008-06-14|C3|FUTCURUSDINR26JUN2008|-3000|-3|40.25|40.25|1||NSEM|C3",
                  "2008-06-14|C4|FUTCURJPYINR26JUN2008|200000|2|0.4512|0.4512|0.01||NSEM|C4",
                  // No contract: no quantity in units, the multiplier stays 1.
                  "2008-06-14|C5|FUTCUREURINR26JUN2008||1|40|40|1||NSEM|C5",
                  "2008-06-14|C6|OPTCURUSDINR26JUN2008|2000|2|0.8|0.8|1||NSEM|C6",
                  "2008-06-14|C7|OPTCURUSDINR26JUN2008|-1000|-1|0.6|0.6|1||NSEM|C7",
                  "2008-06-14|PRO1|FUTCURUSDINR26JUN2008|1000|1|40.25|40.25|1||NSEM|M1",
              }));
    EXPECT_EQ(broughtForward("MCX"),
              QStringList{"2008-06-14|X|OPTCURUSDINR26JUN2008|1||0.1||1|||"});
    EXPECT_EQ(rows("SELECT MULTIPLIER FROM SYSADM.COTRNMAST WHERE TRADESTATUS='11'"),
              QStringList{"9"});
    // Every line is stored, futures as "FX", under the file date.
    EXPECT_EQ(positionRows("NSE"), 9);
    EXPECT_EQ(rows("SELECT DISTINCT PDATE, OPTIONTYPE, CONTNAME, EXPIRY_DATE FROM "
                   "SYSADM.POSITION WHERE CLIENTCD IN ('C1','C6') ORDER BY OPTIONTYPE"),
              (QStringList{"2008-06-13|CE|OPTCURUSDINR26JUN2008|2008-06-26",
                           "2008-06-13|FX|FUTCURUSDINR26JUN2008|2008-06-26"}));
    EXPECT_EQ(rows("SELECT STRIKEPRICE, OPTIONTYPE, EXPIRYDATE, INSTRUMENT_TYPE, SYMBOL, "
                   "BOOKTYPE, MKT_TYPE, OPENCLOSFLAG, IMP_FLAG, TRADENO FROM SYSADM.COTRNMAST "
                   "WHERE CLIENTCODE='C7'"),
              QStringList{"41|PE|2008-06-26|OPTCUR|USDINR|RL|01|OPEN|Y|0"});
}

TEST_F(PositionImportTest, AFileOfAnotherDateIsRefusedBeforeAnyDelete) {
    addBroughtForward("2008-06-14", "NSE", "OLD");
    addBroughtForward("2008-06-14", "BSE", "OLDB");
    addBroughtForward("2008-06-14", "MCX", "OLDM");
    const QString nse = writeFile("nse.csv", {ps03("C1", "FUTCUR", "USDINR", "26-JUN-2008", "0",
                                                   "FF", 1, 0, 0, 0, "40", "12-JUN-2008")});
    QStringList bseLine =
        ps03("C1", "FUTCUR", "USDINR", "26 JUN 2008", "0", "FF", 1, 0, 0, 0, "40", "12-JUN-2008")
            .split(',');
    // The BSE header line carries the right date: only the second line is tested.
    const QString bse = writeFile("bse.csv", {"13-JUN-2008,header", bseLine.join(',')});
    const QString mcx = writeFile("mcx.csv", {mcxOld("C1", "1", "0", "40", "12JUN2008")});
    EXPECT_EQ(import(F::NsePs03, job(nse)), 0);
    EXPECT_EQ(import(F::Bse, job(bse, "BSE")), 0);
    EXPECT_EQ(import(F::McxOld, job(mcx, "MCX")), 0);
    EXPECT_EQ(ui.takeEvents(), (QStringList{kOtherDate + "\\n" + nse, kOtherDate + "\\n" + bse,
                                            kOtherDate + "\\n" + mcx}));
    EXPECT_EQ(rows("SELECT CLIENTCODE FROM SYSADM.COTRNMAST ORDER BY 1"),
              (QStringList{"OLD", "OLDB", "OLDM"}));
}

TEST_F(PositionImportTest, ReimportAsksAndReplacesOrKeepsWithAppend) {
    const QString first = writeFile("a.csv", {fut("C1", 2, 0), fut("C2", 1, 0)});
    const QString second = writeFile("b.csv", {fut("C3", 3, 0)});
    addBroughtForward("2008-06-13", "NSE", "PREVDAY");
    ASSERT_EQ(import(F::NsePs03, job(first)), 2);
    ui.takeEvents();

    // No: nothing changes.
    ui.queue("no");
    EXPECT_EQ(import(F::NsePs03, job(second)), 0);
    EXPECT_EQ(ui.takeEvents(), QStringList{kAsk});
    EXPECT_EQ(positionRows("NSE"), 2);

    // Yes: the date's lines and the position date's rows are replaced; other dates stay.
    ui.queue("yes");
    EXPECT_EQ(import(F::NsePs03, job(second)), 1);
    EXPECT_EQ(ui.takeEvents(), (QStringList{kAsk, kImported}));
    EXPECT_EQ(positionRows("NSE"), 1);
    EXPECT_EQ(broughtForward("NSE"),
              (QStringList{"2008-06-13|PREVDAY|FUTCURUSDINR26JUN2008|7000|7|39||5|||",
                           "2008-06-14|C3|FUTCURUSDINR26JUN2008|3000|3|40.25|40.25|1||NSEM|C3"}));

    // Append: the rows already there stay in units and keep their multiplier source.
    ui.queue("yes");
    PositionImportJob appending = job(first);
    appending.append = true;
    EXPECT_EQ(import(F::NsePs03, appending), 2);
    EXPECT_EQ(ui.takeEvents(), (QStringList{kAsk, kImported}));
    EXPECT_EQ(broughtForward("NSE").mid(1),
              (QStringList{"2008-06-14|C1|FUTCURUSDINR26JUN2008|2000|2|40.25|40.25|1||NSEM|C1",
                           "2008-06-14|C2|FUTCURUSDINR26JUN2008|1000|1|40.25|40.25|1||NSEM|C2",
                           "2008-06-14|C3|FUTCURUSDINR26JUN2008|3000|3|40.25|40.25|1||NSEM|C3"}));
}

TEST_F(PositionImportTest, DeleteOnlyNeedsNoFileAndClearsTheDate) {
    const QString file = writeFile("a.csv", {fut("C1", 2, 0)});
    ASSERT_EQ(import(F::NsePs03, job(file)), 1);
    addBroughtForward("2008-06-14", "MCX", "OTHER");
    ui.takeEvents();

    PositionImportJob keep = job("/no/such/file.csv");
    keep.deleteOnly = true;
    keep.append = true;
    ui.queue("yes");
    EXPECT_EQ(import(F::NsePs03, keep), 0);
    EXPECT_EQ(ui.takeEvents(), (QStringList{kAsk, kCancelled}));
    EXPECT_EQ(positionRows("NSE"), 0);
    EXPECT_EQ(broughtForward("NSE").size(), 1);

    PositionImportJob clear = job("");
    clear.deleteOnly = true;
    EXPECT_EQ(import(F::NsePs03, clear), 0);
    EXPECT_EQ(ui.takeEvents(), QStringList{kCancelled});
    EXPECT_TRUE(broughtForward("NSE").isEmpty());
    EXPECT_EQ(broughtForward("MCX").size(), 1);
}

TEST_F(PositionImportTest, ChecksBeforeTheImportStopIt) {
    PositionImportJob noPro = job(writeFile("a.csv", {fut("C1", 1, 0)}));
    noPro.proCode.clear();
    EXPECT_EQ(import(F::NsePs03, noPro), 0);
    EXPECT_EQ(import(F::McxNew, job("/no/such/file.csv", "MCX")), 0);
    EXPECT_EQ(import(F::BackOffice, job("")), 0);
    EXPECT_EQ(ui.takeEvents(),
              (QStringList{"MESSAGE\tValidate\tPRO Code is Missing!",
                           "MESSAGE\tValidate\tInvalid or Missing File!\\n/no/such/file.csv does "
                           "not exist",
                           "MESSAGE\tValidate\tInvalid or Missing File!\\nNo file is named."}));
}

TEST_F(PositionImportTest, ABadLineLeavesEverythingAsItWasAndNamesTheLine) {
    addBroughtForward("2008-06-14", "NSE", "OLD");
    db().exec(
        "INSERT INTO SYSADM.POSITION (PDATE, EXCHANGE, CLIENTCD) VALUES "
        "('2008-06-13', 'NSE', 'OLD')");
    QString shortLine = fut("C2", 1, 0);
    shortLine.chop(2);
    QStringList quoteAndWord = fut("C'3", 1, 0).split(',');
    quoteAndWord[16] = "abc";
    struct Case {
        QString line, fault;
    };
    for (const Case& c :
         {Case{shortLine, ": 36 fields, where 37 are expected"},
          Case{quoteAndWord.join(','), ", field BFSHORTQTY: \"abc\" is not a number"},
          Case{fut("C4", 1, 0).replace("26-JUN-2008", "31-JUN-2008"),
               ", field EXPIRY_DATE: \"31-JUN-2008\" is not a date"},
          // A key longer than its column is refused.
          Case{fut("CLIENT-CODE-TOO-LONG", 1, 0),
               ", field CLIENTCD: \"CLIENT-CODE-TOO-LONG\" is longer than the 10 characters of "
               "CLIENTCD"}}) {
        const QString file = writeFile("bad.csv", {fut("C1", 1, 0), fut("C1", 2, 0), c.line});
        ui.queue("yes");
        EXPECT_EQ(import(F::NsePs03, job(file)), 0);
        EXPECT_EQ(ui.takeEvents(),
                  (QStringList{kAsk, "MESSAGE\tError\t" + file + " line 3" + c.fault +
                                         "\\nNo position was changed."}));
        EXPECT_EQ(shown.last(), 0);
        EXPECT_EQ(rows("SELECT CLIENTCD FROM SYSADM.POSITION"), QStringList{"OLD"});
        EXPECT_EQ(rows("SELECT CLIENTCODE FROM SYSADM.COTRNMAST"), QStringList{"OLD"});
    }
    // A quote in a text field is stored as it is.
    const QString quoted = writeFile("q.csv", {fut("C'3", 1, 0)});
    ui.queue("yes");
    EXPECT_EQ(import(F::NsePs03, job(quoted)), 1);
    EXPECT_EQ(rows("SELECT CLIENTCODE FROM SYSADM.COTRNMAST WHERE TRADE_DATE='2008-06-14'"),
              QStringList{"C'3"});
}

// Every position layout walked: its valid shapes land as the record does, every field's bad
// values are refused naming the file, the line and the field, with nothing changed.
TEST_F(PositionImportTest, EveryPositionLayoutIsWalked) {
    // A contract of lot 1 for the back-office record, so that a quantity split by a thousands
    // separator is still a whole number of lots and lands as the layout reads it.
    addContract("FUTCURUSDINR26JUL2008", "NSE", 1, 1);
    struct Walked {
        F format;
        const char* exchange;
        QStringList before;
        QString valid;
    };
    const Walked walks[] = {
        {F::NsePs03, "NSE", {}, fut("C1", 2, 1)},
        {F::Bse,
         "BSE",
         {"header"},
         ps03("C1", "FUTCUR", "USDINR", "26 JUN 2008", "0", "FF", 2, 1, 0, 0, "40.3")},
        {F::McxOld, "USE", {}, mcxOld("C1", "5", "2", "40.1")},
        {F::McxNew, "MCX", {"header"}, "1,C1,FUTCUR,USDINR,26-JUN-2008,x,y,5,80,2,81"},
        {F::NseNew, "NSE", {"header"}, "1,C1,FUTCUR,USDINR,26-JUN-2008,0,FF,5,40.25,0,0"},
        {F::BackOffice,
         "NSE",
         {},
         "C1,FUTCUR,USDINR,26-JUL-08,FF,FUTCURUSDINR26JUL2008,-5,0,40.25"},
    };
    for (const Walked& walked : walks) {
        testing::LayoutWalk w;
        w.layout = &PositionFileLayout(walked.format);
        w.valid = walked.valid.split(',');
        w.before = walked.before;
        w.fileName = "positions.csv";
        w.reset = [this] {
            db().exec("DELETE FROM SYSADM.POSITION");
            db().exec("DELETE FROM SYSADM.COTRNMAST");
            ui.takeEvents();
        };
        w.run = [this, &walked](const QString& path) {
            const int loaded = import(walked.format, job(path, walked.exchange));
            const QStringList events = ui.takeEvents();
            return testing::WalkOutcome{loaded > 0 && events == QStringList{kImported},
                                        events.join('\n')};
        };
        w.snapshot = [this] {
            return (rows("SELECT * FROM SYSADM.POSITION ORDER BY 1,2,3,4,5,6,7,8,9,10") +
                    rows("SELECT * FROM SYSADM.COTRNMAST ORDER BY 1,2,3,4,5,6,7,8,9,10"))
                .join('\n');
        };
        const testing::WalkCounts counts = testing::WalkLayout(w);
        EXPECT_GT(counts.bad, 20) << w.layout->name().toStdString();
    }
}

// The exchanges' files as they come: a PS03 line ended by its separator, and the back office's
// and the new formats' lines with columns past those read, land as the bare lines do.
TEST_F(PositionImportTest, RealLayoutsWithTrailingSeparatorsAndUnreadColumnsLand) {
    const QString bare = writeFile("bare.csv", {fut("C1", 5, 2), fut("C2", 0, 3)});
    const QString ended = writeFile("ended.csv", {fut("C1", 5, 2) + ",", fut("C2", 0, 3) + ","});
    ASSERT_EQ(import(F::NsePs03, job(bare)), 2);
    const QStringList fromBare = broughtForward("NSE");
    ui.queue("yes");
    EXPECT_EQ(import(F::NsePs03, job(ended)), 2);
    EXPECT_EQ(broughtForward("NSE"), fromBare);

    const QString bo = writeFile(
        "bo.csv", {"C1 ,FUTCUR,USDINR,26-JUN-08,FF,FUTCURUSDINR26JUN2008,-5000,0,40.25,X,12.5"});
    ui.takeEvents();
    EXPECT_EQ(import(F::BackOffice, job(bo, "BSE")), 1);
    EXPECT_EQ(broughtForward("BSE"),
              QStringList{"2008-06-14|C1|FUTCURUSDINR26JUN2008|-5000|-5|40.25|40.25|1|2||C1"});
}

// Quantities are lots or units, never a fraction of one, and fit their columns.
TEST_F(PositionImportTest, QuantitiesThatAreNoWholeCountAreRefused) {
    const QString bo = "C1,FUTCUR,USDINR,26-JUN-08,FF,FUTCURUSDINR26JUN2008,";
    struct Case {
        F format;
        const char* exchange;
        QStringList lines;
        QString fault;
    };
    const Case cases[] = {
        {F::McxOld,
         "USE",
         {mcxOld("C1", "2.5", "0", "40")},
         " line 1, field BFLONGQTY: \"2.5\" is not a whole number"},
        {F::BackOffice,
         "NSE",
         {bo + "2500.5,0,40"},
         " line 1, field quantity: \"2500.5\" is not a whole number"},
        {F::BackOffice,
         "NSE",
         {bo + "1500,0,40"},
         " line 1, field quantity: \"1500\" is not a whole number of lots of 1000 (the lot of "
         "FUTCURUSDINR26JUN2008)"},
        {F::NsePs03,
         "NSE",
         {fut("C1", 1, 0).replace(",1,0,0,", ",1,0,1234567890123456789,")},
         " line 1, field BFSHORTQTY: \"1234567890123456789\" is larger than a NUMBER(14) "
         "column takes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault.toStdString());
        const QString file = writeFile("q.csv", c.lines);
        EXPECT_EQ(import(c.format, job(file, c.exchange)), 0);
        const QStringList events = ui.takeEvents();
        ASSERT_FALSE(events.isEmpty());
        EXPECT_TRUE(events.last().startsWith("MESSAGE\tError\t" + file + c.fault))
            << events.last().toStdString();
        EXPECT_TRUE(rows("SELECT * FROM SYSADM.COTRNMAST").isEmpty());
    }
}

TEST_F(PositionImportTest, TheContractMasterMustNameAContractOnce) {
    addContract("FUTCURUSDINR26JUN2008", "NSE", 2000, 1);
    const QString file = writeFile("a.csv", {fut("C1", 1, 0)});
    EXPECT_EQ(import(F::NsePs03, job(file)), 0);
    EXPECT_EQ(ui.takeEvents(),
              QStringList{"MESSAGE\tError\tThe contract FUTCURUSDINR26JUN2008 is in the contract "
                          "master more than once for NSE: its multiplier and lot are "
                          "ambiguous.\\nNo position was changed."});
    EXPECT_EQ(positionRows("NSE"), 0);
}

TEST_F(PositionImportTest, NewNseFormatGivesOneRowPerSide) {
    addBroughtForward("2008-06-14", "NSE", "OLD");
    const QString file =
        writeFile("new.csv", {
                                 "anything,at,all",
                                 "1,C1,FUTCUR,USDINR,26-JUN-2008,0,FF,5,40.25,0,0",
                                 "1,C2,FUTCUR,USDINR,26-JUN-2008,0,FF,0,0,3,40.5",
                                 "1,C3,FUTCUR,USDINR,26-JUN-2008,0,FF,0,0,0.00,41",
                                 "1,C4,FUTCUR,USDINR,26-JUN-2008,0,FF, 2 ,40,3,41",
                                 "1,C5,FUTCUR,JPYINR,26-JUN-2008,0,FF,7,0.45,0,0",
                                 "1,C6,FUTCUR,EURINR,26-JUN-08,0,FF,1,50,0,0,extra",
                                 "1,M1,OPTCUR,USDINR,26-JUN-2008,40.5,CE,1,0.5,0,0",
                             });
    EXPECT_EQ(import(F::NseNew, job(file)), 7);
    EXPECT_EQ(ui.takeEvents(), QStringList{kImported});
    EXPECT_EQ(broughtForward("NSE"),
              (QStringList{
                  "2008-06-14|C1|FUTCURUSDINR26JUN2008|5|5|40.25|40.25|1|1||C1",
                  "2008-06-14|C2|FUTCURUSDINR26JUN2008|-3|-3|40.5|40.5|1|2||C2",
                  // No short quantity, written "0.00": the line is long, of nothing.
                  "2008-06-14|C3|FUTCURUSDINR26JUN2008|0|0|0|0|1|2||C3",
                  "2008-06-14|C4|FUTCURUSDINR26JUN2008|-3|-3|41|41|1|2||C4",
                  "2008-06-14|C4|FUTCURUSDINR26JUN2008|2|2|40|40|1|1||C4",
                  "2008-06-14|C5|FUTCURJPYINR26JUN2008|7|7|0.45|0.45|0.01|1||C5",
                  // A two-digit year names the contract as the contract master does.
                  "2008-06-14|C6|FUTCUREURINR26JUN2008|1|1|50|50|1|1||C6",
                  // No own-account mapping in this format.
                  "2008-06-14|M1|OPTCURUSDINR26JUN2008|1|1|0.5|0.5|1|1||M1",
              }));
    EXPECT_EQ(rows("SELECT EXPIRYDATE, STRIKEPRICE, OPTIONTYPE FROM SYSADM.COTRNMAST WHERE "
                   "CLIENTCODE IN ('C6','M1') ORDER BY CLIENTCODE"),
              (QStringList{"2008-06-26|0|FF", "2008-06-26|40.5|CE"}));
    EXPECT_EQ(positionRows("NSE"), 0);
}

// Quantities of sixteen digits, past what a double keeps: TRN_QTY and UNIT alike exact.
TEST_F(PositionImportTest, NewNseFormatKeepsLongQuantitiesWhole) {
    const QString file =
        writeFile("long.csv", {"header",
                               "1,C1,FUTCUR,USDINR,26-JUN-2008,0,FF,1234567890123456,40,0,0",
                               "1,C2,FUTCUR,USDINR,26-JUN-2008,0,FF,0,0,9007199254740993,41"});
    EXPECT_EQ(import(F::NseNew, job(file)), 2);
    EXPECT_EQ(ui.takeEvents(), QStringList{kImported});
    EXPECT_EQ(rows("SELECT CLIENTCODE, TRN_QTY, UNIT FROM SYSADM.COTRNMAST ORDER BY CLIENTCODE"),
              (QStringList{"C1|1234567890123456|1234567890123456",
                           "C2|-9007199254740993|-9007199254740993"}));
}

TEST_F(PositionImportTest, NewNseFormatErrorsCarryTheStage) {
    addBroughtForward("2008-06-14", "NSE", "OLD");
    const QString headerOnly = writeFile("h.csv", {"header"});
    EXPECT_EQ(import(F::NseNew, job(headerOnly)), 0);
    const QString badStrike =
        writeFile("s.csv", {"header", "1,C1,FUTCUR,USDINR,26-JUN-2008,0,FF,5,40,0,0",
                            "1,C2,OPTCUR,USDINR,26-JUN-2008,4x,CE,5,40,0,0"});
    EXPECT_EQ(import(F::NseNew, job(badStrike)), 0);
    EXPECT_EQ(ui.takeEvents(),
              (QStringList{"MESSAGE\tError\tFile " + headerOnly +
                               ": there is no position line after the header.  Line Number :-1",
                           // The line is named once.
                           "MESSAGE\tError\t" + badStrike +
                               " line 3, field STRIKEPRICE: \"4x\" is not a number"}));
    EXPECT_EQ(rows("SELECT CLIENTCODE FROM SYSADM.COTRNMAST"), QStringList{"OLD"});
}

TEST_F(PositionImportTest, AFigureBeyondAnyNumberIsRefusedNamingItsField) {
    const QString file =
        writeFile("mcx.csv", {mcxOld("C1", "5", "2", "40.1"), mcxOld("C2", "1e400", "0", "40.1")});
    EXPECT_EQ(import(F::McxOld, job(file, "MCX")), 0);
    const QStringList events = ui.takeEvents();
    ASSERT_FALSE(events.isEmpty());
    EXPECT_TRUE(events.last().contains(
        file + " line 2, field BFLONGQTY: \"1e400\" is too large for a number"))
        << events.last().toStdString();
    EXPECT_TRUE(broughtForward("MCX").isEmpty());
}

// Each layout refuses a number field that is not wholly a number and a file that holds no
// position, naming the file (with the line and field where there is one): nothing changes and no
// success is claimed.
TEST_F(PositionImportTest, EachLayoutRefusesNonNumbersAndFilesWithoutAPosition) {
    for (const char* exchange : {"NSE", "MCX", "BSE"}) {
        addBroughtForward("2008-06-14", exchange, "OLD");
        db().exec(
            "INSERT INTO SYSADM.POSITION (PDATE, EXCHANGE, CLIENTCD) VALUES ('2008-06-12', ?, "
            "'OLD')",
            {QString(exchange)});
    }
    const QString tradesSql = "SELECT * FROM SYSADM.COTRNMAST ORDER BY EXCHANGE";
    const QString positionsSql = "SELECT * FROM SYSADM.POSITION ORDER BY EXCHANGE";
    const QStringList tradesBefore = rows(tradesSql);
    const QStringList positionsBefore = rows(positionsSql);

    QStringList longO = fut("C1", 1, 0).split(',');
    longO[14] = "1O";
    QStringList shortTwo = fut("C1", 1, 0).split(',');
    shortTwo[16] = "two";
    const QString header = "h,e,a,d,e,r,,,,,";
    const QString bo = "C1,FUTCUR,USDINR,26-JUN-08,FF,FUTCURUSDINR26JUN2008,";
    const QString kept = "\\nNo position was changed.";
    struct Case {
        F format;
        const char* exchange;
        QStringList lines;
        QString fault;  // the message after the file's name
    };
    const Case cases[] = {
        {F::NsePs03,
         "NSE",
         {fut("C1", 1, 0), longO.join(',')},
         " line 2, field BFLONGQTY: \"1O\" is not a number" + kept},
        {F::Bse,
         "BSE",
         {"header", shortTwo.join(',')},
         " line 2, field BFSHORTQTY: \"two\" is not a number" + kept},
        {F::McxOld,
         "MCX",
         {mcxOld("C1", "1O", "0", "40.1")},
         " line 1, field BFLONGQTY: \"1O\" is not a number" + kept},
        {F::McxOld,
         "MCX",
         {mcxOld("C1", "1", "0", "40.1x")},
         " line 1, field SETTPRICE: \"40.1x\" is not a number" + kept},
        {F::McxNew,
         "MCX",
         {header, "1,C1,FUTCUR,USDINR,26-JUN-2008,x,y,two,80,0,81"},
         " line 2, field BFLONGQTY: \"two\" is not a number" + kept},
        {F::NseNew,
         "NSE",
         {header, "1,C1,FUTCUR,USDINR,26-JUN-2008,0,FF,2 lots,40,0,0"},
         " line 2, field long quantity: \"2 lots\" is not a number"},
        {F::NseNew,
         "NSE",
         {header, "1,C1,FUTCUR,USDINR,26-JUN-2008,0,FF,0,0,3,54.25x"},
         " line 2, field short price: \"54.25x\" is not a number"},
        {F::BackOffice,
         "NSE",
         {bo + "1O,0,40.25"},
         " line 1, field quantity: \"1O\" is not a number" + kept},
        {F::BackOffice,
         "NSE",
         {bo + "-5000,0,abc"},
         " line 1, field price: \"abc\" is not a number" + kept},
        // Files without a position: empty, a header alone, blank lines (passed over at the
        // file's end).
        {F::NsePs03, "NSE", {}, ": the file is empty." + kept},
        {F::NsePs03, "NSE", {"", " "}, ": the file is empty." + kept},
        {F::Bse, "BSE", {"header"}, ": there is no position line after the header." + kept},
        {F::Bse, "BSE", {"header", ""}, ": there is no position line after the header." + kept},
        {F::McxOld, "MCX", {" "}, ": the file is empty." + kept},
        {F::McxNew, "MCX", {header}, ": there is no position line after the header." + kept},
        {F::McxNew, "MCX", {header, ""}, ": there is no position line after the header." + kept},
        {F::NseNew,
         "NSE",
         {header},
         ": there is no position line after the header.  Line Number :-1"},
        {F::NseNew,
         "NSE",
         {header, ""},
         ": there is no position line after the header.  Line Number :-1"},
        {F::BackOffice, "NSE", {}, ": the file is empty." + kept},
        {F::BackOffice, "NSE", {"", ""}, ": the file is empty." + kept},
    };
    for (const Case& c : cases) {
        const QString file = writeFile("bad.csv", c.lines);
        SCOPED_TRACE(c.fault.toStdString());
        EXPECT_EQ(import(c.format, job(file, c.exchange)), 0);
        // A field's refusal begins with the file; the file's own faults with "File".
        const QString told =
            c.fault.startsWith(" line") ? file + c.fault : "File " + file + c.fault;
        EXPECT_EQ(ui.takeEvents(), QStringList{"MESSAGE\tError\t" + told});
        EXPECT_EQ(rows(tradesSql), tradesBefore);
        EXPECT_EQ(rows(positionsSql), positionsBefore);
    }
}

TEST_F(PositionImportTest, McxOlderLayoutStoresEveryLineAndNetsInUnits) {
    const QString file = writeFile("mcx.csv", {
                                                  mcxOld("C1", "5", "2", "40.1"),
                                                  mcxOld("C2", "", "3 ", "40.1"),
                                                  mcxOld("MX1", "1", "0", "40.1"),
                                                  mcxOld("M1", "1", "0", "40.1"),
                                              });
    EXPECT_EQ(import(F::McxOld, job(file, "MCX")), 4);
    EXPECT_EQ(ui.takeEvents(), QStringList{kImported});
    EXPECT_EQ(broughtForward("MCX"),
              (QStringList{
                  "2008-06-14|C1|FUTCURUSDINR26JUN2008|3000|3|40.1|40.1|1||NSEM|C1",
                  "2008-06-14|C2|FUTCURUSDINR26JUN2008|-3000|-3|40.1|40.1|1||NSEM|C2",
                  // The NSE member id is not the MCX one: kept.
                  "2008-06-14|M1|FUTCURUSDINR26JUN2008|1000|1|40.1|40.1|1||NSEM|M1",
                  "2008-06-14|PRO1|FUTCURUSDINR26JUN2008|1000|1|40.1|40.1|1||NSEM|MX1",
              }));
    EXPECT_EQ(rows("SELECT PDATE, SEG_IND, SETT_TYPE, CMCODE, MEMTYPE, TMCODE, CONTNAME, "
                   "EXPIRY_DATE, STRIKE_PRICE, OPTIONTYPE, BFLONGQTY, SETTPRICE FROM "
                   "SYSADM.POSITION WHERE CLIENTCD='C2'"),
              QStringList{"2008-06-13|F|C|CM1|M|TM1|FUTCURUSDINR26JUN2008|2008-06-26|0|FX|0|40.1"});
}

TEST_F(PositionImportTest, UseFilesLiveBesideMcx) {
    const QString mcx = writeFile("mcx.csv", {mcxOld("C1", "5", "0", "40")});
    const QString use = writeFile("use.csv", {mcxOld("C1", "2", "0", "41")});
    ASSERT_EQ(import(F::McxOld, job(mcx, "MCX")), 1);
    ASSERT_EQ(import(F::McxOld, job(use, "USE")), 1);
    EXPECT_EQ(ui.takeEvents(), (QStringList{kImported, kImported}));
    EXPECT_EQ(broughtForward("MCX"),
              QStringList{"2008-06-14|C1|FUTCURUSDINR26JUN2008|5000|5|40|40|1||NSEM|C1"});
    EXPECT_EQ(broughtForward("USE"),
              QStringList{"2008-06-14|C1|FUTCURUSDINR26JUN2008|2000|2|41|41|1||NSEM|C1"});
    EXPECT_EQ(positionRows("MCX"), 1);
    EXPECT_EQ(positionRows("USE"), 1);
}

TEST_F(PositionImportTest, McxNewLayoutCarriesTheAveragePrice) {
    const QString file = writeFile(
        "new.csv", {"1,2,3,4,5,6,7,8,9,10,11", "1,C1,FUTCUR,USDINR,26-Jun-2008,x,y,5,80,2,81",
                    "1,C2,FUTCUR,JPYINR,26-JUN-2008,x,y,0,0,4,0.5"});
    PositionImportJob j = job(file, "MCX");
    j.fileDate = QDate(2001, 1, 1);  // no date test in this layout
    EXPECT_EQ(import(F::McxNew, j), 2);
    EXPECT_EQ(ui.takeEvents(), QStringList{kImported});
    EXPECT_EQ(broughtForward("MCX"),
              (QStringList{
                  "2008-06-14|C1|FUTCURUSDINR26JUN2008|3000|3|79.3333|79.3333|1||NSEM|C1",
                  "2008-06-14|C2|FUTCURJPYINR26JUN2008|-400000|-4|0.5|0.5|0.01||NSEM|C2",
              }));
    EXPECT_EQ(rows("SELECT CONTNAME, BFLONGVAL, BFSHORTVAL, SETTPRICE, CMCODE FROM "
                   "SYSADM.POSITION ORDER BY CLIENTCD"),
              (QStringList{"FUTCURUSDINR26JUN2008|400|162|0|", "FUTCURJPYINR26JUN2008|0|2|0|"}));
}

TEST_F(PositionImportTest, BseFileSkipsItsHeaderAndKeepsWhatItWrites) {
    db().exec(
        "INSERT INTO SYSADM.CODAILYPRICE (WDATE, CONTNAME, STRIKEPRICE, OPTIONTYPE, "
        "EXCHANGE, CLOSPRICE) VALUES "
        "('2008-06-13', 'OPTCURUSDINR26JUN2008', 40, 'CE', 'NSE', 0.9), "
        "('2008-06-13', 'OPTCURUSDINR26JUN2008', 40, 'CE', 'BSE', 0.9)");
    addBroughtForward("2008-06-14", "NSE", "NSEROW");
    const QString file = writeFile(
        "bse.csv", {"garbage header",
                    ps03("C1", "FUTCUR", "USDINR", "26 JUN 2008", "0", "FF", 4, 1, 0, 0, "40.3"),
                    ps03("C1", "FUTCUR", "USDINR", "26-JUN-2008", "0", "FF", 1, 0, 0, 0, "40.3"),
                    ps03("B1", "OPTCUR", "USDINR", "26 JUN 2008", "40", "CE", 1, 0, 0, 0, "0.5")});
    // Selected as NSE, stored as BSE.
    EXPECT_EQ(import(F::Bse, job(file, "NSE")), 3);
    EXPECT_EQ(ui.takeEvents(), QStringList{kImported});
    EXPECT_EQ(rows("SELECT DISTINCT CONTNAME, OPTIONTYPE FROM SYSADM.POSITION WHERE "
                   "EXCHANGE='BSE' ORDER BY 1"),
              (QStringList{"FUTCURUSDINR26JUN2008|FF", "OPTCURUSDINR26JUN2008|CE"}));
    EXPECT_EQ(broughtForward("BSE"),
              (QStringList{
                  "2008-06-14|C1|FUTCURUSDINR26JUN2008|4000|4|40.3|40.3|1||NSEM|C1",
                  "2008-06-14|PRO1|OPTCURUSDINR26JUN2008|1000|1|0.5|0.5|1||NSEM|B1",
              }));
    EXPECT_EQ(rows("SELECT OPTIONTYPE FROM SYSADM.COTRNMAST WHERE CLIENTCODE='C1'"),
              QStringList{"FF"});
    EXPECT_EQ(broughtForward("NSE").size(), 1);
}

TEST_F(PositionImportTest, BackOfficeFileGivesOneRowPerLineInUnits) {
    addBroughtForward("2008-06-13", "NSE", "DAYBEFORE");
    addBroughtForward("2008-06-01", "NSE", "OLDER");
    addBroughtForward("2008-06-14", "MCX", "MCXROW");
    const QString file =
        writeFile("bo.csv", {"C1,FUTCUR,USDINR,26-JUN-08,FF,FUTCURUSDINR26JUN2008,-5000,0,40.25",
                             "C2,FUTCUR,JPYINR,26-JUN-2008,FX,FUTCURJPYINR26JUN2008,200000,,0.45"});
    PositionImportJob j = job(file);
    j.proCode.clear();  // not needed here
    ui.queue("yes");    // rows on the file date: the day before's import
    EXPECT_EQ(import(F::BackOffice, j), 2);
    EXPECT_EQ(ui.takeEvents(), (QStringList{kAsk, kImported}));
    EXPECT_EQ(broughtForward("NSE"),
              (QStringList{
                  "2008-06-14|C1|FUTCURUSDINR26JUN2008|-5000|-5|40.25|40.25|1|2||C1",
                  "2008-06-14|C2|FUTCURJPYINR26JUN2008|200000|2|0.45|0.45|0.01|1||C2",
              }));
    EXPECT_EQ(rows("SELECT EXPIRYDATE, STRIKEPRICE, OPTIONTYPE FROM SYSADM.COTRNMAST WHERE "
                   "EXCHANGE='NSE' ORDER BY CLIENTCODE"),
              (QStringList{"2008-06-26|0|FF", "2008-06-26||FX"}));
    EXPECT_EQ(broughtForward("MCX").size(), 1);
}

TEST_F(PositionImportTest, BackOfficeFileWithAMissingContractChangesNothing) {
    addBroughtForward("2008-06-01", "NSE", "OLDER");
    const QString file =
        writeFile("bo.csv", {"C1,FUTCUR,USDINR,26-JUN-08,FF,FUTCURUSDINR26JUN2008,-5000,0,40.25",
                             "C2,FUTCUR,GBPINR,26-JUN-08,FF,FUTCURGBPINR26JUN2008,1000,0,50"});
    EXPECT_EQ(import(F::BackOffice, job(file)), 0);
    EXPECT_EQ(ui.takeEvents(),
              QStringList{"MESSAGE\tValidate\tImport Latest Contract Master File!\\n" + file +
                          " line 2: the contract FUTCURGBPINR26JUN2008 is not in the contract "
                          "master for NSE.\\nNo position was changed."});
    EXPECT_EQ(rows("SELECT CLIENTCODE FROM SYSADM.COTRNMAST"), QStringList{"OLDER"});

    // Delete Only clears the exchange's rows of every date.
    PositionImportJob clear = job(file);
    clear.deleteOnly = true;
    EXPECT_EQ(import(F::BackOffice, clear), 0);
    EXPECT_EQ(ui.takeEvents(), QStringList{kCancelled});
    EXPECT_TRUE(broughtForward("NSE").isEmpty());
}

class PositionFileTest : public PositionImportTest {
  protected:
    // Runs the import of a file of these lines: true when it imports.
    std::function<bool(const QStringList&)> runs(F format, const QString& exchange) {
        return [this, format, exchange](const QStringList& lines) {
            db().exec("DELETE FROM SYSADM.POSITION");
            db().exec("DELETE FROM SYSADM.COTRNMAST");
            import(format, job(writeFile("padded.csv", lines), exchange));
            return ui.takeEvents() == QStringList{kImported};
        };
    }
    std::function<QString()> stored() {
        return [this] {
            return (rows("SELECT * FROM SYSADM.POSITION ORDER BY CLIENTCD, CONTNAME") +
                    rows("SELECT CLIENTCODE, SECURITYNAME, TRN_QTY, UNIT, TRADEPRICE, "
                         "BUYSELLIND, OPTIONTYPE, MULTIPLIER FROM SYSADM.COTRNMAST ORDER BY "
                         "CLIENTCODE, SECURITYNAME, TRN_QTY"))
                .join('\n');
        };
    }
    // Long and short positions, a future's and an option's, of each format.
    const QStringList ps03File = {
        fut("C1", 5, 2), fut("C2", 0, 3, "40.5"),
        ps03("C3", "OPTCUR", "USDINR", "26-JUN-2008", "40", "CE", 1, 0, 0, 0, "0.5")};
    const QStringList oldFile = {mcxOld("C1", "5", "2", "40.25"), mcxOld("C2", "0", "3", "40.5")};
    const QStringList newFile = {"header", "1,C1,FUTCUR,USDINR,26-JUN-2008,0,FF,5,40.25,0,0",
                                 "1,C2,FUTCUR,USDINR,26-JUN-2008,0,FF,0,0,3,40.5"};
    const QStringList backOfficeFile = {
        "C1,FUTCUR,USDINR,26-JUN-08,FF,FUTCURUSDINR26JUN2008,-5000,0,40.25"};
};

// The keys of each position file (netted, looked up, stored) written with blanks around them:
// each file stores what it does without them.
TEST_F(PositionFileTest, FieldsWithBlanksAroundThemAreReadWithout) {
    const testing::PaddedField cases[] = {
        {"PS03 client", &PositionFileLayout(F::NsePs03), "CLIENTCD", ps03File, -1,
         runs(F::NsePs03, "NSE"), stored()},
        {"PS03 option type", &PositionFileLayout(F::NsePs03), "OPTIONTYPE", ps03File, -1,
         runs(F::NsePs03, "NSE"), stored()},
        {"MCX-SX instrument", &PositionFileLayout(F::McxOld), "INSTRUMENT_TYPE", oldFile, -1,
         runs(F::McxOld, "MCX"), stored()},
        {"back office's contract", &PositionFileLayout(F::BackOffice), "SECURITYNAME",
         backOfficeFile, -1, runs(F::BackOffice, "NSE"), stored()},
    };
    for (const testing::PaddedField& c : cases) testing::ExpectBlanksAroundPassedOver(c);
}

// A text and a figure: trimmed before they are stored or read as a number, whatever the blank.
TEST_F(PositionFileTest, TextsAndFiguresWithBlanksAroundThemAreReadWithout) {
    const testing::PaddedField cases[] = {
        {"PS03 member", &PositionFileLayout(F::NsePs03), "TMCODE", ps03File, -1,
         runs(F::NsePs03, "NSE"), stored()},
        {"MCX-SX account type", &PositionFileLayout(F::McxOld), "ACTYPE", oldFile, -1,
         runs(F::McxOld, "MCX"), stored()},
        {"NSE new format's short quantity", &PositionFileLayout(F::NseNew), "short quantity",
         newFile, -1, runs(F::NseNew, "NSE"), stored()},
    };
    for (const testing::PaddedField& c : cases) testing::ExpectBlanksAroundPassedOver(c);
}

TEST_F(PositionFileTest, EmptyLinesAtTheEndArePassedOver) {
    const testing::PaddedField paths[] = {
        {"NSE PS03", nullptr, {}, ps03File, -1, runs(F::NsePs03, "NSE"), stored()},
        {"BSE", nullptr, {}, QStringList{"header"} + ps03File, -1, runs(F::Bse, "BSE"), stored()},
        {"MCX-SX older", nullptr, {}, oldFile, -1, runs(F::McxOld, "MCX"), stored()},
        {"MCX-SX new", nullptr, {}, newFile, -1, runs(F::McxNew, "MCX"), stored()},
        {"NSE new", nullptr, {}, newFile, -1, runs(F::NseNew, "NSE"), stored()},
        {"back office", nullptr, {}, backOfficeFile, -1, runs(F::BackOffice, "NSE"), stored()},
    };
    for (const testing::PaddedField& p : paths) testing::ExpectEmptyLinesAtEndPassedOver(p);
}

}  // namespace
}  // namespace tv
