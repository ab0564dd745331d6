#include "grid.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numeric>
#include <optional>

#include "figure_text.h"
#include "oracle_values.h"

namespace tv {

namespace {

constexpr double kDefaultWidthChars = 9.0;
constexpr int kCellPadding = 6;  // pixels beside the characters of a column's width
// Typed numbers are held to the grids' number range, -9,999,999.99 to 9,999,999.99.
constexpr int kIntegerDigits = 7;

bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The value of s[from, to) when it is a sign, digits and at most one point, with no more than
// 15 significant digits and 22 decimals: the digits as a whole number and the power of ten are
// both exact, so one division rounds as the full text reading does. A fill reads every cell, and
// most figures are of this form.
std::optional<double> plainDecimal(const QString& s, qsizetype from, qsizetype to) {
    static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const QChar* p = s.constData();
    qsizetype i = from;
    bool negative = false;
    if (i < to && (p[i] == QLatin1Char('+') || p[i] == QLatin1Char('-'))) {
        negative = p[i] == QLatin1Char('-');
        ++i;
    }
    std::uint64_t digits = 0;
    int significant = 0;
    int decimals = 0;
    bool point = false;
    for (; i < to; ++i) {
        const char16_t c = p[i].unicode();
        if (c == u'.') {
            if (point) return std::nullopt;
            point = true;
            continue;
        }
        if (c < u'0' || c > u'9') return std::nullopt;
        if (point) ++decimals;
        if (digits == 0 && c == u'0') continue;
        if (++significant > 15) return std::nullopt;
        digits = digits * 10 + (c - u'0');
    }
    if (decimals > 22) return std::nullopt;
    const double v = static_cast<double>(digits) / kPow10[decimals];
    return negative ? -v : v;
}

// Reads a number starting at pos: sign, digits with one decimal point, exponent. Returns the
// count of characters read, 0 when no number starts there.
qsizetype scanNumber(const QString& s, qsizetype pos, double* value) {
    const qsizetype n = s.size();
    qsizetype i = pos;
    if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) ++i;
    int digits = 0;
    while (i < n && isAsciiDigit(s[i])) ++i, ++digits;
    if (i < n && s[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && isAsciiDigit(s[i])) ++i, ++digits;
    }
    if (digits == 0) return 0;
    if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        if (j < n && (s[j] == QLatin1Char('+') || s[j] == QLatin1Char('-'))) ++j;
        const qsizetype firstExpDigit = j;
        while (j < n && isAsciiDigit(s[j])) ++j;
        if (j > firstExpDigit) i = j;
    }
    if (const auto v = plainDecimal(s, pos, i)) {
        *value = *v;
        return i - pos;
    }
    bool ok = false;
    const double v = s.mid(pos, i - pos).toDouble(&ok);
    *value = ok ? v : 0.0;
    return i - pos;
}

// A text that is a number and nothing else, blanks around allowed.
std::optional<double> wholeNumber(const QString& text) {
    const QString t = text.trimmed();
    double v = 0.0;
    if (t.isEmpty() || scanNumber(t, 0, &v) != t.size()) return std::nullopt;
    return v;
}

// Not known: the number is read from the cell's text when asked for.
constexpr double kUnread = std::numeric_limits<double>::quiet_NaN();

// `written` is the cell's text: when it already reads as the result, the cell keeps it rather
// than a copy (a refill writes tens of thousands of whole figures). `reads` is set to the
// number the result reads as where that is plain without reading it (a whole number's digits).
QString fixedNumber(double value, int decimals, const QString& written = {},
                    double* reads = nullptr) {
    double r = OraRound(value, decimals);
    if (r == 0.0) r = 0.0;  // no "-0.00"
    if (decimals == 0 && std::fabs(r) < 1e15) {
        // A whole number within 15 digits: its digits are the text.
        char buf[24];
        const char* end = std::to_chars(buf, buf + sizeof buf, static_cast<std::int64_t>(r)).ptr;
        const QLatin1String text(buf, end - buf);
        if (reads) *reads = r;
        return written == text ? written : QString(text);
    }
    return QString::number(r, 'f', decimals);
}

QRegularExpression typedNumberPattern(int decimals) {
    QString pattern = QStringLiteral("[+-]?\\d{0,%1}").arg(kIntegerDigits);
    if (decimals > 0) pattern += QStringLiteral("(\\.\\d{0,%1})?").arg(decimals);
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern));
}

struct TypeRange {
    int from;
    int to;  // -1: open-ended
    CellType type;
    int decimals;
};

struct ColumnInfo {
    QString header;
    QList<TypeRange> types;
    bool button = false;
    QString caption;
    bool editable = false;
};

struct Cell {
    QString raw;    // as written
    QString shown;  // as the cell's type shows it
    double number = kUnread;  // what shown reads as, where known without reading it
    QColor back;    // invalid: the grid's own
    QColor fore;
    bool bold = false;
};

}  // namespace

// Cells by row position; row and column indexes here are the model's, from 0.
class GridModel : public QAbstractTableModel {
  public:
    using QAbstractTableModel::QAbstractTableModel;

    std::function<void(int, int)> onEdited;  // an editor's change, 0-based
    std::function<QFont()> font_;            // the view's font, for bold cells
    std::function<void(int, const QString&)> onShown;  // a cell's new text, 0-based column
    std::function<void()> onEmptied;                   // the last row went

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(cols_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        const int c = index.column();
        switch (role) {
            case Qt::DisplayRole:
            case Qt::EditRole:
                return rows_[index.row()][c].shown;
            case Qt::BackgroundRole: {
                const QColor& back = rows_[index.row()][c].back;
                return back.isValid() ? QVariant(back) : QVariant();
            }
            case Qt::ForegroundRole: {
                const QColor& fore = rows_[index.row()][c].fore;
                return fore.isValid() ? QVariant(fore) : QVariant();
            }
            case Qt::FontRole: {
                if (!rows_[index.row()][c].bold || !font_) return {};
                QFont f = font_();
                f.setBold(true);
                return f;
            }
            case Qt::TextAlignmentRole: {
                if (cols_[c].button) return int(Qt::AlignCenter);
                const bool number = typeAt(c, index.row() + 1).type == CellType::Number;
                return int((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
            }
            default:
                return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || section < 0 || section >= cols_.size()) return {};
        if (role == Qt::DisplayRole) return cols_[section].header;
        if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (!index.isValid()) return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        const ColumnInfo& info = cols_[index.column()];
        if (info.editable && !info.button) f |= Qt::ItemIsEditable;
        return f;
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (!index.isValid() || role != Qt::EditRole) return false;
        return enter(index.column(), index.row(), value.toString());
    }

    // An operator's typing: refused when the cell's editor would not take the text.
    bool enter(int c, int r, const QString& text) {
        if (!accepts(c, r, text)) return false;
        const QString before = rows_[r][c].shown;
        setCell(c, r, text);
        if (rows_[r][c].shown != before && onEdited) onEdited(c, r);
        return true;
    }

    bool accepts(int c, int r, const QString& text) const {
        if (c < 0 || c >= cols_.size() || r < 0 || r >= rows_.size()) return false;
        if (cols_[c].button || !cols_[c].editable) return false;
        const TypeRange t = typeAt(c, r + 1);
        if (t.type == CellType::Text || text.trimmed().isEmpty()) return true;
        return typedNumberPattern(t.decimals).match(text.trimmed()).hasMatch() &&
               wholeNumber(text).has_value();
    }

    TypeRange typeAt(int c, int row) const {
        const auto& types = cols_[c].types;
        for (auto it = types.crbegin(); it != types.crend(); ++it)
            if (row >= it->from && (it->to < 0 || row <= it->to)) return *it;
        return {1, -1, CellType::Text, 0};
    }

    const ColumnInfo& column(int c) const { return cols_[c]; }
    const QString& shown(int c, int r) const { return rows_[r][c].shown; }
    const Cell& cell(int c, int r) const { return rows_[r][c]; }

    // Colours and bold of one cell; the cell is made when it lies beyond the grid.
    void setLook(int c, int r, const std::function<void(Cell&)>& change) {
        grow(c, r);
        change(rows_[r][c]);
        changed(c, r, c, r);
    }

    void setColumnCount(int n) {
        n = std::max(n, 0);
        const int old = columnCount();
        if (n == old) return;
        if (n > old) {
            beginInsertColumns({}, old, n - 1);
            cols_.resize(n);
            for (auto& row : rows_) row.resize(n);
            endInsertColumns();
        } else {
            beginRemoveColumns({}, n, old - 1);
            cols_.resize(n);
            for (auto& row : rows_) row.resize(n);
            endRemoveColumns();
        }
    }

    void setRowCount(int n) {
        n = std::max(n, 0);
        const int old = rowCount();
        if (n == old) return;
        if (n > old) {
            beginInsertRows({}, old, n - 1);
            rows_.resize(n, QList<Cell>(cols_.size()));
            endInsertRows();
        } else {
            beginRemoveRows({}, n, old - 1);
            rows_.resize(n);
            endRemoveRows();
            if (n == 0 && onEmptied) onEmptied();
        }
        // An open-ended button column shows its caption in new rows too.
        for (int c = 0; c < cols_.size(); ++c)
            if (cols_[c].button) refresh(c, old, n - 1);
    }

    void grow(int c, int r) {
        if (c >= columnCount()) setColumnCount(c + 1);
        if (r >= rowCount()) setRowCount(r + 1);
    }

    void setCell(int c, int r, const QString& raw) {
        grow(c, r);
        Cell& cell = rows_[r][c];
        cell.raw = raw;
        show(cell, c, r);
        if (onShown && !cell.shown.isEmpty()) onShown(c, cell.shown);
        changed(c, r, c, r);
    }

    void setHeader(int c, const QString& text) {
        grow(c, -1);
        cols_[c].header = text;
        emit headerDataChanged(Qt::Horizontal, c, c);
    }

    ColumnInfo& columnForChange(int c) {
        grow(c, -1);
        return cols_[c];
    }

    // Shows the cells of rows first..last of column c again after a change of its settings.
    void refresh(int c, int first, int last) {
        first = std::max(first, 0);
        last = std::min(last, rowCount() - 1);
        for (int r = first; r <= last; ++r) {
            Cell& cell = rows_[r][c];
            show(cell, c, r);
            if (onShown && !cell.shown.isEmpty()) onShown(c, cell.shown);
        }
        if (first <= last) changed(c, first, c, last);
    }

    void sortBy(int c, Qt::SortOrder order) {
        const int n = rowCount();
        bool numeric = n > 0;
        for (int r = 0; r < n && numeric; ++r) numeric = typeAt(c, r + 1).type == CellType::Number;
        struct Key {
            bool empty;
            double number;
            QString text;
        };
        QList<Key> keys(n);
        for (int r = 0; r < n; ++r) {
            const auto& row = rows_[r];
            keys[r].empty = std::all_of(row.cbegin(), row.cend(),
                                        [](const Cell& cell) { return cell.raw.isEmpty(); });
            keys[r].text = row[c].shown;
            keys[r].number = numeric ? Grid::leadingNumber(row[c].shown) : 0.0;
        }
        QList<int> positions(n);
        std::iota(positions.begin(), positions.end(), 0);
        const bool descending = order == Qt::DescendingOrder;
        std::stable_sort(positions.begin(), positions.end(), [&](int a, int b) {
            const Key& ka = keys[a];
            const Key& kb = keys[b];
            if (ka.empty != kb.empty) return kb.empty;  // empty rows stay below the data
            if (ka.empty) return false;
            const int cmp = numeric ? (ka.number < kb.number   ? -1
                                       : ka.number > kb.number ? 1
                                                               : 0)
                                    : QString::compare(ka.text, kb.text, Qt::CaseInsensitive);
            return descending ? cmp > 0 : cmp < 0;
        });
        QList<QList<Cell>> sorted;
        sorted.reserve(n);
        for (int i : positions) sorted.append(std::move(rows_[i]));
        rows_ = std::move(sorted);
        // Types belong to row positions, so moved cells take the look of their new place.
        for (int r = 0; r < n; ++r)
            for (int col = 0; col < cols_.size(); ++col)
                show(rows_[r][col], col, r);
        if (n > 0) changed(0, 0, columnCount() - 1, n - 1);
    }

    bool quiet() const { return quiet_ > 0; }
    void beginQuiet() { ++quiet_; }
    void endQuiet() {
        if (quiet_ == 0 || --quiet_ > 0 || !dirty_) return;
        dirty_ = false;
        if (rowCount() > 0 && columnCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }

  private:
    // The cell's text as the type of its place shows it.
    void show(Cell& cell, int c, int r) const {
        cell.number = kUnread;
        const ColumnInfo& info = cols_[c];
        if (info.button) {
            cell.shown = info.caption;
            return;
        }
        const TypeRange t = typeAt(c, r + 1);
        if (t.type == CellType::Number) {
            if (auto v = wholeNumber(cell.raw)) {
                cell.shown = fixedNumber(*v, t.decimals, cell.raw, &cell.number);
                return;
            }
        }
        cell.shown = cell.raw;
    }

    void changed(int c1, int r1, int c2, int r2) {
        if (quiet_ > 0) {
            dirty_ = true;
            return;
        }
        emit dataChanged(index(r1, c1), index(r2, c2));
    }

    QList<ColumnInfo> cols_;
    QList<QList<Cell>> rows_;
    int quiet_ = 0;
    bool dirty_ = false;
};

namespace {

// Paints button cells and gives editable cells their editor.
class GridDelegate : public QStyledItemDelegate {
  public:
    GridDelegate(GridModel* model, QObject* parent, const bool* arrowsLeave,
                 std::function<void(const QModelIndex&)> onCreated)
        : QStyledItemDelegate(parent),
          model_(model),
          arrowsLeave_(arrowsLeave),
          onCreated_(std::move(onCreated)) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (!model_->column(index.column()).button) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionButton button;
        button.rect = option.rect.adjusted(1, 1, -1, -1);
        button.text = index.data(Qt::DisplayRole).toString();
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_PushButton, &button, painter, widget);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        auto* editor = new QLineEdit(parent);
        editor->setFrame(false);
        if (*arrowsLeave_) editor->installEventFilter(this->parent());
        const TypeRange t = model_->typeAt(index.column(), index.row() + 1);
        if (t.type == CellType::Number) {
            editor->setValidator(
                new QRegularExpressionValidator(typedNumberPattern(t.decimals), editor));
            editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        onCreated_(index);
        return editor;
    }

  private:
    GridModel* model_;
    const bool* arrowsLeave_;
    std::function<void(const QModelIndex&)> onCreated_;
};

}  // namespace

Grid::Grid(QWidget* parent) : QTableView(parent), model_(new GridModel(this)) {
    asciiPixels_.fill(-1);
    model_->font_ = [this] { return font(); };
    setModel(model_);
    setItemDelegate(new GridDelegate(model_, this, &arrowsLeaveEditor_,
                                     [this](const QModelIndex& index) { editorIndex_ = index; }));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setWordWrap(false);

    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);

    QHeaderView* header = horizontalHeader();
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setMinimumSectionSize(4);
    header->setDefaultSectionSize(charsToPixels(kDefaultWidthChars));

    connect(this, &QTableView::clicked, this, &Grid::onClicked);
    connect(header, &QHeaderView::sectionClicked, this, &Grid::onHeaderClicked);
    connect(header, &QHeaderView::sectionResized, this, &Grid::onSectionResized);
    connect(model_, &QAbstractItemModel::columnsInserted, this,
            [this](const QModelIndex&, int first, int last) {
                for (int c = first; c <= last; ++c) applyColumnWidth(c + 1);
            });
    model_->onEdited = [this](int c, int r) { emit cellEdited(c + 1, r + 1); };
    model_->onShown = [this](int c, const QString& text) { noteShown(c, text); };
    model_->onEmptied = [this] { resetFit(); };
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& now, const QModelIndex& before) {
                if (!now.isValid()) return;
                emit activeCellChanged(now.column() + 1, now.row() + 1,
                                       before.isValid() ? before.column() + 1 : 0,
                                       before.isValid() ? before.row() + 1 : 0);
            });
}

Grid::~Grid() = default;

void Grid::setMaxCols(int cols) {
    model_->setColumnCount(cols);
    widthChars_.resize(model_->columnCount(), -1.0);
}

int Grid::maxCols() const {
    return model_->columnCount();
}

void Grid::setMaxRows(int rows) {
    model_->setRowCount(rows);
}

int Grid::maxRows() const {
    return model_->rowCount();
}

void Grid::setHeaderText(int col, const QString& text) {
    if (col < 1) return;
    model_->setHeader(col - 1, text);
}

QString Grid::headerText(int col) const {
    if (col < 1 || col > maxCols()) return {};
    return model_->column(col - 1).header;
}

void Grid::setText(int col, int row, const QString& text) {
    if (col < 1 || row < 0) return;
    if (row == 0) return setHeaderText(col, text);
    model_->setCell(col - 1, row - 1, text);
}

QString Grid::text(int col, int row) const {
    if (row == 0) return headerText(col);
    if (col < 1 || row < 1 || col > maxCols() || row > maxRows()) return {};
    return model_->shown(col - 1, row - 1);
}

void Grid::setNumber(int col, int row, double value) {
    // A number written into a text cell reads like the figure itself: 0.5, not .5, and no noise.
    setText(col, row, plainFigureText(value));
}

void Grid::setRowTexts(int row, const QStringList& texts) {
    if (row < 1) return;
    beginUpdate();
    for (int i = 0; i < texts.size(); ++i) model_->setCell(i, row - 1, texts[i]);
    endUpdate();
}

void Grid::clearRow(int row) {
    if (row < 1 || row > maxRows()) return;
    beginUpdate();
    for (int c = 0; c < maxCols(); ++c) model_->setCell(c, row - 1, QString());
    endUpdate();
}

double Grid::value(int col, int row) const {
    if (col < 1 || row < 1 || col > maxCols() || row > maxRows())
        return leadingNumber(text(col, row));
    // Totals read every cell of a refilled grid: a whole figure is known from its writing.
    const Cell& cell = model_->cell(col - 1, row - 1);
    return std::isnan(cell.number) ? leadingNumber(cell.shown) : cell.number;
}

double Grid::leadingNumber(const QString& text) {
    qsizetype start = 0;
    while (start < text.size() && (text[start] == QLatin1Char(' ') || text[start] == '\t')) ++start;
    double v = 0.0;
    return scanNumber(text, start, &v) > 0 ? v : 0.0;
}

void Grid::setColumnType(int col, CellType type, int decimals, int fromRow, int toRow) {
    if (col < 1) return;
    fromRow = std::max(fromRow, 1);
    if (toRow >= 0 && toRow < fromRow) return;
    ColumnInfo& info = model_->columnForChange(col - 1);
    info.types.append({fromRow, toRow, type, std::clamp(decimals, 0, 15)});
    model_->refresh(col - 1, fromRow - 1, toRow < 0 ? maxRows() - 1 : toRow - 1);
}

CellType Grid::cellType(int col, int row) const {
    if (col < 1 || col > maxCols()) return CellType::Text;
    return model_->typeAt(col - 1, row).type;
}

int Grid::cellDecimals(int col, int row) const {
    if (col < 1 || col > maxCols()) return 0;
    return model_->typeAt(col - 1, row).decimals;
}

void Grid::setCellColors(int col, int row, const QColor& back, const QColor& fore) {
    if (col < 1 || row < 1) return;
    model_->setLook(col - 1, row - 1, [&](Cell& c) {
        c.back = back;
        c.fore = fore;
    });
}

void Grid::setRowColors(int row, const QColor& back, const QColor& fore) {
    beginUpdate();
    for (int col = 1; col <= maxCols(); ++col) setCellColors(col, row, back, fore);
    endUpdate();
}

void Grid::setCellBold(int col, int row, bool bold) {
    if (col < 1 || row < 1) return;
    model_->setLook(col - 1, row - 1, [bold](Cell& c) { c.bold = bold; });
}

void Grid::setRowBold(int row, bool bold) {
    beginUpdate();
    for (int col = 1; col <= maxCols(); ++col) setCellBold(col, row, bold);
    endUpdate();
}

QColor Grid::cellBackColor(int col, int row) const {
    if (col >= 1 && row >= 1 && col <= maxCols() && row <= maxRows()) {
        const QColor& back = model_->cell(col - 1, row - 1).back;
        if (back.isValid()) return back;
    }
    return palette().color(QPalette::Base);
}

QColor Grid::cellForeColor(int col, int row) const {
    if (col >= 1 && row >= 1 && col <= maxCols() && row <= maxRows()) {
        const QColor& fore = model_->cell(col - 1, row - 1).fore;
        if (fore.isValid()) return fore;
    }
    return palette().color(QPalette::Text);
}

bool Grid::cellBold(int col, int row) const {
    if (col >= 1 && row >= 1 && col <= maxCols() && row <= maxRows())
        return model_->cell(col - 1, row - 1).bold || font().bold();
    return font().bold();
}

void Grid::setColumnWidthChars(int col, double chars) {
    if (col < 1) return;
    if (col > maxCols()) setMaxCols(col);
    widthChars_[col - 1] = std::max(chars, 0.0);
    applyColumnWidth(col);
}

double Grid::columnWidthChars(int col) const {
    if (col < 1 || col > maxCols()) return 0.0;
    const double w = widthChars_.value(col - 1, -1.0);
    return w < 0 ? kDefaultWidthChars : w;
}

void Grid::setHeaderRowHeight(int height) {
    headerHeight_ = height;
    QHeaderView* header = horizontalHeader();
    if (height == 0) {
        header->hide();
        return;
    }
    header->show();
    if (height > 0) {
        header->setFixedHeight(height);
    } else {
        header->setMinimumHeight(0);
        header->setMaximumHeight(QWIDGETSIZE_MAX);
    }
}

int Grid::headerRowHeight() const {
    if (headerHeight_ == 0) return 0;
    return headerHeight_ > 0 ? headerHeight_ : horizontalHeader()->sizeHint().height();
}

void Grid::setButtonColumn(int col, const QString& caption) {
    if (col < 1) return;
    ColumnInfo& info = model_->columnForChange(col - 1);
    info.button = true;
    info.caption = caption;
    model_->refresh(col - 1, 0, maxRows() - 1);
}

bool Grid::isButtonColumn(int col) const {
    return col >= 1 && col <= maxCols() && model_->column(col - 1).button;
}

void Grid::setColumnEditable(int col, bool editable) {
    if (col < 1) return;
    model_->columnForChange(col - 1).editable = editable;
}

bool Grid::isColumnEditable(int col) const {
    return col >= 1 && col <= maxCols() && model_->column(col - 1).editable;
}

void Grid::setUserSort(bool on) {
    userSort_ = on;
    sortCol_ = 0;
    sortOrder_ = Qt::AscendingOrder;
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    horizontalHeader()->setSortIndicatorShown(on);
}

bool Grid::userSort() const {
    return userSort_;
}

void Grid::sortRows(int col, Qt::SortOrder order) {
    if (col < 1 || col > maxCols()) return;
    model_->sortBy(col - 1, order);
    sortCol_ = col;
    sortOrder_ = order;
    horizontalHeader()->setSortIndicator(col - 1, order);
}

void Grid::clearRows() {
    model_->setRowCount(0);
}

void Grid::fillRows(const QList<QStringList>& rows, int initialRows) {
    beginUpdate();
    model_->setRowCount(0);
    model_->setRowCount(std::max(initialRows, static_cast<int>(rows.size()) + 1));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) model_->setCell(c, r, rows[r][c]);
    endUpdate();
}

void Grid::beginUpdate() {
    model_->beginQuiet();
}

void Grid::endUpdate() {
    model_->endQuiet();
    if (!model_->quiet() && fitPending_) applyFit();
}

int Grid::activeRow() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() + 1 : 0;
}

int Grid::activeCol() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.column() + 1 : 0;
}

void Grid::setActiveCell(int col, int row) {
    if (col < 1 || row < 1 || col > maxCols() || row > maxRows()) return;
    setCurrentIndex(model_->index(row - 1, col - 1));
}

void Grid::editCell(int col, int row) {
    if (col < 1 || row < 1 || col > maxCols() || row > maxRows()) return;
    const QModelIndex index = model_->index(row - 1, col - 1);
    setCurrentIndex(index);
    // A handler of the move may have opened an editor already (this one, or the one of the cell
    // it steered to); it stays.
    if ((model_->flags(index) & Qt::ItemIsEditable) && state() != EditingState) edit(index);
}

void Grid::finishEdit() {
    if (state() != QAbstractItemView::EditingState) return;
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void Grid::setArrowKeysLeaveEditor(bool on) {
    arrowsLeaveEditor_ = on;
}

void Grid::clickCell(int col, int row) {
    if (col < 1 || col > maxCols() || row < 0 || row > maxRows()) return;
    if (row == 0) return onHeaderClicked(col - 1);
    const QModelIndex index = model_->index(row - 1, col - 1);
    setCurrentIndex(index);
    onClicked(index);
}

bool Grid::enterText(int col, int row, const QString& text) {
    if (col < 1 || row < 1) return false;
    if (!model_->accepts(col - 1, row - 1, text)) return false;
    setActiveCell(col, row);
    return model_->enter(col - 1, row - 1, text);
}

Grid::Snapshot Grid::snapshot() const {
    Snapshot s;
    for (int col = 1; col <= maxCols(); ++col) {
        if (isColumnHidden(col - 1) || columnWidth(col - 1) == 0) continue;
        s.columns << col;
        s.widths << columnWidthChars(col);
        s.numeric << (cellType(col, 1) == CellType::Number);
        if (!horizontalHeader()->isHidden()) s.headers << headerText(col);
    }
    s.rows.reserve(maxRows());
    for (int row = 1; row <= maxRows(); ++row) {
        QStringList cells;
        cells.reserve(s.columns.size());
        for (int col : s.columns) cells << model_->shown(col - 1, row - 1);
        s.rows << cells;
    }
    return s;
}

void Grid::keyPressEvent(QKeyEvent* event) {
    const QModelIndex i = currentIndex();
    if (i.isValid() && model_->column(i.column()).button && event->key() == Qt::Key_Space) {
        emit buttonClicked(i.column() + 1, i.row() + 1);
        return;
    }
    QTableView::keyPressEvent(event);
}

bool Grid::eventFilter(QObject* watched, QEvent* event) {
    // Only the editors of this grid are watched, and only while the arrow keys leave them.
    if (arrowsLeaveEditor_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool arrow = key->key() == Qt::Key_Left || key->key() == Qt::Key_Right ||
                           key->key() == Qt::Key_Up || key->key() == Qt::Key_Down;
        auto* editor = qobject_cast<QWidget*>(watched);
        if (arrow && key->modifiers() == Qt::NoModifier && isOpenEditor(editor)) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
            keyPressEvent(key);
            return true;
        }
    }
    return QTableView::eventFilter(watched, event);
}

bool Grid::isOpenEditor(const QWidget* editor) const {
    return editor && editorIndex_.isValid() && indexWidget(editorIndex_) == editor;
}

void Grid::commitData(QWidget* editor) {
    if (isOpenEditor(editor)) QTableView::commitData(editor);
}

void Grid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    if (isOpenEditor(editor)) QTableView::closeEditor(editor, hint);
}

void Grid::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        charPixels_.clear();
        asciiPixels_.fill(-1);
        verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
        horizontalHeader()->setDefaultSectionSize(charsToPixels(kDefaultWidthChars));
        applyAllWidths();
    }
}

void Grid::onClicked(const QModelIndex& index) {
    if (!index.isValid()) return;
    const int col = index.column() + 1;
    const int row = index.row() + 1;
    emit cellClicked(col, row);
    if (model_->column(index.column()).button) emit buttonClicked(col, row);
}

void Grid::onHeaderClicked(int section) {
    const int col = section + 1;
    if (userSort_) {
        const bool again = col == sortCol_ && sortOrder_ == Qt::AscendingOrder;
        sortRows(col, again ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
    emit cellClicked(col, 0);
}

void Grid::onSectionResized(int section, int, int newSize) {
    if (settingWidth_ || isColumnHidden(section)) return;
    widthChars_.resize(maxCols(), -1.0);
    widthChars_[section] = pixelsToChars(newSize);
    emit columnWidthChanged(section + 1);
}

void Grid::applyColumnWidth(int col) {
    widthChars_.resize(maxCols(), -1.0);
    const double chars = columnWidthChars(col);
    settingWidth_ = true;
    if (chars <= 0.0) {
        setColumnHidden(col - 1, true);
    } else {
        setColumnHidden(col - 1, false);
        setColumnWidth(col - 1, std::max(charsToPixels(chars), fitPixels_.value(col - 1, 0)));
    }
    settingWidth_ = false;
}

// A figure or name never shows cut: what a cell's text needs is kept per column, and the column
// widens at the end of the fill (or at once for a single write).
void Grid::noteShown(int c, const QString& text) {
    if (isColumnHidden(c) || model_->column(c).button) return;
    if (c >= fitPixels_.size()) fitPixels_.resize(c + 1, 0);
    const int need = textPixels(text) + kCellPadding + 4;
    if (need <= fitPixels_[c]) return;
    fitPixels_[c] = need;
    if (need <= columnWidth(c)) return;
    fitPending_ = true;
    if (!model_->quiet()) applyFit();
}

// The width of a text from the advances of its characters, kept per character: a fill measures
// every cell, and laying out each text would cost more than the fill itself.
int Grid::textPixels(const QString& text) const {
    int pixels = 0;
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < asciiPixels_.size()) {
            int& known = asciiPixels_[u];
            if (known < 0) known = fontMetrics().horizontalAdvance(ch);
            pixels += known;
            continue;
        }
        auto it = charPixels_.constFind(ch.unicode());
        if (it == charPixels_.cend())
            it = charPixels_.insert(ch.unicode(), fontMetrics().horizontalAdvance(ch));
        pixels += *it;
    }
    return pixels;
}

void Grid::applyFit() {
    fitPending_ = false;
    for (int col = 1; col <= maxCols(); ++col) {
        const int need = fitPixels_.value(col - 1, 0);
        if (need == 0 || isButtonColumn(col) || columnWidthChars(col) <= 0.0) continue;
        if (need > columnWidth(col - 1)) applyColumnWidth(col);
    }
}

void Grid::resetFit() {
    if (std::all_of(fitPixels_.cbegin(), fitPixels_.cend(), [](int p) { return p == 0; })) return;
    fitPixels_.fill(0);
    fitPending_ = false;
    applyAllWidths();
}

void Grid::applyAllWidths() {
    for (int col = 1; col <= maxCols(); ++col) applyColumnWidth(col);
}

int Grid::charsToPixels(double chars) const {
    return qRound(chars * fontMetrics().averageCharWidth()) + kCellPadding;
}

double Grid::pixelsToChars(int pixels) const {
    const int avg = std::max(fontMetrics().averageCharWidth(), 1);
    return std::max(pixels - kCellPadding, 0) / static_cast<double>(avg);
}

}  // namespace tv
