#include "trade_file_staging.h"

#include <QFile>

#include "bulk_loader.h"
#include "database.h"
#include "db_helpers.h"
#include "field_reader.h"
#include "input_file.h"
#include "interaction.h"
#include "oracle_values.h"
#include "text_lines.h"

namespace tv {

TradeFileError::TradeFileError(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message) {}

TradeFileReader::TradeFileReader(const QString& path)
    : path_(path), file_(std::make_unique<InputFile>(path)) {
    if (const QString problem = OpenInputFile(*file_); !problem.isEmpty())
        throw TradeFileError(QStringLiteral("%1 %2.").arg(path, problem));
    lines_ = std::make_unique<TextLineReader>(*file_);
}

TradeFileReader::~TradeFileReader() = default;

bool TradeFileReader::next() {
    try {
        while (lines_->next()) {
            const QString& text = lines_->line();
            if (text.trimmed().isEmpty()) continue;  // a blank line holds no trade
            line_ = {static_cast<int>(lines_->lineNumber()), text, text.split(',')};
            return true;
        }
    } catch (const TextLineError& e) {
        throw TradeFileError(QStringLiteral("%1, line %2: %3; nothing of the file was imported.")
                                 .arg(path_)
                                 .arg(e.lineNumber())
                                 .arg(e.reason()));
    }
    line_ = {};
    return false;
}

std::unique_ptr<TradeFileReader> OpenTradeLines(const QString& path) {
    auto reader = std::make_unique<TradeFileReader>(path);
    if (!reader->next())
        throw TradeFileError(QStringLiteral("%1: the file holds no trade.").arg(path));
    return reader;
}

Record ReadTradeRecord(const RecordLayout& layout, const QString& path,
                      const TradeFileLine& line) {
    try {
        return Record(layout, FieldLine(path, line.number, line.fields));
    } catch (const FieldError& e) {
        throw TradeFileError(e.message() + QStringLiteral("; nothing of the file was imported."));
    }
}

QDate TradeDateOf(const QString& text) {
    const auto d = parseDdMmYyyy(text.trimmed());
    if (!d)
        throw TradeFileError(
            QStringLiteral("Trade Date \"%1\" is not a date (dd-mm-yyyy).").arg(text));
    return *d;
}

std::unique_ptr<TradeFileReader> OpenTradeFile(Interaction& ui, const OnlineImportInputs& in,
                                               OnlineImportState& state,
                                               const ImportProgress& progress,
                                               const LayoutField& dateField,
                                               const QString& otherDayMessage, QDate& tradeDate) {
    if (in.filePath.isEmpty()) {
        ui.message(QStringLiteral("Specify the file to import."), QStringLiteral("Information"),
                   Icon::Information);
        return nullptr;
    }
    progress.setImported(0);
    progress.setRejected(0);
    state.dateConfirmed = false;
    auto lines = OpenTradeLines(in.filePath);
    tradeDate = TradeDateOf(in.tradeDate);
    // Only the first line's date is compared with the window's trade date.
    const TradeFileLine& firstLine = lines->line();
    state.lineFields = firstLine.fields;
    // The first line's date alone, read as the file's layout reads it.
    const RecordLayout dateOnly =
        RecordLayout::WithTail(QStringLiteral("trade date"), ',', {dateField});
    if (ReadTradeRecord(dateOnly, in.filePath, firstLine).date(dateField.name) != tradeDate) {
        ui.message(QStringLiteral("%1: %2").arg(otherDayMessage, in.filePath),
                   QStringLiteral("Message"), Icon::Information);
        return nullptr;
    }
    return lines;
}

QString StagingTableName(const QString& prefix, const QDate& tradeDate) {
    return prefix + tradeDate.toString(QStringLiteral("ddMMyyyy"));
}

namespace {

QString qualified(const QString& name) {
    return checkedIdentifier(QStringLiteral("SYSADM.") + name);
}

// The run's trades: one table of the connection's own, as one run imports at a time.
const QString kRunTable = QStringLiteral("temp.TV_STAGED_TRADES");
// Its cache while the run lasts, in KiB as SQLite counts a negative size.
constexpr int kRunCacheSize = -2048;

// Finds a trade by the staging tables' key; an empty trade time is NULL, and must still find
// its twin.
QString keyProbe(const QString& table) {
    return QStringLiteral("select 1 from %1 where tradeno=? and orderno=? and trade_time is ? and "
                          "trn_qty=?")
        .arg(table);
}

}  // namespace

void EnsureStagingTable(Database& db, const QString& name, const QString& source) {
    if (db.hasRow(QStringLiteral("select table_name from dba_tables where table_name=? and "
                                 "owner='SYSADM'"),
                  {name}))
        return;
    db.exec(QStringLiteral("create table %1 as select * from %2 where rownum<1")
                .arg(qualified(name), qualified(source)));
    db.exec(QStringLiteral("create index %1_idx on %1(tradeno,orderno,trade_time,trn_qty)")
                .arg(qualified(name)));
}

void EnsureFlagIndex(Database& db, const QString& name) {
    if (db.hasRow(QStringLiteral("select index_name from dba_ind_columns where table_name=? "
                                 "and column_name='IMP_FLAG'"),
                  {name}))
        return;
    db.exec(QStringLiteral("create index %1_idx1 on %1(imp_flag)").arg(qualified(name)));
}

QSet<QString> ListedTerminals(Database& db, const QString& sql) {
    QSet<QString> codes;
    Rows q = db.query(sql);
    while (q.next())
        if (!q.value(0).isNull()) codes.insert(q.value(0).toString());
    return codes;
}

StagingRun::StagingRun(Database& db, const QString& dayTable, const QString& source)
    : db_(db), dayTable_(dayTable), source_(source), runProbe_(keyProbe(kRunTable)) {
    if (db.hasRow(QStringLiteral("select table_name from dba_tables where table_name=? and "
                                 "owner='SYSADM'"),
                  {dayTable}))
        dayProbe_ = keyProbe(qualified(dayTable));
    // Typed as the trade table's columns, so that a trade compares and is stored here as it is
    // in the day's table.
    QStringList columns;
    for (const ColumnInfo& c : db.columns(QStringLiteral("SYSADM"), checkedIdentifier(source)))
        columns << c.name + QLatin1Char(' ') + c.declaredType;
    // Each trade added commits by itself (no lock is held on the schemas meanwhile), and SQLite
    // walks the whole temporary cache at every commit: the run keeps that cache small.
    tempCacheSize_ = db.scalar(QStringLiteral("PRAGMA temp.cache_size")).toLongLong();
    db.exec(QStringLiteral("PRAGMA temp.cache_size = %1").arg(kRunCacheSize));
    db.exec(QStringLiteral("drop table if exists %1").arg(kRunTable));
    db.exec(QStringLiteral("create table %1 (%2)").arg(kRunTable, columns.join(QStringLiteral(", "))));
    db.exec(QStringLiteral("create index %1_idx on %2(tradeno,orderno,trade_time,trn_qty)")
                .arg(kRunTable, kRunTable.section(QLatin1Char('.'), 1)));
}

StagingRun::~StagingRun() {
    try {
        db_.exec(QStringLiteral("drop table if exists %1").arg(kRunTable));
        db_.exec(QStringLiteral("PRAGMA temp.cache_size = %1").arg(tempCacheSize_));
    } catch (const DbError&) {
        // The table is the connection's own: it goes with the connection.
    }
}

bool StagingRun::holds(qint64 tradeNo, qint64 orderNo, const QString& tradeTime,
                       qint64 quantity) {
    const QVariantList key{tradeNo, orderNo, tradeTime, quantity};
    return db_.hasRow(runProbe_, key) || (!dayProbe_.isEmpty() && db_.hasRow(dayProbe_, key));
}

void StagingRun::add(const StagedTrade& trade) {
    // The statement is built again only when a trade names other columns than the one before.
    if (trade.columns != columns_) {
        columns_ = trade.columns;
        for (const QString& c : columns_)
            if (!stored_.contains(c)) stored_ << c;
        QStringList marks;
        for (qsizetype i = 0; i < columns_.size(); ++i) marks << QStringLiteral("?");
        insert_ = QStringLiteral("insert into %1(%2) values(%3)")
                      .arg(kRunTable, columns_.join(','), marks.join(','));
    }
    db_.exec(insert_, trade.values);
}

void StagingRun::store() {
    EnsureStagingTable(db_, dayTable_, source_);
    if (!stored_.isEmpty())
        db_.exec(QStringLiteral("insert into %1(%2) select %2 from %3 order by rowid")
                     .arg(qualified(dayTable_), stored_.join(','), kRunTable));
    EnsureFlagIndex(db_, dayTable_);
}

void TransferStaged(Database& db, const QString& name, const QString& target,
                    const QStringList& columns, const QString& exchangeCode,
                    const ImportProgress& progress) {
    // Each copied row takes the next value of SYSDBSEQUENCE: the waiting rows in the order of
    // the table, first as they are, then mirrored. The values are taken in one step and the rows
    // numbered by their place, not by a NEXTVAL per row, whose cost grows with the rows the
    // transaction has written before it.
    const qint64 waiting =
        db.scalar(QStringLiteral("select count(*) from %1 where imp_flag is null")
                      .arg(qualified(name)))
            .toLongLong();
    const SequenceBlock serials =
        ReserveSequence(db, QStringLiteral("SYSDBSEQUENCE"), 2 * waiting);
    auto copy = [&](bool mirrored) {
        QStringList out;
        QVariantList binds;
        for (const QString& c : columns) {
            if (c == QLatin1String("trn_slno")) {
                out << QStringLiteral("?+tv_row*?");
                binds << serials.first + ((mirrored ? waiting : 0) - 1) * serials.step
                      << serials.step;
            } else if (mirrored && c == QLatin1String("trn_qty")) {
                out << QStringLiteral("0-trn_qty");
            } else if (mirrored && c == QLatin1String("clientcode")) {
                out << QStringLiteral("?");
                binds << exchangeCode;
            } else {
                out << c;
            }
        }
        // The row's place among the waiting rows numbers it (tv_row, from 1).
        db.exec(QStringLiteral("insert into %1(%2) select %3 from (select s.*,row_number() over "
                               "(order by s.rowid) as tv_row from %4 s where s.imp_flag is null)")
                    .arg(qualified(target), columns.join(','), out.join(','), qualified(name)),
                binds);
    };
    progress.setStatus(QStringLiteral("Transferring to Main"));
    copy(false);
    progress.pause();
    progress.setStatus(QStringLiteral("Importing Exchange Trades"));
    copy(true);
    db.exec(
        QStringLiteral("update %1 set imp_flag='Y' where imp_flag is null").arg(qualified(name)));
}

}  // namespace tv
