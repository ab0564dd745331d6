#include "query_builder_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextOption>
#include <QToolButton>
#include <QVBoxLayout>

#include "app_context.h"
#include "grid.h"
#include "grid_print.h"

namespace tv {

QueryBuilderWindow::QueryBuilderWindow(AppContext& ctx, QWidget* parent)
    : ReportWindow(ctx, QStringLiteral("querybld"), QStringLiteral("Query Builder"), parent),
      builder_(std::make_unique<QueryBuilder>(ctx.db(), ctx.ui(), ctx.settings().workFolder(),
                                               ctx.settings().links())) {
    auto* label1 = new QLabel(QStringLiteral("Tables"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setMinimumContentsLength(24);
    auto* label3 = new QLabel(QStringLiteral("Selection Type"), this);
    label3->setObjectName(QStringLiteral("Label3"));
    Combo2 = new QComboBox(this);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    Combo2->addItems(
        {QStringLiteral("Rows"), QStringLiteral("Columns"), QStringLiteral("Indexes")});
    Command1 = new QToolButton(this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setText(QStringLiteral("Exit"));
    Command1->setToolTip(QStringLiteral("Exit"));
    Command2 = new QPushButton(QStringLiteral("Print"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command3 = new QPushButton(QStringLiteral("Stop"), this);
    Command3->setObjectName(QStringLiteral("Command3"));
    Command3->setToolTip(QStringLiteral("Stops the running query (Esc)"));
    Command3->setEnabled(false);
    auto* label2 = new QLabel(QStringLiteral("Query Window"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Lines wrap at blanks only: Qt's wrap that also breaks inside a word seeks a blank through
    // the rest of the line for every row it lays out, so a long line without blanks (a saved
    // query on one line) took time growing with the square of its length. A word wider than the
    // box scrolls.
    Text1->setWordWrapMode(QTextOption::WordWrap);
    Text1->setStyleSheet(QStringLiteral("background: white"));
    Text1->installEventFilter(this);
    Grid1 = new Grid(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->setMaxRows(0);

    QMenu* query = windowMenuBar()->addMenu(QStringLiteral("&Query"));
    query->setObjectName(QStringLiteral("m_query"));
    auto item = [this](QMenu* menu, const char* name, const QString& caption,
                       const QKeySequence& key) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        return a;
    };
    m_new = item(query, "m_new", QStringLiteral("New"), QKeySequence(Qt::CTRL | Qt::Key_N));
    m_open = item(query, "m_open", QStringLiteral("Open"), QKeySequence(Qt::CTRL | Qt::Key_O));
    m_save = item(query, "m_save", QStringLiteral("Save"), QKeySequence(Qt::Key_F9));
    m_run = item(query, "m_run", QStringLiteral("Run"), QKeySequence(Qt::Key_F5));
    m_save->setEnabled(false);
    m_exit = windowMenuBar()->addAction(QStringLiteral("&Exit"));
    m_exit->setObjectName(QStringLiteral("m_exit"));

    auto* top = new QHBoxLayout;
    top->addWidget(label1);
    top->addWidget(Combo1);
    top->addWidget(label3);
    top->addWidget(Combo2);
    top->addWidget(Command1);
    top->addWidget(Command2);
    top->addWidget(Command3);
    top->addStretch(1);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addWidget(label2);
    all->addWidget(Text1);
    all->addWidget(Grid1, 1);
    resize(900, 600);
    setWindowState(Qt::WindowMaximized);

    setExitButton(Command1, EscPresses::Yes);
    connect(m_exit, &QAction::triggered, this, [this] { unload(); });
    connect(Command2, &QPushButton::clicked, this,
            [this] { PrintGrid(*Grid1, this->ctx().ui(), QStringLiteral("Query Builder")); });
    connect(Combo1, &QComboBox::currentIndexChanged, this, [this] { tabledata(); });
    connect(Combo2, &QComboBox::currentIndexChanged, this, [this] { tabledata(); });
    // Choosing the entry the list already shows changes no index; after a typed query it must
    // still show that table again.
    for (QComboBox* list : {Combo1, Combo2})
        connect(list, &QComboBox::activated, this, [this] {
            if (browsed_ != browseKey()) tabledata();
        });
    connect(Text1, &QPlainTextEdit::textChanged, this, [this] {
        m_save->setEnabled(!Text1->toPlainText().isEmpty());
        builder_->textChanged();
    });
    connect(m_run, &QAction::triggered, this, [this] { runQuery(); });
    connect(Command3, &QPushButton::clicked, this, [this] { stopRequested_ = true; });
    builder_->watch.yield = [] { LetEventLoopRun(); };
    builder_->watch.stopRequested = [this] { return stopRequested_; };
    builder_->watch.exitRequested = [this] { return this->ctx().exitRequested(); };
    connect(m_save, &QAction::triggered, this, [this] { builder_->save(Text1->toPlainText()); });
    connect(m_new, &QAction::triggered, this, [this] {
        builder_->newQuery(Text1->toPlainText());
        Text1->clear();
    });
    connect(m_open, &QAction::triggered, this, [this] { openSaved(); });

    // Load: the table list, "Rows" chosen, nothing browsed until a table is chosen.
    RunGuarded(ctx.ui(), [this] {
        const QSignalBlocker block(Combo1);
        Combo1->addItems(QueryBuilderTables(this->ctx().db()));
        Combo1->setCurrentIndex(-1);
    });
    builder_->QuerySaved = false;
}

QueryBuilderWindow::~QueryBuilderWindow() = default;

void QueryBuilderWindow::tabledata() {
    if (Combo1->currentIndex() < 0 || Combo2->currentIndex() < 0) return;
    RunGuarded(ctx().ui(), [this] {
        showResult(BrowseTable(ctx().db(), Combo1->currentText(), Combo2->currentText()));
        browsed_ = browseKey();
    });
}

QString QueryBuilderWindow::browseKey() const {
    return Combo1->currentText() + QLatin1Char('\n') + Combo2->currentText();
}

void QueryBuilderWindow::showResult(const QueryGrid& result) {
    Grid1->beginUpdate();
    Grid1->setMaxRows(0);
    Grid1->setMaxCols(result.headers.size());
    for (int c = 0; c < result.headers.size(); ++c) Grid1->setHeaderText(c + 1, result.headers[c]);
    Grid1->setMaxRows(result.rows.size());
    for (int r = 0; r < result.rows.size(); ++r) Grid1->setRowTexts(r + 1, result.rows[r]);
    Grid1->endUpdate();
    Grid_sort(*Grid1);
}

void QueryBuilderWindow::runQuery() {
    if (builder_->running()) return;
    builder_->watch.timeLimitSeconds = ctx().settings().queryTimeLimitSeconds();
    builder_->operatorId = ctx().session().OperatorId;
    builder_->operatorNumber = ctx().session().OperatorNumber;
    stopRequested_ = false;
    closeAfterRun_ = false;
    const QPointer<QueryBuilderWindow> self(this);
    setRunning(true);
    QueryBuilder::RunOutcome out = builder_->run(Text1->toPlainText());
    // The operator's events ran meanwhile. The window puts off its own closing until the query
    // has ended; anything else that took it away leaves nothing to show the result in.
    if (!self) return;
    setRunning(false);
    if (closeAfterRun_) {
        unload();
        return;
    }
    if (out.emptyBox) Text1->clear();
    if (out.grid || out.failed) {
        showResult(out.grid ? *out.grid : QueryGrid{});
        browsed_.clear();
    }
}

void QueryBuilderWindow::setRunning(bool running) {
    for (QWidget* w : std::initializer_list<QWidget*>{Combo1, Combo2, Command2})
        w->setEnabled(!running);
    for (QAction* a : {m_new, m_open, m_run}) a->setEnabled(!running);
    m_save->setEnabled(!running && !Text1->toPlainText().isEmpty());
    Text1->setReadOnly(running);
    Command3->setEnabled(running);
}

bool QueryBuilderWindow::deferClose() {
    if (!builder_->running()) return false;
    stopRequested_ = true;
    closeAfterRun_ = true;
    return true;
}

void QueryBuilderWindow::done(int result) {
    if (deferClose()) return;
    ReportWindow::done(result);
}

void QueryBuilderWindow::closeEvent(QCloseEvent* event) {
    if (deferClose()) {
        event->ignore();
        return;
    }
    ReportWindow::closeEvent(event);
}

void QueryBuilderWindow::keyPressEvent(QKeyEvent* event) {
    if (builder_->running() && event->key() == Qt::Key_Escape) {
        stopRequested_ = true;
        event->accept();
        return;
    }
    ReportWindow::keyPressEvent(event);
}

void QueryBuilderWindow::openSaved() {
    // The picker queryhelp keeps its public v_name and v_query on the application object, so
    // they outlive the dialog and reach this window of another subsystem.
    ctx().OpenWindow(QStringLiteral("queryhelp"));
    Text1->setPlainText(qApp->property("queryhelp.v_query").toString());
    builder_->opened(qApp->property("queryhelp.v_name"));
}

bool QueryBuilderWindow::eventFilter(QObject* watched, QEvent* event) {
    // While a query runs the box is read-only: its own key handling stands.
    if (watched == Text1 && event->type() == QEvent::KeyPress && !builder_->running()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // The line break reaches the box, then the focus moves on.
            Text1->textCursor().insertText(QStringLiteral("\n"));
            focusNextChild();
            return true;
        }
        const QString text = key->text();
        if (!text.isEmpty() && text != text.toUpper() &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            Text1->textCursor().insertText(text.toUpper());
            return true;
        }
    }
    return ReportWindow::eventFilter(watched, event);
}

}  // namespace tv
