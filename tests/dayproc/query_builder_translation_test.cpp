#include <gtest/gtest.h>

#include "database.h"
#include "interaction.h"
#include "query_builder.h"
#include "temp_install.h"

namespace tv {
namespace {

// Typed queries as long and as deep as a saved query may be, through the query builder.
class QueryBuilderTranslationTest : public ::testing::Test {
  protected:
    QueryBuilderTranslationTest() {
        install.db().exec("INSERT INTO SYSADM.PARTYMST (PAR_CODE, PAR_NAME) VALUES ('C1', 'ONE')");
    }

    static QString nested(int depth, const QString& open, const QString& close) {
        return "SELECT " + open.repeated(depth) + "1" + close.repeated(depth) +
               " FROM SYSADM.PARTYMST";
    }
    static QString joined(int terms, const QString& op) {
        return "SELECT " + QStringList(terms, "PAR_CODE").join(op) + " FROM SYSADM.PARTYMST";
    }

    testing::TempInstall install;
    ScriptedInteraction ui;
};

// Each ends with a message, one naming the nesting where it is too deep, one the bound of a
// query's text where it is longer, and the next query runs.
TEST_F(QueryBuilderTranslationTest, DeepAndLongQueriesEndWithAMessage) {
    const QString tooDeep =
        "MESSAGE\tTERAVOLK\tthe statement is nested more than 1000 levels deep (parentheses, "
        "sub-queries, function arguments or CASE expressions inside one another) and cannot be "
        "translated";
    auto tooLong = [](const QString& sql) {
        return QStringLiteral("MESSAGE\tTERAVOLK\tThe query's text is %1 characters long, longer "
                              "than the 65536 characters one query may have.")
            .arg(sql.size());
    };
    struct Case {
        QString sql;
        QString message;
    } cases[] = {
        {nested(3500, "(", ")"), tooDeep},
        {nested(20000, "(", ")"), tooDeep},
        {nested(5000, "(SELECT ", " FROM dual)"), tooLong(nested(5000, "(SELECT ", " FROM dual)"))},
        {joined(40000, "||"), tooLong(joined(40000, "||"))},
        {joined(110000, "||"), tooLong(joined(110000, "||"))},
    };
    QueryBuilder b(install.db(), ui, install.settings().workFolder());
    b.watch.timeLimitSeconds = 30;
    for (const Case& c : cases) {
        EXPECT_FALSE(b.run(c.sql).grid);
        const QStringList shown = ui.messages();
        ASSERT_EQ(shown.size(), 1) << c.sql.left(60).toStdString();
        EXPECT_EQ(shown[0], c.message) << c.sql.left(60).toStdString();
        ui.takeEvents();
        EXPECT_FALSE(b.running());
        const auto next = b.run("SELECT PAR_CODE FROM SYSADM.PARTYMST");
        ASSERT_TRUE(next.grid);
        EXPECT_EQ(next.grid->rows, (QList<QStringList>{{"C1"}}));
    }
}

// The translation of a long query counts against the time limit and answers Stop and the exit as
// the query's steps do, with their messages.
TEST_F(QueryBuilderTranslationTest, TheTranslationStopsAsTheQueryDoes) {
    ReadOnlyQueryConnection reader(install.dataFolder(), install.settings().workFolder());
    const QString sql = joined(110000, " || ");
    // Past the bound of a query's text, which would refuse it before its translation.
    auto refusal = [&](QueryWatch watch) {
        watch.maxTextChars = sql.size();
        try {
            reader.run(sql, watch);
        } catch (const DbError& e) {
            return e.message();
        }
        return QString();
    };
    QueryWatch timeLimit;
    timeLimit.timeLimitSeconds = 0.001;
    QueryWatch stop;
    stop.stopRequested = [] { return true; };
    QueryWatch exit;
    exit.exitRequested = [] { return true; };
    EXPECT_EQ(refusal(timeLimit),
              "The query ran longer than the time limit of 0.001 seconds and was stopped ([query] "
              "time_limit_seconds in the settings).");
    EXPECT_EQ(refusal(stop), "The query was stopped by the operator.");
    EXPECT_EQ(refusal(exit), "The query was stopped: the program is ending.");
    // Asked all through the translation, in proportion to its work: a Stop or an exit that
    // comes late in it (at the thousandth time the watch is asked) still ends it.
    int asked = 0;
    QueryWatch lateStop;
    lateStop.stopRequested = [&] { return ++asked == 1000; };
    EXPECT_EQ(refusal(lateStop), "The query was stopped by the operator.");
    EXPECT_EQ(asked, 1000);
    asked = 0;
    QueryWatch lateExit;
    lateExit.exitRequested = [&] { return ++asked >= 1000; };
    EXPECT_EQ(refusal(lateExit), "The query was stopped: the program is ending.");
    // The translation's own memory counts against the query's bound.
    QueryWatch memory;
    memory.maxMemoryBytes = 8 * 1024 * 1024;
    EXPECT_EQ(refusal(memory),
              "The query was stopped: it needed more than 8 MB of memory, the most a query may "
              "use.");
    // Unwatched, the same text is translated to its end and run, until its value of 220,000
    // bytes passes what one value may hold.
    EXPECT_EQ(refusal({}),
              "The query was stopped: it made a value longer than 65536 bytes, the most one value "
              "may hold.");
}

}  // namespace
}  // namespace tv
