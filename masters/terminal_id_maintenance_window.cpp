#include "terminal_id_maintenance_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app_context.h"
#include "excel_export.h"
#include "grid.h"
#include "terminal_id_map.h"
#include "terminal_list_dialog.h"

namespace tv {

namespace {

constexpr int kListRows = 15;

// An enabled box shows the window background, a disabled one the button face.
void enableBox(QLineEdit* box, bool enabled) {
    box->setEnabled(enabled);
    QPalette p = box->palette();
    const QPalette system = QApplication::palette();
    const QColor back = enabled ? system.color(QPalette::Active, QPalette::Base)
                                : system.color(QPalette::Active, QPalette::Button);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(group, QPalette::Base, back);
    box->setPalette(p);
}

}  // namespace

TerminalIdWindow::TerminalIdWindow(AppContext& ctx, QWidget* parent)
    : ReportWindow(ctx, QStringLiteral("cruser"), QStringLiteral("User Id Maintenance"), parent) {
    build();
    setExitButton(Command3, EscPresses::Yes);
    addOption(QStringLiteral("m_save"), QStringLiteral("Save"), Command1, Qt::Key_F9);
    addOption(QStringLiteral("m_refresh"), QStringLiteral("Refresh"), Command7, Qt::Key_F2);
    addOption(QStringLiteral("m_exit"), QStringLiteral("Exit"), nullptr);
    setKeyFilter(Text1, KeyFilter::UpperCase | KeyFilter::EnterAsTab);
    for (QLineEdit* box : {Text2, Text3})
        onLeave(box, [box] {
            if (!box->text().isEmpty()) box->setText(box->text().toUpper());
        });

    connect(Combo1, &QComboBox::currentIndexChanged, this, [this] { chooseExchange(); });
    for (QRadioButton* option : {Option1, Option2, Option3, Option4, Option5})
        connect(option, &QRadioButton::toggled, this, [this](bool on) {
            if (on) chooseKind();
        });
    connect(Command1, &QPushButton::clicked, this, [this] { save(); });
    connect(Command2, &QPushButton::clicked, this, [this] { remove(); });
    connect(Command7, &QPushButton::clicked, this, [this] { refresh(); });
    connect(Command4, &QPushButton::clicked, this, [this] { help(); });

    connect(Text7, &QLineEdit::textChanged, this, [this] { ListID_Detail(false); });
    // A click on a duplicate check lists, also on the one already chosen.
    for (QRadioButton* option : {Option11, Option12, Option13}) {
        connect(option, &QRadioButton::toggled, this, [this](bool on) {
            if (on) ListID_Detail(true);
        });
        // A click on the option already chosen does not toggle it.
        connect(option, &QRadioButton::pressed, this,
                [this, option] { dupChosenBeforeClick_ = option->isChecked(); });
        connect(option, &QRadioButton::clicked, this, [this] {
            if (dupChosenBeforeClick_) ListID_Detail(true);
        });
    }
    connect(Grid1, &Grid::cellClicked, this, [this](int, int row) { pickUp(row); });
    connect(Picture2, &QToolButton::clicked, this, [this] { exportList(); });

    // Load: the exchange NSE, the kind UserId, the list, header-click sorting.
    Combo1->setCurrentIndex(0);
    chooseExchange();
    chooseKind();
    ListID_Detail(false);
    Grid_sort(*Grid1);
    Text1->setFocus();
}

void TerminalIdWindow::build() {
    auto edit = [this](const char* name, int maxLength) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(maxLength);
        return e;
    };
    auto option = [](const char* name, const char* caption, QWidget* parent) {
        auto* o = new QRadioButton(QLatin1String(caption), parent);
        o->setObjectName(QLatin1String(name));
        return o;
    };
    auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QLatin1String(caption), this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    int labelNo = 0;
    auto label = [this, &labelNo](const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QStringLiteral("Label%1").arg(++labelNo));
        return l;
    };

    // Created in tab order.
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->addItems({QStringLiteral("NSE"), QStringLiteral("MCX"), QStringLiteral("USE"),
                      QStringLiteral("BSE")});
    Text4 = edit("Text4", 3);
    Text4->setVisible(false);
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Option1 = option("Option1", "Valid UserId", Frame1);
    Option2 = option("Option2", "Valid Code", Frame1);
    Option4 = option("Option4", "UserId", Frame1);
    Option3 = option("Option3", "Valid Prefix", Frame1);
    Option5 = option("Option5", "Prefix", Frame1);
    Option4->setChecked(true);
    Text1 = edit("Text1", 15);
    Check1 = new QCheckBox(this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Text6 = edit("Text6", 16);
    Text2 = edit("Text2", 15);
    Text3 = edit("Text3", 15);
    Text5 = edit("Text5", 10);
    Text8 = edit("Text8", 15);
    Command1 = button("Command1", "Save(F9)");
    Command2 = button("Command2", "&Delete");
    Command7 = button("Command7", "Refresh(F2)");
    Command3 = button("Command3", "Exit(Esc)");
    Command4 = button("Command4", "&Help");

    Text7 = edit("Text7", 15);
    Frame2 = new QGroupBox(QStringLiteral("Search "), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Option6 = option("Option6", "NEAT ID", Frame2);
    Option7 = option("Option7", "CTCL ID", Frame2);
    Option8 = option("Option8", "Client", Frame2);
    Option9 = option("Option9", "PROCLIENT", Frame2);
    Option6->setChecked(true);
    Frame3 = new QGroupBox(QStringLiteral("Duplicate Checking"), this);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    Option13 = option("Option13", "NEAT ID", Frame3);
    Option12 = option("Option12", "CTCL ID", Frame3);
    Option11 = option("Option11", "(NEAT+CTCL ID)", Frame3);
    Option13->setChecked(true);
    Picture2 = new QToolButton(this);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture2->setText(QStringLiteral("XLS"));
    Picture2->setToolTip(QStringLiteral("Export to Excel"));
    Picture2->setAutoRaise(true);

    Grid1 = new Grid(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->setMaxCols(5);
    const char* heads[] = {"Client Code", "User ID", "Pro Code", "CTCL ID", "Login ID"};
    const double widths[] = {12, 12, 12, 16, 14};
    for (int c = 1; c <= 5; ++c) {
        Grid1->setHeaderText(c, QLatin1String(heads[c - 1]));
        Grid1->setColumnWidthChars(c, widths[c - 1]);
    }
    Grid1->setMaxRows(kListRows);

    // Left half: exchange, kinds, entry boxes, buttons.
    auto* kinds = new QVBoxLayout(Frame1);
    for (QRadioButton* o : {Option1, Option2, Option4, Option3, Option5}) kinds->addWidget(o);

    auto* boxes = new QGridLayout;
    int r = 0;
    boxes->addWidget(label(QStringLiteral("Exchange")), r, 0);
    boxes->addWidget(Combo1, r++, 1);
    boxes->addWidget(label(QStringLiteral("UserId")), r, 0);
    boxes->addWidget(Text1, r++, 1);
    boxes->addWidget(label(QStringLiteral("CTCL ID")), r, 0);
    auto* ctcl = new QHBoxLayout;
    ctcl->addWidget(Text6, 1);
    ctcl->addWidget(Check1);
    boxes->addLayout(ctcl, r++, 1);
    const std::pair<const char*, QLineEdit*> rest[] = {{"Client Code", Text2},
                                                       {"Pro Client Code", Text3},
                                                       {"Reversal Code", Text5},
                                                       {"Login ID", Text8}};
    for (const auto& [caption, box] : rest) {
        boxes->addWidget(label(QLatin1String(caption)), r, 0);
        boxes->addWidget(box, r++, 1);
    }

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Command1, Command2, Command7, Command3, Command4}) buttons->addWidget(b);

    auto* left = new QVBoxLayout;
    left->addWidget(Frame1);
    left->addLayout(boxes);
    left->addLayout(buttons);
    left->addStretch(1);

    // Right half: search, duplicate checks, export, the list.
    auto* searchOptions = new QHBoxLayout(Frame2);
    for (QRadioButton* o : {Option6, Option7, Option8, Option9}) searchOptions->addWidget(o);
    auto* dupOptions = new QHBoxLayout(Frame3);
    for (QRadioButton* o : {Option13, Option12, Option11}) dupOptions->addWidget(o);
    auto* search = new QHBoxLayout;
    search->addWidget(label(QStringLiteral("Search")));
    search->addWidget(Text7, 1);
    search->addWidget(Picture2);
    auto* right = new QVBoxLayout;
    right->addLayout(search);
    right->addWidget(Frame2);
    right->addWidget(Frame3);
    right->addWidget(Grid1, 1);

    auto* all = new QHBoxLayout(this);
    all->addLayout(left);
    all->addLayout(right, 1);
    resize(1000, 520);
}

TerminalKind TerminalIdWindow::kind() const {
    if (Option1->isChecked()) return TerminalKind::ValidUserId;
    if (Option2->isChecked()) return TerminalKind::ValidCode;
    if (Option3->isChecked()) return TerminalKind::ValidPrefix;
    if (Option5->isChecked()) return TerminalKind::Prefix;
    return TerminalKind::UserId;
}

TerminalEntry TerminalIdWindow::entry() const {
    TerminalEntry e;
    e.id = Text1->text();
    e.clientCode = Text2->text();
    e.proClient = Text3->text();
    e.reversal = Text5->text();
    e.ctclId = Text6->text();
    e.loginId = Text8->text();
    e.ctclSwitch = Check1->isChecked();
    return e;
}

void TerminalIdWindow::chooseExchange() {
    // The station code is the exchange's own code; the list follows on the next listing.
    Text4->setText(Combo1->currentText());
}

void TerminalIdWindow::chooseKind() {
    const KindBoxes boxes = BoxesOf(kind());
    enableBox(Text1, boxes.id);
    enableBox(Text2, boxes.clientCode);
    enableBox(Text3, boxes.proClient);
}

void TerminalIdWindow::ListID_Detail(bool Dup_Checking) {
    TerminalSearch column = TerminalSearch::NeatId;
    if (Option7->isChecked()) column = TerminalSearch::CtclId;
    if (Option8->isChecked()) column = TerminalSearch::Client;
    if (Option9->isChecked()) column = TerminalSearch::ProClient;
    DuplicateCheck duplicates = DuplicateCheck::None;
    if (Dup_Checking) {
        duplicates = DuplicateCheck::NeatId;
        if (Option12->isChecked()) duplicates = DuplicateCheck::CtclId;
        if (Option11->isChecked()) duplicates = DuplicateCheck::NeatCtcl;
    }
    Grid1->fillRows(TerminalList(ctx().db(), Text4->text(), Text7->text(), column, duplicates),
                    kListRows);
}

void TerminalIdWindow::save() {
    const TerminalKind k = kind();
    const TerminalEntry e = entry();
    if (const auto failed = CheckTerminalEntry(k, e)) {
        ctx().ui().message(failed->message, failed->title, Icon::Information);
        if (auto* box = findChild<QLineEdit*>(failed->box)) box->setFocus();
        return;
    }
    const bool written = SaveTerminalEntry(ctx().db(), Text4->text(), k, e);
    ctx().ui().message(written ? QStringLiteral("UserId Details Successfully Saved")
                               : QStringLiteral("UserId Details Already Exist"),
                       QStringLiteral("Message"), Icon::Information);
    refresh();
    ListID_Detail(false);
}

void TerminalIdWindow::remove() {
    const int deleted = DeleteTerminalEntry(ctx().db(), Text4->text(), kind(), entry());
    ctx().ui().message(deleted > 0 ? QStringLiteral("User Id Details Successfully Deleted")
                                   : QStringLiteral("No Such UserId Details"),
                       QStringLiteral("Message"), Icon::Information);
    refresh();
    ListID_Detail(false);
}

void TerminalIdWindow::refresh() {
    for (QLineEdit* box : {Text1, Text2, Text3, Text5, Text6, Text8}) box->clear();
    Check1->setChecked(false);
}

void TerminalIdWindow::help() {
    auto* dialog = SingleInstance<TerminalListDialog>(ctx());
    dialog->v_ex = Text4->text();
    dialog->v_type = RecordTypeOf(kind());
    dialog->exec();
}

void TerminalIdWindow::pickUp(int row) {
    if (row == 0) return;  // the header row only sorts
    QStringList cells;
    for (int col = 1; col <= 5; ++col) cells << Grid1->text(col, row);
    Option4->setChecked(true);
    Text2->setText(cells[0]);
    Text1->setText(cells[1]);
    Text3->setText(cells[2]);
    Text6->setText(cells[3]);
    Text8->setText(cells[4]);
    if (!cells[3].isEmpty()) Check1->setChecked(true);
}

void TerminalIdWindow::exportList() {
    // The box must take the name of a workbook that does not exist yet, which this platform's
    // open-file box refuses; the save box takes it.
    const QString file =
        ctx().ui().saveFileName(QStringLiteral("Open File To Export"),
                                QStringLiteral("Database Backup Files (*.xlsx);;All Files (*.*)"));
    if (file.isEmpty()) {
        ctx().ui().message(QStringLiteral("Enter Filename to Export"), QStringLiteral("Validate"),
                           Icon::Information);
        return;
    }
    ExportGrid(*Grid1, ctx().ui(), XlsxFileName(file), QStringLiteral("Userid"),
               QStringLiteral("File Exported Successfully"));
}

}  // namespace tv
