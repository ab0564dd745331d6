/*
 * Lays out the SMSLOG window's two filter boxes, its buttons and a six-column grid, and on Show
 * fills the grid from the query of the boxes. The boxes are read only when Show is pressed, after
 * the date box has been checked, so the grid keeps the rows of the last Show until the next one.
 */
#include "sms_log_window.h"

#include <QDate>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app_context.h"
#include "date_box.h"
#include "grid.h"
#include "sms_log.h"

namespace tv {

SmsLogWindow::SmsLogWindow(AppContext& ctx, QWidget* parent)
    : ReportWindow(ctx, QStringLiteral("SMSLOG"), QStringLiteral("SMSLOG"), parent) {
    // The widgets must exist before the exit button, key filter, date box and click handler below
    // are attached to them.
    build();
    setExitButton(Command4, EscPresses::Yes);
    setKeyFilter(Text1, KeyFilter::UpperCase);
    addDateBox(Text2, DateBox::Validated);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    // The Qt pattern dd-MM-yyyy (MM being the month) gives the text that the query's to_date
    // 'dd-mm-yyyy' reads, so the window opens filtered to today.
    Text2->setText(QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy")));
}

void SmsLogWindow::build() {
    setFont(QFont(QStringLiteral("Verdana"), 9));
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text2 = new QLineEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    Command1 = new QPushButton(QStringLiteral("Show(F8)"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command4 = new QPushButton(QStringLiteral("Exit (Esc)"), this);
    Command4->setObjectName(QStringLiteral("Command4"));
    Grid1 = new Grid(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->setMaxCols(6);
    const char* heads[] = {"Code", "Symbol", "Mob.", "MSG", "MTime", "TrdDate"};
    const double widths[] = {10, 10, 12, 60, 20, 11};
    // The grid's columns count from 1, so column c takes heading and width c - 1, in the order
    // SmsLogRows gives its fields.
    for (int c = 1; c <= 6; ++c) {
        Grid1->setHeaderText(c, QLatin1String(heads[c - 1]));
        Grid1->setColumnWidthChars(c, widths[c - 1]);
    }
    Grid1->setHeaderRowHeight(25);

    auto* filters = new QHBoxLayout;
    auto* code = new QLabel(QStringLiteral("Client Code"), this);
    code->setObjectName(QStringLiteral("Label1"));
    auto* date = new QLabel(QStringLiteral("Tr. Date"), this);
    date->setObjectName(QStringLiteral("Label2"));
    filters->addWidget(code);
    filters->addWidget(Text1);
    filters->addWidget(date);
    filters->addWidget(Text2);
    filters->addWidget(Command1);
    filters->addWidget(Command4);
    filters->addStretch(1);
    auto* all = new QVBoxLayout(this);
    all->addLayout(filters);
    all->addWidget(Grid1, 1);
    resize(1000, 500);
}

Statement SmsLogWindow::GetQuery() const {
    return tv::GetQuery(Text1->text(), Text2->text());
}

void SmsLogWindow::Command1_Click() {
    // A date typed and not yet left is checked here, so that no wrong date filters silently.
    if (!ValidateDateBox(*Text2, ctx().ui())) return;
    lastQuery_ = GetQuery();
    const QList<QStringList> rows = SmsLogRows(ctx().db(), lastQuery_);
    Grid1->fillRows(rows, 10);
    // The rows are sorted only after all of them are filled, and the grid is then repainted.
    Grid_sort(*Grid1);
    Grid1->viewport()->update();
}

}  // namespace tv
