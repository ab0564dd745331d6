#pragma once

// One client's open positions with closing rates and MTM, and the client's margins per symbol
// ("ClientDetail"). The opener sets the client (v_client) before the window loads.

#include "report_window.h"

class QLabel;
class QPushButton;

namespace tv {

class Grid;

class ClientDetailWindow : public ReportWindow {
    Q_OBJECT

  public:
    ClientDetailWindow(AppContext& ctx, const QString& client, QWidget* parent = nullptr);

    // The window for the client an opener handed over with SetNextClient.
    static ClientDetailWindow* Open(AppContext& ctx);
    static void SetNextClient(const QString& client);

    // Writes the client's net position to report.txt in the working folder and says where.
    void exportPosition();

    const QString v_client;
    Grid* Grid2;
    Grid* Grid3;
    QLabel* Label4;
    QLabel* Label8;
    QPushButton* Command7;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void fillPositions();
    void fillMargins();
    QString workingDate() const;
};

}  // namespace tv
