#pragma once

// The spreadsheet grid every window uses. Columns and rows count from 1 and row 0 is the row of
// column heads, so code reads like the operator's view of the grid: cell (col, row).
//
// Each column has a cell type (text, or number with a fixed count of decimals, for all rows or
// a range of them), a width in characters (0 hides the column but keeps its number), and may be
// a button column or an editable one. The model's display text is exactly what the operator
// sees, so anything reading the grid through its model (the headless driver, export, printing)
// reads the same figures.
//
// Writing a cell past the last row or column extends the grid. A visible column too narrow for
// a text it holds widens to fit it when the grid is filled (its head may stay short); emptying
// the grid gives the columns back their set widths.

#include <QColor>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QTableView>
#include <array>

namespace tv {

class GridModel;

enum class CellType { Text, Number };

class Grid : public QTableView {
    Q_OBJECT

  public:
    explicit Grid(QWidget* parent = nullptr);
    ~Grid() override;

    // Data columns and data rows; shrinking drops what lies beyond, growing adds empty cells.
    void setMaxCols(int cols);
    int maxCols() const;
    void setMaxRows(int rows);
    int maxRows() const;

    void setHeaderText(int col, const QString& text);
    QString headerText(int col) const;

    // Row 0 is the header row. A Number cell shows a number text with its decimals and any
    // other text as it stands; a button cell shows its caption.
    void setText(int col, int row, const QString& text);
    QString text(int col, int row) const;
    void setNumber(int col, int row, double value);
    // Columns 1.. of one row in one go.
    void setRowTexts(int row, const QStringList& texts);
    void clearRow(int row);

    // The number at the start of the cell's text as shown; 0 when there is none.
    double value(int col, int row) const;
    // Leading blanks are skipped, then an optional sign, digits with one decimal point and an
    // optional exponent are read: "12abc" -> 12, "  -3.5x" -> -3.5, "abc" -> 0.
    static double leadingNumber(const QString& text);

    // Types apply to row positions, later settings over earlier ones; toRow -1 reaches the last
    // row and rows added later. Cells already written are shown again in the new type.
    void setColumnType(int col, CellType type, int decimals = 0, int fromRow = 1, int toRow = -1);
    CellType cellType(int col, int row) const;
    int cellDecimals(int col, int row) const;

    // Colours and bold type of cells; they stay with the cell when its text changes or rows are
    // sorted, and a refill starts from plain cells. An invalid colour gives the grid's own back.
    // The row forms set every column of the row.
    void setCellColors(int col, int row, const QColor& back, const QColor& fore = {});
    void setRowColors(int row, const QColor& back, const QColor& fore = {});
    void setCellBold(int col, int row, bool bold);
    void setRowBold(int row, bool bold);
    // The colours and type as shown (the grid's own where the cell has none).
    QColor cellBackColor(int col, int row) const;
    QColor cellForeColor(int col, int row) const;
    bool cellBold(int col, int row) const;

    // Widths in characters of the grid's font; 0 hides the column (it keeps its number).
    void setColumnWidthChars(int col, double chars);
    double columnWidthChars(int col) const;

    // Header row height in pixels; 0 hides the header row, -1 gives back the default.
    void setHeaderRowHeight(int height);
    int headerRowHeight() const;

    // Every cell of the column is a button with this caption; a press emits buttonClicked.
    void setButtonColumn(int col, const QString& caption);
    bool isButtonColumn(int col) const;

    // Cells of an editable column open an editor on typing or a double click; Number cells
    // accept numbers only, within the column's 7 integer digits and its decimals.
    void setColumnEditable(int col, bool editable);
    bool isColumnEditable(int col) const;

    // With user sort on, a click on a column head sorts the rows by that column, ascending first
    // and reversed by a second click on the same head. Rows move whole; empty rows stay last.
    void setUserSort(bool on);
    bool userSort() const;
    void sortRows(int col, Qt::SortOrder order);

    // Removes every data row; columns, heads, widths and types stay.
    void clearRows();
    // The usual refill: the grid keeps initialRows rows when fewer records come, and ends with
    // one empty row below the data otherwise.
    void fillRows(const QList<QStringList>& rows, int initialRows);

    // Many cell writes between these make one repaint at the end; calls may nest.
    void beginUpdate();
    void endUpdate();

    // The current cell, 1-based; 0 when there is none.
    int activeRow() const;
    int activeCol() const;
    void setActiveCell(int col, int row);

    // Makes the cell the current one and opens its editor when its column is editable.
    void editCell(int col, int row);
    // Ends an open edit, keeping what was typed (a save reads the typed text, not the old one).
    void finishEdit();
    // With this on, the arrow keys in an open editor end the edit, keeping the text, and move
    // the current cell as they do outside an edit.
    void setArrowKeysLeaveEditor(bool on);

    // What an operator's click or typing does, for code that acts for the operator. enterText
    // refuses (false, nothing changes) a text the cell's editor would not accept.
    void clickCell(int col, int row);
    bool enterText(int col, int row, const QString& text);

    // What the grid shows, visible columns only: for printing, export and checks. headers is
    // empty when the header row is hidden; columns are the grid's column numbers.
    struct Snapshot {
        QList<int> columns;
        QList<double> widths;  // characters
        QList<bool> numeric;   // right-aligned columns (Number cells in row 1)
        QStringList headers;
        QList<QStringList> rows;
    };
    Snapshot snapshot() const;

  signals:
    // Row 0 for a click on a column head.
    void cellClicked(int col, int row);
    void cellEdited(int col, int row);
    // The current cell moved (by key, click or code); from is 0, 0 when there was none.
    void activeCellChanged(int col, int row, int fromCol, int fromRow);
    void buttonClicked(int col, int row);
    // The operator dragged a column's width.
    void columnWidthChanged(int col);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    // An editor is committed and closed only while it is the one the grid has open: Enter in an
    // editor commits it later, from the event loop, when a move or a save may already have
    // closed it and opened the next.
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

  private:
    bool isOpenEditor(const QWidget* editor) const;
    void onClicked(const QModelIndex& index);
    void onHeaderClicked(int section);
    void onSectionResized(int section, int oldSize, int newSize);
    void applyColumnWidth(int col);
    void applyAllWidths();
    int charsToPixels(double chars) const;
    double pixelsToChars(int pixels) const;
    void noteShown(int col, const QString& text);
    int textPixels(const QString& text) const;
    void applyFit();
    void resetFit();

    GridModel* model_;
    QPersistentModelIndex editorIndex_;  // the cell of the editor made last
    QList<double> widthChars_;  // per column; < 0: the default width
    int headerHeight_ = -1;
    bool userSort_ = false;
    int sortCol_ = 0;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    bool settingWidth_ = false;
    bool arrowsLeaveEditor_ = false;
    QList<int> fitPixels_;  // per column: what its widest text needs; 0 none
    bool fitPending_ = false;
    mutable QHash<char16_t, int> charPixels_;
    mutable std::array<int, 128> asciiPixels_;  // the same for ASCII; -1: not measured yet
};

}  // namespace tv
