// The driver with a small test window added, so the driver's own steps can be shown to work.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <stdexcept>
#include <utility>

#include "app_context.h"
#include "date_box.h"
#include "driver.h"
#include "excel_export.h"
#include "feed_context.h"
#include "grid.h"
#include "grid_print.h"
#include "main_window_find.h"
#include "oracle_values.h"
#include "report_window.h"

namespace {

// Upper-cases typed letters, as the login boxes do.
class UpperCaseKeys : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->text().isEmpty() || key->text() == key->text().toUpper()) return false;
        QKeyEvent upper(QEvent::KeyPress, key->key(), key->modifiers(), key->text().toUpper());
        QCoreApplication::sendEvent(target, &upper);
        return true;
    }
};

// A small report window on the shared conventions: a date box, an upper-casing box, a count of
// records to show, a grid of 15 initial rows with a total, export and print.
class TestReport : public tv::ReportWindow {
  public:
    explicit TestReport(tv::AppContext& ctx)
        : ReportWindow(ctx, QStringLiteral("TestReport"), QStringLiteral("Test Report")) {
        auto* layout = new QVBoxLayout(this);
        auto edit = [&](const char* name, const QString& text = {}) {
            auto* e = new QLineEdit(text, this);
            e->setObjectName(name);
            layout->addWidget(e);
            return e;
        };
        auto* date = edit("Text1");
        auto* upper = edit("Text2");
        edit("Text3");
        count_ = edit("Text4", QStringLiteral("0"));
        leaves_ = new QLabel(QStringLiteral("0"), this);
        leaves_->setObjectName("Label1");
        total_ = new QLabel(this);
        total_->setObjectName("Label2");
        grid_ = new tv::Grid(this);
        grid_->setObjectName("Grid1");
        grid_->setMaxCols(2);
        grid_->setHeaderText(1, "Code");
        grid_->setHeaderText(2, "Amount");
        grid_->setColumnType(2, tv::CellType::Number, 2);
        grid_->setMaxRows(15);
        auto button = [&](const char* name, const QString& caption) {
            auto* b = new QPushButton(caption, this);
            b->setObjectName(name);
            layout->addWidget(b);
            return b;
        };
        auto* show = button("Command1", "Show(F8)");
        auto* exit = button("Command2", "Exit(Esc)");
        auto* exportButton = button("Command3", "Export");
        auto* print = button("Command4", "Print(F12)");
        for (QWidget* w : std::initializer_list<QWidget*>{leaves_, total_, grid_})
            layout->addWidget(w);

        setExitButton(exit, tv::EscPresses::Yes);
        bindKey(Qt::Key_F8, show);
        addOption("m_print", "Print", print, QKeySequence(Qt::Key_F12));
        addOption("m_exit", "Exit", nullptr);
        setKeyFilter(upper, tv::KeyFilter::UpperCase | tv::KeyFilter::EnterAsTab);
        addDateBox(date, tv::DateBox::Checked,
                   [this] { leaves_->setText(QString::number(leaves_->text().toInt() + 1)); });
        connect(show, &QPushButton::clicked, this, [this] { Show(); });
        connect(exportButton, &QPushButton::clicked, this, [this, &ctx] {
            tv::ExportGrid(*grid_, ctx.ui(), ctx.settings().workFile("\\Test_Report.XLS"),
                           "Test Sheet", "File Exported Successfully");
        });
        connect(print, &QPushButton::clicked, this,
                [this, &ctx] { tv::PrintGrid(*grid_, ctx.ui(), "Test Report"); });
    }

    // Record i has the amount i x 10.5, negative for every third; those rows are marked.
    void Show() {
        tv::Grid_sort(*grid_);
        QList<QStringList> rows;
        for (int i = 1; i <= count_->text().toInt(); ++i)
            rows << QStringList{QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0')),
                                tv::numberText((i % 3 == 0 ? -10.5 : 10.5) * i)};
        grid_->fillRows(rows, 15);
        for (int row = 1; row <= rows.size(); ++row)
            if (row % 3 == 0) {
                grid_->setRowColors(row, QColor("#FFC0C0"), QColor("#FF0000"));
                grid_->setRowBold(row, true);
            }
        total_->setText(tv::numberText(tv::ColumnTotal(*grid_, 2)));
    }

  private:
    QLineEdit* count_;
    QLabel* leaves_;
    QLabel* total_;
    tv::Grid* grid_;
};

QWidget* makeTestWindow(tv::AppContext& ctx) {
    auto* w = new QMainWindow;
    w->setObjectName("TestWin");
    w->setWindowTitle("Driver Test");
    auto* central = new QWidget(w);
    auto* layout = new QVBoxLayout(central);
    w->setCentralWidget(central);

    auto* text1 = new QLineEdit(central);
    text1->setObjectName("Text1");
    auto* text2 = new QLineEdit(central);
    text2->setObjectName("Text2");
    text2->installEventFilter(new UpperCaseKeys(text2));
    auto* combo = new QComboBox(central);
    combo->setObjectName("Combo1");
    combo->addItems({"NSE", "MCX"});
    auto* check = new QCheckBox("Show Error", central);
    check->setObjectName("Check1");
    auto* option = new QRadioButton("Option", central);
    option->setObjectName("Option1");
    auto* date = new QDateEdit(central);
    date->setObjectName("DTPicker1");
    date->setDisplayFormat("dd-MM-yyyy");
    auto* label = new QLabel("idle", central);
    label->setObjectName("Label1");
    auto* ticks = new QLabel("0", central);
    ticks->setObjectName("Label2");
    auto* ask = new QPushButton("Ask", central);
    ask->setObjectName("Command1");
    auto* openDialog = new QPushButton("Dialog", central);
    openDialog->setObjectName("Command2");
    auto* broken = new QPushButton("Broken", central);
    broken->setObjectName("Command3");
    auto* validate = new QPushButton("Validate", central);
    validate->setObjectName("Command4");
    auto* disabled = new QPushButton("Off", central);
    disabled->setObjectName("Command5");
    disabled->setEnabled(false);
    auto* report = new QPushButton("Report", central);
    report->setObjectName("Command6");
    QObject::connect(report, &QPushButton::clicked, w,
                     [&ctx] { ctx.OpenWindow("TestReportModeless"); });
    layout->addWidget(report);
    // Counts to 3, letting the event loop run after each count, as an import's counter does.
    auto* counting = new QPushButton("Count", central);
    counting->setObjectName("Command7");
    QObject::connect(counting, &QPushButton::clicked, w, [label] {
        for (int i = 1; i <= 3; ++i) {
            label->setText(QString::number(i));
            QCoreApplication::processEvents();
        }
    });
    // Arms timed work that lets the event loop run until Text1 says "stop" (10 s at most).
    auto* timed = new QPushButton("Timed", central);
    timed->setObjectName("Command8");
    QObject::connect(timed, &QPushButton::clicked, w, [w, label, text1] {
        QTimer::singleShot(0, w, [label, text1] {
            label->setText("working");
            const QDeadlineTimer deadline(10000);
            while (text1->text() != "stop" && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            label->setText(deadline.hasExpired() ? "timed out" : "done");
        });
    });
    // Lets the event loop run until Text1 says "stop" (10 s at most), as the step's own handler.
    auto* held = new QPushButton("Held", central);
    held->setObjectName("Command9");
    QObject::connect(held, &QPushButton::clicked, w, [label, text1] {
        label->setText("working");
        const QDeadlineTimer deadline(10000);
        while (text1->text() != "stop" && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        label->setText(deadline.hasExpired() ? "timed out" : "done");
    });
    layout->addWidget(counting);
    layout->addWidget(timed);
    layout->addWidget(held);
    auto* hidden = new QLabel("hidden", central);
    hidden->setObjectName("Label3");
    hidden->hide();
    auto* grid = new QTableWidget(2, 3, central);
    grid->setObjectName("Grid1");
    grid->setHorizontalHeaderLabels({"Client", "Hidden", "Margin"});
    grid->setColumnHidden(1, true);
    grid->setItem(0, 0, new QTableWidgetItem("C1"));
    grid->setItem(0, 2, new QTableWidgetItem("1500.5"));
    grid->setItem(1, 0, new QTableWidgetItem("C2"));
    for (QWidget* c :
         std::initializer_list<QWidget*>{text1, text2, combo, check, option, date, label, ticks,
                                         ask, openDialog, broken, validate, disabled, hidden, grid})
        layout->addWidget(c);

    auto* menu = w->menuBar()->addMenu("&File");
    auto* exitItem = new QAction("&Exit", w);
    exitItem->setObjectName("m_exit");
    menu->addAction(exitItem);
    auto* offItem = new QAction("Off", w);
    offItem->setObjectName("m_off");
    offItem->setEnabled(false);
    menu->addAction(offItem);

    tv::Interaction& ui = ctx.ui();
    QObject::connect(exitItem, &QAction::triggered, w, [&ui] { ui.endProgram("&Exit"); });
    QObject::connect(ask, &QPushButton::clicked, w, [&ui, label] {
        const auto a =
            ui.message("Are You Sure", "Confirm", tv::Icon::Question, tv::Buttons::YesNo);
        label->setText(a == tv::Answer::Yes ? "yes" : "no");
    });
    QObject::connect(broken, &QPushButton::clicked, w, [label] {
        label->setText("before");
        throw std::runtime_error("division by zero");
    });
    QObject::connect(validate, &QPushButton::clicked, w,
                     [&ui, text1] { tv::ValidateDateBox(*text1, ui); });
    QObject::connect(openDialog, &QPushButton::clicked, w, [w, label] {
        QDialog dialog(w);
        dialog.setObjectName("Dialog1");
        dialog.setWindowTitle("Inner");
        auto* box = new QLineEdit(&dialog);
        box->setObjectName("Text9");
        auto* ok = new QPushButton("OK", &dialog);
        ok->setObjectName("cmdOk");
        auto* l = new QVBoxLayout(&dialog);
        l->addWidget(box);
        l->addWidget(ok);
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        dialog.exec();
        label->setText("dialog:" + box->text());
    });
    auto* timer = new QTimer(w);
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, w,
                     [ticks] { ticks->setText(QString::number(ticks->text().toInt() + 1)); });
    timer->start();
    return w;
}

// From now on the open main window's NSE trade import stops at its first yield, after its first
// batch, and lets the event loop run there until the program's end is asked (20 s at most): a
// refresh certain to be under way, between two batches, when a step put off with later: lands.
// Prints HELD<TAB>ended or HELD<TAB>timed out when it goes on.
QString holdTradeImport(tv::AppContext& ctx, const QStringList&) {
    tv::MainWindow* main = tv::OpenMainWindow();
    if (!main) throw std::invalid_argument("the window Main is not open");
    main->refreshSteps.NSE_TradeImport =
        [&ctx, inner = main->refreshSteps.NSE_TradeImport](const tv::FeedContext& fc) {
            tv::FeedContext held = fc;
            held.yield = [&ctx, yield = fc.yield, first = true]() mutable {
                if (std::exchange(first, false)) {
                    const QDeadlineTimer deadline(20000);
                    const tv::EventLoopTurn turn;
                    while (!ctx.exitRequested() && !deadline.hasExpired())
                        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
                    std::puts(ctx.exitRequested() ? "HELD\tended" : "HELD\ttimed out");
                    std::fflush(stdout);
                }
                if (yield) yield();
            };
            inner(held);
        };
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    return tv::RunDriver(argc, argv, [](tv::DriveRegistry& r) {
        r.procedures["HoldTradeImport"] = holdTradeImport;
        r.windows["TestWin"] = {makeTestWindow, false};
        r.windows["TestReport"] = {
            [](tv::AppContext& c) -> QWidget* { return tv::SingleInstance<TestReport>(c); }, true};
        r.windows["TestReportModeless"] = {[](tv::AppContext& c) -> QWidget* {
                                               auto* w = new TestReport(c);
                                               w->setObjectName("TestReportModeless");
                                               return w;
                                           },
                                           false};
    });
}
