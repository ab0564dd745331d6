// Every rate feed's fields: the market-watch rate logs of NSE, MCX and USE (through the loader)
// walked by the log's layout, and the market-watch workbook driven with the one set of bad
// fields. A bad field or a file with no record is refused or told, naming the file, and no price
// of the file is stored. The contract's name comes from the expiry as read.

#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include "bad_fields.h"
#include "database.h"
#include "excel_rate_import.h"
#include "interaction.h"
#include "layout_walk.h"
#include "market_watch_staging.h"
#include "rate_import.h"
#include "session.h"
#include "temp_install.h"

namespace tv {
namespace {

using testing::BadFields;
using testing::FieldKind;

// Where each kind of field stands in a feed's record (from 0).
struct Places {
    int number, date, key;
};

// A market-watch log record of 37 fields: the price in field 13, the expiry in 4, the symbol 3.
QStringList logRecord(const QString& symbol) {
    QStringList f(37);
    f[0] = "15:29:59";
    f[1] = "FUTCUR";
    f[2] = symbol;
    f[3] = "26DEC2026";
    f[4] = f[5] = "XX";
    f[8] = "100";
    f[12] = "83.25";
    return f;
}

// A market-watch sheet row: symbol, expiry, strike, option type, ..., last traded price (9th).
QStringList sheetRow(const QString& symbol) {
    return {symbol, "26DEC2026", "0", "", "1", "1", "1", "1", "83.25", "1", "1", "1"};
}

class RateFeedFieldsTest : public ::testing::Test {
  protected:
    void SetUp() override { session.WorkingDate = "12-12-2026"; }
    FeedContext context() {
        return FeedContext{db, ui, session, dir.filePath("work"),
                           [this](const QString& s) { captions << s; }};
    }
    int prices() { return db.scalar("SELECT COUNT(*) FROM SYSADM.CODAILYPRICE").toInt(); }
    QString writeLog(const QList<QStringList>& records) {
        const QString path = dir.filePath("MW12DEC2026.csv");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("TimeOfLogging,Instrument,Symbol,ExpiryDate\r\n");
        for (const QStringList& r : records) f.write(r.join(',').toUtf8() + "\r\n");
        return path;
    }
    // Every cell a text, as a sheet saved from a terminal may hold them.
    QString writeSheet(const QList<QStringList>& rows) {
        const QString path = dir.filePath("mw.xlsx");
        lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
        lxw_worksheet* sheet = workbook_add_worksheet(book, "MarketWatch");
        const QStringList head = {"Symbol", "Expiry", "Strike", "Type", "BQ", "BP",
                                  "SQ",     "SP",     "LTP",    "O",    "H",  "L"};
        for (int c = 0; c < head.size(); ++c)
            worksheet_write_string(sheet, 0, c, head[c].toUtf8().constData(), nullptr);
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                if (!rows[r][c].isEmpty())
                    worksheet_write_string(sheet, r + 1, c, rows[r][c].toUtf8().constData(),
                                           nullptr);
        EXPECT_EQ(workbook_close(book), LXW_NO_ERROR);
        return path;
    }
    // Runs a feed on `file`; what it told: its boxes, its status line and what it threw.
    QString told(const std::function<void()>& run) {
        QString thrown;
        try {
            run();
        } catch (const std::exception& e) {
            thrown = QString::fromUtf8(e.what());
        }
        const QString text = (ui.takeEvents() + captions + QStringList{thrown}).join('\n');
        captions.clear();
        return text;
    }

    QTemporaryDir dir;
    testing::TempInstall install;
    Database& db = install.db();
    ScriptedInteraction ui;
    Session session;
    QStringList captions;
};

// The three members that read the market-watch log.
using Log = void (*)(const FeedContext&, const QString&, const QString&, const RateImportScreen&);
const struct {
    const char* name;
    Log import;
} logs[] = {{"RateImport_New", RateImport_New},
            {"RateImport_NewMCX", RateImport_NewMCX},
            {"RateImport_NewUSE", RateImport_NewUSE}};

TEST_F(RateFeedFieldsTest, TheLogLayoutIsWalkedByEveryMember) {
    // Every field holds a value: a field after the price that is not blank is one too many.
    QStringList record = logRecord("USDINR");
    record[6] = "CA";
    record[7] = "RL";
    record[9] = "5";
    record[10] = "83.5";
    record[11] = "83";
    record[13] = "83.1";
    record[14] = "83.2";
    for (int i = 15; i < 35; ++i) record[i] = QString::number(i);
    record[35] = "N";
    record[36] = "120";
    for (const auto& log : logs) {
        SCOPED_TRACE(log.name);
        testing::LayoutWalk w;
        w.layout = &MarketWatchLayout();
        w.valid = record;
        w.fileName = "MW12DEC2026.csv";
        w.before = {"TimeOfLogging,Instrument,Symbol,ExpiryDate"};
        w.reset = [&] { db.exec("DELETE FROM SYSADM.CODAILYPRICE"); };
        w.run = [&](const QString& path) {
            testing::WalkOutcome out;
            try {
                log.import(context(), session.WorkingDate, path, RateImportScreen{});
            } catch (const std::exception& e) {
                out.told = QString::fromStdString(e.what());
            }
            const QStringList events = ui.takeEvents();
            out.ok = events.isEmpty() && out.told.isEmpty();
            out.told += events.join('\n');
            captions.clear();
            return out;
        };
        w.snapshot = [&] {
            QStringList out;
            Rows q = db.query("SELECT * FROM SYSADM.CODAILYPRICE ORDER BY EXCHANGE, CONTNAME");
            while (q.next()) {
                QStringList row;
                for (int i = 0; i < q.record().count(); ++i) row << q.value(i).toString();
                out << row.join('|');
            }
            return out.join('\n');
        };
        testing::WalkLayout(w);
    }
}

// The contract's name is built from the expiry as read, as the contract master names it: an
// expiry in small letters names the same contract, and a two-digit year names the contract of
// the expiry date stored with it (never a name of the text as written).
TEST_F(RateFeedFieldsTest, ContractNamesComeFromTheExpiryAsRead) {
    for (const QString expiry : {"26dec2026", "26Dec2026", "26DEC49"}) {
        db.exec("DELETE FROM SYSADM.CODAILYPRICE");
        QStringList r = logRecord("USDINR");
        r[3] = expiry;
        const QString file = writeLog({r});
        const QString text = told(
            [&] { RateImport_NewMCX(context(), session.WorkingDate, file, RateImportScreen{}); });
        Rows q = db.query("SELECT CONTNAME, EXPIRYDATE FROM SYSADM.CODAILYPRICE");
        if (!q.next()) {
            // Refused: then named with its line and field.
            EXPECT_TRUE(text.contains(file + ", line 2: field EXPIRYDATE")) << text.toStdString();
            continue;
        }
        const QDate date = q.value(1).toDate();
        ASSERT_TRUE(date.isValid()) << expiry.toStdString();
        EXPECT_EQ(q.value(0).toString(),
                  "FUTCURUSDINR" + QLocale::c().toString(date, "ddMMMyyyy").toUpper())
            << expiry.toStdString();
        if (expiry.endsWith("2026")) {
            EXPECT_EQ(q.value(0).toString(), "FUTCURUSDINR26DEC2026");
        }
    }
}

TEST_F(RateFeedFieldsTest, BadFieldsShortAndLongLinesAndEmptyFilesAreToldAndNothingIsStored) {

    struct Case {
        QString what;
        QList<QStringList> records;  // after the good one
        QString where;               // "line 3" / "row 3"; empty for a file with no record
    };
    // The bad fields in a second record, in each kind of field the feed reads; a field the feed
    // gives a value of its own when empty (the sheet's expiry) takes no empty case.
    auto badCases = [](const QStringList& good, const Places& at, bool emptyDateKept,
                       const QString& where) {
        QList<Case> out;
        for (const auto& bad : BadFields()) {
            const std::pair<FieldKind, int> kinds[] = {{FieldKind::Number, at.number},
                                                       {FieldKind::Date, at.date},
                                                       {FieldKind::Key, at.key}};
            for (const auto& [kind, field] : kinds) {
                if (std::find(bad.kinds.begin(), bad.kinds.end(), kind) == bad.kinds.end())
                    continue;
                if (emptyDateKept && kind == FieldKind::Date && bad.text.isEmpty()) continue;
                QStringList record = good;
                record[field] = bad.text;
                out << Case{
                    QStringLiteral("%1 in field %2").arg(bad.name).arg(field + 1), {record}, where};
            }
        }
        return out;
    };

    for (const auto& log : logs) {
        const QString empty = writeLog({});
        const QString text =
            told([&] { log.import(context(), session.WorkingDate, empty, RateImportScreen{}); });
        EXPECT_TRUE(text.contains(empty + " holds no record")) << log.name << text.toStdString();
        EXPECT_EQ(prices(), 0) << log.name;
    }

    // The workbook: a bad row refuses the sheet; an empty price keeps what is stored, an empty
    // expiry names the contract without one (the import's own values for them).
    const QStringList good = sheetRow("USDINR");
    for (const Case& c : badCases(sheetRow("EURINR"), {8, 1, 0}, true, "row 3")) {
        const QString file = writeSheet(QList<QStringList>{good} + c.records);
        const QString text =
            told([&] { RateImport_NOW(context(), session.WorkingDate, file, "NSE"); });
        const std::string where = "RateImport_NOW, " + c.what.toStdString();
        if (c.what.startsWith("empty in field 9")) {
            // No price: the row changes nothing.
            EXPECT_EQ(prices(), 1) << where << text.toStdString();
            db.exec("DELETE FROM SYSADM.CODAILYPRICE");
            continue;
        }
        EXPECT_TRUE(text.contains(file + " " + c.where)) << where << ": " << text.toStdString();
        EXPECT_EQ(prices(), 0) << where;
    }
    const QString empty = writeSheet({});
    const QString text =
        told([&] { RateImport_NOW(context(), session.WorkingDate, empty, "NSE"); });
    EXPECT_TRUE(text.contains(empty + " holds no row")) << text.toStdString();
    EXPECT_EQ(prices(), 0);
}

}  // namespace
}  // namespace tv
