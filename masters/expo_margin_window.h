#pragma once

// The window ExpoMgnPer ("Exposure Margin Percentage  Entry/Edit"): the exposure-margin
// percentages and lot sizes as an editable grid; rows are added, edited and deleted in the grid
// and written together by "Save(F9)".

#include "report_window.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tv {

class Grid;
struct ExpoMarginRow;

class ExpoMarginWindow : public ReportWindow {
    Q_OBJECT

  public:
    explicit ExpoMarginWindow(AppContext& ctx, QWidget* parent = nullptr);

    // Reloads the grid from the table with the current filter; unsaved edits are dropped, the
    // rows marked for deletion stay marked.
    Q_INVOKABLE void showlist();

    void addRow();
    void deleteRow();
    void save();

    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;  // filter: instruments beginning with it
    Grid* Grid1 = nullptr;
    QPushButton* Command1 = nullptr;  // Save(F9)
    QPushButton* Command2 = nullptr;  // Exit(Esc)
    QPushButton* Command3 = nullptr;  // Add Row
    QPushButton* Command4 = nullptr;  // Delete Row
    QComboBox* Combo1 = nullptr;      // hidden: identities of the rows deleted since the save

  private:
    QList<ExpoMarginRow> gridRows() const;
    void setGridRows(const QList<ExpoMarginRow>& rows);
    QStringList deletedIds() const;
};

}  // namespace tv
