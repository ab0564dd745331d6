#pragma once

// The window margimp, "Daily Margin Import": loads an exchange's daily margin file into DLYMGN
// (an NCDEX text file, or an MCX workbook), or empties DLYMGN on request.

#include <QDialog>
#include <exception>

#include "daily_margin_import.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace tv {

class AppContext;

class DailyMarginWindow : public QDialog {
    Q_OBJECT
  public:
    // `readSheet` gives the first sheet of an MCX workbook.
    DailyMarginWindow(AppContext& ctx, SheetReader readSheet, QWidget* parent = nullptr);

    QLineEdit* Text1 = nullptr;       // File Name
    QToolButton* Command3 = nullptr;  // browse
    QComboBox* Combo1 = nullptr;      // Exchange
    QCheckBox* Check1 = nullptr;      // Pre Expiry
    QCheckBox* Check2 = nullptr;      // Delete Margin Data
    QLineEdit* Text2 = nullptr;       // Records
    QPushButton* Command1 = nullptr;  // &Import
    QPushButton* Command2 = nullptr;  // &Exit

    // The MCX workbook import of the file in Text1; failures reach the caller.
    void MCXMGNIMPORT();
    // The error box of the import's failures.
    void reportFailure(const std::exception& error);

  private:
    void browse();
    void importFile();
    void showCount(int rows);

    AppContext& ctx_;
    SheetReader readSheet_;
};

}  // namespace tv
