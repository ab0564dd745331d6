#pragma once

// The backup window backup ("Backup of Database"): copies of both schemas into a folder, and
// the schema copy's log (database_backup.h).

#include "report_window.h"

class QLineEdit;
class QPushButton;

namespace tv {

class DatabaseBackupWindow : public ReportWindow {
    Q_OBJECT

  public:
    explicit DatabaseBackupWindow(AppContext& ctx, QWidget* parent = nullptr);

    QLineEdit* Text1 = nullptr;       // folder
    QLineEdit* Text2 = nullptr;       // base name
    QPushButton* Command1 = nullptr;  // Start
    QPushButton* Command3 = nullptr;  // View Log
    QPushButton* Command2 = nullptr;  // Exit
};

}  // namespace tv
