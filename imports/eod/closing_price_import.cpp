#include "closing_price_import.h"

#include <QSet>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

#include "contract_name.h"
#include "database.h"
#include "db_helpers.h"
#include "eod_line_file.h"
#include "field_reader.h"
#include "input_file.h"
#include "interaction.h"
#include "oracle_values.h"
#include "ps03_position_file.h"
#include "session.h"
#include "trade_import_steps.h"

namespace tv {

namespace {

const QString kValidate = QStringLiteral("Validate");
const QString kMessage = QStringLiteral("Message");
const QString kNse = QStringLiteral("NSE");
const QString kFx = QStringLiteral("FX");

const QString kInsertPrice = QStringLiteral(
    "INSERT INTO SYSADM.CODAILYPRICE (WDATE,CONTNAME,CLOSPRICE,EXPIRYDATE,OPTIONTYPE,EXCHANGE,"
    "STRIKEPRICE) VALUES (?,?,?,?,?,?,?)");
const QStringList kPriceColumns = {"WDATE",      "CONTNAME", "CLOSPRICE",  "EXPIRYDATE",
                                   "OPTIONTYPE", "EXCHANGE", "STRIKEPRICE"};

// The symbol is the name without its 6-character type and 9-character expiry; a name too short
// to hold both has none (NULL), as the database's SUBSTR gives for a length of 0 or less.
const QString kSymbolCloseSelect = QStringLiteral(
    "INSERT INTO SYSADM.COSYMBOLCLOSPRICE (WDATE,SYMBOL,CLOSPRICE,EXCHANGE) SELECT WDATE,"
    "CASE WHEN LENGTH(CONTNAME)>15 THEN SUBSTR(CONTNAME,7,LENGTH(CONTNAME)-15) END,CLOSPRICE,"
    "EXCHANGE FROM SYSADM.CODAILYPRICE ");

// Sets the flag the refresh cycle waits on for a scope.
class ImportRunningScope {
  public:
    explicit ImportRunningScope(Session& s) : s_(s), was_(s.ImportRunning) {
        s_.ImportRunning = true;
    }
    ~ImportRunningScope() { s_.ImportRunning = was_; }
    ImportRunningScope(const ImportRunningScope&) = delete;
    ImportRunningScope& operator=(const ImportRunningScope&) = delete;

  private:
    Session& s_;
    bool was_;
};

struct PriceRow {
    QDate wdate;
    QString contname;
    double closprice = 0;
    QDate expiry;
    QString optionType;
    QVariant strike;  // NULL when the file gives none
};

class ClosingPriceRun {
  public:
    ClosingPriceRun(Database& db, Interaction& ui, Session& session, ClosingImport which,
                    const ClosingImportJob& job)
        : db_(db), ui_(ui), session_(session), which_(which), job_(job) {}

    ClosingImportResult run();

  private:
    QString exchange() const {
        switch (which_) {
            case ClosingImport::MCXImport:
                return QStringLiteral("MCX");
            case ClosingImport::BSEImport:
                return QStringLiteral("BSE");
            default:
                return kNse;
        }
    }
    QString tradeDate() const { return isoDateText(tradeDate_); }

    bool fileMissing();
    bool deleteOnlyRun();
    bool checkFirstLine();
    bool reimportAgreed();
    void replaceOldRows();
    void rows();
    void row();
    std::optional<PriceRow> mcxRow();
    PriceRow bseRow();
    PriceRow closingRateRow();
    std::optional<PriceRow> positionRow();
    void symbolCloseRows();
    void completed();
    void deletePrices();
    void deleteSymbolClose();
    Record record() const;
    void show(int count) {
        count_ = count;
        if (job_.showCount) job_.showCount(count);
    }

    Database& db_;
    Interaction& ui_;
    Session& session_;
    ClosingImport which_;
    const ClosingImportJob& job_;
    QDate tradeDate_;
    std::unique_ptr<EodLineFile> file_;
    int count_ = 0;
    int written_ = 0;  // rows written by this run
    bool replace_ = false;
    // Contract, strike and option type already priced in this run (position file).
    QSet<QString> priced_;
    std::optional<ColumnLimits> priceWidths_;  // read at the first price written
};

ClosingImportResult ClosingPriceRun::run() {
    using R = ClosingImportResult;
    count_ = job_.countFrom;
    if (fileMissing()) return R::Stopped;
    const auto date = parseDdMmYyyy(job_.tradeDate.trimmed());
    if (!date) {
        ui_.message(QStringLiteral("Invalid Date"));
        return R::Stopped;
    }
    tradeDate_ = *date;
    try {
        if (deleteOnlyRun()) return R::Deleted;
        if (which_ != ClosingImport::cnmktimport) count_ = 0;
        file_ = std::make_unique<EodLineFile>(job_.file);
        if (!file_->next())
            throw ImportError(QStringLiteral("File %1: the file is empty.").arg(job_.file));
        // A blank line tells neither the kind nor the date of the file.
        if (file_->line().trimmed().isEmpty()) file_->fail(QStringLiteral("the line is blank"));
        if (!checkFirstLine() || !reimportAgreed()) return R::Stopped;
        ImportRunningScope running(session_);
        Transaction tx(db_);
        replaceOldRows();
        rows();
        // A file that prices nothing would only delete the date's prices.
        if (written_ == 0)
            throw ImportError(
                QStringLiteral("File %1 holds no closing price to import: %2.")
                    .arg(job_.file,
                         which_ == ClosingImport::MCXImport
                             ? QStringLiteral("no line has the instrument type FUTCUR or FUTIRF "
                                              "(field 5)")
                             : QStringLiteral("no line gives a price")));
        symbolCloseRows();
        tx.commit();
    } catch (const ImportError& e) {
        file_.reset();
        ui_.message(e.message() + QStringLiteral("\nNo closing price was changed."),
                    QStringLiteral("Error"), Icon::Critical);
        return R::Failed;
    } catch (const DbError& e) {
        const QString where =
            file_ && file_->lineNumber() > 0
                ? QStringLiteral("File %1, line %2: ").arg(job_.file).arg(file_->lineNumber())
                : QString();
        file_.reset();
        ui_.message(where + e.message() + QStringLiteral("\nNo closing price was changed."),
                    QStringLiteral("Error"), Icon::Critical);
        return R::Failed;
    }
    file_.reset();
    completed();
    return R::Imported;
}

bool ClosingPriceRun::fileMissing() {
    if (EodFileExists(job_.file)) return false;
    switch (which_) {
        case ClosingImport::cnmktimport:
            // This import has no delete-only run: the tick is not consulted.
            ui_.message(
                FileProblemMessage(QStringLiteral("File Name is Missing or Invalid!"), job_.file),
                kValidate, Icon::Exclamation);
            return true;
        case ClosingImport::ps03import_NSE:
            if (job_.deleteOnly) return false;
            ui_.message(
                FileProblemMessage(QStringLiteral("Missing or Invalid File Name!"), job_.file),
                kValidate, Icon::Information);
            break;
        case ClosingImport::MCXImport:
        case ClosingImport::BSEImport:
            if (job_.deleteOnly) return false;
            ui_.message(FileProblemMessage(QStringLiteral("Missing or Invalid File!"), job_.file),
                        kValidate, Icon::Information);
            break;
    }
    if (job_.focusFile) job_.focusFile();
    return true;
}

// The bhavcopies delete the date's prices of the exchange instead of importing when the box is
// ticked; the position file does so only when there is no file to import.
bool ClosingPriceRun::deleteOnlyRun() {
    switch (which_) {
        case ClosingImport::cnmktimport:
            return false;
        case ClosingImport::ps03import_NSE:
            if (!job_.deleteOnly || EodFileExists(job_.file)) return false;
            break;
        case ClosingImport::MCXImport:
        case ClosingImport::BSEImport:
            if (!job_.deleteOnly) return false;
            break;
    }
    {
        ImportRunningScope running(session_);
        deletePrices();
    }
    ui_.message(QStringLiteral("Closing Rates Successfully Deleted"), QStringLiteral("Information"),
                Icon::Information);
    return true;
}

// The fields of a file's first line that tell its kind and its date, read before any line is
// read whole: a file of another kind is told as one, not refused at a field it does not hold.
const RecordLayout& firstLineHead(ClosingImport which) {
    const auto key = [](int position, const char* name) {
        return KeyOrBlank(position, QLatin1String(name));
    };
    // The file's date as its lines' layout reads it.
    const auto date = [&](const char* name) {
        const LayoutField& f = which == ClosingImport::ps03import_NSE
                                   ? Ps03Layout().field(QLatin1String(name))
                                   : ClosingPriceLayout(which).field(QLatin1String(name));
        return DateField(0, f.name, f.masks);
    };
    switch (which) {
        case ClosingImport::cnmktimport: {
            static const RecordLayout head = RecordLayout::WithTail(
                QStringLiteral("cnmktimport"), ',', {key(1, "INSTRUMENT_TYPE")});
            return head;
        }
        case ClosingImport::ps03import_NSE: {
            static const RecordLayout head = RecordLayout::WithTail(
                QStringLiteral("ps03import_NSE"), ',',
                {date("PDATE"), key(1, "SEG_IND"), key(8, "INSTRUMENT_TYPE")});
            return head;
        }
        case ClosingImport::MCXImport: {
            static const RecordLayout head =
                RecordLayout::WithTail(QStringLiteral("MCXImport"), ',', {date("WDATE")});
            return head;
        }
        case ClosingImport::BSEImport:
            break;
    }
    static const RecordLayout bse =
        RecordLayout::WithTail(QStringLiteral("BSEImport"), ',', {date("WDATE")});
    return bse;
}

// The date and kind of the file, from its first line. False when the file is refused (the
// operator has been told).
bool ClosingPriceRun::checkFirstLine() {
    const Record head = ReadLineHead(firstLineHead(which_), *file_);
    const auto isFutureType = [&] {
        const QString type = head.text(QStringLiteral("INSTRUMENT_TYPE"));
        return type == QLatin1String("FUTCUR") || type == QLatin1String("FUTIRD");
    };
    switch (which_) {
        case ClosingImport::cnmktimport: {
            if (!isFutureType()) {
                ui_.message(
                    QStringLiteral("This is not a Valid NSE Currency Closing Rate File!\n%1")
                        .arg(job_.file),
                    kValidate, Icon::Information);
                return false;
            }
            return true;
        }
        case ClosingImport::ps03import_NSE: {
            if (head.date(QStringLiteral("PDATE")) != tradeDate_) {
                ui_.message(
                    QStringLiteral("File Does not Belong to Given Date!\n%1").arg(job_.file),
                    kValidate, Icon::Information);
                return false;
            }
            if (head.text(QStringLiteral("SEG_IND")) != QLatin1String("X") || !isFutureType()) {
                ui_.message(
                    QStringLiteral("Not a Valid NSE Currency Position File!\n%1").arg(job_.file),
                    kValidate, Icon::Information);
                return false;
            }
            return true;
        }
        case ClosingImport::MCXImport:
        case ClosingImport::BSEImport: {
            if (head.date(QStringLiteral("WDATE")) != tradeDate_) {
                ui_.message(QStringLiteral("File doesn't Belong to Given Date\n%1").arg(job_.file),
                            QStringLiteral("Error"), Icon::Critical);
                return false;
            }
            return true;
        }
    }
    return true;
}

// The bhavcopies ask before replacing the prices a date has; asked before the transaction
// starts, so that nothing waits on the operator's answer.
bool ClosingPriceRun::reimportAgreed() {
    if (which_ != ClosingImport::MCXImport && which_ != ClosingImport::BSEImport) return true;
    replace_ = db_.hasRow(
        QStringLiteral("select wdate from SYSADM.CODAILYPRICE where wdate=? and exchange=?"),
        {tradeDate(), exchange()});
    return !replace_ ||
           ui_.message(QStringLiteral("Rates Already Imported! Want to Reimport?"),
                       QStringLiteral("Confirm"), Icon::Question, Buttons::YesNo) == Answer::Yes;
}

// Inside the run's transaction: the closing-rate file replaces the date's NSE prices and
// symbol-close rows, the position file the prices only, a bhavcopy both once agreed.
void ClosingPriceRun::replaceOldRows() {
    switch (which_) {
        case ClosingImport::cnmktimport:
            deletePrices();
            deleteSymbolClose();
            return;
        case ClosingImport::ps03import_NSE:
            deletePrices();
            return;
        case ClosingImport::MCXImport:
        case ClosingImport::BSEImport:
            if (!replace_) return;
            deletePrices();
            deleteSymbolClose();
            return;
    }
}

void ClosingPriceRun::deletePrices() {
    db_.exec(QStringLiteral("DELETE FROM SYSADM.CODAILYPRICE WHERE WDATE=? AND EXCHANGE=?"),
             {tradeDate(), exchange()});
}

void ClosingPriceRun::deleteSymbolClose() {
    db_.exec(QStringLiteral("DELETE FROM SYSADM.COSYMBOLCLOSPRICE WHERE WDATE=? AND EXCHANGE=?"),
             {tradeDate(), exchange()});
}

void ClosingPriceRun::rows() {
    auto guarded = [&] {
        try {
            row();
        } catch (const ImportError&) {
            throw;
        } catch (const std::exception& e) {
            file_->fail(QString::fromStdString(e.what()));
        }
    };
    guarded();  // the first line, read with the checks
    file_->forEachLine(guarded);
}

void ClosingPriceRun::row() {
    std::optional<PriceRow> r;
    switch (which_) {
        case ClosingImport::cnmktimport:
            r = closingRateRow();
            break;
        case ClosingImport::ps03import_NSE:
            r = positionRow();
            break;
        case ClosingImport::MCXImport:
            r = mcxRow();
            break;
        case ClosingImport::BSEImport:
            r = bseRow();
            break;
    }
    if (!r) return;
    const QVariantList values{
        isoDateText(r->wdate), r->contname, r->closprice, isoDateText(r->expiry),
        r->optionType,         exchange(),  r->strike};
    if (!priceWidths_)
        priceWidths_.emplace(db_, QStringLiteral("SYSADM"), QStringLiteral("CODAILYPRICE"));
    db_.exec(kInsertPrice, priceWidths_->fit(kPriceColumns, values));
    ++written_;
    show(count_ + 1);
    if (which_ == ClosingImport::cnmktimport && job_.yield) job_.yield();
}

// The record of the current line, read by the file's layout.
Record ClosingPriceRun::record() const {
    return ReadEodRecord(ClosingPriceLayout(which_), *file_);
}

// MCX-SX bhavcopy: futures only, the type read before the rest of the line and compared in the
// file's capitals.
std::optional<PriceRow> ClosingPriceRun::mcxRow() {
    static const RecordLayout kind = RecordLayout::WithTail(
        QStringLiteral("MCXImport"), ',', {KeyOrBlank(4, QStringLiteral("INSTRUMENT_TYPE"))});
    const QString type = ReadLineHead(kind, *file_).text(QStringLiteral("INSTRUMENT_TYPE"));
    const bool taken = type == QLatin1String("FUTCUR") || type == QLatin1String("FUTIRF");
    // A line passed over needs only its type; one that holds a whole record is read as one even
    // so, as a figure split by a comma would have moved the type out of its place.
    if (!taken && file_->fields().size() < ClosingPriceLayout(which_).least()) return std::nullopt;
    const Record f = record();
    if (!taken) return std::nullopt;
    PriceRow r;
    r.wdate = f.date("WDATE");
    r.strike = f.number("STRIKEPRICE");
    r.expiry = f.date("EXPIRYDATE");
    r.contname = ContractName(f.text("INSTRUMENT_TYPE"), f.text("SYMBOL"), r.expiry);
    r.closprice = f.number("CLOSPRICE");
    r.optionType = kFx;
    return r;
}

// BSE bhavcopy: every line, futures and options.
PriceRow ClosingPriceRun::bseRow() {
    const Record f = record();
    PriceRow r;
    r.wdate = f.date("WDATE");
    r.expiry = f.date("EXPIRYDATE");
    r.contname = ContractName(f.text("INSTRUMENT_TYPE"), f.text("SYMBOL"), r.expiry);
    r.strike = f.number("STRIKEPRICE");
    const QString option = f.text("OPTIONTYPE");
    r.optionType = option.isEmpty() ? kFx : option;
    r.closprice = f.number("CLOSPRICE");
    return r;
}

// NSE closing-rate file: every line, priced on the trade date.
PriceRow ClosingPriceRun::closingRateRow() {
    const Record f = record();
    PriceRow r;
    r.wdate = tradeDate_;
    r.expiry = f.date("EXPIRYDATE");
    r.contname = ContractName(f.text("INSTRUMENT_TYPE"), f.text("SYMBOL"), r.expiry);
    r.strike = f.value("STRIKEPRICE");
    r.closprice = f.number("CLOSPRICE");
    const QString option = f.text("OPTIONTYPE");
    r.optionType = option.compare(QLatin1String("FF"), Qt::CaseInsensitive) == 0 ? kFx : option;
    return r;
}

// NSE position file: the first line of each contract, strike and option type gives its
// settlement price; the file holds one line per client.
std::optional<PriceRow> ClosingPriceRun::positionRow() {
    const Record f = record();
    PriceRow r;
    r.wdate = tradeDate_;
    const QString option = f.text("OPTIONTYPE");
    r.optionType = option == QLatin1String("FF") ? kFx : option;
    r.expiry = f.date("EXPIRY_DATE");
    // The name takes the expiry as read, never its text as the file writes it.
    r.contname = ContractName(f.text("INSTRUMENT_TYPE"), f.text("SYMBOL"), r.expiry);
    const double strike = f.number("STRIKE_PRICE");
    r.strike = strike;
    // Every line is read whole, the ones that give no price too. An empty settlement price is
    // no price: a 0 stored for it would value every position of the contract at nothing.
    r.closprice = f.number("SETTPRICE");
    // Every row of the date was deleted first, so only this run's rows can match. A row
    // without an option type (NULL) never matches one.
    if (!r.optionType.isEmpty()) {
        const QString key =
            r.contname + QLatin1Char('\t') + numberText(strike) + QLatin1Char('\t') + r.optionType;
        if (priced_.contains(key)) return std::nullopt;
        priced_.insert(key);
    }
    return r;
}

void ClosingPriceRun::symbolCloseRows() {
    switch (which_) {
        case ClosingImport::ps03import_NSE:
            return;
        case ClosingImport::MCXImport:
            db_.exec(kSymbolCloseSelect + QStringLiteral("WHERE EXCHANGE=? AND WDATE=? AND "
                                                         "WDATE=EXPIRYDATE"),
                     {exchange(), tradeDate()});
            break;
        case ClosingImport::cnmktimport:
        case ClosingImport::BSEImport:
            db_.exec(kSymbolCloseSelect + QStringLiteral("WHERE WDATE=? AND EXCHANGE=? AND "
                                                         "OPTIONTYPE LIKE 'F%' AND EXPIRYDATE=?"),
                     {tradeDate(), exchange(), tradeDate()});
            break;
    }
    // The symbol is cut out of the contract name and may be longer than its column.
    ColumnLimits(db_, QStringLiteral("SYSADM"), QStringLiteral("COSYMBOLCLOSPRICE"))
        .checkStored(db_, QStringLiteral("WDATE=? AND EXCHANGE=?"), {tradeDate(), exchange()});
}

void ClosingPriceRun::completed() {
    switch (which_) {
        case ClosingImport::cnmktimport:
            ui_.message(QStringLiteral("Closing Price Successfully Imported"), kMessage,
                        Icon::Information);
            return;
        case ClosingImport::ps03import_NSE:
            ui_.message(QStringLiteral("File Imported Successfully!"), kMessage, Icon::Information);
            return;
        case ClosingImport::MCXImport:
        case ClosingImport::BSEImport:
            ui_.message(QStringLiteral("File Successfully Imported"));
            return;
    }
}

}  // namespace

std::optional<ClosingFileKind> FileKindForExchange(Database& db, const QString& exchange) {
    if (exchange != kNse) return ClosingFileKind::Bhavcopy;
    // A data source without the NSE company row reads as the default, the closing-rate file.
    const QVariant value = db.scalar(
        QStringLiteral("SELECT NVL(defclospricetype,'C') defclospricetype FROM SYSADM.PARA WHERE "
                       "EXCHANGE='NSE'"));
    const QString type = value.isNull() ? QStringLiteral("C") : value.toString();
    if (type == QLatin1String("C")) return ClosingFileKind::NseClosingRate;
    if (type == QLatin1String("P")) return ClosingFileKind::NsePosition;
    return std::nullopt;
}

std::optional<ClosingImport> ChooseClosingImport(const QString& exchange, ClosingFileKind kind) {
    if (exchange == QLatin1String("MCX")) return ClosingImport::MCXImport;
    if (exchange == QLatin1String("BSE")) return ClosingImport::BSEImport;
    if (exchange == kNse && kind == ClosingFileKind::NseClosingRate)
        return ClosingImport::cnmktimport;
    if (exchange == kNse && kind == ClosingFileKind::NsePosition)
        return ClosingImport::ps03import_NSE;
    return std::nullopt;
}

ClosingImportResult ImportClosingPrices(Database& db, Interaction& ui, Session& session,
                                        ClosingImport which, const ClosingImportJob& job) {
    return ClosingPriceRun(db, ui, session, which, job).run();
}

const RecordLayout& ClosingPriceLayout(ClosingImport which) {
    // Every form the files write a date in, each matched whole: a month's name or number, parted
    // by "-", "/" or a blank, or a month's name alone between day and year; a year of four
    // digits or two.
    const QStringList dates = {QStringLiteral("DD-MON-YY"), QStringLiteral("DD MON YY"),
                               QStringLiteral("DDMONYYYY"), QStringLiteral("DD-MM-YY"),
                               QStringLiteral("DD/MM/YY"),  QStringLiteral("DD MM YY")};
    // A future's option type, and the options' own.
    const QStringList options = {QStringLiteral("FF"), QStringLiteral("FX"), QStringLiteral("XX"),
                                 QStringLiteral("CE"), QStringLiteral("PE"), QStringLiteral("CA"),
                                 QStringLiteral("PA")};
    // Every price row fills the daily prices' columns. The instrument type and the symbol fill
    // none of their own: they make the contract name, whose width is checked on the name.
    const auto daily = [](const char* column) {
        return LayoutColumn{QStringLiteral("CODAILYPRICE"), QLatin1String(column)};
    };
    const auto price = [&](int position, const char* name, LayoutBlank blank) {
        return NumberField(position, QLatin1String(name), daily("CLOSPRICE"),
                           LayoutSign::NotNegative, blank);
    };
    const auto strike = [&](int position, const char* name, LayoutBlank blank) {
        return NumberField(position, QLatin1String(name), daily("STRIKEPRICE"),
                           LayoutSign::NotNegative, blank);
    };
    const auto optionType = [&](int position, LayoutBlank blank) {
        return Into(OneOfField(position, "OPTIONTYPE", options, blank), daily("OPTIONTYPE"));
    };
    // NSE closing-rate file: at least 19 fields, those past them not read. A future's strike may
    // be empty (NULL); an empty closing price is 0.
    static const RecordLayout closingRate = RecordLayout::WithTail(
        QStringLiteral("cnmktimport"), ',',
        {KeyField(1, "INSTRUMENT_TYPE"), KeyField(2, "SYMBOL"), DateField(3, "EXPIRYDATE", dates),
         strike(4, "STRIKEPRICE", LayoutBlank::Null), optionType(5, LayoutBlank::Refused),
         price(18, "CLOSPRICE", LayoutBlank::Zero)});
    // NSE position file: its 37 fields; the first line's date and segment are the file's kind,
    // checked before the rows.
    static const RecordLayout position =
        RecordLayout::Fixed(QStringLiteral("ps03import_NSE"), ',', kPs03Fields,
                            {KeyField(8, "INSTRUMENT_TYPE"), KeyField(9, "SYMBOL"),
                             DateField(10, "EXPIRY_DATE", Ps03Layout().field("PDATE").masks),
                             strike(11, "STRIKE_PRICE", LayoutBlank::Zero),
                             Into(KeyOrBlank(12, "OPTIONTYPE"), daily("OPTIONTYPE")),
                             price(32, "SETTPRICE", LayoutBlank::Refused)});
    // MCX-SX bhavcopy: at least 21 fields, those past them not read.
    static const RecordLayout mcx = RecordLayout::WithTail(
        QStringLiteral("MCXImport"), ',',
        {DateField(0, "WDATE", {QStringLiteral("DDMONYYYY")}),
         strike(1, "STRIKEPRICE", LayoutBlank::Refused), KeyField(4, "INSTRUMENT_TYPE"),
         KeyField(5, "SYMBOL"), DateField(6, "EXPIRYDATE", {QStringLiteral("DDMONYYYY")}),
         price(20, "CLOSPRICE", LayoutBlank::Refused)});
    // BSE bhavcopy: at least 18 fields, those past them not read; a future's option type empty.
    static const RecordLayout bse = RecordLayout::WithTail(
        QStringLiteral("BSEImport"), ',',
        {DateField(0, "WDATE", dates), KeyField(1, "INSTRUMENT_TYPE"), KeyField(2, "SYMBOL"),
         DateField(3, "EXPIRYDATE", dates), strike(4, "STRIKEPRICE", LayoutBlank::Refused),
         optionType(5, LayoutBlank::Empty), price(17, "CLOSPRICE", LayoutBlank::Refused)});
    switch (which) {
        case ClosingImport::cnmktimport:
            return closingRate;
        case ClosingImport::ps03import_NSE:
            return position;
        case ClosingImport::MCXImport:
            return mcx;
        case ClosingImport::BSEImport:
            break;
    }
    return bse;
}

}  // namespace tv
