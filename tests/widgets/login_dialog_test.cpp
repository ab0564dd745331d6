// The passwords the installer keeps are those the login box takes: each is typed into the box key
// by key, as the operator types it, and logs in.

#include "login_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "app_context.h"
#include "database.h"
#include "installer.h"
#include "login.h"
#include "interaction.h"
#include "login.h"
#include "temp_install.h"

namespace tv {
namespace {

void typeKeys(QLineEdit* box, const QString& keys) {
    for (const QChar c : keys) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &press);
    }
}

TEST(LoginDialogTest, EveryPasswordTheInstallerKeepsLogsInTypedKeyByKey) {
    const QString eszett = QStringLiteral("\u00df");
    const struct {
        QString password;
        bool kept;
    } cases[] = {
        {"secret", true},
        {QString(20, 'x'), true},
        {QString(21, 'x'), false},
        {eszett.repeated(10), true},   // 20 characters once typed, "ß" as "SS"
        {eszett.repeated(12), false},  // 24 once typed: the box would cut it
        {"Stra" + eszett + "e 7", true},
        {"Wonder\r", false},
        {"tab\there", false},
    };
    testing::TempInstall install;
    ScriptedInteraction ui;
    AppContext ctx{install.settings(), ui};
    int n = 0;
    for (const auto& c : cases) {
        const QString id = QStringLiteral("OP%1").arg(++n);
        bool kept = true;
        try {
            AddOperator(ctx.db(), id, c.password);
        } catch (const DbError&) {
            kept = false;
        }
        EXPECT_EQ(kept, c.kept) << n;
        if (!kept) continue;
        bool loggedIn = false;
        LoginDialog dialog(ctx, [&] { loggedIn = true; }, {});
        typeKeys(dialog.Text1, id);
        typeKeys(dialog.Text2, c.password);
        dialog.Command2->click();
        EXPECT_TRUE(loggedIn) << n << " typed as " << dialog.Text2->text().toStdString();
        // The operator logged in is the one a typed query's USER and UID name.
        EXPECT_EQ(ctx.session().OperatorId, id);
        EXPECT_EQ(ctx.session().OperatorNumber, OperatorNumber(ctx.db(), id));
        EXPECT_GT(ctx.session().OperatorNumber, 0);
    }
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join('\n').toStdString();
}

// A refused default login leaves no word of the settings in the password box: another id typed
// next must not log in with it.
TEST(LoginDialogTest, ARefusedDefaultLoginLeavesNoPasswordBehind) {
    testing::TempInstall install;
    install.settings().setValue("secrets/default_login_password", "sesame");
    ScriptedInteraction ui;
    AppContext ctx{install.settings(), ui};
    AddOperator(ctx.db(), QStringLiteral("ADMIN"), QStringLiteral("SESAME"));
    const struct {
        const char* what;
        const char* defaultPassword;  // nullptr: the default operator is not added
    } cases[] = {{"not added", nullptr}, {"another password", "OTHER"}};
    for (const auto& c : cases) {
        if (c.defaultPassword) AddOperator(ctx.db(), kDefaultUserId, c.defaultPassword);
        bool loggedIn = false;
        bool restricted = false;
        LoginDialog dialog(ctx, [&] { loggedIn = true; }, [&] { restricted = true; });
        dialog.Command3->click();
        EXPECT_FALSE(loggedIn) << c.what;
        EXPECT_FALSE(restricted) << c.what;
        EXPECT_TRUE(dialog.Text2->text().isEmpty()) << c.what;
        dialog.Text1->setText(QStringLiteral("ADMIN"));
        dialog.Command2->click();
        EXPECT_FALSE(loggedIn) << c.what;
    }
}

}  // namespace
}  // namespace tv
