/*
 * Edits the stored parameter settings in a modal window whose fields are built from
 * ParameterFieldTable() and kept in fields_ under their designer names, so every later step finds
 * a field by name. The constructor builds the fields, browse buttons and menu, lays them out from
 * the kBrowse and kColumns tables, then fills them from the database through setFieldText. One
 * event filter gives each field its rules by name: select-all on entry, Enter moving on, capitals,
 * and date checks when the focus leaves. Save sends every field's text to SaveParameterFields and
 * writes back what was stored; Exit, by button, menu or Esc, reloads the settings and hands them
 * to the onReload callback before closing.
 */
#include "parameter_window.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "app_context.h"
#include "date_box.h"
#include "parameter_row.h"

namespace tv {

namespace {

const QString kTradeFiles =
    QStringLiteral("Trade Files (*.txt);;Trade Files (*.csv);;All Files (*)");
const QString kRateFiles = QStringLiteral("Rate Files (*.txt);;Rate Files (*.csv);;All Files (*)");
const QString kTradeTitle = QStringLiteral("Select Trade File To Import");
const QString kClosingTitle = QStringLiteral("Select Closing File To Import");

// One browse button and the path box it fills; title and filter refer to the file-scope strings
// above, which live for the whole run.
struct Browse {
    const char* button;
    const char* box;
    const QString& title;
    const QString& filter;
};

// In the order the paths stand at the top of the window.
const Browse kBrowse[] = {
    {"Command3", "Text1", kTradeTitle, kTradeFiles},
    {"Command5", "Text6", kTradeTitle, kTradeFiles},
    {"Command4", "Text2", kClosingTitle, kTradeFiles},
    {"Command6", "Text7", kClosingTitle, kTradeFiles},
    {"Command7", "Text9", kClosingTitle, kTradeFiles},
    {"Command8", "Text10", kClosingTitle, kRateFiles},
    {"Command9", "Text14", kClosingTitle, kTradeFiles},
    {"Command10", "Text15", kClosingTitle, kRateFiles},
};

// Left and right column below the paths; "Text12+Text20" shares a row.
const char* const kColumns[][2] = {
    {"Combo1", "Text3"},   {"Combo2", "Text4"},   {"Combo3", "Text8"},  {"Combo4", "Combo5"},
    {"Combo7", "Text11"},  {"Combo8", "Combo10"}, {"Text5", "Text16"},  {"Combo6", "Combo12"},
    {"Combo9", "Combo14"}, {"Combo11", "Text12"}, {"Text17", "Text13"}, {"Text18", "Combo13"},
    {"Combo15", nullptr},  {"Text19", nullptr},
};

// Names are looked up with findChild in layOut(); a name with no child is skipped and the chain
// joins its neighbours.
const char* const kTabOrder[] = {
    "Text1",    "Combo1",  "Text3",     "Text2",  "Combo2",  "Command1", "Command2", "Command3",
    "Command4", "Combo3",  "Text4",     "Combo4", "Text5",   "Command5", "Text6",    "Command6",
    "Text7",    "Combo5",  "Combo6",    "Text8",  "Combo7",  "Combo8",   "Combo9",   "Text9",
    "Command7", "Text10",  "Command8",  "Text11", "Combo10", "Text12",   "Text13",   "Combo11",
    "Command9", "Text14",  "Command10", "Text15", "Combo12", "Text16",   "Text17",   "Text18",
    "Combo13",  "Combo14", "Combo15",   "Text19", "Text20",
};

// Enter moves on from these, as Tab would.
bool entersMoveOn(const QString& name) {
    static const QStringList names = {"Text1", "Text2", "Text3", "Combo1", "Combo2"};
    return names.contains(name);
}
// Typed letters become capitals here. File paths keep what is typed: file names are
// case-sensitive on this platform.
bool typesUpperCase(const QString& name) {
    static const QStringList names = {"Text3", "Combo1", "Combo2"};
    return names.contains(name);
}
// Only line edits are listed, since the FocusIn branch of eventFilter calls selectAll on
// lineEdit(name).
bool selectsAllOnEntry(const QString& name) {
    static const QStringList names = {"Text1", "Text2", "Text3"};
    return names.contains(name);
}

}  // namespace

ParameterWindow::ParameterWindow(AppContext& ctx,
                                 std::function<void(const MainWindowSettings&)> onReload,
                                 QWidget* parent)
    : QDialog(parent), ctx_(ctx), onReload_(std::move(onReload)) {
    setObjectName(QStringLiteral("Parameter"));
    setWindowTitle(QStringLiteral("Parameters"));
    setModal(true);

    // The window takes the tooltip colours; autoFillBackground is needed for the Window colour to
    // be painted behind the children.
    QPalette window = palette();
    window.setColor(QPalette::Window, window.color(QPalette::ToolTipBase));
    window.setColor(QPalette::WindowText, window.color(QPalette::ToolTipText));
    setPalette(window);
    setAutoFillBackground(true);

    // Order matters: layOut() places the widgets, menu and Label19 that buildFields() made, and
    // load() then fills the fields and refills Combo15's list.
    buildFields();
    layOut();
    load();
    // Text1 is the first path box, so the window opens with the focus there.
    lineEdit(QStringLiteral("Text1"))->setFocus();
}

void ParameterWindow::buildFields() {
    const QColor lavender(220, 219, 253);
    // One widget per table row, stored in fields_ under its designer name; every later lookup goes
    // through that map.
    for (const ParameterField& f : ParameterFieldTable()) {
        QWidget* w = nullptr;
        if (f.kind == ParameterKind::Interval || f.kind == ParameterKind::List ||
            f.kind == ParameterKind::Gateway) {
            auto* combo = new QComboBox(this);
            combo->addItems(f.items);
            // No entry shows until load() sets one.
            combo->setCurrentIndex(-1);
            // The gateway list also takes a typed name; its width is checked on Save, so that
            // a longer listed name is not cut short here.
            combo->setEditable(f.kind == ParameterKind::Gateway);
            w = combo;
        } else {
            auto* box = new QLineEdit(this);
            box->setMaxLength(f.maxLength);
            w = box;
        }
        w->setObjectName(f.field);
        // Path boxes get no minimum width; they take the stretch of the path grid's middle column.
        if (f.kind != ParameterKind::Path) w->setMinimumWidth(150);
        QPalette p = w->palette();
        const QColor base = f.field == QLatin1String("Text19") ? QColor(Qt::white) : lavender;
        p.setColor(QPalette::Base, base);
        p.setColor(QPalette::Button, base);
        w->setPalette(p);
        // Every field is filtered, so eventFilter can apply the per-name rules.
        w->installEventFilter(this);
        fields_.insert(f.field, w);
    }

    for (const Browse& b : kBrowse) {
        auto* button = new QPushButton(QStringLiteral("..."), this);
        button->setObjectName(QLatin1String(b.button));
        button->setToolTip(QStringLiteral("Browse File to Import"));
        button->setAutoDefault(false);
        // Width of the three dots plus 16 pixels of padding.
        button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 16);
        const QString name = QLatin1String(b.button);
        connect(button, &QPushButton::clicked, this, [this, name] { browse(name); });
        browseButtons_.insert(name, button);
    }

    Label19 = new QLabel(this);
    Label19->setObjectName(QStringLiteral("Label19"));
    QFont bold = Label19->font();
    bold.setBold(true);
    Label19->setFont(bold);
    // Label19 names the method whose code Combo6 shows; the connection is tied to the label's
    // lifetime.
    connect(comboBox(QStringLiteral("Combo6")), &QComboBox::currentTextChanged, Label19,
            [this](const QString& code) { Label19->setText(ExposureMethodName(code)); });

    Command1 = new QPushButton(QStringLiteral("Save(F9)"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2 = new QPushButton(QStringLiteral("Exit(Esc)"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    // Enter in a field must not press a button.
    for (QPushButton* b : {Command1, Command2}) b->setAutoDefault(false);
    connect(Command1, &QPushButton::clicked, this, [this] { save(); });
    connect(Command2, &QPushButton::clicked, this, [this] { exitWindow(); });

    // Created here but attached to the window only by layOut(), through menuBar_.
    auto* menuBar = new QMenuBar(this);
    QMenu* options = menuBar->addMenu(QStringLiteral("&Options"));
    options->setObjectName(QStringLiteral("mnuOptions"));
    mnuSave = options->addAction(QStringLiteral("Save"));
    mnuSave->setObjectName(QStringLiteral("mnuSave"));
    // F9 saves through the menu action, as the Save(F9) caption says.
    mnuSave->setShortcut(QKeySequence(Qt::Key_F9));
    mnuExit = options->addAction(QStringLiteral("Exit"));
    mnuExit->setObjectName(QStringLiteral("mnuExit"));
    connect(mnuSave, &QAction::triggered, this, [this] { save(); });
    connect(mnuExit, &QAction::triggered, this, [this] { exitWindow(); });
    menuBar_ = menuBar;
}

void ParameterWindow::layOut() {
    auto* outer = new QVBoxLayout(this);
    outer->setMenuBar(menuBar_);

    auto label = [this](const QString& text) { return new QLabel(text, this); };

    auto* paths = new QGridLayout;
    int row = 0;
    for (const Browse& b : kBrowse) {
        const QString box = QLatin1String(b.box);
        // Each path row is label, box and its browse button, in kBrowse order.
        paths->addWidget(label(ParameterFieldOf(box).label), row, 0);
        paths->addWidget(fields_.value(box), row, 1);
        paths->addWidget(browseButtons_.value(QLatin1String(b.button)), row, 2);
        ++row;
    }
    // Only the box column grows with the window.
    paths->setColumnStretch(1, 1);
    outer->addLayout(paths);

    auto* columns = new QGridLayout;
    const QString mins = QStringLiteral("Mins");
    row = 0;
    for (const auto& pair : kColumns) {
        const QString left = QLatin1String(pair[0]);
        columns->addWidget(label(ParameterFieldOf(left).label), row, 0);
        columns->addWidget(fields_.value(left), row, 1);
        // Interval fields get a 'Mins' unit after them; Combo6 gets Label19 in that column
        // instead.
        if (ParameterFieldOf(left).kind == ParameterKind::Interval)
            columns->addWidget(label(mins), row, 2);
        else if (left == QLatin1String("Combo6"))
            columns->addWidget(Label19, row, 2);
        if (pair[1]) {
            const QString right = QLatin1String(pair[1]);
            columns->addWidget(label(ParameterFieldOf(right).label), row, 4);
            // Text12 and Text20 share column 5 in one box layout with equal stretch, each at least
            // 90 pixels wide.
            if (right == QLatin1String("Text12")) {
                auto* links = new QHBoxLayout;
                const QString user = QStringLiteral("Text20");
                for (const QString& box : {right, user}) fields_.value(box)->setMinimumWidth(90);
                links->addWidget(fields_.value(right), 1);
                links->addWidget(label(ParameterFieldOf(user).label));
                links->addWidget(fields_.value(user), 1);
                columns->addLayout(links, row, 5);
            } else {
                columns->addWidget(fields_.value(right), row, 5);
            }
        } else if (left == QLatin1String("Combo15")) {
            auto* buttons = new QHBoxLayout;
            buttons->addWidget(Command1);
            buttons->addWidget(Command2);
            buttons->addStretch();
            columns->addLayout(buttons, row, 5);
        }
        ++row;
    }
    // Column 3 stays empty as a 24-pixel gap between the left and right halves; field columns 1
    // and 5 take the spare width.
    columns->setColumnMinimumWidth(3, 24);
    columns->setColumnStretch(1, 1);
    columns->setColumnStretch(5, 1);
    outer->addLayout(columns);
    outer->addStretch();

    QWidget* previous = nullptr;
    for (const char* name : kTabOrder) {
        QWidget* w = findChild<QWidget*>(QLatin1String(name));
        // previous moves only on a found widget, so a missing name does not break the chain.
        if (previous && w) setTabOrder(previous, w);
        if (w) previous = w;
    }
    resize(900, 650);
}

void ParameterWindow::load() {
    // The gateway list is refilled from the database before the values are set, so a stored
    // gateway name is looked up among the current names.
    const QStringList gateways = GatewayNames(ctx_.db());
    QComboBox* gateway = comboBox(QStringLiteral("Combo15"));
    gateway->clear();
    gateway->addItems(gateways);
    AddParameterWindowColumns(ctx_.db());
    const ParameterFields values = LoadParameterFields(ctx_.db());
    // Each stored value goes through setFieldText, so a combo shows it even when its list lacks
    // it.
    for (auto it = values.begin(); it != values.end(); ++it) setFieldText(it.key(), it.value());
    // Set directly because an empty Combo6 emits no currentTextChanged, which would leave the
    // label unset.
    Label19->setText(ExposureMethodName(fieldText(QStringLiteral("Combo6"))));
}

QLineEdit* ParameterWindow::lineEdit(const QString& field) const {
    return qobject_cast<QLineEdit*>(fields_.value(field));
}

QComboBox* ParameterWindow::comboBox(const QString& field) const {
    return qobject_cast<QComboBox*>(fields_.value(field));
}

void ParameterWindow::setFieldText(const QString& field, const QString& text) {
    // Line edits take the text as it is.
    if (QLineEdit* box = lineEdit(field)) return box->setText(text);
    QComboBox* combo = comboBox(field);
    if (!combo) return;
    // An editable combo shows any text without adding it to the list.
    if (combo->isEditable()) return combo->setEditText(text);
    // Empty text clears the selection rather than adding an empty item.
    if (text.isEmpty()) return combo->setCurrentIndex(-1);
    int i = combo->findText(text);
    // Example: '15' stored against a list of '5' and '10' is added as the third item and selected
    // at index 2.
    if (i < 0) {
        // A stored value that the list does not offer is shown as it is, so that Save keeps it.
        combo->addItem(text);
        i = combo->count() - 1;
    }
    combo->setCurrentIndex(i);
}

QString ParameterWindow::fieldText(const QString& field) const {
    if (QLineEdit* box = lineEdit(field)) return box->text();
    if (QComboBox* combo = comboBox(field)) return combo->currentText();
    // A name that is neither kind yields an empty string.
    return {};
}

void ParameterWindow::save() {
    ParameterFields values;
    // Every field, line edit or combo, is sent with its current text keyed by its name.
    for (auto it = fields_.begin(); it != fields_.end(); ++it)
        values.insert(it.key(), fieldText(it.key()));
    const SaveOutcome outcome = SaveParameterFields(ctx_.db(), values);
    if (outcome.saved) {
        // Dates typed without separators, and the back-office user, as they were stored.
        for (auto it = outcome.written.begin(); it != outcome.written.end(); ++it)
            if (lineEdit(it.key()) && fieldText(it.key()) != it.value())
                setFieldText(it.key(), it.value());
    }
    // The outcome's message is shown whether or not the save went through.
    ctx_.ui().message(outcome.message, outcome.title, Icon::Information);
    // After a failed save the field named by the outcome gets the focus; an empty or unknown name
    // is skipped.
    if (!outcome.saved && fields_.contains(outcome.focusField))
        fields_.value(outcome.focusField)->setFocus();
}

void ParameterWindow::exitWindow() {
    // The settings are read again from the database for the current session and handed to
    // onReload_ before the dialog closes.
    const MainWindowSettings settings = ReloadSettings(ctx_.db(), ctx_.session());
    if (onReload_) onReload_(settings);
    accept();
}

void ParameterWindow::browse(const QString& button) {
    for (const Browse& b : kBrowse) {
        // Finds the kBrowse entry of the clicked button; a name not in the table does nothing.
        if (button != QLatin1String(b.button)) continue;
        const QString boxName = QLatin1String(b.box);
        QLineEdit* box = lineEdit(boxName);
        // The file dialog opens at the box's current path.
        const QString path = ctx_.ui().openFileName(b.title, b.filter, box->text());
        if (path.isEmpty()) return;  // cancelled: the box keeps its text
        const ParameterField& field = ParameterFieldOf(boxName);
        // Checked before setText, since the line edit would cut a longer text to its maxLength;
        // too long a path is refused with a message and the box keeps its text.
        if (path.size() > field.maxLength) {
            ctx_.ui().message(TooLongMessage(field), QStringLiteral("Validate"), Icon::Information);
            return;
        }
        box->setText(path);
        return;
    }
}

bool ParameterWindow::eventFilter(QObject* watched, QEvent* event) {
    auto* w = qobject_cast<QWidget*>(watched);
    const QString name = w ? w->objectName() : QString();
    // Only the field widgets get the rules below; anything else goes to the default filter.
    if (!w || !fields_.contains(name)) return QDialog::eventFilter(watched, event);

    if (event->type() == QEvent::FocusIn && selectsAllOnEntry(name)) {
        auto* box = lineEdit(name);
        // After the click that gave the focus, so the click does not undo the selection.
        QTimer::singleShot(0, box, [box] { box->selectAll(); });
    } else if (event->type() == QEvent::FocusOut &&
               ParameterFieldOf(name).kind == ParameterKind::Date) {
        // Only when the operator moves on inside the window, not when another window (such as
        // the message box of this very check) takes the focus.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            ValidateDateBox(*lineEdit(name), ctx_.ui());
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter moves the focus only from the five fields in entersMoveOn; elsewhere it goes on to
        // the widget.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && entersMoveOn(name)) {
            focusNextChild();
            return true;
        }
        const QString upper = key->text().toUpper();
        // The same resend as in the login box: the capital event passes this filter again and,
        // already uppercase, reaches the field.
        if (typesUpperCase(name) && !key->text().isEmpty() && upper != key->text()) {
            QKeyEvent typed(QEvent::KeyPress, key->key(), key->modifiers(), upper);
            QCoreApplication::sendEvent(w, &typed);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ParameterWindow::keyPressEvent(QKeyEvent* event) {
    // Esc presses Exit(Esc); closing the window another way does not reload the settings.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        exitWindow();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace tv
