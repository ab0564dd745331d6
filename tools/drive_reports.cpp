// The driver's table for reports: its windows by designer name, its procedures by name.

#include <QApplication>

#include "app_context.h"
#include "client_detail_window.h"
#include "client_trade_book_window.h"
#include "deposit_report_window.h"
#include "comparative_margin_window.h"
#include "debtor_creditor_window.h"
#include "detailed_net_position_window.h"
#include "drive_args.h"
#include "drive_parts.h"
#include "mtm_summary_window.h"
#include "open_position_window.h"
#include "option_premium_window.h"
#include "report_window.h"
#include "scripwise_net_position_window.h"
#include "span_per_lot_window.h"
#include "symbol_client_margin_window.h"
#include "trade_details_window.h"
#include "turnover_detail_window.h"

namespace tv {

namespace {

// A window's public procedures act on its open instance.
template <class W>
W& openReport(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<W*>(w)) return *window;
    throw std::invalid_argument(std::string("the window ") + name + " is not open");
}

}  // namespace

void RegisterReports(DriveRegistry& r) {
    // --- Trade-table reports: detailed net position, trade details, client trade book, option
    // premium.
    r.windows["conetpos"] = {
        [](AppContext& c) -> QWidget* { return SingleInstance<DetailedNetPositionWindow>(c); },
        false,
        {},
        "m_netpos"};
    r.windows["TradeBook"] = {
        [](AppContext& c) -> QWidget* { return SingleInstance<TradeDetailsWindow>(c); },
        true,
        {},
        "m_tradedetail"};
    // Opened by the main window's position grid (and its button "OPT Pos." for optpos).
    r.windows["TradeInfo"] = {
        [](AppContext& c) -> QWidget* { return ClientTradeBookWindow::Open(c); }, true};
    r.windows["optpos"] = {
        [](AppContext& c) -> QWidget* { return SingleInstance<OptionPremiumWindow>(c); }, true};
    r.procedures["ShowTrade"] = [](AppContext&, const QStringList&) {
        openReport<ClientTradeBookWindow>("TradeInfo").ShowTrade();
        return QString();
    };
    // Per-lot symbol margin.
    r.windows["SPAN_PER"] = {
        [](AppContext& c) -> QWidget* { return SingleInstance<SpanPerLotWindow>(c); },
        true,
        {},
        "symmar"};

    // --- Deposit report, open-position drill-down, MTM summary, client position detail: no
    // menu item or window opens them.
    r.windows["DepositRep"] = {
        [](AppContext& c) -> QWidget* { return SingleInstance<DepositReportWindow>(c); }, false};
    r.windows["Open_Pos"] = {
        [](AppContext& c) -> QWidget* { return SingleInstance<OpenPositionWindow>(c); }, false};
    r.windows["MTMSumm"] = {
        [](AppContext& c) -> QWidget* { return SingleInstance<MtmSummaryWindow>(c); }, false};
    r.windows["ClientDetail"] = {
        [](AppContext& c) -> QWidget* { return ClientDetailWindow::Open(c); }, true};
    r.procedures["symbolwise"] = [](AppContext&, const QStringList&) {
        openReport<OpenPositionWindow>("Open_Pos").symbolwise();
        return QString();
    };
    r.procedures["clientcodewise"] = [](AppContext&, const QStringList&) {
        openReport<OpenPositionWindow>("Open_Pos").clientcodewise();
        return QString();
    };
    r.procedures["useridwise"] = [](AppContext&, const QStringList&) {
        openReport<OpenPositionWindow>("Open_Pos").useridwise();
        return QString();
    };
    // The online trade import has a public excelimport too (the rate sheet): with the MTM
    // summary open the name is its closing-price import, otherwise the other one.
    r.procedures["excelimport"] = [other = r.procedures.value("excelimport")](
                                      AppContext& c, const QStringList& a) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* mtm = qobject_cast<MtmSummaryWindow*>(w); mtm && mtm->isVisible()) {
                mtm->excelimport(drive::arg(a, 0), drive::arg(a, 1));
                return QString();
            }
        if (!other) throw std::invalid_argument("the window MTMSumm is not open");
        return other(c, a);
    };
    // What an opener does: sets the client, then shows the window modally.
    r.procedures["ShowClientDetail"] = [](AppContext& c, const QStringList& a) {
        ClientDetailWindow::SetNextClient(drive::arg(a, 0));
        c.OpenWindow(QStringLiteral("ClientDetail"));
        return QString();
    };
    // --- Computed-table reports: symbolwise net position, symbol and client margin,
    // comparative margin sheet, debtor/creditor list, turnover.
    r.windows["ScripwiseNetPos"] = {
        [](AppContext& c) -> QWidget* { return SingleInstance<ScripwiseNetPosWindow>(c); },
        true,
        {},
        "m_scripnetpos"};
    r.windows["SymbolClientMargin"] = {
        [](AppContext& c) -> QWidget* { return SingleInstance<SymbolClientMarginWindow>(c); },
        true,
        {},
        "m_symbolwisemargin"};
    r.windows["Comp_Margin"] = {
        [](AppContext& c) -> QWidget* { return SingleInstance<ComparativeMarginWindow>(c); },
        true,
        {},
        "m_comp_margin"};
    r.windows["DRCRList"] = {
        [](AppContext& c) -> QWidget* { return SingleInstance<DebtorCreditorWindow>(c); },
        true,
        {},
        "m_drcrlist"};
    r.windows["Turnover_Detail"] = {
        [](AppContext& c) -> QWidget* { return SingleInstance<TurnoverDetailWindow>(c); },
        true,
        {},
        "m_turnover_detail"};
    r.procedures["ShowTotals"] = [](AppContext&, const QStringList&) {
        openReport<ScripwiseNetPosWindow>("ScripwiseNetPos").ShowTotals();
        return QString();
    };
    // The main window has a ShowGridTotal of its own: this one goes by its window's name.
    r.procedures["Comp_Margin.ShowGridTotal"] = [](AppContext&, const QStringList&) {
        openReport<ComparativeMarginWindow>("Comp_Margin").ShowGridTotal();
        return QString();
    };
}

}  // namespace tv
