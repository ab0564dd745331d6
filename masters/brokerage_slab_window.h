#pragma once

// The window brokslab ("Client Brokerage Slabs"): the brokerage slabs of one code, brokerage type
// and exchange in the grid Grid1, saved after the operator confirms them.
//
// Grid1 columns: 1 "Slab Date From", 2 "Slab Date To", 3 "Symbol" (not saved), 4 "Brok Type",
// 5 "Fixed Brok (%)", 6 "Min. Brok (Rs.)", 7 "Expiry Brok (%)", 8 hidden: the row's ROWID, empty
// for a slab not saved yet. The last row is always the empty entry row.

#include <QList>

#include "brokerage_slabs.h"
#include "report_window.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tv {

class Grid;

class BrokerageSlabWindow : public ReportWindow {
    Q_OBJECT

  public:
    explicit BrokerageSlabWindow(AppContext& ctx, QWidget* parent = nullptr);

    // Checks the rows, asks "Save These Entries?", saves them in one transaction and reads the
    // slabs again.
    void SAVEDATA();

    QRadioButton* Option1 = nullptr;  // Client Id
    QRadioButton* Option2 = nullptr;  // Slab Id
    QRadioButton* Option3 = nullptr;  // Common
    QComboBox* Combo4 = nullptr;      // exchange
    QLineEdit* Text1 = nullptr;       // code
    QLineEdit* Text2 = nullptr;       // client name
    QComboBox* Combo1 = nullptr;      // brokerage type
    QComboBox* Combo2 = nullptr;      // side
    QComboBox* Combo3 = nullptr;      // instrument type
    QLineEdit* Text3 = nullptr;       // symbol
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;  // exit
    QPushButton* Command4 = nullptr;
    QPushButton* Command5 = nullptr;
    QPushButton* Command6 = nullptr;  // save
    QCheckBox* Check1 = nullptr;
    Grid* Grid1 = nullptr;

  private:
    void build();
    void lookUp();
    void brokTypeChosen();
    void LoadSlabs();
    void addEntryRow();
    // The cursor leaving a cell; false cancels the move.
    bool leaveCell(int col, int row);
    QList<SlabRow> gridSlabs() const;

    QString brokTypeCode_ = QStringLiteral("NN");
    bool moving_ = false;  // the grid's cursor is being placed by the window itself
};

}  // namespace tv
