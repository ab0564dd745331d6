#include "symbol_margin.h"

#include <QSqlQuery>
#include <QVariant>
#include <exception>
#include <functional>

#include "database.h"
#include "mtm_value_margin.h"
#include "oracle_values.h"
#include "span_margin_data.h"

namespace tv {

namespace {

const char* const kSpanFigure = "SPAN";
const char* const kMtmFigure = "MTM value";

const char* const kInsert =
    "INSERT INTO SYSADM.SYMBOLMARGIN (CLIENTCD, SYMBOL, SPAN, MTMVALUE, EXCHANGE) "
    "VALUES (?, ?, ?, ?, ?)";

QString messageOf(const std::exception& e) {
    if (auto* db = dynamic_cast<const DbError*>(&e)) return db->message();
    return QString::fromUtf8(e.what());
}

// One figure of one row: the value, or NULL with the failure noted (or thrown).
class Figures {
  public:
    Figures(const MarginRun& run, SymbolMarginResult& result) : run_(run), result_(result) {}

    QVariant take(const SymbolKey& key, const char* figure, const std::function<double()>& fn) {
        try {
            return fn();
        } catch (const std::exception& e) {
            return failed(key, figure, messageOf(e));
        }
    }

    QVariant failed(const SymbolKey& key, const char* figure, const QString& message) {
        const MarginFailure f{key.client, key.symbol, key.exchange, QLatin1String(figure), message};
        if (run_.stopOnError) throw DbError(FailureText(f));
        result_.failures << f;
        return QVariant();
    }

  private:
    const MarginRun& run_;
    SymbolMarginResult& result_;
};

void insertRow(Database& db, const SymbolKey& key, const QVariant& span, const QVariant& mtm,
               SymbolMarginResult& result) {
    db.exec(QLatin1String(kInsert), {key.client, key.symbol, span, mtm, key.exchange});
    ++result.rows;
}

}  // namespace

QString FailureText(const MarginFailure& f) {
    return QStringLiteral("%1 of %2 on %3 for %4: %5")
        .arg(f.figure, f.symbol, f.exchange, f.client, f.message);
}

SymbolMarginResult InsertSymbolMargins(Database& db, const QString& client, const QString& exchange,
                                       const MarginRun& run) {
    SymbolMarginResult result;
    Figures figures(run, result);
    QList<SymbolKey> keys;
    {
        QSqlQuery q = db.query(QStringLiteral("SELECT DISTINCT CODE, SYMBOL, EXCHANGE FROM "
                                              "SYSADM.NETPOS WHERE CODE = ? AND EXCHANGE = ?"),
                               {client, exchange});
        while (q.next())
            keys << SymbolKey{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
    }
    for (const SymbolKey& key : keys) {
        const QVariant span = figures.take(key, kSpanFigure, [&] {
            return OraRound(SpanMargin_CURR(db, key.client, key.symbol, run.workingDate,
                                            run.nearExp, key.exchange),
                            2);
        });
        const QVariant mtm = figures.take(key, kMtmFigure, [&] {
            return MTMValue_CURR(db, key.client, key.symbol, run.workingDate, run.nearExp,
                                 key.exchange);
        });
        insertRow(db, key, span, mtm, result);
    }
    return result;
}

SymbolMarginResult InsertAllSymbolMargins(Database& db, const MarginRun& run) {
    SymbolMarginResult result;
    Figures figures(run, result);
    QList<SymbolKey> keys;
    {
        QSqlQuery q =
            db.query(QStringLiteral("SELECT CODE, SYMBOL, EXCHANGE FROM SYSADM.NETPOS "
                                    "GROUP BY CODE, SYMBOL, EXCHANGE ORDER BY MIN(rowid)"));
        while (q.next())
            keys << SymbolKey{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
    }
    if (keys.isEmpty()) return result;

    // A failure of the whole pass (a working date or near expiry that is no date) is every
    // row's failure.
    QHash<SymbolKey, double> spans;
    QString spanFailure;
    try {
        spans = SpanMarginsForAll(db, run.workingDate, run.nearExp);
    } catch (const std::exception& e) {
        spanFailure = messageOf(e);
    }
    MtmValueMargins mtms;
    QString mtmFailure;
    try {
        mtms = MtmValueMarginsForAll(db, run.workingDate, run.nearExp);
    } catch (const std::exception& e) {
        mtmFailure = messageOf(e);
    }

    Transaction tx(db);
    try {
        for (const SymbolKey& key : keys) {
            QVariant span, mtm;
            if (!spanFailure.isEmpty())
                span = figures.failed(key, kSpanFigure, spanFailure);
            else
                span = OraRound(spans.value(key), 2);
            if (!mtmFailure.isEmpty())
                mtm = figures.failed(key, kMtmFigure, mtmFailure);
            else if (auto f = mtms.failures.constFind(key); f != mtms.failures.constEnd())
                mtm = figures.failed(key, kMtmFigure, *f);
            else
                mtm = mtms.margins.value(key);
            insertRow(db, key, span, mtm, result);
        }
    } catch (const DbError&) {
        // The rows before the failure stay, as the per-pair steps would have left them.
        tx.commit();
        throw;
    }
    tx.commit();
    return result;
}

}  // namespace tv
