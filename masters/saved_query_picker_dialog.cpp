#include "saved_query_picker_dialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app_context.h"
#include "grid.h"

namespace tv {

namespace {
const char* const kName = "queryhelp.v_name";
const char* const kQuery = "queryhelp.v_query";
// The most of a query's text the list shows: a cell is laid out whole at every paint, so a saved
// query of a megabyte would hold the window for seconds each time; the pick takes the whole text.
constexpr qsizetype kShownQueryChars = 200;

QString shownQuery(const QString& query) {
    return query.size() <= kShownQueryChars ? query
                                            : query.left(kShownQueryChars) + QChar(0x2026);
}
}  // namespace

SavedQueryPickerDialog::SavedQueryPickerDialog(AppContext& ctx, QWidget* parent)
    : ReportWindow(ctx, QStringLiteral("queryhelp"), QStringLiteral("Query Help"), parent) {
    auto* label1 = new QLabel(QStringLiteral("Query Name"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    DataGrid1 = new Grid(this);
    DataGrid1->setObjectName(QStringLiteral("DataGrid1"));
    DataGrid1->setMaxCols(2);
    DataGrid1->setMaxRows(0);
    DataGrid1->setHeaderText(1, QStringLiteral("NAME"));
    DataGrid1->setHeaderText(2, QStringLiteral("QUERY"));
    DataGrid1->setColumnWidthChars(1, 8);
    DataGrid1->setColumnWidthChars(2, 42);
    DataGrid1->installEventFilter(this);
    Command1 = new QPushButton(QStringLiteral("Close"), this);
    Command1->setObjectName(QStringLiteral("Command1"));

    auto* filter = new QHBoxLayout;
    filter->addWidget(label1);
    filter->addWidget(Text1, 1);
    filter->addWidget(Command1);
    auto* all = new QVBoxLayout(this);
    all->addLayout(filter);
    all->addWidget(DataGrid1, 1);
    resize(560, 360);

    setKeyFilter(Text1, KeyFilter::UpperCase | KeyFilter::EnterAsTab);
    setExitButton(Command1, EscPresses::Yes);
    connect(Text1, &QLineEdit::textChanged, this, [this](const QString& text) { list(text); });
    connect(DataGrid1, &Grid::cellClicked, this, [this](int, int row) {
        if (row > 0) pick(row);
    });
    list(std::nullopt);
}

QVariant SavedQueryPickerDialog::v_name() {
    return qApp->property(kName);
}

QString SavedQueryPickerDialog::v_query() {
    return qApp->property(kQuery).toString();
}

void SavedQueryPickerDialog::list(const std::optional<QString>& prefix) {
    // A refused query is shown; the dialog stays open with its last list.
    RunGuarded(ctx().ui(), [&] {
        QList<SavedQuery> rows = SavedQueries(ctx().db(), prefix);
        rows_ = std::move(rows);
        DataGrid1->beginUpdate();
        DataGrid1->setMaxRows(0);
        DataGrid1->setMaxRows(rows_.size());
        for (int r = 0; r < rows_.size(); ++r)
            DataGrid1->setRowTexts(r + 1, {rows_[r].name.toString(), shownQuery(rows_[r].query)});
        DataGrid1->endUpdate();
    });
}

void SavedQueryPickerDialog::pick(int row) {
    if (row < 1 || row > rows_.size()) return;
    const SavedQuery& picked = rows_[row - 1];
    qApp->setProperty(kName, picked.name.isNull() ? QVariant(QString()) : picked.name);
    qApp->setProperty(kQuery, picked.query);
    unload();
}

bool SavedQueryPickerDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DataGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The current row, or the first when the operator chose none.
            const int row = DataGrid1->activeRow();
            pick(row > 0 ? row : 1);
            return true;
        }
    }
    return ReportWindow::eventFilter(watched, event);
}

}  // namespace tv
