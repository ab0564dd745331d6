#include "online_trade_import_window.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "app_context.h"
#include "date_box.h"
#include "excel_rate_sheet_import.h"
#include "feed_context.h"
#include "fo_trade_import.h"
#include "ncdex_trade_import.h"
#include "online_import_settings.h"

namespace tv {

TrdImpOnline::TrdImpOnline(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("TrdImpOnline"));
    setWindowTitle(QStringLiteral("Online Trade Import"));
    setModal(true);
    buildControls();
    load();
    // The countdown runs from the moment the window opens.
    Timer1->start();
}

namespace {

// A control under its designer name.
template <class W, class... Args>
W* control(QWidget* parent, const char* name, Args&&... args) {
    auto* w = new W(std::forward<Args>(args)..., parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

}  // namespace

void TrdImpOnline::buildControls() {
    Frame2 = control<QGroupBox>(this, "Frame2", QStringLiteral("Online Trade Import"));
    Text1 = control<QLineEdit>(Frame2, "Text1");
    Text2 = control<QLineEdit>(Frame2, "Text2");
    Command1 = control<QPushButton>(Frame2, "Command1", QStringLiteral("..."));
    Command1->setToolTip(QStringLiteral("Click to Browse the file"));
    Text4 = control<QLineEdit>(Frame2, "Text4");
    Text5 = control<QLineEdit>(Frame2, "Text5");
    Text3 = control<QLineEdit>(Frame2, "Text3");
    Text6 = control<QLineEdit>(Frame2, "Text6");
    Label8 = control<QLabel>(Frame2, "Label8");
    Label8->setTextFormat(Qt::PlainText);  // the import's status quotes the trade file
    Label11 = control<QLabel>(Frame2, "Label11");
    Command2 = control<QPushButton>(Frame2, "Command2", QStringLiteral("&Proceed"));
    Command3 = control<QPushButton>(Frame2, "Command3", QStringLiteral("&Exit"));
    Command4 = control<QPushButton>(Frame2, "Command4", QStringLiteral("&Stop Timer"));
    Command5 = control<QPushButton>(Frame2, "Command5", QStringLiteral("&Change Import Settings"));
    Frame1 = control<QGroupBox>(Frame2, "Frame1", QStringLiteral("Import Basis"));
    Option1 = control<QRadioButton>(Frame1, "Option1", QStringLiteral("Actual"));
    Option2 = control<QRadioButton>(Frame1, "Option2", QStringLiteral("Short"));
    Option2->setChecked(true);
    Check1 = control<QCheckBox>(Frame2, "Check1", QStringLiteral("Calculate Brokerage"));
    Check1->setChecked(true);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);

    for (QLineEdit* counts : {Text3, Text6}) counts->setReadOnly(true);
    for (QPushButton* b : {Command1, Command2, Command3, Command4, Command5})
        b->setAutoDefault(false);

    auto* basis = new QHBoxLayout(Frame1);
    basis->addWidget(Option1);
    basis->addWidget(Option2);

    auto* grid = new QGridLayout(Frame2);
    int row = 0;
    auto line = [&](const QString& label, QWidget* w, QWidget* extra = nullptr) {
        grid->addWidget(new QLabel(label, Frame2), row, 0);
        grid->addWidget(w, row, 1);
        if (extra) grid->addWidget(extra, row, 2);
        ++row;
    };
    line(QStringLiteral("Trade Date"), Text1);
    line(QStringLiteral("Trade File to Import"), Text2, Command1);
    line(QStringLiteral("Pro Code"), Text4);
    line(QStringLiteral("Exchange Code"), Text5);
    line(QStringLiteral("Imported Records"), Text3);
    line(QStringLiteral("Rejected Records"), Text6);
    line(QStringLiteral("Status"), Label8);
    line(QStringLiteral("Trade File will be imported in:"), Label11);
    grid->addWidget(Frame1, row, 0, 1, 2);
    grid->addWidget(Check1, row++, 2);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Command2, Command4, Command5, Command3}) buttons->addWidget(b);
    grid->addLayout(buttons, row, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(Frame2);
    resize(560, 420);

    Text1->installEventFilter(this);
    Text4->installEventFilter(this);
    connect(Command1, &QPushButton::clicked, this,
            [this] { RunGuarded(ctx_.ui(), [this] { browse(); }); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { accept(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] {
        RunGuarded(ctx_.ui(), [this] { ctx_.OpenWindow(QStringLiteral("imp_sett")); });
    });
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
}

void TrdImpOnline::load() {
    const OnlineImportSetup setup = LoadOnlineImportSetup(ctx_.db());
    Text1->setText(setup.tradeDate);
    if (!setup.exchangeCode.isEmpty()) Text5->setText(setup.exchangeCode);
    Text2->setText(setup.tradeFile);
    interval_ = setup.interval;
    countdown_ = interval_;
}

void TrdImpOnline::browse() {
    const QString file = ctx_.ui().openFileName(QString(), QString(), TradeFileFolder(ctx_.db()));
    // A cancelled dialog leaves the path as it was.
    if (!file.isEmpty()) Text2->setText(file);
}

OnlineImportInputs TrdImpOnline::inputs() const {
    OnlineImportInputs in;
    in.tradeDate = Text1->text();
    in.filePath = Text2->text();
    in.proCode = Text4->text();
    in.exchangeCode = Text5->text();
    in.actualBasis = Option1->isChecked();
    return in;
}

namespace {

// The window answers, and the counts are painted, at most this often during an import: the
// text layout and painting of a count cost more than the line it counts.
constexpr qint64 kAnswerMs = 100;

}  // namespace

ImportProgress TrdImpOnline::progress() {
    ImportProgress p;
    p.status = [this](const QString& s) {
        Label8->setText(s);
        Label8->repaint();
    };
    p.imported = [this](int n) { showCount(Text3, n); };
    p.rejected = [this](int n) { showCount(Text6, n); };
    p.yield = [this] { answer(); };
    return p;
}

void TrdImpOnline::showCount(QLineEdit* box, int n) {
    (box == Text3 ? pendingImported_ : pendingRejected_) = n;
    if (!importing_ || !sincePaint_.isValid() || sincePaint_.elapsed() >= kAnswerMs)
        paintCounts();
}

void TrdImpOnline::paintCounts() {
    const std::pair<QLineEdit*, std::optional<int>*> boxes[] = {{Text3, &pendingImported_},
                                                                {Text6, &pendingRejected_}};
    for (const auto& [box, pending] : boxes) {
        if (!*pending) continue;
        box->setText(QString::number(**pending));
        box->repaint();
        pending->reset();
    }
    sincePaint_.start();
}

void TrdImpOnline::answer() {
    if (sinceAnswer_.elapsed() < kAnswerMs) return;
    const QPointer<TrdImpOnline> self(this);
    LetEventLoopRun();
    // The window, the program or the connection ended meanwhile, or Exit was pressed: the
    // import stops here, and its transaction takes back what it stored.
    if (!self) throw WorkStopped{};
    if (stopImport_ || ctx_.exitRequested() || !ctx_.hasDb()) throw WorkStopped{};
    sinceAnswer_.start();
}

void TrdImpOnline::runImport(const std::function<void()>& work) {
    if (importing_) return;
    importing_ = true;
    stopImport_ = false;
    AppContext& ctx = ctx_;
    const QPointer<TrdImpOnline> self(this);
    Session& session = ctx.session();
    const bool wasRunning = session.ImportRunning;
    // Timers start no database work while the import holds the connection between its lines.
    session.ImportRunning = true;
    sinceAnswer_.start();
    // The buttons that would open a modal window, or import again, wait for this import.
    const QList<QPushButton*> held = {Command1, Command2, Command5};
    for (QPushButton* b : held) b->setEnabled(false);
    const auto ended = [&] {
        session.ImportRunning = wasRunning;
        if (!self) return;
        for (QPushButton* b : held) b->setEnabled(true);
        importing_ = false;
        paintCounts();
        if (const auto result = std::exchange(closeAfterImport_, std::nullopt))
            QMetaObject::invokeMethod(
                this, [this, r = *result] { QDialog::done(r); }, Qt::QueuedConnection);
    };
    try {
        // An exit meanwhile leaves the connection open until the import has unwound.
        const WorkInProgress working(ctx);
        // What runs while the import answers is refused a write into its transaction by name.
        const Database::NamedWork named(ctx.db(), QStringLiteral("the online trade import"));
        work();
    } catch (const WorkStopped&) {
        // Ended by an exit: the import's transaction has rolled back.
    } catch (...) {
        ended();
        throw;
    }
    ended();
}

void TrdImpOnline::done(int result) {
    if (importing_) {
        stopImport_ = true;
        closeAfterImport_ = result;
        return;
    }
    QDialog::done(result);
}

void TrdImpOnline::FOimport() {
    runImport([this] { tv::FOimport(ctx_.db(), ctx_.ui(), inputs(), state_, progress()); });
}

void TrdImpOnline::NCDEXImport() {
    tv::NCDEXImport(ctx_.db(), ctx_.ui(), inputs(), state_);
}

void TrdImpOnline::ncdex_buy(const QString& clientCode) {
    runImport([&] { tv::ncdex_buy(ctx_.db(), state_, clientCode, progress()); });
}

void TrdImpOnline::ncdex_sale(const QString& clientCode) {
    runImport([&] { tv::ncdex_sale(ctx_.db(), state_, clientCode, progress()); });
}

void TrdImpOnline::ncdexdirectimport() {
    runImport(
        [this] { tv::ncdexdirectimport(ctx_.db(), ctx_.ui(), inputs(), state_, progress()); });
}

void TrdImpOnline::excelimport(const QString& priceDate, const QString& path,
                               const QString& exchange) {
    tv::excelimport(ctx_.db(), priceDate, path, exchange, state_);
}

void TrdImpOnline::Command2_Click() {
    // Pressed again while the import lets the window answer: that import goes on.
    if (importing_) return;
    const QString validate = QStringLiteral("Validate");
    if (Text1->text().isEmpty()) {
        ctx_.ui().message(QStringLiteral("Trade Date is Missing!"), validate, Icon::Information);
        return;
    }
    if (Text4->text().isEmpty()) {
        ctx_.ui().message(QStringLiteral("Pro Code is Missing!"), validate, Icon::Information);
        return;
    }
    if (Text5->text().isEmpty()) {
        ctx_.ui().message(QStringLiteral("Exchange Code is Missing!"), validate, Icon::Information);
        return;
    }
    RunGuarded(ctx_.ui(), [this] { FOimport(); });
    if (ctx_.exitRequested()) return;
    Text3->clear();
    Text6->clear();
}

void TrdImpOnline::Command4_Click() {
    if (Timer1->isActive()) {
        Timer1->stop();
        Command4->setText(QStringLiteral("&Start Timer"));
    } else {
        Timer1->start();
        Command4->setText(QStringLiteral("&Stop Timer"));
    }
}

void TrdImpOnline::Timer1_Timer() {
    // Ticks while the program ends (inside work winding down) start nothing.
    if (ctx_.exitRequested()) return;
    --countdown_;
    Label11->setText(QString::number(countdown_));
    Label11->repaint();
    if (countdown_ != 0) return;
    // A tick inside other work that lets the event loop run (a refresh between two batches of
    // its import, a price import's open transaction) starts no import there: the count stays at
    // 0 until it ends.
    if (ConnectionBusy(ctx_)) {
        countdown_ = 1;
        return;
    }
    // The next tick must not start a second import while this one waits on a message box.
    Timer1->blockSignals(true);
    Command2_Click();
    Timer1->blockSignals(false);
    countdown_ = interval_;
}

bool TrdImpOnline::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Text1 && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            ValidateDateBox(*Text1, ctx_.ui());
    } else if (watched == Text4 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString upper = key->text().toUpper();
        if (!key->text().isEmpty() && upper != key->text()) {
            QKeyEvent typed(QEvent::KeyPress, key->key(), key->modifiers(), upper);
            QCoreApplication::sendEvent(Text4, &typed);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace tv
