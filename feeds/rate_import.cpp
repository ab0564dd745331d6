#include "rate_import.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSqlQuery>
#include <QStringList>
#include <ios>
#include <stdexcept>

#include "bulk_loader.h"
#include "daily_price.h"
#include "database.h"
#include "db_helpers.h"
#include "field_reader.h"
#include "input_file.h"
#include "interaction.h"
#include "market_watch_staging.h"
#include "oracle_values.h"
#include "session.h"
#include "text_lines.h"

namespace tv {

namespace {

// Which exchanges an import's option steps work on.
enum class OptionScope { NseOnly, EveryExchange, None };

struct Member {
    QString exchange;
    bool alsoAsMcx;     // every price written a second time under "MCX"
    bool symbolCut;     // contract name with the symbol's first three characters
    bool dropUnpriced;  // snapshot records with last traded price 0 write nothing
    bool volume;        // VOLTRADEDTODAY written
    OptionScope options;
};

const Member kNse{QStringLiteral("NSE"), true, false, true, true, OptionScope::NseOnly};
const Member kMcx{QStringLiteral("MCX"), false, false, true, true, OptionScope::EveryExchange};
const Member kUse{QStringLiteral("USE"), false, true, false, false, OptionScope::None};
// BSE positions look their rates up under "BSE" by the full contract name, as the BSE trade
// files write it; the USE form would store them where no BSE position finds them.
const Member kBse{QStringLiteral("BSE"), false, false, true, true, OptionScope::None};

// The contract name from the expiry as read, DDMONYYYY in capitals as the contract master names
// it, whatever way the log writes it ("26dec2026").
QString contractExpr(const Member& m) {
    return (m.symbolCut ? QStringLiteral("l.instrument||SUBSTR(l.symbol,1,3)")
                        : QStringLiteral("l.instrument||l.symbol")) +
           QStringLiteral("||to_char(to_date(l.expirydate,'ddMONyyyy'),'DDMONYYYY')");
}
// A function's arguments are all evaluated, so DECODE would read the future's "XX" as a number.
const QString kStrikeExpr =
    QStringLiteral("case when l.strikeprice='XX' then 0 else to_number(l.strikeprice) end");
const QString kOptionTypeExpr = QStringLiteral("decode(l.optiontype,'XX','FX',l.optiontype)");

// The records of the latest time of logging: their TIMEOFLOGGING texts as stored ("9:15:00" and
// "09:15:00" are one time). Empty when the log holds no record.
QStringList latestSnapshot(Database& db, const QString& fileName) {
    Rows q = db.query(QStringLiteral(
        "select distinct TIMEOFLOGGING from SYSADM.loader_Corate where TIMEOFLOGGING is not null"));
    QMap<QTime, QStringList> byTime;
    while (q.next()) {
        const QString text = q.value(0).toString();
        const auto t = LoggingTime(text);
        if (!t)
            throw std::runtime_error(QStringLiteral("%1: the time of logging %2 is not a time")
                                         .arg(fileName, QuotedField(text))
                                         .toStdString());
        byTime[*t] << text;
    }
    return byTime.isEmpty() ? QStringList() : byTime.last();
}

// The SQL condition selecting the snapshot's records, with its values.
struct Snapshot {
    QString where = QStringLiteral("1=0");
    QVariantList binds;
};

Snapshot snapshotCondition(const QStringList& times) {
    if (times.isEmpty()) return {QStringLiteral("1=0"), {}};
    QStringList marks;
    QVariantList binds;
    for (const QString& t : times) {
        marks << QStringLiteral("?");
        binds << t;
    }
    return {QStringLiteral("l.TIMEOFLOGGING in (%1)").arg(marks.join(QLatin1Char(','))), binds};
}

// Refuses a snapshot record whose strike would not convert when written as a price, before any
// price is changed (the loader has read the other fields by the log's layout).
void checkSnapshotFields(Database& db, const Snapshot& s, const QString& fileName) {
    Rows q = db.query(QStringLiteral("select TIMEOFLOGGING,instrument,symbol,expirydate,"
                                          "strikeprice from SYSADM.loader_Corate l where ") +
                               s.where,
                           s.binds);
    while (q.next()) {
        const QString time = q.value(0).toString();
        const QString contract =
            q.value(1).toString() + q.value(2).toString() + q.value(3).toString();
        auto refuse = [&](const QString& field, const QString& value, const QString& what) {
            throw std::runtime_error(
                QStringLiteral("%1: the %2 %3 of %4 logged at %5 is not %6")
                    .arg(fileName, field, QuotedField(value), contract, time, what)
                    .toStdString());
        };
        // Through the core's field reader: the strike as CODAILYPRICE keeps it (NUMBER).
        const QString strike = q.value(4).toString();
        if (!strike.isEmpty() && strike != QLatin1String("XX") && !ReadNumberText(strike))
            refuse(QStringLiteral("strike price"), strike, QStringLiteral("a number"));
    }
}

// Work tables of the connection's own, each with an index, so that a price row finds its
// match by lookup rather than by a pass over the other table: the keys the snapshot prices anew,
// and the day's futures. Made inside the import's transaction and dropped before its commit.
const QString kRepricedKeys = QStringLiteral("temp.TV_RATE_REPRICED");
const QString kDayFutures = QStringLiteral("temp.TV_RATE_FUTURES");

void dropWorkTables(Database& db) {
    for (const QString& table : {kRepricedKeys, kDayFutures})
        db.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table));
}

// The keys of the snapshot's records as the new rows receive them, typed as CODAILYPRICE's
// columns, so that they compare with its values as the new rows would.
void keepRepricedKeys(Database& db, const Member& m, const Snapshot& s) {
    db.exec(QStringLiteral("CREATE TABLE %1 (CONTNAME VARCHAR2(50), STRIKEPRICE NUMBER, "
                           "OPTIONTYPE VARCHAR2(10))")
                .arg(kRepricedKeys));
    db.exec(QStringLiteral("INSERT INTO %1 (CONTNAME, STRIKEPRICE, OPTIONTYPE) SELECT DISTINCT "
                           "%2, %3, %4 FROM SYSADM.loader_Corate l WHERE ")
                    .arg(kRepricedKeys, contractExpr(m), kStrikeExpr, kOptionTypeExpr) +
                s.where,
            s.binds);
    db.exec(QStringLiteral("CREATE INDEX %1_KEY ON %1 (CONTNAME, STRIKEPRICE, OPTIONTYPE)")
                .arg(kRepricedKeys));
}

// Removes the day's prices of the contracts that the snapshot prices anew, compared column by
// column with the values the new rows receive.
void deleteRepriced(Database& db, const QString& exchange, const QString& workingDate) {
    db.exec(QStringLiteral(" delete from SYSADM.codailyprice as d where "
                           "d.wdate=to_date(?,'dd-mm-yyyy') AND d.EXCHANGE=? and exists (select 1 "
                           "from %1 k where k.contname=d.contname and k.strikeprice=d.strikeprice "
                           "and k.optiontype=d.optiontype)")
                .arg(kRepricedKeys),
            {workingDate, exchange});
}

void insertSnapshot(Database& db, const Member& m, const QString& exchange,
                    const QString& workingDate, const Snapshot& s) {
    const QString sql =
        QStringLiteral(
            " insert into SYSADM.codailyprice(wdate,contname,strikeprice,closprice,expirydate,"
            "optiontype,EXCHANGE%1)"
            " select to_date(?,'dd-mm-yyyy') wdate,%2 Contname,%3 Strikeprice,"
            " l.LASTTRADEDPRICE closprice,to_date(l.expirydate,'ddMONyyyy') ExpiryDate,"
            " %4 optiontype,?%5 from SYSADM.loader_Corate l where ")
            .arg(m.volume ? QStringLiteral(",voltradedtoday") : QString(), contractExpr(m),
                 kStrikeExpr, kOptionTypeExpr,
                 m.volume ? QStringLiteral(",to_number(l.voltradedtoday)") : QString()) +
        s.where + QStringLiteral(" order by l.rowid");
    db.exec(sql, QVariantList{workingDate, exchange} + s.binds);
}

// The day's futures, one per exchange and contract (the name after its six characters of
// instrument): of two, the one written last.
void keepDayFutures(Database& db, OptionScope scope, const QString& workingDate) {
    db.exec(QStringLiteral("CREATE TABLE %1 (EXCHANGE VARCHAR2(10), CONTRACT VARCHAR2(50), "
                           "CLOSPRICE NUMBER)")
                .arg(kDayFutures));
    db.exec(
        QStringLiteral("INSERT INTO %1 (EXCHANGE, CONTRACT, CLOSPRICE) SELECT B.EXCHANGE,"
                       " SUBSTR(B.CONTNAME,7,40), B.CLOSPRICE FROM SYSADM.CODAILYPRICE B"
                       " WHERE B.ROWID IN (SELECT MAX(ROWID) FROM SYSADM.CODAILYPRICE"
                       " WHERE WDATE=to_date(?,'dd-mm-yyyy') AND OPTIONTYPE='FX'%2"
                       " AND EXCHANGE IS NOT NULL AND SUBSTR(CONTNAME,7,40) IS NOT NULL"
                       " GROUP BY EXCHANGE, SUBSTR(CONTNAME,7,40))")
            .arg(kDayFutures,
                 scope == OptionScope::NseOnly ? QStringLiteral(" AND EXCHANGE='NSE'") : QString()),
        {workingDate});
    db.exec(QStringLiteral("CREATE INDEX %1_KEY ON %1 (CONTRACT, EXCHANGE)").arg(kDayFutures));
}

// The option's price from its future's price F at strike K: `putAbove` is a put's price when F
// is above K, `callBelow` a call's when it is not. Of two futures of one contract the one
// written last counts; an option without a future gets no price. The futures are those
// keepDayFutures kept.
QString optionFromFuture(OptionScope scope, const QString& putAbove, const QString& callBelow) {
    return QStringLiteral(
               "UPDATE SYSADM.CODAILYPRICE AS A SET CLOSPRICE=(SELECT ROUND(CASE A.OPTIONTYPE"
               " WHEN 'PE' THEN CASE WHEN B.CLOSPRICE-A.STRIKEPRICE>0 THEN %1"
               " ELSE A.STRIKEPRICE-B.CLOSPRICE END"
               " WHEN 'CE' THEN CASE WHEN B.CLOSPRICE-A.STRIKEPRICE>0"
               " THEN B.CLOSPRICE-A.STRIKEPRICE ELSE %2 END END,4)"
               " FROM %3 B WHERE B.CONTRACT=SUBSTR(A.CONTNAME,7,40) AND B.EXCHANGE=A.EXCHANGE)"
               " WHERE A.WDATE=to_date(?,'dd-mm-yyyy') AND A.OPTIONTYPE IN ('CE','PE')")
               .arg(putAbove, callBelow, kDayFutures) +
           (scope == OptionScope::NseOnly ? QStringLiteral(" AND A.EXCHANGE='NSE'") : QString());
}

// NSE options of the day still at 0 take the price of the last stored trade of the same option
// (greatest ROWID among NSE trades of that contract, strike and type); none gives no price.
const char* const kOptionFromLastTrade =
    " UPDATE SYSADM.CODAILYPRICE AS C SET CLOSPRICE=(SELECT TRADEPRICE FROM ( "
    " SELECT OPTIONTYPE,STRIKEPRICE,SECURITYNAME,TRADEPRICE FROM SYSADM.COTRNMAST WHERE ROWID IN ( "
    " SELECT MAX(ROWID) RID FROM SYSADM.COTRNMAST C1 "
    " WHERE  OPTIONTYPE IN ('CE','PE') AND EXCHANGE='NSE' GROUP BY OPTIONTYPE,STRIKEPRICE,"
    "SECURITYNAME) "
    " AND OPTIONTYPE IN ('CE','PE') AND EXCHANGE='NSE' ) A "
    " Where C.STRIKEPRICE = A.STRIKEPRICE And C.OPTIONTYPE = A.OPTIONTYPE"
    " And C.CONTNAME = A.SECURITYNAME ) WHERE "
    " C.CLOSPRICE=0 AND C.OPTIONTYPE IN ('CE','PE') AND C.WDATE=to_date(?,'dd-mm-yyyy')"
    " AND C.EXCHANGE='NSE' ";

QString description(const std::exception& e) {
    if (const auto* db = dynamic_cast<const DbError*>(&e)) return db->message();
    return QString::fromStdString(e.what());
}

// The error trap: runs the steps in order; an error it passes over lets the import go on with
// the next step, any other ends the run and is returned for the error box. Steps that change
// prices pass nothing over (`passOver` false): a price is never removed without the statement
// that writes its replacement having run.
std::optional<QString> firstFailure(const QList<std::function<void()>>& steps,
                                    bool passOver = true) {
    for (const auto& step : steps) {
        try {
            step();
        } catch (const std::exception& e) {
            if (!passOver || !IsPassedOverImportError(e)) return description(e);
        }
    }
    return std::nullopt;
}

bool trapped(const FeedContext& fc, const QList<std::function<void()>>& steps) {
    const auto failure = firstFailure(steps);
    if (failure) ShowError(fc.ui, *failure);
    return !failure;
}

void runRateImport(const FeedContext& fc, const Member& m, const QString& fileName,
                   const RateImportScreen& screen) {
    Database& db = fc.db;
    const QString workingDate = fc.session.WorkingDate;
    auto setClientCode = [&](const QString& text) {
        if (screen.setClientCode) screen.setClientCode(text);
    };
    setClientCode(QString());

    if (fileName.isEmpty() || !QFileInfo(fileName).isFile()) {
        fc.ui.message(QStringLiteral("File Name is Missing or Invalid!"),
                      QStringLiteral("Validate"), Icon::Exclamation);
        return;
    }
    bool sameDate = false;
    const bool checked =
        trapped(fc, {[&] {
                         // The file must be readable; its first line is not used, and an empty file
                         // will do.
                         InputFile f(fileName);
                         if (const QString why = OpenInputFile(f); !why.isEmpty())
                             throw std::runtime_error(QStringLiteral("Cannot open %1: it %2")
                                                          .arg(fileName, why)
                                                          .toStdString());
                         TextLineReader(f).next();
                     },
                     [&] { sameDate = RateFileMatchesDate(fileName, workingDate); }});
    if (!checked) return;
    if (!sameDate) {
        fc.ui.message(QStringLiteral("File Dosn't Belongs To Given Date"),
                      QStringLiteral("Validate"), Icon::Exclamation);
        return;
    }

    LoaderResult load;
    const bool loaded =
        trapped(fc, {[&] { db.exec(QStringLiteral("truncate table SYSADM.loader_Corate ")); },
                     [&] { sqlfile_forate(fc, fileName); },
                     [&] { load = RunLoader(db, MarketWatchJob(fileName), fc.workFolder, fc.yield); }});
    if (!loaded) return;
    if (!load.success) {
        if (!load.error.isEmpty()) {
            // The loader could not run at all: its reason, as for any other failure.
            ShowError(fc.ui, LoaderFailureText(MarketWatchJob(fileName), load));
        } else {
            fc.ui.message(QStringLiteral("import Aborted\n") +
                              LoaderFailureText(MarketWatchJob(fileName), load),
                          QStringLiteral("validate"), Icon::Information);
        }
        return;
    }
    if (!load.logError.isEmpty()) fc.ui.message(load.logError, {}, Icon::Exclamation);

    // From here the day's prices change as one: a failure leaves them as they were, rolled back
    // before the error is shown.
    Snapshot snapshot;
    const QList<std::function<void()>> steps = {
        [&] { snapshot = snapshotCondition(latestSnapshot(db, fileName)); },
        [&] { checkSnapshotFields(db, snapshot, fileName); },
        [&] {
            // Unpriced records go first, so that only the contracts priced anew lose their
            // earlier price of the day.
            if (m.dropUnpriced)
                db.exec(QStringLiteral("DELETE FROM SYSADM.LOADER_CORATE WHERE LASTTRADEDPRICE=0"));
        },
        [&] { dropWorkTables(db); },
        [&] { keepRepricedKeys(db, m, snapshot); },
        [&] { deleteRepriced(db, m.exchange, workingDate); },
        [&] { insertSnapshot(db, m, m.exchange, workingDate, snapshot); },
        [&] {
            if (m.alsoAsMcx) insertSnapshot(db, m, QStringLiteral("MCX"), workingDate, snapshot);
        },
        [&] { RemoveDuplicatePrices(db, ToOraDate(workingDate)); },
    };
    auto ticked = [](const std::function<bool()>& box) { return box && box(); };
    QList<std::function<void()>> optionSteps;
    if (m.options != OptionScope::None) {
        optionSteps = {
            [&] {
                if (ticked(screen.optRateFromFuture) || ticked(screen.expiryClosing))
                    keepDayFutures(db, m.options, workingDate);
            },
            [&] {
                if (ticked(screen.optRateFromFuture))
                    db.exec(optionFromFuture(m.options, QStringLiteral("A.CLOSPRICE"),
                                             QStringLiteral("A.CLOSPRICE")) +
                                QStringLiteral(" AND (A.CLOSPRICE=0 OR A.VOLTRADEDTODAY=0)"),
                            {workingDate});
            },
            [&] {
                if (!ticked(screen.optRateFromFuture) && !ticked(screen.expiryClosing))
                    db.exec(QString::fromLatin1(kOptionFromLastTrade), {workingDate});
            },
            [&] {
                if (ticked(screen.expiryClosing))
                    db.exec(optionFromFuture(m.options, QStringLiteral("0"), QStringLiteral("0")),
                            {workingDate});
            },
        };
    }
    std::optional<QString> failure;
    {
        Transaction tx(db);
        failure = firstFailure(
            steps + optionSteps +
                QList<std::function<void()>>{[&] { dropWorkTables(db); }, [&] { tx.commit(); }},
            false);
    }
    if (failure) {
        ShowError(fc.ui, *failure);
        return;
    }
    // A log without a record (only its header, or nothing yet) changes no price: said on the
    // status line, which every refresh rewrites, not in a box.
    if (snapshot.binds.isEmpty())
        fc.show(QStringLiteral("Rate file %1 holds no record: no price was changed").arg(fileName));

    setClientCode(QString());
    if (screen.setMarginStatus) screen.setMarginStatus(QStringLiteral("Idle"));
}

}  // namespace

bool RateFileMatchesDate(const QString& fileName, const QString& workingDate) {
    QString base = fileName.mid(
        std::max(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\'))) +
        1);
    const int dot = base.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) base.truncate(dot);
    const QDate date = ToOraDate(workingDate);
    const QString expected =
        formatDateMask(QDateTime(date, QTime(0, 0)), QStringLiteral("DDMONYYYY")).toUpper();
    return base.right(9).toUpper() == expected;
}

std::optional<QTime> LoggingTime(const QString& text) {
    const QString t = text.trimmed();
    static const char* const kForms[] = {"H:m:s",   "H:m",    "H:m:s.z", "h:m:s AP",
                                         "h:m:sAP", "h:m AP", "h:mAP"};
    for (const char* form : kForms) {
        const QTime time = QTime::fromString(t, QString::fromLatin1(form));
        if (time.isValid()) return time;
    }
    return std::nullopt;
}

bool IsPassedOverImportError(const std::exception& error) {
    return dynamic_cast<const std::out_of_range*>(&error) != nullptr ||
           dynamic_cast<const std::ios_base::failure*>(&error) != nullptr;
}

void RateImport_New(const FeedContext& fc, const QString&, const QString& FileName,
                    const RateImportScreen& screen) {
    runRateImport(fc, kNse, FileName, screen);
}

void RateImport_NewMCX(const FeedContext& fc, const QString&, const QString& FileName,
                       const RateImportScreen& screen) {
    runRateImport(fc, kMcx, FileName, screen);
}

void RateImport_NewUSE(const FeedContext& fc, const QString&, const QString& FileName,
                       const RateImportScreen& screen) {
    runRateImport(fc, kUse, FileName, screen);
}

void RateImport_NewBSE(const FeedContext& fc, const QString&, const QString& FileName,
                       const RateImportScreen& screen) {
    runRateImport(fc, kBse, FileName, screen);
}

}  // namespace tv
