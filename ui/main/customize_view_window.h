#pragma once

// The window Custom_View ("Customize View"): the editor of the client-summary grid's column
// model. Width changes act on the main window's client grid at once and are stored at once;
// the rows of the model are stored by "Save".

#include "report_window.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tv {

class Grid;

class CustomizeViewWindow : public ReportWindow {
    Q_OBJECT

  public:
    explicit CustomizeViewWindow(AppContext& ctx, QWidget* parent = nullptr);

    Grid* Grid1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Text2 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Text3 = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* Text4 = nullptr;
    QPushButton* Command6 = nullptr;
    QPushButton* Command5 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command4 = nullptr;

  private:
    void grid1Click(int row);
    void changeColumnWidth(double step);
    void changeGridWidth(int step);
    void save();
};

}  // namespace tv
