#include "expo_margin_import_window.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app_context.h"
#include "expo_margin_import.h"
#include "margin_file_dialog.h"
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
    Text2 = NewFileBox(this, "Text2");
    Command3 = NewBrowseButton(this);
    // Esc reaches Exit through the dialog's own Esc; the "(F9)" of Proceed is text only.
    Command1 = NewButton(this, "Command1", QStringLiteral("Proceed(F9)"));
    Command2 = NewButton(this, "Command2", QStringLiteral("Exit(Esc)"));
    impno = NewLabel(this, "impno");
    status = NewLabel(this, "status");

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
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addLayout(NewButtonRow({Command1, Command2}));

    connect(Command3, &QToolButton::clicked, this, [this] { browse(); });
    connect(Command1, &QPushButton::clicked, this, [this] { proceed(); });
    connect(Command2, &QPushButton::clicked, this, [this] { reject(); });
}

void ExpoMarginImportWindow::browse() {
    BrowseFileInto(ctx_, Text2, QStringLiteral("Text Files (*.txt);;All Files (*.*)"));
}

void ExpoMarginImportWindow::proceed() {
    if (!FileNameGiven(ctx_, Text2->text())) return;
    impno->clear();
    status->clear();
    if (Combo1->currentText() == QLatin1String("MCX")) MCX_IMPORT();
}

void ExpoMarginImportWindow::MCX_IMPORT() {
    const QString path = Text2->text();
    if (!FileExists(ctx_, path)) return;
    RunFileImport(ctx_, [&] {
        ImportMcxExposureMargins(ctx_.db(), path, [this](int) {
            impno->setText(QString::number(LeadingNumber(impno->text()) + 1));
            impno->repaint();
        });
    });
}

}  // namespace tv
