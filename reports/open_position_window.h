#pragma once

// The brought-forward positions of a trade date, per symbol, drilled down to clients and user ids
// ("Open_Pos"). The grid's column count tells the level shown: 3 symbol, 5 client, 4 user id.

#include "report_window.h"

class QDateEdit;
class QPushButton;

namespace tv {

class Grid;

class OpenPositionWindow : public ReportWindow {
    Q_OBJECT

  public:
    explicit OpenPositionWindow(AppContext& ctx, QWidget* parent = nullptr);

    void symbolwise();
    void clientcodewise();
    void useridwise();

    QDateEdit* DTPicker1;
    QPushButton* Command2;
    QPushButton* Command3;
    Grid* Grid1;

  private:
    void drillDown(int col, int row);
    void showLevel(const QStringList& heads, const QList<QStringList>& rows);
};

}  // namespace tv
