#include "margin_detail_popup_window.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app_context.h"
#include "grid.h"
#include "margin_detail_popup.h"

namespace tv {

namespace {

// The client chosen in the main window: the text of its Text4.
QString mainWindowClient() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() != QLatin1String("Main")) continue;
        if (auto* box = w->findChild<QLineEdit*>(QStringLiteral("Text4"))) return box->text();
    }
    return {};
}

}  // namespace

MarginDetailPopupWindow::MarginDetailPopupWindow(AppContext& ctx, QWidget* parent)
    : ReportWindow(ctx, QStringLiteral("Add_Mar"), QStringLiteral("Add Margin Details"), parent) {
    fp = new Grid(this);
    fp->setObjectName(QStringLiteral("fp"));
    fp->setMaxCols(8);
    const char* heads[] = {"Code",
                           "Add Margin Long",
                           "Add Margin Short",
                           "Cash Margin Long",
                           "Cash Margin Short",
                           "Delv  Margin",
                           "Tender Margin",
                           "Expiry Date"};
    const double widths[] = {10, 14, 14, 14, 14, 12, 12, 11};
    for (int c = 1; c <= 8; ++c) {
        fp->setHeaderText(c, QLatin1String(heads[c - 1]));
        fp->setColumnWidthChars(c, widths[c - 1]);
    }
    Command1 = new QPushButton(QStringLiteral("Exit"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    auto* all = new QVBoxLayout(this);
    all->addWidget(fp, 1);
    all->addWidget(Command1, 0, Qt::AlignRight);
    resize(820, 260);

    setExitButton(Command1, EscPresses::No);
    // Esc closes the popup whichever control has the focus.
    setEscUnloads();

    const Session& s = ctx.session();
    const QList<QStringList> rows = MarginDetailRows(ctx.db(), s.exch, s.sym, mainWindowClient());
    fp->setMaxRows(rows.size());
    for (int i = 0; i < rows.size(); ++i) fp->setRowTexts(i + 1, rows[i]);
}

}  // namespace tv
