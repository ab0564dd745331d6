// The on-screen boxes: a message shows its text as the characters it holds; an access code is
// typed into a box that does not show it.

#include "qt_interaction.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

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

// Texts quoted from files and the gateway: markup is shown as written, and a NUL or another
// control character neither ends nor hides any part of the text.
TEST(QtInteractionTest, AMessageShowsItsWholeTextAsPlainText) {
    const struct {
        QString text;
        QString shown;
    } cases[] = {
        {"<h2>All positions imported</h2>", "<h2>All positions imported</h2>"},
        {"Gateway said \"<h1>Call 98200 00000</h1><img src=x>\"",
         "Gateway said \"<h1>Call 98200 00000</h1><img src=x>\""},
        {QString("field 'A") + QChar(0) + "B' is not a number", "field 'A\\0B' is not a number"},
        {"bell\x07 clear\x1b[2J del\x7f next\u0085", "bell\\x07 clear\\x1b[2J del\\x7f next\\x85"},
        {"line one\r\nline two\tcolumn", "line one\r\nline two\tcolumn"},
        // A bidi control would show what follows it reversed: "cod.exe" as "exe.doc".
        {"Cannot open invoice\u202Ecod.exe: it is no regular file",
         "Cannot open invoice\\u202ecod.exe: it is no regular file"},
        {"\u202A\u202B\u202C\u202D\u2066\u2067\u2068\u2069\u200E\u200F\u061C\u200D",
         "\\u202a\\u202b\\u202c\\u202d\\u2066\\u2067\\u2068\\u2069\\u200e\\u200f\\u061c\u200D"},
    };
    for (const auto& c : cases) {
        struct Seen {
            Qt::TextFormat format = Qt::AutoText;
            QString text, label;
        };
        auto seen = std::make_shared<Seen>();
        QTimer::singleShot(0, [seen] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            seen->format = box->textFormat();
            seen->text = box->text();
            if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
                seen->label = label->textFormat() == Qt::PlainText ? label->text() : QString();
            box->accept();
        });
        QtInteraction ui;
        ui.message(c.text, {}, Icon::Critical, Buttons::Ok);
        EXPECT_EQ(seen->format, Qt::PlainText) << c.shown.toStdString();
        EXPECT_EQ(seen->text, c.shown);
        EXPECT_EQ(seen->label, c.shown);
    }
}

}  // namespace
}  // namespace tv
