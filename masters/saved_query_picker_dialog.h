#pragma once

// The saved-query picker queryhelp ("Query Help"): the saved queries, narrowed by the start of
// their name; a pick hands the name and text back through v_name and v_query.
//
// v_name and v_query live on the application object (properties "queryhelp.v_name" and
// "queryhelp.v_query"): they keep the last pick across openings, as the dialog is unloaded by
// every pick and Close, and the query builder of another subsystem reads them after the dialog
// has closed.

#include <QList>

#include "report_window.h"
#include "saved_query_list.h"

class QLineEdit;
class QPushButton;

namespace tv {

class Grid;

class SavedQueryPickerDialog : public ReportWindow {
    Q_OBJECT

  public:
    explicit SavedQueryPickerDialog(AppContext& ctx, QWidget* parent = nullptr);

    static QVariant v_name();
    static QString v_query();

    // Picks the grid's row (from 1) and closes; nothing when there is no such row.
    void pick(int row);

    QLineEdit* Text1 = nullptr;  // filter
    Grid* DataGrid1 = nullptr;
    QPushButton* Command1 = nullptr;  // Close

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void list(const std::optional<QString>& prefix);

    QList<SavedQuery> rows_;
};

}  // namespace tv
