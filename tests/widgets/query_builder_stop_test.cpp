// A typed query that runs on: the time limit stops it, and the operator's Stop, Esc or Exit
// reach the window while it runs (the query builder lets events run meanwhile).

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "app_context.h"
#include "grid.h"
#include "interaction.h"
#include "query_builder_window.h"
#include "temp_install.h"

namespace tv {
namespace {

// Counts the rows of an endless recursion: it never ends by itself.
const QString kEndless =
    "SELECT (WITH RECURSIVE C(X) AS (SELECT 1 UNION ALL SELECT X + 1 FROM C) SELECT COUNT(*) "
    "FROM C) FROM SYSADM.PARTYMST";
const QString kStopped = "MESSAGE\tTERAVOLK\tThe query was stopped by the operator.";

class QueryBuilderStop : public ::testing::Test {
  protected:
    QueryBuilderStop() {
        install.db().exec("INSERT INTO SYSADM.PARTYMST (PAR_CODE, PAR_NAME) VALUES ('C1', 'x')");
    }
    // Runs the endless query; `during` runs from the event loop while it works.
    void runEndless(QueryBuilderWindow* window, std::function<void()> during) {
        window->Text1->setPlainText(kEndless);
        QTimer::singleShot(100, window, std::move(during));
        window->m_run->trigger();
    }
    testing::TempInstall install;
    ScriptedInteraction ui;
    AppContext ctx{install.settings(), ui};
};

TEST_F(QueryBuilderStop, ARunawayQueryStopsAtTheLimitAndTheWindowGoesOn) {
    install.settings().setValue("query/time_limit_seconds", "1");
    QPointer<QueryBuilderWindow> window = new QueryBuilderWindow(ctx);
    window->Text1->setPlainText("SELECT PAR_CODE FROM SYSADM.PARTYMST");
    window->m_run->trigger();
    bool stopEnabled = false, runEnabled = true;
    runEndless(window, [&] {
        stopEnabled = window->Command3->isEnabled();
        runEnabled = window->m_run->isEnabled();
    });
    EXPECT_TRUE(stopEnabled);
    EXPECT_FALSE(runEnabled);
    EXPECT_EQ(ui.messages(), QStringList{"MESSAGE\tTERAVOLK\tThe query ran longer than the time limit of 1 second and "
                                         "was stopped ([query] time_limit_seconds in the settings)."});
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->Command3->isEnabled());
    EXPECT_TRUE(window->m_run->isEnabled());
    // Nothing of the earlier answer stands under the message: the grid is cleared.
    EXPECT_EQ(window->Grid1->headerText(1) + "|" + window->Grid1->text(1, 1), "|");
    delete window;
}

TEST_F(QueryBuilderStop, TheOperatorStopsAQueryOrLeavesTheWindow) {
    install.settings().setValue("query/time_limit_seconds", "20");
    struct Case {
        const char* name;
        std::function<void(QueryBuilderWindow*)> act;
        bool closes;
    } cases[] = {
        {"Stop", [](QueryBuilderWindow* w) { w->Command3->click(); }, false},
        {"Esc",
         [](QueryBuilderWindow* w) {
             QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(w, &esc);
         },
         false},
        {"m_exit", [](QueryBuilderWindow* w) { w->m_exit->trigger(); }, true},
        {"Command1", [](QueryBuilderWindow* w) { w->Command1->click(); }, true},
        {"close", [](QueryBuilderWindow* w) { w->close(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.takeEvents();
        QPointer<QueryBuilderWindow> window = new QueryBuilderWindow(ctx);
        window->show();
        runEndless(window, [&] { c.act(window); });
        EXPECT_EQ(ui.messages(), QStringList{kStopped});
        // The window goes only once its query has stopped; the program goes on.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (c.closes) {
            EXPECT_FALSE(window);
        } else {
            ASSERT_TRUE(window);
            EXPECT_EQ(window->Text1->toPlainText(), kEndless);
            EXPECT_TRUE(window->m_run->isEnabled());
            delete window;
        }
    }
}

// The main window's Exit while a typed query runs: the query stops at once and the program's
// end is not held up by a message (a broken hold would run into the 20-second limit's).
TEST_F(QueryBuilderStop, TheProgramsExitStopsTheQueryAtOnce) {
    install.settings().setValue("query/time_limit_seconds", "20");
    QPointer<QueryBuilderWindow> window = new QueryBuilderWindow(ctx);
    window->show();
    runEndless(window, [&] { ctx.exitProgram("&Exit"); });
    EXPECT_EQ(ui.takeEvents(), QStringList{"END\t&Exit"});
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->state().running());
    delete window;
}

}  // namespace
}  // namespace tv
