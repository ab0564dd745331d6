// The driver with a small test window added, so the driver's own steps can be shown to work.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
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
#include <stdexcept>

#include "app_context.h"
#include "date_box.h"
#include "driver.h"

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

}  // namespace

int main(int argc, char** argv) {
    return tv::RunDriver(argc, argv, [](tv::DriveRegistry& r) {
        r.windows["TestWin"] = {makeTestWindow, false};
    });
}
