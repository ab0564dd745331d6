#pragma once

// The dialog useridhelp ("Branch UserId List"): the terminal-id map rows of one exchange and
// one kind, filtered by user id and pro-client code, with Excel export. A view only; the
// maintenance window sets v_ex and v_type before showing it.

#include "report_window.h"

class QLineEdit;
class QPushButton;
class QToolButton;

namespace tv {

class Grid;

class TerminalListDialog : public ReportWindow {
    Q_OBJECT

  public:
    explicit TerminalListDialog(AppContext& ctx, QWidget* parent = nullptr);

    // Lists v_ex's rows of kind v_type by the two filters.
    Q_INVOKABLE void showlist();
    void exportList();  // Picture1

    QString v_ex;    // the exchange
    QString v_type;  // "A", "V", "P", "T", or "" for the rows without a kind

    QLineEdit* Text1 = nullptr;       // UserID filter
    QLineEdit* Text2 = nullptr;       // Pro Client filter
    QPushButton* Command1 = nullptr;  // Show
    QToolButton* Picture1 = nullptr;  // Export to Excel
    Grid* Grid1 = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    bool listed_ = false;
};

}  // namespace tv
