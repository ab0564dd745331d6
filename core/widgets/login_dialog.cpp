/*
 * Builds the modal login form in code, checks the typed id and password against the database, and
 * on success fills the session, runs the login callback and accepts; a failed check leaves the
 * dialog open. One event filter on both boxes selects their text on entry, turns Enter into a move
 * to the next field and turns typed lowercase letters into capitals. The dialog can only be left
 * by a login or by ending the program: reject() is blocked until exitProgram() sets exiting_, and
 * a close from the title bar runs exitProgram().
 */
#include "login_dialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "app_context.h"
#include "login.h"

namespace tv {

LoginDialog::LoginDialog(AppContext& ctx, std::function<void()> onLogin,
                         std::function<void()> onDefaultLogin, QWidget* parent)
    : QDialog(parent),
      ctx_(ctx),
      onLogin_(std::move(onLogin)),
      onDefaultLogin_(std::move(onDefaultLogin)) {
    setObjectName(QStringLiteral("login"));
    setWindowTitle(QStringLiteral("Login"));
    setModal(true);

    // Sets the object name and hands the widget back, so each child is created, named and stored
    // in one expression.
    auto named = [this](auto* w, const char* name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    Label3 = named(new QLabel(QStringLiteral("User Login"), this), "Label3");
    QFont heading = Label3->font();
    heading.setBold(true);
    // The heading is 1.3 times the default point size, e.g. 9 points become 11.7.
    heading.setPointSizeF(heading.pointSizeF() * 1.3);
    Label3->setFont(heading);
    Label3->setAlignment(Qt::AlignCenter);
    Label1 = named(new QLabel(QStringLiteral("USER ID"), this), "Label1");
    Text1 = named(new QLineEdit(this), "Text1");
    Label2 = named(new QLabel(QStringLiteral("PASSWORD"), this), "Label2");
    Text2 = named(new QLineEdit(this), "Text2");
    Command2 = named(new QPushButton(QStringLiteral("LOGIN"), this), "Command2");
    Command1 = named(new QPushButton(QStringLiteral("EXIT"), this), "Command1");
    Command3 = named(new QPushButton(QStringLiteral("&Default"), this), "Command3");

    for (QLineEdit* box : {Text1, Text2}) {
        box->setEchoMode(QLineEdit::Password);
        box->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));  // '*'
        box->installEventFilter(this);
    }
    Text1->setMaxLength(10);
    Text2->setMaxLength(20);
    // With no auto-default button, Enter in a box is left to the event filter and never presses
    // LOGIN.
    for (QPushButton* b : {Command2, Command1, Command3}) b->setAutoDefault(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label3, 0, 0, 1, 3);
    grid->addWidget(Label1, 1, 0);
    grid->addWidget(Text1, 1, 1, 1, 2);
    grid->addWidget(Label2, 2, 0);
    grid->addWidget(Text2, 2, 1, 1, 2);
    grid->addWidget(Command2, 3, 0);
    grid->addWidget(Command1, 3, 1);
    grid->addWidget(Command3, 3, 2);
    // Tab runs id, password, LOGIN, EXIT, Default.
    setTabOrder(Text1, Text2);
    setTabOrder(Text2, Command2);
    setTabOrder(Command2, Command1);
    setTabOrder(Command1, Command3);

    connect(Command2, &QPushButton::clicked, this, [this] { loginCheck(); });
    connect(Command3, &QPushButton::clicked, this, [this] { defaultLogin(); });
    connect(Command1, &QPushButton::clicked, this, [this] { exitProgram(); });
}

bool LoginDialog::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (!box) return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn) {
        // After the click that gave the focus, so the click does not undo the selection.
        QTimer::singleShot(0, box, [box] { box->selectAll(); });
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter is consumed here, so it moves to the next field instead of reaching the dialog.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
        const QString upper = key->text().toUpper();
        // A key whose text changes when uppercased is swallowed and sent again with the capital,
        // e.g. 'a' goes on as 'A'. The resent event passes this filter once more; its text now
        // equals its uppercase, so it falls through to the box.
        if (!key->text().isEmpty() && upper != key->text()) {
            QKeyEvent typed(QEvent::KeyPress, key->key(), key->modifiers(), upper);
            QCoreApplication::sendEvent(box, &typed);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool LoginDialog::loginCheck() {
    // The id goes as it stands in the box, which the filter has capitalised; the password is
    // uppercased here as well, so text pasted in lowercase is also compared in capitals.
    if (!CheckLogin(ctx_.db(), Text1->text(), Text2->text().toUpper())) {
        ctx_.ui().message(QStringLiteral("Invalid User Id or Password!"),
                          QStringLiteral("Validate"), Icon::Information);
        return false;
    }
    Session& session = ctx_.session();
    session.OperatorId = Text1->text().toUpper();
    session.OperatorNumber = OperatorNumber(ctx_.db(), session.OperatorId);
    if (onLogin_) onLogin_();
    accept();
    return true;
}

void LoginDialog::defaultLogin() {
    Text1->setText(kDefaultUserId);
    Text2->setText(ctx_.settings().defaultLoginPassword().toUpper());
    // The restricted mode follows only a default login that succeeded: a failed one must not
    // start the refresh behind the open dialog.
    if (loginCheck()) {
        if (onDefaultLogin_) onDefaultLogin_();
        return;
    }
    // The settings' word must not stay behind for another id typed next.
    Text2->clear();
}

void LoginDialog::exitProgram() {
    // Set first so that reject() below, and any close that follows, go through instead of being
    // blocked or coming back here.
    exiting_ = true;
    ctx_.closeDb();
    ctx_.ui().endProgram(QStringLiteral("EXIT"));
    reject();
}

void LoginDialog::reject() {
    // Any other reject, such as Esc, is ignored and the dialog stays open.
    if (exiting_) QDialog::reject();
}

void LoginDialog::closeEvent(QCloseEvent* event) {
    // A close after accept() or during exitProgram() proceeds normally; any other close ends the
    // program.
    if (result() == QDialog::Accepted || exiting_) {
        QDialog::closeEvent(event);
        return;
    }
    exitProgram();
}

}  // namespace tv
