#include "expo_margin_master.h"

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QSqlRecord>

#include "drive_run.h"
#include "startup_checks.h"
#include "temp_install.h"

namespace tv {
namespace {

TEST(CheckExpoMargins, ARowWithAnInstrumentNeedsALotSize) {
    struct Case {
        QList<ExpoMarginRow> rows;
        QStringList deleted;
        const char* refusal;  // nullptr: may be saved
    };
    const QList<Case> cases = {
        {{{"USDINR", "1000", "3", "1", ""}, {"", "", "", "", ""}}, {}, nullptr},
        {{{"USDINR", "1000", "3", "1", ""}, {"GBPINR", "", "2", "", ""}},
         {},
         "Lotsize is Missing for GBPINR"},
        {{{"EURINR", "  ", "2", "7", ""}}, {}, "Lotsize is Missing for EURINR"},
        // A row on its way out is not checked.
        {{{"EURINR", "", "2", "7", ""}}, {"7"}, nullptr},
        // Text without a leading number is a lot size of 0, not a missing one.
        {{{"EURINR", "abc", "2", "", ""}}, {}, nullptr},
    };
    for (int i = 0; i < cases.size(); ++i) {
        const auto refused = CheckExpoMargins(cases[i].rows, cases[i].deleted);
        if (!cases[i].refusal)
            EXPECT_FALSE(refused.has_value()) << i;
        else
            EXPECT_EQ(refused.value_or("(saved)"), cases[i].refusal) << i;
    }
}

class ExpoMarginTest : public ::testing::Test {
  protected:
    ExpoMarginTest() {
        for (int group = 1; group <= 3; ++group) StartupSchemaChecks(install.db(), group);
    }

    void add(const QString& instrument, const QVariant& lotSize, const QVariant& per,
             const QVariant& type = {}) {
        install.db().exec(
            "INSERT INTO SYSADM.COMTMPER (INSTRUMENT, LOTSIZE, MTMVALPER, TYPE) VALUES (?,?,?,?)",
            {instrument, lotSize, per, type});
    }

    QStringList table() {
        Rows q = install.db().query(
            "SELECT INSTRUMENT, LOTSIZE, MTMVALPER, TYPE, TYPE IS NULL FROM SYSADM.COMTMPER "
            "ORDER BY ROWID");
        QStringList out;
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < 5; ++i) cells << q.value(i).toString();
            out << cells.join('|');
        }
        return out;
    }

    QStringList drive(const QStringList& steps) {
        const testing::DriveRun r = testing::RunDrive(DRIVE_PROGRAM, install.configFile(), steps);
        EXPECT_EQ(r.exitCode, 0) << steps.join(' ').toStdString() << "\n"
                                 << r.lines.join('\n').toStdString();
        return r.lines;
    }

    testing::TempInstall install;
};

TEST_F(ExpoMarginTest, TheFilterListsInstrumentsBeginningWithTheTypedText) {
    add("USDINR", 1000, 3, "FUTCUR");
    add("EURINR", 1000, 2.5);
    add("USDJPY", QVariant(), 0.25, "OPTCUR");
    add("US%X", 1, 1);
    EXPECT_EQ(
        drive({"open:ExpoMgnPer", "caption", "dump:Grid1", "set:Text1=US", "dump:Grid1",
               "key:Text1={BACKSPACE}{BACKSPACE}usd", "get:Text1", "dump:Grid1", "set:Text1=us",
               "dump:Grid1", "set:Text1=US%", "dump:Grid1"}),
        (QStringList{"CAPTION\tExposure Margin Percentage  Entry/Edit",
                     "HEADER\tInstrument\tLotsize\tMTM(%)\tTYPE", "ROW\tUSDINR\t1000\t3\tFUTCUR",
                     "ROW\tEURINR\t1000\t2.5\t", "ROW\tUSDJPY\t\t0.25\tOPTCUR", "ROW\tUS%X\t1\t1\t",
                     "HEADER\tInstrument\tLotsize\tMTM(%)\tTYPE", "ROW\tUSDINR\t1000\t3\tFUTCUR",
                     "ROW\tUSDJPY\t\t0.25\tOPTCUR", "ROW\tUS%X\t1\t1\t", "VALUE\tText1\tUSD",
                     "HEADER\tInstrument\tLotsize\tMTM(%)\tTYPE", "ROW\tUSDINR\t1000\t3\tFUTCUR",
                     "ROW\tUSDJPY\t\t0.25\tOPTCUR",
                     // Case-sensitive, and a % typed is a character, not a wildcard.
                     "HEADER\tInstrument\tLotsize\tMTM(%)\tTYPE",
                     "HEADER\tInstrument\tLotsize\tMTM(%)\tTYPE", "ROW\tUS%X\t1\t1\t"}));
}

TEST_F(ExpoMarginTest, SaveWritesEditsByRowIdentityAddsAndDeletesOnce) {
    add("USDINR", 1000, 3, "FUTCUR");
    add("EURINR", 1000, 2.5);
    add("GBPINR", 1000, 2);
    const QStringList lines =
        drive({"open:ExpoMgnPer",
               // Deleted, shown again by a filter change, deleted at the save.
               "click:Grid1(1,2)", "click:Command4", "dump:Grid1", "set:Text1=E", "dump:Grid1",
               "set:Text1=",
               // An instrument renamed in the grid stays as stored; figures by the leading number.
               "set:Grid1(1,1)=XXXINR", "set:Grid1(2,1)=2000abc", "set:Grid1(3,1)= 3.5%",
               "set:Grid1(5,1)=",
               // New rows: one with a type, one without an instrument (never saved).
               "click:Command3", "set:Grid1(1,4)=JPYINR", "set:Grid1(2,4)=100000",
               "set:Grid1(3,4)=x", "set:Grid1(5,4)=FUTCUR", "click:Command3", "set:Grid1(2,5)=5",
               "click:Command1", "dump:Grid1",
               // The second save inserts nothing again.
               "click:Command1"});
    EXPECT_EQ(lines,
              (QStringList{"HEADER\tInstrument\tLotsize\tMTM(%)\tTYPE",
                           "ROW\tUSDINR\t1000\t3\tFUTCUR", "ROW\tGBPINR\t1000\t2\t",
                           "HEADER\tInstrument\tLotsize\tMTM(%)\tTYPE", "ROW\tEURINR\t1000\t2.5\t",
                           "MESSAGE\tMessage\tExposure Margin % Successfully Saved",
                           "HEADER\tInstrument\tLotsize\tMTM(%)\tTYPE", "ROW\tUSDINR\t2000\t3.5\t",
                           "ROW\tGBPINR\t1000\t2\t", "ROW\tJPYINR\t100000\t0\tFUTCUR",
                           "MESSAGE\tMessage\tExposure Margin % Successfully Saved"}));
    // An empty type is stored as NULL.
    EXPECT_EQ(table(),
              (QStringList{"USDINR|2000|3.5||1", "GBPINR|1000|2||1", "JPYINR|100000|0|FUTCUR|0"}));
}

TEST_F(ExpoMarginTest, AnEmptyLotSizeRefusesTheWholeSave) {
    add("USDINR", 1000, 3, "FUTCUR");
    add("EURINR", QVariant(), 2.5);  // as the daily margin import leaves it
    EXPECT_EQ(
        drive({"open:ExpoMgnPer", "set:Grid1(3,1)=9", "click:Grid1(1,2)", "click:Command1",
               "set:Grid1(2,2)=1000", "click:Command3", "set:Grid1(1,3)=GBPINR", "click:Command1"}),
        (QStringList{"MESSAGE\tValidate\tLotsize is Missing for EURINR",
                     "MESSAGE\tValidate\tLotsize is Missing for GBPINR"}));
    EXPECT_EQ(table(), (QStringList{"USDINR|1000|3|FUTCUR|0", "EURINR||2.5||1"}));
    // Deleting the row is not refused.
    EXPECT_EQ(drive({"open:ExpoMgnPer", "click:Grid1(2,2)", "click:Command4", "click:Command1"}),
              QStringList{"MESSAGE\tMessage\tExposure Margin % Successfully Saved"});
    EXPECT_EQ(table(), QStringList{"USDINR|1000|3|FUTCUR|0"});
}

TEST_F(ExpoMarginTest, AValueTooWideForItsColumnWritesNothing) {
    add("USDINR", 1000, 3);
    EXPECT_EQ(
        drive({"open:ExpoMgnPer", "set:Grid1(2,1)=5", "click:Command3", "set:Grid1(1,2)=GBPINR",
               "set:Grid1(2,2)=1000", "set:Grid1(5,2)=FUTCURRENCY", "click:Command1"}),
        QStringList{"MESSAGE\tError\tvalue too large for column "
                    "\"SYSADM\".\"COMTMPER\".\"TYPE\" (actual: 11, maximum: 10)"});
    EXPECT_EQ(table(), QStringList{"USDINR|1000|3||1"});
}

TEST_F(ExpoMarginTest, TheMasterMenuOpensTheEditorAndTheMarginBenefitPairs) {
    const QStringList lines =
        drive({"open:Main", "key:Text1=tester", "key:Text2=secret", "click:Command2",
               "state:m_Expomgn", "get:m_Expomgn", "click:m_Expomgn", "caption", "key:Text1={ESC}",
               "caption", "click:Command2", "state:m_marginbenmst", "get:m_marginbenmst",
               "click:m_marginbenmst", "caption", "key:Text1={ESC}", "caption"});
    ASSERT_GE(lines.size(), 8);
    EXPECT_EQ(lines.mid(lines.size() - 8),
              (QStringList{
                  "STATE\tm_Expomgn\t1\t1", "VALUE\tm_Expomgn\tExposure Margin % Entry/Edit",
                  "CAPTION\tExposure Margin Percentage  Entry/Edit",
                  // Esc does nothing here; the exit button closes.
                  "CAPTION\tExposure Margin Percentage  Entry/Edit", "STATE\tm_marginbenmst\t1\t1",
                  "VALUE\tm_marginbenmst\tSymbol Master(Margin Benefit)",
                  "CAPTION\tMargin Benefit Symbol Master",
                  "CAPTION\tTERAVOLK ( TEST BROKING )( Version 1)"}));
}

}  // namespace
}  // namespace tv
