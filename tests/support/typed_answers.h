#pragma once

// A typed query's answer as one text, and a table of queries checked against Oracle's answers,
// for the dialect's tables of cases: on a database of the caller's, or on a small one of its own
// with decimal arithmetic, as the query builder runs the operator's statements (TypedAnswers).

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>
#include <initializer_list>

#include "database.h"
#include "qt_printers.h"

namespace tv::testing {

// The rows of a query, each as its values joined by '|' ("" for NULL), all joined by ';'; or
// "error: " and the message.
inline QString typedAnswer(Database& db, const QString& sql) {
    try {
        Rows q = db.query(sql);
        QStringList out;
        while (q.next()) {
            QStringList row;
            for (int c = 0; c < q.record().count(); ++c)
                row << (q.value(c).isNull() ? QString() : q.value(c).toString());
            out << row.join('|');
        }
        return out.join(';');
    } catch (const DbError& e) {
        return QStringLiteral("error: ") + e.message();
    }
}

struct TypedCase {
    const char* sql;
    const char* expected;  // the rows, or "error: " and the start of the error's message
};

inline void checkTypedCases(Database& db, std::initializer_list<TypedCase> cases) {
    for (const TypedCase& c : cases) {
        const QString got = typedAnswer(db, QString::fromUtf8(c.sql));
        if (QByteArray(c.expected).startsWith("error: "))
            EXPECT_TRUE(got.startsWith(QString::fromUtf8(c.expected)))
                << c.sql << "\n  got: " << got.toStdString();
        else
            EXPECT_EQ(got.toStdString(), c.expected) << c.sql;
    }
}

class TypedAnswers {
  public:
    // `setup`: the statements that make the fixture's tables, run before decimal arithmetic.
    explicit TypedAnswers(std::initializer_list<const char*> setup = {})
        : db(dir.filePath("ds"), {}, Database::OpenMode::Create) {
        for (const char* sql : setup) db.exec(QString::fromUtf8(sql));
        db.useDecimalArithmetic();
    }

    QString answer(const QString& sql) { return typedAnswer(db, sql); }
    void check(std::initializer_list<TypedCase> cases) { checkTypedCases(db, cases); }

    QTemporaryDir dir;
    Database db;
};

}  // namespace tv::testing
