#pragma once

// The fixtures the dialect's test files share: a fresh database in a temporary folder, and the
// ways a case reads its answer. They stand in a named namespace, so that the tests of one fixture
// in several files are one suite.

#include <gtest/gtest.h>

#include <QSqlRecord>
#include <QTemporaryDir>
#include <initializer_list>

#include "database.h"
#include "qt_printers.h"

namespace tv {

class OracleDialectTest : public ::testing::Test {
  protected:
    OracleDialectTest() : db(dir.filePath("ds"), {}, Database::OpenMode::Create) {}

    // Every column of the first row, as text ("NULL" for a null).
    QStringList row(const QString& sql) {
        Rows q = db.query(sql);
        QStringList out;
        if (!q.next()) return {"no row"};
        for (int i = 0; i < q.record().count(); ++i)
            out << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
        return out;
    }

    QTemporaryDir dir;
    Database db;
};

class OracleFunctionsTest : public ::testing::Test {
  protected:
    OracleFunctionsTest() : db(dir.filePath("ds"), {}, Database::OpenMode::Create) {}

    // The value of a one-value query as text: "NULL", or "error: " and the message.
    QString answer(const QString& sql, const QVariantList& binds = {}) {
        try {
            const QVariant v = db.scalar(sql, binds);
            return v.isNull() ? QStringLiteral("NULL") : v.toString();
        } catch (const DbError& e) {
            return QStringLiteral("error: ") + e.message();
        }
    }

    // A table of expressions, each with the text TO_CHAR gives of it.
    struct Shown {
        const char* expr;
        const char* expected;
    };
    void expectShown(std::initializer_list<Shown> cases) {
        for (const Shown& c : cases)
            EXPECT_EQ(answer(QStringLiteral("SELECT TO_CHAR(%1) FROM dual").arg(c.expr)),
                      c.expected)
                << c.expr;
    }
    // A table of expressions, each refused with a message that holds `named`.
    struct Refused {
        const char* expr;
        const char* named;
    };
    void expectRefused(std::initializer_list<Refused> cases) {
        for (const Refused& r : cases) {
            const QString got = answer(QStringLiteral("SELECT TO_CHAR(%1) FROM dual").arg(r.expr));
            EXPECT_TRUE(got.startsWith("error: ") && got.contains(r.named))
                << r.expr << ": " << got.toStdString();
        }
    }

    QTemporaryDir dir;
    Database db;
};

}  // namespace tv
