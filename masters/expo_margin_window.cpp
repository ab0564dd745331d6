/*
 * Builds the ExpoMgnPer window and keeps its grid in step with SYSADM.COMTMPER through the
 * functions of expo_margin_master. The grid's five columns follow ExpoMarginRow, and column 4
 * holds the row identity, hidden by a zero width and read-only. Deleting a row takes it out of the
 * grid and, if it was stored, adds its identity to the hidden Combo1. Save hands that list on as
 * the deletions and then empties it. Typing in the filter box reloads the grid and drops unsaved
 * edits.
 */
#include "expo_margin_window.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app_context.h"
#include "expo_margin_master.h"
#include "grid.h"

namespace tv {

namespace {

// The grid's columns are 1-based and follow the field order of ExpoMarginRow, which gridRows and
// setGridRows both rely on.
enum Column { Instrument = 1, LotSize = 2, MtmPer = 3, RowId = 4, Type = 5 };

}  // namespace

ExpoMarginWindow::ExpoMarginWindow(AppContext& ctx, QWidget* parent)
    : ReportWindow(ctx, QStringLiteral("ExpoMgnPer"),
                   QStringLiteral("Exposure Margin Percentage  Entry/Edit"), parent) {
    Label1 = new QLabel(QStringLiteral("Symbol"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Grid1 = new Grid(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->setMaxCols(5);
    // The identity column has no heading and zero width, so it stays out of sight.
    const char* heads[] = {"Instrument", "Lotsize", "MTM(%)", "", "TYPE"};
    const double widths[] = {14, 10, 10, 0, 10};
    for (int c = 1; c <= 5; ++c) {
        Grid1->setHeaderText(c, QLatin1String(heads[c - 1]));
        Grid1->setColumnWidthChars(c, widths[c - 1]);
        // Only the identity column is read-only, so an operator cannot retarget an update or
        // delete.
        Grid1->setColumnEditable(c, c != RowId);
    }
    auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QLatin1String(caption), this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    Command1 = button("Command1", "Save(F9)");
    Command3 = button("Command3", "Add Row");
    Command4 = button("Command4", "Delete Row");
    Command2 = button("Command2", "Exit(Esc)");
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    // Combo1 is never shown; it only stores the identities of deleted rows until the next save.
    Combo1->setVisible(false);

    auto* filter = new QHBoxLayout;
    filter->addWidget(Label1);
    filter->addWidget(Text1, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Command1, Command3, Command4, Command2}) buttons->addWidget(b);
    auto* all = new QVBoxLayout(this);
    all->addLayout(filter);
    all->addWidget(Grid1, 1);
    all->addLayout(buttons);
    resize(560, 480);

    // The captions name F9 and Esc; no key is bound to them.
    setExitButton(Command2, EscPresses::No);
    setKeyFilter(Text1, KeyFilter::UpperCase | KeyFilter::EnterAsTab);
    // Each keystroke reloads the grid from the table: unsaved edits are lost, while marked
    // deletions stay in Combo1.
    connect(Text1, &QLineEdit::textChanged, this, [this] { showlist(); });
    connect(Command1, &QPushButton::clicked, this, [this] { save(); });
    connect(Command3, &QPushButton::clicked, this, [this] { addRow(); });
    connect(Command4, &QPushButton::clicked, this, [this] { deleteRow(); });

    // The first load has an empty filter, so it lists every row.
    showlist();
}

QList<ExpoMarginRow> ExpoMarginWindow::gridRows() const {
    QList<ExpoMarginRow> rows;
    // Every grid row is taken, blank ones included; the check and the save pass over rows without
    // an instrument.
    for (int r = 1; r <= Grid1->maxRows(); ++r)
        rows.append({Grid1->text(Instrument, r), Grid1->text(LotSize, r), Grid1->text(MtmPer, r),
                     Grid1->text(RowId, r), Grid1->text(Type, r)});
    return rows;
}

void ExpoMarginWindow::setGridRows(const QList<ExpoMarginRow>& rows) {
    Grid1->beginUpdate();
    Grid1->clearRows();
    // The row count is set to the list size, so an empty list leaves a grid with no rows.
    Grid1->setMaxRows(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        const ExpoMarginRow& row = rows[i];
        Grid1->setRowTexts(i + 1, {row.instrument, row.lotSize, row.mtmPer, row.rowId, row.type});
    }
    Grid1->endUpdate();
}

QStringList ExpoMarginWindow::deletedIds() const {
    QStringList ids;
    for (int i = 0; i < Combo1->count(); ++i) ids << Combo1->itemText(i);
    return ids;
}

void ExpoMarginWindow::showlist() {
    setGridRows(ExpoMarginList(ctx().db(), Text1->text()));
}

void ExpoMarginWindow::addRow() {
    // The new row has an empty identity, so the save inserts it.
    const int row = Grid1->maxRows() + 1;
    Grid1->setMaxRows(row);
    Grid1->setActiveCell(Instrument, row);
    Grid1->setFocus();
}

void ExpoMarginWindow::deleteRow() {
    const int row = Grid1->activeRow();
    // With no active row (0) or one past the end, nothing happens.
    if (row < 1 || row > Grid1->maxRows()) return;
    const QString id = Grid1->text(RowId, row);
    // A row that was never saved has no identity and simply leaves the grid.
    if (!id.isEmpty()) Combo1->addItem(id);
    // The grid is rebuilt from its own texts, so unsaved edits in other rows survive. Deleting row
    // 3 of 3 leaves two rows, and the active cell moves to row min(3, 2) = 2.
    QList<ExpoMarginRow> rows = gridRows();
    rows.removeAt(row - 1);
    setGridRows(rows);
    if (!rows.isEmpty()) Grid1->setActiveCell(Instrument, std::min(row, int(rows.size())));
}

void ExpoMarginWindow::save() {
    const QList<ExpoMarginRow> rows = gridRows();
    const QStringList deleted = deletedIds();
    // A refusal leaves the grid and the marked deletions as they are.
    if (const auto refused = CheckExpoMargins(rows, deleted)) {
        ctx().ui().message(*refused, QStringLiteral("Validate"), Icon::Information);
        return;
    }
    // If this throws, the lines below do not run: the deletions stay marked and the grid keeps its
    // edits.
    SaveExpoMargins(ctx().db(), rows, deleted);
    // Cleared only after a successful save, so the same identities are not deleted again.
    Combo1->clear();
    // Rows just inserted get their identity, so the next save updates them.
    showlist();
    ctx().ui().message(QStringLiteral("Exposure Margin % Successfully Saved"),
                       QStringLiteral("Message"), Icon::Information);
}

}  // namespace tv
