// The money sums over the ledger, from an opening balance file through the deposit report, live
// margin and the client summary: ledgers whose balances SQLite's binary sums get wrong, overflow
// or cannot keep. Each balance is the exact sum at two decimals, or refused naming the sum and
// the table; the client summary's NUMBER(14,2) columns also refuse a balance past them.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "client_summary.h"
#include "deposit_balances.h"
#include "interaction.h"
#include "live_margin.h"
#include "opening_balance_import.h"
#include "startup_checks.h"
#include "temp_install.h"

namespace tv {
namespace {

struct LedgerCase {
    const char* label;
    QStringList amounts;  // one client's lines on NSE, as the ledger file writes them
    QString balance;      // at two decimals; empty where no figure keeps the sum
};

QStringList repeated(int times, const QString& amount) {
    return QStringList(times, amount);
}

const QList<LedgerCase>& cases() {
    static const QList<LedgerCase> list = {
        {"16 whole digits", {"1234567890123456"}, "1234567890123456"},
        {"16 digits at two decimals", {"12345678901234.56"}, "12345678901234.56"},
        {"past 2^53", {"9007199254740993"}, "9007199254740993"},
        {"the three", {"1234567890123456", "12345678901234.56", "9007199254740993"}, ""},
        {"debits", {"-12345678901234.56", "-0.01"}, "-12345678901234.57"},
        {"nets to 0", {"12345678901234.56", "-12345678901234.56", "0.1", "0.2", "-0.3"}, "0"},
        // Binary sums of these end at .537 and .3298.
        {"small decimals after a large one",
         QStringList{"12345678901234.56"} + repeated(100, "0.01"), "12345678901235.56"},
        {"small decimals within NUMBER(14,2)",
         QStringList{"543210987654.32"} + repeated(1000, "0.01"), "543210987664.32"},
        // The nearest double of 99999999999999.99 is written 99999999999999.98.
        {"kept by no double", {"99999999999999.98", "0.01"}, ""},
        // SQLite's "integer overflow".
        {"past 64 bits", repeated(1000, "9999999999999999"), ""},
    };
    return list;
}

class LedgerSums : public ::testing::Test {
  protected:
    LedgerSums() {
        for (int group = 1; group <= 3; ++group) StartupSchemaChecks(db(), group);
    }
    Database& db() { return install.db(); }

    // The case's ledger, from an Orbell file: true when it was imported.
    bool import(const LedgerCase& c) {
        QByteArray lines;
        for (const QString& amount : c.amounts) lines += "NSE,C1," + amount.toLatin1() + "\n";
        const QString path = QDir(install.root()).filePath("ledger.txt");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(lines);
        f.close();
        return finimport(db(), ui, path, "05-03-2026", {});
    }
    // The value of one call, or "error: " and its message.
    template <class Work>
    QString answer(Work&& work) {
        try {
            return work();
        } catch (const DbError& e) {
            return "error: " + e.message();
        }
    }

    testing::TempInstall install;
    ScriptedInteraction ui;
};

TEST_F(LedgerSums, EachBalanceIsTheExactSumOrRefusedByName) {
    const QString notKept = "which cannot be kept exactly here";
    for (const LedgerCase& c : cases()) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(import(c)) << ui.takeEvents().join('\n').toStdString();
        ui.takeEvents();
        // Every line is stored as written, a debit as its magnitude.
        QStringList stored, written;
        Rows q = db().query("SELECT CREDIT, DEBIT FROM SYSADM.PARTYTRN ORDER BY rowid");
        while (q.next())
            stored << (q.value(0).toDouble() != 0 ? q.value(0) : q.value(1)).toString();
        for (const QString& amount : c.amounts) written << QString(amount).remove('-');
        EXPECT_EQ(stored, written);

        const QString deposit = answer([&] {
            const QList<QStringList> rows = DepositBalances(db(), QString());
            return rows.isEmpty() ? QString("no row") : rows.first().join('|');
        });
        const QString live = answer([&] {
            InsertLiveMargin(db(), "C1");
            return db().scalar("SELECT FINBAL FROM SYSADM.LIVEMARGIN").toString();
        });
        const QString summary = answer([&] {
            db().exec("DELETE FROM SYSADM.CLIENT_SUMM");
            InsertClientSummary(db(), {});
            return db().scalar("SELECT NCDEX_DEPOSIT FROM SYSADM.CLIENT_SUMM").toString();
        });
        if (c.balance.isEmpty()) {
            const QString sum = "SUM(NVL(CREDIT,0)-NVL(DEBIT,0)) comes to ";
            EXPECT_TRUE(deposit.startsWith("error: The balances of SYSADM.PARTYTRN: " + sum) &&
                        deposit.endsWith(notKept))
                << deposit.toStdString();
            EXPECT_TRUE(live.startsWith("error: The live margin of client C1 (SYSADM.LIVEMARGIN): "
                                        "SUM(NVL(CREDIT, 0) - NVL(DEBIT, 0)) comes to ") &&
                        live.endsWith(notKept))
                << live.toStdString();
            EXPECT_TRUE(summary.startsWith("error: The client summary (SYSADM.CLIENT_SUMM): "
                                           "SUM(CASE WHEN T.EXCHANGE = 'NSE' THEN") &&
                        summary.endsWith(notKept))
                << summary.toStdString();
            continue;
        }
        EXPECT_EQ(deposit, c.balance == "0" ? "no row" : "C1|" + c.balance);
        EXPECT_EQ(live, c.balance);
        if (QString(c.balance).remove('-').section('.', 0, 0).size() <= 12)
            EXPECT_EQ(summary, c.balance);
        else
            EXPECT_TRUE(summary.startsWith(
                "error: The client summary (SYSADM.CLIENT_SUMM): value larger than the precision "
                "of column SYSADM.CLIENT_SUMM.NCDEX_DEPOSIT NUMBER(14,2): " +
                QString(c.balance) + " (the row of CODE 'C1')"))
                << summary.toStdString();
        // A refused summary writes no row.
        if (summary.startsWith("error")) {
            EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM SYSADM.CLIENT_SUMM").toInt(), 0);
        }
    }
}

}  // namespace
}  // namespace tv
