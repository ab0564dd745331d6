// The client drill-down under the client summary: a client's positions and symbol margins, the
// search box for a client's row, and the totals grids following the widths above them.

#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

#include "app_context.h"
#include "client_drilldown.h"
#include "grid.h"
#include "main_window.h"

namespace tv {

namespace {

// The detail grids keep five rows when fewer records come.
constexpr int kDetailRows = 5;

// Refills `grid` with rows of texts, numbers and empty cells.
void fillGrid(Grid* grid, const QList<QVariantList>& rows, int initialRows) {
    grid->beginUpdate();
    grid->fillRows(QList<QStringList>(rows.size()), initialRows);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            const QVariant& v = rows[r][c];
            if (v.isNull()) continue;
            if (v.typeId() == QMetaType::QString)
                grid->setText(c + 1, r + 1, v.toString());
            else
                grid->setNumber(c + 1, r + 1, v.toDouble());
        }
    grid->endUpdate();
}

// The search box: letters are typed as capitals; Enter looks the code up in the client grid.
class ClientSearchKeys : public QObject {
  public:
    ClientSearchKeys(MainWindow* window, QLineEdit* box) : QObject(box), window_(window) {
        box->installEventFilter(this);
    }

    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            const QString code = static_cast<QLineEdit*>(target)->text().trimmed();
            if (!code.isEmpty()) window_->FindClientRow(code);
            return true;
        }
        const QString upper = key->text().toUpper();
        if (!key->text().isEmpty() && upper != key->text()) {
            QKeyEvent typed(QEvent::KeyPress, key->key(), key->modifiers(), upper,
                            key->isAutoRepeat(), static_cast<ushort>(key->count()));
            QCoreApplication::sendEvent(target, &typed);
            return true;
        }
        return false;
    }

  private:
    MainWindow* window_;
};

// Column 1 of the client grid is the clickable one: the pointer says so over it.
class ClientCodePointer : public QObject {
  public:
    explicit ClientCodePointer(Grid* grid) : QObject(grid), grid_(grid) {
        grid->viewport()->setMouseTracking(true);
        grid->viewport()->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::MouseMove) return false;
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        if (grid_->indexAt(at).column() == 0)
            grid_->viewport()->setCursor(Qt::PointingHandCursor);
        else
            grid_->viewport()->unsetCursor();
        return false;
    }

  private:
    Grid* grid_;
};

// A totals grid takes every column width of the grid above it.
void followWidths(Grid* above, Grid* totals) {
    QObject::connect(above, &Grid::columnWidthChanged, totals, [above, totals] {
        for (int c = 1; c <= std::min(above->maxCols(), totals->maxCols()); ++c)
            totals->setColumnWidthChars(c, above->columnWidthChars(c));
    });
}

}  // namespace

void MainWindow::connectDrillDown() {
    connect(Grid1, &Grid::cellClicked, this,
            [this](int col, int row) { RunGuarded(ctx_.ui(), [&] { Grid1_Click(col, row); }); });
    new ClientSearchKeys(this, Text2);
    new ClientCodePointer(Grid1);
    followWidths(Grid1, Grid4);
    followWidths(Grid2, Grid5);
    followWidths(Grid3, Grid6);
}

void MainWindow::Grid1_Click(int Col, int Row) {
    if (Col == 1 && Row >= 1) {
        const QString code = Grid1->text(1, Row);
        Label1->setText(QStringLiteral("Position : "));
        Label4->setText(QStringLiteral("Margin Status : "));
        Text3->setText(code);
        Text4->setText(code);
        Database& db = ctx_.db();
        Grid2->setColumnType(10, CellType::Number, 4);
        Grid2->setColumnType(11, CellType::Number, 2);
        fillGrid(Grid2, DrillDownPositions(db, code, Check9->isChecked()), kDetailRows);
        fillGrid(Grid3, DrillDownMargins(db, code), kDetailRows);
    }
    ShowGridTotal_1();
    ShowGridTotal_2();
}

void MainWindow::FindClientRow(const QString& code) {
    // Every match is visited, so the last one stays active.
    for (int r = 1; r <= Grid1->maxRows(); ++r) {
        if (Grid1->text(1, r) != code) continue;
        Grid1->setActiveCell(1, r);
        Grid1->setFocus();
    }
}

}  // namespace tv
