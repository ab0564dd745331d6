#include "trade_import_steps.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include "field_reader.h"
#include "import_error.h"
#include "input_file.h"
#include "interaction.h"
#include "oracle_values.h"
#include "session.h"
#include "text_lines.h"
#include "trade_fixup.h"
#include "trade_table.h"

namespace tv {

namespace {

// True when a quoted field up to field `field` (from 0) holds a comma.
bool hasQuotedCommaBefore(const QString& line, int field) {
    bool quoted = false;
    int current = 0;
    for (const QChar c : line) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (c == QLatin1Char(',')) {
            if (quoted) return true;
            if (++current > field) return false;
        }
    }
    return false;
}

}  // namespace

TradeLineError::TradeLineError(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message) {}

std::optional<QString> FirstLineOf(InputFile& file) {
    if (!file.seek(0))
        throw ImportError(QStringLiteral("%1 cannot be read: %2.")
                              .arg(file.fileName(), file.errorString()));
    std::optional<QString> first;
    {
        TextLineReader lines(file);
        if (lines.next() && !lines.line().isEmpty()) first = lines.line();
    }
    if (!file.seek(0))
        throw ImportError(QStringLiteral("%1 cannot be read: %2.")
                              .arg(file.fileName(), file.errorString()));
    return first;
}

std::optional<QDate> FileDateOf(const RecordLayout& layout, const QString& field,
                                const QString& line, bool quotedFile) {
    LayoutField date = layout.field(field);
    if (quotedFile && hasQuotedCommaBefore(line, date.position)) return std::nullopt;
    // Only the date counts here: the rest of the line, its time included, is read with the line.
    date.withTime = false;
    try {
        const QVariant value = ReadFieldAlone(layout, date, SplitRecord(layout, QString(), 0, line));
        if (value.isNull()) return std::nullopt;
        return value.toDate();
    } catch (const FieldError&) {
        return std::nullopt;
    }
}

bool TradeFilePresent(const FeedContext& fc, InputFile& file) {
    const QString path = file.fileName();
    // One look at the name: what was opened is what is said, and what is read afterwards.
    bool missing = true;
    const QString problem = path.isEmpty() ? QString() : OpenInputFile(file, &missing);
    if (!path.isEmpty() && problem.isEmpty()) return true;
    if (!missing) throw ImportError(QStringLiteral("%1 %2.").arg(path, problem));
    // A directory, FIFO or device named as the file is missing too; the message says what it is.
    // Whatever stands there (nothing, a dangling link, a directory) is named with the path.
    QString text = QStringLiteral("Trade File is Missing or Invalid");
    if (!path.isEmpty()) text += QStringLiteral(": %1 %2").arg(path, problem);
    fc.ui.message(text, QStringLiteral("Information"), Icon::Information);
    return false;
}

bool FileOfWorkingDate(const FeedContext& fc, const QString& path,
                       const std::optional<QDate>& fileDate) {
    const QString& wd = fc.session.WorkingDate;
    // The working date is read as the imports always have, with a two-digit year mask that also
    // takes the four-digit year.
    const auto workingDate = parseDateMask(wd, QStringLiteral("dd-mm-yy"));
    if (!workingDate) throw DbError(QStringLiteral("Invalid working date: %1").arg(wd));
    if (fileDate && *fileDate == workingDate->date()) return true;
    fc.ui.message(QStringLiteral("File Doesn't belong to given date: %1").arg(path),
                  QStringLiteral("Message"), Icon::Information);
    return false;
}

LoaderJob TradeFileJob(const QString& controlFile, const QString& logFile, const QString& table,
                       const QString& dataFile, const QList<LoaderField>& fields,
                       const RecordLayout& layout) {
    LoaderJob job;
    job.controlFile = controlFile;
    job.logFile = logFile;
    job.table = table;
    job.dataFile = dataFile;
    job.rows = 100;
    job.fields = fields;
    job.layout = &layout;
    return job;
}

LayoutField KeyOrBlank(int position, const QString& name, int width, LayoutBlank blank) {
    LayoutField f = KeyField(position, name, width);
    f.blank = blank;
    return f;
}

LayoutField SideField(int position, const QString& name, const QStringList& set) {
    return OneOfField(position, name, set);
}

bool IsBuy(const Record& record, const QString& name) {
    const LayoutField& f = record.layout().field(name);
    return record.text(name).compare(f.set.value(0), Qt::CaseInsensitive) == 0;
}

QVariant ReadFieldAlone(const RecordLayout& layout, const LayoutField& field,
                        const FieldLine& line) {
    const RecordLayout alone = RecordLayout::WithTail(layout.name(), layout.separator(), {field});
    return Record(alone, line).value(field.name);
}

RecordLayout OneSideTradeLayout(const QString& name, const QString& table,
                                const QList<LoaderField>& columns, const OneSideTradePlaces& at) {
    const QStringList ddMonYyyy{QStringLiteral("DD MON YYYY")};
    // The forms the exchanges write an expiry in: NSE "25 JAN 2024", MCX "25JAN2024", and
    // "25-JAN-24"; each read whole by its mask. Staged in the first form, which the copy reads.
    const QStringList expiry{QStringLiteral("DD MON YYYY"), QStringLiteral("DDMONYYYY"),
                             QStringLiteral("DD-MON-YYYY"), QStringLiteral("DD-MON-YY")};
    const auto in = [&](const LayoutField& f) {
        return Into(f, {table, columns.at(f.position).column});
    };
    return RecordLayout::WithTail(
        name, QLatin1Char(','),
        {
            in(WholeField(at.tradeNo, QStringLiteral("TRADENO"))),
            in(KeyOrBlank(at.status, QStringLiteral("TRADESTATUS"))),
            in(KeyField(at.instrument, QStringLiteral("INSTRUMENT_TYPE"))),
            in(KeyField(at.symbol, QStringLiteral("SYMBOL"))),
            in(DateField(at.expiry, QStringLiteral("EXPIRYDATE"), expiry)),
            in(NumberField(at.strike, QStringLiteral("STRIKE"), 0, 0, LayoutSign::NotNegative,
                           LayoutBlank::Null)),
            in(KeyOrBlank(at.optionType, QStringLiteral("OPTIONTYPE"))),
            in(KeyOrBlank(at.userId, QStringLiteral("USERID"))),
            in(SideField(at.side, QStringLiteral("BUYSELLIND"),
                         {QStringLiteral("1"), QStringLiteral("2")})),
            in(WholeField(at.lots, QStringLiteral("TRN_QTY"), kWholeDigits, LayoutSign::Positive)),
            in(NumberField(at.price, QStringLiteral("TRADEPRICE"), 0, 0, LayoutSign::NotNegative)),
            in(KeyOrBlank(at.client, QStringLiteral("ORGCLIENTID"))),
            in(KeyOrBlank(at.member, QStringLiteral("TMID"))),
            // Staged as text, from which the copy takes the date and the time (StagedDatePart).
            in(DateTimeField(at.tradeDate, QStringLiteral("TRADEDATE"), 11, ddMonYyyy,
                             {QStringLiteral("COTRNMAST"), QStringLiteral("TRADE_TIME")})),
            in(WholeField(at.orderNo, QStringLiteral("ORDERNO"), kWholeDigits, LayoutSign::Any,
                          LayoutBlank::Null)),
            Optional(in(WholeField(at.ctclId, QStringLiteral("CTCLID"), kWholeDigits,
                                   LayoutSign::Any, LayoutBlank::Null))),
        });
}

bool LoadTradeFile(const FeedContext& fc, const LoaderJob& job) {
    fc.show(QStringLiteral("Loading from File.."));
    // The staging table holds the day's whole file from the last run: emptied row by row, the
    // windows answer meanwhile and an exit ends it with the rows kept.
    fc.db.runAnswering(
        [&] {
            fc.db.exec(
                QStringLiteral("truncate table SYSADM.%1").arg(checkedIdentifier(job.table)));
        },
        fc.yield);
    WriteControlFile(job, fc.workFolder);
    const LoaderResult result = RunLoader(fc.db, job, fc.workFolder, fc.yield);
    if (result.success) {
        // The trades stand; only the log the operator may look for is missing.
        if (!result.logError.isEmpty()) fc.ui.message(result.logError, {}, Icon::Exclamation);
        return true;
    }
    // The loader's own reason follows, so that the operator need not look for its log.
    fc.ui.message(QStringLiteral("import Aborted\n") + LoaderFailureText(job, result), {},
                  Icon::None, Buttons::Ok);
    return false;
}

std::optional<QString> StageTradeFile(const FeedContext& fc, const QString& file,
                                      const LoaderJob& job, const QString& dateField,
                                      const QString& dayPrefix) {
    InputFile data(file);
    if (!TradeFilePresent(fc, data)) return std::nullopt;
    const std::optional<QString> first = FirstLineOf(data);
    // The loader honours quotes; the date check, as ever, splits at every comma.
    if (!FileOfWorkingDate(fc, file,
                           first ? FileDateOf(*job.layout, dateField, *first, true) : std::nullopt))
        return std::nullopt;
    LoaderJob load = job;
    load.data = &data;
    if (!LoadTradeFile(fc, load)) return std::nullopt;
    const QString table = DayTradeTableName(dayPrefix, fc.session.WorkingDate);
    PrepareDayTradeTable(fc.db, table, DayTableImport::Loader);
    return table;
}

namespace {

// `sql` without the blanks around it, as the layout trims a field (QString::trimmed: a tab, a
// no-break space, any Unicode space), not SQL's TRIM, which takes spaces only.
QString trimmedAsTheLayout(const QString& sql) {
    static const QString blanks = [] {
        QString set;
        for (char32_t c = 0; c <= 0xffff; ++c)
            if (QChar::isSpace(c)) set += QChar(c);
        return QLatin1Char('\'') + set + QLatin1Char('\'');
    }();
    return QStringLiteral("ltrim(rtrim(%1,%2),%2)").arg(sql, blanks);
}

}  // namespace

QString StagedDatePart(const QString& column, int chars) {
    return trimmedAsTheLayout(QStringLiteral("substr(%1,1,%2)")
                                  .arg(trimmedAsTheLayout(checkedIdentifier(column)))
                                  .arg(chars));
}

QString StagedTimePart(const QString& column, int chars) {
    return QStringLiteral("nullif(%1,'')")
        .arg(trimmedAsTheLayout(QStringLiteral("substr(%1,length(%2)+1)")
                                    .arg(trimmedAsTheLayout(checkedIdentifier(column)),
                                         StagedDatePart(column, chars))));
}

BranchFilters ProbeBranchFilters(Database& db, const QString& exchange) {
    const QString sql =
        QStringLiteral("select distinct branchcode from SYSADM.COBRANCHFILE where recordtype=? ");
    if (exchange.isEmpty())
        return {db.hasRow(sql, {QStringLiteral("A")}), db.hasRow(sql, {QStringLiteral("V")})};
    const QString ofExchange = sql + QStringLiteral(" AND EXCHANGE=? ");
    return {db.hasRow(ofExchange, {QStringLiteral("A"), exchange}),
            db.hasRow(ofExchange, {QStringLiteral("V"), exchange})};
}

Statement LoaderUserFilter(const QString& column, const QString& exchange) {
    return {QStringLiteral(" and trim(%1) IN(select distinct ltrim(branchcode,'0') from "
                           "SYSADM.COBRANCHFILE  where nvl(recordtype,'A')='A' AND EXCHANGE=? )")
                .arg(checkedIdentifier(column)),
            {exchange}};
}

Statement LoaderClientFilter(const QString& column, const QString& exchange) {
    return {QStringLiteral(" and trim(%1) IN(select distinct branchcode from SYSADM.COBRANCHFILE "
                           " where recordtype='V' AND EXCHANGE=?)")
                .arg(checkedIdentifier(column)),
            {exchange}};
}

Statement RemoveImportedStatement(const QString& stagingTable, const QString& orderNo,
                                  const QString& lots, const QString& exchange) {
    // Lots are compared with lots, so the contract's lot size plays no part and a trade whose
    // contract is missing from the master is recognised too. The join runs from the exchange's
    // trade-table rows to the staged records of the same trade and order number, one index search
    // each (the indexes Data Tuning makes, or SQLite's automatic one), rather than sorting every
    // triple of the trade table into a list first. The sub-query gives the staged record's
    // expressions names of their own; SQLite folds it into the join, so the index still serves.
    const QString staged = checkedIdentifier(stagingTable);
    return {QStringLiteral(" delete from SYSADM.%1 where rowid in (select s.staged_row from "
                           "SYSADM.COTRNMAST c, (select rowid as staged_row, tradeno as "
                           "staged_tradeno, %2 as staged_orderno, %3 as staged_lots from "
                           "SYSADM.%1) s WHERE c.EXCHANGE=? and s.staged_tradeno=c.tradeno and "
                           "s.staged_orderno=c.orderno and s.staged_lots=c.unit)"
                           " or tradestatus='16'")
                .arg(staged, orderNo, lots),
            {exchange}};
}

Statement SingleSideInsert(const QString& exchange, const QString& stagingTable,
                           const QString& strikeColumn, const QString& optionColumn,
                           const BranchFilters& filters) {
    Statement insert{
        QStringLiteral(
            "insert into %5(exchange,tradeno,trade_date,instrument_type,symbol,"
            "expirydate, strikeprice,optiontype,tradeprice,trade_time,trn_qty,branchid,userid,"
            "orderno,orgclientid, clientcode,securityname,booktype,booktypename,mkt_type,"
            "openclosflag,netprice, trn_slno,imp_flag,tradestatus,BROKFLAG,TMID,buysellind,"
            "trn_brok,unit,ctclid)"
            " select ?,tradeno,to_date(%6,'dd Mon yyyy'),"
            " nullif(trim(instrument_type),''),nullif(trim(symbol),''),"
            " to_date(expirydate,'dd MON yyyy'),nvl(%2,0),nvl(%3,'FX'),tradeprice,"
            " %7,%4,null,trim(userid),orderno,"
            " nullif(trim(orgclientid),''),null,"
            // The contract name: instrument, symbol and the expiry as read, DDMONYYYY, as the
            // contract master names it whatever way the file writes the date ("25-JAN-30").
            " nullif(nvl(trim(instrument_type),'')||nvl(trim(symbol),'')||"
            "nvl(to_char(to_date(expirydate,'dd MON yyyy'),'DDMONYYYY'),''),''),"
            " 'RL','RL','01','OPEN',tradeprice,null,null,tradestatus,null,nullif(trim(tmid),''),"
            " nullif(trim(buysellind),''),0,%4,ctclid"
            " from SYSADM.%1 where nullif(trim(userid),'') is not null ")
            .arg(checkedIdentifier(stagingTable), checkedIdentifier(strikeColumn),
                 checkedIdentifier(optionColumn), kStagedSignedLots, kNewTradesTable,
                 StagedDatePart(QStringLiteral("tradedate"), 11),
                 StagedTimePart(QStringLiteral("tradedate"), 11)),
        {exchange}};
    auto add = [&insert](const Statement& filter) {
        insert.sql += filter.sql;
        insert.binds += filter.binds;
    };
    if (filters.users) add(LoaderUserFilter(QStringLiteral("userid"), exchange));
    if (filters.clients) add(LoaderClientFilter(QStringLiteral("orgclientid"), exchange));
    return insert;
}

void OpenDayContracts(const FeedContext& fc, const QString& exchange, const QString& dayTable) {
    OpenCont(fc.db, exchange, dayTable, QString());
    OpenCont(fc.db, exchange, QStringLiteral("COTRNMAST"), fc.session.WorkingDate);
}

namespace {

// The copy's table of new trades, made afresh with the trade table's layout, dropped when done.
class NewTradesTable {
  public:
    explicit NewTradesTable(Database& db) : db_(db) {
        drop();
        db_.exec(QStringLiteral("create table %1 as select * from SYSADM.COTRNMAST where rownum<1")
                     .arg(kNewTradesTable));
    }
    ~NewTradesTable() {
        try {
            // Emptied row by row first: a drop frees the table of a busy day in one step, inside
            // which the windows cannot answer; a delete lets them answer as it goes.
            db_.exec(QStringLiteral("delete from %1 where 1=1").arg(kNewTradesTable));
            drop();
        } catch (const DbError&) {
            // The connection's own table goes with the connection at the latest.
        }
    }
    NewTradesTable(const NewTradesTable&) = delete;
    NewTradesTable& operator=(const NewTradesTable&) = delete;

  private:
    void drop() { db_.exec(QStringLiteral("drop table if exists %1").arg(kNewTradesTable)); }
    Database& db_;
};

void copyStagedTrades(const FeedContext& fc, const StagedCopy& copy) {
    Database& db = fc.db;
    fc.show(QStringLiteral("Checking Duplicated Trades"));
    {
        // Only the staging table changes, and every run fills it afresh.
        Transaction tx(db);
        for (const Statement& s : copy.removeImported) db.exec(s);
        tx.commit();
    }
    // Between the steps, where no transaction is open, the windows answer and an exit ends the
    // copy with the trade table as it was.
    fc.pause();

    // The new trades are made and fixed up in tables of this connection's own, which no other
    // program waits for; the trade table is written at the end, in one short transaction. A run
    // that fails half-way leaves the trade table as it was, so the next run copies the same trades
    // once.
    fc.show(QStringLiteral("Updating Trades"));
    const NewTradesTable newTrades(db);
    for (const Statement& s : copy.inserts) {
        db.exec(s);
        fc.pause();
    }
    if (copy.purgeStatus17And19)
        db.exec(QStringLiteral(" delete from %1 where tradestatus IN ('19','17')")
                    .arg(kNewTradesTable));

    // The fix-up takes each trade's lot and multiplier from the master: the contracts of the
    // trades just loaded are opened, not only those of the (empty) day table. They are the
    // master's whether or not the copy goes through.
    if (copy.openContracts) {
        Transaction tx(db);
        OpenDayContracts(fc, copy.exchange, copy.dayTable);
        OpenCont(db, copy.exchange, kNewTradesTable, fc.session.WorkingDate);
        tx.commit();
        fc.pause();
    }
    fc.show(QStringLiteral("Updating Clientcode"));
    PrepareFixUp(db, fc.session, copy.exchange, kNewTradesTable, copy.bseFixUp, fc.status);
    fc.pause();

    Transaction tx(db);
    EnsureImpFlagIndex(db, copy.dayTable, DayTableImport::Loader);
    // The fix-up's changes first: the rows they name are the ones that stand now.
    ApplyFixUp(db, copy.dayTable);
    if (copy.purgeStatus17And19)
        db.exec(QStringLiteral(" delete from sysadm.cotrnmast where tradestatus IN ('19','17')"));
    db.exec(QStringLiteral("insert into SYSADM.COTRNMAST select * from %1").arg(kNewTradesTable));
    tx.commit();
}

}  // namespace

void CopyStagedTrades(const FeedContext& fc, const StagedCopy& copy) {
    // On a busy day single statements of the copy run for seconds: the windows answer from inside
    // them, and an exit interrupts the one under way, its transaction rolled back.
    fc.db.runAnswering([&] { copyStagedTrades(fc, copy); }, fc.yield);
    fc.show(QStringLiteral("Opening New Contracts"));
    WarnMissingContracts(fc, copy.exchange, copy.file);
}

QStringList ContractsWithoutQuantity(Database& db, const QString& exchange,
                                     const QString& workingDate) {
    Rows q = db.query(
        QStringLiteral("select distinct securityname from SYSADM.COTRNMAST where exchange=? and "
                       "trade_date=to_date(?,'dd-mm-yyyy') and nvl(tradestatus,' ') not in "
                       "('13','CF') and (trn_qty is null or (trn_qty=0 and unit<>0)) "
                       "order by securityname"),
        {exchange, workingDate});
    QStringList out;
    while (q.next())
        out << (q.value(0).isNull() ? QStringLiteral("(no name)") : q.value(0).toString());
    return out;
}

void WarnMissingContracts(const FeedContext& fc, const QString& exchange, const QString& file) {
    const QStringList missing = ContractsWithoutQuantity(fc.db, exchange, fc.session.WorkingDate);
    if (missing.isEmpty()) return;
    constexpr int kNamed = 10;
    QString names = QStringList(missing.mid(0, kNamed)).join(QStringLiteral(", "));
    if (missing.size() > kNamed)
        names += QStringLiteral(" and %1 more").arg(missing.size() - kNamed);
    fc.ui.message(QStringLiteral("Some Contracts are Missing: %1 (trade file %2). Their trades are "
                                 "stored without a quantity and left out of every figure until "
                                 "the contract master holds them with a lot size. Import Contract "
                                 "Master.")
                      .arg(names, file),
                  QStringLiteral("Message"), Icon::Information);
}

}  // namespace tv
