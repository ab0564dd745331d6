#include "mtm_summary_window.h"

#include <QCloseEvent>
#include <QColor>
#include <QCoreApplication>
#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "app_context.h"
#include "db_helpers.h"
#include "deposit_report_window.h"
#include "feed_context.h"
#include "grid.h"
#include "interaction.h"
#include "mtm_summary.h"
#include "trade_table_controls_window.h"

namespace tv {

namespace {

constexpr int kInitialRows = 10;
constexpr int kImportEvery = 20;  // seconds

QLabel* namedLabel(QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QLineEdit* legendBox(QWidget* parent, const char* name, const QColor& back) {
    QLineEdit* box = NamedText(parent, name);
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    box->setFixedWidth(40);
    box->setStyleSheet(QStringLiteral("background-color: %1;").arg(back.name()));
    return box;
}

}  // namespace

MtmSummaryWindow::MtmSummaryWindow(AppContext& ctx, QWidget* parent)
    : ReportWindow(ctx, QStringLiteral("MTMSumm"), QStringLiteral("MTM Summary"), parent) {
    DTP1 = new QDateEdit(QDate::currentDate(), this);
    DTP1->setObjectName(QStringLiteral("DTP1"));
    DTP1->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    DTP1->setCalendarPopup(true);
    Text1 = NamedText(this, "Text1");
    Command1 = NamedButton(this, "Command1", QStringLiteral("..."));
    Text2 = NamedText(this, "Text2");
    Text2->setReadOnly(true);
    Label4 = namedLabel(this, "Label4", QStringLiteral("Next Import in"));
    Label11 = namedLabel(this, "Label11", QString::number(kImportEvery));
    Command2 = NamedButton(this, "Command2", QStringLiteral("Import(F9)"));
    Command4 = NamedButton(this, "Command4", QStringLiteral("Show(F8)"));
    Command3 = NamedButton(this, "Command3", QStringLiteral("Exit(Esc)"));
    Grid1 = NamedGrid(this, "Grid1",
                      {QStringLiteral("Code"), QStringLiteral("MTM"), QStringLiteral("Balance")},
                      kInitialRows);
    Grid1->setColumnType(2, CellType::Number, 2);
    Grid1->setColumnType(3, CellType::Number, 2);
    Grid1->setColumnWidthChars(2, 14);
    Grid1->setColumnWidthChars(3, 14);
    Text3 = legendBox(this, "Text3", QColor(QRgb(kMtmDarkOrange)));
    Text4 = legendBox(this, "Text4", QColor(QRgb(kMtmBlue)));
    Text5 = legendBox(this, "Text5", QColor(QRgb(kMtmTeal)));
    Label5 = namedLabel(this, "Label5", QStringLiteral("MTM>= 80% of Balance"));
    Label6 = namedLabel(this, "Label6", QStringLiteral("MTM<= 80%  and >=60% of Balance"));
    Label7 = namedLabel(this, "Label7", QStringLiteral("MTM<= 60% of Balance"));

    auto* fields = new QGridLayout;
    fields->addWidget(namedLabel(this, "Label1", QStringLiteral("Date")), 0, 0);
    fields->addWidget(DTP1, 0, 1);
    fields->addWidget(namedLabel(this, "Label2", QStringLiteral("File Path")), 1, 0);
    fields->addWidget(Text1, 1, 1);
    fields->addWidget(Command1, 1, 2);
    fields->addWidget(namedLabel(this, "Label3", QStringLiteral("Records")), 2, 0);
    fields->addWidget(Text2, 2, 1);
    auto* countdown = new QHBoxLayout;
    countdown->addWidget(Label4);
    countdown->addWidget(Label11);
    countdown->addStretch(1);
    fields->addLayout(countdown, 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {Command2, Command4, Command3}) buttons->addWidget(b);
    auto* legend = new QGridLayout;
    legend->addWidget(Text3, 0, 0);
    legend->addWidget(Label5, 0, 1);
    legend->addWidget(Text4, 1, 0);
    legend->addWidget(Label6, 1, 1);
    legend->addWidget(Text5, 2, 0);
    legend->addWidget(Label7, 2, 1);
    auto* all = new QVBoxLayout(this);
    all->addLayout(fields);
    all->addLayout(buttons);
    all->addWidget(Grid1, 1);
    all->addLayout(legend);
    resize(520, 560);

    setExitButton(Command3, EscPresses::No);
    addOption(QStringLiteral("m_import"), QStringLiteral("Import"), Command2, Qt::Key_F9);
    addOption(QStringLiteral("m_show"), QStringLiteral("Show"), Command4, Qt::Key_F8);
    addOption(QStringLiteral("m_exit"), QStringLiteral("Exit"), nullptr);
    NameOptionsMenu(*this);
    connect(Command1, &QPushButton::clicked, this, [this] { chooseFile(); });
    connect(Command2, &QPushButton::clicked, this, [this] { importNow(); });
    connect(Command4, &QPushButton::clicked, this, [this] { showSummary(); });

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    // A timer does not fire again while its own handler runs. The tick runs from the event loop
    // instead, so that the ticks go on (below zero) during the import a tick has started.
    connect(
        Timer1, &QTimer::timeout, this, [this] { tick(); }, Qt::QueuedConnection);
    Timer1->start();
}

void MtmSummaryWindow::chooseFile() {
    const QString path =
        ctx().ui().openFileName(QStringLiteral("Open File To Import"),
                                QStringLiteral("Excel Files (*.xls);;All Files (*.*)"));
    if (!path.isEmpty()) Text1->setText(path);
}

bool MtmSummaryWindow::excelimport(const QString& closDate, const QString& fileName) {
    if (importing_) return false;
    const ImportRunning running(*this);
    return importWorkbook(closDate, fileName);
}

bool MtmSummaryWindow::importWorkbook(const QString& closDate, const QString& fileName) {
    // "&Exit" while the import lets the event loop run: the connection stays open until the
    // import has rolled back and returned.
    const WorkInProgress working(ctx());
    try {
        const Database::NamedWork named(ctx().db(), QStringLiteral("the closing price import"));
        ImportClosingPrices(ctx().db(), closDate, fileName, [this](int count) {
            Text2->setText(QString::number(count));
            Text2->repaint();
            // The window keeps answering; the operator's input waits for the import's end.
            // Timers run: the countdown counts on, a close waits until the import has ended.
            LetEventLoopRun(QEventLoop::ExcludeUserInputEvents);
            if (ctx().exitRequested()) throw WorkStopped{};
        });
        return true;
    } catch (const WorkStopped&) {
        // The prices stay as they were: the program is ending.
        return false;
    } catch (const std::exception& e) {
        ShowError(ctx().ui(), e);
        return false;
    }
}

MtmSummaryWindow::ImportRunning::ImportRunning(MtmSummaryWindow& w) : w_(w) {
    w_.importing_ = true;
}

// On every way out, also an error: the count that ran past 0 starts again, and a close asked
// for meanwhile is done from the event loop, once the import's handler has returned.
MtmSummaryWindow::ImportRunning::~ImportRunning() {
    w_.importing_ = false;
    if (w_.secondsLeft_ <= 0) w_.secondsLeft_ = kImportEvery;
    if (w_.closeAfterImport_) QMetaObject::invokeMethod(&w_, &QWidget::close, Qt::QueuedConnection);
}

void MtmSummaryWindow::importNow() {
    // A second import inside the first would replace the prices the first is still writing.
    if (importing_) return;
    {
        const ImportRunning running(*this);
        if (Text1->text().isEmpty()) {
            ctx().ui().message(QStringLiteral("Import File is Missing!"),
                               QStringLiteral("Validate"), Icon::Information);
            return;
        }
        importWorkbook(DTP1->date().toString(QStringLiteral("dd-MM-yyyy")), Text1->text());
    }
    if (ctx().exitRequested()) return;
    showSummary();
}

void MtmSummaryWindow::closeEvent(QCloseEvent* event) {
    if (importing_) {
        closeAfterImport_ = true;
        event->ignore();
        return;
    }
    ReportWindow::closeEvent(event);
}

void MtmSummaryWindow::showSummary() {
    // The import shows the grid when it has ended; a grid read now would show half of it.
    if (importing_) return;
    const QList<MtmSummaryRow> rows = MtmSummary(ctx().db(), DTP1->date());
    Grid1->beginUpdate();
    Grid1->clearRows();
    if (rows.isEmpty()) {
        Grid1->setMaxRows(kInitialRows);
        Grid1->endUpdate();
        return;
    }
    Grid1->setMaxRows(rows.size());
    for (int r = 1; r <= rows.size(); ++r) {
        const MtmSummaryRow& row = rows[r - 1];
        Grid1->setText(1, r, row.code);
        Grid1->setNumber(2, r, row.mtm);
        Grid1->setNumber(3, r, row.balance);
        const QColor band(QRgb(MtmBand(row.mtm, row.balance)));
        for (int c = 1; c <= 3; ++c) Grid1->setCellColors(c, r, band, QColor(QRgb(kMtmBandText)));
    }
    Grid1->endUpdate();
}

void MtmSummaryWindow::tick() {
    // Ticks while the program ends (inside work winding down) start nothing.
    if (ctx().exitRequested()) return;
    --secondsLeft_;
    Label11->setText(QString::number(secondsLeft_));
    Label11->repaint();
    // Ticks during an import (or its message box), also one started by Import(F9), count on
    // below zero and start nothing.
    if (secondsLeft_ != 0 || importing_) return;
    // Inside other work on the shared connection the count stays at 0 until that work ends.
    if (ConnectionBusy(ctx())) {
        secondsLeft_ = 1;
        return;
    }
    RunGuarded(ctx().ui(), [this] { importNow(); });
    secondsLeft_ = kImportEvery;
}

}  // namespace tv
