#pragma once

// The window SMSLOG: the SMS log for a client code, a trade date, both or neither.

#include "database.h"
#include "report_window.h"

class QLineEdit;
class QPushButton;

namespace tv {

class Grid;

class SmsLogWindow : public ReportWindow {
    Q_OBJECT

  public:
    explicit SmsLogWindow(AppContext& ctx, QWidget* parent = nullptr);

    // The query of the two filter boxes.
    Statement GetQuery() const;
    // "Show(F8)": runs the query into the grid.
    void Command1_Click();

    QLineEdit* Text1 = nullptr;       // Client Code
    QLineEdit* Text2 = nullptr;       // Tr. Date
    QPushButton* Command1 = nullptr;  // Show(F8)
    QPushButton* Command4 = nullptr;  // Exit (Esc)
    Grid* Grid1 = nullptr;

  private:
    void build();
    Statement lastQuery_;
};

}  // namespace tv
