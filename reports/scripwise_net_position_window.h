#pragma once

// The window ScripwiseNetPos ("Scripwise Net Position"), modal: the stored net positions in
// lots with six filters and a bold totals row.

#include "report_window.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace tv {

class Grid;

class ScripwiseNetPosWindow : public ReportWindow {
    Q_OBJECT

  public:
    explicit ScripwiseNetPosWindow(AppContext& ctx, QWidget* parent = nullptr);

    void Show();        // "Show(F8)"
    void ShowTotals();  // the totals row under the rows of the last "Show"

    QComboBox* Combo1 = nullptr;  // symbol
    QLineEdit* Text1 = nullptr;   // client
    QComboBox* Combo2 = nullptr;  // exchange
    QLineEdit* Text2 = nullptr;   // expiry date
    QLineEdit* Text3 = nullptr;   // strike price
    QComboBox* Combo3 = nullptr;  // option type
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    Grid* Grid1 = nullptr;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    QWidget* filters_ = nullptr;
};

}  // namespace tv
