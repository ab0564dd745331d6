/*
 * Builds the expupdate window: a choice of NSE or MCX and two date boxes. Update passes the chosen
 * caption and both texts to RunExpiryUpdate, which tells the operator of failure and success
 * itself. The window only moves the focus back to a date box reported missing. A listener on the
 * application's focus changes rechecks the new date as Update takes the focus; the destructor
 * removes it.
 */
#include "expiry_update_window.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app_context.h"
#include "date_box.h"
#include "expiry_update.h"

namespace tv {

ExpiryUpdateWindow::ExpiryUpdateWindow(AppContext& ctx, QWidget* parent)
    : ReportWindow(ctx, QStringLiteral("expupdate"), QStringLiteral("Expiry Update"), parent) {
    auto label = [this](const char* name, const QString& caption) {
        auto* l = new QLabel(caption, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    // The caption itself is the exchange value given to the roll; NSE is preselected.
    Combo1->addItems({QStringLiteral("NSE"), QStringLiteral("MCX")});
    Combo1->setCurrentIndex(0);
    Text5 = new QLineEdit(this);
    Text5->setObjectName(QStringLiteral("Text5"));
    Text6 = new QLineEdit(this);
    Text6->setObjectName(QStringLiteral("Text6"));
    Command1 = new QPushButton(QStringLiteral("&Update"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2 = new QPushButton(QStringLiteral("&Exit"), this);
    Command2->setObjectName(QStringLiteral("Command2"));

    auto* fields = new QGridLayout;
    fields->addWidget(label("Label3", QStringLiteral("Exchange")), 0, 0);
    fields->addWidget(Combo1, 0, 1);
    fields->addWidget(label("Label7", QStringLiteral("Old Expiry Date")), 1, 0);
    fields->addWidget(Text5, 1, 1);
    fields->addWidget(label("Label12", QStringLiteral("New Expiry Date")), 2, 0);
    fields->addWidget(Text6, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    auto* all = new QVBoxLayout(this);
    all->addLayout(fields);
    all->addLayout(buttons);
    setTabOrder(Combo1, Text5);
    setTabOrder(Text5, Text6);
    setTabOrder(Text6, Command1);
    setTabOrder(Command1, Command2);
    resize(340, 160);

    // Both boxes uppercase what is typed, treat Enter as Tab, and are registered as validated date
    // boxes.
    for (QLineEdit* box : {Text5, Text6}) {
        setKeyFilter(box, KeyFilter::UpperCase | KeyFilter::EnterAsTab);
        addDateBox(box, DateBox::Validated);
    }
    // The new date is checked once more as the button takes the focus, unless the focus comes
    // straight from that box, whose own check has just run.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // For example, tabbing from the new date onto Update skips this check, while clicking
        // Update straight from the exchange box runs it.
        if (now == Command1 && old != Text6) ValidateDateBox(*Text6, this->ctx().ui());
    });
    setExitButton(Command2, EscPresses::Yes);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
}

// The dialog's own destructor hides it, which moves the focus: the check of the new date must
// not run then on a window whose own part is gone.
ExpiryUpdateWindow::~ExpiryUpdateWindow() {
    // Removes every connection from qApp's signals to this window, which here is only the focus
    // listener.
    disconnect(qApp, nullptr, this, nullptr);
}

// The old date is checked first, so with both boxes empty the focus lands on the old date.
void ExpiryUpdateWindow::Command1_Click() {
    RunGuarded(ctx().ui(), [this] {
        switch (RunExpiryUpdate(ctx().db(), ctx().ui(), Combo1->currentText(), Text5->text(),
                                Text6->text())) {
            case ExpiryUpdateResult::OldMissing:
                Text5->setFocus();
                break;
            case ExpiryUpdateResult::NewMissing:
                Text6->setFocus();
                break;
            case ExpiryUpdateResult::Failed:
            case ExpiryUpdateResult::Done:
                break;
        }
    });
}

}  // namespace tv
