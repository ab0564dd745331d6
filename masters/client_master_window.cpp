#include "client_master_window.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "answering_work.h"
#include "app_context.h"
#include "client_master.h"
#include "db_helpers.h"
#include "grid.h"

namespace tv {

namespace {

constexpr int kListRows = 12;

}  // namespace

ClientMasterWindow::ClientMasterWindow(AppContext& ctx, QWidget* parent)
    : ReportWindow(ctx, QStringLiteral("ClientMaster"), QStringLiteral("Client Master"), parent) {
    build();
    setExitButton(Command2, EscPresses::Yes);
    onLeave(Text1, [this] { lookUp(); });
    connect(Command1, &QPushButton::clicked, this, [this] { save(); });
    connect(Command4, &QPushButton::clicked, this, [this] { updateFromBackOffice(); });
    // "Delete" has no action: no client is ever removed here.
    connect(Text7, &QLineEdit::textChanged, this, [this] { ShowClientList(); });
    for (QRadioButton* option : {Option1, Option2, Option3})
        connect(option, &QRadioButton::toggled, this, [this](bool on) {
            if (on) ShowClientList();
        });
    connect(Grid1, &Grid::cellClicked, this, [this](int, int row) { chooseRow(row); });

    Combo2->setCurrentText(QStringLiteral("N"));
    ShowClientList();
    Text1->setFocus();
}

void ClientMasterWindow::build() {
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    int labelNo = 0;
    auto label = [this, &labelNo](const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QStringLiteral("Label%1").arg(++labelNo));
        return l;
    };

    // Created in tab order.
    Text1 = edit("Text1");
    Text2 = edit("Text2");
    Text3 = edit("Text3");
    Text4 = edit("Text4");
    Text5 = edit("Text5");
    Text6 = edit("Text6");
    Combo2 = new QComboBox(this);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    Combo2->addItems({QStringLiteral("Y"), QStringLiteral("N")});
    Text8 = edit("Text8");
    Text9 = edit("Text9");
    Text10 = edit("Text10");
    Text11 = edit("Text11");
    Text12 = edit("Text12");
    Text13 = edit("Text13");
    Text14 = edit("Text14");
    Command1 = new QPushButton(QStringLiteral("Save (F9)"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command3 = new QPushButton(QStringLiteral("Delete"), this);
    Command3->setObjectName(QStringLiteral("Command3"));
    Command2 = new QPushButton(QStringLiteral("Exit (Esc)"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command4 = new QPushButton(QStringLiteral("Branch Upd fr B/O"), this);
    Command4->setObjectName(QStringLiteral("Command4"));
    Command4->setStyleSheet(QStringLiteral("background-color: #c0c0ff;"));
    Text7 = edit("Text7");
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Option1 = new QRadioButton(QStringLiteral("Without Branch"), Frame1);
    Option1->setObjectName(QStringLiteral("Option1"));
    Option2 = new QRadioButton(QStringLiteral("Without Group"), Frame1);
    Option2->setObjectName(QStringLiteral("Option2"));
    Option3 = new QRadioButton(QStringLiteral("All"), Frame1);
    Option3->setObjectName(QStringLiteral("Option3"));
    Option3->setChecked(true);
    Grid1 = new Grid(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->setMaxCols(6);
    const char* heads[] = {"Client Code", "Client Name", "Branch",
                           "Group",       "Mobile No",   "Email ID"};
    const double widths[] = {10, 30, 10, 12, 14, 24};
    for (int c = 1; c <= 6; ++c) {
        Grid1->setHeaderText(c, QLatin1String(heads[c - 1]));
        Grid1->setColumnWidthChars(c, widths[c - 1]);
    }
    Grid1->setMaxRows(kListRows);

    // Entry fields: label, box and what follows it.
    auto* fieldsGrid = new QGridLayout;
    struct Row {
        const char* caption;
        QWidget* box;
        const char* after;
    };
    const Row rows[] = {
        {"CLIENT CODE*", Text1, nullptr}, {"CLIENT NAME*", Text2, nullptr},
        {"BRANCH*", Text3, nullptr},      {"GROUP CLIENT", Text4, nullptr},
        {"EMAIL ID", Text5, nullptr},     {"MOBILE NO", Text6, nullptr},
        {"SMS ENABLE", Combo2, nullptr},  {"Margin Exceed Limit", Text8, "%"},
        {"Exposure Margin", Text9, "%"},  {"NSE Chrg", Text10, nullptr},
        {"MCX Chrg", Text11, nullptr},    {"NSE OPT Chrg", Text12, nullptr},
        {"USE Chrg", Text13, nullptr},    {"BSE Chrg", Text14, nullptr},
    };
    int r = 0;
    for (const Row& row : rows) {
        fieldsGrid->addWidget(label(QLatin1String(row.caption)), r, 0);
        fieldsGrid->addWidget(row.box, r, 1);
        if (row.after) fieldsGrid->addWidget(label(QLatin1String(row.after)), r, 2);
        ++r;
    }
    fieldsGrid->addWidget(label(QStringLiteral("* Mandatory Fields")), r, 0, 1, 3);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Command1, Command3, Command2, Command4}) buttons->addWidget(b);

    auto* options = new QHBoxLayout(Frame1);
    for (QRadioButton* o : {Option1, Option2, Option3}) options->addWidget(o);
    auto* search = new QHBoxLayout;
    search->addWidget(label(QStringLiteral("Search")));
    search->addWidget(Text7, 1);
    search->addWidget(Frame1);

    auto* left = new QVBoxLayout;
    left->addLayout(fieldsGrid);
    left->addLayout(buttons);
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addLayout(search);
    right->addWidget(Grid1, 1);
    auto* all = new QHBoxLayout(this);
    all->addLayout(left);
    all->addLayout(right, 1);
    resize(1100, 520);
}

QLineEdit* ClientMasterWindow::box(const QString& name) const {
    return findChild<QLineEdit*>(name);
}

ClientFields ClientMasterWindow::fields() const {
    ClientFields f;
    f.code = Text1->text();
    f.name = Text2->text();
    f.branch = Text3->text();
    f.group = Text4->text();
    f.email = Text5->text();
    f.mobile = Text6->text();
    f.limitPer = Text8->text();
    f.expoPer = Text9->text();
    f.nseChrg = Text10->text();
    f.mcxChrg = Text11->text();
    f.nseOptChrg = Text12->text();
    f.useChrg = Text13->text();
    f.bseChrg = Text14->text();
    f.smsEnable = Combo2->currentText();
    return f;
}

void ClientMasterWindow::showClient(const ClientFields& f) {
    Text2->setText(f.name);
    Text3->setText(f.branch);
    Text4->setText(f.group);
    Text5->setText(f.email);
    Text6->setText(f.mobile);
    Text8->setText(f.limitPer);
    Text9->setText(f.expoPer);
    Text10->setText(f.nseChrg);
    Text11->setText(f.mcxChrg);
    Text12->setText(f.nseOptChrg);
    Text13->setText(f.useChrg);
    Text14->setText(f.bseChrg);
    Combo2->setCurrentText(f.smsEnable == QLatin1String("Y") ? QStringLiteral("Y")
                                                             : QStringLiteral("N"));
}

void ClientMasterWindow::Ref() {
    for (QLineEdit* e : {Text2, Text3, Text4, Text5, Text6, Text10, Text11, Text12, Text13, Text14})
        e->clear();
    Combo2->setCurrentText(QStringLiteral("N"));
}

void ClientMasterWindow::ShowClientList() {
    ClientListFilter filter = ClientListFilter::All;
    if (Option1->isChecked()) filter = ClientListFilter::WithoutBranch;
    if (Option2->isChecked()) filter = ClientListFilter::WithoutGroup;
    Grid1->fillRows(ClientList(ctx().db(), Text7->text(), filter), kListRows);
}

void ClientMasterWindow::lookUp() {
    if (Text1->text().isEmpty()) return;
    Text1->setText(Text1->text().toUpper());
    if (const auto client = LookupClient(ctx().db(), Text1->text())) {
        showClient(*client);
        return;
    }
    // A new code starts from empty boxes: nothing of the client shown before is carried over.
    ClientFields empty;
    empty.smsEnable = QStringLiteral("N");
    showClient(empty);
}

void ClientMasterWindow::chooseRow(int row) {
    if (row < 1) return;
    const QString code = Grid1->text(1, row);
    if (code.isEmpty()) return;
    Text1->setText(code);
    lookUp();
}

void ClientMasterWindow::save() {
    const ClientFields f = fields();
    if (const auto failed = CheckClient(f)) {
        ctx().ui().message(failed->message, QStringLiteral("Validate"), Icon::Information);
        if (QLineEdit* e = box(failed->box)) e->setFocus();
        return;
    }
    try {
        SaveClient(ctx().db(), f);
    } catch (const std::exception& e) {
        ShowError(ctx().ui(), e);
        return;
    }
    ctx().ui().message(QStringLiteral("Client Master Updated Successfully"),
                       QStringLiteral("Message"), Icon::Information);
    Ref();
    Text1->clear();
}

void ClientMasterWindow::updateFromBackOffice() {
    RunGuarded(ctx().ui(), [this] {
        // The windows answer while the back office is read, and Exit ends the update, rolled
        // back; the message says only a finished update.
        if (RunAnsweringWork(ctx(), this,
                             QStringLiteral("the branches' update from the back office"), [this] {
                                 UpdateBranchFromBackOffice(ctx().db(), ctx().settings().links(),
                                                            ctx().session().settings.CurrLink);
                             }))
            ctx().ui().message(QStringLiteral(" Branch Updated...."));
    });
}

}  // namespace tv
