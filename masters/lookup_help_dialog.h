#pragma once

// The look-up dialogs inshelp, BRHELP, clienthelp, conthelp and symbolhelp: a list of one table,
// narrowed as the operator types into Text1; a pick hands the row's values back through the
// dialog's public variables (dialog_values.h) and closes the dialog.
//
// Two kinds: the data-grid dialogs (conthelp, symbolhelp) pick on a click on any cell of a row or
// on Enter in the grid (the current row, the first when none was chosen); the flex-grid dialogs
// (inshelp, BRHELP, clienthelp) show a narrow blank column 1 before the data and pick only on a
// click in it.

#include <QStringList>
#include <functional>
#include <optional>

#include "lookup_lists.h"
#include "report_window.h"

class QLineEdit;
class QPushButton;

namespace tv {

class Database;
class Grid;

class LookupHelpDialog : public ReportWindow {
    Q_OBJECT

  public:
    struct Design {
        QString name;  // designer name, which also names its public variables
        QString caption;
        QString gridName;  // "DataGrid1" or "Grid1"
        bool flexGrid = false;
        QString label;                // Label1
        QStringList headers;          // from column 1
        QList<int> widthsTwips;       // per column
        bool upperCaseFilter = true;  // clienthelp keeps the case typed
        bool closeButton = true;      // symbolhelp has none
        std::function<LookupRows(Database&, const std::optional<QString>& filter)> rows;
        // Sets the public variables from the picked row's texts (columns from 1).
        std::function<void(const QStringList& row)> pick;
        // Close: what it does to the variables before the dialog closes.
        std::function<void()> close;
    };

    LookupHelpDialog(AppContext& ctx, Design design, QWidget* parent = nullptr);

    // Picks the grid's row (from 1) and closes; nothing when there is no such row.
    void pick(int row);

    QLineEdit* Text1 = nullptr;
    Grid* grid = nullptr;             // DataGrid1, or Grid1 in BRHELP
    QPushButton* Command1 = nullptr;  // Close; none in symbolhelp

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void list(const std::optional<QString>& filter);

    Design design_;
    LookupRows rows_;
};

// The five dialogs, each its own window with its one instance.
class InstrumentHelpDialog : public LookupHelpDialog {
  public:
    explicit InstrumentHelpDialog(AppContext& ctx);
};
class BranchHelpDialog : public LookupHelpDialog {
  public:
    explicit BranchHelpDialog(AppContext& ctx);
};
class ClientHelpDialog : public LookupHelpDialog {
  public:
    explicit ClientHelpDialog(AppContext& ctx);
};
class ContractHelpDialog : public LookupHelpDialog {
  public:
    explicit ContractHelpDialog(AppContext& ctx);
};
class SymbolHelpDialog : public LookupHelpDialog {
  public:
    explicit SymbolHelpDialog(AppContext& ctx);
};

}  // namespace tv
