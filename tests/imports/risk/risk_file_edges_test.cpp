// The edges of a risk import's text file: blanks (a space, a TAB, a no-break space) around every
// field of a record, and empty lines after its last, store what the bare file stores. Each
// field is read once, trimmed, before it is stored, compared or measured: a text field is stored
// without them, a one-character field is measured without them, a key is looked up without them.

#include <gtest/gtest.h>

#include <functional>

#include "client_margin_import.h"
#include "daily_margin_import.h"
#include "expo_margin_import.h"
#include "import_error.h"
#include "interaction.h"
#include "margin_file_support.h"
#include "margin_import_fixture.h"
#include "opening_balance_import.h"
#include "stock_holding_import.h"
#include "terminal_id_import.h"

namespace tv {
namespace {

class RiskFileEdges : public testing::MarginImportTest {
  protected:
    // Runs an import; its failure as text, empty on success.
    QString failure(const std::function<bool()>& run) {
        ui.takeEvents();
        try {
            if (run()) return {};
            const QStringList shown = ui.takeEvents();
            return shown.isEmpty() ? QStringLiteral("not every line was stored") : shown.join('\n');
        } catch (const std::exception& e) {
            return FailureText(e);
        }
    }

    ScriptedInteraction ui;
};

// Every field of the record lines (those after the first `header` lines) with `blank` on both
// sides of it.
QByteArray padded(const QStringList& lines, int header, QChar separator, const QString& blank) {
    QStringList out;
    for (int i = 0; i < lines.size(); ++i) {
        if (i < header) {
            out << lines[i];
            continue;
        }
        QStringList fields = lines[i].split(separator);
        for (QString& f : fields) f = blank + f + blank;
        out << fields.join(separator);
    }
    return (out.join('\n') + '\n').toUtf8();
}

TEST_F(RiskFileEdges, BlanksAroundFieldsAndEmptyLinesAtTheEndStoreWhatTheBareFileStores) {
    const struct Import {
        const char* name;
        QString fileName;
        QStringList lines;
        int header;  // lines before the records
        QChar separator;
        std::function<bool(const QString& path)> run;
        QString stored;  // the query of what the import stores
    } imports[] = {
        {"terminal ids",
         "ids.txt",
         {"NSE,B1,C002,B,S1,P1,x", "USE,B2,D001,C,S2,P2"},
         0,
         ',',
         [this](const QString& p) { return RunTerminalIdFileImport(db(), ui, p); },
         "SELECT EXCHANGE, BRANCHCODE, CLIENTID, RECORDTYPE, STATION, PROCLIENT "
         "FROM SYSADM.COBRANCHFILE ORDER BY ROWID"},
        {"NCDEX daily margin",
         "NCDEXMG25012010.txt",
         {"Sr,Type,Symbol,Expiry,IM,ELM,PreExp,Total,AddL,AddS,CashL,CashS",
          "1,FUTCOM,GUAR,20-JAN-2010,10,5,2,17,3,4,1,1",
          "2,FUTCOM,CHANA,20-JAN-2010,10,4,2,17,3,4,1,1"},
         1,
         ',',
         [this](const QString& p) { return ImportNcdexDailyMargin(db(), p, false) == 2; },
         "SELECT D.*, (SELECT GROUP_CONCAT(INSTRUMENT || '=' || MTMVALPER) FROM "
         "SYSADM.COMTMPER) FROM SYSADM.DLYMGN D ORDER BY ROWID"},
        {"MCX exposure margin",
         "expo.txt",
         {"Sr,Code,Name,Instrument,Expiry,Lot,Unit,ELM%", "1,2,3,GOLD,05-FEB-2010,6,7,5.5"},
         1,
         ',',
         [this](const QString& p) { return ImportMcxExposureMargins(db(), p) == 1; },
         "SELECT * FROM SYSADM.COMTMPER ORDER BY ROWID"},
        {"stock holding",
         "hold.txt",
         {"C001,2500.75", "C002,-3"},
         0,
         ',',
         [this](const QString& p) { return ImportStockHolding(db(), p) == 2; },
         "SELECT * FROM SYSADM.HOLDING ORDER BY ROWID"},
        {"Orbell ledger",
         "orbell.txt",
         {"NSE,C001,-1500.50", "MCX,C002,20"},
         0,
         ',',
         [this](const QString& p) { return finimport(db(), ui, p, "05-03-2026", {}); },
         "SELECT * FROM SYSADM.PARTYTRN ORDER BY ROWID"},
        {"Dravin ledger",
         "dravin.txt",
         {"C001|a|b|300", "C002|a|b|-4.5"},
         0,
         '|',
         [this](const QString& p) { return finimport1(db(), ui, p, "05-03-2026", {}); },
         "SELECT * FROM SYSADM.PARTYTRN ORDER BY ROWID"},
        // The line kept whole (RECORDMIRROR) and the serial number are the import's own.
        {"NSE client margin",
         "nse_mg13.csv",
         {"05-03-2026,C1,1,-2,3,4", "05-03-2026,C2,1.5,0,3,"},
         0,
         ',',
         [this](const QString& p) { return ImportMarginFile_NSE(db(), ui, p); },
         "SELECT WDATE, ACTUALCODE, MARGIN, INITMARGIN, MTMVALUE, FILETYPE, EXCHANGE, SPLMGN, "
         "CLIENTCD FROM SYSADM.FOMARGIN ORDER BY ROWID"},
        {"MCX client margin",
         "mcx_mg13.csv",
         {"05MAR2026,a,b,c,M1,d,1,e,f,g,2", "05MAR2026,a,b,c,M2,d,,e,f,g,7.25"},
         0,
         ',',
         [this](const QString& p) { return ImportMarginFile_MCX(db(), ui, p); },
         "SELECT WDATE, ACTUALCODE, MARGIN, INITMARGIN, MTMVALUE, FILETYPE, EXCHANGE, SPLMGN, "
         "CLIENTCD FROM SYSADM.FOMARGIN ORDER BY ROWID"},
    };
    const struct Edge {
        const char* name;
        std::function<QByteArray(const Import&)> content;
    } edges[] = {
        {"spaces around every field",
         [](const Import& i) { return padded(i.lines, i.header, i.separator, " "); }},
        {"a TAB around every field",
         [](const Import& i) { return padded(i.lines, i.header, i.separator, "\t"); }},
        {"a no-break space around every field",
         [](const Import& i) { return padded(i.lines, i.header, i.separator, QChar(0xA0)); }},
        {"an empty line after the last",
         [](const Import& i) { return padded(i.lines, i.header, i.separator, QString()) + "\n"; }},
        {"three empty lines, CR LF",
         [](const Import& i) {
             QByteArray text = padded(i.lines, i.header, i.separator, QString());
             text.replace("\n", "\r\n");
             return text + "\r\n\r\n\r\n";
         }},
    };
    const auto reset = [this] {
        for (const char* table :
             {"COBRANCHFILE", "DLYMGN", "COMTMPER", "HOLDING", "PARTYTRN", "FOMARGIN"})
            db().exec(QStringLiteral("DELETE FROM SYSADM.%1").arg(QLatin1String(table)));
    };
    for (const Import& i : imports) {
        SCOPED_TRACE(i.name);
        reset();
        const QString bare = file(i.fileName, padded(i.lines, i.header, i.separator, QString()));
        ASSERT_EQ(failure([&] { return i.run(bare); }), QString());
        const QStringList expected = rows(i.stored);
        ASSERT_FALSE(expected.isEmpty());
        for (const Edge& e : edges) {
            SCOPED_TRACE(e.name);
            reset();
            const QString path = file(i.fileName, e.content(i));
            EXPECT_EQ(failure([&] { return i.run(path); }), QString());
            EXPECT_EQ(rows(i.stored), expected);
        }
    }
}

// An empty line inside a file is still a line, refused by the record it should be; the NCDEX
// margin file alone ends at its first empty line, and says what that left unread.
TEST_F(RiskFileEdges, AnEmptyLineBeforeARecordIsNoEnd) {
    const QString holding = file("hold.txt", "C001,1\n\nC002,2\n\n");
    EXPECT_TRUE(failure([&] {
                    return ImportStockHolding(db(), holding) > 0;
                }).contains(" line 2: 1 field, where at least 2 are expected"));
    const QString ids = file("ids.txt", "NSE,B1,C002,B,S1,P1\n\n\nNSE,B2,C003,B,S1,P1\n");
    EXPECT_TRUE(failure([&] {
                    return RunTerminalIdFileImport(db(), ui, ids);
                }).contains(" line 2: 1 field, where at least 6 are expected"));

    const QString ncdex = file("NCDEXMG25012010.txt",
                               "h\n1,FUTCOM,GUAR,20-JAN-2010,10,5,2,17,3,4,1,1\n\n"
                               "1,FUTCOM,LATE,20-JAN-2010,10,4,2,17,3,4,1,1\n\n");
    QString unread;
    EXPECT_EQ(ImportNcdexDailyMargin(db(), ncdex, false, {}, &unread), 1);
    EXPECT_EQ(unread,
              ncdex + " line 3 is empty and ends the file: the 1 line after it was not read");
    const QString headerAlone = file("NCDEXMG25012010.txt", "h\n\n\n");
    EXPECT_TRUE(failure([&] {
                    return ImportNcdexDailyMargin(db(), headerAlone, false) > 0;
                }).contains("the file holds its header line alone"));
}

}  // namespace
}  // namespace tv
