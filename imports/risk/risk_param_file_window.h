#pragma once

// The Files Import window: one row per file kind (the four exchanges' SPAN risk-parameter files
// and the NSE and MCX client-margin files), each with its path box, browse button, Import button
// and a box showing the running count or status.

#include <QDialog>
#include <functional>

#include "span_param_import.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tv {

class AppContext;

class RiskParamFileWindow : public QDialog {
    Q_OBJECT
  public:
    explicit RiskParamFileWindow(AppContext& ctx, QWidget* parent = nullptr);

    // The SPAN imports, each from its row's path box into its row's count box.
    bool RISKPARAM() { return importSpan(SpanExchange::NSE); }
    bool RISKPARAM_MCX() { return importSpan(SpanExchange::MCX); }
    bool RISKPARAM_USE() { return importSpan(SpanExchange::USE); }
    bool RISKPARAM_BSE() { return importSpan(SpanExchange::BSE); }

    // The client-margin imports of rows 5 and 6: the path and the row's status box; true when
    // the file was imported. Set to the MG13 imports at construction.
    using MarginImport = std::function<bool(const QString& path, QLineEdit* status)>;
    MarginImport importNseMargin;
    MarginImport importMcxMargin;

    bool importRunning() const { return running_; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    struct Row {
        QLabel* caption;
        QLineEdit* path;
        QPushButton* browse;
        QPushButton* import;
        QWidget* count;
    };
    void build();
    void browse(QLineEdit* box);
    bool importSpan(SpanExchange exchange);
    void bseImport();
    void marginImport(const MarginImport& import, const Row& row);
    void lock(bool locked);

    AppContext& ctx_;
    QList<Row> rows_;
    QPushButton* exit_ = nullptr;
    QString dialogFile_;  // the one file dialog remembers the name chosen last, in any row
    bool running_ = false;
};

}  // namespace tv
