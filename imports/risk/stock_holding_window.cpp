#include "stock_holding_window.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "app_context.h"
#include "margin_file_support.h"
#include "stock_holding_import.h"

namespace tv {

StockHoldingWindow::StockHoldingWindow(AppContext& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("HoldValImp"));
    setWindowTitle(QStringLiteral("Stock File Import"));
    setModal(true);

    auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    QLabel* Label2 = label("Label2", QStringLiteral("File Name"));
    Text2 = new QLineEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setMinimumWidth(320);
    Command3 = new QToolButton(this);
    Command3->setObjectName(QStringLiteral("Command3"));
    Command3->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    QLabel* Label4 = label("Label4", QStringLiteral("Status"));
    status = label("status", QString());
    QLabel* Label3 = label("Label3", QStringLiteral("Records"));
    impno = label("impno", QString());
    Command1 = new QPushButton(QStringLiteral("Proceed(F9)"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2 = new QPushButton(QStringLiteral("Exit(Esc)"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    // Esc reaches Exit through the dialog's own Esc; no key is bound to Proceed.
    for (QPushButton* b : {Command1, Command2}) b->setAutoDefault(false);

    auto* grid = new QGridLayout;
    grid->addWidget(Label2, 0, 0);
    grid->addWidget(Text2, 0, 1);
    grid->addWidget(Command3, 0, 2);
    grid->addWidget(Label4, 1, 0);
    grid->addWidget(status, 1, 1);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(impno, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addLayout(buttons);

    connect(Command3, &QToolButton::clicked, this, [this] { browse(); });
    connect(Command1, &QPushButton::clicked, this, [this] { proceed(); });
    connect(Command2, &QPushButton::clicked, this, [this] { reject(); });
}

void StockHoldingWindow::browse() {
    const QString path =
        ctx_.ui().openFileName(QStringLiteral("Open File To Import"),
                               QStringLiteral("Text Files (*.txt);;All Files (*.*)"));
    if (!path.isEmpty()) Text2->setText(path);
}

void StockHoldingWindow::proceed() {
    if (Text2->text().trimmed().isEmpty()) {
        ctx_.ui().message(QStringLiteral("File Name Can't Blank"), QStringLiteral("Validate"),
                          Icon::Exclamation);
        return;
    }
    impno->clear();
    status->clear();
    finimport();
}

void StockHoldingWindow::finimport() {
    const QString path = Text2->text();
    if (!QFileInfo(path).isFile()) {
        ctx_.ui().message(QStringLiteral("File Doesn't Exist"), QStringLiteral("Validate"),
                          Icon::Exclamation);
        return;
    }
    try {
        ImportStockHolding(ctx_.db(), path, [this](int, const QString& client) {
            status->setText(QStringLiteral("Importing For Client ") + client);
            status->repaint();
            impno->setText(QString::number(LeadingNumber(impno->text()) + 1));
        });
    } catch (const std::exception& e) {
        // The import was rolled back: HOLDING is as it was.
        ctx_.ui().message(FailureText(e), QStringLiteral("Error"), Icon::Exclamation);
        return;
    }
    ctx_.ui().message(QStringLiteral("File Successfully Updated"), QStringLiteral("Message"),
                      Icon::Information);
}

}  // namespace tv
