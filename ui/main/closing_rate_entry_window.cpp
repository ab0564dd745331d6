#include "closing_rate_entry_window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "app_context.h"
#include "closing_rates.h"
#include "grid.h"
#include "oracle_values.h"
#include "session.h"

namespace tv {

namespace {

constexpr int kRows = 10;

}  // namespace

ClosingRateEntryWindow::ClosingRateEntryWindow(AppContext& ctx, QWidget* parent)
    : ReportWindow(ctx, QStringLiteral("rateentry"), QStringLiteral("Closing Rate Entry"), parent) {
    auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QLatin1String(caption), this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    Grid1 = new Grid(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->setMaxCols(7);
    Grid1->setMaxRows(kRows);
    const QStringList heads = {QStringLiteral("Symbol"),         QStringLiteral("Expiry Date"),
                               QStringLiteral("Price"),          QString(),
                               QStringLiteral("Option Type"),    QStringLiteral("Strikeprice"),
                               QStringLiteral("Instrument Type")};
    const double widths[] = {10, 10, 10, 8, 7, 8, 10};
    for (int c = 1; c <= 7; ++c) {
        if (!heads[c - 1].isEmpty()) Grid1->setHeaderText(c, heads[c - 1]);
        Grid1->setColumnWidthChars(c, widths[c - 1]);
        Grid1->setColumnEditable(c, c == 3);
    }
    Grid1->setColumnType(3, CellType::Number, 4);
    Grid1->setColumnType(6, CellType::Number);
    Label6 = new QLabel(QStringLiteral("Auto Exit Interval (sec.)"), this);
    Label6->setObjectName(QStringLiteral("Label6"));
    Text4 = new QLineEdit(QStringLiteral("10"), this);
    Text4->setObjectName(QStringLiteral("Text4"));
    Command4 = button("Command4", "Pause");
    Command1 = button("Command1", "Show(F8)");
    Command2 = button("Command2", "Save(F9)");
    Command3 = button("Command3", "Exit(Esc)");
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));

    addOption(QStringLiteral("m_show"), QStringLiteral("Show"), Command1, Qt::Key_F8);
    addOption(QStringLiteral("m_save"), QStringLiteral("Save"), Command2, Qt::Key_F9);
    addOption(QStringLiteral("m_exit"), QStringLiteral("Exit"), Command3);

    auto* top = new QHBoxLayout;
    top->addWidget(Label6);
    top->addWidget(Text4);
    top->addWidget(Command4);
    top->addStretch(1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Command1, Command2, Command3}) buttons->addWidget(b);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addWidget(Grid1, 1);
    all->addLayout(buttons);
    resize(640, 360);

    setExitButton(Command3, EscPresses::Yes);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { save(); });
    connect(Command4, &QPushButton::clicked, this, [this] { pauseResume(); });
    Grid1->setArrowKeysLeaveEditor(true);
    connect(Grid1, &Grid::activeCellChanged, this, &ClosingRateEntryWindow::steer);
    connect(qApp, &QApplication::focusChanged, this, &ClosingRateEntryWindow::focusMoved);

    // The interval is fixed here; the box decides only whether a tick closes the window.
    Timer1->setInterval(static_cast<int>(LeadingNumber(Text4->text()) * 1000));
    connect(Timer1, &QTimer::timeout, this, [this] {
        if (!Text4->text().isEmpty()) Command3->click();
    });
    Timer1->start();
    Grid1->setFocus();  // the window opens in the first price
}

// The children go after this window's own part: the focus moves they cause must not reach it.
ClosingRateEntryWindow::~ClosingRateEntryWindow() {
    disconnect(qApp, nullptr, this, nullptr);
    disconnect(Grid1, nullptr, this, nullptr);
}

void ClosingRateEntryWindow::Command1_Click() {
    const QList<RateEntryRow> rows = MissingRateRows(ctx().db(), ctx().session().WorkingDate);
    Grid1->fillRows(rows, kRows);
    Grid1->setActiveCell(3, 1);
}

void ClosingRateEntryWindow::save() {
    // F9 leaves the focus in the price being typed: it counts.
    Grid1->finishEdit();
    QList<RateEntryRow> rows;
    for (int r = 1; r <= Grid1->maxRows(); ++r) {
        RateEntryRow row;
        for (int c = 1; c <= 7; ++c) row << Grid1->text(c, r);
        if (!row[0].isEmpty()) rows << row;
    }
    SaveClosingRates(ctx().db(), ctx().session().WorkingDate, rows);
    ctx().ui().message(QStringLiteral("Closing Rates Successfully Updated!"),
                       QStringLiteral("Message"), Icon::Information);
}

void ClosingRateEntryWindow::pauseResume() {
    if (!Text4->text().isEmpty()) {
        Text4->clear();
        Command4->setText(QStringLiteral("Resume"));
    } else {
        Text4->setText(QStringLiteral("10"));
        Command4->setText(QStringLiteral("Pause"));
    }
}

void ClosingRateEntryWindow::steer(int col, int row, int fromCol, int fromRow) {
    if (fromCol == 3 && (col == 1 || col == 2)) {
        // Row 0 does not exist: from the first row the move stays there.
        Grid1->setActiveCell(3, col == 1 ? row : qMax(1, fromRow - 1));  // steers again
        return;
    }
    // Only the operator's moves open the editor; a fill leaves the focus where it is.
    const QWidget* focus = QApplication::focusWidget();
    if (focus && (focus == Grid1 || Grid1->isAncestorOf(focus))) Grid1->editCell(col, row);
}

void ClosingRateEntryWindow::focusMoved(QWidget* before, QWidget* now) {
    const auto inGrid = [this](const QWidget* w) {
        return w && (w == Grid1 || Grid1->isAncestorOf(w));
    };
    if (!inGrid(now) || inGrid(before) || Grid1->maxRows() < 1) return;
    // A window coming back to the front (after a message box, another window) keeps its cell;
    // only the first focus and a move from another control of this window start again at the
    // first price.
    const bool fromThisWindow = before && before->window() == this;
    if (gridFocused_ && !fromThisWindow) return;
    gridFocused_ = true;
    Grid1->editCell(3, 1);
}

}  // namespace tv
