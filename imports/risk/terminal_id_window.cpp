#include "terminal_id_window.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "answering_work.h"
#include "app_context.h"
#include "terminal_id_import.h"

namespace tv {

FrmBrImpWindow::FrmBrImpWindow(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("frmbrimp"));
    setWindowTitle(QStringLiteral("Branch File Import"));
    setModal(true);

    auto* label1 = new QLabel(QStringLiteral("File Name"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setMinimumWidth(320);
    Command1 = new QPushButton(QStringLiteral("..."), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setToolTip(QStringLiteral("Browse File to Import"));

    auto* label2 = new QLabel(QStringLiteral("Records"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    recimp = new QLabel(this);
    recimp->setObjectName(QStringLiteral("recimp"));
    recimp->setFrameShape(QFrame::Panel);
    recimp->setFrameShadow(QFrame::Sunken);
    recimp->setMinimumWidth(90);

    Command2 = new QPushButton(QStringLiteral("&Import"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command3 = new QPushButton(QStringLiteral("&Exit"), this);
    Command3->setObjectName(QStringLiteral("Command3"));
    Check1 = new QCheckBox(QStringLiteral("Orbell(BackOffice)/Dravin(Pro)"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Command4 = new QPushButton(QStringLiteral("Update From BackOffice (All Exchange )"), this);
    Command4->setObjectName(QStringLiteral("Command4"));
    for (QPushButton* b : {Command1, Command2, Command3, Command4}) b->setAutoDefault(false);

    connect(Command1, &QPushButton::clicked, this, [this] { browse(); });
    connect(Command2, &QPushButton::clicked, this, [this] { importFile(); });
    // Esc closes the window through its cancel button.
    connect(Command3, &QPushButton::clicked, this, [this] { reject(); });
    connect(Command4, &QPushButton::clicked, this, [this] { copyFromBackOffice(); });

    auto* grid = new QGridLayout;
    grid->addWidget(label1, 0, 0);
    grid->addWidget(Text1, 0, 1);
    grid->addWidget(Command1, 0, 2);
    grid->addWidget(label2, 1, 0);
    grid->addWidget(recimp, 1, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command2);
    buttons->addWidget(Command3);
    auto* backOffice = new QHBoxLayout;
    backOffice->addWidget(Check1);
    backOffice->addStretch();
    backOffice->addWidget(Command4);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addLayout(buttons);
    outer->addLayout(backOffice);
}

void FrmBrImpWindow::importFile() {
    recimp->clear();
    const bool imported =
        RunTerminalIdFileImport(ctx_.db(), ctx_.ui(), Text1->text(), [this](int rows) {
            recimp->setText(QString::number(rows));
            recimp->repaint();
        });
    // A refused file is rolled back whole: no count of the rows it had written stays shown.
    if (!imported) recimp->clear();
}

void FrmBrImpWindow::copyFromBackOffice() {
    const SettingsGlobals& s = ctx_.session().settings;
    const bool pro = Check1->isChecked();
    // The windows answer while the back office is read, and Exit ends the copy, rolled back.
    RunGuarded(ctx_.ui(), [&] {
        RunAnsweringWork(
            ctx_, this, QStringLiteral("the terminal ids' copy from the back office"),
            [&] { RunTerminalIdCopy(ctx_.db(), ctx_.ui(), pro, s.CurrLink, s.ProCurrLink); });
    });
}

void FrmBrImpWindow::browse() {
    const QString path =
        ctx_.ui().openFileName(QStringLiteral("Open File To Import"), QString(), Text1->text());
    if (!path.isEmpty()) Text1->setText(path);
}

}  // namespace tv
