// The driver's table for reports: its windows by designer name, its procedures by name.

#include <QApplication>

#include "client_trade_book_window.h"
#include "detailed_net_position_window.h"
#include "drive_args.h"
#include "drive_parts.h"
#include "option_premium_window.h"
#include "trade_details_window.h"
#include "report_window.h"
#include "span_per_lot_window.h"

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
}

}  // namespace tv
