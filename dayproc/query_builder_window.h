#pragma once

// The query builder querybld ("Query Builder"): browse the SYSADM tables, run a typed SELECT,
// keep named queries (query_builder.h holds the logic). While a typed query runs the window
// takes the operator's events: Stop (Command3) or Esc stops the query; Exit stops it and closes
// the window once it has stopped; everything else waits.

#include <memory>

#include "query_builder.h"
#include "report_window.h"

class QAction;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace tv {

class Grid;

class QueryBuilderWindow : public ReportWindow {
    Q_OBJECT

  public:
    explicit QueryBuilderWindow(AppContext& ctx, QWidget* parent = nullptr);
    ~QueryBuilderWindow() override;

    // Browses the table chosen in Combo1 as Combo2 says.
    void tabledata();

    QueryBuilder& state() { return *builder_; }

    QComboBox* Combo1 = nullptr;      // tables
    QComboBox* Combo2 = nullptr;      // Rows, Columns, Indexes
    QToolButton* Command1 = nullptr;  // Exit
    QPushButton* Command2 = nullptr;  // Print
    QPushButton* Command3 = nullptr;  // Stop, while a typed query runs
    QPlainTextEdit* Text1 = nullptr;  // the query box
    Grid* Grid1 = nullptr;
    QAction* m_new = nullptr;
    QAction* m_open = nullptr;
    QAction* m_save = nullptr;
    QAction* m_run = nullptr;
    QAction* m_exit = nullptr;

    void done(int result) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void showResult(const QueryGrid& result);
    QString browseKey() const;
    void runQuery();
    void setRunning(bool running);
    // A close asked for while a query runs: the query stops, the window closes after it.
    bool deferClose();
    void openSaved();

    std::unique_ptr<QueryBuilder> builder_;
    QString browsed_;  // the table and selection type the grid shows; empty after a run
    bool stopRequested_ = false;
    bool closeAfterRun_ = false;
};

}  // namespace tv
