// The online trade imports and the Excel rate sheet driven with the one set of bad fields: the F&O
// and NCDEX trade files, a side of the two-sided NCDEX line, and the rate sheet (excelimport).
// A bad field, a short line or a file with no record refuses the file, naming it (and the line or
// row and the field), and nothing of it is stored.

#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>

#include "bad_fields.h"
#include "layout_walk.h"
#include "workbook_rows.h"
#include "database.h"
#include "excel_rate_sheet_import.h"
#include "fo_trade_import.h"
#include "interaction.h"
#include "ncdex_trade_import.h"
#include "temp_install.h"
#include "trade_import_test_rows.h"

namespace tv {
namespace {

using testing::BadFields;
using testing::FieldKind;

// A good line of the F&O file (24 fields) and of the one-sided NCDEX file (26 fields).
QStringList foLine(const QString& tradeNo) {
    QStringList f(24, QStringLiteral("x"));
    f[0] = tradeNo;
    f[2] = "FUTCUR";
    f[3] = "USDINR";
    f[4] = "26MAR2009";
    f[5] = "0";
    f[11] = "T1";
    f[12] = "0";
    f[13] = "1";
    f[14] = "5";
    f[15] = "45.25";
    f[17] = "C01";
    f[18] = "M1";
    f[21] = "05 MAR 2009 09:59:59";
    f[22] = "05 MAR 2009 10:00:01";
    f[23] = "900" + tradeNo;
    return f;
}

QStringList ncdexLine(const QString& tradeNo) {
    QStringList f(26, QStringLiteral("x"));
    f[0] = tradeNo;
    f[1] = "11";
    f[3] = "FUTCOM";
    f[4] = "GOLD";
    f[5] = "05DEC2008";
    f[12] = "U1";
    f[13] = "0";
    f[14] = "2";
    f[15] = "7";
    f[16] = "12000";
    f[18] = "CL1";
    f[23] = "05 MAR 2009 10:00:01";
    f[25] = "800" + tradeNo;
    return f;
}

// Field positions (from 0) of each kind; -1 where the path reads none of the kind.
struct Places {
    int number, whole, date, key;
};

class OnlineTradeFieldsTest : public ::testing::Test {
  protected:
    OnlineTradeFieldsTest() {
        in.tradeDate = "05-03-2009";
        in.exchangeCode = "X";
        in.proCode = "PRO1";
    }
    // The cases of one path: each bad field in place of a good one of each kind it is no value
    // of, in the second line.
    static QList<std::pair<QString, QStringList>> badLines(const QStringList& good,
                                                           const Places& at) {
        QList<std::pair<QString, QStringList>> out;
        for (const auto& bad : BadFields()) {
            const std::pair<FieldKind, int> kinds[] = {{FieldKind::Number, at.number},
                                                       {FieldKind::Whole, at.whole},
                                                       {FieldKind::Date, at.date},
                                                       {FieldKind::Key, at.key}};
            for (const auto& [kind, field] : kinds) {
                if (field < 0 ||
                    std::find(bad.kinds.begin(), bad.kinds.end(), kind) == bad.kinds.end())
                    continue;
                QStringList line = good;
                line[field] = bad.text;
                out.append({QStringLiteral("%1 in field %2").arg(bad.name).arg(field + 1), line});
            }
        }
        QStringList shortLine = good;
        shortLine.removeLast();
        out.append({"a field short", shortLine});
        return out;
    }
    void writeFile(const QString& name, const QList<QStringList>& lines) {
        in.filePath = dir.filePath(name);
        QFile f(in.filePath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (const QStringList& l : lines) f.write(l.join(',').toUtf8() + "\r\n");
    }
    // What a run refused with; empty when it refused nothing.
    QString refusal(const std::function<void()>& run) {
        try {
            run();
        } catch (const TradeFileError& e) {
            return e.message();
        }
        return {};
    }
    int count(const QString& table) { return testing::RowCount(db(), table); }
    Database& db() { return install.db(); }

    testing::TempInstall install;
    QTemporaryDir dir;
    ScriptedInteraction ui;
    OnlineImportInputs in;
    OnlineImportState state;
};

// Each trade file's layout walked: the valid shapes land, each field's bad values refuse the file
// naming it, the line and the field, and store nothing.
TEST_F(OnlineTradeFieldsTest, EveryLayoutIsWalked) {
    const auto snapshotOf = [this](const QString& table) {
        return [this, table] {
            // Every column the imports write but the serial, which a sequence gives.
            return testing::QueryRows(
                       db(),
                       "select tradeno,trade_date,instrument_type,symbol,expirydate,strikeprice,"
                       "optiontype,tradeprice,trade_time,trn_qty,branchid,userid,orderno,"
                       "orgclientid,clientcode,securityname,tradestatus from sysadm." +
                           table + " order by rowid")
                .join('\n');
        };
    };
    const auto reset = [this] {
        for (const char* t : {"fotrnmast", "cotrnmast", "fodailyprice"})
            db().exec(QStringLiteral("delete from sysadm.%1").arg(QLatin1String(t)));
        for (const char* t : {"FO05032009", "NCDEX05032009"})
            db().exec(QStringLiteral("drop table if exists sysadm.%1").arg(QLatin1String(t)));
        ui.takeEvents();
    };
    // A refusal is thrown; a success is the run having stored (no box but NCDEX's own).
    const auto outcome = [this](const std::function<TradeImportResult()>& run) {
        testing::WalkOutcome o = testing::ThrownOutcome([&] {
            if (!run().ran) throw TradeFileError(ui.takeEvents().join('\n'));
        });
        return o;
    };

    testing::LayoutWalk fo;
    fo.layout = &FoTradeFileLayout();
    fo.valid = foLine("101");
    fo.fileName = "fo_trades.txt";
    fo.reset = reset;
    fo.snapshot = snapshotOf("fotrnmast");
    fo.run = [&](const QString& p) {
        in.filePath = p;
        return outcome([&] { return FOimport(db(), ui, in, state, {}); });
    };
    testing::WalkLayout(fo);

    testing::LayoutWalk ncdex = fo;
    ncdex.layout = &NcdexTradeFileLayout();
    ncdex.valid = ncdexLine("101");
    ncdex.fileName = "ncdex_trades.txt";
    ncdex.snapshot = snapshotOf("cotrnmast");
    // The first line's trade date and time carries the file's date, which must be the day's.
    ncdex.fixedFields = {"TRADE_DATE"};
    ncdex.run = [&](const QString& p) {
        in.filePath = p;
        return outcome([&] { return ncdexdirectimport(db(), ui, in, state, {}); });
    };
    testing::WalkLayout(ncdex);

    // Each side of the two-sided line, from the line the window keeps.
    QStringList twoSided(36, QStringLiteral("x"));
    twoSided[0] = "NCDEXTRD00777";
    twoSided[1] = "05-MAR-2009";
    twoSided[4] = "FUTCOM";
    twoSided[5] = "GOLD";
    twoSided[6] = "05-DEC-2008";
    twoSided[7] = "0";
    twoSided[12] = "12500.5";
    twoSided[13] = "05-MAR-2009 10:00:01";
    twoSided[14] = "25";
    twoSided[32] = "11";
    twoSided[33] = "12";
    for (const bool buy : {true, false}) {
        testing::LayoutWalk side = ncdex;
        side.layout = &NcdexTwoSidedLayout(buy);
        side.valid = buy ? twoSided.mid(0, 35) : twoSided;
        side.fileName = "The current trade line";
        side.namesLine = false;
        side.fixedFields = {};
        side.run = [&, buy](const QString& p) {
            QFile f(p);
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            // The window keeps the line split at ",", the trade number with its prefix.
            state.lineFields = QString::fromUtf8(f.readLine()).chopped(1).split(',');
            // The prefix stands inside the blanks around the field, as a file writes it.
            if (!state.lineFields.isEmpty()) {
                QString& id = state.lineFields[0];
                qsizetype lead = 0;
                while (lead < id.size() && id.at(lead).isSpace()) ++lead;
                id.insert(lead, "NCDEXTRD");
            }
            return testing::ThrownOutcome([&] {
                buy ? ncdex_buy(db(), state, "BUYER", {}) : ncdex_sale(db(), state, "SELLER", {});
            });
        };
        side.valid[0] = "00777";
        testing::WalkLayout(side);
    }

    for (const auto& import : {FOimport, ncdexdirectimport}) {
        writeFile("trades.txt", {});
        EXPECT_EQ(refusal([&] { import(db(), ui, in, state, {}); }),
                  in.filePath + ": the file holds no trade.");
    }
}

// The files as the exchanges write them: the fields past those read hold whatever the terminal
// puts there, and a line may end with its separator.
TEST_F(OnlineTradeFieldsTest, ExchangeLinesWithUnreadTailsLand) {
    QStringList fo = foLine("101");
    fo << "CTCL9" << "1,054.25" << "";
    writeFile("fo.txt", {fo});
    FOimport(db(), ui, in, state, {});
    EXPECT_EQ(testing::QueryRows(db(), "select clientcode, trn_qty, tradeprice from "
                                       "sysadm.fotrnmast order by rowid"),
              (QStringList{"C01 5 45.25", "X -5 45.25"}));
    QStringList nc = ncdexLine("101");
    nc[13] = "";  // a future: no strike
    nc << "tail" << "";
    writeFile("nc.txt", {nc});
    ncdexdirectimport(db(), ui, in, state, {});
    EXPECT_EQ(testing::QueryRows(db(), "select strikeprice, trn_qty from sysadm.cotrnmast "
                                       "order by rowid"),
              (QStringList{"0 7", "0 -7"}));
}

// Every line's date and time is read as the first line's is: trimmed, then cut, its date read as
// a date. Blanks around it or between its parts leave the trade time what it is, on the first
// line (which gives the file's date) and on a later one; a later line whose date-time holds no
// date refuses the file naming the line and the field, and stores nothing.
TEST_F(OnlineTradeFieldsTest, EveryLinesDateAndTimeIsReadAsTheFirstLinesIs) {
    const struct {
        const char* name;
        std::function<QStringList(const QString&)> line;
        int at;  // the date-time field whose time is the trade time
        QString field;
        QString table;
        std::function<TradeImportResult()> run;
    } paths[] = {
        {"FOimport", foLine, 22, "TRADE_TIME", "fotrnmast",
         [&] { return FOimport(db(), ui, in, state, {}); }},
        {"ncdexdirectimport", ncdexLine, 23, "TRADE_DATE", "cotrnmast",
         [&] { return ncdexdirectimport(db(), ui, in, state, {}); }},
    };
    const QString good = "05 MAR 2009 10:00:01";
    for (const auto& p : paths) {
        for (const QString& when :
             QStringList{" " + good, good + " ", "  05 MAR 2009   10:00:01  "}) {
            SCOPED_TRACE(std::string(p.name) + ": \"" + when.toStdString() + "\"");
            db().exec("delete from sysadm." + p.table);
            db().exec("drop table if exists sysadm.FO05032009");
            db().exec("drop table if exists sysadm.NCDEX05032009");
            QStringList first = p.line("101"), second = p.line("102");
            first[p.at] = second[p.at] = when;
            writeFile("trades.txt", {first, second});
            EXPECT_EQ(refusal([&] { p.run(); }), "");
            EXPECT_EQ(testing::QueryRows(db(), "select distinct trade_time from sysadm." + p.table),
                      QStringList{"10:00:01"});
        }
        for (const char* bad : {"31 FEB 2009", "XX XXX XXXX", "05 MAR 09 10:21:00"}) {
            SCOPED_TRACE(std::string(p.name) + ": " + bad);
            db().exec("delete from sysadm." + p.table);
            QStringList second = p.line("102");
            second[p.at] = bad;
            writeFile("trades.txt", {p.line("101"), second});
            const QString told = refusal([&] { p.run(); });
            EXPECT_TRUE(told.startsWith(in.filePath + " line 2, field " + p.field + ": \"") &&
                        told.contains("is not a date"))
                << told.toStdString();
            EXPECT_EQ(count(p.table), 0);
        }
    }
}

// The online trade files' paths, each driven by its layout: the line builder, the table written
// and the run.
struct OnlinePath {
    const char* name;
    const RecordLayout* layout;
    std::function<QStringList(const QString&)> line;
    QString table;
    bool sideOfASet;  // the side is one of the format's values (NCDEX takes any: "1" or not)
};

// What a run stores of each trade (the client row and its mirror), the serial aside.
QStringList storedTrades(Database& db, const QString& table) {
    return testing::TradeRows(db, "select tradeno, trade_date, trade_time, trn_qty, clientcode, "
                                  "orgclientid, userid, tradestatus, securityname, strikeprice, "
                                  "tradeprice, orderno from sysadm." +
                                      table + " order by rowid");
}

class OnlineTradeEdgesTest : public OnlineTradeFieldsTest {
  protected:
    QList<OnlinePath> paths() {
        return {{"FOimport", &FoTradeFileLayout(), foLine, "fotrnmast", true},
                {"ncdexdirectimport", &NcdexTradeFileLayout(), ncdexLine, "cotrnmast", false}};
    }
    // Runs the path over the file's text from a clean start: its refusal, or its boxes.
    QString run(const OnlinePath& p, const QByteArray& text) {
        for (const char* t : {"fotrnmast", "cotrnmast", "fodailyprice"})
            db().exec(QStringLiteral("delete from sysadm.%1").arg(QLatin1String(t)));
        for (const char* t : {"FO05032009", "NCDEX05032009"})
            db().exec(QStringLiteral("drop table if exists sysadm.%1").arg(QLatin1String(t)));
        in.filePath = dir.filePath("trades.txt");
        QFile f(in.filePath);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        const QString refused = refusal([&] {
            if (p.table == "fotrnmast")
                FOimport(db(), ui, in, state, {});
            else
                ncdexdirectimport(db(), ui, in, state, {});
        });
        QStringList told = ui.messages();
        ui.takeEvents();
        // NCDEX says its success; nothing else is told of a run that stores.
        told.removeAll("MESSAGE\tInformation\tTrade Imported Successfully");
        if (!refused.isEmpty()) told << refused;
        return told.join('\n');
    }
    static QByteArray text(const QList<QStringList>& lines, const QByteArray& end = "\r\n") {
        QByteArray out;
        for (const QStringList& l : lines) out += l.join(',').toUtf8() + end;
        return out;
    }
};

// The side is read as its layout declares it before it signs the quantity: blanks around it (a
// tab, a no-break space) leave the client's trade and its mirror booked to the exchange what the
// bare side books. A side outside the format's values is refused naming the file, the line and
// the field, and nothing is stored.
TEST_F(OnlineTradeEdgesTest, ASideIsReadByItsLayoutBeforeItSignsTheTrade) {
    for (const OnlinePath& p : paths()) {
        const LayoutField& side = p.layout->field("BUYSELL");
        for (const QString& value : {QStringLiteral("1"), QStringLiteral("2")}) {
            QStringList first = p.line("101"), second = p.line("102");
            first[side.position] = second[side.position] = value;
            ASSERT_EQ(run(p, text({first, second})), "") << p.name;
            const QStringList bare = storedTrades(db(), p.table);
            ASSERT_EQ(bare.size(), 4) << p.name;
            for (const QString& padded : {"  " + value, " " + value + " ", "\t" + value,
                                          value + QChar(0xa0), QChar(0xa0) + value + "\t"}) {
                SCOPED_TRACE(std::string(p.name) + ": side \"" + padded.toStdString() + "\"");
                first[side.position] = second[side.position] = padded;
                EXPECT_EQ(run(p, text({first, second})), "");
                EXPECT_EQ(storedTrades(db(), p.table), bare);
            }
        }
        if (!p.sideOfASet) continue;
        for (const char* neither : {"3", "B", "11"}) {
            SCOPED_TRACE(std::string(p.name) + ": side " + neither);
            QStringList second = p.line("102");
            second[side.position] = neither;
            const QString told = run(p, text({p.line("101"), second}));
            EXPECT_TRUE(told.startsWith(in.filePath + " line 2, field BUYSELL: \""))
                << told.toStdString();
            EXPECT_EQ(count(p.table), 0);
        }
    }
}

// A tab (or a no-break space) at the edge of every field the layout declares is a blank: the
// file stores what the same file without them stores, never refused as holding a control
// character. A file that ends
// with an empty line, or two, whichever line ends it has, is taken as the file without them.
TEST_F(OnlineTradeEdgesTest, TabsAtFieldEdgesAndEmptyLinesAtTheEndArePassedOver) {
    for (const OnlinePath& p : paths()) {
        ASSERT_EQ(run(p, text({p.line("101"), p.line("102")})), "") << p.name;
        const QStringList bare = storedTrades(db(), p.table);
        ASSERT_EQ(bare.size(), 4) << p.name;
        // A tab, and a no-break space, at both edges of every field.
        for (const QString& blank : {QStringLiteral("\t"), QString(QChar(0xa0))}) {
            QStringList padded = p.line("102");
            for (const LayoutField& f : p.layout->fields())
                if (padded[f.position] != "x")
                    padded[f.position] = blank + padded[f.position] + blank;
            EXPECT_EQ(run(p, text({p.line("101"), padded})), "") << p.name;
            EXPECT_EQ(storedTrades(db(), p.table), bare) << p.name;
        }
        for (const QByteArray& end : {QByteArray("\n"), QByteArray("\r\n")}) {
            for (const QByteArray& empty : {end, end + end, QByteArray(" \t") + end}) {
                SCOPED_TRACE(std::string(p.name) + ": ending " + empty.toPercentEncoding().data());
                EXPECT_EQ(run(p, text({p.line("101"), p.line("102")}, end) + empty), "");
                EXPECT_EQ(storedTrades(db(), p.table), bare);
            }
        }
    }
}

// Each line is booked on its own date, read by its layout, as every feed books its lines: a later
// line of another valid day keeps that day (the first line's date decides only whether the file
// is the day's).
TEST_F(OnlineTradeEdgesTest, EachLineIsBookedOnItsOwnDate) {
    for (const OnlinePath& p : paths()) {
        SCOPED_TRACE(p.name);
        QStringList second = p.line("102");
        for (const LayoutField& f : p.layout->fields())
            if (f.kind == LayoutKind::Date && f.name.startsWith("TRADE"))
                second[f.position] = "04 MAR 2009 10:00:02";
        EXPECT_EQ(run(p, text({p.line("101"), second})), "");
        EXPECT_EQ(testing::TradeRows(db(), "select tradeno, trade_date, trade_time from sysadm." +
                                               p.table + " order by rowid"),
                  (QStringList{"101|2009-03-05|10:00:01", "102|2009-03-04|10:00:02",
                               "101|2009-03-05|10:00:01", "102|2009-03-04|10:00:02"}));
    }
}

// The rate sheet's layout walked over workbooks: every cell a text, as a sheet saved from a
// terminal may hold them, or an error cell.
TEST_F(OnlineTradeFieldsTest, RateSheetLayoutIsWalked) {
    testing::LayoutWalk w;
    w.layout = &ExcelRateSheetLayout();
    w.valid = {"F", "GOLD", "05-DEC-2008", "1", "", "", "", "", "", "12000"};
    w.fileName = "rates.xlsx";
    w.workbookRow = 2;
    w.writeWorkbook = [](const QString& path, const QVariantList& cells) {
        testing::WriteWorkbookRows(path, QStringList(10, "H"), {cells});
    };
    w.reset = [this] { db().exec("delete from sysadm.codailyprice"); };
    w.snapshot = [this] {
        return testing::QueryRows(db(), "select * from sysadm.codailyprice order by rowid")
            .join('\n');
    };
    w.run = [this](const QString& path) {
        return testing::ThrownOutcome([&] { excelimport(db(), "05-03-2009", path, "MCX", state); });
    };
    testing::WalkLayout(w);
    testing::WriteWorkbookRows(dir.filePath("empty.xlsx"), QStringList(10, "H"), {});
    db().exec("delete from sysadm.codailyprice");
    EXPECT_EQ(excelimport(db(), "05-03-2009", dir.filePath("empty.xlsx"), "MCX", state), 0);
    EXPECT_EQ(count("codailyprice"), 0);
}

}  // namespace
}  // namespace tv
