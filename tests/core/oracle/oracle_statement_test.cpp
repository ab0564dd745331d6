#include <gtest/gtest.h>

#include <QThread>
#include <memory>

#include "oracle_test_support.h"

namespace tv {
namespace {

TEST_F(OracleDialectTest, QuotedTextAndCommentsAreLeftAlone) {
    EXPECT_EQ(
        row("SELECT 'it''s', 'a''''b', '', 'x/y || z - 1' /* don't '' 1/2 */ FROM dual -- ''"),
        QStringList({"it's", "a''b", "NULL", "x/y || z - 1"}));
    EXPECT_EQ(row("SELECT \"DUMMY\" || '-' || 'a''b' FROM dual"), QStringList({"X-a'b"}));
    // Stars of a select list and of COUNT are no products.
    EXPECT_EQ(row("SELECT d.*, COUNT(*) FROM dual d"), QStringList({"X", "1"}));
}

// Statements nested deep or chained long, as a typed query may hold them: translated whole up to
// the nesting limit and refused by name past it, chains built in one piece, on a stack no larger
// than a thread's of 512 KB.
TEST(OracleTranslation, DeepAndLongStatements) {
    const int limit = kTranslationNestingLimit;
    auto nested = [](int depth, const QString& open, const QString& inner, const QString& close) {
        return "SELECT " + open.repeated(depth) + inner + close.repeated(depth) + " FROM dual";
    };
    auto terms = [](int count) {
        QStringList out;
        for (int k = 0; k < count; ++k) out << QStringLiteral("C%1").arg(k);
        return out;
    };
    auto select = [](const QString& expression) { return "SELECT " + expression + " FROM dual"; };
    // Left to right: F(F(C0, C1), C2)...
    auto leftNested = [&](const QString& function, int count) {
        const QStringList t = terms(count);
        QString out = QString(function + '(').repeated(count - 1) + t[0];
        for (int k = 1; k < count; ++k) out += ", " + t[k] + ')';
        return select(out);
    };
    // TV_CONCAT(C0, ...): the engine takes at most 127 arguments a call, so the operands after
    // the first are gathered in calls of a hundred, those again until they fit one call.
    auto concatenated = [&](int count) {
        QStringList args = terms(count);
        const QString first = args.takeFirst();
        while (args.size() >= 100) {
            QStringList gathered;
            for (int k = 0; k < args.size(); k += 100) {
                const QStringList part = args.mid(k, 100);
                gathered << (part.size() == 1 ? part[0] : "TV_CONCAT(" + part.join(", ") + ')');
            }
            args = gathered;
        }
        return select("TV_CONCAT(" + first + ", " + args.join(", ") + ')');
    };
    const QString refused;  // the statement's nesting is refused
    const QString subQuery = nested(limit, "(SELECT ", "1", " FROM dual)");
    const QString caseLevels = nested(limit, "CASE WHEN C0 = 1 THEN ", "1", " END");
    const QString signs = select(QString("- ").repeated(100000) + "C0");
    const QString numbers = select(QStringList(100000, "2").join(" + "));
    struct Case {
        QString sql;
        QString translated;
    } cases[] = {
        {nested(limit, "(", "1", ")"), nested(limit, "(", "1", ")")},
        {nested(limit + 1, "(", "1", ")"), refused},
        {nested(3500, "(", "1", ")"), refused},
        {nested(20000, "(", "1", ")"), refused},
        {subQuery, subQuery},
        {nested(5000, "(SELECT ", "1", " FROM dual)"), refused},
        {nested(limit + 1, "ABS(", "1", ")"), refused},
        {caseLevels, caseLevels},
        {nested(limit + 1, "CASE WHEN C0 = 1 THEN ", "1", " END"), refused},
        {nested(20000, "CASE WHEN C0 = 1 THEN ", "1", " END"), refused},
        // Levels of each kind count alike.
        {nested(limit / 2 + 1, "(CASE WHEN C0 = 1 THEN ", "1", " END)"), refused},
        {nested(limit / 2, "(CASE WHEN C0 = 1 THEN ", "1", " END)"),
         nested(limit / 2, "(CASE WHEN C0 = 1 THEN ", "1", " END)")},
        // Signs are no nesting here; SQLite judges them.
        {signs, signs},
        {select(terms(110000).join(" || ")), concatenated(110000)},
        {select(terms(101).join(" || ")),
         select("TV_CONCAT(C0, TV_CONCAT(" + terms(101).mid(1).join(", ") + "))")},
        {select(terms(40000).join(" / ")), leftNested("TV_DIV", 40000)},
        {select(terms(40000).join(" + ")), leftNested("TV_PLUS", 40000)},
        {select(terms(40000).join(" - ")), leftNested("TV_MINUS", 40000)},
        {select(terms(40000).join(" * ")), select(terms(40000).join(" * "))},
        {numbers, numbers},
        // A chain of chains, each kind of step in it.
        {select("C0 || C1 || 2 / C2 * 3 - C3 + 4 % C4 || - C5"),
         select("TV_CONCAT(TV_PLUS(TV_MINUS(TV_CONCAT(C0, C1, TV_DIV(2, C2) * 3), C3), 4 % C4), "
                "- C5)")},
    };
    for (const Case& c : cases) {
        const std::string what =
            (c.sql.left(60) + QStringLiteral("... (%1 characters)").arg(c.sql.size()))
                .toStdString();
        Translation t;
        // A thread with a small stack: translation never goes deep on it.
        std::unique_ptr<QThread> thread(
            QThread::create([&] { t = translateOracle(c.sql, Catalogue{}); }));
        thread->setStackSize(512 * 1024);
        thread->start();
        ASSERT_TRUE(thread->wait(QDeadlineTimer(120000))) << what;
        if (c.translated.isNull()) {
            EXPECT_EQ(t.error, QStringLiteral("the statement is nested more than %1 levels deep "
                                              "(parentheses, sub-queries, function arguments or "
                                              "CASE expressions inside one another) and cannot be "
                                              "translated")
                                   .arg(limit))
                << what;
            EXPECT_TRUE(t.statements.isEmpty()) << what;
        } else {
            EXPECT_EQ(t.error, QString()) << what;
            EXPECT_TRUE(t.statements == QStringList{c.translated}) << what;
        }
    }
}

// A check standing for a statement's text is asked while that text is translated, and stops it;
// other texts, and a translation run from inside the check, go on unasked.
TEST(OracleTranslation, AStandingCheckStopsTheTranslationOfItsText) {
    QStringList terms;
    for (int k = 0; k < 5000; ++k) terms << QStringLiteral("C%1").arg(k);
    const QString sql = "SELECT " + terms.join(" || ") + " FROM dual";
    const QString other = "SELECT " + terms.join(" + ") + " FROM dual";
    struct Asked {
        const QString* sql;
        int times = 0;
        Translation inside;
    } asked{&sql, 0, {}};
    auto check = [](void* p) {
        auto* a = static_cast<Asked*>(p);
        if (++a->times == 1) a->inside = translateOracle(*a->sql, Catalogue{});
        return 1;
    };
    {
        const TranslationCheck standing(sql, check, &asked);
        EXPECT_EQ(translateOracle(other, Catalogue{}).error, QString());
        EXPECT_EQ(asked.times, 0);
        const Translation stopped = translateOracle(sql, Catalogue{});
        EXPECT_EQ(stopped.error, "the translation of the statement was stopped");
        EXPECT_TRUE(stopped.statements.isEmpty());
        EXPECT_EQ(asked.times, 1);
        EXPECT_EQ(asked.inside.error, QString());
        EXPECT_EQ(asked.inside.statements.size(), 1);
    }
    EXPECT_EQ(translateOracle(sql, Catalogue{}).statements, asked.inside.statements);
    EXPECT_EQ(asked.times, 1);
}

}  // namespace
}  // namespace tv
