// The text imports that read a line at a time (NSE and MCX MG13, terminal ids, opening balances
// of both formats, NCDEX margin, MCX exposure, holdings) on files of 40 and 200 MB of short
// lines: one file bad at its first line, one whose lines are all good but the last, and one whose
// lines are all good. Each import runs in a child process of its own into a fresh installation,
// so that its peak memory (ru_maxrss) is its own; the time per line is the run's time over the
// file's lines. Usage: bench_text_import [MEGABYTES...]; BENCH_BAD=first, last or none runs one
// kind of file only, BENCH_IMPORT=NAME (a part of an import's name) the imports it names only.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <vector>

#include "client_margin_import.h"
#include "daily_margin_import.h"
#include "child_run.h"
#include "database.h"
#include "expo_margin_import.h"
#include "installer.h"
#include "interaction.h"
#include "opening_balance_import.h"
#include "stock_holding_import.h"
#include "terminal_id_import.h"

using namespace tv;

namespace {

struct TextImport {
    const char* name;
    const char* fileName;
    const char* header;  // a first line the import passes by, or nothing
    std::function<QByteArray(qint64 i)> line;
    // Runs the import; true when it took the file.
    std::function<bool(Database&, ScriptedInteraction&, const QString&)> run;
};

bool thrown(const std::function<void()>& import) {
    try {
        import();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

const std::vector<TextImport>& imports() {
    static const std::vector<TextImport> all = {
        {"NSE MG13", "nse_mg13.csv", nullptr,
         [](qint64 i) { return "05-03-2026,C" + QByteArray::number(i) + ",1,-2,3,4"; },
         [](Database& db, ScriptedInteraction& ui, const QString& p) {
             return ImportMarginFile_NSE(db, ui, p);
         }},
        {"MCX MG13", "mcx_mg13.csv", nullptr,
         [](qint64 i) { return "05MAR2026,a,b,c,M" + QByteArray::number(i) + ",d,1,e,f,g,2"; },
         [](Database& db, ScriptedInteraction& ui, const QString& p) {
             return ImportMarginFile_MCX(db, ui, p);
         }},
        {"terminal ids", "userid.txt", nullptr,
         [](qint64 i) { return "NSE,T" + QByteArray::number(i) + ",C1,B,1,P1"; },
         [](Database& db, ScriptedInteraction& ui, const QString& p) {
             return RunTerminalIdFileImport(db, ui, p);
         }},
        {"opening balances", "orbell.txt", nullptr,
         [](qint64 i) { return "NSE,C" + QByteArray::number(i) + ",-1500.50"; },
         [](Database& db, ScriptedInteraction& ui, const QString& p) {
             return finimport(db, ui, p, "05-03-2026", {});
         }},
        // A client's later line replaces its earlier one: every tenth line repeats a client.
        {"Dravin balances", "dravin.txt", nullptr,
         [](qint64 i) {
             return "C" + QByteArray::number(i % 10 == 0 ? i / 10 : i) + "|a|b|-1500.50";
         },
         [](Database& db, ScriptedInteraction& ui, const QString& p) {
             return finimport1(db, ui, p, "05-03-2026", {});
         }},
        {"NCDEX margin", "NCDEXMG25012010.txt", "Sr,Type,Symbol,Expiry,IM",
         [](qint64 i) {
             return "1,FUTCOM,S" + QByteArray::number(i) + ",20-JAN-2010,10,5,2,17,3,4,1,1";
         },
         [](Database& db, ScriptedInteraction&, const QString& p) {
             return thrown([&] { ImportNcdexDailyMargin(db, p, false); });
         }},
        {"MCX exposure", "expo.txt", "Sr,Code,Name,Instrument",
         [](qint64 i) { return "1,2,3,G" + QByteArray::number(i) + ",05-FEB-2010,6,7,5.5"; },
         [](Database& db, ScriptedInteraction&, const QString& p) {
             return thrown([&] { ImportMcxExposureMargins(db, p); });
         }},
        {"holdings", "hold.txt", nullptr,
         [](qint64 i) { return "C" + QByteArray::number(i) + ",2500.75"; },
         [](Database& db, ScriptedInteraction&, const QString& p) {
             return thrown([&] { ImportStockHolding(db, p); });
         }},
    };
    return all;
}

enum class Kind { BadFirst, BadLast, Good };

const char* kindText(Kind kind) {
    switch (kind) {
        case Kind::BadFirst:
            return "bad first line";
        case Kind::BadLast:
            return "bad last line ";
        case Kind::Good:
            return "all lines good";
    }
    return "";
}

// A file of about `bytes`: bad at its first line ("x" lines throughout), good lines with a bad
// one last, or good lines only. Returns its line count.
qint64 makeFile(const QString& path, const TextImport& im, qint64 bytes, Kind kind) {
    const bool badFirst = kind == Kind::BadFirst;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    QByteArray buf;
    qint64 lines = 0;
    if (im.header) {
        buf += QByteArray(im.header) + "\r\n";
        ++lines;
    }
    qint64 written = 0;
    for (qint64 i = 1; written + buf.size() < bytes; ++i) {
        buf += (badFirst ? QByteArray("x") : im.line(i % 9000000)) + "\r\n";
        ++lines;
        if (buf.size() > (1 << 20)) {
            written += f.write(buf);
            buf.clear();
        }
    }
    if (kind == Kind::Good) {
        f.write(buf);
        return lines;
    }
    buf += "x\r\n";
    f.write(buf);
    return lines + 1;
}

int runImport(const QString& root, int which, const QString& file, bool good) {
    const QString folder = QDir(root).filePath("TERAVOLK");
    CreateDataSource(folder, {"BENCH BROKING", "BENCH", "bench"});
    Database db(folder);
    ScriptedInteraction ui;
    QElapsedTimer t;
    t.start();
    const bool took = imports().at(which).run(db, ui, file);
    const double secs = t.nsecsElapsed() / 1e9;
    if (took != good) {
        std::fprintf(stderr,
                     good ? "the import refused a good file: %s\n"
                          : "the import took a file with a bad line%s\n",
                     good ? qPrintable(ui.takeEvents().join(QLatin1Char('\n'))) : "");
        return 1;
    }
    std::printf("%.3f\n", secs);
    return 0;
}

ChildRun runChild(const QString& root, int which, const QString& file, bool good) {
    QDir(root).removeRecursively();
    QDir().mkpath(root);
    const ChildRun run = RunSelf({"--child", QByteArray::number(which), root.toLocal8Bit(),
                                  file.toLocal8Bit(), good ? "good" : "bad"});
    if (!run.ok) qFatal("the %s import failed", imports().at(which).name);
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 6 && QByteArray(argv[1]) == "--child") {
        QCoreApplication app(argc, argv);
        return runImport(QString::fromLocal8Bit(argv[3]), QByteArray(argv[2]).toInt(),
                         QString::fromLocal8Bit(argv[4]), QByteArray(argv[5]) == "good");
    }
    QCoreApplication app(argc, argv);
    std::vector<qint64> megabytes;
    for (int i = 1; i < argc; ++i) megabytes.push_back(QByteArray(argv[i]).toLongLong());
    if (megabytes.empty()) megabytes = {40, 200};
    QTemporaryDir tmp;
    if (!tmp.isValid()) qFatal("no temporary folder");
    const QByteArray onlyBad = qgetenv("BENCH_BAD");
    const QString onlyImport = qEnvironmentVariable("BENCH_IMPORT");
    for (const qint64 mb : megabytes) {
        for (const Kind kind : {Kind::BadFirst, Kind::BadLast, Kind::Good}) {
            const QByteArray kindName = kind == Kind::BadFirst  ? "first"
                                        : kind == Kind::BadLast ? "last"
                                                                : "none";
            if (!onlyBad.isEmpty() && onlyBad != kindName) continue;
            for (int which = 0; which < int(imports().size()); ++which) {
                const TextImport& im = imports().at(which);
                if (!QString::fromLatin1(im.name).contains(onlyImport, Qt::CaseInsensitive))
                    continue;
                const QString file = tmp.filePath(QString::fromLatin1(im.fileName));
                const qint64 lines = makeFile(file, im, mb << 20, kind);
                const ChildRun run =
                    runChild(tmp.filePath("install"), which, file, kind == Kind::Good);
                std::printf(
                    "%4lld MB %9lld lines, %s: %-16s %s in %8.3f s (%6.1f us a line), peak %5.0f "
                    "MB\n",
                    mb, lines, kindText(kind), im.name, kind == Kind::Good ? "imported" : "refused",
                    run.seconds, run.seconds * 1e6 / lines, run.maxRssKb / 1024.0);
                std::fflush(stdout);
                QFile::remove(file);
            }
        }
    }
    return 0;
}
