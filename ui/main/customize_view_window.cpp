/*
 * Edits the column model and the widths of the main window's grids. The constructor loads the
 * model rows and the grid width. A click on a row fills the side boxes and enables the
 * column-width buttons. Each +/- press applies the new width to an open main window and stores it
 * at once, while the model rows are written only by Save. Column widths are counted in characters
 * and the grid width in twips.
 */
#include "customize_view_window.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

#include "app_context.h"
#include "column_model_edit.h"
#include "grid.h"
#include "main_window_find.h"
#include "oracle_values.h"

namespace tv {

namespace {

// The grid shows at least this many rows, and more when the stored model has more.
constexpr int kRows = 16;
// The grid width is kept in twips; the screen works in pixels (1440 twips and 96 pixels an inch).
constexpr int kTwipsPerPixel = 15;

}  // namespace

CustomizeViewWindow::CustomizeViewWindow(AppContext& ctx, QWidget* parent)
    : ReportWindow(ctx, QStringLiteral("Custom_View"), QStringLiteral("Customize View"), parent) {
    auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QLatin1String(caption), this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    auto label = [this](const char* name, const char* caption) {
        auto* l = new QLabel(QLatin1String(caption), this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto box = [this](const char* name) {
        auto* t = new QLineEdit(this);
        t->setObjectName(QLatin1String(name));
        return t;
    };
    Grid1 = new Grid(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->setMaxCols(4);
    const char* heads[] = {"Index", "Field Name", "Narration", "Required"};
    const double widths[] = {6, 18, 18, 8};
    for (int c = 1; c <= 4; ++c) {
        Grid1->setHeaderText(c, QLatin1String(heads[c - 1]));
        Grid1->setColumnWidthChars(c, widths[c - 1]);
        Grid1->setColumnEditable(c, true);
    }
    Label1 = label("Label1", "Column Index");
    Text1 = box("Text1");
    Label2 = label("Label2", "Column Width");
    Text2 = box("Text2");
    Command1 = button("Command1", "+");
    Command2 = button("Command2", "-");
    Command1->setEnabled(false);
    Command2->setEnabled(false);
    Label3 = label("Label3", "Column Name");
    Text3 = box("Text3");
    Label4 = label("Label4", "Grid Width");
    Text4 = box("Text4");
    Command6 = button("Command6", "+");
    Command5 = button("Command5", "-");
    Command3 = button("Command3", "Save");
    Command4 = button("Command4", "Exit(Esc)");

    auto* fields = new QGridLayout;
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(Text1, 0, 1);
    fields->addWidget(Label2, 1, 0);
    fields->addWidget(Text2, 1, 1);
    fields->addWidget(Command1, 1, 2);
    fields->addWidget(Command2, 1, 3);
    fields->addWidget(Label3, 2, 0);
    fields->addWidget(Text3, 2, 1);
    fields->addWidget(Label4, 3, 0);
    fields->addWidget(Text4, 3, 1);
    fields->addWidget(Command6, 3, 2);
    fields->addWidget(Command5, 3, 3);
    fields->setRowStretch(4, 1);
    for (QPushButton* b : {Command1, Command2, Command6, Command5}) b->setFixedWidth(28);
    auto* upper = new QHBoxLayout;
    upper->addWidget(Grid1, 1);
    upper->addLayout(fields);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Command3);
    buttons->addWidget(Command4);
    auto* all = new QVBoxLayout(this);
    all->addLayout(upper, 1);
    all->addLayout(buttons);
    resize(720, 420);

    setExitButton(Command4, EscPresses::Yes);
    connect(Grid1, &Grid::cellClicked, this, [this](int, int row) { grid1Click(row); });
    connect(Command1, &QPushButton::clicked, this, [this] { changeColumnWidth(0.5); });
    connect(Command2, &QPushButton::clicked, this, [this] { changeColumnWidth(-0.5); });
    connect(Command6, &QPushButton::clicked, this, [this] { changeGridWidth(10); });
    connect(Command5, &QPushButton::clicked, this, [this] { changeGridWidth(-10); });
    connect(Command3, &QPushButton::clicked, this, [this] { save(); });

    // Load. A model of more rows than the grid's 16 is shown whole, so that Save keeps it whole.
    const QList<QStringList> rows = LoadColumnModelRows(ctx.db());
    // Rows past the loaded ones stay blank, but Save still collects them.
    Grid1->setMaxRows(std::max(kRows, static_cast<int>(rows.size())));
    for (int r = 0; r < rows.size(); ++r) Grid1->setRowTexts(r + 1, rows[r]);
    // With the main window open, its live Grid1 pixel width is shown in twips, so 600 pixels shows
    // as 9000. Otherwise the stored width is shown if there is one, and the box is left empty if
    // not.
    if (MainWindow* main = OpenMainWindow())
        Text4->setText(QString::number(main->Grid1->width() * kTwipsPerPixel));
    else if (const auto stored = StoredGridWidth(ctx.db()))
        Text4->setText(QString::number(*stored));
}

void CustomizeViewWindow::grid1Click(int row) {
    // The head row and rows without an index name no column.
    if (row < 1 || Grid1->text(1, row).trimmed().isEmpty()) return;
    Text1->setText(Grid1->text(1, row));
    Text3->setText(Grid1->text(2, row));
    // The main window's column is the index plus one, so index 3 names column 4.
    const int col = static_cast<int>(std::lround(LeadingNumber(Text1->text()) + 1));
    // A width that neither the open main window nor the store provides shows as 0.
    double width = 0;
    if (MainWindow* main = OpenMainWindow())
        width = main->Grid1->columnWidthChars(col);
    else if (const auto stored = StoredColumnWidth(ctx().db(), Text3->text()))
        width = *stored;
    Text2->setText(QString::number(width));
    // The width buttons are enabled only from here, once a row with an index has been chosen.
    Command1->setEnabled(true);
    Command2->setEnabled(true);
}

void CustomizeViewWindow::changeColumnWidth(double step) {
    // The width moves in steps of half a character and never goes below zero. A width of 10
    // becomes 10.5 or 9.5, and 0.3 less 0.5 gives 0.
    const double width = std::max(0.0, LeadingNumber(Text2->text()) + step);
    Text2->setText(QString::number(width));
    const int col = static_cast<int>(std::lround(LeadingNumber(Text1->text()) + 1));
    if (MainWindow* main = OpenMainWindow()) {
        // The same width is set on both Grid1 and Grid4 of the main window.
        main->Grid1->setColumnWidthChars(col, width);
        main->Grid4->setColumnWidthChars(col, width);
    }
    // The width is stored under the column name in Text3, whether or not a main window is open.
    StoreColumnWidth(ctx().db(), Text3->text(), width);
}

void CustomizeViewWindow::changeGridWidth(int step) {
    // The grid width is kept in whole twips, stepped by 10 and clamped at 0. A fractional value in
    // the box is truncated first.
    const int twips = std::max(0, static_cast<int>(LeadingNumber(Text4->text())) + step);
    Text4->setText(QString::number(twips));
    if (MainWindow* main = OpenMainWindow())
        for (QWidget* control :
             std::initializer_list<QWidget*>{main->Grid1, main->Grid4, main->SSTab1})
            control->setFixedWidth(twips / kTwipsPerPixel);
    StoreGridWidth(ctx().db(), twips);
}

void CustomizeViewWindow::save() {
    QList<QStringList> rows;
    // Every row up to maxRows is collected, blank ones included, with four cells each in grid
    // column order.
    for (int r = 1; r <= Grid1->maxRows(); ++r) {
        QStringList row;
        for (int c = 1; c <= 4; ++c) row << Grid1->text(c, r);
        rows << row;
    }
    try {
        SaveColumnModel(ctx().db(), rows);
    } catch (const DbError& e) {
        ShowError(ctx().ui(), e);
        return;
    }
    ctx().ui().message(QStringLiteral("Settings Saved Successfully"), QStringLiteral("Message"),
                       Icon::Information);
}

}  // namespace tv
