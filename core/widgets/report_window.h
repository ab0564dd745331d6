#pragma once

// What the report, master-data and SMS windows share. A window derives from ReportWindow and
// declares its behaviour in its constructor, after making its controls:
//
//   Opening    SingleInstance<W>(ctx) is the window's one instance, made (and loaded) on first
//              use. Register it with the driver as
//                r.windows["NAME"] = {[](AppContext& c) -> QWidget* {
//                                         return SingleInstance<W>(c); }, modal, {}, "m_item"};
//              modal windows are run with exec(), so the opener waits until they close.
//   Closing    setExitButton(Command2, EscPresses::Yes): the exit button closes and unloads the
//              window, so the next opening builds it afresh with its load defaults. With
//              EscPresses::Yes, Esc anywhere in the window presses it; without, Esc does
//              nothing. setEscUnloads() is for a window whose own key handler closes on Esc.
//              unload() is the exit itself, for menu items and code.
//   Keys       bindKey(Qt::Key_F8, Command1): the key presses the button whichever control has
//              the focus. addOption("m_show", "Show", Command1, Qt::Key_F8): an item of the
//              window's "&Options" menu that presses the button, with its shortcut key
//              (addOption("m_exit", "Exit", nullptr) unloads the window).
//              Enter presses a focused button and otherwise nothing (no default button).
//   Text boxes setKeyFilter(Text1, KeyFilter::UpperCase | KeyFilter::EnterAsTab).
//              onLeave(Text1, handler): runs when the focus leaves the box (its LostFocus).
//              addDateBox(Text2, DateBox::Checked, after): a "dd-mm-yyyy" box (see DateBox).
//   Grids      the shared tv::Grid. Grid::fillRows(rows, initialRows) empties and refills with
//              the window's initial row count (the grid keeps that many rows when fewer records
//              come, and ends with one empty row below the data otherwise). Grid_sort(grid)
//              turns header-click sorting on. ColumnTotal(grid, col) reads totals back from the
//              cells. Grid::setRowColors and Grid::setRowBold mark rows.
//   Export     ExportGrid (excel_export.h) writes an .xlsx workbook and tells the operator.
//   Print      PrintGrid (grid_print.h) asks where to print and prints the grid as shown.
//   Files      a file the system puts beside the program goes to the installation's working
//              folder: ctx.settings().workFile("Comp_Margin.XLS") is
//              WORK/comp_margin.xlsx.
//
// Handlers that throw are reported like ShowError by the application object; the window stays
// open with what it showed. masters/client_master_window.cpp is a window built this way.

#include <QDialog>
#include <QFlags>
#include <QKeySequence>
#include <QPointer>
#include <functional>

class QAbstractButton;
class QAction;
class QLineEdit;
class QMenu;
class QMenuBar;

namespace tv {

class AppContext;
class Grid;

enum class KeyFilter {
    None = 0,
    UpperCase = 1,   // typed letters become capitals
    EnterAsTab = 2,  // Enter moves the focus to the next control, typing nothing
};
Q_DECLARE_FLAGS(KeyFilters, KeyFilter)
Q_DECLARE_OPERATORS_FOR_FLAGS(KeyFilters)

enum class DateBox {
    // Focus selects the whole text; leaving normalises the date ("010224" -> "01-02-2024").
    // A wrong date shows "Invalid Date" (title "Validate") and keeps the focus in the box;
    // `after` then does not run. An empty box is accepted.
    Checked,
    // Leaving runs ValidateDateBox (date_box.h): the message under the program's title.
    Validated,
};

enum class EscPresses { No, Yes };

class ReportWindow : public QDialog {
    Q_OBJECT

  public:
    // `name` is the window's designer name, `caption` its title.
    ReportWindow(AppContext& ctx, const QString& name, const QString& caption,
                 QWidget* parent = nullptr);
    ~ReportWindow() override;

    AppContext& ctx() const { return ctx_; }

    // Closes the window; it is deleted, so the next opening loads it again.
    void unload();

    void setExitButton(QAbstractButton* button, EscPresses esc);
    void setEscUnloads();
    void bindKey(int key, QAbstractButton* button);
    QAction* addOption(const QString& name, const QString& caption, QAbstractButton* runs,
                       const QKeySequence& shortcut = {});
    // The window's menu bar; made on first use and placed above the window's layout.
    QMenuBar* windowMenuBar();

    void setKeyFilter(QWidget* box, KeyFilters filters);
    void onLeave(QWidget* box, std::function<void()> handler);
    void addDateBox(QLineEdit* box, DateBox kind, std::function<void()> after = {});

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    friend class LeaveFilter;
    void leaving(QWidget* box);
    void checkDateBox(QLineEdit* box, DateBox kind, const std::function<void()>& after);

    AppContext& ctx_;
    QPointer<QAbstractButton> exitButton_;
    bool escPressesExit_ = false;
    bool escUnloads_ = false;
    QMenuBar* menuBar_ = nullptr;
    QMenu* options_ = nullptr;
    bool refocusing_ = false;  // a refused date box takes the focus back: no leave handlers
};

// The window's one instance, made on first use; after it is unloaded the next call makes a new
// one.
template <class W>
W* SingleInstance(AppContext& ctx) {
    static QPointer<W> instance;
    if (!instance) instance = new W(ctx);
    return instance;
}

// Header-click sorting: a click on a column head sorts the grid by that column, ascending first.
void Grid_sort(Grid& grid);

// The sum of a column read back from its cells as numbers (an empty cell counts 0), rows
// fromRow..toRow (-1: the last row).
double ColumnTotal(const Grid& grid, int col, int fromRow = 1, int toRow = -1);

}  // namespace tv
