#include "stock_holding_window.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app_context.h"
#include "margin_file_dialog.h"
#include "margin_file_support.h"
#include "stock_holding_import.h"

namespace tv {

StockHoldingWindow::StockHoldingWindow(AppContext& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("HoldValImp"));
    setWindowTitle(QStringLiteral("Stock File Import"));
    setModal(true);

    QLabel* Label2 = NewLabel(this, "Label2", QStringLiteral("File Name"));
    Text2 = NewFileBox(this, "Text2");
    Command3 = NewBrowseButton(this);
    QLabel* Label4 = NewLabel(this, "Label4", QStringLiteral("Status"));
    status = NewLabel(this, "status");
    QLabel* Label3 = NewLabel(this, "Label3", QStringLiteral("Records"));
    impno = NewLabel(this, "impno");
    // Esc reaches Exit through the dialog's own Esc; no key is bound to Proceed.
    Command1 = NewButton(this, "Command1", QStringLiteral("Proceed(F9)"));
    Command2 = NewButton(this, "Command2", QStringLiteral("Exit(Esc)"));

    auto* grid = new QGridLayout;
    grid->addWidget(Label2, 0, 0);
    grid->addWidget(Text2, 0, 1);
    grid->addWidget(Command3, 0, 2);
    grid->addWidget(Label4, 1, 0);
    grid->addWidget(status, 1, 1);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(impno, 2, 1);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addLayout(NewButtonRow({Command1, Command2}));

    connect(Command3, &QToolButton::clicked, this, [this] { browse(); });
    connect(Command1, &QPushButton::clicked, this, [this] { proceed(); });
    connect(Command2, &QPushButton::clicked, this, [this] { reject(); });
}

void StockHoldingWindow::browse() {
    BrowseFileInto(ctx_, Text2, QStringLiteral("Text Files (*.txt);;All Files (*.*)"));
}

void StockHoldingWindow::proceed() {
    if (!FileNameGiven(ctx_, Text2->text())) return;
    impno->clear();
    status->clear();
    finimport();
}

void StockHoldingWindow::finimport() {
    const QString path = Text2->text();
    if (!FileExists(ctx_, path)) return;
    RunFileImport(ctx_, [&] {
        ImportStockHolding(ctx_.db(), path, [this](int, const QString& client) {
            status->setText(QStringLiteral("Importing For Client ") + client);
            status->repaint();
            impno->setText(QString::number(LeadingNumber(impno->text()) + 1));
        });
    });
}

}  // namespace tv
