#include "lookup_help_dialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app_context.h"
#include "dialog_values.h"
#include "grid.h"

namespace tv {

namespace {

// Widths are kept in twips as the dialogs were laid out; about 120 twips make one character.
double twipsToChars(int twips) {
    return twips / 120.0;
}

}  // namespace

LookupHelpDialog::LookupHelpDialog(AppContext& ctx, Design design, QWidget* parent)
    : ReportWindow(ctx, design.name, design.caption, parent), design_(std::move(design)) {
    auto* label1 = new QLabel(design_.label, this);
    label1->setObjectName(QStringLiteral("Label1"));
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    grid = new Grid(this);
    grid->setObjectName(design_.gridName);
    grid->setMaxCols(design_.headers.size());
    grid->setMaxRows(0);
    for (int c = 1; c <= design_.headers.size(); ++c) {
        grid->setHeaderText(c, design_.headers[c - 1]);
        grid->setColumnWidthChars(c, twipsToChars(design_.widthsTwips.value(c - 1, 1200)));
    }
    grid->installEventFilter(this);

    auto* filter = new QHBoxLayout;
    filter->addWidget(label1);
    filter->addWidget(Text1, 1);
    if (design_.closeButton) {
        Command1 = new QPushButton(QStringLiteral("Close"), this);
        Command1->setObjectName(QStringLiteral("Command1"));
        filter->addWidget(Command1);
        connect(Command1, &QPushButton::clicked, this, [this] {
            if (design_.close) design_.close();
            unload();
        });
    }
    auto* all = new QVBoxLayout(this);
    all->addLayout(filter);
    all->addWidget(grid, 1);
    int width = 0;
    for (int twips : design_.widthsTwips) width += twips;
    resize(qBound(360, width / 15 + 60, 900), 360);

    if (design_.upperCaseFilter) setKeyFilter(Text1, KeyFilter::UpperCase | KeyFilter::EnterAsTab);
    connect(Text1, &QLineEdit::textChanged, this, [this](const QString& text) { list(text); });
    connect(grid, &Grid::cellClicked, this, [this](int col, int row) {
        if (row < 1) return;
        // The flex grids pick only on the blank first column; other cells just move.
        if (design_.flexGrid && col != 1) return;
        pick(row);
    });
    list(std::nullopt);
}

void LookupHelpDialog::list(const std::optional<QString>& filter) {
    // A refused query is shown; the dialog stays open with its last list.
    RunGuarded(ctx().ui(), [&] {
        LookupRows rows = design_.rows(ctx().db(), filter);
        rows_ = std::move(rows);
        grid->beginUpdate();
        grid->setMaxRows(0);
        grid->setMaxRows(rows_.size());
        for (int r = 0; r < rows_.size(); ++r) grid->setRowTexts(r + 1, rows_[r]);
        grid->endUpdate();
    });
}

void LookupHelpDialog::pick(int row) {
    if (row < 1 || row > rows_.size()) return;
    design_.pick(rows_[row - 1]);
    unload();
}

bool LookupHelpDialog::eventFilter(QObject* watched, QEvent* event) {
    if (!design_.flexGrid && watched == grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const int row = grid->activeRow();
            pick(row > 0 ? row : 1);
            return true;
        }
    }
    return ReportWindow::eventFilter(watched, event);
}

namespace {

// Sets a dialog's variable from column `col` (from 1) of the picked row.
auto setter(const char* dialog, const char* name, int col) {
    return [=](const QStringList& row) {
        SetDialogValue(QLatin1String(dialog), QLatin1String(name), row.value(col - 1));
    };
}

LookupHelpDialog::Design instrumentHelp() {
    LookupHelpDialog::Design d;
    d.name = QStringLiteral("inshelp");
    d.caption = QStringLiteral("Instrument Help");
    d.gridName = QStringLiteral("DataGrid1");
    d.flexGrid = true;
    d.label = QStringLiteral("Search On Symbol");
    d.headers = {QStringLiteral(" "),          QStringLiteral("Instrument"),
                 QStringLiteral("Symbol"),     QStringLiteral("Exp. Date"),
                 QStringLiteral("Multiplier"), QStringLiteral("UnitPrice"),
                 QStringLiteral("DelvLot"),    QStringLiteral("UM")};
    d.widthsTwips = {200, 900, 1400, 1300, 1000, 1200, 1000, 600};
    d.rows = InstrumentHelpRows;
    d.pick = [](const QStringList& row) {
        setter("inshelp", "v_symbol", 3)(row);
        setter("inshelp", "v_expdate", 4)(row);
    };
    return d;
}

LookupHelpDialog::Design branchHelp() {
    LookupHelpDialog::Design d;
    d.name = QStringLiteral("BRHELP");
    d.caption = QStringLiteral("Branch List");
    d.gridName = QStringLiteral("Grid1");
    d.flexGrid = true;
    d.label = QStringLiteral("Search");
    d.headers = {QStringLiteral(" "), QStringLiteral("CODE"), QStringLiteral("NAME"),
                 QStringLiteral("ACTIVE")};
    d.widthsTwips = {300, 3500, 2400, 800};
    d.rows = BranchHelpRows;
    d.pick = setter("BRHELP", "v_brcode", 2);
    return d;
}

LookupHelpDialog::Design clientHelp() {
    LookupHelpDialog::Design d;
    d.name = QStringLiteral("clienthelp");
    d.caption = QStringLiteral("Client List");
    d.gridName = QStringLiteral("DataGrid1");
    d.flexGrid = true;
    d.label = QStringLiteral("Search");
    d.headers = {QStringLiteral(" "), QStringLiteral("Account Description"),
                 QStringLiteral("A/c Code"), QStringLiteral("GROUPCLIENT"),
                 QStringLiteral("Account Group")};
    d.widthsTwips = {200, 3200, 1000, 800, 2700};
    d.upperCaseFilter = false;
    d.rows = ClientHelpRows;
    d.pick = [](const QStringList& row) {
        setter("clienthelp", "v_clname", 2)(row);
        setter("clienthelp", "v_client", 3)(row);
    };
    // The opener then sees an empty client code.
    d.close = [] {
        SetDialogValue(QStringLiteral("clienthelp"), QStringLiteral("v_client"), QString());
    };
    return d;
}

LookupHelpDialog::Design contractHelp() {
    LookupHelpDialog::Design d;
    d.name = QStringLiteral("conthelp");
    d.caption = QStringLiteral("Contract Help");
    d.gridName = QStringLiteral("DataGrid1");
    d.label = QStringLiteral("Symbol");
    d.headers = {QStringLiteral("CONTNAME")};
    d.widthsTwips = {3500};
    // The caller's inputs, set before the dialog is shown, restrict both lists.
    d.rows = [](Database& db, const std::optional<QString>& filter) {
        const QString exchange =
            DialogValue(QStringLiteral("conthelp"), QStringLiteral("v_exch")).toString();
        const QString expiry =
            DialogValue(QStringLiteral("conthelp"), QStringLiteral("v_expdate")).toString();
        return ContractHelpRows(db, exchange, expiry, filter);
    };
    d.pick = setter("conthelp", "v_cont", 1);
    return d;
}

LookupHelpDialog::Design symbolHelp() {
    LookupHelpDialog::Design d;
    d.name = QStringLiteral("symbolhelp");
    d.caption = QStringLiteral("Symbol Help");
    d.gridName = QStringLiteral("DataGrid1");
    d.label = QStringLiteral("Symbol");
    d.headers = {QStringLiteral("SYMBOL")};
    d.widthsTwips = {1500};
    d.closeButton = false;
    d.rows = SymbolHelpRows;
    d.pick = setter("symbolhelp", "v_symbol", 1);
    return d;
}

}  // namespace

InstrumentHelpDialog::InstrumentHelpDialog(AppContext& ctx)
    : LookupHelpDialog(ctx, instrumentHelp()) {}
BranchHelpDialog::BranchHelpDialog(AppContext& ctx) : LookupHelpDialog(ctx, branchHelp()) {}
ClientHelpDialog::ClientHelpDialog(AppContext& ctx) : LookupHelpDialog(ctx, clientHelp()) {}
ContractHelpDialog::ContractHelpDialog(AppContext& ctx) : LookupHelpDialog(ctx, contractHelp()) {}
SymbolHelpDialog::SymbolHelpDialog(AppContext& ctx) : LookupHelpDialog(ctx, symbolHelp()) {}

}  // namespace tv
