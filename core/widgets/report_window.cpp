/*
 * Implements ReportWindow's shared behaviour: its setters wire signals, shortcuts and event
 * filters, and keyPressEvent and showEvent then enforce the key rules. Each per-control behaviour
 * lives in a small filter object parented to its control, so the filter is deleted with that
 * control. KeyFilterObject rewrites key presses, and LeaveFilter calls a leave handler on a
 * genuine focus-out. Date boxes combine both: their leave handler runs checkDateBox, which raises
 * refocusing_ around every step that moves the focus, so those moves fire no other leave handler.
 * The file ends with two grid helpers.
 */
#include "report_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>

#include "app_context.h"
#include "date_box.h"
#include "date_helpers.h"
#include "grid.h"
#include "interaction.h"

namespace tv {

namespace {

// Replaces a key press by a rewritten one sent to the same target and swallows the original.
// Because sendEvent passes the new event through this filter again, each rewrite must produce an
// event the filter lets through.
class KeyFilterObject : public QObject {
  public:
    KeyFilterObject(KeyFilters filters, QObject* parent) : QObject(parent), filters_(filters) {}

    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter is tested first, so with both flags set Enter becomes Tab and is never
        // upper-cased.
        if (enter && filters_.testFlag(KeyFilter::EnterAsTab)) {
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
            QCoreApplication::sendEvent(target, &tab);
            return true;
        }
        // The inequality test stops the loop: the resent "A" equals its upper case and passes
        // through. Digits, symbols and keys without text such as arrows are never resent.
        if (filters_.testFlag(KeyFilter::UpperCase) && !key->text().isEmpty() &&
            key->text() != key->text().toUpper()) {
            QKeyEvent upper(QEvent::KeyPress, key->key(), key->modifiers(), key->text().toUpper(),
                            key->isAutoRepeat(), static_cast<ushort>(key->count()));
            QCoreApplication::sendEvent(target, &upper);
            return true;
        }
        // Every other key reaches the box unchanged.
        return false;
    }

  private:
    KeyFilters filters_;
};

}  // namespace

// Runs a box's leave handler when the focus goes to another control of the window. A focus
// that leaves with the window (a message box, another window) or to a menu is no leave.
class LeaveFilter : public QObject {
  public:
    // Kept outside the anonymous namespace because ReportWindow befriends tv::LeaveFilter, which
    // gives it read access to refocusing_.
    LeaveFilter(ReportWindow* window, std::function<void()> handler, QObject* parent)
        : QObject(parent), window_(window), handler_(std::move(handler)) {}

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::FocusOut) return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
        if (window_->refocusing_) return false;
        handler_();
        // The focus-out is always passed on, so the box still loses its focus normally; the
        // handler only adds its own effect.
        return false;
    }

  private:
    ReportWindow* window_;
    std::function<void()> handler_;
};

ReportWindow::ReportWindow(AppContext& ctx, const QString& name, const QString& caption,
                           QWidget* parent)
    : QDialog(parent), ctx_(ctx) {
    setObjectName(name);
    setWindowTitle(caption);
    // close() therefore deletes the window, and any QPointer to it becomes null.
    setAttribute(Qt::WA_DeleteOnClose);
}

ReportWindow::~ReportWindow() = default;

void ReportWindow::unload() {
    close();
}

void ReportWindow::setExitButton(QAbstractButton* button, EscPresses esc) {
    // exitButton_ is a QPointer, so a deleted button reads as null in keyPressEvent instead of
    // dangling.
    exitButton_ = button;
    escPressesExit_ = esc == EscPresses::Yes;
    connect(button, &QAbstractButton::clicked, this, &ReportWindow::unload);
}

void ReportWindow::setEscUnloads() {
    escUnloads_ = true;
}

void ReportWindow::bindKey(int key, QAbstractButton* button) {
    auto* shortcut = new QShortcut(QKeySequence(key), this);
    // WindowShortcut fires whichever child of this window has the focus. click() emits the
    // button's usual signals, so the key behaves like a mouse press and does nothing on a disabled
    // button.
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, button, &QAbstractButton::click);
}

QMenuBar* ReportWindow::windowMenuBar() {
    // Made lazily. If the window has no layout yet, showEvent attaches the bar once a layout
    // exists.
    if (!menuBar_) {
        menuBar_ = new QMenuBar(this);
        // A non-native bar stays inside the dialog instead of moving to a platform menu.
        menuBar_->setNativeMenuBar(false);
        if (layout()) layout()->setMenuBar(menuBar_);
    }
    return menuBar_;
}

QAction* ReportWindow::addOption(const QString& name, const QString& caption, QAbstractButton* runs,
                                 const QKeySequence& shortcut) {
    // The first option creates the Options menu, and every later item is added to that same menu.
    if (!options_) {
        options_ = windowMenuBar()->addMenu(QStringLiteral("&Options"));
        options_->menuAction()->setObjectName(QStringLiteral("m_options"));
    }
    auto* item = new QAction(caption, this);
    item->setObjectName(name);
    // An empty sequence leaves the item without a shortcut.
    if (!shortcut.isEmpty()) {
        item->setShortcut(shortcut);
        item->setShortcutContext(Qt::WindowShortcut);
    }
    options_->addAction(item);
    if (runs)
        connect(item, &QAction::triggered, runs, [runs] { runs->click(); });
    else
        connect(item, &QAction::triggered, this, &ReportWindow::unload);
    return item;
}

void ReportWindow::setKeyFilter(QWidget* box, KeyFilters filters) {
    // One filter object serves both the box and an editable combo's line edit; it is parented to
    // the box.
    auto* filter = new KeyFilterObject(filters, box);
    box->installEventFilter(filter);
    // An editable list takes its keys in its text line.
    if (auto* combo = qobject_cast<QComboBox*>(box); combo && combo->lineEdit())
        combo->lineEdit()->installEventFilter(filter);
}

void ReportWindow::onLeave(QWidget* box, std::function<void()> handler) {
    // The filter is parented to the box, so the handler lives as long as the box.
    box->installEventFilter(new LeaveFilter(this, std::move(handler), box));
}

void ReportWindow::addDateBox(QLineEdit* box, DateBox kind, std::function<void()> after) {
    // Both kinds get the leave check; only Checked also selects the text on entry.
    if (kind == DateBox::Checked) {
        // The whole text is selected on entry, so typing replaces the date.
        class SelectOnEntry : public QObject {
          public:
            using QObject::QObject;
            bool eventFilter(QObject* target, QEvent* event) override {
                if (event->type() == QEvent::FocusIn) {
                    auto* edit = static_cast<QLineEdit*>(target);
                    // After the focus-in's own cursor placement.
                    QMetaObject::invokeMethod(
                        edit, [edit] { SelectAllText(*edit); }, Qt::QueuedConnection);
                    SelectAllText(*edit);
                }
                return false;
            }
        };
        box->installEventFilter(new SelectOnEntry(box));
    }
    // after is moved into the handler and runs from checkDateBox on each accepted leave.
    onLeave(box, [this, box, kind, after = std::move(after)] { checkDateBox(box, kind, after); });
}

void ReportWindow::checkDateBox(QLineEdit* box, DateBox kind, const std::function<void()>& after) {
    // Starts as accepted, so an empty Checked box passes without a message.
    bool accepted = true;
    if (kind == DateBox::Validated) {
        refocusing_ = true;
        // ValidateDateBox may show a message or move the focus itself; refocusing_ keeps those
        // moves from firing leave handlers.
        accepted = ValidateDateBox(*box, ctx_.ui());
        refocusing_ = false;
    } else if (!box->text().isEmpty()) {
        QString text = box->text();
        // CheckDateText works on a copy, which is written back to the box only when it is
        // accepted.
        accepted = CheckDateText(text);
        if (accepted) {
            box->setText(text);
        } else {
            ctx_.ui().message(QStringLiteral("Invalid Date"), QStringLiteral("Validate"),
                              Icon::Information);
            // Pulling the focus back makes whichever control had just gained it lose it. Without
            // the flag, that control's leave handler would run for a leave the operator never
            // made.
            refocusing_ = true;
            box->setFocus(Qt::OtherFocusReason);
            refocusing_ = false;
        }
    }
    // after runs only on acceptance, including an empty Checked box.
    if (accepted && after) after();
}

void ReportWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
            if (escPressesExit_ && exitButton_)
                exitButton_->click();
            else if (escUnloads_)
                unload();
            // Esc is always consumed, even when neither option is set, so QDialog's default
            // handling never closes the window behind unload's back.
            event->accept();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // A focused button takes Enter as a press; no button is pressed by default.
            if (auto* button = qobject_cast<QAbstractButton*>(focusWidget());
                button && button->isEnabled())
                button->click();
            // Consumed even when no button has the focus, so QDialog's default-button handling
            // never fires.
            event->accept();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

void ReportWindow::showEvent(QShowEvent* event) {
    // No button of these windows is pressed by Enter elsewhere.
    for (QPushButton* b : findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    // Attaches a menu bar that was made before the window had a layout.
    if (menuBar_ && layout() && layout()->menuBar() != menuBar_) layout()->setMenuBar(menuBar_);
    QDialog::showEvent(event);
}

void Grid_sort(Grid& grid) {
    grid.setUserSort(true);
}

// A negative toRow, or one past maxRows, means maxRows. fromRow is raised to at least 1. Example:
// with maxRows 5, ColumnTotal(g, 2) sums rows 1 to 5 of column 2. A fromRow past toRow gives 0.
double ColumnTotal(const Grid& grid, int col, int fromRow, int toRow) {
    if (toRow < 0 || toRow > grid.maxRows()) toRow = grid.maxRows();
    double total = 0.0;
    for (int row = std::max(fromRow, 1); row <= toRow; ++row) total += grid.value(col, row);
    return total;
}

}  // namespace tv
