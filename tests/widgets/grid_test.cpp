#include "grid.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <cstring>

#include "excel_export.h"
#include "oracle_values.h"
#include "qt_printers.h"

namespace tv {
namespace {

// The cell texts of one column, rows 1..maxRows.
QStringList columnTexts(const Grid& g, int col) {
    QStringList texts;
    for (int row = 1; row <= g.maxRows(); ++row) texts << g.text(col, row);
    return texts;
}

// What the headless driver reads: the model's display texts of columns neither hidden nor 0 wide.
QList<QStringList> modelDump(const Grid& g) {
    const QAbstractItemModel* m = g.model();
    QList<int> columns;
    for (int c = 0; c < m->columnCount(); ++c)
        if (!g.isColumnHidden(c) && g.columnWidth(c) != 0) columns << c;
    QList<QStringList> dump;
    QStringList header;
    for (int c : columns) header << m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    dump << header;
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c : columns) cells << m->data(m->index(r, c), Qt::DisplayRole).toString();
        dump << cells;
    }
    return dump;
}

// The (col, row) of each emission of one of the grid's cell signals.
using Calls = QList<std::pair<int, int>>;
struct CellSignals {
    CellSignals(Grid& g, void (Grid::*signal)(int, int)) {
        QObject::connect(&g, signal, &context, [this](int col, int row) {
            calls << std::pair{col, row};
        });
    }
    QObject context;
    Calls calls;
};

void mouseClick(QWidget* target, QPoint at) {
    QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

void clickHead(Grid& g, int col) {
    QHeaderView* h = g.horizontalHeader();
    const int x = h->sectionViewportPosition(col - 1) + h->sectionSize(col - 1) / 2;
    mouseClick(h->viewport(), QPoint(x, h->height() / 2));
}

void clickCell(Grid& g, int col, int row) {
    mouseClick(g.viewport(), g.visualRect(g.model()->index(row - 1, col - 1)).center());
}

TEST(GridLeadingNumber, ReadsTheNumberAtTheStart) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"12abc", 12}, {"  -3.5x", -3.5}, {"abc", 0},    {"", 0},    {"   ", 0},
        {"+7", 7},     {".25", 0.25},     {"-.5", -0.5}, {"5.", 5},  {"1.5.6", 1.5},
        {"1e3", 1000}, {"2e", 2},         {"2e+x", 2},   {"- 4", 0}, {"1,234.50", 1},
        {"0012", 12},  {"\t8 lots", 8},   {"-", 0},      {"x12", 0}, {"1234567.89", 1234567.89},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(Grid::leadingNumber(c.text), c.value) << c.text;
}

// A fill reads every figure; the quick reading of plain decimals must give the very double the
// full text reading gives, and a whole-number column the text of the rounded value, so that
// cells and totals are the same whichever reading a text takes.
TEST(GridLeadingNumber, PlainDecimalsReadAsTheFullTextReading) {
    QStringList texts = {"0",     "-0",          "0.1",          "-0.1",   "2.675",
                         ".5",    "-.5",         "5.",           "+12.5",  "0.30000000000000004",
                         "1e-7",  "999999999999999",  "9999999999999999",  "123456789012345.6",
                         "0.000000000000000000001", "0.0000000000000000000001",
                         "00000000000000000001.25", "4503599627370495.5", "1234.5000000000000"};
    // Figures of every length and number of decimals, and the halves between them.
    quint64 seed = 12345;
    auto next = [&seed] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return seed >> 33;
    };
    for (int i = 0; i < 4000; ++i) {
        const int whole = static_cast<int>(next() % 12);
        const int decimals = static_cast<int>(next() % 18);
        QString t = next() % 3 == 0 ? QStringLiteral("-") : QString();
        for (int d = 0; d < whole; ++d) t += QChar(static_cast<char16_t>(u'0' + next() % 10));
        if (whole == 0) t += u'0';
        if (decimals > 0) t += u'.';
        for (int d = 0; d < decimals; ++d) t += QChar(static_cast<char16_t>(u'0' + next() % 10));
        if (i % 5 == 0 && decimals > 0) t.back() = u'5';
        texts << t;
    }
    Grid g;
    g.setMaxCols(1);
    g.setMaxRows(1);
    g.setColumnType(1, CellType::Number, 0);
    for (const QString& t : texts) {
        const double full = t.toDouble();
        const double quick = Grid::leadingNumber(t);
        EXPECT_EQ(std::memcmp(&full, &quick, sizeof full), 0) << t.toStdString();
        double rounded = OraRound(full, 0);
        if (rounded == 0.0) rounded = 0.0;
        g.setText(1, 1, t);
        EXPECT_EQ(g.text(1, 1), QString::number(rounded, 'f', 0)) << t.toStdString();
        EXPECT_EQ(g.value(1, 1), Grid::leadingNumber(g.text(1, 1))) << t.toStdString();
    }
}

TEST(GridNumberCells, FormatWithTheColumnDecimals) {
    Grid g;
    g.setMaxCols(4);
    g.setMaxRows(2);
    g.setColumnType(2, CellType::Number, 2);
    g.setColumnType(3, CellType::Number, 0);
    g.setColumnType(4, CellType::Number, 4);

    struct Case {
        int col;
        const char* written;
        const char* shown;
    } cases[] = {
        {1, "1234.5", "1234.5"},           // text cell: as written
        {2, "1234.5", "1234.50"},          //
        {2, "2.345", "2.35"},              // halves away from zero
        {2, "-2.345", "-2.35"},            //
        {2, "-0.001", "0.00"},             // no negative zero
        {2, "1234567.891", "1234567.89"},  // no thousands separator
        {2, " 12 ", "12.00"},              //
        {2, "", ""},                       // empty stays empty
        {2, "12abc", "12abc"},             // not a number: as it stands
        {2, "N/A", "N/A"},                 //
        {3, "2.5", "3"},                   //
        {3, "-7", "-7"},                   //
        {4, "0.1", "0.1000"},              //
        {4, "1e2", "100.0000"},            //
    };
    for (const auto& c : cases) {
        g.setText(c.col, 1, c.written);
        EXPECT_EQ(g.text(c.col, 1), c.shown) << c.col << " " << c.written;
        EXPECT_EQ(g.model()->data(g.model()->index(0, c.col - 1)).toString(), c.shown);
    }

    g.setNumber(1, 1, 0.5);
    g.setNumber(2, 1, 1234567.891);
    g.setNumber(3, 1, -0.4);
    EXPECT_EQ(g.text(1, 1), "0.5");
    EXPECT_EQ(g.text(2, 1), "1234567.89");
    EXPECT_EQ(g.text(3, 1), "0");
    EXPECT_DOUBLE_EQ(g.value(2, 1), 1234567.89);  // the value as shown

    const auto align = [&](int col) {
        return Qt::Alignment(
                   g.model()->data(g.model()->index(0, col - 1), Qt::TextAlignmentRole).toInt()) &
               Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(align(1), Qt::AlignLeft);
    EXPECT_EQ(align(2), Qt::AlignRight);
}

TEST(GridNumberCells, RowRangesAndLaterTypesOverEarlier) {
    // Column 2 shows four decimals in rows 1 to 3 and two from row 4 on, also in rows added later.
    Grid g;
    g.setMaxCols(2);
    g.setMaxRows(5);
    g.setColumnType(2, CellType::Number, 2);
    g.setColumnType(2, CellType::Number, 4, 1, 3);
    g.setColumnType(1, CellType::Number, 0, 2, 2);  // one cell only
    for (int row = 1; row <= 7; ++row) {
        g.setText(1, row, "1.5");
        g.setText(2, row, "1.5");
    }
    EXPECT_EQ(g.maxRows(), 7);
    EXPECT_EQ(columnTexts(g, 2),
              QStringList({"1.5000", "1.5000", "1.5000", "1.50", "1.50", "1.50", "1.50"}));
    EXPECT_EQ(columnTexts(g, 1), QStringList({"1.5", "2", "1.5", "1.5", "1.5", "1.5", "1.5"}));

    // A type set after the cells were written shows them anew.
    g.setColumnType(2, CellType::Number, 0);
    EXPECT_EQ(columnTexts(g, 2), QStringList(7, "2"));
    g.setColumnType(2, CellType::Text);
    EXPECT_EQ(g.text(2, 5), "1.5");
}

TEST(GridLayout, ZeroWidthHidesAColumnButKeepsItsNumber) {
    Grid g;
    g.setMaxCols(4);
    g.setMaxRows(1);
    for (int col = 1; col <= 4; ++col) {
        g.setHeaderText(col, QStringLiteral("H%1").arg(col));
        g.setText(col, 1, QStringLiteral("c%1").arg(col));
    }
    g.setColumnWidthChars(3, 0);
    g.setColumnWidthChars(2, 12.5);

    EXPECT_EQ(g.columnWidthChars(3), 0);
    EXPECT_DOUBLE_EQ(g.columnWidthChars(2), 12.5);
    EXPECT_GT(g.columnWidth(1), g.columnWidth(0));
    EXPECT_EQ(g.text(3, 1), "c3");  // still there under its own number
    EXPECT_EQ(g.text(4, 1), "c4");
    EXPECT_EQ(modelDump(g), QList<QStringList>({{"H1", "H2", "H4"}, {"c1", "c2", "c4"}}));

    const Grid::Snapshot s = g.snapshot();
    EXPECT_EQ(s.columns, QList<int>({1, 2, 4}));
    EXPECT_EQ(s.headers, QStringList({"H1", "H2", "H4"}));
    EXPECT_EQ(s.rows, QList<QStringList>({{"c1", "c2", "c4"}}));

    // A hidden column can be given a width again; the operator's resize is read back.
    g.setColumnWidthChars(3, 5);
    EXPECT_FALSE(g.isColumnHidden(2));
    QList<int> resized;
    QObject::connect(&g, &Grid::columnWidthChanged, [&](int col) { resized << col; });
    g.horizontalHeader()->resizeSection(0, g.columnWidth(1));
    EXPECT_EQ(resized, QList<int>({1}));
    EXPECT_NEAR(g.columnWidthChars(1), 12.5, 0.01);
}

TEST(GridLayout, HeaderRowHiddenAtHeightZero) {
    Grid g;
    g.setMaxCols(2);
    g.setMaxRows(1);
    g.setText(1, 0, "Code");  // row 0 is the header row
    g.setText(1, 1, "A1");
    EXPECT_EQ(g.headerText(1), "Code");
    EXPECT_EQ(g.text(1, 0), "Code");

    g.setHeaderRowHeight(0);
    EXPECT_TRUE(g.horizontalHeader()->isHidden());
    EXPECT_EQ(g.headerRowHeight(), 0);
    EXPECT_TRUE(g.snapshot().headers.isEmpty());
    EXPECT_EQ(g.snapshot().rows, QList<QStringList>({{"A1", ""}}));

    g.setHeaderRowHeight(30);
    EXPECT_FALSE(g.horizontalHeader()->isHidden());
    EXPECT_EQ(g.headerRowHeight(), 30);
    EXPECT_EQ(g.snapshot().headers, QStringList({"Code", ""}));
}

TEST(GridRows, WritingPastTheEndGrowsTheGrid) {
    Grid g;
    g.setMaxCols(2);
    g.setMaxRows(3);
    g.setColumnType(2, CellType::Number, 2);
    g.setText(2, 5, "7");
    EXPECT_EQ(g.maxRows(), 5);
    EXPECT_EQ(g.text(2, 5), "7.00");  // open-ended type reaches the new rows
    EXPECT_EQ(g.text(1, 4), "");
    g.setText(4, 1, "x");
    EXPECT_EQ(g.maxCols(), 4);
    EXPECT_EQ(g.model()->columnCount(), 4);

    // Reading outside the grid gives nothing and grows nothing.
    EXPECT_EQ(g.text(9, 9), "");
    EXPECT_EQ(g.value(9, 9), 0);
    EXPECT_EQ(g.maxRows(), 5);

    // Shrinking drops the rows below; clearRows keeps heads and types.
    g.setHeaderText(2, "Rate");
    g.setMaxRows(2);
    EXPECT_EQ(g.text(2, 5), "");
    g.clearRows();
    EXPECT_EQ(g.maxRows(), 0);
    g.setText(2, 1, "3");
    EXPECT_EQ(g.text(2, 1), "3.00");
    EXPECT_EQ(g.headerText(2), "Rate");
}

TEST(GridRows, FillKeepsTheInitialRowsOrOneEmptyRowBelowTheData) {
    struct Case {
        int records;
        int rows;
    } cases[] = {{0, 5}, {4, 5}, {5, 6}, {6, 7}};
    for (const auto& c : cases) {
        Grid g;
        g.setMaxCols(2);
        g.setMaxRows(20);
        g.setText(1, 20, "stale");
        QList<QStringList> records;
        for (int i = 1; i <= c.records; ++i) records << QStringList{QString::number(i), "x"};
        g.fillRows(records, 5);
        EXPECT_EQ(g.maxRows(), c.rows) << c.records;
        for (int row = 1; row <= g.maxRows(); ++row)
            EXPECT_EQ(g.text(1, row), row <= c.records ? QString::number(row) : QString());
    }
}

class GridSortTest : public ::testing::Test {
  protected:
    GridSortTest() {
        g.resize(600, 300);
        g.setMaxCols(3);
        g.setColumnType(3, CellType::Number, 2);
        g.fillRows({{"C1", "beta", "100"},
                    {"C2", "Alpha", "9"},
                    {"C3", "gamma", "-20.5"},
                    {"C4", "alpha2", "1000"}},
                   5);
        g.setUserSort(true);
        g.show();
    }
    QStringList codes() const { return columnTexts(g, 1); }
    Grid g;
};

TEST_F(GridSortTest, HeadClickSortsNumericOrTextAndKeepsRowsTogether) {
    CellSignals clicks(g, &Grid::cellClicked);

    clickHead(g, 3);  // numbers by value, not by text
    EXPECT_EQ(codes(), QStringList({"C3", "C2", "C1", "C4", ""}));
    EXPECT_EQ(columnTexts(g, 2), QStringList({"gamma", "Alpha", "beta", "alpha2", ""}));
    EXPECT_EQ(columnTexts(g, 3), QStringList({"-20.50", "9.00", "100.00", "1000.00", ""}));
    ASSERT_EQ(clicks.calls.size(), 1);
    EXPECT_EQ(clicks.calls.at(0), std::pair(3, 0));

    clickHead(g, 3);  // a second click reverses; the empty row stays last
    EXPECT_EQ(codes(), QStringList({"C4", "C1", "C2", "C3", ""}));

    clickHead(g, 2);  // another column starts ascending again, letters without case
    EXPECT_EQ(codes(), QStringList({"C2", "C4", "C1", "C3", ""}));
    EXPECT_EQ(g.horizontalHeader()->sortIndicatorSection(), 1);
    EXPECT_EQ(g.horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);

    clickHead(g, 2);
    EXPECT_EQ(codes(), QStringList({"C3", "C1", "C4", "C2", ""}));
    clickHead(g, 2);
    EXPECT_EQ(codes(), QStringList({"C2", "C4", "C1", "C3", ""}));
}

TEST_F(GridSortTest, WithoutUserSortAHeadClickOnlyReports) {
    g.setUserSort(false);
    CellSignals clicks(g, &Grid::cellClicked);
    clickHead(g, 3);
    EXPECT_EQ(codes(), QStringList({"C1", "C2", "C3", "C4", ""}));
    ASSERT_EQ(clicks.calls.size(), 1);
    EXPECT_EQ(clicks.calls.at(0), std::pair(3, 0));
    EXPECT_TRUE(g.selectionModel()->selectedIndexes().isEmpty());  // no column selected
}

TEST_F(GridSortTest, MovedCellsTakeTheTypeOfTheirNewRow) {
    g.setColumnType(3, CellType::Number, 4, 1, 1);
    g.sortRows(3, Qt::DescendingOrder);
    EXPECT_EQ(columnTexts(g, 3), QStringList({"1000.0000", "100.00", "9.00", "-20.50", ""}));
}

TEST(GridButtons, ButtonColumnReportsItsRow) {
    Grid g;
    g.resize(600, 300);
    g.setMaxCols(6);
    g.setMaxRows(3);
    g.setButtonColumn(6, "Save");
    g.show();
    EXPECT_EQ(columnTexts(g, 6), QStringList(3, "Save"));
    g.setText(6, 5, "ignored");  // rows added later show the caption too
    EXPECT_EQ(g.text(6, 4), "Save");
    EXPECT_EQ(g.text(6, 5), "Save");

    CellSignals buttons(g, &Grid::buttonClicked);
    CellSignals clicks(g, &Grid::cellClicked);
    clickCell(g, 6, 2);
    ASSERT_EQ(buttons.calls.size(), 1);
    EXPECT_EQ(buttons.calls.at(0), std::pair(6, 2));
    EXPECT_EQ(clicks.calls.size(), 1);
    EXPECT_EQ(g.activeRow(), 2);
    EXPECT_EQ(g.activeCol(), 6);

    clickCell(g, 5, 3);  // an ordinary cell is no button
    EXPECT_EQ(buttons.calls.size(), 1);
    ASSERT_EQ(clicks.calls.size(), 2);
    EXPECT_EQ(clicks.calls.at(1), std::pair(5, 3));

    g.setActiveCell(6, 3);  // the space bar presses the current button
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(&g, &space);
    ASSERT_EQ(buttons.calls.size(), 2);
    EXPECT_EQ(buttons.calls.at(1), std::pair(6, 3));

    g.clickCell(6, 1);
    ASSERT_EQ(buttons.calls.size(), 3);
    EXPECT_EQ(buttons.calls.at(2), std::pair(6, 1));
}

class GridEditTest : public ::testing::Test {
  protected:
    GridEditTest() {
        g.resize(600, 300);
        g.setMaxCols(3);
        g.setMaxRows(2);
        g.setColumnType(2, CellType::Number, 2);
        g.setColumnEditable(2, true);
        g.setColumnEditable(3, true);
        g.setNumber(2, 1, 5);
        g.show();
    }
    Grid g;
};

TEST_F(GridEditTest, EditorCommitEmitsCellEdited) {
    CellSignals edited(g, &Grid::cellEdited);
    const QModelIndex cell = g.model()->index(0, 1);
    g.setCurrentIndex(cell);
    g.edit(cell);
    auto* editor = g.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "5.00");
    editor->setText("12.5");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(editor, &enter);
    QApplication::processEvents();  // the delegate commits through a queued call
    EXPECT_EQ(g.text(2, 1), "12.50");
    ASSERT_EQ(edited.calls.size(), 1);
    EXPECT_EQ(edited.calls.at(0), std::pair(2, 1));
}

TEST_F(GridEditTest, NumberCellsTakeNumbersOnly) {
    CellSignals edited(g, &Grid::cellEdited);
    struct Case {
        int col;
        const char* typed;
        bool accepted;
        const char* shown;
    } cases[] = {
        {2, "abc", false, "5.00"},
        {2, "12.345", false, "5.00"},    // too many decimals
        {2, "12345678", false, "5.00"},  // beyond the number range
        {2, "9999999.99", true, "9999999.99"},
        {2, "-3.1", true, "-3.10"},
        {2, "", true, ""},
        {3, "any text", true, "any text"},
        {1, "7", false, ""},  // not an editable column
    };
    for (const auto& c : cases) {
        EXPECT_EQ(g.enterText(c.col, 1, c.typed), c.accepted) << c.typed;
        EXPECT_EQ(g.text(c.col, 1), c.shown) << c.typed;
    }
    EXPECT_EQ(edited.calls.size(), 4);

    // The editor of a number cell holds the same rule.
    const QModelIndex cell = g.model()->index(1, 1);
    g.edit(cell);
    auto* editor = g.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor->validator(), nullptr);
    QString typed = "12a";
    int pos = 0;
    EXPECT_EQ(editor->validator()->validate(typed, pos), QValidator::Invalid);
    typed = "-12.3";
    EXPECT_EQ(editor->validator()->validate(typed, pos), QValidator::Acceptable);

    // Code writing a cell is no edit.
    g.setText(2, 2, "4");
    EXPECT_EQ(edited.calls.size(), 4);
}

TEST_F(GridEditTest, ArrowKeysLeaveTheEditorKeepingTheTextWhenAsked) {
    // Left would move the editor's text cursor; with the setting it moves the current cell.
    for (const bool leave : {false, true}) {
        SCOPED_TRACE(leave);
        g.setArrowKeysLeaveEditor(leave);
        g.setNumber(2, 1, 5);
        g.editCell(2, 1);
        auto* editor = g.viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setText("7.25");
        QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
        QApplication::sendEvent(editor, &left);
        QApplication::processEvents();
        EXPECT_EQ(std::pair(g.activeCol(), g.activeRow()), std::pair(leave ? 1 : 2, 1));
        // Finishing an edit still open keeps the text as well.
        g.finishEdit();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the closed editor
        EXPECT_EQ(g.text(2, 1), "7.25");
    }
}

TEST(GridFigures, NumbersShowWithoutBinaryNoise) {
    const struct {
        double value;
        const char* shown;
    } cases[] = {
        {1000 * 83.3525 - 83252.5, "100"},
        {1.1 * 3, "3.3"},
        {0.1 + 0.2, "0.3"},
        {-289400.125, "-289400.125"},
        {0.00012345, "0.00012345"},
        {-0.5, "-0.5"},
        {83.2525, "83.2525"},
        {1e-12, "0"},
    };
    Grid g;
    g.setMaxCols(2);
    g.setColumnType(2, CellType::Number, 4);
    for (const auto& c : cases) {
        g.setNumber(1, 1, c.value);
        EXPECT_EQ(g.text(1, 1), c.shown) << c.value;
        // A number cell rounds to its own decimals.
        g.setNumber(2, 1, c.value);
        EXPECT_EQ(g.text(2, 1), QString::number(OraRound(c.value, 4), 'f', 4)) << c.value;
    }
}

TEST(GridLayout, ColumnsWidenToTheirWidestTextAndGoBackWhenEmptied) {
    Grid g;
    g.setMaxCols(3);
    for (int col = 1; col <= 3; ++col) {
        g.setColumnWidthChars(col, 4);
        g.setHeaderText(col, "A very long head that may stay cut");
    }
    g.setColumnWidthChars(3, 0);
    const int narrow = g.columnWidth(0);
    g.fillRows({{"-289400.125", "1", "USDINR29DEC2026"}, {"USDINR29DEC2026", "2", "x"}}, 10);
    const QFontMetrics m = g.fontMetrics();
    EXPECT_GE(g.columnWidth(0), m.horizontalAdvance("USDINR29DEC2026"));
    EXPECT_EQ(g.columnWidth(1), narrow);  // its texts fit; the head does not count
    EXPECT_TRUE(g.isColumnHidden(2));     // a hidden column stays hidden
    EXPECT_EQ(g.columnWidthChars(1), 4);  // the set width is kept for the layout
    // One cell written alone widens at once; emptying the grid gives the set widths back.
    g.setText(2, 3, "-1234567.8912");
    EXPECT_GE(g.columnWidth(1), m.horizontalAdvance("-1234567.8912"));
    g.fillRows({}, 10);
    EXPECT_EQ(g.columnWidth(0), narrow);
    EXPECT_EQ(g.columnWidth(1), narrow);
}

TEST(GridExport, NamesTheWorkbookAsWhatItIs) {
    const struct {
        const char* chosen;
        const char* written;
    } cases[] = {
        {"list", "list.xlsx"},      {"list.xls", "list.xlsx"},     {"LIST.XLS", "LIST.XLSX"},
        {"list.xlsx", "list.xlsx"}, {"list.csv", "list.csv.xlsx"},
    };
    for (const auto& c : cases) EXPECT_EQ(XlsxFileName(c.chosen), c.written) << c.chosen;
}

// The workbook and the library's own temporary files are made in a folder of the operator's
// alone, and that only in a temporary folder no one else may change (a sticky one such as /tmp
// passes): with one that others may write, the export says so, naming it, and writes nothing.
TEST(GridExport, BuildsTheWorkbookOnlyInATemporaryFolderNoOneElseMayChange) {
    QTemporaryDir dir;
    Grid g;
    g.setMaxCols(1);
    g.setMaxRows(1);
    g.setRowTexts(1, {"USD"});
    const QByteArray tmpdir = qgetenv("TMPDIR");
    struct Restore {
        QByteArray was;
        ~Restore() { qputenv("TMPDIR", was); }
    } restore{tmpdir};
    const struct {
        const char* folder;
        mode_t rights;
        bool written;
    } cases[] = {
        {"open", 0777, false},
        {"sticky", 01777, true},
        {"own", 0700, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const QString temp = dir.filePath(c.folder);
        ASSERT_TRUE(QDir().mkpath(temp));
        ASSERT_EQ(::chmod(QFile::encodeName(temp).constData(), c.rights), 0);
        qputenv("TMPDIR", QFile::encodeName(temp));
        const QString file = dir.filePath(QString(c.folder) + ".xlsx");
        QString why;
        EXPECT_EQ(ExportGridToExcel(g, file, "Sheet1", &why), c.written) << why.toStdString();
        EXPECT_EQ(QFileInfo::exists(file), c.written);
        if (!c.written) {
            EXPECT_TRUE(why.contains("The temporary folder " + temp) &&
                        why.contains("can be written by other users"))
                << why.toStdString();
        }
        // Nothing is left behind, nor anything made in a folder others may write.
        EXPECT_EQ(QDir(temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList());
    }
}

TEST(GridSnapshot, IsWhatTheGridShows) {
    Grid g;
    g.setMaxCols(4);
    g.setMaxRows(2);
    g.setColumnType(3, CellType::Number, 2);
    g.setButtonColumn(4, "Save");
    g.setColumnWidthChars(1, 0);
    for (int col = 1; col <= 4; ++col) g.setHeaderText(col, QStringLiteral("H%1").arg(col));
    g.setRowTexts(1, {"rowid", "USD", "83.1234", "ignored"});

    const Grid::Snapshot s = g.snapshot();
    EXPECT_EQ(s.columns, QList<int>({2, 3, 4}));
    EXPECT_EQ(s.numeric, QList<bool>({false, true, false}));
    EXPECT_EQ(s.headers, QStringList({"H2", "H3", "H4"}));
    EXPECT_EQ(s.rows, QList<QStringList>({{"USD", "83.12", "Save"}, {"", "", "Save"}}));
    // The driver's reading through the model agrees.
    EXPECT_EQ(modelDump(g), QList<QStringList>({s.headers, s.rows[0], s.rows[1]}));
}

}  // namespace
}  // namespace tv
