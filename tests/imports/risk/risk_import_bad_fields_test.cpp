// Every risk-parameter, margin and ledger import walked by its declared layout: the valid record
// and its valid shapes land as the file says, and every field's bad values are refused naming
// the file, the line and the field with nothing changed. Then the files as the exchanges and the
// back office write them, with the columns their layouts do not read.

#include <gtest/gtest.h>

#include <functional>

#include "client_margin_import.h"
#include "daily_margin_import.h"
#include "expo_margin_import.h"
#include "import_error.h"
#include "interaction.h"
#include "layout_walk.h"
#include "margin_import_fixture.h"
#include "opening_balance_import.h"
#include "record_layout.h"
#include "session.h"
#include "span_param_import.h"
#include "stock_holding_import.h"
#include "terminal_id_import.h"
#include "workbook_reader.h"

namespace tv {
namespace {

using testing::LayoutWalk;
using testing::ThrownOutcome;
using testing::WalkCounts;
using testing::WalkOutcome;

// A run that reports through message boxes: success is its result.
WalkOutcome shown(ScriptedInteraction& ui, bool ok) {
    return {ok, ui.takeEvents().join('\n')};
}

QString el(const QString& name, const QString& body) {
    return "<" + name + ">" + body + "</" + name + ">";
}

// A SPAN document of one line whose elements are the parameter row's fields, by position: a
// future, an option of the same underlying and a combined commodity's spread.
QString spanDocument(const QStringList& f) {
    QString ra;
    for (int i = 0; i < 16; ++i) ra += el("a", f.value(7 + i));
    ra = el("ra", ra);
    const QString und = el("undPf", el("exch", f.value(0)) + el("pfCode", f.value(1)));
    const QString fut = el("fut", el("p", f.value(2)) + el("setlDate", f.value(3)) + ra);
    const QString opt = el("opt", el("o", f.value(4)) + el("k", f.value(5)) + el("p", f.value(2)) +
                                      el("d", f.value(6)) + ra);
    const QString options = el("oopPf", und + el("series", el("setlDate", f.value(3)) + opt));
    const QString spread =
        el("ccDef", el("cc", f.value(1)) + el("dSpread", el("rate", el("val", f.value(23)))));
    return "<?xml version=\"1.0\"?><spanFile><pointInTime><clearingOrg>" +
           el("exchange", el("exch", f.value(0)) + el("futPf", und + fut) + options) + spread +
           "</clearingOrg></pointInTime></spanFile>\n";
}

class RiskImportLayouts : public testing::MarginImportTest {
  protected:
    RiskImportLayouts() { session.WorkingDate = "05-03-2026"; }

    // A walk whose reset empties `table` and writes `old`, the row a refused file must leave.
    LayoutWalk walk(const RecordLayout& layout, const QString& fileName, const QStringList& valid,
                    const QString& table, const QString& old, const QString& snapshot) {
        LayoutWalk w;
        w.layout = &layout;
        w.fileName = fileName;
        w.valid = valid;
        w.reset = [this, table, old] {
            db().exec("DELETE FROM " + table);
            db().exec(old);
            ui.takeEvents();
        };
        w.snapshot = [this, snapshot] { return rows(snapshot).join('\n'); };
        return w;
    }

    void expectWalked(const LayoutWalk& w) {
        const WalkCounts counts = testing::WalkLayout(w);
        EXPECT_GT(counts.valid, 2) << w.layout->name().toStdString();
        EXPECT_GT(counts.bad, 5) << w.layout->name().toStdString();
    }

    ScriptedInteraction ui;
    Session session;
    // The cells of the sheet the MCX margin walk writes, as the workbook reader gives them.
    QVariantList sheetRow;
};

// The serial number and the line kept whole are the import's, not the fields'.
const char* const kMarginColumns =
    "SELECT WDATE, ACTUALCODE, MARGIN, INITMARGIN, MTMVALUE, FILETYPE, EXCHANGE, SPLMGN, "
    "CLIENTCD FROM SYSADM.FOMARGIN ORDER BY ROWID";

TEST_F(RiskImportLayouts, ClientMarginFiles) {
    LayoutWalk nse = walk(NseMarginLayout(), "nse_mg13.csv",
                          {"05-03-2026", "C1", "1", "-2", "3", "4"}, "SYSADM.FOMARGIN",
                          "INSERT INTO SYSADM.FOMARGIN (WDATE, CLIENTCD, MARGIN, EXCHANGE, "
                          "FILETYPE) VALUES ('2026-03-05', 'OLD', 1, 'NSE', 'MG13')",
                          kMarginColumns);
    nse.run = [this](const QString& p) { return shown(ui, ImportMarginFile_NSE(db(), ui, p)); };
    expectWalked(nse);

    LayoutWalk mcx =
        walk(McxMarginLayout(), "mcx_mg13.csv",
             {"05MAR2026", "a", "b", "c", "M1", "d", "1", "e", "f", "g", "2"}, "SYSADM.FOMARGIN",
             "INSERT INTO SYSADM.FOMARGIN (WDATE, CLIENTCD, MARGIN, EXCHANGE, "
             "FILETYPE) VALUES ('2026-03-05', 'OLD', 1, 'MCX', 'MG13')",
             kMarginColumns);
    mcx.run = [this](const QString& p) { return shown(ui, ImportMarginFile_MCX(db(), ui, p)); };
    expectWalked(mcx);
}

TEST_F(RiskImportLayouts, DailyMarginFiles) {
    const QString old =
        "INSERT INTO SYSADM.DLYMGN(MDATE,SYMBOL,EXCHANGE) VALUES('2010-01-20','OLD','MCX'),"
        "('2010-01-20','OLD','NCDEX')";
    const QString snapshot =
        "SELECT D.*, (SELECT GROUP_CONCAT(INSTRUMENT || '=' || MTMVALPER) FROM SYSADM.COMTMPER) "
        "FROM SYSADM.DLYMGN D ORDER BY ROWID";
    for (const bool preExpiry : {true, false}) {
        LayoutWalk w =
            walk(NcdexMarginLayout(preExpiry), "NCDEXMG25012010.txt",
                 {"1", "FUTCOM", "GUAR", "20-JAN-2010", "10", "5", "2", "17", "3", "4", "1", "1"},
                 "SYSADM.DLYMGN", old, snapshot);
        w.before = {"Sr,Type,Symbol,Expiry,IM,ELM,PreExp,Total,AddL,AddS,CashL,CashS"};
        const std::function<void()> reset = w.reset;
        w.reset = [this, reset] {
            db().exec("DELETE FROM SYSADM.COMTMPER");
            reset();
        };
        w.run = [this, preExpiry](const QString& p) {
            return ThrownOutcome([&] { ImportNcdexDailyMargin(db(), p, preExpiry); });
        };
        expectWalked(w);
    }

    // The workbook's row as the reader gives its cells, text cells where Jet reads mixed columns
    // as text; its first row holds the titles.
    LayoutWalk mcx = walk(
        McxMarginSheetLayout(), "mcx_margin.xls",
        {"x", "01/25/2010", "y", "GOLD", "02/05/2010", "6", "7", "8", "9", "10", "11", "12", "13"},
        "SYSADM.DLYMGN", old, snapshot);
    mcx.workbookRow = 2;
    mcx.cellsAsGiven = true;
    mcx.writeWorkbook = [this](const QString& path, const QVariantList& cells) {
        sheetRow = cells;
        file(QFileInfo(path).fileName(), "workbook");
    };
    mcx.run = [this](const QString& p) {
        return ThrownOutcome([&] {
            ImportMcxDailyMargin(db(), p, [this](const QString&) {
                // The reader leaves off a row's empty cells at its end.
                QVariantList cells = sheetRow;
                while (!cells.isEmpty() && WorkbookCellText(cells.last()).isEmpty())
                    cells.removeLast();
                return QList<QVariantList>{cells};
            });
        });
    };
    expectWalked(mcx);
}

TEST_F(RiskImportLayouts, ExposureHoldingLedgerAndTerminalIdFiles) {
    LayoutWalk expo =
        walk(ExposureMarginLayout(), "expo.txt",
             {"1", "2", "3", "GOLD", "05-FEB-2010", "6", "7", "5.5"}, "SYSADM.COMTMPER",
             "INSERT INTO SYSADM.COMTMPER(INSTRUMENT,MTMVALPER,EXCHANGE) "
             "VALUES('OLD',1,'MCX')",
             "SELECT * FROM SYSADM.COMTMPER ORDER BY ROWID");
    expo.before = {"Sr,Code,Name,Instrument,Expiry,Lot,Unit,ELM%"};
    expo.run = [this](const QString& p) {
        return ThrownOutcome([&] { ImportMcxExposureMargins(db(), p); });
    };
    expectWalked(expo);

    LayoutWalk holding =
        walk(StockHoldingLayout(), "hold.txt", {"C001", "2500.75"}, "SYSADM.HOLDING",
             "INSERT INTO SYSADM.HOLDING(PARTY_CD,VALUE) VALUES('OLD',1)",
             "SELECT * FROM SYSADM.HOLDING ORDER BY ROWID");
    holding.run = [this](const QString& p) {
        return ThrownOutcome([&] { ImportStockHolding(db(), p); });
    };
    expectWalked(holding);

    const QString oldLedger =
        "INSERT INTO SYSADM.PARTYTRN VALUES ('OLD', 'NSE', '2026-01-02', 10, 0, 'O', "
        "'2026-01-02')";
    const QString ledger = "SELECT * FROM SYSADM.PARTYTRN ORDER BY ROWID";
    LayoutWalk orbell = walk(OrbellBalanceLayout(), "orbell.txt", {"NSE", "C001", "-1500.50"},
                             "SYSADM.PARTYTRN", oldLedger, ledger);
    orbell.run = [this](const QString& p) {
        return shown(ui, finimport(db(), ui, p, "05-03-2026", {}));
    };
    expectWalked(orbell);

    LayoutWalk dravin = walk(DravinBalanceLayout(), "dravin.txt", {"C001", "a", "b", "300"},
                             "SYSADM.PARTYTRN", oldLedger, ledger);
    dravin.run = [this](const QString& p) {
        return shown(ui, finimport1(db(), ui, p, "05-03-2026", {}));
    };
    expectWalked(dravin);

    LayoutWalk ids = walk(TerminalIdLayout(), "userid.txt", {"NSE", "T01", "C001", "B", "1", "P01"},
                          "SYSADM.COBRANCHFILE",
                          "INSERT INTO SYSADM.COBRANCHFILE (EXCHANGE, BRANCHCODE) "
                          "VALUES ('NSE', 'OLD')",
                          "SELECT * FROM SYSADM.COBRANCHFILE ORDER BY ROWID");
    ids.run = [this](const QString& p) { return shown(ui, RunTerminalIdFileImport(db(), ui, p)); };
    expectWalked(ids);
}

// The text imports read a line at a time: a bad record is refused, naming its line, before the
// next line is read. Each file here goes on after its bad record into a hole of a terabyte (a
// sparse file: a line of NUL bytes that no reading of the whole file would get through).
TEST_F(RiskImportLayouts, ATextImportRefusesItsFirstBadLineBeforeReadingTheRest) {
    const struct {
        const char* name;
        QByteArray head;
        int badLine;
        std::function<WalkOutcome(const QString&)> run;
    } cases[] = {
        {"nse_mg13.csv", "05-03-2026,C1,x,1,1,1\n", 1,
         [this](const QString& p) { return shown(ui, ImportMarginFile_NSE(db(), ui, p)); }},
        {"mcx_mg13.csv", "05MAR2026,a,b,c,M1,d,x,e,f,g,2\n", 1,
         [this](const QString& p) { return shown(ui, ImportMarginFile_MCX(db(), ui, p)); }},
        {"NCDEXMG25012010.txt", "h\n1,FUTCOM,GUAR,20-JAN-2010,x,5,2,17,3,4,1,1\n", 2,
         [this](const QString& p) {
             return ThrownOutcome([&] { ImportNcdexDailyMargin(db(), p, false); });
         }},
        {"expo.txt", "h\n1,2,3,GOLD,05-FEB-2010,6,7,x\n", 2,
         [this](const QString& p) {
             return ThrownOutcome([&] { ImportMcxExposureMargins(db(), p); });
         }},
        {"hold.txt", "C001,x\n", 1,
         [this](const QString& p) { return ThrownOutcome([&] { ImportStockHolding(db(), p); }); }},
        {"orbell.txt", "NSE,C001,x\n", 1,
         [this](const QString& p) { return shown(ui, finimport(db(), ui, p, "05-03-2026", {})); }},
        {"dravin.txt", "C001|a|b|x\n", 1,
         [this](const QString& p) { return shown(ui, finimport1(db(), ui, p, "05-03-2026", {})); }},
        {"userid.txt", "NSE,T0123456789012345,C001,B,1,P01\n", 1,
         [this](const QString& p) { return shown(ui, RunTerminalIdFileImport(db(), ui, p)); }},
    };
    for (const auto& c : cases) {
        const QString path = file(c.name, c.head);
        ASSERT_TRUE(QFile::resize(path, c.head.size() + (qint64(1) << 40))) << c.name;
        const WalkOutcome outcome = c.run(path);
        EXPECT_FALSE(outcome.ok) << c.name;
        EXPECT_TRUE(outcome.told.contains(QStringLiteral("%1 line %2").arg(path).arg(c.badLine)))
            << c.name << ": " << outcome.told.toStdString();
        EXPECT_FALSE(outcome.told.contains("NUL")) << outcome.told.toStdString();
        QFile::remove(path);
    }
}

TEST_F(RiskImportLayouts, SpanParameterFiles) {
    // RISKPARAM, RISKPARAM_MCX, RISKPARAM_USE and RISKPARAM_BSE: one layout, each exchange's
    // rows under its own code.
    const std::pair<SpanExchange, const char*> exchanges[] = {{SpanExchange::NSE, "NSE"},
                                                              {SpanExchange::MCX, "MCX"},
                                                              {SpanExchange::USE, "USE"},
                                                              {SpanExchange::BSE, "BSE"}};
    for (const auto& [exchange, code] : exchanges) {
        QStringList valid = {code, "USDINR", "83.25", "2026-12-29", "C", "83.5", "0.5"};
        for (int i = 0; i < 16; ++i) valid << QString::number(i - 8) + ".5";
        valid << "0.75";
        LayoutWalk w =
            walk(SpanParamLayout(), "span.xml", valid, "SYSTEM.CUREPCAT$_PARAM_FILE",
                 QStringLiteral("INSERT INTO SYSTEM.CUREPCAT$_PARAM_FILE (EXCHANGE, SYMBOL) "
                                "VALUES ('%1', 'OLD')")
                     .arg(code),
                 "SELECT * FROM SYSTEM.CUREPCAT$_PARAM_FILE ORDER BY ROWID");
        // The walk's record, its fields split again, becomes the document's elements.
        w.text = [](const QString& line) {
            return spanDocument(line.split(SpanParamLayout().separator()));
        };
        w.run = [this, exchange](const QString& p) {
            return shown(ui, ImportSpanParams(db(), ui, session, exchange, p));
        };
        expectWalked(w);
    }
}

// The files as the exchanges and the back office write them: columns past those read, a line
// ended by its separator, keys with blanks around them. Each lands as its layout reads it.
TEST_F(RiskImportLayouts, FilesOfTheRealLayoutsLand) {
    // An NSE MG13 file with a seventh field, an MCX one with a twelfth.
    EXPECT_TRUE(ImportMarginFile_NSE(
        db(), ui,
        file("nse.csv", "05-03-2026, C9 ,100.5,-20,80.5,,12.25\n05-03-2026,C10,1,2,3,4,\n")));
    EXPECT_TRUE(ImportMarginFile_MCX(db(), ui,
                                     file("mcx.csv", "05MAR2026,a,b,c, C9 ,d,7.5,e,f,g,900,1\n")));
    EXPECT_EQ(rows("SELECT EXCHANGE, CLIENTCD, ACTUALCODE, INITMARGIN, MTMVALUE, MARGIN, SPLMGN "
                   "FROM SYSADM.FOMARGIN ORDER BY ROWID"),
              (QStringList{"NSE|C9|C9|100.5|-20|80.5|-", "NSE|C10|C10|1|2|3|4",
                           "MCX|C9|C9|-|-|900|7.5"}));
    // An exposure-margin file with a ninth field.
    EXPECT_EQ(
        ImportMcxExposureMargins(db(), file("expo.txt", "h\n1,2,3, GOLD ,05-FEB-2010,6,7,5.5,9\n")),
        1);
    EXPECT_EQ(rows("SELECT INSTRUMENT, MTMVALPER, EXPIRYDATE FROM SYSADM.COMTMPER"),
              QStringList{"GOLD|5.5|2010-02-05"});
    // A stock holding file with a third field.
    EXPECT_EQ(ImportStockHolding(db(), file("hold.txt", "H001,2500.75,10\n C9 ,5\n")), 2);
    EXPECT_EQ(rows("SELECT * FROM SYSADM.HOLDING ORDER BY ROWID"),
              (QStringList{"H001|2500.75", "C9|5"}));
    // The Orbell ledger with a fourth field: the day's deposits load.
    EXPECT_TRUE(finimport(db(), ui, file("orbell.txt", "NSE,C001,1500.50,1\nNSE, C9 ,-2,x\n"),
                          "05-03-2026", {}));
    EXPECT_EQ(rows("SELECT PARTY_CD, EXCHANGE, CREDIT, DEBIT FROM SYSADM.PARTYTRN ORDER BY ROWID"),
              (QStringList{"C001|NSE|1500.5|0", "C9|NSE|0|2"}));
    // A terminal-id file with a seventh field and the user id written with blanks.
    EXPECT_TRUE(RunTerminalIdFileImport(db(), ui, file("ids.txt", "NSE, T9 ,C9,B,1,P9,x\n")));
    EXPECT_EQ(rows("SELECT EXCHANGE, BRANCHCODE, CLIENTID FROM SYSADM.COBRANCHFILE"),
              QStringList{"NSE|T9|C9"});
}

// A workbook's date cell the calendar does not hold is refused, never stored as no date.
TEST_F(RiskImportLayouts, AMarginDateBeyondTheCalendarIsRefused) {
    db().exec("INSERT INTO SYSADM.DLYMGN(MDATE,SYMBOL,EXCHANGE) VALUES('2010-01-20','OLD','MCX')");
    const QStringList before = rows("SELECT * FROM SYSADM.DLYMGN ORDER BY ROWID");
    for (const QVariant& mdate : {QVariant(QDate()), QVariant(QDateTime()), QVariant()}) {
        try {
            ImportMcxDailyMargin(db(), "/in/mcx.xls", [&](const QString&) {
                return QList<QVariantList>{{"x", mdate, "y", "GOLD", QDate(2010, 2, 5), 6.0}};
            });
            ADD_FAILURE() << mdate.typeName();
        } catch (const ImportError& e) {
            EXPECT_TRUE(e.message().startsWith("/in/mcx.xls row 2, field MDATE: "))
                << e.message().toStdString();
        }
        EXPECT_EQ(rows("SELECT * FROM SYSADM.DLYMGN ORDER BY ROWID"), before);
    }
}

}  // namespace
}  // namespace tv
