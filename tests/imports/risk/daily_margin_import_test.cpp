#include "daily_margin_import.h"

#include <gtest/gtest.h>

#include "margin_file_support.h"
#include "margin_import_fixture.h"
#include "workbook_reader.h"

namespace tv {
namespace {

using testing::MarginImportTest;

TEST(NcdexMarginFileDate, IsReadFromCharactersEightToFifteenOfTheName) {
    EXPECT_EQ(NcdexMarginFileDate("/data/in/MARGIN_25012010.txt"), QDate(2010, 1, 25));
    EXPECT_EQ(NcdexMarginFileDate("NCDEXMG03022011"), QDate(2011, 2, 3));
    EXPECT_EQ(NcdexMarginFileDate("/2502/MARGIN.txt"), std::nullopt);
    EXPECT_EQ(NcdexMarginFileDate("MARGIN_31022010.txt"), std::nullopt);
    EXPECT_EQ(NcdexMarginFileDate("MARGIN_2501201.txt"), std::nullopt);
    EXPECT_EQ(NcdexMarginFileDate("MARGIN_25010010.txt"), std::nullopt);
}

class DailyMarginImport : public MarginImportTest {
  protected:
    const QString kColumns = QStringLiteral(
        "SELECT MDATE,INSTRUMENT_TYPE,SYMBOL,EXPIRYDATE,INITMARGIN,EXPMARGIN,PREEXP,TOTMARGIN,"
        "ADDMARGL,ADDMARGS,CASHMGNLNG,CASHMGNSHORT,EXCHANGE,DLYMARGIN,TENMGN FROM SYSADM.DLYMGN ");

    // A sheet of text cells, as a workbook of text columns gives it.
    static QList<QVariantList> sheetOf(const QList<QStringList>& rows) {
        QList<QVariantList> sheet;
        for (const QStringList& cells : rows) {
            QVariantList row;
            for (const QString& c : cells) row << c;
            sheet << row;
        }
        return sheet;
    }

    void addMcxRow(const char* symbol, const char* date) {
        db().exec(QStringLiteral("INSERT INTO SYSADM.DLYMGN(MDATE,SYMBOL,EXPMARGIN,EXCHANGE) "
                                 "VALUES(?,?,0,'MCX')"),
                  {QString(date), QString(symbol)});
    }
};

TEST_F(DailyMarginImport, NcdexLayoutsPlaceTheFieldsByPreExpiry) {
    const QByteArray line = "1,FUTCOM,GUAR,20-JAN-2010,10,5,2,17,3,4,1.5,2.5\n";
    const struct {
        bool preExpiry;
        const char* row;
    } cases[] = {
        // With the pre-expiry margin field 10 is the short additional margin ...
        {true, "2010-01-25|FUTCOM|GUAR|2010-01-20|10|5|2|17|3|4|1.5|2.5|NCDEX|-|-"},
        // ... without it field 10 is not read; the cash margins stay in fields 11 and 12.
        {false, "2010-01-25|FUTCOM|GUAR|2010-01-20|10|5|-|2|17|3|1.5|2.5|NCDEX|-|-"},
    };
    for (const auto& c : cases) {
        const QString path = file("NCDEXMG25012010.txt", "header\n" + line);
        EXPECT_EQ(ImportNcdexDailyMargin(db(), path, c.preExpiry), 1);
        EXPECT_EQ(rows(kColumns), QStringList{c.row}) << c.preExpiry;
    }
}

TEST_F(DailyMarginImport, NcdexReplacesOnlyNcdexRowsAndStopsAtAnEmptyLine) {
    addMcxRow("GOLD", "2010-01-20");
    db().exec("INSERT INTO SYSADM.DLYMGN(MDATE,SYMBOL,EXPMARGIN) VALUES('2010-01-20','OLD',1)");
    const QString path = file("NCDEXMG25012010.txt",
                              "h\r\n"
                              "1,FUTCOM,GUAR,20-JAN-2010,10,5,2,17,3,4,,\r\n"
                              "1,FUTCOM,JEERA,2010-02-20,11,6,2,17,3,4,,7\r\n"
                              "\r\n"
                              "1,FUTCOM,LATE,20-JAN-2010,1,1,1,1,1,1,1,1\r\n");
    QList<int> shown;
    QString notRead;
    EXPECT_EQ(ImportNcdexDailyMargin(
                  db(), path, true, [&](int n) { shown << n; }, &notRead),
              2);
    EXPECT_EQ(shown, (QList<int>{1, 2}));
    EXPECT_EQ(rows("SELECT EXCHANGE,SYMBOL,EXPIRYDATE,CASHMGNSHORT FROM SYSADM.DLYMGN "
                   "ORDER BY SYMBOL"),
              (QStringList{"MCX|GOLD|-|-", "NCDEX|GUAR|2010-01-20|-", "NCDEX|JEERA|2010-02-20|7"}));
    // The line left unread is told, with the file and the empty line that ended it.
    EXPECT_EQ(notRead, path +
                           " line 4 is empty and ends the file: the 1 line after it was not "
                           "read");
    // A file that ends at its last record, or at empty lines alone, leaves nothing to tell.
    for (const QByteArray& tail : {QByteArray(""), QByteArray("\r\n\r\n")}) {
        ImportNcdexDailyMargin(
            db(),
            file("NCDEXMG25012010.txt", "h\n1,FUTCOM,GUAR,20-JAN-2010,1,1,1,1,1,1,1,1\n" + tail),
            true, {}, &notRead);
        EXPECT_EQ(notRead, "");
    }
}

// The exchange's files as they come: fields past the twelfth (the NCDEX file grew a column), a
// line ended by its separator, the symbol with blanks around it. Each lands as the Part reads it.
TEST_F(DailyMarginImport, NcdexFilesOfTheRealLayoutLand) {
    const QString path = file("NCDEXMG25012010.txt",
                              "Sr,Type,Symbol,Expiry,IM,ELM,PreExp,Total,AddL,AddS,CashL,CashS,"
                              "Tender\r\n"
                              "1,FUTCOM, GUAR ,20-JAN-2010,10,5,2,17,3,4,1,1,12.25\r\n"
                              "2,FUTCOM,JEERA,20-FEB-2010,11,6,2,17,3,4,,,\r\n");
    EXPECT_EQ(ImportNcdexDailyMargin(db(), path, true), 2);
    EXPECT_EQ(rows(kColumns + "ORDER BY SYMBOL"),
              (QStringList{"2010-01-25|FUTCOM|GUAR|2010-01-20|10|5|2|17|3|4|1|1|NCDEX|-|-",
                           "2010-01-25|FUTCOM|JEERA|2010-02-20|11|6|2|17|3|4|-|-|NCDEX|-|-"}));
}

TEST_F(DailyMarginImport, AFailingLineLeavesBothTablesAsTheyWere) {
    db().exec("INSERT INTO SYSADM.DLYMGN(MDATE,SYMBOL,EXPMARGIN) VALUES('2010-01-20','OLD',1)");
    db().exec("INSERT INTO SYSADM.COMTMPER(INSTRUMENT,MTMVALPER) VALUES('OLD',9)");
    const QByteArray good = "1,FUTCOM,GUAR,20-JAN-2010,10,5,2,17,3,4,1,1\n";
    const struct {
        const char* name;
        QByteArray content;
        const char* message;  // after the path
    } cases[] = {
        {"NCDEXMG25012010.txt", "h\n" + good + "1,FUTCOM,X,20-JAN-2010,1x,5,2,17,3,4,1,1\n",
         " line 3, field INITMARGIN: \"1x\" is not a number"},
        {"NCDEXMG25012010.txt", "h\n" + good + "1,FUTCOM,X,32-JAN-2010,1,5,2,17,3,4,1,1\n",
         " line 3, field EXPIRYDATE: \"32-JAN-2010\" is not a date"},
        {"NCDEXMG25012010.txt", "h\n1,FUTCOM,X,20-JAN-2010,1,5,2,17,3,4,1\n",
         " line 2: 11 fields, where at least 12 are expected"},
        {"NCDEXMG25012010.txt", "h\n1,FUTCOM,X,20-JAN-2010,1,5,2,17,3,4,1,123456789012345\n",
         " line 2, field CASHMGNSHORT: \"123456789012345\" is larger than a NUMBER(14,2) "
         "column takes"},
        {"NCDEXMG25012010.txt", "h\n1,FUTCOM, ,20-JAN-2010,1,5,2,17,3,4,1,1\n",
         " line 2, field SYMBOL: \" \" is empty"},
        {"NCDEXMG25012010.txt", "h\n1,FUTCOM,X,20-JAN-2010,Infinity,5,2,17,3,4,1,1\n",
         " line 2, field INITMARGIN: \"Infinity\" is not a number"},
        {"NCDEXMG25012010.txt", "h\n1,FUTCOM,X,20-JAN-2010,1,1e400,2,17,3,4,1,1\n",
         " line 2, field EXPMARGIN: \"1e400\" is too large for a number"},
        {"NCDEXMG25012010.txt", "h\n1,FUTCOM,X,20-JAN-0010,1,5,2,17,3,4,1,1\n",
         " line 2, field EXPIRYDATE: \"20-JAN-0010\" is not a date"},
        {"NCDEXMG99999999.txt", "h\n" + good,
         " line 2: characters 8 to 15 of the file name are not a date (ddmmyyyy)"},
        // A file without a record would only empty the exchange's rows.
        {"empty.txt", "", ": the file is empty"},
        {"header.txt", "h\n", ": the file holds its header line alone"},
        {"NCDEXMG25012010.txt", "h\r\n\r\n" + good,
         " line 2: the line is empty: the file ends before its first record"},
    };
    for (const auto& c : cases) {
        const QString path = file(c.name, c.content);
        try {
            ImportNcdexDailyMargin(db(), path, true);
            ADD_FAILURE() << c.message;
        } catch (const ImportError& e) {
            EXPECT_EQ(e.message(), path + c.message);
        }
        EXPECT_EQ(rows("SELECT SYMBOL FROM SYSADM.DLYMGN"), QStringList{"OLD"});
        EXPECT_EQ(rows("SELECT INSTRUMENT,MTMVALPER FROM SYSADM.COMTMPER"), QStringList{"OLD|9"});
    }
}

TEST_F(DailyMarginImport, PercentagesOfTheLatestDateGoToEveryRowOfTheInstrument) {
    db().exec("INSERT INTO SYSADM.COMTMPER(INSTRUMENT,MTMVALPER,TYPE) VALUES('GUAR',1,'FUTCUR')");
    db().exec("INSERT INTO SYSADM.COMTMPER(INSTRUMENT,MTMVALPER,TYPE) VALUES('GUAR',2,'OPTCUR')");
    db().exec("INSERT INTO SYSADM.COMTMPER(INSTRUMENT,MTMVALPER) VALUES('GOLD',4)");
    db().exec("INSERT INTO SYSADM.COMTMPER(INSTRUMENT,MTMVALPER) VALUES('SILVER',0)");
    db().exec("INSERT INTO SYSADM.COMTMPER(INSTRUMENT,MTMVALPER) VALUES('BLANK',3)");
    // MCX rows of the latest date carry 0.
    for (const char* symbol : {"GOLD", "SILVER", "COPPER"}) addMcxRow(symbol, "2010-01-25");
    addMcxRow("OLDSYM", "2010-01-01");
    const QString path = file("NCDEXMG25012010.txt",
                              "h\n1,FUTCOM,GUAR,20-JAN-2010,10,5.5,2,17,3,4,1,1\n"
                              "1,FUTCOM,CHANA,20-JAN-2010,10,3,2,17,3,4,1,1\n"
                              "1,FUTCOM,BLANK,20-JAN-2010,10,,2,17,3,4,1,1\n");
    ImportNcdexDailyMargin(db(), path, true);
    EXPECT_EQ(rows("SELECT INSTRUMENT,MTMVALPER,TYPE FROM SYSADM.COMTMPER ORDER BY INSTRUMENT, "
                   "TYPE"),
              (QStringList{// A file without a percentage for a symbol leaves its row alone.
                           "BLANK|3|-", "CHANA|3|-",
                           // An MCX 0 is added for a new instrument, overwrites no percentage.
                           "COPPER|0|-", "GOLD|4|-", "GUAR|5.5|FUTCUR", "GUAR|5.5|OPTCUR",
                           "SILVER|0|-"}));
}

// Each pair of a symbol, MCX first and in increasing order, sets its rows in turn: the last that
// is no MCX 0 wins, and an MCX 0 only fills a row without a percentage.
TEST_F(DailyMarginImport, ThePairsOfASymbolSetItsRowsInTurn) {
    for (const char* row : {"('NULLZERO',NULL)", "('MIX',7)", "('MCXONLY',7)", "('NEG',NULL)",
                            "('NEG',8)", "('KEEP',7)"})
        db().exec(QStringLiteral("INSERT INTO SYSADM.COMTMPER(INSTRUMENT,MTMVALPER) VALUES ") +
                  row);
    const struct {
        const char* symbol;
        const char* percentage;
        const char* exchange;
    } pairs[] = {
        {"NULLZERO", "0", "MCX"}, {"MIX", "2", "MCX"},      {"MCXONLY", "0", "MCX"},
        {"MCXONLY", "3", "MCX"},  {"NEG", "-1", "MCX"},     {"NEG", "0", "MCX"},
        {"NEWMIX", "0", "MCX"},   {"NEWMCX", "2.5", "MCX"}, {"NEWZERO", "0", "MCX"},
        {"KEEP", "0", "MCX"},
    };
    for (const auto& p : pairs)
        db().exec(QStringLiteral("INSERT INTO SYSADM.DLYMGN(MDATE,SYMBOL,EXPMARGIN,EXCHANGE) "
                                 "VALUES('2010-01-25',?,?,?)"),
                  {QString(p.symbol), QString(p.percentage), QString(p.exchange)});
    const QString path = file("NCDEXMG25012010.txt",
                              "h\n1,FUTCOM,MIX,20-JAN-2010,10,5,2,17,3,4,1,1\n"
                              "1,FUTCOM,NEWMIX,20-JAN-2010,10,0,2,17,3,4,1,1\n");
    ImportNcdexDailyMargin(db(), path, true);
    EXPECT_EQ(rows("SELECT INSTRUMENT,MTMVALPER FROM SYSADM.COMTMPER ORDER BY INSTRUMENT, "
                   "MTMVALPER"),
              (QStringList{"KEEP|7", "MCXONLY|3", "MIX|5", "NEG|-1", "NEG|-1", "NEWMCX|2.5",
                           "NEWMIX|0", "NEWZERO|0", "NULLZERO|0"}));
}

TEST_F(DailyMarginImport, McxSheetRowsReplaceTheMcxRows) {
    db().exec("INSERT INTO SYSADM.DLYMGN(MDATE,SYMBOL,EXPMARGIN) VALUES('2010-01-20','NC',1)");
    addMcxRow("OLD", "2010-01-20");
    const QList<QStringList> sheet = {
        {"x", "01/25/2010", "y", "GOLD", "02/05/2010", "6", "7", "8", "9", "10", "11", "12", "13"},
        {"x", "2010-01-25", "y", "SILVER", "2010-03-05 00:00:00", "1.25", "", "3"},
        // A day, a month and a year of two digits: never a year, a month and a day.
        {"x", "15-MAR-26", "y", "TIN", "30-APR-26", "2"},
    };
    QString readPath;
    const auto reader = [&](const QString& p) {
        readPath = p;
        return sheetOf(sheet);
    };
    EXPECT_EQ(ImportMcxDailyMargin(db(), "/in/mcx.xlsx", reader), 3);
    EXPECT_EQ(readPath, "/in/mcx.xlsx");
    EXPECT_EQ(rows(kColumns + "WHERE EXCHANGE='MCX' ORDER BY SYMBOL"),
              (QStringList{"2010-01-25|FUTCOM|GOLD|2010-02-05|6|0|0|8|9|10|11|12|MCX|13|7",
                           "2010-01-25|FUTCOM|SILVER|2010-03-05|1.25|0|0|3|-|-|-|-|MCX|-|-",
                           "2026-03-15|FUTCOM|TIN|2026-04-30|2|0|0|-|-|-|-|-|MCX|-|-"}));
    EXPECT_EQ(rows("SELECT SYMBOL FROM SYSADM.DLYMGN WHERE EXCHANGE<>'MCX'"), QStringList{"NC"});
    // No percentage step after a workbook.
    EXPECT_TRUE(rows("SELECT INSTRUMENT FROM SYSADM.COMTMPER").isEmpty());
}

TEST_F(DailyMarginImport, McxFailureNamesTheSheetRowAndChangesNothing) {
    addMcxRow("OLD", "2010-01-20");
    const QStringList gold = {"x", "01/25/2010", "y", "GOLD", "02/05/2010"};
    const struct {
        QList<QStringList> sheet;
        const char* message;
    } cases[] = {
        {{gold, {"x", "25/01/2010", "y", "SILVER", "02/05/2010"}},
         "/in/mcx.xlsx row 3, field MDATE: \"25/01/2010\" is not a date"},
        {{gold, {"x", "01/25/2010", "y", "SILVER", "02/05/2010", "6 lakh"}},
         "/in/mcx.xlsx row 3, field INITMARGIN: \"6 lakh\" is not a number"},
        // The margin date is what the row is kept under: never stored empty.
        {{gold, {"x", "", "y", "SILVER", "02/05/2010"}},
         "/in/mcx.xlsx row 3, field MDATE: \"\" is empty"},
        {{gold + QStringList{"1", "2", "3", "4", "5", "6", "7", "1e99"}},
         "/in/mcx.xlsx row 2, field DLYMARGIN: \"1e99\" is larger than a NUMBER(14,2) column "
         "takes"},
        // Its title row alone: no contract to replace the MCX rows with.
        {{}, "/in/mcx.xlsx: the sheet holds its title row alone, no contract"},
        {{{}, {"", " "}}, "/in/mcx.xlsx: the sheet holds its title row alone, no contract"},
    };
    for (const auto& c : cases) {
        try {
            ImportMcxDailyMargin(db(), "/in/mcx.xlsx",
                                 [&](const QString&) { return sheetOf(c.sheet); });
            ADD_FAILURE() << c.message;
        } catch (const ImportError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
        EXPECT_EQ(rows("SELECT SYMBOL FROM SYSADM.DLYMGN"), QStringList{"OLD"}) << c.message;
    }
    // A cell that holds a spreadsheet error is no margin: refused naming the cell, never NULL.
    try {
        ImportMcxDailyMargin(db(), "/in/mcx.xlsx", [](const QString&) {
            return QList<QVariantList>{{"x", "01/25/2010", "y", "GOLD", "02/05/2010",
                                        QVariant::fromValue(WorkbookErrorCell{"#N/A"})}};
        });
        ADD_FAILURE() << "#N/A stored";
    } catch (const ImportError& e) {
        EXPECT_EQ(e.message(), "/in/mcx.xlsx row 2, field INITMARGIN: \"#N/A\" is an error cell");
    }
    EXPECT_EQ(rows("SELECT SYMBOL FROM SYSADM.DLYMGN"), QStringList{"OLD"});
    try {
        ImportMcxDailyMargin(db(), "/in/bad.xlsx", [](const QString&) -> QList<QVariantList> {
            throw std::runtime_error("/in/bad.xlsx: not a workbook (.xls or .xlsx)");
        });
        ADD_FAILURE();
    } catch (const ImportError& e) {
        EXPECT_EQ(e.message(), "/in/bad.xlsx: not a workbook (.xls or .xlsx)");
    }
    EXPECT_EQ(rows("SELECT SYMBOL FROM SYSADM.DLYMGN"), QStringList{"OLD"});
}

TEST_F(DailyMarginImport, DeleteEmptiesEveryExchange) {
    addMcxRow("OLD", "2010-01-20");
    db().exec("INSERT INTO SYSADM.DLYMGN(MDATE,SYMBOL) VALUES('2010-01-20','NC')");
    DeleteDailyMargin(db());
    EXPECT_TRUE(rows("SELECT * FROM SYSADM.DLYMGN").isEmpty());
}

}  // namespace
}  // namespace tv
