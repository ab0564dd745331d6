/*
 * Fills SYSADM.CLIENTSUMM_PD one column group at a time from back-office tables reached through a
 * link. Each public Update function describes one pull: the columns to zero, the far table's
 * layout, the SQL source over the working copy, and the target columns. runPull carries a pull
 * out. It opens the link, starts a transaction, zeroes the columns and reads every source row.
 * Then it updates each known client's rows by ROWID, inserts a row for each new client, and
 * commits. On a DbError it reports the step reached instead. The pulls write into the table, so
 * EnsurePreviousDayTable creates it when the data dictionary does not list it.
 */
#include "previous_day_data.h"

#include <QHash>
#include <QVariant>
#include <vector>

#include "back_office_link.h"
#include "database.h"
#include "db_helpers.h"
#include "interaction.h"
#include "record_layout.h"

namespace tv {

namespace {

// Names the target in each field and figure description as {kSummary, column}.
const QString kSummary = QStringLiteral("CLIENTSUMM_PD");

// columns and madeOf run in parallel: madeOf[i] describes columns[i]. source must return the
// client code first, then exactly columns.size() figures in that order, because runPull reads them
// as value(i + 1).
struct Pull {
    QString what;   // named in the error
    QString reset;  // the pull's columns to 0 on every row
    // The far table the pull reads, named as the back office names it, and the columns it reads
    // of it: the client code, then the figures and keys its source works with.
    RecordLayout layout;
    // The source over the working table the far table was read into: the client code, then one
    // figure per column.
    std::function<QString(const QString& work)> source;
    // Target columns of CLIENTSUMM_PD, in the order of source's figures; they make both the SET
    // list and the INSERT column list.
    QStringList columns;
    // What each figure is made of, as a refusal names it ("column MARGIN, the sum"), and of whom.
    QStringList madeOf;
};

struct SourceRow {
    QVariant code;
    QVariantList values;
};

// The far client code, within the column it fills.
LayoutField client(int position, const char* name) {
    // A key field for the far column `name` at `position`, tied to CLIENTSUMM_PD.CODE.
    return BackOfficeKeyField(position, QLatin1String(name), {kSummary, QStringLiteral("CODE")});
}

bool runPull(Database& db, Interaction& ui, const ShowRecords& records, const QString& link,
             const Pull& pull) {
    // Names the stage reached. It is updated before each stage, so the error message tells where
    // the pull stopped.
    QString step = QStringLiteral("opening the link");
    try {
        // Attached before the transaction: SQLite cannot attach inside one.
        const QString name = OpenBackOfficeLink(db, link);
        Transaction tx(db);
        step = QStringLiteral("resetting CLIENTSUMM_PD");
        db.exec(pull.reset);

        step = QStringLiteral("reading the back office");
        std::vector<SourceRow> rows;
        {
            // The far table lives only within this block, while the source is read.
            const FarTable far(db, name, pull.layout.name(), pull.layout);
            try {
                Rows q = db.query(pull.source(far.name()));
                while (q.next()) {
                    SourceRow row{q.value(0), {}};
                    // For example, client A01 in the margin pull gives "column MARGIN, the sum of
                    // client A01". A row with a NULL code gives "... of the rows without a
                    // client".
                    const QString whose =
                        row.code.isNull()
                            ? QStringLiteral("of the rows without a client")
                            : QStringLiteral("of client %1").arg(q.value(0).toString());
                    for (int i = 0; i < pull.columns.size(); ++i)
                        row.values
                            << far.figure(q.value(i + 1), pull.madeOf[i] + QLatin1Char(' ') + whose,
                                          {kSummary, pull.columns[i]});
                    rows.push_back(std::move(row));
                }
            } catch (const DbError& e) {
                far.rethrow(e);
            }
        }

        // The table has no key: the rows of each code are found once and then written by
        // ROWID, so a large pull does not scan the table for every client.
        QHash<QString, QList<qint64>> rowsOf;
        {
            auto q = db.query(QStringLiteral(
                "SELECT ROWID, CODE FROM SYSADM.CLIENTSUMM_PD WHERE CODE IS NOT NULL"));
            while (q.next()) rowsOf[q.value(1).toString()].push_back(q.value(0).toLongLong());
        }
        // For example, columns SPAN, INITMARGIN and MTMVALUE give "SPAN=?,INITMARGIN=?,MTMVALUE=?"
        // and ",?,?,?". The update binds the figures and then the ROWID; the insert binds CODE and
        // then the figures.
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

        // Counts source rows from 1, reported after each row whatever the number of table rows it
        // wrote.
        qint64 count = 1;
        for (const SourceRow& row : rows) {
            const QString code = row.code.toString();
            step = QStringLiteral("writing the client %1").arg(code);
            // A code already in the table updates every row it has, duplicates included. After an
            // insert, MAX(ROWID) is recorded as the new row's ROWID, so a later source row with
            // the same code updates that row. For example, two P/L rows for one client insert once
            // and then overwrite. NULL or empty codes are never recorded and insert each time.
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
        // A blank link is shown as "(none)".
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
    // The far MARGIN feeds SPAN. All three columns are zeroed first, so a client missing from the
    // latest date ends with zeros.
    return runPull(
        db, ui, records, link,
        {QStringLiteral("Previous day margin"),
         QStringLiteral("update sysadm.clientsumm_pd set span=0,initmargin=0,mtmvalue=0 "),
         RecordLayout::WithTail(
             QStringLiteral("SYSADM.CUMARGIN"), QChar(),
             {client(0, "CLIENTCD"), BackOfficeFigureField(1, "MARGIN"),
              BackOfficeFigureField(2, "INITMARGIN"), BackOfficeFigureField(3, "MTMVALUE"),
              BackOfficeDateField(4, QStringLiteral("WDATE"), LayoutBlank::Null)}),
         [](const QString& w) {
             // The latest margin date of the whole table, not per client.
             return QStringLiteral(
                        " select clientcd,sum(nvl(margin,0)) SPAN,sum(NVL(INITMARGIN,0)) "
                        "INITMARGIN,sum(nvl(mtmvalue,0)) MTMVALUE from %1"
                        " where wdate=(select max(wdate) from %1) group by clientcd")
                 .arg(w);
         },
         {QStringLiteral("SPAN"), QStringLiteral("INITMARGIN"), QStringLiteral("MTMVALUE")},
         {QStringLiteral("column MARGIN, the sum"), QStringLiteral("column INITMARGIN, the sum"),
          QStringLiteral("column MTMVALUE, the sum")}});
}

// PL is the sum of DIFF less the sum of BROK, EXCHRG, OTHCHRG and STAMP, less ABS(INTEREST); ZNWP
// is skipped. For example, DIFF 1000, BROK 50, EXCHRG 10, STAMP 5 and INTEREST -20 give 1000 - 65
// - 20 = 915.
bool UpdatePrevPL(Database& db, Interaction& ui, const ShowRecords& records, const QString& link) {
    return runPull(
        db, ui, records, link,
        {QStringLiteral("Previous day P/L"),
         QStringLiteral("update sysadm.clientsumm_pd set PL=0 "),
         RecordLayout::WithTail(
             QStringLiteral("COMBNETRPT"), QChar(),
             {client(0, "CODE"), BackOfficeFigureField(1, "DIFF"), BackOfficeFigureField(2, "BROK"),
              BackOfficeFigureField(3, "EXCHRG"), BackOfficeFigureField(4, "OTHCHRG"),
              BackOfficeFigureField(5, "STAMP"), BackOfficeFigureField(6, "INTEREST")}),
         [](const QString& w) {
             // Interest counts once per client; a client with several interest figures gives one
             // row per figure and the last one written decides.
             return QStringLiteral(
                        " SELECT CODE party_cd,(GROSS-TOT_EXP) PREV_PL FROM ( "
                        " SELECT CODE,SUM(DIFF) "
                        "GROSS,(SUM(NVL(BROK,0)+NVL(EXCHRG,0)+NVL(OTHCHRG,0) "
                        " +NVL(STAMP,0)))+NVL(ABS(INTEREST),0) TOT_EXP "
                        " FROM %1 WHERE CODE<>'ZNWP' GROUP BY CODE,NVL(ABS(INTEREST),0) )")
                 .arg(w);
         },
         {QStringLiteral("PL")},
         {QStringLiteral("columns DIFF, BROK, EXCHRG, OTHCHRG, STAMP, INTEREST, the P/L")}});
}

// Only nonzero limits are read; every other client keeps the 0 the reset wrote.
bool UpdateIntLimit(Database& db, Interaction& ui, const ShowRecords& records,
                    const QString& link) {
    return runPull(
        db, ui, records, link,
        {QStringLiteral("Interest limit"),
         QStringLiteral("update sysadm.clientsumm_pd set int_limit=0  "),
         RecordLayout::WithTail(QStringLiteral("CHRG"), QChar(),
                                {client(0, "PCODE"), BackOfficeFigureField(1, "FIXLIMIT")}),
         [](const QString& w) {
             return QStringLiteral(
                        "select pcode,NVL(FIXlimit,0) INT_LIMIT from %1 where "
                        "nvl(FIXlimit,0)<>0 ")
                 .arg(w);
         },
         {QStringLiteral("INT_LIMIT")},
         {QStringLiteral("column FIXLIMIT, the limit")}});
}

// Only FX rows count, and ZNWP is skipped. The inner query already gives one row per code, so the
// outer sum equals it.
bool UpdateFutMTM(Database& db, Interaction& ui, const ShowRecords& records, const QString& link) {
    return runPull(db, ui, records, link,
                   {QStringLiteral("Previous day futures MTM"),
                    QStringLiteral("update sysadm.clientsumm_pd set FUT_MTM=0 "),
                    RecordLayout::WithTail(QStringLiteral("COMBNETRPT"), QChar(),
                                           {client(0, "CODE"), BackOfficeKeyField(1, "OPTYPE"),
                                            BackOfficeFigureField(2, "DIFF")}),
                    [](const QString& w) {
                        return QStringLiteral(
                                   " SELECT CODE,SUM(FUT_MTM) FUT_MTM FROM ( "
                                   " SELECT CODE,SUM(DECODE(OPTYPE,'FX',NVL(DIFF,0),0)) FUT_MTM "
                                   "FROM %1 WHERE OPTYPE IN ('FX') and code<>'ZNWP' "
                                   " GROUP BY CODE) GROUP BY CODE ")
                            .arg(w);
                    },
                    {QStringLiteral("FUT_MTM")},
                    {QStringLiteral("column DIFF, the futures' sum")}});
}

// OPTION_USAGE is the negated sum of VALUE over rows whose OPTYPE is not FX. For example, 300 and
// -100 give -200. Rows with a NULL OPTYPE fail NOT IN and are left out.
bool UpdateOptionUsage(Database& db, Interaction& ui, const ShowRecords& records,
                       const QString& link) {
    return runPull(db, ui, records, link,
                   {QStringLiteral("Previous day option usage"),
                    QStringLiteral("update sysadm.clientsumm_pd set option_usage=0 "),
                    RecordLayout::WithTail(QStringLiteral("SYSTEM.COMBNETRPT"), QChar(),
                                           {client(0, "CODE"), BackOfficeFigureField(1, "VALUE"),
                                            BackOfficeKeyField(2, "OPTYPE")}),
                    [](const QString& w) {
                        return QStringLiteral(
                                   " SELECT CODE,0-SUM(VALUE) OPTION_USAGE FROM %1 WHERE OPTYPE "
                                   "NOT IN ('FX') and CODE<>'ZNWP' GROUP BY CODE ")
                            .arg(w);
                    },
                    {QStringLiteral("OPTION_USAGE")},
                    {QStringLiteral("column VALUE, the options' sum")}});
}

// Looks in dba_tables for SYSADM's CLIENTSUMM_PD. When it is missing, creates it with CODE and
// eight NUMBER(14,2) columns.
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
