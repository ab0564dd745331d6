#include "trade_import_settings_window.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app_context.h"
#include "online_import_settings.h"

namespace tv {

namespace {

QPushButton* button(QWidget* parent, const QString& caption, const char* name, const QString& tip) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(tip);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

imp_sett::imp_sett(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("imp_sett"));
    setWindowTitle(QStringLiteral("Import Settings"));
    setModal(true);
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->addItem(QStringLiteral("TRADE"));
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Command1 = button(this, QStringLiteral("..."), "Command1", QStringLiteral("Browse"));
    Text2 = new QLineEdit(QStringLiteral("5"), this);
    Text2->setObjectName(QStringLiteral("Text2"));
    Command4 = button(this, QStringLiteral("&Save"), "Command4", QStringLiteral("Save"));
    Command2 = button(this, QStringLiteral("&Exit"), "Command2", QStringLiteral("Close"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Exchange"), this), 0, 0);
    grid->addWidget(Combo1, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("File Path"), this), 1, 0);
    grid->addWidget(Text1, 1, 1);
    grid->addWidget(Command1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Import Time"), this), 2, 0);
    auto* time = new QHBoxLayout;
    time->addWidget(Text2);
    time->addWidget(new QLabel(QStringLiteral("Minutes"), this));
    time->addStretch();
    grid->addLayout(time, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command4);
    buttons->addWidget(Command2);
    grid->addLayout(buttons, 3, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    resize(480, 160);

    connect(Combo1, &QComboBox::activated, this,
            [this] { RunGuarded(ctx_.ui(), [this] { Combo1_Click(); }); });
    connect(Command1, &QPushButton::clicked, this, [this] {
        const QString file =
            ctx_.ui().openFileName(QStringLiteral("Open File To Import"),
                                   QStringLiteral("Excel Files (*.xls);;All Files (*)"));
        if (!file.isEmpty()) Text1->setText(file);
    });
    connect(Command4, &QPushButton::clicked, this,
            [this] { RunGuarded(ctx_.ui(), [this] { Command4_Click(); }); });
    connect(Command2, &QPushButton::clicked, this, [this] { accept(); });

    // Load: the list shows "TRADE", and its row is shown as a choice in the list would show it.
    Combo1->setCurrentText(QStringLiteral("TRADE"));
    EnsureImpFiles(ctx_.db());
    Combo1_Click();
}

void imp_sett::Combo1_Click() {
    const auto row = LoadImpFilesRow(ctx_.db(), Combo1->currentText());
    Text1->setText(row ? row->path : QString());
    Text2->setText(row ? row->time : QStringLiteral("5"));
}

void imp_sett::Command4_Click() {
    const SettingsSave out =
        SaveImportSetting(ctx_.db(), Combo1->currentText(), Text1->text(), Text2->text());
    if (!out.message.isEmpty()) {
        ctx_.ui().message(out.message, QStringLiteral("Validate"), Icon::Information);
        return;
    }
    if (!out.saved) return;
    Combo1->setCurrentText(QStringLiteral("TRADE"));
    Text1->clear();
    Text2->setText(QStringLiteral("5"));
}

time_sett::time_sett(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("time_sett"));
    setWindowTitle(QStringLiteral("Change Time Setting"));
    setModal(true);
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->addItem(QStringLiteral("NETPOS"));
    Text1 = new QLineEdit(QStringLiteral("1"), this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Command4 = button(this, QStringLiteral("&Save"), "Command4", QStringLiteral("Save"));
    Command2 = button(this, QStringLiteral("&Exit"), "Command2", QStringLiteral("Close"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Report"), this), 0, 0);
    grid->addWidget(Combo1, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Show Time"), this), 1, 0);
    auto* time = new QHBoxLayout;
    time->addWidget(Text1);
    time->addWidget(new QLabel(QStringLiteral("Minutes"), this));
    time->addStretch();
    grid->addLayout(time, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command4);
    buttons->addWidget(Command2);
    grid->addLayout(buttons, 2, 0, 1, 2);
    resize(360, 120);

    connect(Combo1, &QComboBox::currentTextChanged, this,
            [this] { RunGuarded(ctx_.ui(), [this] { Combo1_Change(); }); });
    connect(Command4, &QPushButton::clicked, this,
            [this] { RunGuarded(ctx_.ui(), [this] { Command4_Click(); }); });
    // Esc presses "&Exit".
    connect(Command2, &QPushButton::clicked, this, [this] { accept(); });

    Combo1->setCurrentText(QStringLiteral("NETPOS"));
    EnsureImpFiles(ctx_.db());
    Combo1_Change();
}

void time_sett::Combo1_Change() {
    const auto row = LoadImpFilesRow(ctx_.db(), Combo1->currentText());
    Text1->setText(row ? row->time : QStringLiteral("5"));
}

void time_sett::Command4_Click() {
    const SettingsSave out = SaveTimeSetting(ctx_.db(), Combo1->currentText(), Text1->text());
    if (!out.message.isEmpty()) {
        ctx_.ui().message(out.message, QStringLiteral("Validate"), Icon::Information);
        return;
    }
    if (!out.saved) return;
    Combo1->setCurrentText(QStringLiteral("NETPOS"));
    Text1->setText(QStringLiteral("1"));
}

}  // namespace tv
