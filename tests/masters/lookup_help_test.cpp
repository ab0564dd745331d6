#include <gtest/gtest.h>

#include "drive_run.h"
#include "temp_install.h"

namespace tv {
namespace {

// The look-up dialogs driven end to end, over a small contract, client and branch master.
class LookupHelpTest : public ::testing::Test {
  protected:
    LookupHelpTest() {
        Database& db = install.db();
        db.exec(
            "INSERT INTO SYSADM.COCONTRACTS (INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, CONTNAME, "
            "PRICEUNIT, DELVUNIT, MKTLOT, EXCHANGE, COMULTIPLIER) VALUES "
            "('FUTCUR', 'USDINR', '2010-01-28', 'FUTCURUSDINR28JAN2010', 'RS', 'USD', 1000, "
            "'NSE', 1), "
            "('FUTCUR', 'EURINR', '2009-12-29', 'FUTCUREURINR29DEC2009', 'RS', 'EUR', 1000, "
            "'NSE', 1), "
            "('FUTCUR', 'USDINR', '2010-01-28', 'FUTCURUSDINR28JAN2010', 'RS', 'USD', 1000, "
            "'MCX', 1), "
            "('FUTCUR', 'JPYINR', '2010-02-24', 'FUTCURJPYINR24FEB2010', 'RS', 'JPY', "
            "100000, NULL, 0.01), "
            "('FUTIRF', NULL, '2010-03-01', 'FUTIRF', NULL, NULL, NULL, 'BSE', NULL)");
        db.exec(
            "INSERT INTO SYSADM.PARTYMST (PAR_CODE, PAR_NAME, GROUPCLIENT, GROUPCODE) VALUES "
            "('C01', 'ASHA TRADERS', 'G1', 'Sundry Debtors'), "
            "('C02', 'asha lower', NULL, 'Sundry Creditors')");
        db.exec(
            "INSERT INTO SYSADM.BRANCHMST VALUES ('HO', 'HEAD OFFICE', 'Y'), "
            "('BR1', 'BRANCH ONE', 'N')");
    }
    QStringList drive(const QStringList& steps) {
        const testing::DriveRun r = testing::RunDrive(DRIVE_PROGRAM, install.configFile(), steps);
        EXPECT_EQ(r.exitCode, 0) << r.lines.join('\n').toStdString();
        return r.lines;
    }
    testing::TempInstall install;
};

TEST_F(LookupHelpTest, ContractHelpKeepsItsInputsBeforeAndAfterFiltering) {
    EXPECT_EQ(
        drive({"call:SetDialogValue conthelp v_exch NSE",
               "call:SetDialogValue conthelp v_expdate 01-01-2010", "open:conthelp", "caption",
               "dump:DataGrid1", "key:Text1=u", "dump:DataGrid1", "key:Text1={BACKSPACE}e",
               "dump:DataGrid1", "key:Text1={BACKSPACE}u", "click:DataGrid1(1,1)",
               "call:DialogValue conthelp v_cont"}),
        (QStringList{"RESULT\t", "RESULT\t", "CAPTION\tContract Help", "HEADER\tCONTNAME",
                     "ROW\tFUTCURUSDINR28JAN2010", "HEADER\tCONTNAME", "ROW\tFUTCURUSDINR28JAN2010",
                     "HEADER\tCONTNAME", "RESULT\tFUTCURUSDINR28JAN2010"}));
    // Without inputs: every contract with an exchange; the filtered list also shows one without.
    EXPECT_EQ(
        drive({"call:SetDialogValue conthelp v_exch", "call:SetDialogValue conthelp v_expdate",
               "open:conthelp", "dump:DataGrid1", "key:Text1=j", "dump:DataGrid1",
               "key:DataGrid1={ENTER}", "call:DialogValue conthelp v_cont"}),
        (QStringList{"RESULT\t", "RESULT\t", "HEADER\tCONTNAME", "ROW\tFUTCURUSDINR28JAN2010",
                     "ROW\tFUTCUREURINR29DEC2009", "ROW\tFUTCURUSDINR28JAN2010", "ROW\tFUTIRF",
                     "HEADER\tCONTNAME", "ROW\tFUTCURJPYINR24FEB2010",
                     "RESULT\tFUTCURJPYINR24FEB2010"}));
}

TEST_F(LookupHelpTest, SymbolHelpUpperCasesTheFilterAndAnEmptiedFilterDropsNullSymbols) {
    EXPECT_EQ(drive({"open:symbolhelp", "caption", "dump:DataGrid1", "key:Text1=u", "get:Text1",
                     "dump:DataGrid1", "key:Text1={BACKSPACE}", "dump:DataGrid1", "set:Text1=O'X",
                     "dump:DataGrid1", "set:Text1=E", "key:DataGrid1={ENTER}",
                     "call:DialogValue symbolhelp v_symbol"}),
              (QStringList{"CAPTION\tSymbol Help", "HEADER\tSYMBOL", "ROW\tUSDINR", "ROW\tEURINR",
                           "ROW\tJPYINR", "ROW\t", "VALUE\tText1\tU", "HEADER\tSYMBOL",
                           "ROW\tUSDINR", "HEADER\tSYMBOL", "ROW\tUSDINR", "ROW\tEURINR",
                           "ROW\tJPYINR", "HEADER\tSYMBOL", "RESULT\tEURINR"}));
}

TEST_F(LookupHelpTest, FlexGridDialogsPickOnlyOnTheBlankColumn) {
    EXPECT_EQ(
        drive({"open:inshelp", "caption", "dump:DataGrid1", "click:DataGrid1(3,4)", "caption",
               "click:DataGrid1(1,4)", "call:DialogValue inshelp v_symbol",
               "call:DialogValue inshelp v_expdate"}),
        (QStringList{"CAPTION\tInstrument Help",
                     "HEADER\t \tInstrument\tSymbol\tExp. Date\tMultiplier\tUnitPrice\tDelvLot\tUM",
                     "ROW\t\tFUTCUR\tUSDINR\t28-01-2010\t1.0000\tRS\tUSD\t1000",
                     "ROW\t\tFUTCUR\tEURINR\t29-12-2009\t1.0000\tRS\tEUR\t1000",
                     "ROW\t\tFUTCUR\tUSDINR\t28-01-2010\t1.0000\tRS\tUSD\t1000",
                     "ROW\t\tFUTCUR\tJPYINR\t24-02-2010\t0.0100\tRS\tJPY\t100000",
                     "ROW\t\tFUTIRF\t\t01-03-2010\t\t\t\t", "CAPTION\tInstrument Help",
                     "RESULT\tJPYINR", "RESULT\t24-02-2010"}));
    // The branch list picks the code; Close keeps it for the next opener.
    EXPECT_EQ(drive({"open:BRHELP", "key:Text1=b", "dump:Grid1", "click:Grid1(2,1)",
                     "click:Grid1(1,1)", "call:DialogValue BRHELP v_brcode", "open:BRHELP",
                     "click:Command1", "call:DialogValue BRHELP v_brcode"}),
              (QStringList{"HEADER\t \tCODE\tNAME\tACTIVE", "ROW\t\tBR1\tBRANCH ONE\tN",
                           "RESULT\tBR1", "RESULT\tBR1"}));
}

TEST_F(LookupHelpTest, ClientHelpKeepsTheCaseTypedAndCloseClearsOnlyTheCode) {
    EXPECT_EQ(
        drive({"open:clienthelp", "caption", "key:Text1=as", "get:Text1", "dump:DataGrid1",
               "click:DataGrid1(1,1)", "call:DialogValue clienthelp v_client",
               "call:DialogValue clienthelp v_clname", "open:clienthelp", "key:Text1=A",
               "dump:DataGrid1", "click:Command1", "call:DialogValue clienthelp v_client",
               "call:DialogValue clienthelp v_clname"}),
        (QStringList{
            "CAPTION\tClient List", "VALUE\tText1\tas",
            "HEADER\t \tAccount Description\tA/c Code\tGROUPCLIENT\tAccount Group",
            "ROW\t\tasha lower\tC02\t\tSundry Creditors", "RESULT\tC02", "RESULT\tasha lower",
            "HEADER\t \tAccount Description\tA/c Code\tGROUPCLIENT\tAccount Group",
            "ROW\t\tASHA TRADERS\tC01\tG1\tSundry Debtors", "RESULT\t", "RESULT\tasha lower"}));
}

TEST_F(LookupHelpTest, AQueryWithoutANameDropsOutOfAnEmptiedFilter) {
    install.db().exec(
        "INSERT INTO SYSADM.QUERYTABLE VALUES ('Q1', 'SELECT 1 FROM DUAL'), "
        "(NULL, 'SELECT 2 FROM DUAL')");
    EXPECT_EQ(drive({"open:queryhelp", "dump:DataGrid1", "key:Text1=q{BACKSPACE}", "dump:DataGrid1",
                     "click:Command1", "call:DialogValue queryhelp v_name"}),
              (QStringList{"HEADER\tNAME\tQUERY", "ROW\tQ1\tSELECT 1 FROM DUAL",
                           "ROW\t\tSELECT 2 FROM DUAL", "HEADER\tNAME\tQUERY",
                           "ROW\tQ1\tSELECT 1 FROM DUAL", "RESULT\t"}));
}

TEST_F(LookupHelpTest, UnknownDialogVariablesAreRefused) {
    EXPECT_EQ(drive({"call:SetDialogValue conthelp v_symbol X", "call:DialogValue inshelp v_cont"}),
              (QStringList{"MESSAGE\tError\tconthelp has no public variable v_symbol",
                           "MESSAGE\tError\tinshelp has no public variable v_cont"}));
}

}  // namespace
}  // namespace tv
