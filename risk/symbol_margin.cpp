#include "symbol_margin.h"

#include <QSqlQuery>
#include <QVariant>
#include <exception>
#include <functional>
#include <optional>

#include "database.h"
#include "db_helpers.h"
#include "mtm_value_margin.h"
#include "oracle_values.h"
#include "row_batch.h"
#include "span_margin_data.h"

namespace tv {

namespace {

const char* const kSpanFigure = "SPAN";
const char* const kMtmFigure = "MTM value";

const char* const kInsertHead =
    "INSERT INTO SYSADM.SYMBOLMARGIN (CLIENTCD, SYMBOL, SPAN, MTMVALUE, EXCHANGE)";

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
    db.exec(QLatin1String(kInsertHead) + QStringLiteral(" VALUES (?, ?, ?, ?, ?)"),
            {key.client, key.symbol, span, mtm, key.exchange});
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
        Rows q = db.query(QStringLiteral("SELECT DISTINCT CODE, SYMBOL, EXCHANGE FROM "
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

namespace {

// Each pair's two figures, worked out before any row is written: a figure is its value, or the
// failure of its pair, or the failure of the whole pass (a working date or near expiry that is
// no date), which is every pair's.
struct AllFigures {
    QList<SymbolKey> keys;
    QList<double> spans;
    QString spanFailure;
    QList<double> mtms;
    QHash<qsizetype, QString> mtmFailures;  // by the pair's place in `keys`
    QString mtmFailure;
};

void writeAll(Database& db, const AllFigures& all, Figures& figures, SymbolMarginResult& result) {
    Transaction tx(db);
    RowBatch rows(db, QLatin1String(kInsertHead), 5);
    try {
        for (qsizetype i = 0; i < all.keys.size(); ++i) {
            const SymbolKey& key = all.keys[i];
            QVariant span, mtm;
            if (!all.spanFailure.isEmpty())
                span = figures.failed(key, kSpanFigure, all.spanFailure);
            else
                span = OraRound(all.spans[i], 2);
            if (!all.mtmFailure.isEmpty())
                mtm = figures.failed(key, kMtmFigure, all.mtmFailure);
            else if (auto f = all.mtmFailures.constFind(i); f != all.mtmFailures.constEnd())
                mtm = figures.failed(key, kMtmFigure, *f);
            else
                mtm = all.mtms[i];
            rows.add({key.client, key.symbol, span, mtm, key.exchange});
        }
        rows.flush();
    } catch (const DbError&) {
        // The rows before the failure stay, as the per-pair steps would have left them.
        try {
            rows.flush();
        } catch (const DbError&) {
            result.rows = rows.written();
            tx.commit();
            throw;
        }
        result.rows = rows.written();
        tx.commit();
        throw;
    }
    result.rows = rows.written();
    tx.commit();
}

// Each figure from its own reads: the pass for reads that fail, so that each figure fails
// with its own reason.
AllFigures figuresApart(Database& db, const MarginRun& run) {
    AllFigures all;
    {
        Rows q =
            db.query(QStringLiteral("SELECT CODE, SYMBOL, EXCHANGE FROM SYSADM.NETPOS "
                                    "GROUP BY CODE, SYMBOL, EXCHANGE ORDER BY MIN(rowid)"));
        while (q.next())
            all.keys << SymbolKey{q.value(0).toString(), q.value(1).toString(),
                                  q.value(2).toString()};
    }
    if (all.keys.isEmpty()) return all;
    try {
        const QHash<SymbolKey, double> spans = SpanMarginsForAll(db, run.workingDate, run.nearExp);
        for (const SymbolKey& key : all.keys) all.spans << spans.value(key);
    } catch (const std::exception& e) {
        all.spanFailure = messageOf(e);
    }
    try {
        const MtmValueMargins mtms = MtmValueMarginsForAll(db, run.workingDate, run.nearExp);
        for (qsizetype i = 0; i < all.keys.size(); ++i) {
            const SymbolKey& key = all.keys[i];
            all.mtms << mtms.margins.value(key);
            if (auto f = mtms.failures.constFind(key); f != mtms.failures.constEnd())
                all.mtmFailures.insert(i, *f);
        }
    } catch (const std::exception& e) {
        all.mtmFailure = messageOf(e);
    }
    return all;
}

// Both figures from one read of the positions and of the parameters; nullopt when a read
// fails.
std::optional<AllFigures> figuresTogether(Database& db, const MarginRun& run) {
    QDate asOf;
    QList<SymbolPositions> pairs;
    QHash<QString, MtmPercents> percents;
    try {
        asOf = ToOraDate(run.workingDate);
        pairs = LoadAllSpanInputs(db);
        percents = LoadMtmPercents(db);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    AllFigures all;
    all.keys.reserve(pairs.size());
    for (const SymbolPositions& pair : pairs) all.keys << pair.key;
    try {
        all.spans.reserve(pairs.size());
        for (const SymbolPositions& pair : pairs)
            all.spans << SpanMargin(pair.span, asOf, run.nearExp);
    } catch (const std::exception& e) {
        all.spanFailure = messageOf(e);
    }
    try {
        // The MTM value prices from the contract rows ('C') only.
        QHash<QPair<QString, QString>, QList<RiskParamRow>> priceRows;
        all.mtms.reserve(pairs.size());
        for (qsizetype i = 0; i < pairs.size(); ++i) {
            const SymbolPositions& pair = pairs[i];
            auto rows = priceRows.find({pair.key.exchange, pair.key.symbol});
            if (rows == priceRows.end()) {
                QList<RiskParamRow> kept;
                for (const RiskParamRow& r : pair.span.params)
                    if (r.instrumentType == QLatin1String("C")) kept << r;
                rows = priceRows.insert({pair.key.exchange, pair.key.symbol}, kept);
            }
            const MtmValueInput in = MtmValueInputOf(pair, percents.value(pair.key.symbol), *rows);
            double mtm = 0;
            try {
                mtm = MtmValueMargin(in, asOf, run.nearExp);
            } catch (const DbError& e) {
                all.mtmFailures.insert(i, e.message());
            }
            all.mtms << mtm;
        }
    } catch (const std::exception& e) {
        all.mtmFailure = messageOf(e);
    }
    return all;
}

}  // namespace

SymbolMarginResult InsertAllSymbolMargins(Database& db, const MarginRun& run) {
    SymbolMarginResult result;
    Figures figures(run, result);
    std::optional<AllFigures> all = figuresTogether(db, run);
    if (!all) all = figuresApart(db, run);
    if (all->keys.isEmpty()) return result;
    writeAll(db, *all, figures, result);
    return result;
}

}  // namespace tv
