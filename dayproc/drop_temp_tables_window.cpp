/*
 * Builds the droptemptable window over a DropTempTables tool it does not own, and forwards the
 * window's buttons to that tool. Checking an exchange option sets the tool's table prefix from the
 * option's caption. Show lists the tables for the typed year into the grid and keeps them in
 * listed_. Proceed hands exactly that kept list to the tool. Exit only marks the tool as not
 * connected, so the connection and prefix stay with the tool while the list goes with the window.
 */
#include "drop_temp_tables_window.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app_context.h"
#include "drop_temp_tables.h"
#include "grid.h"

namespace tv {

DropTempTablesWindow::DropTempTablesWindow(AppContext& ctx, DropTempTables& tool, QWidget* parent)
    : ReportWindow(ctx, QStringLiteral("droptemptable"), QStringLiteral("Drop Temporary Tables"),
                   parent),
      tool_(tool) {
    // Sets the Qt object name and hands the widget back with its own type, so each widget is
    // created and named in one expression.
    auto named = [](auto* widget, const char* name) {
        widget->setObjectName(QLatin1String(name));
        return widget;
    };
    auto* label2 = named(new QLabel(QStringLiteral("Database Name"), this), "Label2");
    // The box shows kDataSourceName and is disabled, so the operator cannot type another name.
    Text1 = named(new QLineEdit(kDataSourceName, this), "Text1");
    Text1->setEnabled(false);
    Command4 = named(new QPushButton(QStringLiteral("Connect"), this), "Command4");

    auto* frame2 = named(new QGroupBox(QStringLiteral("Select"), this), "Frame2");
    Option4 = named(new QRadioButton(QStringLiteral("1"), frame2), "Option4");
    Option4->setChecked(true);
    auto* accountRow = new QHBoxLayout(frame2);
    accountRow->addWidget(Option4);

    auto* frame1 = named(new QGroupBox(QStringLiteral("Exchange"), this), "Frame1");
    Option1 = named(new QRadioButton(QStringLiteral("MCX"), frame1), "Option1");
    Option2 = named(new QRadioButton(QStringLiteral("NSE"), frame1), "Option2");
    Option3 = named(new QRadioButton(QStringLiteral("USE"), frame1), "Option3");
    Option7 = named(new QRadioButton(QStringLiteral("BSE"), frame1), "Option7");
    auto* exchangeRow = new QHBoxLayout(frame1);
    // Only a check acts: unchecking fires toggled(false), which is ignored, so the prefix follows
    // the checked option. For example, checking NSE sets DropTablePrefix("NSE"). No option starts
    // checked, so until one is chosen the tool keeps whatever prefix it already had.
    for (QRadioButton* option : {Option1, Option2, Option3, Option7}) {
        exchangeRow->addWidget(option);
        connect(option, &QRadioButton::toggled, this, [this, option](bool on) {
            if (on) tool_.setTablePrefix(DropTablePrefix(option->text()));
        });
    }

    auto* label1 = named(new QLabel(QStringLiteral("Year"), this), "Label1");
    Text2 = named(new QLineEdit(this), "Text2");
    Command1 = named(new QPushButton(QStringLiteral("Show"), this), "Command1");
    Command3 = named(new QPushButton(QStringLiteral("Proceed"), this), "Command3");
    Command2 = named(new QPushButton(QStringLiteral("Exit"), this), "Command2");
    // One column and no rows until a Show fills it. Rows count from 1, as the Show loop uses them.
    fp = named(new Grid(this), "fp");
    fp->setMaxCols(1);
    fp->setMaxRows(0);
    fp->setHeaderText(1, QStringLiteral("Table Name"));
    fp->setColumnWidthChars(1, 40);

    auto* top = new QGridLayout;
    top->addWidget(label2, 0, 0);
    top->addWidget(Text1, 0, 1);
    top->addWidget(Command4, 0, 2);
    top->addWidget(frame2, 1, 0);
    top->addWidget(frame1, 1, 1, 1, 2);
    top->addWidget(label1, 2, 0);
    top->addWidget(Text2, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Command1);
    buttons->addWidget(Command3);
    buttons->addWidget(Command2);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(buttons);
    all->addWidget(fp, 1);
    resize(460, 380);

    setKeyFilter(Text2, KeyFilter::UpperCase);
    connect(Command4, &QPushButton::clicked, this,
            [this] { tool_.Connect(this->ctx().settings(), this->ctx().ui()); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    // Proceed gets listed_, the names kept by the last Show, not the statements shown in the grid.
    connect(Command3, &QPushButton::clicked, this,
            [this] { tool_.Proceed(this->ctx().ui(), listed_); });
    // Exit counts as disconnecting; the close box does not.
    connect(Command2, &QPushButton::clicked, this, [this] { tool_.Exit(); });
    setExitButton(Command2, EscPresses::Yes);
    // F8 and F9 press Show and Proceed.
    bindKey(Qt::Key_F8, Command1);
    bindKey(Qt::Key_F9, Command3);
}

// True when any of the four exchange options is checked; Option4 is not counted. A fresh window
// answers false until an exchange is picked.
bool DropTempTablesWindow::exchangeChosen() const {
    for (const QRadioButton* option : {Option1, Option2, Option3, Option7})
        if (option->isChecked()) return true;
    return false;
}

void DropTempTablesWindow::Command1_Click() {
    Interaction& ui = ctx().ui();
    RunGuarded(ui, [&] {
        DropTempTables::Listing listing;
        try {
            listing = tool_.Show(ui, exchangeChosen(), Text2->text());
        } catch (...) {
            // Nothing stale stays to be dropped after a listing that failed.
            listed_.clear();
            // Both the kept list and the grid are emptied before the error goes on to RunGuarded.
            fp->setMaxRows(0);
            throw;
        }
        // A refusal has already been told by Show, and it leaves listed_ and the grid as they
        // were. A Proceed after a refused Show therefore still gets the tables of the last
        // successful Show.
        if (listing.refused) {
            using R = DropTempTables::ShowRefusal;
            if (*listing.refused == R::YearMissing || *listing.refused == R::YearInvalid)
                Text2->setFocus();
            return;
        }
        listed_ = listing.tables;
        fp->beginUpdate();
        // Grid row r shows the statement for listed_[r - 1]. An empty listing leaves zero rows and
        // an empty listed_.
        fp->setMaxRows(static_cast<int>(listed_.size()));
        for (int row = 1; row <= listed_.size(); ++row)
            fp->setText(1, row, DropTempTables::DropStatement(listed_[row - 1]));
        fp->endUpdate();
    });
}

}  // namespace tv
