#include "brokerage_slab_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app_context.h"
#include "db_helpers.h"
#include "grid.h"
#include "oracle_values.h"

namespace tv {

namespace {

constexpr int kCols = 8;
constexpr int kRowIdCol = 8;
const QColor kCellBack(230, 225, 251);

}  // namespace

BrokerageSlabWindow::BrokerageSlabWindow(AppContext& ctx, QWidget* parent)
    : ReportWindow(ctx, QStringLiteral("brokslab"), QStringLiteral("Client Brokerage Slabs"),
                   parent) {
    build();
    setExitButton(Command3, EscPresses::Yes);
    for (QLineEdit* box : {Text1, Text2, Text3})
        setKeyFilter(box, KeyFilter::UpperCase | KeyFilter::EnterAsTab);
    for (QWidget* w : std::initializer_list<QWidget*>{Combo1, Combo2, Combo3, Combo4, Option1})
        setKeyFilter(w, KeyFilter::EnterAsTab);

    onLeave(Text1, [this] { lookUp(); });
    connect(Combo1, &QComboBox::currentIndexChanged, this, [this] { brokTypeChosen(); });
    connect(Combo4, &QComboBox::currentIndexChanged, this, [this] { LoadSlabs(); });
    connect(Command6, &QPushButton::clicked, this, [this] { SAVEDATA(); });
    connect(Grid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                if (moving_ || !previous.isValid() || previous == current) return;
                if (leaveCell(previous.column() + 1, previous.row() + 1)) return;
                moving_ = true;
                Grid1->setActiveCell(previous.column() + 1, previous.row() + 1);
                moving_ = false;
            });
    Text1->setFocus();
}

void BrokerageSlabWindow::build() {
    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    Option1 = new QRadioButton(QStringLiteral("Client Id"), this);
    Option1->setObjectName(QStringLiteral("Option1"));
    Option1->setChecked(true);
    Option2 = new QRadioButton(QStringLiteral("Slab Id"), this);
    Option2->setObjectName(QStringLiteral("Option2"));
    Option3 = new QRadioButton(QStringLiteral("Common"), this);
    Option3->setObjectName(QStringLiteral("Option3"));
    Combo4 = new QComboBox(this);
    Combo4->setObjectName(QStringLiteral("Combo4"));
    Combo4->addItems({QStringLiteral("NCDEX"), QStringLiteral("MCX")});
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Command1 = button("Command1", QStringLiteral("..."));
    Text2 = new QLineEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setReadOnly(true);
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->addItems({QStringLiteral("Normal"), QStringLiteral("Delivery"),
                      QStringLiteral("Same Day"), QStringLiteral("C/F")});
    Combo2 = new QComboBox(this);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    Combo2->addItems({QStringLiteral("Single Side"), QStringLiteral("Both Side")});
    Combo2->setCurrentIndex(-1);
    Combo3 = new QComboBox(this);
    Combo3->setObjectName(QStringLiteral("Combo3"));
    Combo3->setEditable(true);
    Combo3->setEditText(QStringLiteral("AllTyp"));
    Text3 = new QLineEdit(this);
    Text3->setObjectName(QStringLiteral("Text3"));
    Command2 = button("Command2", QStringLiteral("..."));
    Check1 = new QCheckBox(QStringLiteral("Refresh/Remove All Slabs"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Command6 = button("Command6", QStringLiteral("Save"));
    Command4 = button("Command4", QString());
    Command5 = button("Command5", QString());
    Command3 = button("Command3", QStringLiteral("Exit"));
    Command3->setToolTip(QStringLiteral("Exit"));

    Grid1 = new Grid(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    QFont font = Grid1->font();
    font.setPointSizeF(8.25);
    Grid1->setFont(font);
    Grid1->setMaxCols(kCols);
    Grid1->setMaxRows(0);
    const char* heads[] = {"Slab Date From", "Slab Date To",    "Symbol",          "Brok Type",
                           "Fixed Brok (%)", "Min. Brok (Rs.)", "Expiry Brok (%)", ""};
    for (int c = 1; c <= kCols; ++c) {
        Grid1->setHeaderText(c, QLatin1String(heads[c - 1]));
        Grid1->setColumnEditable(c, c != kRowIdCol);
    }
    Grid1->setColumnWidthChars(4, 8);
    Grid1->setColumnWidthChars(5, 11);
    Grid1->setColumnWidthChars(6, 11);
    Grid1->setColumnWidthChars(kRowIdCol, 0);
    Grid1->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: #b9bdf7; }"));

    auto* options = new QHBoxLayout;
    for (QRadioButton* o : {Option1, Option2, Option3}) options->addWidget(o);
    options->addStretch(1);
    options->addWidget(new QLabel(QStringLiteral("Exchange"), this));
    options->addWidget(Combo4);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Client Code"), this), 0, 0);
    fields->addWidget(Text1, 0, 1);
    fields->addWidget(Command1, 0, 2);
    fields->addWidget(Text2, 0, 3, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("Brok. Type"), this), 1, 0);
    fields->addWidget(Combo1, 1, 1);
    fields->addWidget(Combo2, 1, 3);
    fields->addWidget(new QLabel(QStringLiteral("Instrument Type"), this), 2, 0);
    fields->addWidget(Combo3, 2, 1);
    fields->addWidget(new QLabel(QStringLiteral("Symbol"), this), 2, 2);
    fields->addWidget(Text3, 2, 3);
    fields->addWidget(Command2, 2, 4);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Check1);
    buttons->addStretch(1);
    for (QPushButton* b : {Command6, Command4, Command5, Command3}) buttons->addWidget(b);

    auto* all = new QVBoxLayout(this);
    all->addLayout(options);
    all->addLayout(fields);
    all->addWidget(Grid1, 1);
    all->addLayout(buttons);
    resize(820, 460);
}

void BrokerageSlabWindow::lookUp() {
    if (Text1->text().isEmpty()) return;
    RunGuarded(ctx().ui(), [&] {
        if (const std::optional<QString> name = SlabClientName(ctx().db(), Text1->text())) {
            Text2->setText(*name);
            LoadSlabs();
        } else if (Option1->isChecked()) {
            ctx().ui().message(QStringLiteral("Invalid Client Code"), QStringLiteral("Error"),
                               Icon::Critical);
            Text1->setFocus(Qt::OtherFocusReason);
        } else {
            LoadSlabs();
        }
    });
}

void BrokerageSlabWindow::brokTypeChosen() {
    brokTypeCode_ = BrokTypeCode(Combo1->currentText(), brokTypeCode_);
    // The side applies to same-day brokerage only.
    Combo2->setEnabled(Combo1->currentText() == QLatin1String("Same Day"));
    LoadSlabs();
}

void BrokerageSlabWindow::LoadSlabs() {
    moving_ = true;
    Grid1->setMaxRows(0);
    moving_ = false;
    if (Text1->text().isEmpty()) return;
    RunGuarded(ctx().ui(), [&] {
        const SlabList list =
            ReadSlabs(ctx().db(), Text1->text(), brokTypeCode_, Combo4->currentText());
        if (list.sideFlag == QLatin1String("S"))
            Combo2->setCurrentIndex(Combo2->findText(QStringLiteral("Single Side")));
        else if (list.sideFlag == QLatin1String("B"))
            Combo2->setCurrentIndex(Combo2->findText(QStringLiteral("Both Side")));
        moving_ = true;
        Grid1->beginUpdate();
        for (const SlabRow& r : list.rows) {
            const int row = Grid1->maxRows() + 1;
            Grid1->setMaxRows(row);
            Grid1->setRowTexts(row, {r.from, r.to, r.symbol, r.brokType, r.fixedBrok, r.fixMin,
                                     r.optionExpiry, r.rowId});
            Grid1->setRowColors(row, kCellBack);
        }
        Grid1->endUpdate();
        moving_ = false;
    });
    addEntryRow();
    moving_ = true;
    Grid1->setActiveCell(1, Grid1->maxRows());
    moving_ = false;
}

void BrokerageSlabWindow::addEntryRow() {
    const int row = Grid1->maxRows() + 1;
    Grid1->setMaxRows(row);
    Grid1->setRowColors(row, kCellBack);
}

bool BrokerageSlabWindow::leaveCell(int col, int row) {
    if (col != 1) return true;
    const QString text = Grid1->text(1, row);
    if (text.isEmpty()) return true;
    // A date typed into the entry row opens the next entry row.
    if (row == Grid1->maxRows()) addEntryRow();
    if (row > 1) {
        const QString above = Grid1->text(2, row - 1);
        const std::optional<QDate> from = parseDdMmYyyy(text);
        const std::optional<QDate> aboveTo = parseDdMmYyyy(above);
        // Slabs follow each other in time: each starts after the end of the one above.
        if (from && aboveTo && *from <= *aboveTo) {
            ctx().ui().message(QStringLiteral("This Date Must be greater than above date:(") +
                               above);
            return false;
        }
    }
    return true;
}

QList<SlabRow> BrokerageSlabWindow::gridSlabs() const {
    QList<SlabRow> rows;
    // The last row is the entry row, never saved.
    for (int row = 1; row < Grid1->maxRows(); ++row)
        rows.push_back({Grid1->text(1, row), Grid1->text(2, row), Grid1->text(3, row),
                        Grid1->text(4, row), Grid1->text(5, row), Grid1->text(6, row),
                        Grid1->text(7, row), Grid1->text(kRowIdCol, row)});
    return rows;
}

void BrokerageSlabWindow::SAVEDATA() {
    SlabSave save;
    save.rows = gridSlabs();
    if (const std::optional<QString> bad = CheckSlabRows(save.rows)) {
        ctx().ui().message(*bad, QStringLiteral("Validate"), Icon::Exclamation);
        return;
    }
    if (ctx().ui().message(QStringLiteral("Save These Entries?"), QStringLiteral("Confirmation"),
                           Icon::Question, Buttons::OkCancel) != Answer::Ok)
        return;
    brokTypeCode_ = BrokTypeCode(Combo1->currentText(), brokTypeCode_);
    save.code = Text1->text();
    save.brokTypeCode = brokTypeCode_;
    save.sideFlag = Combo2->currentText().left(1);
    save.exchange = Combo4->currentText();
    save.instrument = Combo3->currentText();
    save.slabIdFlag = Option2->isChecked() ? QStringLiteral("S") : QString();
    if (save.rows.isEmpty()) return;
    bool saved = false;
    RunGuarded(ctx().ui(), [&] {
        SaveSlabs(ctx().db(), save);
        saved = true;
    });
    // Saved rows get their row ids, so a second save updates them.
    if (saved) LoadSlabs();
}

}  // namespace tv
