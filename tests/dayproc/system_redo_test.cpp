// SYSTEM changes left waiting (an expiry roll whose SYSTEM part could not be written, as on a full
// disk) and every later writer of SYSTEM: the SPAN import, the expiry update, the data refresh and
// the demo's day. The waiting changes are never run over the later work: what the next open shows
// is what the operator was last told.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFile>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <climits>
#include <functional>
#include <memory>

#include "data_refresh.h"
#include "database.h"
#include "demo_data.h"
#include "expiry_update.h"
#include "interaction.h"
#include "session.h"
#include "span_param_import.h"
#include "temp_install.h"

namespace tv {
namespace {

const QDate kDay(2026, 12, 12);

QString el(const QString& name, const QString& body) {
    return "<" + name + ">" + body + "</" + name + ">";
}

// An NSE SPAN file with one CHFINR future of 26-12-2026: a price row and a risk-array row.
QString spanFile() {
    QString risk;
    for (int i = 1; i <= 16; ++i) risk += el("a", QString::number(i));
    const QString future =
        el("fut", el("p", "90.5") + el("setlDate", "2026-12-26") + el("ra", risk));
    const QString portfolio =
        el("futPf", el("undPf", el("exch", "NSE") + el("pfCode", "CHFINR")) + future);
    return "<?xml version=\"1.0\"?>\n<spanFile><pointInTime><date>20261212</date><clearingOrg>"
           "<ec>NSCCL</ec>" +
           el("exchange", el("exch", "NSE") + portfolio) +
           "</clearingOrg></pointInTime></spanFile>\n";
}

sqlite3* handle(Database& db) {
    return *static_cast<sqlite3* const*>(db.connection().driver()->handle().constData());
}

class SystemRedoTest : public ::testing::Test {
  protected:
    struct Install {
        testing::TempInstall install;
        std::unique_ptr<Database> db;
        Database& open() {
            if (!db) db = std::make_unique<Database>(install.dataFolder());
            return *db;
        }
        void reopen() {
            db.reset();
            open();
        }
    };

    // A SYSTEM writer: what it needs beforehand, and its run, giving what the operator was told.
    struct Writer {
        const char* name;
        QString success;  // what it says last when it has done its work
        std::function<void(Install&)> prepare;
        std::function<QStringList(Install&)> write;
    };

    static QStringList told(ScriptedInteraction& ui) {
        QStringList out;
        for (const QString& m : ui.messages()) out << m.section('\t', 2);
        return out;
    }

    // CHFINR futures of 26-12-2026 on NSE and MCX, in SYSADM and in SYSTEM's SPAN parameters.
    static void seed(Install& in) {
        Database& db = in.open();
        for (const char* exchange : {"NSE", "MCX"}) {
            db.exec(
                "INSERT INTO SYSADM.COCONTRACTS (EXCHANGE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, "
                "CONTNAME, MKTLOT) VALUES (?, 'FUTCUR', 'CHFINR', '2026-12-26', "
                "'FUTCURCHFINR26DEC2026', 1000)",
                {QString(exchange)});
            db.exec(
                "INSERT INTO SYSTEM.CUREPCAT$_PARAM_FILE (EXCHANGE, WDATE, SYMBOL, INDEXTYPE, "
                "EXPDATE, PRICE) VALUES (?, '2026-12-12', 'CHFINR', 'FUT', '2026-12-26', 84.5)",
                {QString(exchange)});
        }
    }

    // The NSE roll of 26-12-2026 to 29-12-2026; `refused` commits of its connection fail from
    // the second on (SYSTEM's), as on a disk that is full just then: 0 none, 1 that one alone,
    // -1 all.
    static QStringList roll(Install& in, int refused) {
        static int commits = 0, from = 0, upTo = 0;
        commits = 0;
        from = refused ? 2 : INT_MAX;
        upTo = refused == 1 ? 2 : INT_MAX;
        sqlite3_commit_hook(
            handle(in.open()),
            [](void*) {
                ++commits;
                return commits >= from && commits <= upTo ? 1 : 0;
            },
            nullptr);
        ScriptedInteraction ui;
        RunExpiryUpdate(in.open(), ui, "NSE", "26-12-2026", "29-12-2026");
        if (refused != -1) sqlite3_commit_hook(handle(in.open()), nullptr, nullptr);
        return told(ui);
    }

    static QStringList parameters(Database& db) {
        return testing::QueryRows(db,
                                  "SELECT EXCHANGE, SYMBOL, EXPDATE, PRICE FROM "
                                  "SYSTEM.CUREPCAT$_PARAM_FILE ORDER BY 1, 2, 3, 4");
    }

    const QList<Writer> writers{
        {"SPAN import", "Risk Parameter File Successfully Imported", [](Install&) {},
         [](Install& in) {
             const QString path = in.install.root() + "/span.xml";
             QFile f(path);
             EXPECT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(spanFile().toUtf8());
             f.close();
             ScriptedInteraction ui;
             Session session;
             session.WorkingDate = "12-12-2026";
             ImportSpanParams(in.open(), ui, session, SpanExchange::NSE, path);
             return told(ui);
         }},
        {"expiry update", "Expiry Date Changes Successfully", [](Install&) {},
         [](Install& in) {
             ScriptedInteraction ui;
             RunExpiryUpdate(in.open(), ui, "NSE", "29-12-2026", "30-12-2026");
             return told(ui);
         }},
        {"data refresh", "Data is Refreshed Successfully", [](Install&) {},
         [](Install& in) {
             ScriptedInteraction ui;
             ui.queue("yes");
             RunDataRefresh(in.open(), ui, false, "12-12-2026", kDay);
             return told(ui);
         }},
        {"demo day", "demo made",
         [](Install& in) { SeedDemo(in.open(), in.install.settings(), kDay.addDays(-1)); },
         [](Install& in) {
             try {
                 return QStringList{PrepareDemoDay(in.open(), in.install.settings(), kDay)
                                        ? "demo made"
                                        : "demo left"};
             } catch (const DbError& e) {
                 return QStringList{e.message()};
             }
         }},
    };
};

// What the writer did and said after a roll that ran whole is what it does and says after a roll
// whose SYSTEM part waited, in the same session or the next, and the next open shows it.
TEST_F(SystemRedoTest, AWaitingRollRunsBeforeEachLaterWriterNeverOverIt) {
    for (const Writer& writer : writers) {
        SCOPED_TRACE(writer.name);
        Install reference;
        writer.prepare(reference);
        seed(reference);
        ASSERT_EQ(roll(reference, 0), QStringList{"Expiry Date Changes Successfully"});
        const QStringList toldAfterWholeRoll = writer.write(reference);
        ASSERT_FALSE(toldAfterWholeRoll.isEmpty());
        ASSERT_EQ(toldAfterWholeRoll.last(), writer.success);
        reference.reopen();
        const QStringList shown = parameters(*reference.db);
        for (const bool nextSession : {false, true}) {
            SCOPED_TRACE(nextSession ? "in the next session" : "in the same session");
            Install in;
            writer.prepare(in);
            seed(in);
            const QStringList rollTold = roll(in, 1);
            ASSERT_EQ(rollTold.size(), 1);
            EXPECT_TRUE(rollTold[0].contains("could not be written yet")) << rollTold[0].toStdString();
            if (nextSession) in.reopen();
            EXPECT_EQ(writer.write(in), toldAfterWholeRoll);
            in.reopen();
            EXPECT_EQ(parameters(*in.db), shown);
        }
    }
}

// While the waiting roll still cannot be written, every writer refuses, saying so, and changes
// nothing; once it can, the next open shows the roll alone.
TEST_F(SystemRedoTest, WhileTheRollCannotBeWrittenEachWriterRefusesSayingWhy) {
    for (const Writer& writer : writers) {
        SCOPED_TRACE(writer.name);
        Install in;
        writer.prepare(in);
        seed(in);
        const QStringList before = parameters(in.open());
        roll(in, -1);
        const QStringList said = writer.write(in);
        EXPECT_TRUE(said.join('\n').contains("could not be written yet")) << said.join('\n').toStdString();
        sqlite3_commit_hook(handle(in.open()), nullptr, nullptr);
        in.db.reset();
        Database next(in.install.dataFolder());
        QStringList rolled = before;
        rolled.replaceInStrings(QRegularExpression("^NSE (\\S+) 2026-12-26"), "NSE \\1 2026-12-29");
        rolled.sort();
        QStringList shown = parameters(next);
        shown.sort();
        EXPECT_EQ(shown, rolled);
    }
}

}  // namespace
}  // namespace tv
