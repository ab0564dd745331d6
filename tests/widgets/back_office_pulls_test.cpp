// The pulls from the back office run as answering work: each reads here a back-office view that
// never ends, and the program's "Exit", taken from the event loop the pull lets run, ends it with
// its transaction rolled back, nothing changed and nothing said.

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QTimer>
#include <functional>

#include "answering_work.h"
#include "app_context.h"
#include "bf_positions_backoffice.h"
#include "client_master.h"
#include "contract_master_import.h"
#include "interaction.h"
#include "main_commands.h"
#include "opening_balance_import.h"
#include "previous_day_data.h"
#include "temp_install.h"
#include "terminal_id_import.h"

namespace tv {
namespace {

// Rows of numbers 1, 2, 3, ... for ever.
const QString kForever =
    "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N) SELECT ";

// Each case builds its own back office, seeds one row into the pull's local table and runs the
// pull under an "Exit" queued on the event loop, so the same four checks apply to every pull.
TEST(BackOfficePulls, ExitEndsAPullOfAViewThatNeverEndsRolledBack) {
    // One case per pull; its pull name labels every failure so a broken pull can be told apart.
    const struct Case {
        const char* pull;
        // SQL run to build the back-office SQLite file: the first statement makes the endless view
        // over kForever, and any further statements create the other back-office tables and rows
        // that case's pull is given.
        QStringList backOffice;
        const char* before;  // a row of the pull's table the pull would change or remove
        // The pull itself, called on the context's database and interaction; it is run as the work
        // of RunAnsweringWork, not directly.
        std::function<void(AppContext&)> run;
        // Query read before and after the pull; it must give exactly one row beforehand, the
        // seeded row that the pull would have changed or removed.
        const char* table;
    } cases[] = {
        {"charges",
         {"CREATE VIEW CHRG AS " + kForever +
          "'C' || I AS PCODE, 'NSE' AS EXC, 1 AS EXCHRG, 0 AS OTHCHRG, 0 AS STAMP, 0 AS CHRG, 0 "
          "AS EXCHRG_OPT, 0 AS OTHCHRG_OPT, 0 AS STAMP_OPT FROM N"},
         "INSERT INTO SYSADM.PARTYMST (PAR_CODE, NSE_CHRG) VALUES ('C1', 4)",
         [](AppContext& c) { UpdateCharges(c.db(), "BOLINK"); },
         "SELECT PAR_CODE || ' ' || NSE_CHRG FROM SYSADM.PARTYMST WHERE PAR_CODE = 'C1'"},
        {"contract master",
         {"CREATE VIEW CUCONTRACTS AS " + kForever +
          "'FUTCUR' AS INSTRUMENT_TYPE, 'USDINR' AS SYMBOL, '2008-06-26' AS EXPIRYDATE, "
          "'FUTCURUSDINR' || I AS CONTNAME, 1000 AS MKTLOT, 1 AS COMULTIPLIER, 'NSE' AS EXCHANGE "
          "FROM N"},
         "INSERT INTO SYSADM.COCONTRACTS (CONTNAME, EXCHANGE) VALUES ('KEPT', 'NSE')",
         [](AppContext& c) { UpdateContractsFromBackOffice(c.db(), c.ui(), "BOLINK"); },
         "SELECT CONTNAME FROM SYSADM.COCONTRACTS"},
        {"brought-forward positions",
         {"CREATE VIEW CUTRNMAST AS " + kForever +
              "'C1' AS CLIENTCODE, 'FUTCUR' AS INSTRUMENT_TYPE, 'USDINR' AS SYMBOL, '2008-06-26' "
              "AS EXPIRYDATE, NULL AS OPTIONTYPE, NULL AS STRIKEPRICE, 'F' || I AS SECURITYNAME, 1 "
              "AS TRN_QTY, 1 AS MULTIPLIER, 'NSE' AS EXCHANGE, '2008-06-10' AS TRADE_DATE, '11' "
              "AS TRADESTATUS FROM N",
          "CREATE TABLE CUCONTRACTS (CONTNAME, EXCHANGE, MKTLOT)",
          "CREATE TABLE CUDAILYPRICE (WDATE, CONTNAME, EXCHANGE, OPTIONTYPE, STRIKEPRICE, "
          "CLOSPRICE)",
          "CREATE TABLE CUPARTYMST_fixes (PARTY_CD, EXCHANGE)",
          "INSERT INTO CUPARTYMST_fixes VALUES ('C1', 'NSE')", "CREATE TABLE CUPARA (COMCMID)"},
         "INSERT INTO SYSADM.COTRNMAST (CLIENTCODE, SECURITYNAME, TRADESTATUS) VALUES ('C1', "
         "'KEPT', '13')",
         [](AppContext& c) {
             // This pull takes its link from a SettingsGlobals rather than an argument, so
             // CurrLink is set to the same "BOLINK" key the install's settings map to the file.
             SettingsGlobals settings;
             settings.CurrLink = "BOLINK";
             // Fixed dates and flags; the pull never finishes here, so only its reaching the
             // endless view matters.
             UpdatePositionsFromBackOffice(c.db(), c.ui(), settings,
                                           {QDate(2008, 6, 13), QDate(2008, 6, 12), false, false});
         },
         "SELECT CLIENTCODE || ' ' || SECURITYNAME FROM SYSADM.COTRNMAST WHERE TRADESTATUS='13'"},
        {"previous day margin",
         {"CREATE VIEW CUMARGIN AS " + kForever +
          "'A' || I AS CLIENTCD, 1 AS MARGIN, 1 AS INITMARGIN, 1 AS MTMVALUE, '2008-06-12' AS "
          "WDATE FROM N"},
         "INSERT INTO SYSADM.CLIENTSUMM_PD (CODE, SPAN) VALUES ('A1', 12.5)",
         [](AppContext& c) { UpdatePrevMargin(c.db(), c.ui(), {}, "BOLINK"); },
         "SELECT CODE || ' ' || SPAN FROM SYSADM.CLIENTSUMM_PD"},
        {"terminal ids",
         {"CREATE VIEW CUBRANCHFILE AS " + kForever +
          "'B' || I AS BRANCHCODE, 'C' AS CLIENTID, 'R' AS RECORDTYPE, '1' AS STATION, 'P' AS "
          "PROCLIENT, 'NSE' AS EXCHANGE, 'X' AS CTCLID FROM N"},
         "INSERT INTO SYSADM.COBRANCHFILE (EXCHANGE, BRANCHCODE) VALUES ('NSE', 'KEPT')",
         [](AppContext& c) { CopyTerminalIdsFromBackOffice(c.db(), false, "BOLINK", ""); },
         "SELECT BRANCHCODE FROM SYSADM.COBRANCHFILE"},
        {"opening balances",
         {"CREATE VIEW partytrn AS " + kForever +
              "'P' || I AS PARTY_CD, 'NSE' AS EXCHANGE, '2008-06-01' AS WDATE, 1 AS CREDIT, 0 AS "
              "DEBIT, NULL AS SCRIPCD FROM N",
          "CREATE TABLE CUPARTYMST (PAR_CODE, GROUPCODE)"},
         "INSERT INTO SYSADM.PARTYTRN (PARTY_CD, EXCHANGE, CREDIT) VALUES ('KEPT', 'NSE', 1)",
         [](AppContext& c) {
             // Called with schema "SYSADM", the Orbell format, a true flag, the date 2008-06-12
             // and no further options.
             PullBackOfficeBalances(c.db(), "BOLINK", "SYSADM", BalanceFileFormat::Orbell, true,
                                    QDate(2008, 6, 12), {});
         },
         "SELECT PARTY_CD FROM SYSADM.PARTYTRN"},
        {"branches",
         {"CREATE VIEW CUPARTYMST AS " + kForever +
          "'C1' AS PAR_CODE, 'B' || I AS BRANCHIND, 'G' AS GROUPCLIENT, '9' AS MOBILENOS FROM N"},
         "INSERT INTO SYSADM.PARTYMST (PAR_CODE, BRANCHIND) VALUES ('C1', 'KEPT')",
         [](AppContext& c) { UpdateBranchFromBackOffice(c.db(), c.settings().links(), "BOLINK"); },
         "SELECT PAR_CODE || ' ' || BRANCHIND FROM SYSADM.PARTYMST"},
    };
    // A fresh TempInstall per case, so nothing one pull leaves behind can affect the next.
    for (const Case& c : cases) {
        testing::TempInstall install;
        const QString file = QDir(install.root()).filePath("bo.db");
        // MakeSqliteFile returns an empty string on success and error text otherwise, shown with
        // the pull's name.
        ASSERT_EQ(testing::MakeSqliteFile(file, c.backOffice), "") << c.pull;
        // The pulls are given only the link name "BOLINK"; this settings key is how that name is
        // tied to the file just built.
        install.settings().setValue("links/BOLINK", file);
        // Records what the program shows and how it ends; the check after the pull expects nothing
        // but the END event.
        ScriptedInteraction ui;
        AppContext ctx(install.settings(), ui);
        // Called before the seed row is inserted; the previous day margin case seeds
        // SYSADM.CLIENTSUMM_PD.
        EnsurePreviousDayTable(ctx.db());
        ctx.db().exec(c.before);
        // Read through install.db(), not ctx.db(): the context is expected to have let go of its
        // database by the end, and the comparison must still be possible then.
        const QStringList before = testing::QueryRows(install.db(), c.table);
        // Proves the seed landed and the query sees it, so an unchanged result afterwards means
        // something.
        ASSERT_EQ(before.size(), 1) << c.pull;

        // A zero-delay timer fires only once control is back in the event loop, so "Exit" reaches
        // the program from inside the pull while it lets the loop run; a pull that never let the
        // loop run would read the endless view for ever.
        QTimer::singleShot(0, [&] { ctx.exitProgram("Exit"); });
        // The predicate always answers false and the work is the case's pull; the result is
        // expected to be false when Exit cut the work short.
        const bool ended = RunAnsweringWork(
            ctx, "the pull", [] { return false; }, [&] { c.run(ctx); });
        EXPECT_FALSE(ended) << c.pull;
        // The only event is the end by "Exit": no message, question or error was shown to the
        // operator.
        EXPECT_EQ(ui.events(), QStringList{"END\tExit"}) << c.pull;
        EXPECT_FALSE(ctx.hasDb()) << c.pull;
        // Same rows as before: whatever the pull had done before Exit was rolled back.
        EXPECT_EQ(testing::QueryRows(install.db(), c.table), before) << c.pull;
    }
}

// Every pull reads the back office as a file is read: a value of 800 MB is refused at once,
// before memory is taken for it, naming the link, the table and the column; at the 500th row, a
// text holding a direction mark, an escape and a bell, a text that is not UTF-8 and a value past
// 1 MiB are refused naming the row besides, as every file import refuses them. Whatever the
// pull, its table is as it was and the failure is told.
TEST(BackOfficePulls, AValuePastTheBoundOrNotTextIsRefusedNamingWhereItIs) {
    // 600 rows; a view over them gives row 500 the value under test, every other row a plain
    // value of its own ("V001"...), which sorts in row order.
    const QStringList rows = {"CREATE TABLE ONE (X)",
                              "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N "
                              "WHERE I < 600) INSERT INTO ONE SELECT I FROM N"};
    // Row 500 gets "V500" followed by the value under test; every other row gets "V" and X
    // zero-padded to three digits, e.g. X=7 gives substr('007', -3) = "007" so "V007", X=42 gives
    // "042", X=600 gives "600".
    const QString at500 =
        "CASE WHEN X = 500 THEN 'V500' || %1 ELSE 'V' || substr('00' || X, -3) END";
    // For pulls that report failure by showing messages: all shown messages joined into one text.
    const auto shown = [](ScriptedInteraction& ui) { return ui.messages().join('\n'); };
    // For pulls that report failure by throwing: the message of the caught exception, or an empty
    // string when nothing was thrown, which then fails the containment check below.
    const auto refusal = [](const std::function<void()>& run) {
        try {
            run();
        } catch (const std::exception& e) {
            // DbError and ImportError are checked first so their message() is compared rather than
            // what().
            if (const auto* db = dynamic_cast<const DbError*>(&e)) return db->message();
            if (const auto* i = dynamic_cast<const ImportError*>(&e)) return i->message();
            return QString::fromStdString(e.what());
        }
        return QString();
    };
    const struct Case {
        const char* pull;
        // Views whose text holds %1 get the row-500 expression with the value under test put in;
        // the others are used unchanged.
        QStringList views;  // %1: the value under test
        // Table and column as they are expected to appear in the refusal, e.g. "CHRG" bare but
        // "SYSADM.CUCONTRACTS" with its schema.
        const char* table;
        const char* column;
        const char* before;
        std::function<QString(AppContext&, ScriptedInteraction&)> run;
        // Local query compared before and after; here its row count is not asserted.
        const char* rows;
    } cases[] = {
        {"charges",
         {"CREATE VIEW CHRG AS SELECT %1 AS PCODE, 'NSE' AS EXC, 1 AS EXCHRG, 0 AS OTHCHRG, 0 AS "
          "STAMP, 0 AS CHRG, 0 AS EXCHRG_OPT, 0 AS OTHCHRG_OPT, 0 AS STAMP_OPT FROM ONE"},
         "CHRG",
         "PCODE",
         "INSERT INTO SYSADM.PARTYMST (PAR_CODE, NSE_CHRG) VALUES ('C1', 4)",
         [refusal](AppContext& c, ScriptedInteraction&) {
             // Charges, terminal ids, opening balances and branches are checked through a thrown
             // error; the other pulls through the messages they show.
             return refusal([&] { UpdateCharges(c.db(), "BOLINK"); });
         },
         "SELECT PAR_CODE || ' ' || NSE_CHRG FROM SYSADM.PARTYMST"},
        {"contract master",
         {"CREATE VIEW CUCONTRACTS AS SELECT 'FUTCUR' AS INSTRUMENT_TYPE, 'USDINR' AS SYMBOL, "
          "'2008-06-26' AS EXPIRYDATE, %1 AS CONTNAME, 1000 AS MKTLOT, 1 AS COMULTIPLIER, 'NSE' "
          "AS EXCHANGE FROM ONE"},
         "SYSADM.CUCONTRACTS",
         "CONTNAME",
         "INSERT INTO SYSADM.COCONTRACTS (CONTNAME, EXCHANGE) VALUES ('KEPT', 'NSE')",
         [shown](AppContext& c, ScriptedInteraction& ui) {
             UpdateContractsFromBackOffice(c.db(), c.ui(), "BOLINK");
             return shown(ui);
         },
         "SELECT CONTNAME FROM SYSADM.COCONTRACTS"},
        {"brought-forward positions",
         {"CREATE VIEW CUTRNMAST AS SELECT 'C1' AS CLIENTCODE, 'FUTCUR' AS INSTRUMENT_TYPE, "
          "'USDINR' AS SYMBOL, '2008-06-26' AS EXPIRYDATE, NULL AS OPTIONTYPE, NULL AS "
          "STRIKEPRICE, %1 AS SECURITYNAME, 1 AS TRN_QTY, 1 AS MULTIPLIER, 'NSE' AS EXCHANGE, "
          "'2008-06-10' AS TRADE_DATE, '11' AS TRADESTATUS FROM ONE",
          "CREATE TABLE CUCONTRACTS (CONTNAME, EXCHANGE, MKTLOT)",
          "CREATE TABLE CUDAILYPRICE (WDATE, CONTNAME, EXCHANGE, OPTIONTYPE, STRIKEPRICE, "
          "CLOSPRICE)",
          "CREATE TABLE CUPARTYMST_fixes (PARTY_CD, EXCHANGE)",
          "INSERT INTO CUPARTYMST_fixes VALUES ('C1', 'NSE')", "CREATE TABLE CUPARA (COMCMID)"},
         "SYSADM.CUTRNMAST",
         "SECURITYNAME",
         "INSERT INTO SYSADM.COTRNMAST (CLIENTCODE, SECURITYNAME, TRADESTATUS) VALUES ('C1', "
         "'KEPT', '13')",
         [shown](AppContext& c, ScriptedInteraction& ui) {
             SettingsGlobals settings;
             settings.CurrLink = "BOLINK";
             UpdatePositionsFromBackOffice(c.db(), c.ui(), settings,
                                           {QDate(2008, 6, 13), QDate(2008, 6, 12), false, false});
             return shown(ui);
         },
         "SELECT CLIENTCODE || ' ' || SECURITYNAME FROM SYSADM.COTRNMAST"},
        {"previous day margin",
         {"CREATE VIEW CUMARGIN AS SELECT %1 AS CLIENTCD, 1 AS MARGIN, 1 AS INITMARGIN, 1 AS "
          "MTMVALUE, '2008-06-12' AS WDATE FROM ONE"},
         "SYSADM.CUMARGIN",
         "CLIENTCD",
         "INSERT INTO SYSADM.CLIENTSUMM_PD (CODE, SPAN) VALUES ('A1', 12.5)",
         [shown](AppContext& c, ScriptedInteraction& ui) {
             UpdatePrevMargin(c.db(), c.ui(), {}, "BOLINK");
             return shown(ui);
         },
         "SELECT CODE || ' ' || SPAN FROM SYSADM.CLIENTSUMM_PD"},
        {"previous day interest limit",
         {"CREATE VIEW CHRG AS SELECT %1 AS PCODE, X AS FIXLIMIT FROM ONE"},
         "CHRG",
         "PCODE",
         "INSERT INTO SYSADM.CLIENTSUMM_PD (CODE, INT_LIMIT) VALUES ('A1', 12.5)",
         [shown](AppContext& c, ScriptedInteraction& ui) {
             // Reads a view named CHRG, like the charges pull, but with its own columns PCODE and
             // FIXLIMIT.
             UpdateIntLimit(c.db(), c.ui(), {}, "BOLINK");
             return shown(ui);
         },
         "SELECT CODE || ' ' || INT_LIMIT FROM SYSADM.CLIENTSUMM_PD"},
        {"terminal ids",
         {"CREATE VIEW CUBRANCHFILE AS SELECT %1 AS BRANCHCODE, 'C' AS CLIENTID, 'R' AS "
          "RECORDTYPE, '1' AS STATION, 'P' AS PROCLIENT, 'NSE' AS EXCHANGE, 'X' AS CTCLID FROM "
          "ONE"},
         "SYSADM.CUBRANCHFILE",
         "BRANCHCODE",
         "INSERT INTO SYSADM.COBRANCHFILE (EXCHANGE, BRANCHCODE) VALUES ('NSE', 'KEPT')",
         [refusal](AppContext& c, ScriptedInteraction&) {
             return refusal([&] { CopyTerminalIdsFromBackOffice(c.db(), false, "BOLINK", ""); });
         },
         "SELECT EXCHANGE || ' ' || BRANCHCODE FROM SYSADM.COBRANCHFILE"},
        {"opening balances",
         {"CREATE VIEW partytrn AS SELECT %1 AS PARTY_CD, 'NSE' AS EXCHANGE, '2008-06-01' AS "
          "WDATE, 1 AS CREDIT, 0 AS DEBIT, NULL AS SCRIPCD FROM ONE",
          "CREATE VIEW CUPARTYMST AS SELECT %1 AS PAR_CODE, 'Sundry Debtors/Creditors' AS "
          "GROUPCODE FROM ONE"},
         "SYSADM.PARTYTRN",
         "PARTY_CD",
         "INSERT INTO SYSADM.PARTYTRN (PARTY_CD, EXCHANGE, CREDIT) VALUES ('KEPT', 'NSE', 1)",
         [refusal](AppContext& c, ScriptedInteraction&) {
             return refusal([&] {
                 // Both of this pull's views carry the value under test, since both hold %1.
                 PullBackOfficeBalances(c.db(), "BOLINK", "SYSADM", BalanceFileFormat::Orbell, true,
                                        QDate(2008, 6, 12), {});
             });
         },
         "SELECT PARTY_CD || ' ' || CREDIT FROM SYSADM.PARTYTRN"},
        {"branches",
         {"CREATE VIEW CUPARTYMST AS SELECT 'C1' AS PAR_CODE, %1 AS BRANCHIND, 'G' AS "
          "GROUPCLIENT, '9' AS MOBILENOS FROM ONE"},
         "SYSADM.CUPARTYMST",
         "BRANCHIND",
         "INSERT INTO SYSADM.PARTYMST (PAR_CODE, BRANCHIND) VALUES ('C1', 'KEPT')",
         [refusal](AppContext& c, ScriptedInteraction&) {
             return refusal(
                 [&] { UpdateBranchFromBackOffice(c.db(), c.settings().links(), "BOLINK"); });
         },
         "SELECT PAR_CODE || ' ' || BRANCHIND FROM SYSADM.PARTYMST"},
    };
    // Each value is an SQL expression put after "V500"; the refusal text gets the case's table and
    // column through %1 and %2, and the reason must appear in the message as well.
    const struct {
        const char* value;
        const char* refusal;  // %1 the table, %2 the column
        const char* why;
    } values[] = {
        {"hex(zeroblob(400000000))",
         "The back office of link BOLINK is not read: its table %1, column %2, holds a value "
         "longer than 1048576 bytes, the most a value read from a back office may hold.",
         ""},
        {"'ODD' || char(8238) || 'RLO' || char(27) || '[2J' || char(7)",
         "the back office of link BOLINK, table %1 row 500, field %2: \"V500ODD",
         "holds a control character"},
        {"CAST(X'E9' AS TEXT)",
         "the back office of link BOLINK, table %1 row 500, field %2: ", "is not UTF-8 text"},
        {"hex(zeroblob(600000))",
         "the back office of link BOLINK, table %1 row 500, field %2: \"V500000",
         "is longer than 1048576 bytes, the most a value read from a back office may hold"},
    };
    // Every pull against every value: 8 cases by 4 values gives 32 runs, each in its own install.
    for (const Case& c : cases)
        for (const auto& v : values) {
            // Labels any failure in this run with the pull and the SQL value.
            SCOPED_TRACE(std::string(c.pull) + ": " + v.value);
            testing::TempInstall install;
            const QString file = QDir(install.root()).filePath("bo.db");
            QStringList backOffice = rows;
            for (const QString& view : c.views)
                backOffice << (view.contains("%1") ? view.arg(QString(at500).arg(v.value)) : view);
            ASSERT_EQ(testing::MakeSqliteFile(file, backOffice), "");
            install.settings().setValue("links/BOLINK", file);
            ScriptedInteraction ui;
            AppContext ctx(install.settings(), ui);
            EnsurePreviousDayTable(ctx.db());
            ctx.db().exec(c.before);
            const QStringList before = testing::QueryRows(install.db(), c.rows);
            const QString message = c.run(ctx, ui);
            // The first value's refusal names no row, as it is refused at once; the others name
            // row 500. hex(zeroblob(400000000)) is 800,000,000 characters, two per zero byte, and
            // hex(zeroblob(600000)) is 1,200,000, both past the 1048576-byte bound; the latter
            // begins "V500000".
            EXPECT_TRUE(message.contains(QString(v.refusal).arg(c.table, c.column)))
                << message.toStdString();
            // The first value's reason is empty and so always matches; its refusal text already
            // says why.
            EXPECT_TRUE(message.contains(v.why)) << message.toStdString();
            // The escape character (27) in the second value must never reach the message as it
            // stands.
            EXPECT_FALSE(message.contains(QChar(27)));
            // Whatever the pull, its local table is unchanged by the refused read.
            EXPECT_EQ(testing::QueryRows(install.db(), c.rows), before);
        }
}

}  // namespace
}  // namespace tv
