// The cost of Oracle's decimal arithmetic on a typed query: one query over the largest result
// the query builder allows (100,000 rows), with sums, products, quotients, a comparison in its
// WHERE and FLOOR, MOD and ROUND of worked-out numbers in every row, run through the query
// builder's own connection with decimal arithmetic, and the same query on the same connection
// with SQLite's binary arithmetic (doubles), as typed queries were worked before: the reference.
// The figure is the best time of each over the runs, the rows read into the grid's text. Then
// SUM and AVG over the same 100,000 rows: the decimal aggregates, and the exact SUM of the
// program's statements, beside the engine's own (TOTAL, which the exact SUM stands in place of).
// Usage: bench_decimal   (BENCH_RUNS=N: the runs of which the best counts, 5)

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "database.h"
#include "installer.h"
#include "query_builder.h"

using namespace tv;

namespace {

const char* const kQuery =
    "SELECT TRADENO, TRADEPRICE * TRN_QTY + STRIKEPRICE / 4 - 0.25, FLOOR(TRADEPRICE * 100), "
    "MOD(TRADEPRICE, 0.0025), ROUND(TRADEPRICE * 1.1, 2), TRADEPRICE / 3 "
    "FROM SYSADM.COTRNMAST WHERE TRADEPRICE * 100 + 0.1 > 0.2";

const char* const kSumQuery =
    "SELECT SUM(TRADEPRICE), AVG(TRADEPRICE), SUM(STRIKEPRICE) FROM SYSADM.COTRNMAST";
// The engine's own sums: the program's connections sum exactly in place of its SUM.
const char* const kEngineSumQuery =
    "SELECT TOTAL(TRADEPRICE), AVG(TRADEPRICE), TOTAL(STRIKEPRICE) FROM SYSADM.COTRNMAST";

void fill(Database& db, int rows) {
    Transaction tx(db);
    for (int i = 0; i < rows; ++i)
        db.exec(QStringLiteral("INSERT INTO SYSADM.COTRNMAST (EXCHANGE, TRADENO, STRIKEPRICE, "
                               "TRADEPRICE, TRN_QTY) VALUES ('NSE', ?, ?, ?, ?)"),
                {i + 1, 80.0 + (i % 40) * 0.25, 0.0025 * (1 + i % 40000), 1 + i % 500});
    tx.commit();
}

double best(ReadOnlyQueryConnection& reader, const char* query, int runs, qsizetype expectedRows) {
    QueryWatch watch;
    watch.timeLimitSeconds = 600;
    double fastest = 1e9;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        const QueryGrid grid = reader.run(QString::fromLatin1(query), watch);
        fastest = std::min(fastest, t.nsecsElapsed() / 1e9);
        if (grid.rows.size() != expectedRows)
            qFatal("the query gave %lld rows", static_cast<long long>(grid.rows.size()));
    }
    return fastest;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = qEnvironmentVariableIntValue("BENCH_RUNS") > 0
                         ? qEnvironmentVariableIntValue("BENCH_RUNS")
                         : 5;
    QTemporaryDir tmp;
    if (!tmp.isValid()) qFatal("no temporary folder");
    const QString folder = tmp.filePath(QStringLiteral("TERAVOLK"));
    const QString work = tmp.filePath(QStringLiteral("work"));
    CreateDataSource(folder, {"BENCH BROKING", "BENCH", "bench"});
    QDir().mkpath(work);
    const int rows = int(kQueryResultRows);
    {
        Database db(folder);
        fill(db, rows);
    }
    ReadOnlyQueryConnection decimal(folder, work, Arithmetic::Decimal);
    ReadOnlyQueryConnection binary(folder, work, Arithmetic::Binary);
    const double reference = best(binary, kQuery, runs, rows);
    const double figure = best(decimal, kQuery, runs, rows);
    std::printf("typed query of %d rows, decimal arithmetic: %.3f s\n", rows, figure);
    std::printf("the same query, binary arithmetic (reference): %.3f s\n", reference);
    std::printf("ratio decimal/binary: %.2f (best of %d)\n", figure / reference, runs);
    const double sumReference = best(binary, kEngineSumQuery, runs, 1);
    const double sumFigure = best(decimal, kSumQuery, runs, 1);
    const double programSum = best(binary, kSumQuery, runs, 1);
    std::printf("SUM and AVG over %d rows, decimal: %.4f s\n", rows, sumFigure);
    std::printf("the program's exact SUM and the engine's AVG, binary arithmetic: %.4f s\n",
                programSum);
    std::printf("the engine's own TOTAL and AVG (reference): %.4f s\n", sumReference);
    std::printf("ratio decimal/binary: %.2f, exact SUM/binary: %.2f (best of %d)\n",
                sumFigure / sumReference, programSum / sumReference, runs);
    return 0;
}
