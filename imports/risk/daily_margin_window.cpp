#include "daily_margin_window.h"

#include <QCheckBox>
#include <QComboBox>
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

namespace tv {

DailyMarginWindow::DailyMarginWindow(AppContext& ctx, SheetReader readSheet, QWidget* parent)
    : QDialog(parent), ctx_(ctx), readSheet_(std::move(readSheet)) {
    setObjectName(QStringLiteral("margimp"));
    setWindowTitle(QStringLiteral("Daily Margin Import"));
    setModal(true);

    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setMinimumWidth(320);
    Command3 = new QToolButton(this);
    Command3->setObjectName(QStringLiteral("Command3"));
    Command3->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    Command3->setToolTip(QStringLiteral("Browse the file"));
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(true);
    Combo1->addItems({QStringLiteral("MCX"), QStringLiteral("NCDEX")});
    Combo1->setCurrentText(QStringLiteral("MCX"));
    Check1 = new QCheckBox(QStringLiteral("Pre Expiry"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setChecked(true);
    Check2 = new QCheckBox(QStringLiteral("Delete Margin Data"), this);
    Check2->setObjectName(QStringLiteral("Check2"));
    Text2 = new QLineEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setMaximumWidth(100);
    Command1 = new QPushButton(QStringLiteral("&Import"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2 = new QPushButton(QStringLiteral("&Exit"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    for (QPushButton* b : {Command1, Command2}) b->setAutoDefault(false);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("File Name"), this), 0, 0);
    grid->addWidget(Text1, 0, 1);
    grid->addWidget(Command3, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Exchange"), this), 1, 0);
    grid->addWidget(Combo1, 1, 1, Qt::AlignLeft);
    grid->addWidget(Check1, 2, 1);
    grid->addWidget(Check2, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Records"), this), 4, 0);
    grid->addWidget(Text2, 4, 1, Qt::AlignLeft);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addLayout(buttons);

    connect(Command3, &QToolButton::clicked, this, [this] { browse(); });
    connect(Command1, &QPushButton::clicked, this, [this] { importFile(); });
    connect(Command2, &QPushButton::clicked, this, [this] { close(); });
}

void DailyMarginWindow::browse() {
    const QString path =
        ctx_.ui().openFileName(QStringLiteral("Open File To Import"),
                               QStringLiteral("Comma Separated Files (*.TXT);;All Files (*.*)"));
    if (!path.isEmpty()) Text1->setText(path);
}

void DailyMarginWindow::showCount(int rows) {
    Text2->setText(QString::number(rows));
    Text2->repaint();
}

void DailyMarginWindow::reportFailure(const std::exception& error) {
    ctx_.ui().message(FailureText(error), QStringLiteral("Error"), Icon::Exclamation);
}

void DailyMarginWindow::MCXMGNIMPORT() {
    showCount(0);
    ImportMcxDailyMargin(ctx_.db(), Text1->text(), readSheet_, [this](int n) { showCount(n); });
}

void DailyMarginWindow::importFile() {
    const QString path = Text1->text();
    if (path.isEmpty()) return;
    try {
        if (!QFileInfo(path).isFile()) {
            ctx_.ui().message(path + QStringLiteral("doesn't exist"), QStringLiteral("Information"),
                              Icon::Information);
            Text1->setFocus();
            return;
        }
        if (Check2->isChecked()) {
            DeleteDailyMargin(ctx_.db());
            ctx_.ui().message(QStringLiteral("Successfully deleted data"),
                              QStringLiteral("Message"), Icon::Information);
            return;
        }
        if (Combo1->currentText() == QLatin1String("MCX")) {
            MCXMGNIMPORT();
        } else {
            showCount(0);
            ImportNcdexDailyMargin(ctx_.db(), path, Check1->isChecked(),
                                   [this](int n) { showCount(n); });
        }
        ctx_.ui().message(QStringLiteral("File Imported Successfully"),
                          QStringLiteral("Information"), Icon::Information);
    } catch (const std::exception& e) {
        reportFailure(e);
    }
}

}  // namespace tv
