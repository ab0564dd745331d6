#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include "drive_run.h"
#include "margin_import_fixture.h"

namespace tv {
namespace {

// The daily-margin, exposure-percentage and stock holding windows driven end to end.
class MarginImportWindows : public testing::MarginImportTest {
  protected:
    QStringList drive(const QStringList& steps) {
        const testing::DriveRun r = testing::RunDrive(DRIVE_PROGRAM, install.configFile(), steps);
        EXPECT_EQ(r.exitCode, 0) << r.lines.join('\n').toStdString();
        return r.lines;
    }
};

TEST_F(MarginImportWindows, DailyMarginOpensAsDesigned) {
    EXPECT_EQ(
        drive({"open:margimp", "caption", "get:Combo1", "get:Check1", "get:Check2", "get:Command1",
               "get:Command2", "answer:cancel", "click:Command3", "get:Text1",
               "answer:file=/in/NCDEXMG25012010.txt", "click:Command3", "get:Text1",
               "click:Command2", "state:margimp"}),
        (QStringList{"CAPTION\tDaily Margin Import", "VALUE\tCombo1\tMCX", "VALUE\tCheck1\t1",
                     "VALUE\tCheck2\t0", "VALUE\tCommand1\t&Import", "VALUE\tCommand2\t&Exit",
                     "FILE\tOpen File To Import", "VALUE\tText1\t", "FILE\tOpen File To Import",
                     "VALUE\tText1\t/in/NCDEXMG25012010.txt", "STATE\tmargimp\t0\t1"}));
}

TEST_F(MarginImportWindows, DailyMarginImportsDeletesAndReportsFailures) {
    db().exec("INSERT INTO SYSADM.DLYMGN(MDATE,SYMBOL,EXCHANGE) VALUES('2010-01-20','GOLD','MCX')");
    const QString ncdex = file("NCDEXMG25012010.txt",
                               "h\n1,FUTCOM,GUAR,20-JAN-2010,10,5,2,17,3,4,1,1\n"
                               "1,FUTCOM,CHANA,20-JAN-2010,10,4,2,17,3,4,1,1\n"
                               "\n"
                               "1,FUTCOM,LATE,20-JAN-2010,10,4,2,17,3,4,1,1\n");
    const QString bad =
        file("NCDEXMG26012010.txt", "h\n1,FUTCOM,GUAR,20-JAN-2010,x,5,2,17,3,4,1,1\n");
    const QString headerOnly = file("NCDEXMG27012010.txt", "h\n");
    const QString missing = install.root() + "/none.txt";
    EXPECT_EQ(
        drive({"open:margimp",
               // Without a path nothing happens, not even the delete.
               "set:Check2=1", "click:Command1", "set:Check2=0", "set:Text1=" + missing,
               "click:Command1", "set:Text1=" + ncdex, "set:Combo1=NCDEX", "click:Command1",
               "get:Text2", "sql:SELECT EXCHANGE, SYMBOL FROM SYSADM.DLYMGN ORDER BY SYMBOL",
               "sql:SELECT INSTRUMENT, MTMVALPER FROM SYSADM.COMTMPER ORDER BY INSTRUMENT",
               "set:Text1=" + bad, "click:Command1", "sql:SELECT COUNT(*) FROM SYSADM.DLYMGN",
               "set:Text1=" + headerOnly, "click:Command1",
               "sql:SELECT COUNT(*) FROM SYSADM.DLYMGN", "set:Check2=1", "set:Combo1=MCX",
               "click:Command1", "sql:SELECT COUNT(*) FROM SYSADM.DLYMGN"}),
        (QStringList{"MESSAGE\tInformation\t" + missing + " doesn't exist",
                     // The empty line ends the file; the line after it is told as not read.
                     "MESSAGE\tInformation\tFile Imported Successfully\\n" + ncdex +
                         " line 4 is empty and ends the file: the 1 line after it was not read",
                     "VALUE\tText2\t2", "ROW\tNCDEX\tCHANA", "ROW\tMCX\tGOLD", "ROW\tNCDEX\tGUAR",
                     "ROW\tCHANA\t4", "ROW\tGUAR\t5",
                     "MESSAGE\tError\t" + bad + " line 2, field INITMARGIN: \"x\" is not a number",
                     "ROW\t3",
                     // A file of no record is refused: no success, the rows stay.
                     "MESSAGE\tError\t" + headerOnly + ": the file holds its header line alone",
                     "ROW\t3", "MESSAGE\tMessage\tSuccessfully deleted data", "ROW\t0"}));
}

TEST_F(MarginImportWindows, DailyMarginReadsAnMcxWorkbook) {
    const QString path = install.root() + "/mcx.xlsx";
    lxw_workbook* book = workbook_new(path.toLocal8Bit().constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "mm/dd/yyyy");
    for (int c = 0; c < 13; ++c) worksheet_write_string(sheet, 0, c, "T", nullptr);
    lxw_datetime day = {2010, 1, 25, 0, 0, 0}, expiry = {2010, 2, 5, 0, 0, 0};
    worksheet_write_datetime(sheet, 1, 1, &day, date);
    worksheet_write_string(sheet, 1, 3, "GOLD", nullptr);
    worksheet_write_string(sheet, 1, 4, "02/05/2010", nullptr);
    for (int c = 5; c < 13; ++c) worksheet_write_number(sheet, 1, c, c + 1, nullptr);
    worksheet_write_string(sheet, 2, 1, "01/25/2010", nullptr);
    worksheet_write_string(sheet, 2, 3, "SILVER", nullptr);
    worksheet_write_datetime(sheet, 2, 4, &expiry, date);
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
    EXPECT_EQ(
        drive({"open:margimp", "set:Text1=" + path, "click:Command1", "get:Text2",
               "sql:SELECT MDATE,SYMBOL,EXPIRYDATE,INITMARGIN,TENMGN,DLYMARGIN,EXCHANGE "
               "FROM SYSADM.DLYMGN ORDER BY SYMBOL",
               "call:MCXMGNIMPORT", "set:Text1=" + install.configFile(), "call:MCXMGNIMPORT"}),
        (QStringList{
            "MESSAGE\tInformation\tFile Imported Successfully", "VALUE\tText2\t2",
            "ROW\t2010-01-25\tGOLD\t2010-02-05\t6\t7\t13\tMCX",
            "ROW\t2010-01-25\tSILVER\t2010-02-05\t\t\t\tMCX", "RESULT\t",
            "MESSAGE\tError\t" + install.configFile() + ": the file is not an Excel workbook",
            "RESULT\t"}));
}

TEST_F(MarginImportWindows, ExposurePercentagesImportOnlyForMcx) {
    db().exec("INSERT INTO SYSADM.COMTMPER(INSTRUMENT,MTMVALPER,EXCHANGE) VALUES('OLD',1,'MCX')");
    const QString path = file("expo.txt",
                              "h\n1,2,3, GOLD ,05-FEB-2010,6,7,5\n"
                              "1,2,3,SILVER,05-FEB-2010,6,7,4\n");
    const QString bad = file("bad.txt", "h\n1,2,3,GOLD,05-FEB-2010,6,7\n");
    EXPECT_EQ(
        drive({"open:ExpoMgnImp",
               "caption",
               "get:Combo1",
               "get:Command1",
               "set:Text2=   ",
               "click:Command1",
               "set:Text2=" + path,
               "click:Command1",
               "get:impno",
               "set:Combo1=MCX",
               "set:Text2=/none.txt",
               "click:Command1",
               "set:Text2=" + path,
               "click:Command1",
               "get:impno",
               "get:status",
               "sql:SELECT INSTRUMENT,MTMVALPER,LOTSIZE FROM SYSADM.COMTMPER ORDER BY 1",
               "set:Text2=" + bad,
               "click:Command1",
               "sql:SELECT COUNT(*) FROM SYSADM.COMTMPER",
               "answer:file=/in/e.txt",
               "click:Command3",
               "get:Text2",
               "key:Text2={ESC}",
               "state:ExpoMgnImp"}),
        (QStringList{
            "CAPTION\tExposure Margin % Import", "VALUE\tCombo1\tNCDEX",
            "VALUE\tCommand1\tProceed(F9)", "MESSAGE\tValidate\tFile Name Can't Blank",
            "VALUE\timpno\t", "MESSAGE\tValidate\tFile Doesn't Exist: /none.txt does not exist",
            "MESSAGE\tMessage\tFile Successfully Updated", "VALUE\timpno\t2", "VALUE\tstatus\t",
            "ROW\tGOLD\t5\t0", "ROW\tSILVER\t4\t0",
            "MESSAGE\tError\t" + bad + " line 2: 7 fields, where at least 8 are expected", "ROW\t2",
            "FILE\tOpen File To Import", "VALUE\tText2\t/in/e.txt", "STATE\tExpoMgnImp\t0\t1"}));
}

TEST_F(MarginImportWindows, StockHoldingImportReplacesTheHoldings) {
    db().exec("INSERT INTO SYSADM.HOLDING(PARTY_CD,VALUE) VALUES('OLD',1)");
    const QString path = file("hold.txt", "C001,2500.75\nC002,\n");
    const QString bad = file("bad.txt", "C001,5\nC002\n");
    EXPECT_EQ(
        drive({"open:HoldValImp",
               "caption",
               "get:Label2",
               "get:Label3",
               "get:Label4",
               "set:Text2= ",
               "click:Command1",
               "set:Text2=/none.txt",
               "click:Command1",
               "set:Text2=" + bad,
               "click:Command1",
               "sql:SELECT PARTY_CD FROM SYSADM.HOLDING",
               "set:Text2=" + path,
               "click:Command1",
               "get:status",
               "get:impno",
               "sql:SELECT PARTY_CD, VALUE FROM SYSADM.HOLDING ORDER BY PARTY_CD",
               "call:finimport",
               "get:impno",
               "click:Command2",
               "state:HoldValImp"}),
        (QStringList{
            "CAPTION\tStock File Import", "VALUE\tLabel2\tFile Name", "VALUE\tLabel3\tRecords",
            "VALUE\tLabel4\tStatus", "MESSAGE\tValidate\tFile Name Can't Blank",
            "MESSAGE\tValidate\tFile Doesn't Exist: /none.txt does not exist",
            "MESSAGE\tError\t" + bad + " line 2: 1 field, where at least 2 are expected",
            "ROW\tOLD", "MESSAGE\tMessage\tFile Successfully Updated",
            "VALUE\tstatus\tImporting For Client C002", "VALUE\timpno\t2", "ROW\tC001\t2500.75",
            "ROW\tC002\t0", "MESSAGE\tMessage\tFile Successfully Updated", "RESULT\t",
            "VALUE\timpno\t4", "STATE\tHoldValImp\t0\t1"}));
}

}  // namespace
}  // namespace tv
