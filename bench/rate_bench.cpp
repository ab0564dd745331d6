// The NSE market-watch rate import at two snapshot sizes in one run: 1,000 contracts, the
// reference, and 8,000. Each size gets an installation of its own holding five earlier days of
// prices of its contracts and some option trades, a log of two logging times (the earlier one
// is loaded and passed over), and one import of the day already made; then the day is imported
// again three times, once under each setting of the option prices (last trade, "OPT. Rate Fr.
// FUT", "Expiry Closing"). The figure is the best total of those three over the runs.
// Usage: bench_rate [contracts...]   (BENCH_RUNS=N: the runs of which the best counts, 3)

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "database.h"
#include "installer.h"
#include "interaction.h"
#include "rate_import.h"
#include "session.h"

using namespace tv;

namespace {

const QString kWorkingDate = QStringLiteral("12-12-2026");
const char* const kExpiries[] = {"29DEC2026", "27JAN2027", "24FEB2027", "29MAR2027"};
constexpr int kStrikes = 10;  // per future, each as CE and PE

struct Contract {
    QByteArray instrument, symbol, expiry, strike, type;
};

// Futures, each followed by its options, until `count` contracts.
QList<Contract> contracts(int count) {
    QList<Contract> out;
    for (int group = 0; out.size() < count; ++group) {
        const QByteArray symbol = "S" + QByteArray::number(group / 4).rightJustified(5, '0');
        const QByteArray expiry = kExpiries[group % 4];
        out.push_back({"FUTCUR", symbol, expiry, "XX", "XX"});
        for (int k = 0; k < kStrikes && out.size() < count; ++k)
            for (const char* type : {"CE", "PE"})
                if (out.size() < count)
                    out.push_back(
                        {"OPTCUR", symbol, expiry, QByteArray::number(80.0 + k * 0.5), type});
    }
    return out;
}

void writeLog(const QString& path, const QList<Contract>& list) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
    QByteArray buf = "TimeOfLogging,Instrument,Symbol,ExpiryDate,StrikePrice\r\n";
    for (const char* time : {"10:00:00", "15:29:59"}) {
        for (qsizetype i = 0; i < list.size(); ++i) {
            const Contract& c = list[i];
            QList<QByteArray> fields(37);
            fields[0] = time;
            fields[1] = c.instrument;
            fields[2] = c.symbol;
            fields[3] = c.expiry;
            fields[4] = c.strike;
            fields[5] = c.type;
            // Every seventh contract untraded today, every fifth without volume.
            fields[8] = QByteArray::number(i % 5 ? 100 + i % 900 : 0);
            fields[12] = i % 7 ? QByteArray::number(1 + (i % 997) / 100.0, 'f', 4) : "0";
            buf += fields.join(',') + "\r\n";
        }
    }
    f.write(buf);
}

// Earlier days' prices, copied from the day's, and a trade of every tenth option.
void addHistory(Database& db, const QList<Contract>& list) {
    Transaction tx(db);
    for (int day = 1; day <= 5; ++day)
        db.exec(QStringLiteral("INSERT INTO SYSADM.CODAILYPRICE (WDATE,CONTNAME,STRIKEPRICE,"
                               "CLOSPRICE,EXPIRYDATE,OPTIONTYPE,EXCHANGE,VOLTRADEDTODAY) SELECT ?,"
                               "CONTNAME,STRIKEPRICE,CLOSPRICE,EXPIRYDATE,OPTIONTYPE,EXCHANGE,"
                               "VOLTRADEDTODAY FROM SYSADM.CODAILYPRICE WHERE WDATE=?"),
                {QStringLiteral("2026-12-%1").arg(12 - day, 2, 10, QLatin1Char('0')),
                 QStringLiteral("2026-12-12")});
    for (qsizetype i = 0; i < list.size(); i += 10) {
        const Contract& c = list[i];
        if (c.type == "XX") continue;
        db.exec(QStringLiteral("INSERT INTO SYSADM.COTRNMAST (EXCHANGE,TRADENO,SECURITYNAME,"
                               "STRIKEPRICE,OPTIONTYPE,TRADEPRICE) VALUES ('NSE',?,?,?,?,?)"),
                {i, QString::fromLatin1(c.instrument + c.symbol + c.expiry), c.strike.toDouble(),
                 QString::fromLatin1(c.type), 0.5 + (i % 50) / 100.0});
    }
    tx.commit();
}

struct Figure {
    double total = 1e9;
    double steps[3] = {1e9, 1e9, 1e9};
};

Figure measure(int count, int runs) {
    QTemporaryDir tmp;
    if (!tmp.isValid()) qFatal("no temporary folder");
    const QList<Contract> list = contracts(count);
    const QString file = tmp.filePath(QStringLiteral("MW12DEC2026.csv"));
    writeLog(file, list);
    CreateDataSource(tmp.filePath(QStringLiteral("TERAVOLK")), {"BENCH BROKING", "BENCH", "bench"});
    QDir().mkpath(tmp.filePath(QStringLiteral("work")));
    Database db(tmp.filePath(QStringLiteral("TERAVOLK")));
    ScriptedInteraction ui;
    Session session;
    session.WorkingDate = kWorkingDate;
    const FeedContext fc{db, ui, session, tmp.filePath(QStringLiteral("work")), {}};
    auto import = [&](bool fromFuture, bool expiryClosing) {
        const RateImportScreen screen{
            [=] { return fromFuture; }, [=] { return expiryClosing; }, {}, {}};
        QElapsedTimer t;
        t.start();
        RateImport_New(fc, kWorkingDate, file, screen);
        const double secs = t.nsecsElapsed() / 1e9;
        if (!ui.messages().isEmpty())
            qFatal("the import said: %s", qPrintable(ui.messages().join('\n')));
        return secs;
    };
    import(false, false);
    addHistory(db, list);
    const qint64 rows = db.scalar(QStringLiteral("SELECT COUNT(*) FROM SYSADM.CODAILYPRICE "
                                                 "WHERE WDATE='2026-12-12'"))
                            .toLongLong();
    if (rows != 2 * (count - (count + 6) / 7))
        qFatal("the import wrote %lld prices for %d contracts", rows, count);

    Figure best;
    for (int run = 0; run < runs; ++run) {
        const double steps[3] = {import(false, false), import(true, false), import(false, true)};
        const double total = steps[0] + steps[1] + steps[2];
        if (total < best.total) best = Figure{total, {steps[0], steps[1], steps[2]}};
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QList<int> sizes;
    for (int i = 1; i < argc; ++i) sizes << QByteArray(argv[i]).toInt();
    if (sizes.isEmpty()) sizes = {1000, 8000};
    const int runs = std::max(1, qEnvironmentVariableIntValue("BENCH_RUNS") > 0
                                     ? qEnvironmentVariableIntValue("BENCH_RUNS")
                                     : 3);
    QList<Figure> figures;
    for (int count : sizes) {
        figures << measure(count, runs);
        const Figure& f = figures.back();
        std::printf(
            "NSE rate import, %6d contracts: %.3f s (last trade %.3f, from future %.3f,"
            " expiry closing %.3f), best of %d\n",
            count, f.total, f.steps[0], f.steps[1], f.steps[2], runs);
        std::fflush(stdout);
    }
    for (qsizetype i = 1; i < sizes.size(); ++i)
        std::printf("ratio %d/%d contracts: %.2f (linear: %.2f)\n", sizes[i], sizes[0],
                    figures[i].total / figures[0].total, double(sizes[i]) / sizes[0]);
    return 0;
}
