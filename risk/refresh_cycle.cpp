#include "refresh_cycle.h"

#include <QSet>
#include <QSqlQuery>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_set>

#include "broadcast_rates.h"
#include "bse_trade_import.h"
#include "client_summary.h"
#include "closing_rates.h"
#include "database.h"
#include "db_helpers.h"
#include "excel_attachment.h"
#include "excel_rate_import.h"
#include "expiry_alert.h"
#include "line_trade_import.h"
#include "live_margin.h"
#include "mcx_trade_import.h"
#include "net_positions.h"
#include "nse_trade_import.h"
#include "oracle_values.h"
#include "rate_import.h"
#include "session.h"
#include "symbol_margin.h"

namespace tv {

namespace {

// Ends a run under "Show Error"; carries the description already shown.
struct RunStopped {};

bool on(const QString& setting) {
    return setting == QLatin1String("Y");
}

// One step under the run's error mode. Returns false when the step failed and was passed over.
template <class Fn>
bool step(RefreshRun& run, const QString& name, Fn&& fn) {
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        // A statement interrupted because the program is ending is no failure of the step.
        run.db.rethrowWhatInterrupted();
        if (run.switches.showError) {
            ShowError(run.ui, e);
            run.stopped = true;
            throw RunStopped{};
        }
        const DbError* db = dynamic_cast<const DbError*>(&e);
        run.failedSteps << name + QStringLiteral(": ") +
                               (db ? db->message() : QString::fromLocal8Bit(e.what()));
        return false;
    }
}

// A step whose procedure is not connected is passed over without a trace.
template <class F, class... Args>
void callStep(RefreshRun& run, const QString& name, const F& f, Args&&... args) {
    if (f) step(run, name, [&] { f(std::forward<Args>(args)...); });
}

void rateStep(RefreshRun& run, const QString& exchange) {
    const SettingsGlobals& g = run.session.settings;
    const FeedContext fc = run.feed();
    const QString& wd = run.session.WorkingDate;
    const QString file = exchange == QLatin1String("NSE") ? g.RateFile : g.NRateFile;
    const QString name = QStringLiteral("%1 rates").arg(exchange);
    // The broadcast masters carry no USE rates.
    if (on(g.BrRate) && exchange != QLatin1String("USE")) {
        callStep(run, name, run.steps.RateImport_BR, fc, exchange);
        return;
    }
    if (!on(g.McxRateNew)) {
        const auto& import = exchange == QLatin1String("NSE")   ? run.steps.RateImport_New
                             : exchange == QLatin1String("MCX") ? run.steps.RateImport_NewMCX
                             : exchange == QLatin1String("USE") ? run.steps.RateImport_NewUSE
                                                                : run.steps.RateImport_NewBSE;
        callStep(run, name, import, fc, wd, file);
        return;
    }
    // The sheet is read from its file: the workbook is saved first, so the file holds what the
    // spreadsheet shows. A failed save stops the import only under "Show Error".
    if (run.steps.SaveWorkbook)
        step(run, QStringLiteral("Save the market-watch workbook"), run.steps.SaveWorkbook);
    callStep(run, name, run.steps.RateImport_NOW, fc, wd, file, exchange);
}

void tradeStep(RefreshRun& run, const QString& caption, const RefreshSteps::TradeImport& import) {
    run.show(caption);
    callStep(run, caption, import, run.feed());
    run.yield();
}

// After a yield or a modal window of the run: the program may be ending.
void goOn(RefreshRun& run) {
    if (run.window.stopRequested && run.window.stopRequested()) throw WorkStopped{};
}

}  // namespace

RefreshSteps DefaultRefreshSteps(const RateImportScreen& screen) {
    RefreshSteps s;
    s.NSE_TradeImport = [](const FeedContext& fc) { NSE_TradeImport(fc); };
    s.mcxSXimportCSV = [](const FeedContext& fc) { mcxSXimportCSV(fc); };
    s.MCX_TradeImport = [](const FeedContext& fc) { MCX_TradeImport(fc); };
    s.USEimportCSV = [](const FeedContext& fc) { USEimportCSV(fc); };
    s.BSEimportCSV = [](const FeedContext& fc) { BSEimportCSV(fc); };
    s.BSE_TradeImport = [](const FeedContext& fc) { BSE_TradeImport(fc); };
    s.RateImport_New = [screen](const FeedContext& fc, const QString& date, const QString& file) {
        RateImport_New(fc, date, file, screen);
    };
    s.RateImport_NewMCX = [screen](const FeedContext& fc, const QString& date,
                                   const QString& file) {
        RateImport_NewMCX(fc, date, file, screen);
    };
    s.RateImport_NewUSE = [screen](const FeedContext& fc, const QString& date,
                                   const QString& file) {
        RateImport_NewUSE(fc, date, file, screen);
    };
    s.RateImport_NewBSE = [screen](const FeedContext& fc, const QString& date,
                                   const QString& file) {
        RateImport_NewBSE(fc, date, file, screen);
    };
    s.RateImport_NOW = [screen](const FeedContext& fc, const QString& date, const QString& file,
                                const QString& exchange) {
        RateImport_NOW(fc, date, file, exchange, screen);
    };
    s.RateImport_BR = [screen](const FeedContext& fc, const QString& exchange) {
        RateImport_BR(fc, exchange, screen);
    };
    s.SaveWorkbook = [] { SaveRateWorkbook(); };
    // Every client's symbol margins in one read of NETPOS and the parameters, rather than per
    // client in the loop; failures go to the run's status line.
    s.beforeClients = [](RefreshRun& run) {
        if (run.switches.ignoreMarginCal) return;
        const SymbolMarginResult result = InsertAllSymbolMargins(
            run.db, MarginRun{run.session.WorkingDate, run.switches.nearExpiry,
                              run.switches.showError});
        for (const MarginFailure& failure : result.failures)
            run.failedSteps << QStringLiteral("Symbol margin: ") + FailureText(failure);
    };
    // Live margin of the whole client list at once, after the symbol margins it reads.
    s.afterClients = [](RefreshRun& run) {
        QStringList clients;
        QSet<QString> listed;  // a list's contains would make this quadratic in the clients
        for (const auto& pair : run.clients)
            if (!listed.contains(pair.first)) {
                listed.insert(pair.first);
                clients << pair.first;
            }
        InsertAllLiveMargins(run.db, clients);
    };
    // Each statement under the run's error mode: a failing post-pass does not keep the summary
    // from being rebuilt. The table is emptied first, so a failed insert shows no clients rather
    // than the last refresh's.
    s.clientSummary = [](RefreshRun& run) {
        step(run, QStringLiteral("Long option SPAN"), [&] { ZeroLongOptionSpan(run.db); });
        // Cleared before the table: a run that "Show Error" ends in the rebuild leaves no
        // clients of the last refresh on screen over an emptied summary.
        callStep(run, QStringLiteral("Empty the client grid"), run.window.emptyClientGrid);
        step(run, QStringLiteral("Empty CLIENT_SUMM"),
             [&] { run.db.exec(QStringLiteral("TRUNCATE TABLE SYSADM.CLIENT_SUMM ")); });
        step(run, QStringLiteral("Client summary"), [&] {
            InsertClientSummary(
                run.db, ClientSummaryOptions{run.switches.code, run.switches.activeClientsOnly,
                                             run.switches.withTaxes});
        });
    };
    return s;
}

FeedContext RefreshRun::feed() {
    return FeedContext{db, ui, session, workFolder, status, [this] { yield(); }};
}

void RefreshRun::yield() {
    // Handlers that run now may read or write the shared connection: never inside a transaction,
    // unless from inside a statement, where the connection refuses them any use.
    if (window.yield && (!db.inTransaction() || db.statementAnswering())) window.yield();
    goOn(*this);
}

void RunImportPhase(RefreshRun& run) {
    const SettingsGlobals& g = run.session.settings;
    const RefreshSteps& s = run.steps;
    auto rate = [&](const QString& caption, const QString& exchange) {
        run.show(caption);
        rateStep(run, exchange);
        run.yield();
    };
    if (run.switches.onlyLiveRate) {
        // Rates only; "Ignore Live Rate Imp" is not consulted here.
        rate(QStringLiteral("Import Nse Rate File"), QStringLiteral("NSE"));
        if (on(g.NcdexEnable)) rate(QStringLiteral("Import MCX Rate File"), QStringLiteral("MCX"));
        if (on(g.UseEnable)) rate(QStringLiteral("Import USE Rate File"), QStringLiteral("USE"));
        if (on(g.BseEnable)) rate(QStringLiteral("Import BSE Rate File"), QStringLiteral("BSE"));
        return;
    }
    const bool rates = !run.switches.ignoreLiveRate;
    tradeStep(run, QStringLiteral("Import Nse Trade File"), s.NSE_TradeImport);
    if (rates) rate(QStringLiteral("Import Nse Rate File"), QStringLiteral("NSE"));
    // A trade caption is written even when its exchange is switched off.
    run.show(QStringLiteral("Import MCX Trade File"));
    if (on(g.NcdexEnable)) {
        callStep(run, QStringLiteral("Import MCX Trade File"),
                 on(g.McxTradeLoader) ? s.MCX_TradeImport : s.mcxSXimportCSV, run.feed());
        run.yield();
        if (rates) rate(QStringLiteral("Import MCX Rate File"), QStringLiteral("MCX"));
    }
    run.show(QStringLiteral("Import USE Trade File"));
    if (on(g.UseEnable)) {
        callStep(run, QStringLiteral("Import USE Trade File"), s.USEimportCSV, run.feed());
        run.yield();
        if (rates) rate(QStringLiteral("Import USE Rate File"), QStringLiteral("USE"));
    }
    run.show(QStringLiteral("Import BSE Trade File"));
    if (on(g.BseEnable)) {
        callStep(run, QStringLiteral("Import BSE Trade File"),
                 on(g.BseTradeLoader) ? s.BSE_TradeImport : s.BSEimportCSV, run.feed());
        run.yield();
        if (rates) rate(QStringLiteral("Import BSE Rate File"), QStringLiteral("BSE"));
    }
}

void RollOverExpiry(RefreshRun& run) {
    const QString oldExp = run.session.settings.OldExp;
    const QString newExp = run.session.settings.NewExp;
    if (oldExp.isEmpty() || newExp.isEmpty()) return;
    Database& db = run.db;
    // Both dates must be dates; each statement below fails alone otherwise.
    auto stored = [](const QString& text) { return isoDateText(ToOraDate(text)); };
    auto suffix = [&] {
        const QDate d = ToOraDate(newExp);
        return formatDateMask(d.startOfDay(), QStringLiteral("DDMONYYYY")).toUpper();
    };
    const QString name = QStringLiteral("Expiry roll-over");
    // Only the new-expiry prices that an old-expiry price is about to replace go: a new-expiry
    // price imported while the pair stays in the settings is kept.
    step(run, name, [&] {
        db.exec(
            QStringLiteral("delete from sysadm.codailyprice where expirydate=? and exists ("
                           "select 1 from sysadm.codailyprice o where o.expirydate=? "
                           "and o.wdate=codailyprice.wdate and o.exchange=codailyprice.exchange "
                           "and nvl(o.strikeprice,0)=nvl(codailyprice.strikeprice,0) "
                           "and nvl(o.optiontype,'FX')=nvl(codailyprice.optiontype,'FX') "
                           "and substr(o.contname,1,length(o.contname)-9)="
                           "substr(codailyprice.contname,1,length(codailyprice.contname)-9))"),
            {stored(newExp), stored(oldExp)});
    });
    step(run, name, [&] {
        db.exec(QStringLiteral("update sysadm.cotrnmast set expirydate=?, "
                               "securityname=instrument_type||symbol||? where expirydate=?"),
                {stored(newExp), suffix(), stored(oldExp)});
    });
    step(run, name, [&] {
        db.exec(QStringLiteral("update sysadm.cocontracts set expirydate=?, "
                               "contname=instrument_type||symbol||? where expirydate=?"),
                {stored(newExp), suffix(), stored(oldExp)});
    });
    step(run, name, [&] {
        db.exec(QStringLiteral(
                    "update sysadm.codailyprice set expirydate=?, contname=substr(contname,1,6)"
                    "||substr(contname,7,length(contname)-15)||? where expirydate=?"),
                {stored(newExp), suffix(), stored(oldExp)});
    });
    step(run, name, [&] {
        db.exec(
            QStringLiteral("update sysadm.cotrnmast set multiplier=(select c.comultiplier from "
                           "sysadm.cocontracts c where c.contname=cotrnmast.securityname "
                           "and c.exchange=cotrnmast.exchange limit 1) where multiplier is null"));
    });
}

void AddNewClients(Database& db) {
    // Most refreshes bring no new client: that is found in one reading of the master and of the
    // trades' codes, compared here (a NOT IN per trade costs several times the reading). Only
    // when a code is new does the statement run that adds them.
    std::deque<std::string> codes;  // owns the texts the set's views point into
    std::unordered_set<std::string_view> known;
    {
        RowCursor parties(db, QStringLiteral("select par_code from sysadm.partymst "
                                             "where par_code is not null"));
        while (parties.next()) {
            const QByteArrayView code = parties.text(0);
            known.insert(codes.emplace_back(code.data(), code.size()));
        }
    }
    bool anyNew = false;
    {
        RowCursor trades(db, QStringLiteral("select clientcode from sysadm.cotrnmast "
                                            "where clientcode is not null"));
        while (!anyNew && trades.next()) {
            const QByteArrayView code = trades.text(0);
            anyNew = !known.count(std::string_view(code.data(), code.size()));
        }
    }
    if (!anyNew) return;
    db.exec(QStringLiteral(
        "insert into sysadm.partymst(par_code,par_name,groupcode,grouplevel1) "
        "select distinct clientcode, clientcode, 'Sundry Debtors/Creditors', "
        "'Sundry Debtors/Creditors' from sysadm.cotrnmast where clientcode is not null "
        "and clientcode not in (select par_code from sysadm.partymst where par_code is not null)"));
}

QList<QPair<QString, QString>> RefreshClientList(Database& db, const QString& code,
                                                 const QString& group) {
    QVariantList binds;
    const QString sql =
        QStringLiteral("select clientcode,EXCHANGE from sysadm.cotrnmast "
                       "where clientcode is not null") +
        ClientFilterCondition(ClientFilter{code, group}, QStringLiteral("clientcode"), binds);
    // The distinct pairs are picked out here, each where the trades first name it: in SQL the
    // DISTINCT costs several times the reading.
    QList<QPair<QString, QString>> pairs;
    std::unordered_set<std::string> seen;
    RowCursor rows(db, sql, binds);
    while (rows.next()) {
        const bool noExchange = rows.isNull(1);
        const QByteArrayView client = rows.text(0);
        const QByteArrayView exchange = rows.text(1);
        std::string key(client.data(), client.size());
        key += '\0';
        key += noExchange ? 'N' : 'T';
        key.append(exchange.data(), exchange.size());
        if (seen.insert(std::move(key)).second)
            pairs.push_back({QString::fromUtf8(client), QString::fromUtf8(exchange)});
    }
    return pairs;
}

QString FailedStepsText(const QStringList& failedSteps) {
    if (failedSteps.isEmpty()) return {};
    return QStringLiteral("Last refresh: %1 step(s) failed - %2")
        .arg(failedSteps.size())
        .arg(failedSteps.first());
}

namespace {

void calculate(RefreshRun& run) {
    Database& db = run.db;
    const RefreshSwitches& sw = run.switches;
    // SYSTEM changes that belong with SYSADM changes already saved (an expiry roll cut short by a
    // kill or a full disk) come first: margins computed without them would be wrong, and quietly
    // so. Whatever the error mode, nothing is computed while they cannot be written.
    try {
        db.applyPendingSystemChanges();
    } catch (const DbError& e) {
        run.db.rethrowWhatInterrupted();
        ShowError(run.ui, e);
        run.stopped = true;
        throw RunStopped{};
    }
    RunImportPhase(run);
    RollOverExpiry(run);
    step(run, QStringLiteral("New clients"), [&] { AddNewClients(db); });
    if (run.window.countdownOff) run.window.countdownOff();
    run.yield();

    step(run, QStringLiteral("Empty LIVEMARGIN"),
         [&] { db.exec(QStringLiteral("TRUNCATE TABLE SYSADM.LIVEMARGIN")); });
    if (!sw.ignoreMarginCal)
        step(run, QStringLiteral("Empty SYMBOLMARGIN"),
             [&] { db.exec(QStringLiteral("TRUNCATE TABLE SYSADM.SYMBOLMARGIN")); });
    step(run, QStringLiteral("Empty NETPOS"),
         [&] { db.exec(QStringLiteral("TRUNCATE TABLE SYSADM.NETPOS")); });
    run.yield();
    step(run, QStringLiteral("NSE closing rates carried forward"),
         [&] { CarryForwardNseRates(db, run.session.WorkingDate); });
    bool missing = false;
    step(run, QStringLiteral("Missing closing rates"),
         [&] { missing = HasMissingRates(db, run.session.WorkingDate); });
    if (missing && run.window.showRateEntry) {
        step(run, QStringLiteral("Closing Rate Entry"), run.window.showRateEntry);
        goOn(run);
    }
    run.yield();

    QList<QPair<QString, QString>>& pairs = run.clients;
    pairs.clear();
    step(run, QStringLiteral("Client list"),
         [&] { pairs = RefreshClientList(db, sw.code, sw.group); });
    // Every pair's net positions in one pass; the loop below then computes the margins.
    step(run, QStringLiteral("Net positions"), [&] {
        InsertAllNetPositions(db, ClientFilter{sw.code, sw.group},
                              NetPositionOptions{run.session.WorkingDate, sw.includeBfInAvgRate});
    });
    run.yield();
    if (run.steps.beforeClients)
        step(run, QStringLiteral("Margins"), [&] { run.steps.beforeClients(run); });
    for (const auto& [client, exchange] : pairs) {
        run.show(QStringLiteral("Calculating Data : ") + client);
        if (!sw.ignoreMarginCal)
            callStep(run, QStringLiteral("Symbol margin of ") + client, run.steps.symbolMargins,
                     run, client, exchange);
        callStep(run, QStringLiteral("Live margin of ") + client, run.steps.liveMargin, run, client,
                 exchange);
        run.yield();
    }
    callStep(run, QStringLiteral("Live margin"), run.steps.afterClients, run);
    run.yield();
    callStep(run, QStringLiteral("Client summary"), run.steps.clientSummary, run);
}

}  // namespace

void RunRefreshCycle(RefreshRun& run) {
    run.failedSteps.clear();
    run.stopped = false;
    // Timed imports that tick while the run yields between its batches wait for its end: one
    // started there would hold the run until the whole of it had been read.
    struct Running {
        Session& s;
        bool was;
        ~Running() { s.RefreshRunning = was; }
    } running{run.session, run.session.RefreshRunning};
    run.session.RefreshRunning = true;
    try {
        // On a busy day single statements run for seconds: the windows answer from inside every
        // statement of the run, and an exit interrupts the one under way.
        run.db.runAnswering(
            [&] {
                if (!run.switches.savedDataOnly) calculate(run);
                callStep(run, QStringLiteral("Client grid"), run.window.refillClientGrid);
                callStep(run, QStringLiteral("Main window"), run.window.refreshMainWindow);
                run.show(QString());
                bool alert = false;
                step(run, QStringLiteral("Expiry alert"),
                     [&] { alert = HasExpiryAlertTrades(run.db); });
                if (alert && run.window.showExpiryAlert) {
                    step(run, QStringLiteral("Expiry alert"), run.window.showExpiryAlert);
                    goOn(run);
                }
                callStep(run, QStringLiteral("Margin exceeded"), run.window.marginExceeded);
                callStep(run, QStringLiteral("Broadcast times"), run.window.broadcastTimes);
            },
            [&] { run.yield(); });
    } catch (const RunStopped&) {
        // Shown already; the steps after it do not run.
    } catch (const WorkStopped&) {
        // The program is ending: what the step had open is rolled back, nothing more runs.
        run.stopped = true;
    }
}

}  // namespace tv
