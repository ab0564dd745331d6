#pragma once

// The window TradeBook ("Trade Details - Client/Scripwise"): the rows of the trade table with
// the client's name and the quantity in lots, ordered by client and contract, under nine
// filters; F8 shows whichever control has the focus.

#include "report_window.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace tv {

class Grid;

class TradeDetailsWindow : public ReportWindow {
    Q_OBJECT

  public:
    explicit TradeDetailsWindow(AppContext& ctx, QWidget* parent = nullptr);

    void Show();  // "Show(F8)"

    QComboBox* Combo1 = nullptr;  // exchange
    QLineEdit* Text1 = nullptr;   // client code
    QComboBox* Combo4 = nullptr;  // symbol
    QLineEdit* Text3 = nullptr;   // user id
    QLineEdit* Text4 = nullptr;   // CTCL id
    QComboBox* Combo2 = nullptr;  // index (instrument type)
    QLineEdit* Text5 = nullptr;   // expiry date
    QComboBox* Combo3 = nullptr;  // option type
    QLineEdit* Text6 = nullptr;   // strike price
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    Grid* Grid1 = nullptr;
};

}  // namespace tv
