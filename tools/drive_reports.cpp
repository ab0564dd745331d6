// The driver's table for reports: its windows by designer name, its procedures by name.

#include <QApplication>

#include "client_trade_book_window.h"
#include "comparative_margin_window.h"
#include "debtor_creditor_window.h"
#include "detailed_net_position_window.h"
#include "drive_args.h"
#include "drive_parts.h"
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
