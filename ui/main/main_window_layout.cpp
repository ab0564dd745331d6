// The main window's controls and menu bar as the window is designed; start-up, the refresh cycle
// and the handlers change them later.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <iterator>

#include "grid.h"
#include "main_window.h"

namespace tv {

namespace {

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);  // status lines quote files and the database
    return label;
}

QCheckBox* makeCheck(QWidget* parent, const QString& name, const QString& text) {
    auto* check = new QCheckBox(text, parent);
    check->setObjectName(name);
    return check;
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

// A text box wide enough for `chars` characters.
QLineEdit* makeText(QWidget* parent, const QString& name, int chars) {
    auto* text = new QLineEdit(parent);
    text->setObjectName(name);
    const QFontMetrics fm(text->font());
    text->setMinimumWidth(fm.horizontalAdvance(QLatin1Char('W')) * chars / 2 +
                          fm.averageCharWidth() * chars / 2 + 12);
    text->setMaximumWidth(text->minimumWidth() * 2);
    return text;
}

Grid* makeGrid(QWidget* parent, const QString& name, int cols, int rows,
               const QStringList& heads = {}) {
    auto* grid = new Grid(parent);
    grid->setObjectName(name);
    grid->setMaxCols(cols);
    grid->setMaxRows(rows);
    for (int c = 0; c < heads.size(); ++c) {
        if (!heads[c].isEmpty()) grid->setHeaderText(c + 1, heads[c]);
    }
    return grid;
}

void setRowLabels(Grid* grid, const QStringList& labels) {
    for (int r = 0; r < labels.size(); ++r) grid->setText(1, r + 1, labels[r]);
}

void setNumberColumns(Grid* grid, std::initializer_list<int> cols, int decimals) {
    for (int c : cols) grid->setColumnType(c, CellType::Number, decimals);
}

void setColumnWidths(Grid* grid, std::initializer_list<double> chars) {
    int col = 1;
    for (double w : chars) grid->setColumnWidthChars(col++, w);
}

// Widens every column to its head and to the texts of its rows, never below minChars.
void fitColumns(Grid* grid, double minChars) {
    const QFontMetrics headFont(grid->horizontalHeader()->font());
    const QFontMetrics cellFont(grid->font());
    const double perChar = std::max(cellFont.averageCharWidth(), 1);
    for (int c = 1; c <= grid->maxCols(); ++c) {
        int pixels = headFont.horizontalAdvance(grid->headerText(c)) + 8;
        for (int r = 1; r <= grid->maxRows(); ++r)
            pixels = std::max(pixels, cellFont.horizontalAdvance(grid->text(c, r)) + 8);
        grid->setColumnWidthChars(c, std::max(minChars, std::ceil(pixels / perChar)));
    }
}

// A totals grid starts with the widths of the grid above it.
void copyColumnWidths(const Grid* from, Grid* to) {
    for (int c = 1; c <= std::min(from->maxCols(), to->maxCols()); ++c)
        to->setColumnWidthChars(c, from->columnWidthChars(c));
}

// Keeps a grid with a fixed count of rows just as high as its rows, its header row while that is
// shown, and its horizontal scroll bar while the window is too narrow for all its columns.
class RowFitter : public QObject {
  public:
    RowFitter(Grid* grid, int rows) : QObject(grid), grid_(grid), rows_(rows) {
        grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        grid->horizontalHeader()->installEventFilter(this);
        connect(grid->horizontalScrollBar(), &QScrollBar::rangeChanged, this, &RowFitter::fit);
        fit();
    }

    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::ShowToParent:
            case QEvent::HideToParent:
            case QEvent::Resize:
                fit();
                break;
            default:
                break;
        }
        return false;
    }

  private:
    void fit() {
        const QScrollBar* bar = grid_->horizontalScrollBar();
        const bool barShown = grid_->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff &&
                              bar->maximum() > bar->minimum();
        grid_->setFixedHeight(grid_->headerRowHeight() +
                              rows_ * grid_->verticalHeader()->defaultSectionSize() +
                              2 * grid_->frameWidth() + (barShown ? bar->sizeHint().height() : 0));
    }

    Grid* grid_;
    int rows_;
};

void fitToRows(Grid* grid, int rows) {
    new RowFitter(grid, rows);
}

// The small grids of the top band grow no wider than their columns.
void capToColumns(Grid* grid) {
    grid->setMaximumWidth(grid->horizontalHeader()->length() + 2 * grid->frameWidth());
}

// A totals row under a data grid: it scrolls sideways with the grid above it, whose scroll bar
// serves both.
void followScrolling(Grid* totals, Grid* above) {
    totals->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fitToRows(totals, 1);
    QObject::connect(above->horizontalScrollBar(), &QScrollBar::valueChanged,
                     totals->horizontalScrollBar(), &QScrollBar::setValue);
}

QHBoxLayout* row(std::initializer_list<QWidget*> widgets, bool stretchAtEnd = true) {
    auto* line = new QHBoxLayout;
    for (QWidget* w : widgets) line->addWidget(w);
    if (stretchAtEnd) line->addStretch(1);
    return line;
}

// Keeps the margin-exceeded panel over the middle of the tab area, which it covers while it is
// shown; it lies outside the layouts so that showing it moves nothing.
class PanelPlacer : public QObject {
  public:
    PanelPlacer(QWidget* panel, QWidget* area) : QObject(panel), panel_(panel), area_(area) {
        area->installEventFilter(this);
        place();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == area_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
            place();
        return false;
    }

  private:
    void place() {
        const QWidget* host = panel_->parentWidget();
        const QSize size = kPanelSize.boundedTo(host->size());
        const QRect area = area_->geometry();
        QRect rect(QPoint(0, 0), size);
        rect.moveCenter(area.center());
        rect.moveTop(std::max(0, std::min(rect.top(), host->height() - size.height())));
        rect.moveLeft(std::max(0, std::min(rect.left(), host->width() - size.width())));
        panel_->setGeometry(rect);
    }

    static constexpr QSize kPanelSize{665, 330};
    QWidget* panel_;
    QWidget* area_;
};

}  // namespace

void MainWindow::buildLayout() {
    setObjectName(QStringLiteral("Main"));
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralWidget"));
    setCentralWidget(central);

    // --- top band, first line ----------------------------------------------------------------
    Label14 = makeLabel(central, QStringLiteral("Label14"), QStringLiteral("Data Refresh in 1"));
    Label14->setMinimumWidth(Label14->fontMetrics().horizontalAdvance(
        QStringLiteral("Next Data Refresh will start in: 9999")));
    Check3 = makeCheck(central, QStringLiteral("Check3"), QStringLiteral("Show Saved Data Only"));
    Check2 = makeCheck(central, QStringLiteral("Check2"), QStringLiteral("Active Clients Only"));
    Check2->setChecked(true);
    Check4 = makeCheck(central, QStringLiteral("Check4"), QStringLiteral("Broad Cast Read"));
    Check5 = makeCheck(central, QStringLiteral("Check5"), QStringLiteral("OPT. Rate Fr. FUT"));
    Check7 = makeCheck(central, QStringLiteral("Check7"), QStringLiteral("Expiry Closing"));
    Command3 = makeButton(central, QStringLiteral("Command3"), QStringLiteral("OPT Pos."));
    Command7 = makeButton(central, QStringLiteral("Command7"), QStringLiteral("Pause Timer"));
    Command7->hide();
    Check14 = makeCheck(central, QStringLiteral("Check14"), QStringLiteral("Copy CNEW"));
    Check14->hide();

    // --- top band, left block ----------------------------------------------------------------
    Label9 = makeLabel(central, QStringLiteral("Label9"), QStringLiteral("Code"));
    Text2 = makeText(central, QStringLiteral("Text2"), 10);
    Command4 = makeButton(central, QStringLiteral("Command4"), QStringLiteral("Pause"));
    Command1 = makeButton(central, QStringLiteral("Command1"), QStringLiteral("Show"));
    Label12 = makeLabel(central, QStringLiteral("Label12"), QStringLiteral("Group"));
    Text11 = makeText(central, QStringLiteral("Text11"), 10);
    Check10 = makeCheck(central, QStringLiteral("Check10"), QStringLiteral("Ignore Live Rate Imp"));
    Check11 = makeCheck(central, QStringLiteral("Check11"), QStringLiteral("Only Live Rate Imp"));
    Label15 = makeLabel(central, QStringLiteral("Label15"), QStringLiteral("Refreshing...."));
    // Step captions of any length come here; they must not widen the window.
    Label15->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    Check6 = makeCheck(central, QStringLiteral("Check6"), QStringLiteral("Show Error"));
    Check12 =
        makeCheck(central, QStringLiteral("Check12"), QStringLiteral("Include BFQty in AvgRate"));
    Check8 = makeCheck(central, QStringLiteral("Check8"), QStringLiteral("With Taxes"));
    Check13 = makeCheck(central, QStringLiteral("Check13"), QStringLiteral("Ignore Margin Cal."));

    // --- top band, right block ---------------------------------------------------------------
    Grid8 = makeGrid(central, QStringLiteral("Grid8"), 5, 3,
                     {QString(), QStringLiteral("MCX"), QStringLiteral("NCDEX"),
                      QStringLiteral("USE"), QStringLiteral("BSE")});
    setRowLabels(Grid8, {QStringLiteral("Blk Code Trades"), QStringLiteral("Last Trade Time"),
                         QStringLiteral("No Of Trades.")});
    fitColumns(Grid8, 8);

    Grid9 = makeGrid(
        central, QStringLiteral("Grid9"), 9, 2,
        {QString(), QStringLiteral("Deposit (Lacs)"), QString(), QStringLiteral("Margin (Lacs)"),
         QStringLiteral("Used %"), QStringLiteral("Fut Mtm"), QStringLiteral("Option Obli"),
         QStringLiteral("Initial"), QStringLiteral("Exposure")});
    setRowLabels(Grid9, {QStringLiteral("MCX"), QStringLiteral("NCDEX")});
    Grid9->setButtonColumn(3, QStringLiteral("Save"));
    Grid9->setColumnEditable(2, true);
    setNumberColumns(Grid9, {2, 4, 5, 7}, 2);
    fitColumns(Grid9, 8);
    Grid9->setColumnWidthChars(3, 6);

    Label31 = makeLabel(central, QStringLiteral("Label31"), QStringLiteral("NSE(BroadCast)"));
    Text25 = makeText(central, QStringLiteral("Text25"), 9);
    Label24 = makeLabel(central, QStringLiteral("Label24"), QStringLiteral("MCX(BroadCast)"));
    Text16 = makeText(central, QStringLiteral("Text16"), 9);
    LBLSMS = makeLabel(central, QStringLiteral("LBLSMS"), QString());
    LBLSMS->hide();
    Label8 = makeLabel(central, QStringLiteral("Label8"), QStringLiteral("Order By"));
    Combo1 = new QComboBox(central);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->addItems({QStringLiteral("TOTAL_MTM"), QStringLiteral("TOTAL_MARGIN"),
                      QStringLiteral("ABS(DELTA)"), QStringLiteral("CODE"),
                      QStringLiteral("MCX_MARGIN"), QStringLiteral("MCX_MTM"),
                      QStringLiteral("NCDEX_MARGIN"), QStringLiteral("NCDEX_MTM")});
    Combo1->setCurrentIndex(0);
    Combo2 = new QComboBox(central);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    Combo2->addItems({QStringLiteral("ASC"), QStringLiteral("DESC")});
    Combo2->setCurrentIndex(0);
    Command6 = makeButton(central, QStringLiteral("Command6"), QStringLiteral("Send SMS"));
    Command6->hide();
    grid11 = makeGrid(central, QStringLiteral("grid11"), 2, 1,
                      {QStringLiteral("Future MTM"), QStringLiteral("Option MTM")});
    setNumberColumns(grid11, {1, 2}, 2);
    fitColumns(grid11, 11);
    Command5 = makeButton(central, QStringLiteral("Command5"), QStringLiteral("Update Charges"));

    // --- middle band: the tabs ---------------------------------------------------------------
    SSTab1 = new QTabWidget(central);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));

    auto* summaryTab = new QWidget;
    summaryTab->setObjectName(QStringLiteral("tabClientSummary"));
    Grid1 = makeGrid(
        summaryTab, QStringLiteral("Grid1"), 22, 21,
        {QStringLiteral("Client Code"), QStringLiteral("Client Name"),
         QStringLiteral("MCX Deposit"), QStringLiteral("NCDEX Deposit"),
         QStringLiteral("Total Deposit"), QStringLiteral("MCX Margin"),
         QStringLiteral("NCDEX Margin"), QStringLiteral("Total Margin"), QStringLiteral("MCX P/L"),
         QStringLiteral("NCDEX P/L"), QStringLiteral("TOTAL P/L"), QStringLiteral("CLIENT NET")});
    setNumberColumns(Grid1, {19, 21, 22}, 2);
    setNumberColumns(Grid1, {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 20}, 0);
    Grid4 = makeGrid(
        summaryTab, QStringLiteral("Grid4"), 12, 1,
        {QStringLiteral("Client Code"), QStringLiteral("Client Name"),
         QStringLiteral("MCX Deposit"), QStringLiteral("MCX Margin"), QStringLiteral("MCX P/L"),
         QStringLiteral("NCDEX Deposit"), QStringLiteral("NCDEX Margin"),
         QStringLiteral("NCDEX P/L"), QStringLiteral("MCX NET"), QStringLiteral("NCDEX NET"),
         QStringLiteral("CLIENT NET")});
    Grid4->setText(1, 1, QStringLiteral("TOTALS :"));
    setNumberColumns(Grid4, {12}, 2);
    fitColumns(Grid1, 9);
    copyColumnWidths(Grid1, Grid4);
    followScrolling(Grid4, Grid1);
    auto* summaryLayout = new QVBoxLayout(summaryTab);
    summaryLayout->setContentsMargins(2, 2, 2, 2);
    summaryLayout->setSpacing(0);
    summaryLayout->addWidget(Grid1, 1);
    summaryLayout->addWidget(Grid4);
    SSTab1->addTab(summaryTab, QStringLiteral("Client Summary"));

    auto* ratesTab = new QWidget;
    ratesTab->setObjectName(QStringLiteral("tabLiveRates"));
    lblSymbol = makeLabel(ratesTab, QStringLiteral("lblSymbol"), QStringLiteral("Symbol"));
    Text5 = makeText(ratesTab, QStringLiteral("Text5"), 10);
    lblExch = makeLabel(ratesTab, QStringLiteral("lblExch"), QStringLiteral("Exch"));
    Text12 = makeText(ratesTab, QStringLiteral("Text12"), 5);
    lblExpDt = makeLabel(ratesTab, QStringLiteral("lblExpDt"), QStringLiteral("ExpDt"));
    Text14 = makeText(ratesTab, QStringLiteral("Text14"), 10);
    lblStrk = makeLabel(ratesTab, QStringLiteral("lblStrk"), QStringLiteral("Strk"));
    Text13 = makeText(ratesTab, QStringLiteral("Text13"), 8);
    lblOpType = makeLabel(ratesTab, QStringLiteral("lblOpType"), QStringLiteral("OpType"));
    Text15 = makeText(ratesTab, QStringLiteral("Text15"), 4);
    Grid7 = makeGrid(ratesTab, QStringLiteral("Grid7"), 6, 10,
                     {QStringLiteral("EXCH"), QStringLiteral("Symbol"),
                      QStringLiteral("Expiry Date"), QStringLiteral("Rate")});
    Grid7->setButtonColumn(6, QStringLiteral("Save"));
    Grid7->setColumnEditable(4, true);
    setNumberColumns(Grid7, {4}, 2);
    // Column 5 holds the price row's identifier for the save; the operator has no use for it.
    setColumnWidths(Grid7, {7, 30, 11, 11, 0, 6});
    auto* ratesLayout = new QVBoxLayout(ratesTab);
    ratesLayout->setContentsMargins(2, 2, 2, 2);
    ratesLayout->addLayout(row(
        {lblSymbol, Text5, lblExch, Text12, lblExpDt, Text14, lblStrk, Text13, lblOpType, Text15}));
    ratesLayout->addWidget(Grid7, 1);
    SSTab1->addTab(ratesTab, QStringLiteral("Live Rates"));

    auto* tradesTab = new QWidget;
    tradesTab->setObjectName(QStringLiteral("tabTradeDetails"));
    Grid_Trade = makeGrid(tradesTab, QStringLiteral("Grid_Trade"), 8, 3,
                          {QStringLiteral("Exchange"), QStringLiteral("Buy Trades"),
                           QStringLiteral("Sell Trades"), QStringLiteral("Total Trades"),
                           QStringLiteral("Buy Turnover"), QStringLiteral("Sell Turnover"),
                           QStringLiteral("Total Turnover"), QStringLiteral("Last Trade Time")});
    setRowLabels(Grid_Trade,
                 {QStringLiteral("MCX"), QStringLiteral("NCDEX"), QStringLiteral("TOTAL")});
    setNumberColumns(Grid_Trade, {2, 3, 4, 5, 6, 7}, 0);
    fitColumns(Grid_Trade, 10);
    auto* tradesLayout = new QVBoxLayout(tradesTab);
    tradesLayout->setContentsMargins(2, 2, 2, 2);
    tradesLayout->addWidget(Grid_Trade, 1);
    SSTab1->addTab(tradesTab, QStringLiteral("Trade Details"));

    // --- lower band: one client's positions and margins --------------------------------------
    Label1 = makeLabel(central, QStringLiteral("Label1"), QStringLiteral("Position :"));
    Text3 = makeText(central, QStringLiteral("Text3"), 10);
    Check9 = makeCheck(central, QStringLiteral("Check9"), QStringLiteral("Symbol Summary"));
    Label4 = makeLabel(central, QStringLiteral("Label4"), QStringLiteral("Margin Status"));
    Text4 = makeText(central, QStringLiteral("Text4"), 10);

    Grid2 = makeGrid(
        central, QStringLiteral("Grid2"), 14, 10,
        {QStringLiteral("EXCH"), QStringLiteral("Symbol"), QStringLiteral("Option Type"),
         QStringLiteral("Strikeprice"), QStringLiteral("ExpDate"), QStringLiteral("BF Qty"),
         QStringLiteral("Same Day Net"), QStringLiteral("Total Net"), QStringLiteral("Delta"),
         QStringLiteral("Rate"), QStringLiteral("MTM"), QStringLiteral("Avg Rate"),
         QStringLiteral("Buy Qty"), QStringLiteral("Sale Qty")});
    setNumberColumns(Grid2, {6, 7, 8}, 0);
    Grid2->setColumnType(9, CellType::Number, 0, 1, 1);
    Grid2->setColumnType(10, CellType::Number, 4, 1, 10);
    Grid2->setColumnType(10, CellType::Number, 2, 11);
    setNumberColumns(Grid2, {11}, 2);
    setNumberColumns(Grid2, {12}, 4);

    Grid5 =
        makeGrid(central, QStringLiteral("Grid5"), 14, 1,
                 {QStringLiteral("EXCH"), QStringLiteral("Symbol"), QStringLiteral("Option type"),
                  QStringLiteral("Strikeprice"), QStringLiteral("ExpDate"),
                  QStringLiteral("BF Qty"), QStringLiteral("Same Day Net"),
                  QStringLiteral("Total Net"), QStringLiteral("Rate"), QStringLiteral("MTM")});
    setNumberColumns(Grid5, {9, 10, 11}, 2);
    setNumberColumns(Grid5, {6, 7, 8}, 0);
    Grid5->setColumnType(1, CellType::Number, 4, 1, 1);
    fitColumns(Grid2, 8);
    copyColumnWidths(Grid2, Grid5);
    followScrolling(Grid5, Grid2);

    Grid3 = makeGrid(central, QStringLiteral("Grid3"), 6, 10,
                     {QStringLiteral("EXCH"), QStringLiteral("Symbol"), QStringLiteral("SPAN"),
                      QStringLiteral("Expo Margin"), QStringLiteral("Add. + Cash Mgn"),
                      QStringLiteral("Total Margin")});
    setNumberColumns(Grid3, {3, 4, 5, 6}, 2);

    Grid6 = makeGrid(central, QStringLiteral("Grid6"), 6, 1,
                     {QStringLiteral("EXCH"), QStringLiteral("Symbol"), QStringLiteral("SPAN"),
                      QStringLiteral("Expo Margin"), QString(), QStringLiteral("Total Margin")});
    Grid6->setText(1, 1, QStringLiteral("TOTAL"));
    setNumberColumns(Grid6, {3, 4, 5, 6}, 2);
    fitColumns(Grid3, 10);
    copyColumnWidths(Grid3, Grid6);
    followScrolling(Grid6, Grid3);

    // --- margin-exceeded panel ---------------------------------------------------------------
    Frame1 = new QFrame(central);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::Panel);
    Frame1->setFrameShadow(QFrame::Raised);
    Frame1->setLineWidth(2);
    Frame1->setAutoFillBackground(true);
    Label11 = makeLabel(Frame1, QStringLiteral("Label11"),
                        QStringLiteral("Margin Exceeded for These Clients"));
    QFont heading = Label11->font();
    heading.setBold(true);
    Label11->setFont(heading);
    Grid10 = makeGrid(Frame1, QStringLiteral("Grid10"), 6, 15,
                      {QStringLiteral("Client Code"), QStringLiteral("Client Name"),
                       QStringLiteral("Total Deposit"), QStringLiteral("Margin"),
                       QStringLiteral("Limit %"), QStringLiteral("Margin Used %")});
    setNumberColumns(Grid10, {3, 4, 5, 6}, 2);
    fitColumns(Grid10, 10);
    Grid10->setColumnWidthChars(2, 24);
    Picture1 = new QToolButton(Frame1);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    Picture1->setAutoRaise(true);
    Picture1->setToolTip(QStringLiteral("Export to Excel"));
    Command2 = makeButton(Frame1, QStringLiteral("Command2"), QStringLiteral("Exit(Esc)"));
    // The window's cancel button: Esc reaches it only while the panel is shown.
    Command2->setShortcut(QKeySequence(Qt::Key_Escape));
    auto* frameLayout = new QVBoxLayout(Frame1);
    frameLayout->addWidget(Label11);
    frameLayout->addWidget(Grid10, 1);
    auto* frameButtons = new QHBoxLayout;
    frameButtons->addWidget(Picture1);
    frameButtons->addStretch(1);
    frameButtons->addWidget(Command2);
    frameLayout->addLayout(frameButtons);
    Frame1->hide();

    // --- footer and the hidden holders -------------------------------------------------------
    Label7 = makeLabel(central, QStringLiteral("Label7"), QStringLiteral("Powered By:"));
    auto* supplierName =
        makeLabel(central, QStringLiteral("lblSupplierName"), QStringLiteral("TERAVOLK Systems"));
    auto* supplierAddress = makeLabel(central, QStringLiteral("lblSupplierAddress"),
                                      QStringLiteral("12 Harbour Lane, Port District"));
    auto* supplierPhone =
        makeLabel(central, QStringLiteral("lblSupplierPhone"), QStringLiteral("Tel. 000-0000000"));
    Label6 = makeLabel(central, QStringLiteral("Label6"), QStringLiteral("Trade Date"));
    Text1 = makeText(central, QStringLiteral("Text1"), 10);
    Label17 = makeLabel(central, QStringLiteral("Label17"), QStringLiteral("Near Expiry"));
    Text6 = makeText(central, QStringLiteral("Text6"), 10);
    Check1 = makeCheck(central, QStringLiteral("Check1"), QStringLiteral("UserID wise Import"));
    for (QWidget* w : std::initializer_list<QWidget*>{Label6, Text1, Label17, Text6, Check1})
        w->hide();

    // --- timers ------------------------------------------------------------------------------
    DataTimer = new QTimer(this);
    DataTimer->setObjectName(QStringLiteral("DataTimer"));
    DataTimer->setInterval(1000);
    SMSTimer = new QTimer(this);
    SMSTimer->setObjectName(QStringLiteral("SMSTimer"));
    SMSTimer->setInterval(1000);

    // --- the bands ---------------------------------------------------------------------------
    auto* leftBlock = new QGridLayout;
    leftBlock->setVerticalSpacing(2);
    leftBlock->addWidget(Label9, 0, 0);
    leftBlock->addWidget(Text2, 0, 1);
    leftBlock->addLayout(row({Command4, Command1}), 0, 2);
    leftBlock->addWidget(Label12, 1, 0);
    leftBlock->addWidget(Text11, 1, 1);
    leftBlock->addLayout(row({Check10, Check11}), 1, 2);
    leftBlock->addWidget(Label15, 2, 0, 1, 3);
    leftBlock->addLayout(row({Check6, Check12}), 3, 0, 1, 3);
    leftBlock->addLayout(row({Check8, Check13}), 4, 0, 1, 3);
    leftBlock->setRowStretch(5, 1);

    fitToRows(Grid8, 3);
    fitToRows(Grid9, 2);
    fitToRows(grid11, 1);
    for (Grid* g : {Grid8, Grid9, grid11}) capToColumns(g);
    grid11->setMinimumWidth(grid11->maximumWidth());
    auto* gridsBlock = new QGridLayout;
    gridsBlock->setVerticalSpacing(2);
    gridsBlock->addWidget(Grid8, 0, 0);
    gridsBlock->addWidget(grid11, 0, 1, Qt::AlignLeft | Qt::AlignTop);
    gridsBlock->addWidget(Grid9, 1, 0, 1, 2);
    gridsBlock->setColumnStretch(0, 1);
    gridsBlock->setRowStretch(2, 1);

    for (QLineEdit* box : {Text25, Text16}) box->setFixedWidth(box->minimumWidth());
    auto* sideBlock = new QGridLayout;
    sideBlock->setVerticalSpacing(2);
    sideBlock->addWidget(Label31, 0, 0);
    sideBlock->addWidget(Text25, 0, 1);
    sideBlock->addWidget(Label24, 1, 0);
    sideBlock->addWidget(Text16, 1, 1);
    sideBlock->addWidget(Label8, 2, 0, 1, 2);
    sideBlock->addLayout(row({Combo1, Combo2}), 3, 0, 1, 2);
    sideBlock->addLayout(row({Command6, Command5}), 4, 0, 1, 2);
    sideBlock->addWidget(LBLSMS, 5, 0, 1, 2);
    sideBlock->setRowStretch(6, 1);

    auto* blocks = new QHBoxLayout;
    blocks->setSpacing(12);
    blocks->addLayout(leftBlock);
    blocks->addLayout(gridsBlock, 1);
    blocks->addLayout(sideBlock);

    auto* firstLine =
        row({Label14, Check3, Check2, Check4, Check5, Check7, Command3, Command7, Check14});

    auto* lower = new QGridLayout;
    lower->setVerticalSpacing(0);
    lower->addLayout(row({Label1, Text3, Check9}), 0, 0);
    lower->addLayout(row({Label4, Text4}), 0, 1);
    lower->addWidget(Grid2, 1, 0);
    lower->addWidget(Grid5, 2, 0);
    lower->addWidget(Grid3, 1, 1);
    lower->addWidget(Grid6, 2, 1);
    lower->setColumnStretch(0, 2);
    lower->setColumnStretch(1, 1);
    lower->setRowStretch(1, 1);

    auto* footer = row({Label7, supplierName, supplierAddress, supplierPhone});
    footer->setSpacing(12);
    for (QWidget* w : std::initializer_list<QWidget*>{Label6, Text1, Label17, Text6, Check1})
        footer->addWidget(w);

    auto* bands = new QVBoxLayout(central);
    bands->setContentsMargins(6, 4, 6, 2);
    bands->setSpacing(4);
    bands->addLayout(firstLine);
    bands->addLayout(blocks);
    bands->addWidget(SSTab1, 3);
    bands->addLayout(lower, 2);
    bands->addLayout(footer);

    // Minimum heights that let the five bands share a 1280 x 720 screen.
    for (Grid* g : {Grid1, Grid7, Grid_Trade}) g->setMinimumHeight(80);
    for (Grid* g : {Grid2, Grid3}) g->setMinimumHeight(70);
    setMinimumSize(1100, 620);

    new PanelPlacer(Frame1, SSTab1);
    Frame1->raise();
}

void MainWindow::buildMenus() {
    // The menu bar in its order; an item with a parent belongs to that item's submenu.
    struct Entry {
        const char* parent;
        const char* name;
        const char* caption;
    };
    static constexpr Entry kItems[] = {
        {"", "m_start", "Start"},
        {"", "m_master", "&Master"},
        {"m_master", "m_clientmaster", "Client Master"},
        {"m_master", "m_parameters", "Parameters"},
        {"m_master", "m_cruser", "UserID Maintenance"},
        {"m_master", "m_Expomgn", "Exposure Margin % Entry/Edit"},
        {"m_master", "expchng", "Expiry Date Change"},
        {"m_master", "m_marginbenmst", "Symbol Master(Margin Benefit)"},
        {"m_master", "stcd", "Store Today's Closing Data"},
        {"m_master", "m_smsmenu", "SMS Gateway Setting"},
        {"", "m_process", "&Process"},
        {"m_process", "m_daystart", "Day Start"},
        {"m_process", "m_contimp", "Contract Master Import"},
        {"m_process", "cnimp", "Closing File Import"},
        {"m_process", "m_UserImp", "UserID File Import"},
        {"m_process", "m_posimp", "Position File Import"},
        {"m_process", "m_riskparam", "Risk Parametes Import"},
        {"m_process", "m_finimp", "Financial Import"},
        {"m_process", "m_Expomgnimp", "Exposure Margin % Import"},
        {"m_process", "m_margimp", "DLYMGN Import"},
        {"m_process", "m_update", "Start Update"},
        {"", "m_reports", "&Reports"},
        {"m_reports", "m_netpos", "Net Position"},
        {"m_reports", "m_drcrlist", "Debtor/Creditor List"},
        {"m_reports", "m_comp_margin", "Comparative Margin Report"},
        {"m_reports", "m_symbolwisemargin", "Symbolwise Margin"},
        {"m_reports", "symmar", "SymbolWise Margin ( Per Lot)"},
        {"m_reports", "m_scripnetpos", "Symbolwise Net Position"},
        {"m_reports", "m_expalert", "Expiry Alert"},
        {"m_reports", "m_turnover_detail", "Turnover Report"},
        {"m_reports", "m_watchwindow", "Watch Window"},
        {"m_reports", "m_tradedetail", "Trade Details"},
        {"m_reports", "m_smslog", "SMS Log Report"},
        {"m_reports", "m_tunning", "Data Tunning"},
        {"", "m_dataref", "Data Refresh"},
        {"", "dbback", "DataBase Backup"},
        {"", "m_custom_view", "Customize View"},
        {"", "m_droptemp", "Drop Temporary Tables"},
        {"", "m_query_bld", "&Query"},
        {"", "m_exit", "&Exit"},
    };
    static constexpr const char* kSubmenus[] = {"m_master", "m_process", "m_reports"};
    // Items that work before any other window is registered; the rest stay off until theirs is.
    static constexpr const char* kReady[] = {"m_parameters", "m_update", "m_exit"};

    auto listed = [](const auto& names, const char* name) {
        return std::any_of(std::begin(names), std::end(names),
                           [name](const char* n) { return std::strcmp(n, name) == 0; });
    };

    QMenuBar* bar = menuBar();
    QHash<QString, QMenu*> submenus;
    for (const Entry& entry : kItems) {
        const QString name = QString::fromUtf8(entry.name);
        const QString caption = QString::fromUtf8(entry.caption);
        if (listed(kSubmenus, entry.name)) {
            auto* menu = new QMenu(caption, this);
            menu->menuAction()->setObjectName(name);
            bar->addMenu(menu);
            submenus.insert(name, menu);
            continue;
        }
        auto* action = new QAction(caption, this);
        action->setObjectName(name);
        action->setEnabled(listed(kReady, entry.name));
        if (*entry.parent == '\0')
            bar->addAction(action);
        else
            submenus.value(QString::fromUtf8(entry.parent))->addAction(action);
    }
}

QAction* MainWindow::menuItem(const QString& name) const {
    return findChild<QAction*>(name);
}

}  // namespace tv
