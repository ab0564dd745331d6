#pragma once

// The about box frmAbout: product, version, the licensed company and a legal notice; "OK" is
// both the default and the cancel button, "&System Info..." starts the system-information
// program.

#include "report_window.h"

class QLabel;
class QGroupBox;
class QPushButton;

namespace tv {

class AboutBoxWindow : public ReportWindow {
    Q_OBJECT

  public:
    explicit AboutBoxWindow(AppContext& ctx, QWidget* parent = nullptr);

    // "&System Info...": the configured program, or the message that there is none.
    void StartSysInfo();

    QLabel* picIcon = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* Label1 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QLabel* Label2 = nullptr;  // the company
    QLabel* lblDisclaimer = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdSysInfo = nullptr;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace tv
