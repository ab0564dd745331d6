/*
 * Edits one SMS gateway's settings: a name is picked or typed in an editable list, its row fills
 * the boxes, and Save, Delete or Refresh act on the name the list shows. Rows and passwords go
 * through the gateway functions. refusedGateway_ remembers the last gateway whose stored password
 * was refused, so its warning is given once however often that row is shown.
 */
#include "sms_settings_window.h"

#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "app_context.h"
#include "db_helpers.h"
#include "parameter_row.h"
#include "sms_gateway.h"

namespace tv {

namespace {

// The base address the box opens with: the gateway's HTTP interface on this workstation.
const QString kDefaultIPin = QStringLiteral("http://127.0.0.1:8080/send?");

}  // namespace

// Replaces the list with the names GatewayNames returns and selects the first; with no names the
// list is left without a selection.
void FillGatewayList(QComboBox& list, Database& db) {
    list.clear();
    list.addItems(GatewayNames(db));
    if (list.count() > 0) list.setCurrentIndex(0);
}

SmsSettingsWindow::SmsSettingsWindow(AppContext& ctx, QWidget* parent)
    : ReportWindow(ctx, QStringLiteral("FrmSMSGatewayset"), QStringLiteral("SMS Gateway Setting"),
                   parent) {
    build();
    setExitButton(Command4, EscPresses::Yes);
    // A row is shown both when a name is picked from the list and when the box is left, so a name
    // typed by hand loads too.
    connect(Combo1, &QComboBox::activated, this, [this] { showGateway(); });
    onLeave(Combo1, [this] { showGateway(); });
    connect(Command1, &QPushButton::clicked, this, [this] { save(); });
    connect(Command2, &QPushButton::clicked, this, [this] { refresh(); });
    connect(Command3, &QPushButton::clicked, this, [this] { remove(); });

    // The table is brought to its layout before any lookup, save or delete runs against it.
    UpgradeGatewayTable(ctx.db());
    // The window opens with no gateway chosen and empty text, so no row is shown until a name is
    // picked or typed.
    Combo1->setCurrentIndex(-1);
    Combo1->setEditText(QString());
    Text4->setText(kDefaultIPin);
    Combo1->setFocus();
}

void SmsSettingsWindow::build() {
    setFont(QFont(QStringLiteral("Verdana"), 9));
    auto edit = [this](const char* name, int maxLength) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(maxLength);
        return e;
    };
    auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QLatin1String(caption), this);
        b->setObjectName(QLatin1String(name));
        return b;
    };

    // Made in tab order.
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(true);
    // A typed name is never added to the list; lookup, save and delete use it as the gateway name
    // as it stands.
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    Combo1->addItem(kPinnacleGateway);
    Combo1->lineEdit()->setMaxLength(30);
    Text1 = edit("Text1", 30);
    Text5 = edit("Text5", 30);
    Text2 = edit("Text2", 30);
    // Limited to kGatewayPasswordLength, the same limit showGateway checks a stored password
    // against.
    Text3 = edit("Text3", kGatewayPasswordLength);
    Text3->setEchoMode(QLineEdit::Password);
    Text4 = edit("Text4", 100);
    Text4->setMinimumWidth(380);
    Command1 = button("Command1", "Save");
    Command2 = button("Command2", "Refresh");
    Command3 = button("Command3", "Delete");
    Command4 = button("Command4", "Exit");

    auto* fields = new QGridLayout;
    struct Row {
        const char* label;
        QWidget* box;
    };
    const Row rows[] = {{"SMS Gateway", Combo1},     {"SMS Sender(GSM)", Text1},
                        {"SMS Sender(CDMA)", Text5}, {"SMS UserId", Text2},
                        {"SMS Password", Text3},     {"SMS IPin", Text4}};
    int r = 0;
    for (const Row& row : rows) {
        auto* label = new QLabel(QLatin1String(row.label), this);
        label->setObjectName(QStringLiteral("Label%1").arg(r + 1));
        fields->addWidget(label, r, 0);
        fields->addWidget(row.box, r, 1);
        ++r;
    }
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Command1, Command2, Command3, Command4}) buttons->addWidget(b);
    auto* all = new QVBoxLayout(this);
    all->addLayout(fields);
    all->addLayout(buttons);
    resize(560, 260);
}

void SmsSettingsWindow::clearBoxes() {
    for (QLineEdit* e : {Text1, Text5, Text2, Text3, Text4}) e->clear();
    // Forgetting the refused gateway lets its warning be given again the next time its row is
    // shown.
    refusedGateway_.clear();
}

void SmsSettingsWindow::showGateway() {
    const auto row = LookupGatewayRow(ctx().db(), ctx().settings(), Combo1->currentText());
    if (!row) {
        clearBoxes();
        return;
    }
    Text2->setText(row->userId);
    Text1->setText(row->sender);
    Text5->setText(row->senderCdma);
    Text4->setText(row->ipin);
    // The box would cut a longer password from the settings file, and Save would keep the cut one.
    if (const auto refused = GatewayPasswordRefusal(row->gateway, row->password)) {
        Text3->clear();
        // std::exchange records this gateway and returns the previous one, so the warning appears
        // only when the refused gateway changes. Picking a name and then leaving the box shows the
        // row twice but warns once.
        if (std::exchange(refusedGateway_, row->gateway) != row->gateway)
            ctx().ui().message(*refused, QStringLiteral("validate"), Icon::Exclamation);
    } else {
        refusedGateway_.clear();
        Text3->setText(row->password);
    }
}

void SmsSettingsWindow::save() {
    GatewayRow row;
    row.gateway = Combo1->currentText();
    row.sender = Text1->text();
    row.senderCdma = Text5->text();
    row.userId = Text2->text();
    row.password = Text3->text();
    row.ipin = Text4->text();
    // Nothing is written when a mandatory box is empty or the address is refused; the boxes keep
    // what was typed.
    if (const auto refused = CheckGatewayRow(row)) {
        ctx().ui().message(*refused, QStringLiteral("validate"), Icon::Exclamation);
        return;
    }
    try {
        SaveGatewayRow(ctx().db(), ctx().settings(), row);
    } catch (const std::exception& e) {
        ShowError(ctx().ui(), e);
        return;
    }
    // Reached only when the save succeeded; on a failure the error is shown and the boxes keep
    // what was typed.
    refresh();
    ctx().ui().message(QStringLiteral("SMS Gateway Setting Successfully Saved"),
                       QStringLiteral("Message"), Icon::Information);
}

void SmsSettingsWindow::refresh() {
    // The boxes are cleared, not filled: the first gateway's row loads only when the list is next
    // activated or left.
    Combo1->setCurrentIndex(0);
    Combo1->setEditText(Combo1->itemText(0));  // also over a name typed in the box
    clearBoxes();
}

void SmsSettingsWindow::remove() {
    try {
        // The row is deleted by the name the box shows, whether typed or picked; on success the
        // window returns to the first gateway with empty boxes.
        DeleteGatewayRow(ctx().db(), ctx().settings(), Combo1->currentText());
    } catch (const std::exception& e) {
        ShowError(ctx().ui(), e);
        return;
    }
    refresh();
    ctx().ui().message(QStringLiteral("SMS Gateway Setting Successfully Deleted"),
                       QStringLiteral("Message"), Icon::Information);
}

}  // namespace tv
