#include "about_box_window.h"

#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "about_box.h"
#include "app_context.h"

namespace tv {

AboutBoxWindow::AboutBoxWindow(AppContext& ctx, QWidget* parent)
    : ReportWindow(ctx, QStringLiteral("frmAbout"), QStringLiteral("About Tarquen"), parent) {
    auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    picIcon = label("picIcon", QString());
    picIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    lblTitle = label("lblTitle", QStringLiteral("Tarquen"));
    QFont title = lblTitle->font();
    title.setPointSizeF(title.pointSizeF() * 1.5);
    title.setBold(true);
    lblTitle->setFont(title);
    lblVersion = label("lblVersion", QStringLiteral("Version- (1.0.1)"));
    lblDescription = label("lblDescription",
                           QStringLiteral("Risk management and back office for exchange-traded "
                                          "currency derivatives."));
    Label1 = label("Label1", QStringLiteral("This product is licensed to:"));
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Label2 = new QLabel(Frame1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setTextFormat(Qt::PlainText);  // the company name as typed at installation
    lblDisclaimer =
        label("lblDisclaimer", QStringLiteral("Warning: this computer program is protected by "
                                              "copyright law. Unauthorized reproduction or "
                                              "distribution of this program, or any portion of it, "
                                              "may result in civil and criminal penalties."));
    lblDisclaimer->setWordWrap(true);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdSysInfo = new QPushButton(QStringLiteral("&System Info..."), this);
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));

    auto line = [this] {
        auto* l = new QFrame(this);
        l->setFrameShape(QFrame::HLine);
        return l;
    };
    auto* head = new QHBoxLayout;
    head->addWidget(picIcon, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->addWidget(lblTitle);
    titles->addWidget(lblVersion);
    titles->addWidget(lblDescription);
    head->addLayout(titles, 1);
    (new QVBoxLayout(Frame1))->addWidget(Label2);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdSysInfo);
    buttons->addStretch(1);
    auto* foot = new QHBoxLayout;
    foot->addWidget(lblDisclaimer, 1);
    foot->addLayout(buttons);
    auto* all = new QVBoxLayout(this);
    all->addLayout(head);
    all->addWidget(line());
    all->addWidget(Label1);
    all->addWidget(Frame1);
    all->addWidget(line());
    all->addLayout(foot);
    resize(520, 320);

    setExitButton(cmdOK, EscPresses::Yes);
    connect(cmdSysInfo, &QPushButton::clicked, this, [this] { StartSysInfo(); });

    setWindowTitle(QStringLiteral("About Vellodo"));
    RunGuarded(ctx.ui(), [&] { Label2->setText(AboutCompanyName(ctx.db())); });
}

void AboutBoxWindow::StartSysInfo() {
    tv::StartSysInfo(ctx().settings(), ctx().ui());
}

void AboutBoxWindow::keyPressEvent(QKeyEvent* event) {
    // "OK" is the default button: Enter presses it unless another button has the focus.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !qobject_cast<QPushButton*>(focusWidget())) {
        cmdOK->click();
        event->accept();
        return;
    }
    ReportWindow::keyPressEvent(event);
}

}  // namespace tv
