#include "terminal_list_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app_context.h"
#include "excel_export.h"
#include "grid.h"
#include "terminal_id_map.h"

namespace tv {

TerminalListDialog::TerminalListDialog(AppContext& ctx, QWidget* parent)
    : ReportWindow(ctx, QStringLiteral("useridhelp"), QStringLiteral("Branch UserId List"),
                   parent) {
    auto* label1 = new QLabel(QStringLiteral("UserID"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    auto* label2 = new QLabel(QStringLiteral("Pro Client"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    Text2 = new QLineEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    Command1 = new QPushButton(QStringLiteral("Show"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Picture1 = new QToolButton(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setText(QStringLiteral("XLS"));
    Picture1->setToolTip(QStringLiteral("Export to Excel"));
    Picture1->setAutoRaise(true);
    Grid1 = new Grid(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->setMaxCols(6);
    Grid1->setMaxRows(0);

    auto* filters = new QHBoxLayout;
    filters->addWidget(label1);
    filters->addWidget(Text1);
    filters->addWidget(label2);
    filters->addWidget(Text2);
    filters->addWidget(Command1);
    filters->addStretch(1);
    filters->addWidget(Picture1);
    auto* all = new QVBoxLayout(this);
    all->addLayout(filters);
    all->addWidget(Grid1, 1);
    resize(720, 460);

    connect(Command1, &QPushButton::clicked, this, [this] { showlist(); });
    connect(Picture1, &QToolButton::clicked, this, [this] { exportList(); });
}

void TerminalListDialog::showEvent(QShowEvent* event) {
    ReportWindow::showEvent(event);
    // The opener hands the exchange and kind over before showing; the list follows at once.
    if (!listed_) {
        listed_ = true;
        showlist();
    }
}

void TerminalListDialog::showlist() {
    const QList<QStringList> rows =
        TerminalHelpList(ctx().db(), v_ex, v_type, Text1->text(), Text2->text());
    Grid1->beginUpdate();
    Grid1->setMaxRows(0);
    const char* heads[] = {"UserID", "A/C Code", "Type", "ProClient", "IDName", "CTCL ID"};
    for (int c = 1; c <= 6; ++c) Grid1->setHeaderText(c, QLatin1String(heads[c - 1]));
    Grid1->setMaxCols(6);
    Grid1->setMaxRows(rows.size());
    for (int r = 0; r < rows.size(); ++r) Grid1->setRowTexts(r + 1, rows[r]);
    Grid1->endUpdate();
}

void TerminalListDialog::exportList() {
    const QString file = ctx().ui().saveFileName(QString(), QString());
    if (file.isEmpty()) return;
    const bool written =
        ExportGridToExcel(*Grid1, file + QStringLiteral(".xlsx"), QStringLiteral("Data"));
    ctx().ui().message(written ? QStringLiteral("File Exported Successfully.")
                               : QStringLiteral("Error On File Export."));
}

}  // namespace tv
