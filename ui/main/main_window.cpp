#include "main_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDate>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <cmath>
#include <utility>

#include "app_context.h"
#include "closing_rate_entry_window.h"
#include "column_layout.h"
#include "database.h"
#include "db_helpers.h"
#include "excel_attachment.h"
#include "expiry_alert_window.h"
#include "firm_pattern.h"
#include "grid.h"
#include "login_dialog.h"
#include "parameter_row.h"
#include "parameter_window.h"
#include "schema_upgrade.h"
#include "settings_row.h"
#include "startup_checks.h"
#include "trade_confirmation.h"
#include "trade_summary.h"

namespace tv {

namespace {

// The least time between two turns of the event loop inside a refresh.
constexpr qint64 kYieldEveryMs = 20;

// Widths stored in twips; the screen works in pixels (96 per inch, 1440 twips per inch).
int twipsToPixels(int twips) {
    return twips / 15;
}

}  // namespace

MainWindow::MainWindow(AppContext& ctx, QWidget* parent) : QMainWindow(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("Main"));
    setWindowTitle(kDataSourceName);
    buildLayout();
    buildMenus();
    connectHandlers();
    // The rate imports of the refresh read the two option-price boxes as they stand at the time.
    RateImportScreen screen;
    screen.optRateFromFuture = [this] { return Check5->isChecked(); };
    screen.expiryClosing = [this] { return Check7->isChecked(); };
    screen.setClientCode = [this](const QString& text) { Text4->setText(text); };
    screen.setMarginStatus = [this](const QString& text) {
        Label11->setText(text);
        Label11->repaint();
    };
    refreshSteps = DefaultRefreshSteps(screen);
}

MainWindow::~MainWindow() = default;

void MainWindow::connectHandlers() {
    connect(menuItem(QStringLiteral("m_exit")), &QAction::triggered, this,
            [this] { exitProgram(); });
    connect(menuItem(QStringLiteral("m_update")), &QAction::triggered, this,
            [this] { StartUpdate(ctx_.db(), ctx_.ui(), ctx_.session().CompanyName); });
    connect(menuItem(QStringLiteral("m_parameters")), &QAction::triggered, this, [this] {
        ParameterWindow window(
            ctx_, [this](const MainWindowSettings& w) { Check1->setChecked(w.userIdImport); },
            this);
        window.exec();
    });
    connect(SSTab1, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 2) ShowTradeSummary();
    });
    connect(SMSTimer, &QTimer::timeout, this, [this] { smsTick(); });
    connect(Command3, &QPushButton::clicked, this,
            [this] { ctx_.OpenWindow(QStringLiteral("optpos")); });
    connect(Grid2, &Grid::cellClicked, this, [this](int col, int row) { openTradeBook(col, row); });
    connect(Grid3, &Grid::cellClicked, this, [this] { showMarginDetail(); });
    connect(Command6, &QPushButton::clicked, this, [this] { sendSmsNow(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(DataTimer, &QTimer::timeout, this, [this] { DataTimer_Timer(); });
    // Opened empty; "Show(F8)" lists the contracts.
    connect(Command7, &QPushButton::clicked, this,
            [this] { ctx_.OpenWindow(QStringLiteral("rateentry")); });
    refreshWindow.countdownOff = [this] { DataTimer->stop(); };
    // The cycle offers a yield after every batch of its imports; a few each second keep the
    // windows answering without slowing the work.
    refreshWindow.yield = [since = QElapsedTimer()]() mutable {
        if (since.isValid() && since.elapsed() < kYieldEveryMs) return;
        LetEventLoopRun();
        since.start();
    };
    // After a yield the run goes on only while its window and the connection still stand.
    refreshWindow.stopRequested = [this, self = QPointer<MainWindow>(this)] {
        return !self || ctx_.exitRequested() || !ctx_.hasDb();
    };
    refreshWindow.showRateEntry = [this] {
        auto* window = SingleInstance<ClosingRateEntryWindow>(ctx_);
        window->Command1_Click();
        window->exec();
    };
    refreshWindow.showExpiryAlert = [this] {
        auto* window = SingleInstance<ExpiryAlertWindow>(ctx_);
        window->Command2_Click();
        window->exec();
    };
    connectRefreshDisplay();
    // Menu items that open the windows of other subsystems.
    for (auto it = ctx_.menuWindows.cbegin(); it != ctx_.menuWindows.cend(); ++it) {
        if (it.key() == QLatin1String("m_query_bld")) {
            // No refresh runs while the query builder is open; the countdown starts again when
            // it closes, also when it stood still before.
            setMenuWindow(it.key(), [this, window = it.value()] {
                DataTimer->stop();
                struct Restart {
                    QTimer* timer;
                    ~Restart() { timer->start(); }
                } restart{DataTimer};
                ctx_.OpenWindow(window);
            });
            continue;
        }
        setMenuWindow(it.key(), [this, window = it.value()] { ctx_.OpenWindow(window); });
    }
    connectCommands();
}

void MainWindow::openTradeBook(int col, int row) {
    if (Check9->isChecked() || col != 2 || row == 0) return;
    const QString exchange = Grid2->text(1, row);
    const QString symbol = Grid2->text(2, row);
    if (exchange.isEmpty() || symbol.isEmpty()) return;
    // The trade book takes exchange, client and symbol from this property as it opens, lists
    // them and is shown modally.
    setProperty("TradeBookHandOver", QStringList{exchange, Text3->text(), symbol});
    struct Clear {
        QObject* window;
        ~Clear() { window->setProperty("TradeBookHandOver", QVariant()); }
    } clear{this};
    ctx_.OpenWindow(QStringLiteral("TradeInfo"));
}

void MainWindow::setMenuWindow(const QString& name, std::function<void()> open) {
    QAction* item = menuItem(name);
    if (!item) return;
    connect(item, &QAction::triggered, this, [open = std::move(open)] { open(); });
    item->setEnabled(true);
}

bool MainWindow::load() {
    try {
        startUp();
        return true;
    } catch (const std::exception& e) {
        // Start-up cannot go on: say why and end the program. What was done before stays.
        ShowError(ctx_.ui(), e);
        ctx_.closeDb();
        ctx_.ui().endProgram(QStringLiteral("start-up failed"));
        return false;
    }
}

void MainWindow::startUp() {
    Session& session = ctx_.session();
    firstActivation_ = true;
    session.DataSource = kDataSourceName;
    Database& db = ctx_.db();
    smsCountdown_ = 120;

    // Windows of other editions: never reachable in this one.
    for (const char* name : {"m_daystart", "m_Expomgnimp", "m_margimp", "m_custom_view"}) {
        QAction* item = menuItem(QLatin1String(name));
        item->setEnabled(false);
        item->setVisible(false);
    }

    {
        Rows q = db.query(
            QStringLiteral(" select company,add1,add2,add3,add4,to_char(finyrfrom,'dd-mm-yyyy'),"
                           "to_char(finyrto,'dd-mm-yyyy') from sysadm.para where exchange='MCX'"));
        if (!q.next())
            throw DbError(
                QStringLiteral("The company row is missing: SYSADM.PARA has no row for "
                               "exchange 'MCX'."));
        if (q.value(0).isNull())
            throw DbError(
                QStringLiteral("The company row of SYSADM.PARA (exchange 'MCX') has no "
                               "company name."));
        session.CompanyName = q.value(0).toString();
        setWindowTitle(QStringLiteral("TERAVOLK ( %1 )").arg(session.CompanyName));
    }

    StartupSchemaChecks(db, 1);

    for (Grid* totals : {Grid4, Grid5, Grid6}) totals->setHeaderRowHeight(0);

    if (CompanyMatches(session.CompanyName, QStringLiteral("TOLM*"))) {
        Command6->setVisible(true);
        LBLSMS->setVisible(true);
    }

    Text1->setText(QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy")));
    session.WorkingDate = Text1->text();

    StartupSchemaChecks(db, 2);
    // The Parameters window's own columns, which its load adds, are needed from here on.
    AddParameterWindowColumns(db);
    ProLinkFillIn(db);
    StartupSchemaChecks(db, 3);

    const MainWindowSettings w = LoadSettings(db, session);
    Check1->setChecked(w.userIdImport);
    Grid9->setNumber(2, 1, w.mcxDeposit);
    Grid9->setNumber(2, 2, w.ncdexDeposit);
    if (w.grid1WidthTwips) {
        const int width = twipsToPixels(*w.grid1WidthTwips);
        for (QWidget* control : std::initializer_list<QWidget*>{Grid1, SSTab1, Grid4})
            control->setFixedWidth(width);
    }

    layOutClientGrid();
    Label14->setText(QStringLiteral("Next Data Refresh will start in: %1").arg(session.RefTime));
    Grid_sort();
    if (session.settings.McxRateNew == QLatin1String("Y"))
        InitRateExcel(ctx_.ui(), session.settings);

    setWindowTitle(windowTitle() + QStringLiteral("( Version %1)").arg(TERAVOLK_REVISION));
    writeFixedLabels();

    if (CompanyMatches(session.CompanyName, QStringLiteral("ZUB*"))) Check12->setChecked(true);

    SMSTimer->start();
}

void MainWindow::layOutClientGrid() {
    const ClientGridLayout layout = LoadClientGridLayout(ctx_.db());
    ctx_.session().GridCols = layout.gridCols;
    Grid1->setMaxCols(layout.gridCols);
    Grid4->setMaxCols(layout.gridCols);
    for (const ModelColumn& c : layout.columns) {
        Grid1->setHeaderText(c.column, c.header);
        if (c.type == ModelColumn::Type::Text)
            Grid1->setColumnType(c.column, CellType::Text);
        else if (c.type == ModelColumn::Type::Number)
            Grid1->setColumnType(c.column, CellType::Number, 0);
        if (c.width) {
            Grid1->setColumnWidthChars(c.column, *c.width);
            Grid4->setColumnWidthChars(c.column, *c.width);
        }
    }
}

void MainWindow::writeFixedLabels() {
    Grid9->setText(1, 1, QStringLiteral("MCXSX"));
    Grid9->setText(1, 2, QStringLiteral("NSESX"));
    if (UsesFixedClientGridHeaders(ctx_.session().CompanyName)) {
        const QStringList headers = FixedClientGridHeaders();
        for (int c = 1; c <= headers.size() && c <= Grid1->maxCols(); ++c)
            Grid1->setHeaderText(c, headers[c - 1]);
    }
    Grid8->setHeaderText(2, QStringLiteral("MCX"));
    Grid8->setHeaderText(3, QStringLiteral("NSE"));
    Grid_Trade->setText(1, 1, QStringLiteral("MCX"));
    Grid_Trade->setText(1, 2, QStringLiteral("NSE"));
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && firstActivation_)
        QTimer::singleShot(0, this, [this] { activateFirstTime(); });
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Without its main window the program has nothing to go on for: closing it at any moment,
    // also inside a refresh, ends the program as "&Exit" does, rather than leaving it running
    // unseen with its timers.
    exitProgram();
    QMainWindow::closeEvent(event);
}

void MainWindow::exitProgram() {
    ctx_.exitProgram(QStringLiteral("&Exit"), [] { ReleaseRateExcel(); });
}

void MainWindow::activateFirstTime() {
    if (!firstActivation_) return;
    // Cleared before the dialog runs, so that activations while it is open show no second one.
    firstActivation_ = false;
    LoginDialog login(
        ctx_, [this] { DataTimer->start(); }, [this] { enterRestrictedMode(); }, this);
    login.exec();
}

void MainWindow::enterRestrictedMode() {
    Check3->setChecked(true);
    Check3->setEnabled(false);
    for (const char* name : {"m_master", "m_process", "m_dataref", "m_custom_view", "m_droptemp"})
        menuItem(QLatin1String(name))->setEnabled(false);
    restrictCommands();
    DataTimer->start();
}

void MainWindow::showMarginDetail() {
    // The grid's active cell decides, as the click handler always read it.
    if (Grid3->activeCol() != 5) return;
    const int row = Grid3->activeRow();
    Session& session = ctx_.session();
    session.exch = Grid3->text(1, row);
    session.sym = Grid3->text(2, row);
    if (!session.exch.isEmpty()) RunGuarded(ctx_.ui(), [this] { ctx_.OpenWindow("Add_Mar"); });
}

void MainWindow::smsTick() {
    const QString& company = ctx_.session().CompanyName;
    if (!CompanyMatches(company, QStringLiteral("TOLMERA*"))) {
        Command5->setVisible(false);
        return;
    }
    // The countdown waits while a run is under way (a tick behind its error box).
    if (ConfirmationRunning()) return;
    --smsCountdown_;
    LBLSMS->setText(QStringLiteral("SMS will be send in %1 Min ")
                        .arg(QString::number(smsCountdown_ / 60.0, 'f', 2)));
    Command5->setVisible(true);
    if (smsCountdown_ == 0) {
        // A tick inside other work (a refresh or an import letting the event loop run) starts
        // no run there: the count stays at 0 until the work has ended.
        if (smsWorkWaits()) {
            smsCountdown_ = 1;
            return;
        }
        const QPointer<MainWindow> self(this);
        if (CompanyMatches(company, QStringLiteral("TOLMERA*"))) CM_CONF_SMS();
        if (self) smsCountdown_ = 120;
    }
}

void MainWindow::sendSmsNow() {
    if (!CompanyMatches(ctx_.session().CompanyName, QStringLiteral("TOLMERA*"))) return;
    // Clicked while a refresh or an import lets the event loop run: refused, as a second
    // refresh is; the trades go with the next run.
    if (smsWorkWaits()) return;
    SMSTimer->stop();
    const QPointer<MainWindow> self(this);
    CM_CONF_SMS();
    if (self) SMSTimer->start();
}

bool MainWindow::smsWorkWaits() {
    return refreshRunning_ || ctx_.exitRequested() || ConnectionBusy(ctx_);
}

void MainWindow::CM_CONF_SMS() {
    // The run marks trades of the trade table: while it (or its error box) is up, the refresh
    // waits as it does for an import.
    Session& session = ctx_.session();
    struct Running {
        Session& s;
        bool was;
        ~Running() { s.ImportRunning = was; }
    } running{session, session.ImportRunning};
    session.ImportRunning = true;
    // "&Exit" while the run waits for the gateway, or behind its error box: the connection
    // closes once the run has returned.
    const WorkInProgress working(ctx_);
    SmsRunBounds bounds;
    // While it waits the window answers; after each turn the run goes on only while its window
    // and the connection still stand.
    bounds.stopRequested = [this, self = QPointer<MainWindow>(this)] {
        return !self || ctx_.exitRequested() || !ctx_.hasDb();
    };
    tv::CM_CONF_SMS(ctx_.db(), ctx_.ui(), ctx_.settings(), session.settings.SmsPrefix, bounds);
}

RefreshSwitches MainWindow::refreshSwitches() const {
    RefreshSwitches s;
    s.showError = Check6->isChecked();
    s.savedDataOnly = Check3->isChecked();
    s.onlyLiveRate = Check11->isChecked();
    s.ignoreLiveRate = Check10->isChecked();
    s.ignoreMarginCal = Check13->isChecked();
    s.includeBfInAvgRate = Check12->isChecked();
    s.code = Text2->text();
    s.group = Text11->text();
    s.nearExpiry = Text6->text();
    s.activeClientsOnly = Check2->isChecked();
    s.withTaxes = Check8->isChecked();
    return s;
}

bool MainWindow::Command1_Click() {
    // A second run would empty the tables the first is still filling; a run inside an import's
    // open transaction would read, and commit, half an import.
    if (refreshRunning_ || ctx_.exitRequested() || ctx_.session().ImportRunning ||
        ctx_.db().inTransaction())
        return false;
    refreshRunning_ = true;
    struct Done {
        MainWindow* w;
        ~Done() { w->refreshRunning_ = false; }
    } done{this};
    // "&Exit" while the run yields leaves the connection open until the run has returned.
    const WorkInProgress working(ctx_);
    // What the windows try meanwhile and the connection refuses is told what runs.
    const Database::NamedWork named(ctx_.db(), QStringLiteral("the refresh"));
    RefreshRun run{ctx_.db(),
                   ctx_.ui(),
                   ctx_.session(),
                   refreshSwitches(),
                   refreshSteps,
                   refreshWindow,
                   [this](const QString& text) {
                       Label15->setText(text);
                       Label15->repaint();
                   },
                   ctx_.settings().workFolder(),
                   {},
                   false};
    RunRefreshCycle(run);
    if (ctx_.exitRequested()) return true;
    if (Command4->text() == QLatin1String("Pause")) DataTimer->start();
    // Steps passed over under an unticked "Show Error" are not a clean refresh: say so.
    Label15->setText(FailedStepsText(run.failedSteps));
    // The countdown ran out while this run was under way: the run stood for its refresh.
    if (std::exchange(countdownDue_, false)) reloadCountdown();
    return true;
}

void MainWindow::Command4_Click() {
    if (Command4->text() == QLatin1String("Pause")) {
        DataTimer->stop();
        Command4->setText(QStringLiteral("Resume"));
    } else {
        DataTimer->start();
        Command4->setText(QStringLiteral("Pause"));
    }
}

void MainWindow::DataTimer_Timer() {
    Session& session = ctx_.session();
    if (ctx_.exitRequested()) return;
    // The countdown holds while an import replaces what the refresh reads.
    if (session.ImportRunning || ctx_.db().inTransaction()) return;
    --session.RefTime;
    Label14->setText(QStringLiteral("Next Import will start in: %1").arg(session.RefTime));
    Label14->repaint();
    if (session.RefTime != 0) return;
    // A tick inside a run ("Show", or the watch window's) starts nothing and reads nothing; the
    // countdown is set anew when that run ends. A run of its own takes it below zero.
    if (refreshRunning_) {
        countdownDue_ = true;
        return;
    }
    Command1_Click();
    if (ctx_.exitRequested()) return;
    reloadCountdown();
}

void MainWindow::reloadCountdown() {
    Session& session = ctx_.session();
    const QVariant minutes =
        ctx_.db().scalar(QStringLiteral("select refTime from sysadm.parameter"));
    // An empty refresh time counts as the two minutes start-up takes for it.
    session.RefTime =
        RefreshCountdown(minutes.isNull() ? 2.0 : minutes.toDouble(), session.CompanyName);
    Label14->setText(QStringLiteral("Data Refresh in: %1").arg(session.RefTime));
}

void MainWindow::ShowGridTotal() {
    // Row by row: the cells of a row lie together, and a grid of thousands of clients is read
    // in one pass. Each column still adds its rows from the top.
    const int cols = Grid1->maxCols();
    QList<double> sums(std::max(cols + 1, 0), 0.0);
    for (int r = 1; r <= Grid1->maxRows(); ++r)
        for (int c = 3; c <= cols; ++c) sums[c] += Grid1->value(c, r);
    for (int c = 3; c <= cols; ++c) {
        const double sum = sums[c];
        // Lakhs at two decimals, a half going to the even digit.
        double lakhs = std::nearbyint(sum / 100000 * 100) / 100;
        if (lakhs == 0) lakhs = 0;  // no "-0.00" for a small negative sum
        Grid4->setText(c, 1, QString::number(lakhs, 'f', 2));
    }
    Grid4->viewport()->update();
}

void MainWindow::ShowGridTotal_1() {
    static const QList<int> totalled = {6, 7, 8, 9, 10, 11, 13, 14};
    for (int c = 6; c <= Grid2->maxCols(); ++c) {
        if (!totalled.contains(c)) continue;
        double sum = 0;
        for (int r = 1; r <= Grid2->maxRows(); ++r) sum += Grid2->value(c, r);
        Grid5->setNumber(c, 1, sum);
    }
    Grid5->viewport()->update();
}

void MainWindow::ShowGridTotal_2() {
    for (int c = 3; c <= Grid3->maxCols(); ++c) {
        double sum = 0;
        for (int r = 1; r <= Grid3->maxRows(); ++r) sum += Grid3->value(c, r);
        Grid6->setNumber(c, 1, sum);
    }
    Grid6->viewport()->update();
}

void MainWindow::Grid_sort() {
    Grid1->setUserSort(true);
}

void MainWindow::ShowTradeSummary() {
    const QList<QVariantList> rows = TradeGridRows(TradeSummary(ctx_.db()));
    Grid_Trade->beginUpdate();
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 2; c <= rows[r].size(); ++c) {
            const QVariant& v = rows[r][c - 1];
            if (v.isNull())
                Grid_Trade->setText(c, r + 1, QString());
            else if (v.typeId() == QMetaType::QString)
                Grid_Trade->setText(c, r + 1, v.toString());
            else
                Grid_Trade->setNumber(c, r + 1, v.toDouble());
        }
    Grid_Trade->endUpdate();
}

}  // namespace tv
