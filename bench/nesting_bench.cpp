// Typed queries nested deep, through the query builder's own connection
// (ReadOnlyQueryConnection::run): the time and peak memory of 20, 50 and 60 nested scalar
// sub-queries and of a text of 20,000 nested CASEs, each in a child of its own, beside one query
// not nested (the reference); then how long a typed query goes on after the program's exit is
// asked for while its long text is being translated.
// Usage: bench_nesting

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "child_run.h"
#include "database.h"
#include "installer.h"
#include "query_builder.h"

using namespace tv;

namespace {

// `level` (its inner level at %1) `depth` times around `inner`, in `statement` at %1.
QString nested(const QString& level, const QString& inner, int depth, const QString& statement) {
    QString text = inner;
    for (int k = 0; k < depth; ++k) text = QString(level).replace("%1", text);
    return QString(statement).replace("%1", text);
}

QString caseText(int which) {
    switch (which) {
        case 0:
            return QStringLiteral("SELECT 1 FROM dual");
        case 1:
            return nested("(SELECT %1 FROM dual)", "1", 20, "SELECT %1 FROM dual");
        case 2:
            return nested("(SELECT %1 FROM dual)", "1", 50, "SELECT %1 FROM dual");
        case 3:
            return nested("(SELECT %1 FROM dual)", "1", 60, "SELECT %1 FROM dual");
        default:
            return nested("CASE WHEN 1 = 1 THEN %1 END", "1", 20000, "SELECT %1 FROM dual");
    }
}

const char* const kCaseNames[] = {"not nested (reference)", "20 nested scalar sub-queries",
                                  "50 nested scalar sub-queries", "60 nested scalar sub-queries",
                                  "20,000 nested CASEs"};

// In the child: one query; prints the seconds it took, its answer on the error stream.
int runChild(const QString& root, int which) {
    ReadOnlyQueryConnection reader(root + QStringLiteral("/TERAVOLK"),
                                   root + QStringLiteral("/work"));
    const QString sql = caseText(which);
    QElapsedTimer t;
    t.start();
    QString answer;
    try {
        const QueryGrid grid = reader.run(sql);
        answer = grid.rows.isEmpty() ? QStringLiteral("no rows") : grid.rows[0].join('|');
    } catch (const DbError& e) {
        answer = e.message();
    }
    std::printf("%.3f\n", t.nsecsElapsed() / 1e9);
    std::fprintf(stderr, "    %s (%lld characters): %s\n", kCaseNames[which],
                 static_cast<long long>(sql.size()), answer.left(100).toUtf8().constData());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--child")
        return runChild(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    QTemporaryDir tmp;
    if (!tmp.isValid()) qFatal("no temporary folder");
    CreateDataSource(tmp.filePath(QStringLiteral("TERAVOLK")), {"BENCH BROKING", "BENCH", "bench"});
    QDir().mkpath(tmp.filePath(QStringLiteral("work")));
    for (int which = 0; which < 5; ++which) {
        const ChildRun c =
            RunSelf({"--child", tmp.path().toLocal8Bit(), QByteArray::number(which)});
        std::printf("%-30s %.3f s, peak %ld MB%s\n", kCaseNames[which], c.seconds,
                    c.maxRssKb / 1024, c.ok ? "" : " (failed)");
    }
    // The exit asked for at several moments of a long translation (a chain of 110,000 ||,
    // 760 KB): the time from the request to the query's end.
    QStringList terms;
    for (int k = 0; k < 110000; ++k) terms << QStringLiteral("DUMMY");
    const QString sql = "SELECT " + terms.join(" || ") + " FROM dual";
    ReadOnlyQueryConnection reader(tmp.filePath(QStringLiteral("TERAVOLK")),
                                   tmp.filePath(QStringLiteral("work")));
    double longest = 0;
    for (const qint64 at : {50, 200, 400, 600, 800, 1000}) {
        QElapsedTimer clock;
        QueryWatch watch;
        qint64 askedAt = -1;
        watch.exitRequested = [&] {
            if (askedAt < 0 && clock.elapsed() >= at) askedAt = clock.nsecsElapsed();
            return askedAt >= 0;
        };
        clock.start();
        try {
            reader.run(sql, watch);
        } catch (const DbError&) {
        }
        const double after = askedAt < 0 ? 0 : (clock.nsecsElapsed() - askedAt) / 1e9;
        longest = std::max(longest, after);
        std::printf("exit asked at %4lld ms: the query ended %.3f s after\n",
                    static_cast<long long>(at), after);
    }
    std::printf("longest from the exit to the end: %.3f s\n", longest);
    return 0;
}
