#include "closing_price_window.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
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
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <stdexcept>

#include "app_context.h"
#include "date_box.h"
#include "oracle_values.h"

namespace tv {

ClosingPriceWindow::ClosingPriceWindow(AppContext& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("clos_imp"));
    setWindowTitle(QStringLiteral("Closing Price Import"));
    setModal(true);
    setFont(QFont(QStringLiteral("Verdana")));
    buildControls();
    layOut();
    load();
    // Connected after the load, which runs the exchange rules itself.
    connect(Combo1, &QComboBox::currentIndexChanged, this, [this] { exchangeChosen(); });
}

void ClosingPriceWindow::buildControls() {
    auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // Enter in a box moves on; it must not press a button.
        b->setAutoDefault(false);
        return b;
    };
    auto box = [this](const char* name) {
        auto* t = new QLineEdit(this);
        t->setObjectName(QLatin1String(name));
        return t;
    };

    Label1 = label("Label1", QStringLiteral("Exchange"));
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->addItems({QStringLiteral("NSE"), QStringLiteral("MCX"), QStringLiteral("BSE")});
    Frame1 = new QGroupBox(QStringLiteral("File"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto option = [this](const char* name, const QString& text) {
        auto* o = new QRadioButton(text, Frame1);
        o->setObjectName(QLatin1String(name));
        return o;
    };
    Option4 = option("Option4", QStringLiteral("CN File"));
    Option3 = option("Option3", QStringLiteral("PS03/PS04"));
    Option1 = option("Option1", QStringLiteral("MS/BC"));
    Option4->setChecked(true);
    Label2 = label("Label2", QStringLiteral("Trade Date"));
    Text4 = box("Text4");
    Label3 = label("Label3", QStringLiteral("File Name"));
    Text2 = box("Text2");
    Text2->setMinimumWidth(380);
    Command1 = button("Command1", QString());
    Command1->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    Check1 = new QCheckBox(QStringLiteral("Delete Previous Import"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Label4 = label("Label4", QStringLiteral("No Of Records"));
    Text3 = box("Text3");
    Command2 = button("Command2", QStringLiteral("Proceed(F9)"));
    Command3 = button("Command3", QStringLiteral("&Exit(Esc)"));

    menuBar_ = new QMenuBar(this);
    QMenu* options = menuBar_->addMenu(QStringLiteral("&Options"));
    options->menuAction()->setObjectName(QStringLiteral("m_option"));
    m_proceed = options->addAction(QStringLiteral("Proceed"));
    m_proceed->setObjectName(QStringLiteral("m_proceed"));
    m_proceed->setShortcut(QKeySequence(Qt::Key_F9));
    m_exit = options->addAction(QStringLiteral("Exit"));
    m_exit->setObjectName(QStringLiteral("m_exit"));

    connect(Command1, &QPushButton::clicked, this, [this] { chooseFile(); });
    connect(Command2, &QPushButton::clicked, this, [this] { proceed(); });
    connect(m_proceed, &QAction::triggered, this, [this] { proceed(); });
    connect(Command3, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_exit, &QAction::triggered, this, [this] { reject(); });

    for (QWidget* w : {static_cast<QWidget*>(Combo1), static_cast<QWidget*>(Text2),
                       static_cast<QWidget*>(Text4)})
        w->installEventFilter(this);
}

void ClosingPriceWindow::layOut() {
    auto* outer = new QVBoxLayout(this);
    outer->setMenuBar(menuBar_);

    auto* options = new QHBoxLayout(Frame1);
    options->addWidget(Option4);
    options->addWidget(Option3);
    options->addWidget(Option1);
    // The file kind follows the exchange and the settings; the operator never sees it.
    Frame1->setVisible(false);

    auto* fields = new QGridLayout;
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(Combo1, 0, 1);
    fields->addWidget(Frame1, 0, 2, 1, 2);
    fields->addWidget(Label2, 1, 0);
    fields->addWidget(Text4, 1, 1);
    fields->addWidget(Label3, 2, 0);
    auto* file = new QHBoxLayout;
    file->addWidget(Text2, 1);
    file->addWidget(Command1);
    fields->addLayout(file, 2, 1, 1, 3);
    fields->addWidget(Check1, 3, 0, 1, 2);
    fields->setColumnStretch(3, 1);
    outer->addLayout(fields);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Label4);
    bottom->addWidget(Text3);
    bottom->addStretch();
    bottom->addWidget(Command2);
    bottom->addWidget(Command3);
    outer->addLayout(bottom);

    setTabOrder(Combo1, Text4);
    setTabOrder(Text4, Text2);
    setTabOrder(Text2, Command1);
    setTabOrder(Command1, Check1);
    setTabOrder(Check1, Text3);
    setTabOrder(Text3, Command2);
    setTabOrder(Command2, Command3);
}

void ClosingPriceWindow::load() {
    // Today by the clock, not the main window's working date.
    Text4->setText(QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy")));
    Combo1->setCurrentIndex(0);
    exchangeChosen();
    Combo1->setFocus();
}

void ClosingPriceWindow::exchangeChosen() {
    RunGuarded(ctx_.ui(), [this] {
        const auto kind = FileKindForExchange(ctx_.db(), Combo1->currentText());
        if (!kind) return;
        switch (*kind) {
            case ClosingFileKind::NseClosingRate:
                Option4->setChecked(true);
                break;
            case ClosingFileKind::NsePosition:
                Option3->setChecked(true);
                break;
            case ClosingFileKind::Bhavcopy:
                Option1->setChecked(true);
                break;
        }
    });
}

void ClosingPriceWindow::chooseFile() {
    // As the dialog keeps its last choice: a cancel puts that choice back into the box.
    const QString path = ctx_.ui().openFileName(
        QStringLiteral("Open"), QStringLiteral("Closing Price Files (*.txt *.log)"), chosenFile_);
    if (!path.isEmpty()) chosenFile_ = path;
    Text2->setText(chosenFile_);
}

ClosingFileKind ClosingPriceWindow::fileKind() const {
    if (Option3->isChecked()) return ClosingFileKind::NsePosition;
    if (Option1->isChecked()) return ClosingFileKind::Bhavcopy;
    return ClosingFileKind::NseClosingRate;
}

void ClosingPriceWindow::proceed() {
    if (running_) {
        proceedWaiting_ = true;
        return;
    }
    if (Combo1->currentIndex() < 0) return;
    const auto which = ChooseClosingImport(Combo1->currentText(), fileKind());
    if (which) run(*which);
}

void ClosingPriceWindow::cnmktimport() {
    run(ClosingImport::cnmktimport);
}
void ClosingPriceWindow::ps03import_NSE() {
    run(ClosingImport::ps03import_NSE);
}
void ClosingPriceWindow::MCXImport() {
    run(ClosingImport::MCXImport);
}
void ClosingPriceWindow::BSEImport() {
    run(ClosingImport::BSEImport);
}

void ClosingPriceWindow::run(ClosingImport which) {
    if (running_) {
        proceedWaiting_ = true;
        return;
    }
    running_ = true;
    const QString shownBefore = Text3->text();
    ClosingImportJob job;
    job.tradeDate = Text4->text();
    job.file = Text2->text();
    job.deleteOnly = Check1->isChecked();
    // The closing-rate import counts on from what the box shows; a figure typed into the box that
    // no count reaches starts it at 0.
    double shownCount = 0;
    try {
        shownCount = LeadingNumber(Text3->text());
    } catch (const std::range_error&) {
    }
    job.countFrom = shownCount >= 0 && shownCount < 1e9 ? static_cast<int>(shownCount) : 0;
    job.showCount = [this](int count) {
        Text3->setText(QString::number(count));
        Text3->repaint();
    };
    // Repaints only: timers and the operator's input wait until the import has ended, so no
    // refresh and no second import starts inside this one.
    job.yield = [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest); };
    job.focusFile = [this] { Text2->setFocus(); };
    RunGuarded(ctx_.ui(), [&] {
        if (ImportClosingPrices(ctx_.db(), ctx_.ui(), ctx_.session(), which, job) ==
            ClosingImportResult::Failed)
            Text3->setText(shownBefore);
    });
    running_ = false;

    if (exitWaiting_) {
        exitWaiting_ = false;
        proceedWaiting_ = false;
        QTimer::singleShot(0, this, [this] { reject(); });
    } else if (proceedWaiting_) {
        proceedWaiting_ = false;
        QTimer::singleShot(0, this, [this] { proceed(); });
    }
}

void ClosingPriceWindow::reject() {
    if (running_) {
        exitWaiting_ = true;
        return;
    }
    QDialog::reject();
}

void ClosingPriceWindow::closeEvent(QCloseEvent* event) {
    if (running_) {
        exitWaiting_ = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

bool ClosingPriceWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == Combo1 || watched == Text2)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && watched == Text4) {
        // Only when the operator moves on inside the window, not when another window (such as
        // the message box of this very check) takes the focus.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            RunGuarded(ctx_.ui(), [this] { ValidateDateBox(*Text4, ctx_.ui()); });
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace tv
