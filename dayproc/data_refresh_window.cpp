#include "data_refresh_window.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app_context.h"
#include "data_refresh.h"

namespace tv {

DataRefreshWindow::DataRefreshWindow(AppContext& ctx, QWidget* parent)
    : ReportWindow(ctx, QStringLiteral("Data_Ref"), QStringLiteral("Data Refresh"), parent) {
    auto* label1 = new QLabel(QStringLiteral("DATA REFRESH"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setAlignment(Qt::AlignCenter);
    QFont heading = label1->font();
    heading.setBold(true);
    heading.setPointSizeF(heading.pointSizeF() * 1.4);
    label1->setFont(heading);
    Check1 = new QCheckBox(QStringLiteral("Today Trades Only"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Command1 = new QPushButton(QStringLiteral("Start"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2 = new QPushButton(QStringLiteral("Exit"), this);
    Command2->setObjectName(QStringLiteral("Command2"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    auto* all = new QVBoxLayout(this);
    all->addWidget(label1);
    all->addWidget(Check1);
    all->addLayout(buttons);
    resize(320, 140);

    setExitButton(Command2, EscPresses::Yes);
    connect(Command1, &QPushButton::clicked, this, [this] {
        RunGuarded(this->ctx().ui(), [this] {
            RunDataRefresh(this->ctx().db(), this->ctx().ui(), Check1->isChecked(),
                           this->ctx().session().WorkingDate);
        });
    });
}

}  // namespace tv
