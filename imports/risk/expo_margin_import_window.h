#pragma once

// The window ExpoMgnImp, "Exposure Margin % Import": replaces the MCX exposure-margin
// percentages of COMTMPER with those of an MCX file. NCDEX is offered and does nothing.

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace tv {

class AppContext;

class ExpoMarginImportWindow : public QDialog {
    Q_OBJECT
  public:
    explicit ExpoMarginImportWindow(AppContext& ctx, QWidget* parent = nullptr);

    QComboBox* Combo1 = nullptr;      // Exchange
    QLineEdit* Text2 = nullptr;       // File Name
    QToolButton* Command3 = nullptr;  // browse
    QPushButton* Command1 = nullptr;  // Proceed(F9)
    QPushButton* Command2 = nullptr;  // Exit(Esc)
    QLabel* impno = nullptr;          // Records
    QLabel* status = nullptr;         // Status

    // The MCX import of the file in Text2, with its messages.
    void MCX_IMPORT();

  private:
    void browse();
    void proceed();

    AppContext& ctx_;
};

}  // namespace tv
