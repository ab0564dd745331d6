#include "database_backup_window.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app_context.h"
#include "database_backup.h"

namespace tv {

DatabaseBackupWindow::DatabaseBackupWindow(AppContext& ctx, QWidget* parent)
    : ReportWindow(ctx, QStringLiteral("backup"), QStringLiteral("Backup of Database"), parent) {
    auto* label1 = new QLabel(QStringLiteral("Full path for backup file"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    auto* label2 = new QLabel(QStringLiteral("File Name (without Ext.)"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    Text2 = new QLineEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    Command1 = new QPushButton(QStringLiteral("&Start"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command3 = new QPushButton(QStringLiteral("&View Log"), this);
    Command3->setObjectName(QStringLiteral("Command3"));
    Command2 = new QPushButton(QStringLiteral("&Exit"), this);
    Command2->setObjectName(QStringLiteral("Command2"));

    auto* boxes = new QGridLayout;
    boxes->addWidget(label1, 0, 0);
    boxes->addWidget(Text1, 0, 1);
    boxes->addWidget(label2, 1, 0);
    boxes->addWidget(Text2, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Command1);
    buttons->addWidget(Command3);
    buttons->addWidget(Command2);
    auto* all = new QVBoxLayout(this);
    all->addLayout(boxes);
    all->addLayout(buttons);
    resize(520, 140);

    setExitButton(Command2, EscPresses::Yes);
    connect(Command1, &QPushButton::clicked, this, [this] {
        RunGuarded(this->ctx().ui(), [this] {
            StartBackup(this->ctx().db(), this->ctx().ui(), Text1->text(), Text2->text());
        });
    });
    connect(Command3, &QPushButton::clicked, this,
            [this] { ViewBackupLog(this->ctx().ui(), Text1->text(), Text2->text()); });
}

}  // namespace tv
