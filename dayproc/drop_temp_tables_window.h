#pragma once

// The window droptemptable ("Drop Temporary Tables"): lists and drops per-day trade tables on a
// connection of its own (drop_temp_tables.h). The tool's state is given to the window, since it
// outlives a closing; each opening starts with no exchange, an empty year and an empty list.

#include <QStringList>

#include "report_window.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tv {

class DropTempTables;
class Grid;

class DropTempTablesWindow : public ReportWindow {
    Q_OBJECT

  public:
    DropTempTablesWindow(AppContext& ctx, DropTempTables& tool, QWidget* parent = nullptr);

    QLineEdit* Text1 = nullptr;       // database name
    QPushButton* Command4 = nullptr;  // Connect
    QRadioButton* Option4 = nullptr;  // the account
    QRadioButton* Option1 = nullptr;  // MCX
    QRadioButton* Option2 = nullptr;  // NSE
    QRadioButton* Option3 = nullptr;  // USE
    QRadioButton* Option7 = nullptr;  // BSE
    QLineEdit* Text2 = nullptr;       // year
    QPushButton* Command1 = nullptr;  // Show
    QPushButton* Command3 = nullptr;  // Proceed
    QPushButton* Command2 = nullptr;  // Exit
    Grid* fp = nullptr;

  private:
    void Command1_Click();
    bool exchangeChosen() const;

    DropTempTables& tool_;
    QStringList listed_;  // the tables of the last Show, as validated there
};

}  // namespace tv
