#pragma once

// The login dialog: the operator's user id and password, checked once per run before the main
// window can be used.

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tv {

class AppContext;

class LoginDialog : public QDialog {
    Q_OBJECT
  public:
    // `onLogin` runs on a successful login (the main window starts its refresh countdown);
    // `onDefaultLogin` runs when the default login succeeds (the restricted mode).
    LoginDialog(AppContext& ctx, std::function<void()> onLogin,
                std::function<void()> onDefaultLogin, QWidget* parent = nullptr);

    QLabel* Label3 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Text2 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command3 = nullptr;

    // Esc does nothing: the dialog has no cancel, and the main window must not be reached
    // without a login.
    void reject() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Closing the dialog from its title bar ends the program, as "EXIT" does.
    void closeEvent(QCloseEvent* event) override;

  private:
    bool loginCheck();
    void defaultLogin();
    void exitProgram();

    AppContext& ctx_;
    std::function<void()> onLogin_;
    std::function<void()> onDefaultLogin_;
    bool exiting_ = false;
};

}  // namespace tv
