#include "data_tuning_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app_context.h"
#include "data_tuning.h"

namespace tv {

DataTuningWindow::DataTuningWindow(AppContext& ctx, QWidget* parent)
    : ReportWindow(ctx, QStringLiteral("DataTuning"), QStringLiteral("Data Analyze"), parent) {
    auto* label1 = new QLabel(QStringLiteral("Status"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    Command1 = new QPushButton(QStringLiteral("Proceed(F9)"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2 = new QPushButton(QStringLiteral("Exit(Esc)"), this);
    Command2->setObjectName(QStringLiteral("Command2"));

    auto* status = new QHBoxLayout;
    status->addWidget(label1);
    status->addWidget(Text1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    auto* all = new QVBoxLayout(this);
    all->addLayout(status);
    all->addLayout(buttons);
    resize(420, 110);

    setExitButton(Command2, EscPresses::Yes);
    bindKey(Qt::Key_F9, Command1);
    connect(Command1, &QPushButton::clicked, this, [this] {
        RunDataTuning(this->ctx().db(), this->ctx().ui(), [this](const QString& text) {
            Text1->setText(text);
            Text1->repaint();
        });
    });
}

}  // namespace tv
