#pragma once

// The window TradeInfo ("Trade Book"): one client's rows of the trade table, for the exchange
// and symbol the opener hands over, with expiry, strike and option-type filters that list again
// as the operator leaves them.
//
// The main window's position grid opens it through the window table: before asking for
// "TradeInfo" it sets its own property kTradeBookHandOver to {exchange, client, symbol}, which
// Open() puts into Combo1, Text1 and Text2 (in that order) before listing.

#include "report_window.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace tv {

class Grid;

inline constexpr const char* kTradeBookHandOver = "TradeBookHandOver";

class ClientTradeBookWindow : public ReportWindow {
    Q_OBJECT

  public:
    explicit ClientTradeBookWindow(AppContext& ctx, QWidget* parent = nullptr);

    // The window's one instance, with the hand-over of an opener that gave one taken and
    // listed.
    static ClientTradeBookWindow* Open(AppContext& ctx);

    // Lists the client's trades for what the boxes hold.
    void ShowTrade();

    QLineEdit* Text1 = nullptr;   // client code
    QComboBox* Combo1 = nullptr;  // exchange
    QLineEdit* Text2 = nullptr;   // symbol
    QLineEdit* Text3 = nullptr;   // expiry date
    QLineEdit* Text4 = nullptr;   // strike price
    QLineEdit* Text5 = nullptr;   // option type
    QCheckBox* Check1 = nullptr;  // All Trades
    QPushButton* Command1 = nullptr;
    Grid* Grid1 = nullptr;
};

}  // namespace tv
