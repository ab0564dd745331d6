#include "expo_margin_import_window.h"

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
#include "expo_margin_import.h"
#include "margin_file_support.h"

namespace tv {

ExpoMarginImportWindow::ExpoMarginImportWindow(AppContext& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("ExpoMgnImp"));
    setWindowTitle(QStringLiteral("Exposure Margin % Import"));
    setModal(true);

    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(true);
    Combo1->addItems({QStringLiteral("NCDEX"), QStringLiteral("MCX")});
    Combo1->setCurrentText(QStringLiteral("NCDEX"));
    Text2 = new QLineEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setMinimumWidth(320);
    Command3 = new QToolButton(this);
    Command3->setObjectName(QStringLiteral("Command3"));
    Command3->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    Command1 = new QPushButton(QStringLiteral("Proceed(F9)"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2 = new QPushButton(QStringLiteral("Exit(Esc)"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    // Esc reaches Exit through the dialog's own Esc; the "(F9)" of Proceed is text only.
    for (QPushButton* b : {Command1, Command2}) b->setAutoDefault(false);
    impno = new QLabel(this);
    impno->setObjectName(QStringLiteral("impno"));
    status = new QLabel(this);
    status->setObjectName(QStringLiteral("status"));

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Exchange"), this), 0, 0);
    grid->addWidget(Combo1, 0, 1, Qt::AlignLeft);
    grid->addWidget(new QLabel(QStringLiteral("File Name"), this), 1, 0);
    grid->addWidget(Text2, 1, 1);
    grid->addWidget(Command3, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Records"), this), 2, 0);
    grid->addWidget(impno, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Status"), this), 3, 0);
    grid->addWidget(status, 3, 1);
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

void ExpoMarginImportWindow::browse() {
    const QString path =
        ctx_.ui().openFileName(QStringLiteral("Open File To Import"),
                               QStringLiteral("Text Files (*.txt);;All Files (*.*)"));
    if (!path.isEmpty()) Text2->setText(path);
}

void ExpoMarginImportWindow::proceed() {
    if (Text2->text().trimmed().isEmpty()) {
        ctx_.ui().message(QStringLiteral("File Name Can't Blank"), QStringLiteral("Validate"),
                          Icon::Exclamation);
        return;
    }
    impno->clear();
    status->clear();
    if (Combo1->currentText() == QLatin1String("MCX")) MCX_IMPORT();
}

void ExpoMarginImportWindow::MCX_IMPORT() {
    const QString path = Text2->text();
    if (!QFileInfo(path).isFile()) {
        ctx_.ui().message(QStringLiteral("File Doesn't Exist"), QStringLiteral("Validate"),
                          Icon::Exclamation);
        return;
    }
    try {
        ImportMcxExposureMargins(ctx_.db(), path, [this](int) {
            impno->setText(QString::number(LeadingNumber(impno->text()) + 1));
            impno->repaint();
        });
    } catch (const std::exception& e) {
        // The import was rolled back: the percentages are as they were.
        ctx_.ui().message(FailureText(e), QStringLiteral("Error"), Icon::Exclamation);
        return;
    }
    ctx_.ui().message(QStringLiteral("File Successfully Updated"), QStringLiteral("Message"),
                      Icon::Information);
}

}  // namespace tv
