#include "interaction.h"

#include <gtest/gtest.h>

#include "qt_printers.h"

namespace tv {
namespace {

TEST(ScriptedInteraction, RecordsMessagesAndAnswersQuestionsFromTheQueue) {
    ScriptedInteraction script;
    Interaction& ui = script;  // the defaults are the interface's
    EXPECT_EQ(ui.message("Saved", "Message", Icon::Information, Buttons::Ok), Answer::Ok);
    script.queue("no");
    EXPECT_EQ(ui.message("Are You Sure", "Confirm", Icon::Question, Buttons::YesNo), Answer::No);
    script.queue("text=0.25");
    EXPECT_EQ(ui.input("Rate?", "Rate"), "0.25");
    script.queue("cancel");
    EXPECT_EQ(ui.input("Rate?", {}), std::nullopt);
    script.queue("file=/tmp/x.txt");
    EXPECT_EQ(ui.openFileName("Open", "*.txt"), "/tmp/x.txt");
    EXPECT_EQ(ui.message("Two\nlines"), Answer::Ok);
    // A NUL and other control characters are written out: the whole text reaches the line.
    EXPECT_EQ(ui.message(QString("A") + QChar(0) + "B\x07\tC"), Answer::Ok);
    // And so is a bidi control, which would show the rest of the line reversed.
    EXPECT_EQ(ui.message("HTTP/1.1 200 \u202EKO"), Answer::Ok);
    EXPECT_EQ(script.events(),
              (QStringList{"MESSAGE\tMessage\tSaved", "MESSAGE\tConfirm\tAre You Sure",
                           "INPUT\tRate\tRate?", "INPUT\tTERAVOLK\tRate?", "FILE\tOpen",
                           "MESSAGE\tTERAVOLK\tTwo\\nlines", "MESSAGE\tTERAVOLK\tA\\0B\\x07 C",
                           "MESSAGE\tTERAVOLK\tHTTP/1.1 200 \\u202eKO"}));
    EXPECT_FALSE(script.hasQueuedReplies());
}

TEST(ScriptedInteraction, FailsLoudlyWhenTheScriptCannotAnswer) {
    ScriptedInteraction ui;
    EXPECT_THROW(ui.message("Proceed?", "Q", Icon::Question, Buttons::YesNo), ScriptError);
    ui.queue("text=abc");
    EXPECT_THROW(ui.message("Proceed?", "Q", Icon::Question, Buttons::YesNo), ScriptError);
    ScriptedInteraction other;
    other.queue("yes");
    EXPECT_THROW(other.openFileName("Open", {}, {}), ScriptError);
    EXPECT_THROW(other.queue("maybe"), ScriptError);
}

TEST(ScriptedInteraction, ThePrintDialogTakesAFileThePrinterOrCancel) {
    ScriptedInteraction ui;
    using T = PrintChoice::Target;
    ui.queue("file=/tmp/grid.pdf");
    ui.queue("ok");
    ui.queue("cancel");
    const PrintChoice file = ui.choosePrinter("Margin");
    EXPECT_EQ(file.target, T::File);
    EXPECT_EQ(file.file, "/tmp/grid.pdf");
    const PrintChoice printer = ui.choosePrinter("Margin");
    EXPECT_EQ(printer.target, T::Printer);
    EXPECT_TRUE(printer.printerName.isEmpty());  // the default printer
    EXPECT_EQ(ui.choosePrinter("Margin").target, T::Cancel);
    EXPECT_EQ(ui.events(), QStringList(3, "PRINT\tMargin"));
    EXPECT_THROW(ui.choosePrinter("Margin"), ScriptError);
    ui.queue("yes");
    EXPECT_THROW(ui.choosePrinter("Margin"), ScriptError);
}

TEST(ScriptedInteraction, EndsOnceAndSaysWhy) {
    ScriptedInteraction ui;
    int ends = 0;
    ui.onEnd = [&](const QString&) { ++ends; };
    ui.endProgram("EXIT");
    ui.endProgram("again");
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(ui.endReason(), "EXIT");
    EXPECT_EQ(ui.events().last(), "END\tEXIT");
}

}  // namespace
}  // namespace tv
