#include "opening_balance_window.h"

#include <QAction>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "answering_work.h"
#include "app_context.h"
#include "date_box.h"
#include "opening_balance_import.h"
#include "oracle_values.h"

namespace tv {

namespace {
const QString kBackOfficePull = QStringLiteral("the opening balances' pull from the back office");
}  // namespace

namespace {

QLabel* statusBox(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);  // the import's status quotes the ledger file
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setMinimumWidth(220);
    return label;
}

// The working date of the run; the start-up date when no start-up has set one.
QDate workingDate(const Session& session) {
    const auto d = parseDdMmYyyy(session.WorkingDate);
    return d ? *d : QDate::currentDate();
}

}  // namespace

FinImpWindow::FinImpWindow(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("finImp"));
    setWindowTitle(QStringLiteral("Financial Balance Opening File Import"));
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);

    auto* label1 = new QLabel(QStringLiteral("Date"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    Text1 = new QLineEdit(ddMmYyyy(QDate::currentDate()), this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setMaxLength(10);
    Text1->installEventFilter(this);

    Frame1 = new QGroupBox(QStringLiteral("Exported File"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Option2 = new QRadioButton(QStringLiteral("Orbell"), Frame1);
    Option2->setObjectName(QStringLiteral("Option2"));
    Option2->setChecked(true);
    Option1 = new QRadioButton(QStringLiteral("Dravin"), Frame1);
    Option1->setObjectName(QStringLiteral("Option1"));
    auto* formats = new QHBoxLayout(Frame1);
    formats->addWidget(Option2);
    formats->addWidget(Option1);

    auto* label2 = new QLabel(QStringLiteral("File Name"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    Text2 = new QLineEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setMinimumWidth(320);
    Command3 = new QPushButton(QStringLiteral("..."), this);
    Command3->setObjectName(QStringLiteral("Command3"));
    Command3->setToolTip(QStringLiteral("Browse File to Import"));
    Command3->setAutoDefault(false);
    connect(Command3, &QPushButton::clicked, this, [this] { browse(); });

    auto* label4 = new QLabel(QStringLiteral("Status"), this);
    label4->setObjectName(QStringLiteral("Label4"));
    status = statusBox(this, "status");
    auto* label3 = new QLabel(QStringLiteral("Records"), this);
    label3->setObjectName(QStringLiteral("Label3"));
    impno = statusBox(this, "impno");

    Frame2 = new QGroupBox(QStringLiteral("BackOffice Database"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Check1 = new QCheckBox(QStringLiteral("BackOffice Link"), Frame2);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check2 = new QCheckBox(QStringLiteral("Include Margin"), Frame2);
    Check2->setObjectName(QStringLiteral("Check2"));
    Check2->setChecked(true);
    auto* backOffice = new QHBoxLayout(Frame2);
    backOffice->addWidget(Check1);
    backOffice->addWidget(Check2);

    Command1 = new QPushButton(QStringLiteral("Proceed(F9)"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2 = new QPushButton(QStringLiteral("Exit(Esc)"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    for (QPushButton* b : {Command1, Command2}) b->setAutoDefault(false);
    connect(Command1, &QPushButton::clicked, this, [this] { proceed(); });
    connect(Command2, &QPushButton::clicked, this, [this] { close(); });

    auto* menuBar = new QMenuBar(this);
    QMenu* options = menuBar->addMenu(QStringLiteral("&Options"));
    options->setObjectName(QStringLiteral("m_option"));
    m_proceed = options->addAction(QStringLiteral("Proceed"));
    m_proceed->setObjectName(QStringLiteral("m_proceed"));
    m_proceed->setShortcut(QKeySequence(Qt::Key_F9));
    m_exit = options->addAction(QStringLiteral("Exit"));
    m_exit->setObjectName(QStringLiteral("m_exit"));
    connect(m_proceed, &QAction::triggered, Command1, &QPushButton::click);
    connect(m_exit, &QAction::triggered, Command2, &QPushButton::click);

    auto* grid = new QGridLayout;
    grid->addWidget(label1, 0, 0);
    grid->addWidget(Text1, 0, 1);
    grid->addWidget(Frame1, 1, 0, 1, 3);
    grid->addWidget(label2, 2, 0);
    grid->addWidget(Text2, 2, 1);
    grid->addWidget(Command3, 2, 2);
    grid->addWidget(label4, 3, 0);
    grid->addWidget(status, 3, 1, 1, 2);
    grid->addWidget(label3, 4, 0);
    grid->addWidget(impno, 4, 1, 1, 2);
    grid->addWidget(Frame2, 5, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    auto* outer = new QVBoxLayout(this);
    outer->setMenuBar(menuBar);
    outer->addLayout(grid);
    outer->addLayout(buttons);
}

LedgerProgress FinImpWindow::progress() {
    LedgerProgress p;
    p.status = [this](const QString& text) {
        status->setText(text);
        status->repaint();
    };
    // The count starts blank; rows written show as 1, 2, ...
    p.count = [this](int rows) {
        impno->setText(rows > 0 ? QString::number(rows) : QString());
        impno->repaint();
    };
    return p;
}

void FinImpWindow::proceed() {
    Session& session = ctx_.session();
    OpeningBalanceRequest r;
    r.backOfficeLink = Check1->isChecked();
    r.includeMargin = Check2->isChecked();
    r.format = Option1->isChecked() ? BalanceFileFormat::Dravin : BalanceFileFormat::Orbell;
    r.dateText = Text1->text();
    r.fileName = Text2->text();
    r.currLink = session.settings.CurrLink;
    r.backOffUser = session.settings.BackOffUser;
    r.workingDate = workingDate(session);
    if (!r.backOfficeLink) {
        RunOpeningBalanceImport(ctx_.db(), ctx_.ui(), r, progress());
        return;
    }
    // The windows answer while the back office is read, and Exit ends the pull, rolled back.
    RunGuarded(ctx_.ui(), [&] {
        RunAnsweringWork(ctx_, this, kBackOfficePull,
                         [&] { RunOpeningBalanceImport(ctx_.db(), ctx_.ui(), r, progress()); });
    });
}

void FinImpWindow::finimport() {
    tv::finimport(ctx_.db(), ctx_.ui(), Text2->text(), Text1->text(), progress());
}

void FinImpWindow::finimport1() {
    tv::finimport1(ctx_.db(), ctx_.ui(), Text2->text(), Text1->text(), progress());
}

void FinImpWindow::depositupd() {
    Session& session = ctx_.session();
    RunGuarded(ctx_.ui(), [&] {
        RunAnsweringWork(ctx_, this, kBackOfficePull, [&] {
            tv::depositupd(
                ctx_.db(), ctx_.ui(), session.settings.CurrLink, session.settings.BackOffUser,
                Option1->isChecked() ? BalanceFileFormat::Dravin : BalanceFileFormat::Orbell,
                Check2->isChecked(), workingDate(session), progress());
        });
    });
}

void FinImpWindow::browse() {
    const QString path =
        ctx_.ui().openFileName(QStringLiteral("Open File To Import"),
                               QStringLiteral("Text Files (*.txt);;All Files (*)"), Text2->text());
    if (!path.isEmpty()) Text2->setText(path);
}

bool FinImpWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Text1 && event->type() == QEvent::FocusOut) {
        // Only when the operator moves on inside the window, not when a message box of this very
        // check takes the focus.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            ValidateDateBox(*Text1, ctx_.ui());
    }
    return QDialog::eventFilter(watched, event);
}

void FinImpWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        Command2->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace tv
