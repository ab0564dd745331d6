#include "position_file_import.h"

#include <QHash>
#include <QStringList>
#include <QVariant>
#include <cmath>
#include <memory>
#include <optional>

#include "contract_name.h"
#include "database.h"
#include "db_helpers.h"
#include "eod_line_file.h"
#include "input_file.h"
#include "interaction.h"
#include "oracle_values.h"
#include "ps03_position_file.h"
#include "record_layout.h"
#include "text_lines.h"

namespace tv {

namespace {

const QString kValidate = QStringLiteral("Validate");
const QString kMessage = QStringLiteral("Message");

const QString kExpiry = QStringLiteral("EXPIRY_DATE");

LayoutColumn position(const char* column) {
    return {QStringLiteral("POSITION"), QLatin1String(column)};
}

LayoutColumn trade(const char* column) {
    return {QStringLiteral("COTRNMAST"), QLatin1String(column)};
}

// The older MCX-SX layout: 31 fields, those after them not read. The file date (position 1) is
// tested on the first line only; the quantities are lots, an empty number field 0. Each field
// fills the position table's column of its name.
const RecordLayout& mcxOldLayout() {
    static const RecordLayout layout = [] {
        const auto qty = [](int at, const char* column) {
            return WholeField(at, QLatin1String(column), position(column), LayoutSign::NotNegative,
                              LayoutBlank::Zero);
        };
        const auto value = [](int at, const char* column, LayoutSign sign = LayoutSign::Any) {
            return NumberField(at, QLatin1String(column), position(column), sign,
                               LayoutBlank::Zero);
        };
        return RecordLayout::WithTail(
            QStringLiteral("MCX-SX position file"), QLatin1Char(','),
            {DateField(0, QStringLiteral("file date"), {QStringLiteral("DDMONYYYY")}),
             TextField(1, QStringLiteral("CMCODE"), position("CMCODE")),
             TextField(2, QStringLiteral("TMCODE"), position("TMCODE")),
             TextField(3, QStringLiteral("ACTYPE"), position("ACTYPE")),
             KeyField(4, QStringLiteral("CLIENTCD"), position("CLIENTCD")),
             KeyField(5, QStringLiteral("INSTRUMENT_TYPE"), position("INSTRUMENT_TYPE")),
             KeyField(6, QStringLiteral("SYMBOL"), position("SYMBOL")),
             DateField(7, kExpiry, {QStringLiteral("DDMONYYYY")}), qty(10, "BFLONGQTY"),
             value(11, "BFLONGVAL"), qty(12, "BFSHORTQTY"), value(13, "BFSHORTVAL"),
             qty(14, "BOPEN_QTY"), value(15, "BOPEN_VAL"), qty(16, "SOPEN_QTY"),
             value(17, "SOPEN_VAL"), value(28, "SETTPRICE", LayoutSign::NotNegative),
             value(30, "MTMSETT_VAL")});
    }();
    return layout;
}

// The new MCX-SX layout, after its header: 11 fields, those after them not read; a long and a
// short quantity in lots with their prices, an empty one 0.
const RecordLayout& mcxNewLayout() {
    // A price is only multiplied by its quantity into the side's value: it is bounded as a
    // trade's price.
    const auto price = [](int at, const char* name) {
        return NumberField(at, QLatin1String(name), 18, 4, LayoutSign::NotNegative,
                           LayoutBlank::Zero);
    };
    static const RecordLayout layout = RecordLayout::WithTail(
        QStringLiteral("MCX-SX position file, new format"), QLatin1Char(','),
        {KeyField(1, QStringLiteral("CLIENTCD"), position("CLIENTCD")),
         KeyField(2, QStringLiteral("INSTRUMENT_TYPE"), position("INSTRUMENT_TYPE")),
         KeyField(3, QStringLiteral("SYMBOL"), position("SYMBOL")),
         DateField(4, kExpiry, {QStringLiteral("DD-MON-YYYY"), QStringLiteral("DD-MM-YYYY")}),
         WholeField(7, QStringLiteral("BFLONGQTY"), position("BFLONGQTY"), LayoutSign::NotNegative,
                    LayoutBlank::Zero),
         price(8, "long price"),
         WholeField(9, QStringLiteral("BFSHORTQTY"), position("BFSHORTQTY"),
                    LayoutSign::NotNegative, LayoutBlank::Zero),
         price(10, "short price")});
    return layout;
}

// The NSE new format, after its header: 11 fields, those after them not read. The quantities go
// into TRN_QTY and UNIT as they stand (no lot conversion), UNIT the narrower; an empty quantity
// or price is 0.
const RecordLayout& nseNewLayout() {
    static const RecordLayout layout = RecordLayout::WithTail(
        QStringLiteral("NSE position file, new format"), QLatin1Char(','),
        {KeyField(1, QStringLiteral("CLIENTCODE"), trade("CLIENTCODE")),
         KeyField(2, QStringLiteral("INSTRUMENT_TYPE"), trade("INSTRUMENT_TYPE")),
         KeyField(3, QStringLiteral("SYMBOL"), trade("SYMBOL")),
         DateField(4, QStringLiteral("EXPIRYDATE"), {QStringLiteral("DD-MON-YY")}),
         NumberField(5, QStringLiteral("STRIKEPRICE"), trade("STRIKEPRICE"),
                     LayoutSign::NotNegative, LayoutBlank::Null),
         KeyField(6, QStringLiteral("OPTIONTYPE"), trade("OPTIONTYPE")),
         WholeField(7, QStringLiteral("long quantity"), trade("UNIT"), LayoutSign::NotNegative,
                    LayoutBlank::Zero),
         NumberField(8, QStringLiteral("long price"), trade("TRADEPRICE"), LayoutSign::NotNegative,
                     LayoutBlank::Zero),
         WholeField(9, QStringLiteral("short quantity"), trade("UNIT"), LayoutSign::NotNegative,
                    LayoutBlank::Zero),
         NumberField(10, QStringLiteral("short price"), trade("TRADEPRICE"),
                     LayoutSign::NotNegative, LayoutBlank::Zero)});
    return layout;
}

// The back office's net-position file: 9 fields, those after them not read. The quantity is in
// units and carries the side's sign; it must be a whole number of the contract's lots. It goes
// into TRN_QTY as it stands (UNIT takes it divided by the lot).
const RecordLayout& backOfficeLayout() {
    static const RecordLayout layout = RecordLayout::WithTail(
        QStringLiteral("back-office net-position file"), QLatin1Char(','),
        {KeyField(0, QStringLiteral("CLIENTCODE"), trade("CLIENTCODE")),
         KeyField(1, QStringLiteral("INSTRUMENT_TYPE"), trade("INSTRUMENT_TYPE")),
         KeyField(2, QStringLiteral("SYMBOL"), trade("SYMBOL")),
         DateField(3, QStringLiteral("EXPIRYDATE"), {QStringLiteral("DD-MON-YY")}),
         KeyField(4, QStringLiteral("OPTIONTYPE"), trade("OPTIONTYPE")),
         KeyField(5, QStringLiteral("SECURITYNAME"), trade("SECURITYNAME")),
         WholeField(6, QStringLiteral("quantity"), trade("TRN_QTY"), LayoutSign::Any,
                    LayoutBlank::Zero),
         NumberField(7, QStringLiteral("STRIKEPRICE"), trade("STRIKEPRICE"),
                     LayoutSign::NotNegative, LayoutBlank::Null),
         NumberField(8, QStringLiteral("price"), trade("TRADEPRICE"), LayoutSign::NotNegative,
                     LayoutBlank::Zero)});
    return layout;
}

// The back-office file names a contract the master lacks: the operator must import the master.
// `where` names the file, the line and the contract.
struct MissingContract {
    QString where;
};

// The brought-forward row's columns as every import writes them; the values that vary are bound.
const QString kInsertBroughtForward = QStringLiteral(
    "INSERT INTO SYSADM.COTRNMAST (TRADE_DATE,TRADENO,TRADESTATUS,INSTRUMENT_TYPE,SYMBOL,"
    "EXPIRYDATE,STRIKEPRICE,OPTIONTYPE,SECURITYNAME,BOOKTYPE,BOOKTYPENAME,MKT_TYPE,USERID,"
    "BRANCHID,BUYSELLIND,TRN_QTY,TRADEPRICE,NETPRICE,CLIENTCODE,OPENCLOSFLAG,TRADE_TIME,ORDERNO,"
    "TRN_SLNO,ORGCLIENTID,TMID,TRN_BROK,BROKROUND,EXCHANGE,MULTIPLIER,IMP_FLAG,UNIT) VALUES "
    "(?,0,'13',?,?,?,?,?,?,'RL','RL','01',NULL,NULL,?,?,?,?,?,'OPEN',NULL,NULL,NULL,?,?,0,0,?,?,"
    "'Y',?)");

struct BroughtForwardRow {
    QString instrumentType, symbol;
    QDate expiry;
    QVariant strike;
    QString optionType, securityName;
    qint64 quantity = 0;  // whole, never through a double
    double price = 0;
    QString client;
    double multiplier = 1;
    qint64 unit = 0;
};

QString buySell(qint64 quantity) {
    return quantity > 0 ? QStringLiteral("1") : QStringLiteral("2");
}

class PositionImport {
  public:
    PositionImport(Database& db, Interaction& ui, PositionFileFormat format,
                   const PositionImportJob& job)
        : db_(db), ui_(ui), format_(format), job_(job) {}

    int run();

  private:
    bool usesPositionTable() const { return format_ != PositionFileFormat::BackOffice; }
    bool netsPositions() const {
        return usesPositionTable() && format_ != PositionFileFormat::NseNew;
    }
    // BSE rows carry "BSE" whatever the list shows; the others the exchange chosen.
    QString exchange() const {
        return format_ == PositionFileFormat::Bse ? QStringLiteral("BSE") : job_.exchange;
    }
    QString fileDate() const { return isoDateText(job_.fileDate); }
    QString positionDate() const { return isoDateText(job_.positionDate); }

    bool alreadyImported();
    bool openAndTestDate();
    void clearOldRows();
    void load();
    void loadLine();
    void loadPs03Line();
    void loadMcxOldLine();
    void loadMcxNewLine();
    void loadNseNewLine();
    void loadBackOfficeLine();
    void insertBroughtForward(const BroughtForwardRow& row, const QVariant& tmid);
    void insertPosition(const QStringList& columns, const QVariantList& values);
    void netPositions();
    void setMultipliers();
    void lotsToUnits(qint64 rowsAfter);
    void ownAccount(const QString& memberColumn);
    void nseOptionPrices();
    double multiplierOf(const QString& securityName);
    Record readLine(const RecordLayout& layout) const;
    void report(const QString& description, bool namesLine);
    void showCount() {
        if (job_.showCount) job_.showCount(count_);
    }

    Database& db_;
    Interaction& ui_;
    PositionFileFormat format_;
    const PositionImportJob& job_;
    std::unique_ptr<EodLineFile> file_;
    QString stage_;  // the new format's progress marker, shown with an error
    int count_ = 0;
    QHash<QString, double> multipliers_;
    // What POSITION and COTRNMAST keep, read at their first row.
    std::optional<ColumnLimits> positionLimits_, tradeLimits_;
};

int PositionImport::run() {
    if (format_ != PositionFileFormat::BackOffice && job_.proCode.isEmpty()) {
        ui_.message(QStringLiteral("PRO Code is Missing!"), kValidate, Icon::Information);
        return 0;
    }
    stage_ = QStringLiteral("1");
    if (alreadyImported() &&
        ui_.message(QStringLiteral("Position File Already Imported for this Date!"), QString(),
                    Icon::None, Buttons::YesNo) != Answer::Yes)
        return 0;
    if (!job_.deleteOnly && !EodFileExists(job_.file)) {
        ui_.message(FileProblemMessage(QStringLiteral("Invalid or Missing File!"), job_.file),
                    kValidate, Icon::Information);
        return 0;
    }
    try {
        // "Delete Only" needs no file: nothing is opened and no date tested.
        if (!job_.deleteOnly && !openAndTestDate()) {
            ui_.message(QStringLiteral("File Doesn't Belong to given Date\n%1").arg(job_.file),
                        kValidate, Icon::Information);
            return 0;
        }
        stage_ = QStringLiteral("2");
        Transaction tx(db_);
        clearOldRows();
        if (job_.deleteOnly) {
            tx.commit();
            ui_.message(QStringLiteral("Import Cancelled Successfully"), kMessage,
                        Icon::Information);
            return 0;
        }
        stage_ = QStringLiteral("3");
        load();
        tx.commit();
    } catch (const MissingContract& missing) {
        file_.reset();
        count_ = 0;
        showCount();
        ui_.message(QStringLiteral("Import Latest Contract Master File!\n%1\nNo position was "
                                   "changed.")
                        .arg(missing.where),
                    kValidate, Icon::Information);
        return 0;
    } catch (const FieldError& e) {
        report(e.message(), true);
        return 0;
    } catch (const TextLineError& e) {
        report(e.message(), e.lineNumber() > 0);
        return 0;
    } catch (const ImportError& e) {
        report(e.message(), false);
        return 0;
    } catch (const DbError& e) {
        report(e.message(), false);
        return 0;
    }
    file_.reset();
    ui_.message(QStringLiteral("Position File Imported"), kMessage, Icon::Information);
    return count_;
}

// Everything was rolled back: the count goes back to nothing loaded. The new NSE format tells
// where the run stood by its stage marker, unless the description names the line itself.
void PositionImport::report(const QString& description, bool namesLine) {
    file_.reset();
    count_ = 0;
    showCount();
    if (format_ == PositionFileFormat::NseNew) {
        ui_.message(
            namesLine ? description : description + QStringLiteral("  Line Number :-") + stage_,
            QStringLiteral("Error"), Icon::Critical);
        return;
    }
    ui_.message(description + QStringLiteral("\nNo position was changed."), QStringLiteral("Error"),
                Icon::Critical);
}

bool PositionImport::alreadyImported() {
    if (format_ == PositionFileFormat::BackOffice)
        return db_.hasRow(QStringLiteral("SELECT 1 FROM SYSADM.COTRNMAST WHERE TRADE_DATE=? AND "
                                         "EXCHANGE=? AND TRADESTATUS='13'"),
                          {fileDate(), exchange()});
    return db_.hasRow(QStringLiteral("SELECT 1 FROM SYSADM.POSITION WHERE PDATE=? AND EXCHANGE=?"),
                      {fileDate(), exchange()});
}

// Opens the file and reads up to its first position line. False when that line's date is not
// the file date, for the layouts that carry one.
bool PositionImport::openAndTestDate() {
    file_ = std::make_unique<EodLineFile>(job_.file);
    auto firstLine = [&](const QString& missing) {
        if (!file_->next())
            throw ImportError(QStringLiteral("File %1: %2.").arg(job_.file, missing));
    };
    // A blank line carries no date to test.
    auto failBlankLine = [&] {
        if (file_->line().trimmed().isEmpty()) file_->fail(QStringLiteral("the line is blank"));
    };
    switch (format_) {
        case PositionFileFormat::NsePs03:
        case PositionFileFormat::Bse: {
            if (format_ == PositionFileFormat::Bse)
                firstLine(QStringLiteral("the file is empty; a header line is expected"));
            firstLine(format_ == PositionFileFormat::Bse
                          ? QStringLiteral("there is no position line after the header")
                          : QStringLiteral("the file is empty"));
            failBlankLine();
            return readLine(Ps03Layout()).date(QStringLiteral("PDATE")) == job_.fileDate;
        }
        case PositionFileFormat::McxOld: {
            firstLine(QStringLiteral("the file is empty"));
            failBlankLine();
            return readLine(mcxOldLayout()).date(QStringLiteral("file date")) == job_.fileDate;
        }
        case PositionFileFormat::McxNew:
        case PositionFileFormat::NseNew:
            firstLine(QStringLiteral("the file is empty; a header line is expected"));
            firstLine(QStringLiteral("there is no position line after the header"));
            return true;
        case PositionFileFormat::BackOffice:
            firstLine(QStringLiteral("the file is empty"));
            return true;
    }
    return true;
}

void PositionImport::clearOldRows() {
    if (usesPositionTable())
        db_.exec(QStringLiteral("DELETE FROM SYSADM.POSITION WHERE PDATE=? AND EXCHANGE=?"),
                 {fileDate(), exchange()});
    if (job_.append) return;
    // The back-office file carries every open position: the exchange's rows of all dates go.
    if (format_ == PositionFileFormat::BackOffice)
        db_.exec(QStringLiteral("delete from sysadm.cotrnmast where exchange=? and "
                                "tradestatus='13'"),
                 {exchange()});
    else
        db_.exec(QStringLiteral("DELETE FROM SYSADM.COTRNMAST WHERE TRADE_DATE=? AND EXCHANGE=? "
                                "AND TRADESTATUS='13'"),
                 {positionDate(), exchange()});
}

void PositionImport::load() {
    // Rows written from here on are this run's: with "Append " the rows kept from an earlier
    // import are already in units and must not be multiplied again.
    const qint64 rowsAfter =
        db_.scalar(QStringLiteral("SELECT NVL(MAX(ROWID),0) FROM SYSADM.COTRNMAST")).toLongLong();

    auto guarded = [&] {
        try {
            loadLine();
        } catch (const ImportError&) {
            throw;
        } catch (const MissingContract&) {
            throw;
        } catch (const std::exception& e) {
            file_->fail(QString::fromStdString(e.what()));
        }
    };
    guarded();  // the line read with the date test
    file_->forEachLine(guarded);

    if (format_ == PositionFileFormat::NsePs03)
        db_.exec(
            QStringLiteral("UPDATE SYSADM.POSITION SET OPTIONTYPE='FX' WHERE "
                           "OPTIONTYPE='FF' AND EXCHANGE='NSE'"));
    if (netsPositions()) netPositions();
    if (format_ != PositionFileFormat::NseNew) setMultipliers();
    if (netsPositions()) lotsToUnits(rowsAfter);
    switch (format_) {
        case PositionFileFormat::NsePs03:
            ownAccount(QStringLiteral("MEMBERID"));
            nseOptionPrices();
            break;
        case PositionFileFormat::McxOld:
        case PositionFileFormat::McxNew:
            ownAccount(QStringLiteral("NMEMBERID"));
            break;
        case PositionFileFormat::Bse:
            ownAccount(QStringLiteral("BMEMBERID"));
            break;
        case PositionFileFormat::NseNew:
        case PositionFileFormat::BackOffice:
            break;
    }
}

void PositionImport::loadLine() {
    switch (format_) {
        case PositionFileFormat::NsePs03:
            loadPs03Line();
            break;
        case PositionFileFormat::Bse:
            loadPs03Line();
            break;
        case PositionFileFormat::McxOld:
            loadMcxOldLine();
            break;
        case PositionFileFormat::McxNew:
            loadMcxNewLine();
            break;
        case PositionFileFormat::NseNew:
            loadNseNewLine();
            break;
        case PositionFileFormat::BackOffice:
            loadBackOfficeLine();
            break;
    }
    ++count_;
    showCount();
}

// The current line read by its layout; an empty line holds no position.
Record PositionImport::readLine(const RecordLayout& layout) const {
    if (file_->line().isEmpty()) file_->fail(QStringLiteral("the line is empty"));
    return ReadEodRecord(layout, *file_);
}

void PositionImport::insertPosition(const QStringList& columns, const QVariantList& values) {
    if (!positionLimits_)
        positionLimits_.emplace(db_, QStringLiteral("SYSADM"), QStringLiteral("POSITION"));
    const QVariantList kept = positionLimits_->fit(columns, values);
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
    db_.exec(QStringLiteral("INSERT INTO SYSADM.POSITION (%1) VALUES (%2)")
                 .arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
             kept);
}

void PositionImport::loadPs03Line() {
    const Record r = readLine(Ps03Layout());
    QStringList columns = Ps03Columns();
    QVariantList values;
    for (const QString& column : Ps03Columns()) {
        const QVariant& v = r.value(column);
        values << (v.typeId() == QMetaType::QDate ? QVariant(isoDateText(v.toDate())) : v);
    }
    columns << QStringLiteral("CONTNAME") << QStringLiteral("EXCHANGE");
    values << Ps03ContractName(r) << exchange();
    insertPosition(columns, values);
}

void PositionImport::loadMcxOldLine() {
    const Record r = readLine(mcxOldLayout());
    const QDate expiry = r.date(kExpiry);
    static const QStringList columns = {
        "PDATE",       "SEG_IND",    "SETT_TYPE",    "CMCODE",          "MEMTYPE",
        "TMCODE",      "ACTYPE",     "CLIENTCD",     "INSTRUMENT_TYPE", "SYMBOL",
        "EXPIRY_DATE", "CONTNAME",   "STRIKE_PRICE", "OPTIONTYPE",      "BFLONGQTY",
        "BFLONGVAL",   "BFSHORTQTY", "BFSHORTVAL",   "BOPEN_QTY",       "BOPEN_VAL",
        "SOPEN_QTY",   "SOPEN_VAL",  "SETTPRICE",    "MTMSETT_VAL",     "EXCHANGE"};
    QVariantList values = {fileDate(),
                           QStringLiteral("F"),
                           QStringLiteral("C"),
                           r.value(QStringLiteral("CMCODE")),
                           QStringLiteral("M"),
                           r.value(QStringLiteral("TMCODE")),
                           r.value(QStringLiteral("ACTYPE")),
                           r.text(QStringLiteral("CLIENTCD")),
                           r.text(QStringLiteral("INSTRUMENT_TYPE")),
                           r.text(QStringLiteral("SYMBOL")),
                           isoDateText(expiry),
                           ContractName(r.text(QStringLiteral("INSTRUMENT_TYPE")),
                                        r.text(QStringLiteral("SYMBOL")), expiry),
                           0,
                           QStringLiteral("FX")};
    for (int i = 14; i <= 21; ++i) values << r.value(columns[i]);
    values << r.value(QStringLiteral("SETTPRICE")) << r.value(QStringLiteral("MTMSETT_VAL"))
           << exchange();
    insertPosition(columns, values);
}

void PositionImport::loadMcxNewLine() {
    const Record r = readLine(mcxNewLayout());
    const QDate expiry = r.date(kExpiry);
    const double longQty = r.whole(QStringLiteral("BFLONGQTY"));
    const double shortQty = r.whole(QStringLiteral("BFSHORTQTY"));
    static const QStringList columns = {
        "PDATE",       "SEG_IND",    "SETT_TYPE",    "CMCODE",          "MEMTYPE",
        "TMCODE",      "ACTYPE",     "CLIENTCD",     "INSTRUMENT_TYPE", "SYMBOL",
        "EXPIRY_DATE", "CONTNAME",   "STRIKE_PRICE", "OPTIONTYPE",      "BFLONGQTY",
        "BFLONGVAL",   "BFSHORTQTY", "BFSHORTVAL",   "BOPEN_QTY",       "BOPEN_VAL",
        "SOPEN_QTY",   "SOPEN_VAL",  "SETTPRICE",    "MTMSETT_VAL",     "EXCHANGE"};
    insertPosition(columns, {fileDate(),
                             QStringLiteral("F"),
                             QStringLiteral("C"),
                             QVariant(),
                             QStringLiteral("M"),
                             QVariant(),
                             QVariant(),
                             r.text(QStringLiteral("CLIENTCD")),
                             r.text(QStringLiteral("INSTRUMENT_TYPE")),
                             r.text(QStringLiteral("SYMBOL")),
                             isoDateText(expiry),
                             ContractName(r.text(QStringLiteral("INSTRUMENT_TYPE")),
                                          r.text(QStringLiteral("SYMBOL")), expiry),
                             0,
                             QStringLiteral("FX"),
                             longQty,
                             longQty * r.number(QStringLiteral("long price")),
                             shortQty,
                             shortQty * r.number(QStringLiteral("short price")),
                             0,
                             0,
                             0,
                             0,
                             0,
                             0,
                             exchange()});
}

double PositionImport::multiplierOf(const QString& securityName) {
    auto it = multipliers_.constFind(securityName);
    if (it != multipliers_.constEnd()) return *it;
    const QVariant m = db_.scalar(QStringLiteral("SELECT COMULTIPLIER FROM SYSADM.COCONTRACTS "
                                                 "WHERE CONTNAME=? AND EXCHANGE=?"),
                                  {securityName, exchange()});
    // A contract the master lacks counts one to one.
    const double multiplier = m.isNull() ? 1.0 : m.toDouble();
    multipliers_.insert(securityName, multiplier);
    return multiplier;
}

void PositionImport::loadNseNewLine() {
    const Record r = readLine(nseNewLayout());
    BroughtForwardRow row;
    row.client = r.text(QStringLiteral("CLIENTCODE"));
    row.instrumentType = r.text(QStringLiteral("INSTRUMENT_TYPE"));
    row.symbol = r.text(QStringLiteral("SYMBOL"));
    row.expiry = r.date(QStringLiteral("EXPIRYDATE"));
    row.strike = r.value(QStringLiteral("STRIKEPRICE"));
    row.optionType = r.text(QStringLiteral("OPTIONTYPE"));
    // The name takes the expiry as read, so that a two-digit year names the contract as the
    // contract master does.
    row.securityName = ContractName(row.instrumentType, row.symbol, row.expiry);
    row.multiplier = multiplierOf(row.securityName);

    const qint64 longQty = r.whole(QStringLiteral("long quantity"));
    const qint64 shortQty = r.whole(QStringLiteral("short quantity"));
    auto write = [&](qint64 quantity, double price) {
        row.quantity = quantity;
        row.unit = quantity;
        row.price = price;
        insertBroughtForward(row, QVariant());
    };
    // The side is long exactly when there is no short quantity.
    if (shortQty == 0) {
        write(longQty, r.number(QStringLiteral("long price")));
        return;
    }
    write(-shortQty, r.number(QStringLiteral("short price")));
    // A line holding both sides keeps its long side too.
    if (longQty != 0) write(longQty, r.number(QStringLiteral("long price")));
}

void PositionImport::loadBackOfficeLine() {
    const Record r = readLine(backOfficeLayout());
    const QString contract = r.text(QStringLiteral("SECURITYNAME"));
    const QVariant lot = db_.scalar(
        QStringLiteral("selecT mktlot from sysadm.cocontracts where contname=? AND EXCHANGE=?"),
        {contract, exchange()});
    if (lot.isNull() && !db_.hasRow(QStringLiteral("SELECT 1 FROM SYSADM.COCONTRACTS WHERE "
                                                   "CONTNAME=? AND EXCHANGE=?"),
                                    {contract, exchange()}))
        throw MissingContract{
            QStringLiteral("%1 line %2: the contract %3 is not in the contract master for %4.")
                .arg(file_->path())
                .arg(file_->lineNumber())
                .arg(contract, exchange())};
    const double mktLot = OraRound(lot.toDouble());
    // A lot no whole number of 64 bits holds is no lot either.
    if (mktLot == 0 || !(std::fabs(mktLot) < 9007199254740992.0))
        r.refuse(QStringLiteral("SECURITYNAME"),
                 QStringLiteral("has no market lot in the contract master"));
    BroughtForwardRow row;
    row.client = r.text(QStringLiteral("CLIENTCODE"));
    row.instrumentType = r.text(QStringLiteral("INSTRUMENT_TYPE"));
    row.symbol = r.text(QStringLiteral("SYMBOL"));
    row.expiry = r.date(QStringLiteral("EXPIRYDATE"));
    row.optionType = r.text(QStringLiteral("OPTIONTYPE"));
    row.securityName = contract;
    row.quantity = r.whole(QStringLiteral("quantity"));
    row.strike = r.value(QStringLiteral("STRIKEPRICE"));
    row.price = r.number(QStringLiteral("price"));
    // UNIT counts lots: a quantity that is no whole number of them is no position. Divided in
    // whole numbers: a double would call 999999999999999999 units a whole number of lots.
    const qint64 lot64 = static_cast<qint64>(mktLot);
    if (row.quantity % lot64 != 0)
        r.refuse(QStringLiteral("quantity"),
                 QStringLiteral("is not a whole number of lots of %1 (the lot of %2)")
                     .arg(QString::number(mktLot, 'f', 0), contract));
    row.unit = row.quantity / lot64;
    insertBroughtForward(row, QVariant());
}

void PositionImport::insertBroughtForward(const BroughtForwardRow& row, const QVariant& tmid) {
    const QVariantList values{positionDate(),   row.instrumentType,
                              row.symbol,       isoDateText(row.expiry),
                              row.strike,       row.optionType,
                              row.securityName, buySell(row.quantity),
                              row.quantity,     row.price,
                              row.price,        row.client,
                              row.client,       tmid,
                              exchange(),       row.multiplier,
                              row.unit};
    if (!tradeLimits_)
        tradeLimits_.emplace(db_, QStringLiteral("SYSADM"), QStringLiteral("COTRNMAST"));
    const QVariantList kept = tradeLimits_->fit(
        {"TRADE_DATE", "INSTRUMENT_TYPE", "SYMBOL", "EXPIRYDATE", "STRIKEPRICE", "OPTIONTYPE",
         "SECURITYNAME", "BUYSELLIND", "TRN_QTY", "TRADEPRICE", "NETPRICE", "CLIENTCODE",
         "ORGCLIENTID", "TMID", "EXCHANGE", "MULTIPLIER", "UNIT"},
        values);
    db_.exec(kInsertBroughtForward, kept);
}

// One brought-forward row per client and contract whose open quantity does not net to zero.
void PositionImport::netPositions() {
    const QString net = QStringLiteral(
        "SUM((NVL(BFLONGQTY,0)+NVL(BOPEN_QTY,0))-(NVL(BFSHORTQTY,0)+NVL(SOPEN_QTY,0)))");
    // The new MCX-SX layout gives no settlement price: the position is carried at its average
    // price, net value over net quantity.
    const QString price =
        format_ == PositionFileFormat::McxNew
            ? QStringLiteral(
                  "ROUND(SUM((NVL(BFLONGVAL,0)+NVL(BOPEN_VAL,0))-(NVL(BFSHORTVAL,0)+"
                  "NVL(SOPEN_VAL,0)))*1.0/") +
                  net + QStringLiteral(",4)")
            : QStringLiteral("SETTPRICE");
    db_.exec(QStringLiteral(
                 "INSERT INTO SYSADM.COTRNMAST (TRADE_DATE,TRADENO,TRADESTATUS,INSTRUMENT_TYPE,"
                 "SYMBOL,EXPIRYDATE,STRIKEPRICE,OPTIONTYPE,SECURITYNAME,BOOKTYPE,BOOKTYPENAME,"
                 "MKT_TYPE,TRN_QTY,TRADEPRICE,NETPRICE,CLIENTCODE,OPENCLOSFLAG,ORGCLIENTID,TMID,"
                 "TRN_BROK,BROKROUND,EXCHANGE,MULTIPLIER,IMP_FLAG,UNIT) "
                 "SELECT ?,0,'13',INSTRUMENT_TYPE,SYMBOL,EXPIRY_DATE,STRIKE_PRICE,OPTIONTYPE,"
                 "NVL(INSTRUMENT_TYPE,'')||NVL(SYMBOL,'')||TO_CHAR(EXPIRY_DATE,'DDMONYYYY'),"
                 "'RL','RL','01',%1,%2,%2,CLIENTCD,'OPEN',CLIENTCD,?,0,0,?,1,'Y',%1 "
                 "FROM SYSADM.POSITION WHERE PDATE=? AND EXCHANGE=? "
                 "GROUP BY PDATE,CLIENTCD,SYMBOL,EXPIRY_DATE,SETTPRICE,INSTRUMENT_TYPE,OPTIONTYPE,"
                 "STRIKE_PRICE HAVING %1<>0")
                 .arg(net, price),
             {positionDate(), job_.memberId, exchange(), fileDate(), exchange()});
}

// The contract's multiplier for the brought-forward rows of the position date. Rows of a
// contract the master lacks keep theirs, and the day's ordinary trades are not touched.
void PositionImport::setMultipliers() {
    const QVariant twice = db_.scalar(
        QStringLiteral("SELECT t.SECURITYNAME FROM SYSADM.COTRNMAST t WHERE t.TRADE_DATE=? AND "
                       "t.EXCHANGE=? AND t.TRADESTATUS='13' AND (SELECT COUNT(*) FROM "
                       "SYSADM.COCONTRACTS c WHERE c.CONTNAME=t.SECURITYNAME AND "
                       "c.EXCHANGE=t.EXCHANGE)>1"),
        {positionDate(), exchange()});
    if (!twice.isNull())
        throw ImportError(QStringLiteral("The contract %1 is in the contract master more than "
                                         "once for %2: its multiplier and lot are ambiguous.")
                              .arg(twice.toString(), exchange()));
    db_.exec(QStringLiteral("UPDATE SYSADM.COTRNMAST SET MULTIPLIER=(SELECT c.COMULTIPLIER FROM "
                            "SYSADM.COCONTRACTS c WHERE c.CONTNAME=COTRNMAST.SECURITYNAME AND "
                            "c.EXCHANGE=COTRNMAST.EXCHANGE) WHERE TRADE_DATE=? AND EXCHANGE=? AND "
                            "TRADESTATUS='13' AND EXISTS (SELECT 1 FROM SYSADM.COCONTRACTS c WHERE "
                            "c.CONTNAME=COTRNMAST.SECURITYNAME AND c.EXCHANGE=COTRNMAST.EXCHANGE)"),
             {positionDate(), exchange()});
}

// The netted quantities are lots; the trade table counts units. UNIT keeps the lots.
void PositionImport::lotsToUnits(qint64 rowsAfter) {
    // Worked exactly: units no number keeps exactly are refused, naming the position.
    db_.exec(QStringLiteral("UPDATE SYSADM.COTRNMAST SET TRN_QTY=TV_UNITS(TRN_QTY,(SELECT c.MKTLOT "
                            "FROM SYSADM.COCONTRACTS c WHERE c.CONTNAME=COTRNMAST.SECURITYNAME AND "
                            "c.EXCHANGE=COTRNMAST.EXCHANGE),'the position of',CLIENTCODE,'in',"
                            "SECURITYNAME) WHERE TRADE_DATE=? AND TRADESTATUS='13' AND "
                            "EXCHANGE=? AND ROWID>?"),
             {positionDate(), exchange(), rowsAfter});
}

// The firm's own positions carry its member id as client code; they are booked under the PRO
// code, the member id staying in ORGCLIENTID.
void PositionImport::ownAccount(const QString& memberColumn) {
    db_.exec(QStringLiteral("UPDATE SYSADM.COTRNMAST SET CLIENTCODE=? WHERE TRADESTATUS='13' AND "
                            "CLIENTCODE=(SELECT %1 FROM SYSADM.PARAMETER)")
                 .arg(memberColumn),
             {job_.proCode});
}

// NSE option positions are carried at the closing price when the daily prices hold one; the
// latest date's price wins.
void PositionImport::nseOptionPrices() {
    const QString closing = QStringLiteral(
        "(SELECT d.CLOSPRICE FROM SYSADM.CODAILYPRICE d WHERE d.CONTNAME=COTRNMAST.SECURITYNAME "
        "AND d.OPTIONTYPE=COTRNMAST.OPTIONTYPE AND d.STRIKEPRICE=COTRNMAST.STRIKEPRICE AND "
        "d.EXCHANGE='NSE' ORDER BY d.WDATE DESC LIMIT 1)");
    db_.exec(QStringLiteral("UPDATE SYSADM.COTRNMAST SET TRADEPRICE=%1,NETPRICE=%1 WHERE "
                            "TRADESTATUS='13' AND SECURITYNAME LIKE 'OPT%' AND EXCHANGE='NSE' AND "
                            "%1 IS NOT NULL")
                 .arg(closing));
}

}  // namespace

PositionFileFormat ChoosePositionImport(const QString& exchange, bool orbell, bool newFormat) {
    if (orbell) return PositionFileFormat::BackOffice;
    if (exchange == QLatin1String("NSE"))
        return newFormat ? PositionFileFormat::NseNew : PositionFileFormat::NsePs03;
    if (exchange == QLatin1String("BSE")) return PositionFileFormat::Bse;
    return newFormat ? PositionFileFormat::McxNew : PositionFileFormat::McxOld;
}

const RecordLayout& PositionFileLayout(PositionFileFormat format) {
    switch (format) {
        case PositionFileFormat::NsePs03:
        case PositionFileFormat::Bse:
            break;
        case PositionFileFormat::NseNew:
            return nseNewLayout();
        case PositionFileFormat::McxOld:
            return mcxOldLayout();
        case PositionFileFormat::McxNew:
            return mcxNewLayout();
        case PositionFileFormat::BackOffice:
            return backOfficeLayout();
    }
    return Ps03Layout();
}

int ImportPositionFile(Database& db, Interaction& ui, PositionFileFormat format,
                       const PositionImportJob& job) {
    return PositionImport(db, ui, format, job).run();
}

}  // namespace tv
