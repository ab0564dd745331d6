// The refresh's net positions and SPAN margins for a busy day: 2,000 clients, 3 symbols and
// 4 expiries from 200,000 trades, beside a bare GROUP BY of the same trades by client and
// contract, timed in the same run. Then the whole refresh as the operator waits for it ("Show"
// on the main window, headless, from the trades in the table to the grids refilled) on the demo
// installation scaled up to 200,000 of the day's trades of 2,000 and of 20,000 clients, each
// beside the GROUP BY of its own trades.
//
// BENCH_DUMP=FOLDER writes the computed tables after the last refresh of each size (sorted
// rows), so that two builds can be compared on the same data.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlRecord>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <random>

#include "app_context.h"
#include "database.h"
#include "demo_data.h"
#include "installer.h"
#include "interaction.h"
#include "main_window.h"
#include "settings.h"
#include "live_margin.h"
#include "net_positions.h"
#include "oracle_values.h"
#include "span_margin_data.h"
#include "symbol_margin.h"

using namespace tv;

namespace {

const int kClients = 2000;
const int kTrades = 200000;
const char* const kSymbols[] = {"USDINR", "EURINR", "JPYINR"};
const double kBase[] = {82, 90, 60};
const QDate kExpiries[] = {QDate(2026, 12, 29), QDate(2027, 1, 27), QDate(2027, 2, 24),
                           QDate(2027, 3, 29)};
const int kStrikes = 8;
const QString kDay = QStringLiteral("2026-12-13");

QString contractName(const QString& type, const QString& symbol, const QDate& expiry) {
    return type + symbol + QString::number(expiry.day()).rightJustified(2, '0') +
           monthAbbrev(expiry.month()) + QString::number(expiry.year());
}

double strikeOf(int symbol, int k) {
    return kBase[symbol] - 2 + k * 0.5;
}

void exec(QSqlQuery& q, const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
    if (!q.exec()) throw DbError(q.lastError().text());
}

void makeDay(Database& db) {
    std::mt19937 rng(20261213);
    Transaction tx(db);
    QSqlQuery contract(db.connection());
    contract.prepare(
        "INSERT INTO SYSADM.COCONTRACTS (EXCHANGE, CONTNAME, INSTRUMENT_TYPE, SYMBOL, "
        "EXPIRYDATE, MKTLOT, COMULTIPLIER) VALUES ('NSE', ?, ?, ?, ?, ?, ?)");
    QSqlQuery price(db.connection());
    price.prepare(
        "INSERT INTO SYSADM.CODAILYPRICE (WDATE, CONTNAME, STRIKEPRICE, OPTIONTYPE, EXPIRYDATE, "
        "EXCHANGE, CLOSPRICE) VALUES (?, ?, ?, ?, ?, 'NSE', ?)");
    QSqlQuery param(db.connection());
    param.prepare(
        "INSERT INTO SYSTEM.CUREPCAT$_PARAM_FILE (EXCHANGE, SYMBOL, INDEXTYPE, INSTRUMENT_TYPE, "
        "EXPDATE, STRIKEPRICE, CALLPUTFLAG, PRICE, DELTA, SPREADVAL, PARA01, PARA02, PARA03, "
        "PARA04, PARA05, PARA06, PARA07, PARA08, PARA09, PARA10, PARA11, PARA12, PARA13, "
        "PARA14, PARA15, PARA16) VALUES ('NSE', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "?, ?, ?, ?, ?, ?, ?, ?, ?)");
    std::uniform_real_distribution<double> scenario(-400, 400);
    auto paramRow = [&](const QString& symbol, const char* index, QVariant kind, QVariant exp,
                        QVariant strike, QVariant cp, double prem, QVariant delta, double spread,
                        bool risk) {
        QVariantList v{symbol, QString(index), kind, exp, strike, cp, prem, delta, spread};
        for (int i = 0; i < 16; ++i) v << (risk ? scenario(rng) : 0.0);
        exec(param, v);
    };
    for (int s = 0; s < 3; ++s) {
        const QString symbol = kSymbols[s];
        const bool yen = symbol.startsWith("JPY");
        const int lot = yen ? 100000 : 1000;
        const double mult = yen ? 0.01 : 1;
        bool firstOption = true;
        for (const QDate& e : kExpiries) {
            const QString exp = isoDateText(e);
            exec(contract, {contractName("FUTCUR", symbol, e), "FUTCUR", symbol, exp, lot, mult});
            exec(contract, {contractName("OPTCUR", symbol, e), "OPTCUR", symbol, exp, lot, mult});
            exec(price, {kDay, contractName("FUTCUR", symbol, e), 0, "FX", exp, kBase[s] + 0.3});
            paramRow(symbol, "FUT", "C", exp, 0, QVariant(), kBase[s], 1, 0, false);
            paramRow(symbol, "FUT", QVariant(), exp, 0, QVariant(), 0, 1, 0, true);
            for (int k = 0; k < kStrikes; ++k)
                for (const char* cp : {"CE", "PE"}) {
                    exec(price, {kDay, contractName("OPTCUR", symbol, e), strikeOf(s, k), cp, exp,
                                 0.4 + k * 0.05});
                    paramRow(symbol, "OPT", firstOption ? QVariant("C") : QVariant(), exp,
                             strikeOf(s, k), QString(cp).left(1), 0.4 + k * 0.05,
                             cp[0] == 'C' ? 0.6 - k * 0.05 : -0.4 + k * 0.05, 0, true);
                    firstOption = false;
                }
            db.exec(
                "INSERT INTO SYSADM.DLYMGN (EXCHANGE, SYMBOL, EXPIRYDATE, ADDMARGL, ADDMARGS, "
                "CASHMGNLNG, CASHMGNSHORT) VALUES ('NSE', ?, ?, 1, 1, 0.5, 0.5)",
                {symbol, exp});
        }
        paramRow(symbol, "OPT", "C", QVariant(), QVariant(), QVariant(), kBase[s], 1, 0, false);
        paramRow(symbol, "OPT", "S", QVariant(), QVariant(), "P", 0, QVariant(), 300, false);
        paramRow(symbol, "OPT", QVariant(), QVariant(), 0, "P", 0, 0, 150, false);
        db.exec("INSERT INTO SYSADM.COMTMPER (INSTRUMENT, MTMVALPER) VALUES (?, 2)", {symbol});
    }
    QSqlQuery client(db.connection());
    client.prepare("INSERT INTO SYSADM.PARTYMST (PAR_CODE, PAR_NAME) VALUES (?, ?)");
    for (int c = 1; c <= kClients; ++c) {
        const QString code = QStringLiteral("C%1").arg(c, 4, 10, QChar('0'));
        exec(client, {code, QStringLiteral("Client ") + code});
        db.exec("INSERT INTO SYSADM.PARTYTRN (PARTY_CD, EXCHANGE, CREDIT) VALUES (?, 'NSE', ?)",
                {code, 100000 + c});
    }
    QSqlQuery trade(db.connection());
    trade.prepare(
        "INSERT INTO SYSADM.COTRNMAST (EXCHANGE, CLIENTCODE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, "
        "SECURITYNAME, OPTIONTYPE, STRIKEPRICE, TRN_QTY, TRADEPRICE, TRADE_DATE, TRADESTATUS, "
        "MULTIPLIER) VALUES ('NSE', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    std::uniform_int_distribution<int> pick(0, 1 << 30);
    for (int t = 0; t < kTrades; ++t) {
        const int s = pick(rng) % 3;
        const QDate& e = kExpiries[pick(rng) % 4];
        const bool option = pick(rng) % 10 < 3;
        const bool bf = pick(rng) % 10 == 0;
        const QString symbol = kSymbols[s];
        const bool yen = symbol.startsWith("JPY");
        const int lot = yen ? 100000 : 1000;
        const int lots = (pick(rng) % 5 + 1) * (pick(rng) % 2 ? 1 : -1);
        const QString type = option ? "OPTCUR" : "FUTCUR";
        const int k = pick(rng) % kStrikes;
        exec(trade, {QStringLiteral("C%1").arg(pick(rng) % kClients + 1, 4, 10, QChar('0')), type,
                     symbol, isoDateText(e), contractName(type, symbol, e),
                     option ? QString(pick(rng) % 2 ? "CE" : "PE") : QString("FX"),
                     option ? strikeOf(s, k) : 0.0, lots * lot,
                     option ? 0.4 + k * 0.05 : kBase[s] + (pick(rng) % 100) / 100.0,
                     bf ? QString("2026-12-12") : kDay, bf ? "13" : "11", yen ? 0.01 : 1.0});
    }
    tx.commit();
}

struct Timing {
    double netPositions = 0;
    double span = 0;
    double symbolMargins = 0;  // SPAN again, MTM value and the inserts
    double liveMargins = 0;
    double total() const { return netPositions + span; }
    double margins() const { return symbolMargins + liveMargins; }
};

Timing refresh(Database& db, int& rows, int& margins) {
    db.exec("DELETE FROM SYSADM.NETPOS");
    QElapsedTimer timer;
    timer.start();
    rows = InsertAllNetPositions(db, {}, {QStringLiteral("13-12-2026"), false});
    Timing t;
    t.netPositions = timer.nsecsElapsed() / 1e6;
    timer.restart();
    margins = SpanMarginsForAll(db, QStringLiteral("13-12-2026"), QString()).size();
    t.span = timer.nsecsElapsed() / 1e6;
    db.exec("DELETE FROM SYSADM.SYMBOLMARGIN");
    db.exec("DELETE FROM SYSADM.LIVEMARGIN");
    timer.restart();
    InsertAllSymbolMargins(db, {QStringLiteral("13-12-2026"), QString(), false});
    t.symbolMargins = timer.nsecsElapsed() / 1e6;
    QStringList clients;
    for (int c = 1; c <= kClients; ++c) clients << QStringLiteral("C%1").arg(c, 4, 10, QChar('0'));
    timer.restart();
    InsertAllLiveMargins(db, clients);
    t.liveMargins = timer.nsecsElapsed() / 1e6;
    return t;
}

double groupBy(Database& db, int& groups) {
    QElapsedTimer timer;
    timer.start();
    Rows q = db.query(
        "SELECT CLIENTCODE, SECURITYNAME, OPTIONTYPE, STRIKEPRICE, SUM(TRN_QTY), "
        "SUM(TRN_QTY * TRADEPRICE) FROM SYSADM.COTRNMAST "
        "GROUP BY CLIENTCODE, SECURITYNAME, OPTIONTYPE, STRIKEPRICE");
    groups = 0;
    while (q.next()) ++groups;
    return timer.nsecsElapsed() / 1e6;
}


// The computed tables and the trades, each row's values as stored, the rows sorted.
void dumpTables(Database& db, const QString& folder, const QString& tag) {
    QDir().mkpath(folder);
    for (const char* table : {"NETPOS", "SYMBOLMARGIN", "LIVEMARGIN", "CLIENT_SUMM", "COTRNMAST"}) {
        Rows q = db.query(QStringLiteral("SELECT * FROM SYSADM.%1").arg(table));
        QStringList rows;
        const int columns = q.record().count();
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < columns; ++i)
                row << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
            rows << row.join('|');
        }
        rows.sort();
        QFile f(QDir(folder).filePath(QStringLiteral("%1-%2.txt").arg(tag, table)));
        if (!f.open(QIODevice::WriteOnly)) throw DbError(f.fileName() + ": cannot write");
        f.write(rows.join('\n').toUtf8());
    }
}

// The demo installation with `trades` more of the day's NSE trades, spread over `clients`
// clients (with deposits), made from the demo's own trades as the import leaves them.
void scaleDemo(Database& db, int trades, int clients) {
    std::mt19937 rng(20261214);
    Transaction tx(db);
    QList<QVariantList> templates;
    QStringList columns;
    {
        Rows q = db.query(QStringLiteral(
            "SELECT * FROM SYSADM.COTRNMAST WHERE EXCHANGE = 'NSE' AND TRADE_DATE = "
            "(SELECT MAX(TRADE_DATE) FROM SYSADM.COTRNMAST)"));
        for (int i = 0; i < q.record().count(); ++i) columns << q.record().fieldName(i);
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < columns.size(); ++i) row << q.value(i);
            templates << row;
        }
    }
    if (templates.isEmpty()) throw DbError(QStringLiteral("the demo has no trades of the day"));
    const int tradeNo = columns.indexOf(QStringLiteral("TRADENO"));
    const int orderNo = columns.indexOf(QStringLiteral("ORDERNO"));
    const int client = columns.indexOf(QStringLiteral("CLIENTCODE"));
    const int orgClient = columns.indexOf(QStringLiteral("ORGCLIENTID"));
    const int unit = columns.indexOf(QStringLiteral("UNIT"));
    const int side = columns.indexOf(QStringLiteral("BUYSELLIND"));
    const int qty = columns.indexOf(QStringLiteral("TRN_QTY"));
    const int price = columns.indexOf(QStringLiteral("TRADEPRICE"));
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
    QSqlQuery insert(db.connection());
    insert.prepare(QStringLiteral("INSERT INTO SYSADM.COTRNMAST (%1) VALUES (%2)")
                       .arg(columns.join(','), marks.join(',')));
    std::uniform_int_distribution<int> pick(0, 1 << 30);
    for (int t = 0; t < trades; ++t) {
        QVariantList row = templates[pick(rng) % templates.size()];
        const int lots = pick(rng) % 5 + 1;
        const bool sell = pick(rng) % 2;
        const double lot = std::abs(row[qty].toDouble() / std::max(1.0, std::abs(row[unit].toDouble())));
        const QString code = QStringLiteral("S%1").arg(pick(rng) % clients + 1, 5, 10, QChar('0'));
        row[tradeNo] = 900000000LL + t;
        if (orderNo >= 0) row[orderNo] = 800000000LL + t;
        row[client] = code;
        row[orgClient] = code;
        row[unit] = lots;
        row[side] = sell ? QStringLiteral("2") : QStringLiteral("1");
        row[qty] = (sell ? -1 : 1) * lots * lot;
        row[price] = row[price].toDouble() * (1 + (pick(rng) % 41 - 20) / 10000.0);
        exec(insert, row);
    }
    QSqlQuery party(db.connection());
    party.prepare(QStringLiteral(
        "INSERT INTO SYSADM.PARTYMST (PAR_CODE, PAR_NAME, GROUPCODE, GROUPLEVEL1, LIMIT_PER) "
        "VALUES (?, ?, 'Sundry Debtors/Creditors', 'Sundry Debtors/Creditors', 80)"));
    QSqlQuery deposit(db.connection());
    deposit.prepare(QStringLiteral(
        "INSERT INTO SYSADM.PARTYTRN (PARTY_CD, EXCHANGE, CREDIT, DEBIT) VALUES (?, 'NSE', ?, 0)"));
    for (int c = 1; c <= clients; ++c) {
        const QString code = QStringLiteral("S%1").arg(c, 5, 10, QChar('0'));
        exec(party, {code, QStringLiteral("Scaled client ") + code});
        exec(deposit, {code, 50000.0 * (c % 20 + 1)});
    }
    tx.commit();
}

struct WholeRefresh {
    double show = 1e300;
    double groupBy = 1e300;
    int groups = 0;
    int clients = 0;
};

// "Show" on a headless main window of a scaled demo installation; the best of `runs` runs.
WholeRefresh wholeRefresh(int trades, int clients, int runs, const QString& dump) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("teravolk.ini");
    InstallationSettings settings(ini);
    settings.setValue(QStringLiteral("datasources/TERAVOLK"), dir.filePath("TERAVOLK"));
    settings.setValue(QStringLiteral("paths/work"), dir.filePath("work"));
    CreateDataSource(dir.filePath("TERAVOLK"), {"BENCH BROKING", "BENCH", "bench"});
    ScriptedInteraction ui;
    AppContext ctx(settings, ui);
    SeedDemo(ctx.db(), settings, QDate::currentDate());
    MainWindow window(ctx);
    if (!window.load()) throw DbError(ui.events().join('\n'));
    window.Command1_Click();  // the demo's own trade file, once
    scaleDemo(ctx.db(), trades, clients);
    window.Command1_Click();  // the new clients and a first fix-up of the scaled day
    WholeRefresh r;
    for (int run = 0; run < runs; ++run) {
        r.groupBy = std::min(r.groupBy, groupBy(ctx.db(), r.groups));
        QElapsedTimer timer;
        timer.start();
        window.Command1_Click();
        r.show = std::min(r.show, timer.nsecsElapsed() / 1e6);
    }
    r.clients = ctx.db().scalar(QStringLiteral("SELECT COUNT(*) FROM SYSADM.CLIENT_SUMM")).toInt();
    if (!dump.isEmpty())
        dumpTables(ctx.db(), dump, QStringLiteral("%1x%2").arg(trades).arg(clients));
    for (const QString& e : ui.takeEvents())
        if (!e.startsWith(QStringLiteral("MESSAGE\tInformation\tTrade File")))
            QTextStream(stderr) << e << "\n";
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    // The main window of the whole refresh, without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir dir;
    dir.setAutoRemove(qEnvironmentVariableIsEmpty("BENCH_KEEP"));
    if (!dir.autoRemove()) QTextStream(stderr) << dir.path() << "\n";
    const QString folder = dir.filePath("TERAVOLK");
    CreateDataSource(folder, {"BENCH BROKING", "BENCH", "bench"});
    Database db(folder);
    out << "making " << kTrades << " trades of " << kClients << " clients..." << Qt::endl;
    makeDay(db);

    // The best of three runs of each, interleaved, so that both see the same machine.
    Timing best{1e300, 1e300, 5e299, 5e299};
    double bestRef = 1e300;
    int rows = 0, margins = 0, groups = 0;
    const int firstRuns = qEnvironmentVariableIsSet("BENCH_WHOLE_ONLY") ? 0 : 3;
    for (int run = 0; run < firstRuns; ++run) {
        bestRef = std::min(bestRef, groupBy(db, groups));
        const Timing t = refresh(db, rows, margins);
        if (t.total() < best.total()) {
            best.netPositions = t.netPositions;
            best.span = t.span;
        }
        if (t.margins() < best.margins()) {
            best.symbolMargins = t.symbolMargins;
            best.liveMargins = t.liveMargins;
        }
    }
    out << QStringLiteral(
               "refresh: %1 ms (NETPOS %2 rows: %3 ms; SPAN of %4 client symbols: "
               "%5 ms)\n")
               .arg(best.total(), 0, 'f', 1)
               .arg(rows)
               .arg(best.netPositions, 0, 'f', 1)
               .arg(margins)
               .arg(best.span, 0, 'f', 1);
    out << QStringLiteral("reference (GROUP BY client and contract, %1 groups): %2 ms\n")
               .arg(groups)
               .arg(bestRef, 0, 'f', 1);
    out << QStringLiteral(
               "margins: %1 ms (SYMBOLMARGIN with SPAN and MTM value: %2 ms; LIVEMARGIN: %3 ms)\n")
               .arg(best.margins(), 0, 'f', 1)
               .arg(best.symbolMargins, 0, 'f', 1)
               .arg(best.liveMargins, 0, 'f', 1);
    out << QStringLiteral("margins ratio: %1\n").arg(best.margins() / bestRef, 0, 'f', 2);
    out << QStringLiteral("ratio: %1 (aim: within 10)\n").arg(best.total() / bestRef, 0, 'f', 2);

    const QString dump = qEnvironmentVariable("BENCH_DUMP");
    const int runs = qEnvironmentVariableIsEmpty("BENCH_RUNS")
                         ? 3
                         : qEnvironmentVariableIntValue("BENCH_RUNS");
    for (const auto& [clients, aim] : {std::pair{2000, 5}, std::pair{20000, 10}}) {
        if (qEnvironmentVariableIsSet("BENCH_CLIENTS") &&
            qEnvironmentVariableIntValue("BENCH_CLIENTS") != clients)
            continue;
        out << "whole refresh: making the demo with " << kTrades << " more trades of " << clients
            << " clients..." << Qt::endl;
        const WholeRefresh r = wholeRefresh(kTrades, clients, runs, dump);
        out << QStringLiteral(
                   "whole refresh (\"Show\", %1 clients in the summary): %2 ms; GROUP BY (%3 "
                   "groups): %4 ms; ratio: %5 (aim: within %6)\n")
                   .arg(r.clients)
                   .arg(r.show, 0, 'f', 1)
                   .arg(r.groups)
                   .arg(r.groupBy, 0, 'f', 1)
                   .arg(r.show / r.groupBy, 0, 'f', 2)
                   .arg(aim)
            << Qt::flush;
    }
    return 0;
}
