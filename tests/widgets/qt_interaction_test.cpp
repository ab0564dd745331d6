// The on-screen input boxes: an access code is typed into a box that does not show it.

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include "qt_interaction.h"

namespace tv {
namespace {

TEST(QtInteractionTest, AnAccessCodeIsNotShownAsItIsTyped) {
    for (bool secret : {false, true}) {
        auto echo = std::make_shared<QLineEdit::EchoMode>(QLineEdit::NoEcho);
        QTimer::singleShot(0, [echo] {
            auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            auto* edit = box->findChild<QLineEdit*>();
            ASSERT_NE(edit, nullptr);
            *echo = edit->echoMode();
            edit->setText(QStringLiteral("K3y"));
            box->accept();
        });
        QtInteraction ui;
        const std::optional<QString> typed = secret ? ui.secretInput("Enter Password", {})
                                                    : ui.input("Enter Query Name", {}, {});
        EXPECT_EQ(typed, QStringLiteral("K3y"));
        EXPECT_EQ(*echo, secret ? QLineEdit::Password : QLineEdit::Normal) << secret;
    }
}

}  // namespace
}  // namespace tv
