#pragma once

// The window HoldValImp, "Stock File Import": replaces the stock holding values of HOLDING with
// those of a file, one value per client.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace tv {

class AppContext;

class StockHoldingWindow : public QDialog {
    Q_OBJECT
  public:
    explicit StockHoldingWindow(AppContext& ctx, QWidget* parent = nullptr);

    QLineEdit* Text2 = nullptr;       // File Name
    QToolButton* Command3 = nullptr;  // browse
    QLabel* status = nullptr;         // Status
    QLabel* impno = nullptr;          // Records
    QPushButton* Command1 = nullptr;  // Proceed(F9)
    QPushButton* Command2 = nullptr;  // Exit(Esc)

    // The import of the file in Text2, with its messages.
    void finimport();

  private:
    void browse();
    void proceed();

    AppContext& ctx_;
};

}  // namespace tv
