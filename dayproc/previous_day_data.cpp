#include "previous_day_data.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <optional>
#include <vector>

#include "back_office_link.h"
#include "database.h"
#include "db_helpers.h"
#include "interaction.h"
#include "oracle_values.h"
#include "record_layout.h"

namespace tv {

namespace {

struct Pull {
    QString what;   // named in the error
    QString reset;  // the pull's columns to 0 on every row
    // The source query over the link: the client code, then one value per column.
    std::function<QString(const QString& link)> source;
    QStringList columns;
    // The far table the source reads, as messages name it, and the columns it reads of it: the
    // client code's first.
    QString table;
    QStringList reads;
    // The far figures the source sums, of the rows it sums them over (a statement over the
    // link): each read as a number before the sum is taken, as the sum would read a text that is
    // no number as 0 or as its leading digits. Empty where the source sums nothing.
    std::function<QString(const QString& link)> figures = {};
    QStringList figureNames = {};  // the figures' columns, in the order it gives them
};

struct SourceRow {
    QVariant code;
    QVariantList values;
};

// CLIENTSUMM_PD keeps two decimals; the figures are rounded as the column would round them.
QVariant twoDecimals(std::optional<double> value) {
    if (!value) return QVariant();
    return OraRound(*value, 2);
}

// The far column of the client code: the first the source reads.
QString codeColumn(const Pull& pull) {
    return pull.reads.value(0);
}

const QString kSummary = QStringLiteral("CLIENTSUMM_PD");

// A row of the source as it is read: the client code (blank: NULL), then a figure or blank per
// column, each within the column it fills.
RecordLayout sourceLayout(const Pull& pull) {
    QList<LayoutField> fields = {
        TextField(0, codeColumn(pull), {kSummary, QStringLiteral("CODE")}, LayoutBlank::Null)};
    for (int i = 0; i < pull.columns.size(); ++i)
        fields << NumberField(i + 1, pull.columns[i], {kSummary, pull.columns[i]}, LayoutSign::Any,
                              LayoutBlank::Null);
    return RecordLayout::WithTail(pull.table, QChar(), fields);
}

bool runPull(Database& db, Interaction& ui, const ShowRecords& records, const QString& link,
             const Pull& pull) {
    QString step = QStringLiteral("opening the link");
    try {
        // Attached before the transaction: SQLite cannot attach inside one.
        const QString name = OpenBackOfficeLink(db, link);
        Transaction tx(db);
        step = QStringLiteral("resetting CLIENTSUMM_PD");
        db.exec(pull.reset);

        step = QStringLiteral("reading the back office");
        if (pull.figures) {
            const QString far = QStringLiteral("%1@%2").arg(pull.table, name);
            CheckBackOfficeFigures(
                db, {name, pull.table, pull.figures(name), {}, nullptr, {{far, pull.reads}}},
                pull.figureNames);
        }
        std::vector<SourceRow> rows;
        {
            const RecordLayout layout = sourceLayout(pull);
            const QString far = QStringLiteral("%1@%2").arg(pull.table, name);
            ReadBackOfficeRows(db, {name, pull.table, pull.source(name), {}, &layout,
                                    {{far, pull.reads}}},
                               [&](const Record& r) {
                                   SourceRow row{r.value(codeColumn(pull)), {}};
                                   for (const QString& column : pull.columns)
                                       row.values.push_back(twoDecimals(r.numberOrBlank(column)));
                                   rows.push_back(std::move(row));
                               });
        }

        // The table has no key: the rows of each code are found once and then written by
        // ROWID, so a large pull does not scan the table for every client.
        QHash<QString, QList<qint64>> rowsOf;
        {
            auto q = db.query(QStringLiteral(
                "SELECT ROWID, CODE FROM SYSADM.CLIENTSUMM_PD WHERE CODE IS NOT NULL"));
            while (q.next()) rowsOf[q.value(1).toString()].push_back(q.value(0).toLongLong());
        }
        QString set;
        QString placeholders;
        for (const QString& column : pull.columns) {
            set +=
                (set.isEmpty() ? QString() : QStringLiteral(",")) + column + QStringLiteral("=?");
            placeholders += QStringLiteral(",?");
        }
        const QString update =
            QStringLiteral("UPDATE SYSADM.CLIENTSUMM_PD SET %1 WHERE ROWID=?").arg(set);
        const QString insert =
            QStringLiteral("INSERT INTO SYSADM.CLIENTSUMM_PD(CODE,%1) VALUES (?%2)")
                .arg(pull.columns.join(QLatin1Char(',')), placeholders);

        qint64 count = 1;
        for (const SourceRow& row : rows) {
            const QString code = row.code.toString();
            step = QStringLiteral("writing the client %1").arg(code);
            const auto known = row.code.isNull() ? rowsOf.end() : rowsOf.find(code);
            if (known != rowsOf.end()) {
                for (qint64 rowid : *known) db.exec(update, QVariantList(row.values) << rowid);
            } else {
                db.exec(insert, QVariantList{row.code} << row.values);
                if (!row.code.isNull() && !code.isEmpty())
                    rowsOf[code].push_back(
                        db.scalar(QStringLiteral("SELECT MAX(ROWID) FROM SYSADM.CLIENTSUMM_PD"))
                            .toLongLong());
            }
            if (records) records(count);
            ++count;
        }
        step = QStringLiteral("saving CLIENTSUMM_PD");
        tx.commit();
    } catch (const DbError& e) {
        // Ended by the program's Exit: no failure of its own to tell.
        db.rethrowWhatInterrupted();
        const QString shown = link.trimmed().isEmpty() ? QStringLiteral("(none)") : link.trimmed();
        ShowError(ui, QStringLiteral("%1\n%2: %3 (back-office link %4); nothing was changed.")
                          .arg(e.message(), pull.what, step, shown));
        return false;
    }
    return true;
}

}  // namespace

bool UpdatePrevMargin(Database& db, Interaction& ui, const ShowRecords& records,
                      const QString& link) {
    return runPull(
        db, ui, records, link,
        {QStringLiteral("Previous day margin"),
         QStringLiteral("update sysadm.clientsumm_pd set span=0,initmargin=0,mtmvalue=0 "),
         [](const QString& l) {
             // The latest margin date of the whole table, not per client.
             return QStringLiteral(
                        " select clientcd,sum(nvl(margin,0)) SPAN,sum(NVL(INITMARGIN,0)) "
                        "INITMARGIN,sum(nvl(mtmvalue,0)) MTMVALUE from sysadm.cumargin@%1"
                        " where wdate=(select max(wdate) from sysadm.cumargin@%1) group by "
                        "clientcd")
                 .arg(l);
         },
         {QStringLiteral("SPAN"), QStringLiteral("INITMARGIN"), QStringLiteral("MTMVALUE")},
         QStringLiteral("SYSADM.CUMARGIN"),
         {"CLIENTCD", "MARGIN", "INITMARGIN", "MTMVALUE", "WDATE"},
         [](const QString& l) {
             return QStringLiteral(
                        "select margin,INITMARGIN,mtmvalue from sysadm.cumargin@%1 "
                        "where wdate=(select max(wdate) from sysadm.cumargin@%1)")
                 .arg(l);
         },
         {"MARGIN", "INITMARGIN", "MTMVALUE"}});
}

bool UpdatePrevPL(Database& db, Interaction& ui, const ShowRecords& records, const QString& link) {
    return runPull(db, ui, records, link,
                   {QStringLiteral("Previous day P/L"),
                    QStringLiteral("update sysadm.clientsumm_pd set PL=0 "),
                    [](const QString& l) {
                        // Interest counts once per client; a client with several interest figures
                        // gives one row per figure and the last one written decides.
                        return QStringLiteral(
                                   " SELECT CODE party_cd,(GROSS-TOT_EXP) PREV_PL FROM ( "
                                   " SELECT CODE,SUM(DIFF) "
                                   "GROSS,(SUM(NVL(BROK,0)+NVL(EXCHRG,0)+NVL(OTHCHRG,0) "
                                   " +NVL(STAMP,0)))+NVL(ABS(INTEREST),0) TOT_EXP "
                                   " FROM COMBNETRPT@%1 WHERE CODE<>'ZNWP' GROUP BY "
                                   "CODE,NVL(ABS(INTEREST),0) )")
                            .arg(l);
                    },
                    {QStringLiteral("PL")},
                    QStringLiteral("COMBNETRPT"),
                    {"CODE", "DIFF", "BROK", "EXCHRG", "OTHCHRG", "STAMP", "INTEREST"},
                    [](const QString& l) {
                        return QStringLiteral(
                                   "SELECT DIFF,BROK,EXCHRG,OTHCHRG,STAMP,INTEREST "
                                   "FROM COMBNETRPT@%1 WHERE CODE<>'ZNWP'")
                            .arg(l);
                    },
                    {"DIFF", "BROK", "EXCHRG", "OTHCHRG", "STAMP", "INTEREST"}});
}

bool UpdateIntLimit(Database& db, Interaction& ui, const ShowRecords& records,
                    const QString& link) {
    return runPull(db, ui, records, link,
                   {QStringLiteral("Interest limit"),
                    QStringLiteral("update sysadm.clientsumm_pd set int_limit=0  "),
                    [](const QString& l) {
                        return QStringLiteral(
                                   "select pcode,NVL(FIXlimit,0) INT_LIMIT from chrg@%1 where "
                                   "nvl(FIXlimit,0)<>0 ")
                            .arg(l);
                    },
                    {QStringLiteral("INT_LIMIT")},
                    QStringLiteral("CHRG"),
                    {"PCODE", "FIXLIMIT"},
                    // The limit is compared with 0 over the link, which reads a text that is no
                    // number as 0 and would leave its client out.
                    [](const QString& l) {
                        return QStringLiteral("select FIXlimit from chrg@%1").arg(l);
                    },
                    {"FIXLIMIT"}});
}

bool UpdateFutMTM(Database& db, Interaction& ui, const ShowRecords& records, const QString& link) {
    return runPull(
        db, ui, records, link,
        {QStringLiteral("Previous day futures MTM"),
         QStringLiteral("update sysadm.clientsumm_pd set FUT_MTM=0 "),
         [](const QString& l) {
             return QStringLiteral(
                        " SELECT CODE,SUM(FUT_MTM) FUT_MTM FROM ( "
                        " SELECT CODE,SUM(DECODE(OPTYPE,'FX',NVL(DIFF,0),0)) FUT_MTM FROM "
                        "COMBNETRPT@%1 WHERE OPTYPE IN ('FX') and code<>'ZNWP' "
                        " GROUP BY CODE) GROUP BY CODE ")
                 .arg(l);
         },
         {QStringLiteral("FUT_MTM")},
         QStringLiteral("COMBNETRPT"),
         {"CODE", "OPTYPE", "DIFF"},
         [](const QString& l) {
             return QStringLiteral(
                        "SELECT DIFF FROM COMBNETRPT@%1 WHERE OPTYPE IN ('FX') and code<>'ZNWP'")
                 .arg(l);
         },
         {"DIFF"}});
}

bool UpdateOptionUsage(Database& db, Interaction& ui, const ShowRecords& records,
                       const QString& link) {
    return runPull(db, ui, records, link,
                   {QStringLiteral("Previous day option usage"),
                    QStringLiteral("update sysadm.clientsumm_pd set option_usage=0 "),
                    [](const QString& l) {
                        return QStringLiteral(
                                   " SELECT CODE,0-SUM(VALUE) OPTION_USAGE FROM "
                                   "SYSTEM.COMBNETRPT@%1 WHERE OPTYPE NOT IN ('FX') and "
                                   "CODE<>'ZNWP' GROUP BY CODE ")
                            .arg(l);
                    },
                    {QStringLiteral("OPTION_USAGE")},
                    QStringLiteral("SYSTEM.COMBNETRPT"),
                    {"CODE", "VALUE", "OPTYPE"},
                    [](const QString& l) {
                        return QStringLiteral(
                                   "SELECT VALUE FROM SYSTEM.COMBNETRPT@%1 WHERE "
                                   "OPTYPE NOT IN ('FX') and CODE<>'ZNWP'")
                            .arg(l);
                    },
                    {"VALUE"}});
}

void EnsurePreviousDayTable(Database& db) {
    if (db.hasRow(QStringLiteral("select table_name from dba_tables where "
                                 "table_name='CLIENTSUMM_PD' AND OWNER='SYSADM' ")))
        return;
    db.exec(QStringLiteral("CREATE TABLE SYSADM.CLIENTSUMM_PD(CODE VARCHAR2(15),SPAN NUMBER(14,2),"
                           "INITMARGIN NUMBER(14,2),MTMVALUE NUMBER(14,2),PL NUMBER(14,2), ") +
            QStringLiteral("INT_LIMIT NUMBER(14,2),FUND_USAGE NUMBER(14,2),OPTION_USAGE "
                           "NUMBER(14,2),FUT_MTM NUMBER(14,2)) "));
}

}  // namespace tv
