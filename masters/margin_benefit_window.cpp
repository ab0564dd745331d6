#include "margin_benefit_window.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app_context.h"
#include "grid.h"
#include "margin_benefit.h"

namespace tv {

namespace {

constexpr int kListRows = 5;

}  // namespace

MarginBenefitWindow::MarginBenefitWindow(AppContext& ctx, QWidget* parent)
    : ReportWindow(ctx, QStringLiteral("MarginBenMaster"),
                   QStringLiteral("Margin Benefit Symbol Master"), parent) {
    int labelNo = 0;
    auto label = [this, &labelNo](const char* text) {
        auto* l = new QLabel(QLatin1String(text), this);
        l->setObjectName(QStringLiteral("Label%1").arg(++labelNo));
        return l;
    };
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QLatin1String(caption), this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    // Created in tab order.
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->addItems({QStringLiteral("MCX"), QStringLiteral("NCDEX")});
    Text1 = edit("Text1");
    Text2 = edit("Text2");
    Text3 = edit("Text3");
    Text4 = edit("Text4");
    Command1 = button("Command1", "Save(F9)");
    Command3 = button("Command3", "Delete");
    Command2 = button("Command2", "Exit(Esc)");
    Grid1 = new Grid(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->setMaxCols(5);
    const char* heads[] = {"Exchange", "Symbol1", "Lot Ratio", "Symbol2", "Lot Ratio"};
    for (int c = 1; c <= 5; ++c) {
        Grid1->setHeaderText(c, QLatin1String(heads[c - 1]));
        Grid1->setColumnWidthChars(c, 11);
    }
    Grid1->setMaxRows(kListRows);

    auto* fields = new QGridLayout;
    fields->addWidget(label("Exchange"), 0, 0);
    fields->addWidget(Combo1, 0, 1);
    fields->addWidget(label("Symbol1"), 1, 0);
    fields->addWidget(Text1, 1, 1);
    fields->addWidget(label("Lot Ratio"), 1, 2);
    fields->addWidget(Text2, 1, 3);
    fields->addWidget(label("Symbol2"), 2, 0);
    fields->addWidget(Text3, 2, 1);
    fields->addWidget(label("Lot Ratio"), 2, 2);
    fields->addWidget(Text4, 2, 3);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Command1, Command3, Command2}) buttons->addWidget(b);
    auto* all = new QVBoxLayout(this);
    all->addLayout(fields);
    all->addLayout(buttons);
    all->addWidget(Grid1, 1);
    resize(560, 380);

    setExitButton(Command2, EscPresses::Yes);
    bindKey(Qt::Key_F9, Command1);
    // Every typed letter is a capital and Enter moves on, whichever box has the focus.
    for (QWidget* box : std::initializer_list<QWidget*>{Combo1, Text1, Text2, Text3, Text4})
        setKeyFilter(box, KeyFilter::UpperCase | KeyFilter::EnterAsTab);
    connect(Command1, &QPushButton::clicked, this, [this] { save(); });
    connect(Command3, &QPushButton::clicked, this, [this] { deletePair(); });

    Combo1->setCurrentText(QStringLiteral("MCX"));
    showlist();
}

void MarginBenefitWindow::showlist() {
    Grid1->fillRows(MarginBenefitList(ctx().db(), Combo1->currentText()), kListRows);
}

void MarginBenefitWindow::save() {
    const MarginBenefitPair pair{Combo1->currentText(), Text1->text(), Text2->text(), Text3->text(),
                                 Text4->text()};
    if (const auto failed = CheckMarginBenefitPair(pair)) {
        ctx().ui().message(failed->message, QStringLiteral("Validate"), Icon::Information);
        if (auto* box = findChild<QLineEdit*>(failed->box)) box->setFocus();
        return;
    }
    SaveMarginBenefitPair(ctx().db(), pair);
    ctx().ui().message(QStringLiteral("Details Saved Successfully"), QStringLiteral("Message"),
                       Icon::Information);
    Combo1->setCurrentText(QStringLiteral("MCX"));
    for (QLineEdit* box : {Text1, Text2, Text3, Text4}) box->clear();
    showlist();
}

void MarginBenefitWindow::deletePair() {
    if (ctx().ui().message(QStringLiteral("Are you sure to Delete"), {}, Icon::Question,
                           Buttons::YesNo) != Answer::Yes)
        return;
    DeleteMarginBenefitPair(ctx().db(), {Combo1->currentText(), Text1->text(), Text2->text(),
                                         Text3->text(), Text4->text()});
    ctx().ui().message(QStringLiteral("Deleted Successfully"));
}

}  // namespace tv
