#include "driver.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QBrush>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFont>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "app_context.h"
#include "application.h"
#include "grid.h"
#include "installation_lock.h"
#include "interaction.h"
#include "oracle_values.h"
#include "owner_only.h"
#include "settings.h"

// What a real key press goes through before its widget sees it: the focus widget's shortcut
// override and the shortcut map (window shortcuts, menu items' shortcut keys).
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k,
                                               Qt::KeyboardModifiers mods, const QString& text,
                                               bool autorep, ushort count);

namespace tv {

namespace {

void printLine(const QString& line) {
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

[[noreturn]] void fail(const QString& reason) {
    printLine(QStringLiteral("FAIL\t") + eventField(reason));
    std::fflush(stdout);
    std::_Exit(1);
}

QString cellText(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return {};
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return numberText(v.toDouble());
    return v.toString();
}

// The windows in the order they were shown. The steps act on the last one still shown; when it
// closes, the one before it is again the one they act on.
class WindowStack : public QObject {
  public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w->isWindow() && ordinary(w)) {
                drop(w);
                windows_.emplace_back(w);
            }
        }
        return false;
    }

    QWidget* top() {
        while (!windows_.empty() && (!windows_.back() || !windows_.back()->isVisible()))
            windows_.pop_back();
        return windows_.empty() ? nullptr : windows_.back().data();
    }

    void bringToTop(QWidget* w) {
        drop(w);
        windows_.emplace_back(w);
    }

    QWidget* lastShown(const QString& name) const {
        for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
            if (*it && (*it)->isVisible() && (*it)->objectName() == name) return it->data();
        return nullptr;
    }

  private:
    static bool ordinary(const QWidget* w) {
        const Qt::WindowType type = w->windowType();
        return type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet || type == Qt::Tool;
    }
    void drop(QWidget* w) {
        windows_.erase(std::remove_if(windows_.begin(), windows_.end(),
                                      [w](const QPointer<QWidget>& p) { return !p || p == w; }),
                       windows_.end());
    }
    std::vector<QPointer<QWidget>> windows_;
};

class Driver {
  public:
    Driver(AppContext& ctx, ScriptedInteraction& ui, DriveRegistry& registry, QStringList steps)
        : ctx_(ctx), ui_(ui), registry_(registry), steps_(std::move(steps)) {
        qApp->installEventFilter(&windows_);
    }

    void start() {
        QTimer::singleShot(0, [this] { runNext(); });
    }
    bool stepsLeft() const { return next_ < steps_.size() || pendingLater_ > 0; }
    void stop() { stopped_ = true; }
    // A window opened by the program itself (a menu item) becomes the one the steps act on.
    void openWindow(const QString& name) { doOpen(name); }

  private:
    // Exactly one runNext is pending at any time: a step queues the next one before it runs,
    // so that a modal window it opens and waits in takes the following steps.
    void runNext() {
        if (stopped_) return;
        if (!mayStartStep()) {
            QTimer::singleShot(1, [this] { runNext(); });
            return;
        }
        if (next_ >= steps_.size()) {
            // The program goes on until the steps put off for later have run.
            if (pendingLater_ > 0) {
                waitingForLater_ = true;
                return;
            }
            stopped_ = true;
            QCoreApplication::exit(0);
            return;
        }
        const QString step = steps_[next_++];
        if (step.startsWith(QLatin1String("wait:"))) {
            bool ok = false;
            const int delay = step.mid(5).toInt(&ok);
            if (!ok || delay < 0) fail(QStringLiteral("bad wait: ") + step);
            QTimer::singleShot(delay, [this] { runNext(); });
            return;
        }
        QTimer::singleShot(0, [this] { runNext(); });
        if (step.startsWith(QLatin1String("later:"))) return putOff(step);
        runStep(step);
    }

    // later:MS=STEP: STEP runs MS milliseconds from now from the event loop, whatever runs then
    // (a step's handler, work a timer started), as the operator's click lands during work. The
    // steps after it go on meanwhile; once it runs, it is a step like the others.
    void putOff(const QString& step) {
        const QString delayAndStep = step.mid(6);
        const qsizetype eq = delayAndStep.indexOf('=');
        bool ok = false;
        const int delay = eq > 0 ? delayAndStep.left(eq).toInt(&ok) : -1;
        const QString inner = eq > 0 ? delayAndStep.mid(eq + 1) : QString();
        if (!ok || delay < 0 || inner.isEmpty())
            fail(QStringLiteral("expected later:MS=STEP: ") + step);
        if (inner.startsWith(QLatin1String("wait:")) || inner.startsWith(QLatin1String("later:")))
            fail(QStringLiteral("later: puts off a step that acts, not ") + inner);
        ++pendingLater_;
        QTimer::singleShot(delay, [this, inner] {
            --pendingLater_;
            if (stopped_) return;
            // The last step was waiting for this one: the driver ends once it has returned.
            if (pendingLater_ == 0 && std::exchange(waitingForLater_, false))
                QTimer::singleShot(0, [this] { runNext(); });
            runStep(inner);
        });
    }

    void runStep(const QString& step) {
        running_.emplace_back(QApplication::activeModalWidget());
        // An error the step's handler did not trap ends the handler all the same.
        struct Returned {
            std::vector<QPointer<QWidget>>& running;
            ~Returned() { running.pop_back(); }
        } returned{running_};
        run(step);
    }

    // A step starts when the step before it has returned from its handler, or when that
    // handler waits in a modal window it opened (the steps then act inside that window). A
    // handler that only lets the event loop run (a counter repainted during an import) is
    // still running. Work a timer started is no step's: the next step may start while it runs,
    // as the operator's next click would.
    bool mayStartStep() const {
        if (running_.empty()) return true;
        QWidget* modal = QApplication::activeModalWidget();
        return modal && modal != running_.back();
    }

    QWidget* currentWindow() {
        if (QWidget* w = windows_.top()) return w;
        return lastOpened_;
    }

    QWidget* activeWindow() {
        if (QWidget* w = currentWindow()) return w;
        fail(QStringLiteral("no window is open"));
    }

    QObject* control(const QString& name) {
        // WINDOW.CONTROL: a control of another open window, as the operator clicks in either
        // of two open modeless windows.
        if (const qsizetype dot = name.indexOf('.'); dot > 0) {
            const QString windowName = name.left(dot), controlName = name.mid(dot + 1);
            QWidget* window = openWindowNamed(windowName);
            if (!window) fail(QStringLiteral("no window %1 is open").arg(windowName));
            if (window->objectName() == controlName) return window;
            if (QObject* c = window->findChild<QObject*>(controlName)) return c;
            fail(QStringLiteral("no control %1 in window %2").arg(controlName, windowName));
        }
        QWidget* w = currentWindow();
        if (w && w->objectName() == name) return w;
        if (QObject* c = w ? w->findChild<QObject*>(name) : nullptr) return c;
        // A window by its name, also one that is closed but still loaded.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == name) return top;
        if (!w) fail(QStringLiteral("no window is open"));
        fail(QStringLiteral("no control %1 in window %2").arg(name, w->objectName()));
    }

    // The open window of that designer name; the last one shown when several are.
    QWidget* openWindowNamed(const QString& name) {
        if (QWidget* w = windows_.lastShown(name)) return w;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == name && top->isVisible()) return top;
        return nullptr;
    }

    static void requireUsable(QObject* c) {
        if (auto* w = qobject_cast<QWidget*>(c); w && !w->isEnabled())
            fail(QStringLiteral("control %1 is disabled").arg(c->objectName()));
        if (auto* a = qobject_cast<QAction*>(c); a && !a->isEnabled())
            fail(QStringLiteral("menu item %1 is disabled").arg(c->objectName()));
    }

    // Words as a shell splits them: blanks separate, double quotes group, a doubled quote inside
    // quotes is one quote. Unlike QProcess::splitCommand, "" stays an (empty) argument: a
    // procedure may be called with an empty value on purpose.
    static QStringList splitWords(const QString& text) {
        QStringList words;
        QString word;
        bool inWord = false, quoted = false;
        for (int i = 0; i < text.size(); ++i) {
            const QChar ch = text[i];
            if (ch == '"') {
                if (quoted && i + 1 < text.size() && text[i + 1] == '"') {
                    word += ch;
                    ++i;
                } else {
                    quoted = !quoted;
                }
                inWord = true;
            } else if (ch.isSpace() && !quoted) {
                if (inWord) words << word;
                word.clear();
                inWord = false;
            } else {
                word += ch;
                inWord = true;
            }
        }
        if (inWord) words << word;
        return words;
    }

    static std::pair<QString, QString> splitAssign(const QString& arg) {
        const int eq = arg.indexOf('=');
        if (eq <= 0) fail(QStringLiteral("expected CONTROL=VALUE: ") + arg);
        return {arg.left(eq), arg.mid(eq + 1)};
    }

    void run(const QString& step) {
        // The window the steps act on is the one the operator works in: make it the active
        // window, so focus moves (Enter, Tab) behave as on a screen.
        QWidget* target = currentWindow();
        if (target && target->isVisible() && QApplication::activeWindow() != target)
            QApplication::setActiveWindow(target);
        const int colon = step.indexOf(':');
        const QString verb = colon < 0 ? step : step.left(colon);
        const QString arg = colon < 0 ? QString() : step.mid(colon + 1);
        if (verb == QLatin1String("sql")) return doSql(arg);
        if (verb == QLatin1String("call")) return doCall(arg);
        if (verb == QLatin1String("open")) return doOpen(arg);
        if (verb == QLatin1String("set")) return doSet(arg);
        if (verb == QLatin1String("key")) return doKey(arg);
        if (verb == QLatin1String("click")) return doClick(arg);
        if (verb == QLatin1String("get")) return doGet(arg);
        if (verb == QLatin1String("state")) return doState(arg);
        if (verb == QLatin1String("dump")) return doDump(arg);
        if (verb == QLatin1String("color")) return doColor(arg);
        if (verb == QLatin1String("close")) return doClose(arg);
        if (verb == QLatin1String("focus")) {
            QWidget* f = QApplication::focusWidget();
            return printLine(QStringLiteral("FOCUS\t") + (f ? f->objectName() : QString()));
        }
        if (verb == QLatin1String("caption"))
            return printLine(QStringLiteral("CAPTION\t") +
                             eventField(activeWindow()->windowTitle()));
        if (verb == QLatin1String("shot")) {
            // A picture of the active window as the operator would see it, written as every
            // file is: a link or FIFO standing at the name is replaced, never written through.
            ReplacingFile out(arg);
            if (!out.open() || !activeWindow()->grab().save(out.device(), "PNG") || !out.commit())
                fail(QStringLiteral("cannot write the picture %1: %2")
                         .arg(arg, out.errorString().isEmpty() ? QStringLiteral("the picture "
                                                                                "cannot be made")
                                                               : out.errorString()));
            return;
        }
        if (verb == QLatin1String("answer")) {
            auto reply = ScriptedInteraction::parseReply(arg);
            if (!reply) fail(QStringLiteral("unknown answer: ") + arg);
            ui_.queue(*reply);
            return;
        }
        fail(QStringLiteral("unknown step: ") + step);
    }

    // close:WINDOW: the close of the window's title bar. The window gets its close event as the
    // window manager's close brings it: its close handler runs and may refuse.
    void doClose(const QString& name) {
        QWidget* window = openWindowNamed(name);
        if (!window) fail(QStringLiteral("no window %1 is open").arg(name));
        window->close();
    }

    void doSql(const QString& sql) {
        Rows q = ctx_.db().query(sql);
        // A statement without rows ends at once.
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i) cells << eventField(cellText(q.value(i)));
            printLine(QStringLiteral("ROW\t") + cells.join('\t'));
        }
    }

    void doCall(const QString& text) {
        QStringList words = splitWords(text);
        if (words.isEmpty()) fail(QStringLiteral("call: needs a procedure name"));
        const QString name = words.takeFirst();
        auto it = registry_.procedures.find(name);
        if (it == registry_.procedures.end()) fail(QStringLiteral("unknown procedure: ") + name);
        // Fields after the result (rewritten by-reference arguments) are tab-separated.
        QStringList fields = (*it)(ctx_, words).split('\t');
        for (QString& f : fields) f = eventField(f);
        printLine(QStringLiteral("RESULT\t") + fields.join('\t'));
    }

    void doOpen(const QString& name) {
        auto it = registry_.windows.find(name);
        if (it == registry_.windows.end()) fail(QStringLiteral("unknown window: ") + name);
        QWidget* w = it->create(ctx_);
        if (!w) return;  // the window's load ended it (for example the program ended)
        if (w->objectName().isEmpty()) w->setObjectName(name);
        lastOpened_ = w;
        if (!it->modal) {
            if (w->isVisible()) {
                // A window opened again is brought to the front, as it was when first shown.
                windows_.bringToTop(w);
                w->raise();
                return;
            }
            w->show();
            if (it->afterShow) it->afterShow(w);
            return;
        }
        if (auto* dialog = qobject_cast<QDialog*>(w)) {
            dialog->exec();
        } else {
            w->setWindowModality(Qt::ApplicationModal);
            w->show();
        }
    }

    void doSet(const QString& arg) {
        const auto [name, value] = splitAssign(arg);
        if (name.endsWith(')')) return doSetCell(name, value);
        QObject* c = control(name);
        requireUsable(c);
        if (auto* e = qobject_cast<QLineEdit*>(c)) return e->setText(value);
        if (auto* cb = qobject_cast<QComboBox*>(c)) {
            if (cb->isEditable()) return cb->setEditText(value);
            const int i = cb->findText(value);
            if (i < 0) fail(QStringLiteral("%1 has no item %2").arg(name, value));
            return cb->setCurrentIndex(i);
        }
        if (auto* d = qobject_cast<QDateEdit*>(c)) {
            const auto date = parseDdMmYyyy(value);
            if (!date) fail(QStringLiteral("not a date dd-mm-yyyy: ") + value);
            return d->setDate(*date);
        }
        if (auto* b = qobject_cast<QAbstractButton*>(c); b && b->isCheckable()) {
            if (value != QLatin1String("0") && value != QLatin1String("1"))
                fail(QStringLiteral("%1 takes 0 or 1").arg(name));
            return b->setChecked(value == QLatin1String("1"));
        }
        if (auto* t = qobject_cast<QPlainTextEdit*>(c)) return t->setPlainText(value);
        if (auto* t = qobject_cast<QTextEdit*>(c)) return t->setPlainText(value);
        if (auto* tabs = qobject_cast<QTabWidget*>(c)) {
            // A tab by its caption, as the operator picks it.
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->tabText(i) == value) return tabs->setCurrentIndex(i);
            fail(QStringLiteral("%1 has no tab %2").arg(name, value));
        }
        fail(QStringLiteral("%1 cannot be set").arg(name));
    }

    // set:GRID(COL,ROW)=TEXT: the operator types TEXT into an editable cell.
    void doSetCell(const QString& address, const QString& value) {
        QString name;
        int col = 0, row = 0;
        if (!cellAddress(address, &name, &col, &row))
            fail(QStringLiteral("expected set:GRID(COL,ROW)=TEXT: ") + address);
        auto* grid = qobject_cast<Grid*>(control(name));
        if (!grid) fail(QStringLiteral("%1 is not a grid").arg(name));
        requireUsable(grid);
        if (col < 1 || row < 1 || col > grid->maxCols() || row > grid->maxRows())
            fail(QStringLiteral("%1 has no cell (%2,%3)").arg(name).arg(col).arg(row));
        if (!grid->enterText(col, row, value))
            fail(QStringLiteral("%1 (%2,%3) does not take %4")
                     .arg(name)
                     .arg(col)
                     .arg(row)
                     .arg(value));
    }

    void doKey(const QString& arg) {
        const auto [name, text] = splitAssign(arg);
        QObject* c = control(name);
        requireUsable(c);
        auto* w = qobject_cast<QWidget*>(c);
        if (!w) fail(QStringLiteral("%1 takes no keys").arg(name));
        // A box of another open window: the operator first clicks into that window.
        if (QWidget* window = w->window(); QApplication::activeWindow() != window)
            QApplication::setActiveWindow(window);
        w->setFocus(Qt::OtherFocusReason);
        static const QMap<QString, int> named = [] {
            QMap<QString, int> keys = {{"ENTER", Qt::Key_Return},
                                       {"TAB", Qt::Key_Tab},
                                       {"BACKSPACE", Qt::Key_Backspace},
                                       {"ESC", Qt::Key_Escape},
                                       {"DEL", Qt::Key_Delete},
                                       {"LEFT", Qt::Key_Left},
                                       {"RIGHT", Qt::Key_Right},
                                       {"UP", Qt::Key_Up},
                                       {"DOWN", Qt::Key_Down}};
            for (int n = 1; n <= 12; ++n)
                keys.insert(QStringLiteral("F%1").arg(n), Qt::Key_F1 + n - 1);
            return keys;
        }();
        QWidget* window = w->window();
        auto send = [&](int key, const QString& keyText) {
            // Keys go where the focus is, as typing does: Enter or Tab may move it on.
            QPointer<QWidget> target = w;
            if (QWidget* f = QApplication::focusWidget(); f && f->window() == window) target = f;
            // A shortcut (a window's key, a menu item's key) takes the key first, as it does
            // for a key pressed on the keyboard.
            if (qt_sendShortcutOverrideEvent(target, 0, key, Qt::NoModifier, keyText, false, 1))
                return;
            if (!target) return;
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, keyText);
            QCoreApplication::sendEvent(target, &press);
            if (!target) return;
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, keyText);
            QCoreApplication::sendEvent(target, &release);
        };
        for (int i = 0; i < text.size(); ++i) {
            if (text[i] == '{') {
                const int close = text.indexOf('}', i);
                const QString token = close > i ? text.mid(i + 1, close - i - 1) : QString();
                if (named.contains(token)) {
                    const int key = named.value(token);
                    send(key, key == Qt::Key_Return ? QStringLiteral("\r")
                              : key == Qt::Key_Tab  ? QStringLiteral("\t")
                                                    : QString());
                    i = close;
                    continue;
                }
            }
            const QChar ch = text[i];
            int key = ch.unicode();
            if (ch.toUpper() >= 'A' && ch.toUpper() <= 'Z')
                key = Qt::Key_A + (ch.toUpper().unicode() - 'A');
            send(key, QString(ch));
        }
    }

    // GRID(COL,ROW) -> the grid's name and the cell, from 1; row 0 is the head row.
    static bool cellAddress(const QString& arg, QString* name, int* col, int* row) {
        const int open = arg.indexOf('(');
        if (open <= 0 || !arg.endsWith(')')) return false;
        const QStringList at = arg.mid(open + 1).chopped(1).split(',');
        bool okCol = false, okRow = false;
        *col = at.value(0).trimmed().toInt(&okCol);
        *row = at.size() == 2 ? at.value(1).trimmed().toInt(&okRow) : 0;
        *name = arg.left(open);
        return okCol && okRow;
    }

    // click:GRID(COL,ROW): the operator's click on a cell, or on a column head with ROW 0.
    void doClickCell(const QString& arg) {
        QString name;
        int col = 0, row = 0;
        if (!cellAddress(arg, &name, &col, &row))
            fail(QStringLiteral("expected click:GRID(COL,ROW): ") + arg);
        auto* view = qobject_cast<QAbstractItemView*>(control(name));
        if (!view || !view->model()) fail(QStringLiteral("%1 is not a grid").arg(name));
        requireUsable(view);
        const QAbstractItemModel* m = view->model();
        if (col < 1 || row < 0 || col > m->columnCount() || row > m->rowCount())
            fail(QStringLiteral("%1 has no cell (%2,%3)").arg(name).arg(col).arg(row));
        if (auto* grid = qobject_cast<Grid*>(view)) return grid->clickCell(col, row);
        auto* table = qobject_cast<QTableView*>(view);
        if (row == 0) {
            if (!table) fail(QStringLiteral("%1 has no column heads").arg(name));
            emit table->horizontalHeader()->sectionClicked(col - 1);
            return;
        }
        const QModelIndex index = m->index(row - 1, col - 1);
        view->setCurrentIndex(index);
        emit view->clicked(index);
    }

    void doClick(const QString& name) {
        if (name.endsWith(')')) return doClickCell(name);
        QObject* c = control(name);
        requireUsable(c);
        if (auto* b = qobject_cast<QAbstractButton*>(c)) return b->click();
        if (auto* a = qobject_cast<QAction*>(c)) return a->trigger();
        fail(QStringLiteral("%1 cannot be clicked").arg(name));
    }

    void doGet(const QString& name) {
        QObject* c = control(name);
        QString text;
        if (auto* e = qobject_cast<QLineEdit*>(c))
            // A box that hides its text (a password) is not shown in the output either.
            text = e->echoMode() == QLineEdit::Normal || e->text().isEmpty()
                       ? e->text()
                       : QStringLiteral("****");
        else if (auto* cb = qobject_cast<QComboBox*>(c))
            text = cb->currentText();
        else if (auto* d = qobject_cast<QDateEdit*>(c))
            text = ddMmYyyy(d->date());
        else if (auto* b = qobject_cast<QAbstractButton*>(c);
                 b && b->isCheckable() &&
                 (qobject_cast<QCheckBox*>(c) || qobject_cast<QRadioButton*>(c)))
            text = b->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
        else if (auto* b = qobject_cast<QAbstractButton*>(c))
            text = b->text();
        else if (auto* l = qobject_cast<QLabel*>(c))
            text = l->text();
        else if (auto* g = qobject_cast<QGroupBox*>(c))
            text = g->title();
        else if (auto* t = qobject_cast<QPlainTextEdit*>(c))
            text = t->toPlainText();
        else if (auto* t = qobject_cast<QTextEdit*>(c))
            text = t->toPlainText();
        else if (auto* a = qobject_cast<QAction*>(c))
            text = a->text();
        else if (auto* tabs = qobject_cast<QTabWidget*>(c))
            text = tabs->tabText(tabs->currentIndex());
        else if (auto* w = qobject_cast<QWidget*>(c); w && w->isWindow())
            text = w->windowTitle();
        else
            fail(QStringLiteral("%1 has no value to get").arg(name));
        printLine(QStringLiteral("VALUE\t") + name + '\t' + eventField(text));
    }

    void doState(const QString& name) {
        QObject* c = control(name);
        bool visible = false, enabled = false;
        if (auto* a = qobject_cast<QAction*>(c)) {
            visible = a->isVisible();
            enabled = a->isEnabled();
        } else if (auto* w = qobject_cast<QWidget*>(c)) {
            // The control's own visibility, as the operator's designer set it: a control on
            // a tab page that is not in front still counts as visible.
            visible = !w->isHidden();
            enabled = w->isEnabled();
        } else {
            fail(QStringLiteral("%1 has no state").arg(name));
        }
        printLine(QStringLiteral("STATE\t%1\t%2\t%3").arg(name).arg(visible).arg(enabled));
    }

    void doDump(const QString& name) {
        auto* view = qobject_cast<QAbstractItemView*>(control(name));
        if (!view || !view->model()) fail(QStringLiteral("%1 is not a grid").arg(name));
        auto* table = qobject_cast<QTableView*>(view);
        const QAbstractItemModel* m = view->model();
        QList<int> columns;
        for (int col = 0; col < m->columnCount(); ++col) {
            if (table && (table->isColumnHidden(col) || table->columnWidth(col) == 0)) continue;
            columns << col;
        }
        QStringList header;
        for (int col : columns)
            header << eventField(m->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString());
        printLine(QStringLiteral("HEADER\t") + header.join('\t'));
        for (int row = 0; row < m->rowCount(); ++row) {
            if (table && table->isRowHidden(row)) continue;
            QStringList cells;
            for (int col : columns)
                cells << eventField(cellText(m->data(m->index(row, col), Qt::DisplayRole)));
            printLine(QStringLiteral("ROW\t") + cells.join('\t'));
        }
    }

    // color:GRID(COL,ROW): the cell's back and text colours and whether it is bold.
    void doColor(const QString& arg) {
        QString name;
        int col = 0, row = 0;
        if (!cellAddress(arg, &name, &col, &row))
            fail(QStringLiteral("expected color:GRID(COL,ROW): ") + arg);
        auto* view = qobject_cast<QAbstractItemView*>(control(name));
        if (!view || !view->model()) fail(QStringLiteral("%1 is not a grid").arg(name));
        const QAbstractItemModel* m = view->model();
        if (col < 1 || row < 1 || col > m->columnCount() || row > m->rowCount())
            fail(QStringLiteral("%1 has no cell (%2,%3)").arg(name).arg(col).arg(row));
        const QModelIndex index = m->index(row - 1, col - 1);
        auto colour = [](const QVariant& v, const QColor& own) {
            if (v.canConvert<QBrush>() && v.value<QBrush>().style() != Qt::NoBrush)
                return v.value<QBrush>().color();
            if (v.canConvert<QColor>() && v.value<QColor>().isValid()) return v.value<QColor>();
            return own;
        };
        const QColor back =
            colour(m->data(index, Qt::BackgroundRole), view->palette().color(QPalette::Base));
        const QColor text =
            colour(m->data(index, Qt::ForegroundRole), view->palette().color(QPalette::Text));
        const QVariant font = m->data(index, Qt::FontRole);
        const bool bold = font.isValid() ? font.value<QFont>().bold() : view->font().bold();
        printLine(QStringLiteral("COLOR\t%1\t%2\t%3\t%4\t%5\t%6")
                      .arg(name)
                      .arg(col)
                      .arg(row)
                      .arg(back.name(QColor::HexRgb).toLower(), text.name(QColor::HexRgb).toLower())
                      .arg(bold ? 1 : 0));
    }

    AppContext& ctx_;
    ScriptedInteraction& ui_;
    DriveRegistry& registry_;
    QStringList steps_;
    qsizetype next_ = 0;
    // The steps whose handlers are running, innermost last, each with the modal window that
    // was active when it started.
    std::vector<QPointer<QWidget>> running_;
    bool stopped_ = false;
    // Steps put off by later: that have not run yet; the steps are done and wait for them.
    int pendingLater_ = 0;
    bool waitingForLater_ = false;
    WindowStack windows_;
    // The last window opened by a step, for a window that never shows (the stack is empty).
    QPointer<QWidget> lastOpened_;
};

}  // namespace

void ConnectWindows(AppContext& ctx, const DriveRegistry& registry,
                    std::function<void(const QString& name)> open) {
    ctx.menuWindows.clear();
    for (auto it = registry.windows.cbegin(); it != registry.windows.cend(); ++it)
        if (!it->menuItem.isEmpty()) ctx.menuWindows.insert(it->menuItem, it.key());
    ctx.openWindow = [&registry, open = std::move(open)](const QString& name) {
        if (!registry.windows.contains(name))
            throw std::invalid_argument("unknown window: " + name.toStdString());
        open(name);
    };
}

int RunDriver(int argc, char** argv, const std::function<void(DriveRegistry&)>& extra) {
    // No display is needed: the windows run on the offscreen platform.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    // Closing the last window is a step like any other; only the program's end stops the driver.
    app.setQuitOnLastWindowClosed(false);

    QStringList args = app.arguments().mid(1);
    std::optional<QString> configFile;
    // --config FILE or --config=FILE, as the other tools take it.
    if (args.size() >= 2 && args.front() == QLatin1String("--config")) {
        configFile = args.at(1);
        args = args.mid(2);
    } else if (!args.isEmpty() && args.front().startsWith(QLatin1String("--config="))) {
        configFile = args.front().mid(9);
        args = args.mid(1);
    }
    if (args.isEmpty()) {
        std::fputs("usage: teravolk-drive [--config FILE] STEP...\n", stderr);
        return 1;
    }

    ScriptedInteraction ui;
    ui.onEvent = printLine;
    ui.onFailure = [](const QString& why) { fail(why); };
    app.setInteraction(&ui);
    // A settings file refused (a --config naming none, another user's file) ends the start as a
    // second start does.
    std::optional<InstallationSettings> named;
    try {
        named = InstallationSettings::forRun(configFile);
    } catch (const SettingsError& e) {
        ui.message(e.message(), {}, Icon::Exclamation, Buttons::Ok);
        ui.endProgram(QStringLiteral("start-up failed"));
        return 2;
    }
    InstallationSettings& settings = *named;
    for (const QString& note : settings.notes())
        ui.message(note, {}, Icon::Exclamation, Buttons::Ok);
    // The driver runs the program's windows on the installation: it holds the installation as
    // the program does. A second start prints the MESSAGE and END lines and exits 2.
    const auto lock = LockForRun(settings, ui);
    if (!lock) {
        ui.endProgram(QStringLiteral("start-up failed"));
        return 2;
    }
    AppContext ctx(settings, ui);

    DriveRegistry registry;
    RegisterSystem(registry);
    if (extra) extra(registry);

    Driver driver(ctx, ui, registry, args);
    ConnectWindows(ctx, registry, [&driver](const QString& name) { driver.openWindow(name); });
    ui.onEnd = [&driver](const QString&) {
        driver.stop();
        QCoreApplication::exit(0);
    };
    driver.start();
    app.exec();
    if (ui.endReason()) return driver.stepsLeft() ? 2 : 0;
    return 0;
}

}  // namespace tv
