#include "position_file_import.h"

#include <QHash>
#include <QStringList>
#include <QVariant>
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
#include "text_lines.h"

namespace tv {

namespace {

const QString kValidate = QStringLiteral("Validate");
const QString kMessage = QStringLiteral("Message");

// The back-office file names a contract the master lacks: the operator must import the master.
struct MissingContract {};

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
    double quantity = 0;
    double price = 0;
    QString client;
    double multiplier = 1;
    double unit = 0;
};

QString buySell(double quantity) {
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
    QDate dateField(const QString& text, const QString& mask, int position);
    QVariant strikeField(const QString& text, int position);
    double numberField(const QString& text, int position, const QString& what);
    double quantityField(const QString& text, int position, const QString& what);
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
    } catch (const MissingContract&) {
        count_ = 0;
        showCount();
        ui_.message(QStringLiteral("Import Latest Contract Master File!"), kValidate,
                    Icon::Information);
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
            const QString first = file_->fields().first();
            const auto date = Ps03Date(first);
            if (!date)
                file_->fail(QStringLiteral("the file date \"%1\" (field 1) is not a date")
                                .arg(CutField(first)));
            return *date == job_.fileDate;
        }
        case PositionFileFormat::McxOld: {
            firstLine(QStringLiteral("the file is empty"));
            failBlankLine();
            const QString first = file_->fields().first();
            const QString text = first.mid(0, 2) + QLatin1Char('-') + first.mid(2, 3) +
                                 QLatin1Char('-') + first.mid(5, 4);
            const auto date = Ps03Date(text);
            if (!date)
                file_->fail(QStringLiteral("the file date \"%1\" (field 1) is not a date DDMONYYYY")
                                .arg(CutField(first)));
            return *date == job_.fileDate;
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

QDate PositionImport::dateField(const QString& text, const QString& mask, int position) {
    return file_->date(text, position, QStringLiteral("expiry date"), mask);
}

// The quantities and prices these layouts read with the system's leading-number rule: a field
// must be wholly a number, and an empty one is 0 as that rule has it.
double PositionImport::numberField(const QString& text, int position, const QString& what) {
    return file_->number(text, position, what, 0.0);
}

// A quantity: a whole number, an empty one 0 as the leading-number rule has it.
double PositionImport::quantityField(const QString& text, int position, const QString& what) {
    return static_cast<double>(file_->whole(text, position, what, 0));
}

// A strike written as text goes into a number column: empty is no strike, anything else must be
// a number.
QVariant PositionImport::strikeField(const QString& text, int position) {
    if (text.trimmed().isEmpty()) return QVariant();
    return file_->number(text, position, QStringLiteral("strike price"));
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
    const Ps03Record r = ReadPs03Record(*file_);
    QStringList columns = Ps03Columns();
    QVariantList values;
    for (int position = 1; position <= kPs03Fields; ++position) {
        if (position == 1)
            values << isoDateText(r.fileDate);
        else if (position == 11)
            values << isoDateText(r.expiry);
        else if (Ps03IsNumber(position))
            values << r.number(position);
        else
            values << r.field(position);
    }
    columns << QStringLiteral("CONTNAME") << QStringLiteral("EXCHANGE");
    values << r.contractName() << exchange();
    insertPosition(columns, values);
}

void PositionImport::loadMcxOldLine() {
    const QStringList f = file_->fieldsAtLeast(31);
    const QDate expiry = dateField(f[7], QStringLiteral("DDMONYYYY"), 8);
    static const QStringList columns = {
        "PDATE",       "SEG_IND",    "SETT_TYPE",    "CMCODE",          "MEMTYPE",
        "TMCODE",      "ACTYPE",     "CLIENTCD",     "INSTRUMENT_TYPE", "SYMBOL",
        "EXPIRY_DATE", "CONTNAME",   "STRIKE_PRICE", "OPTIONTYPE",      "BFLONGQTY",
        "BFLONGVAL",   "BFSHORTQTY", "BFSHORTVAL",   "BOPEN_QTY",       "BOPEN_VAL",
        "SOPEN_QTY",   "SOPEN_VAL",  "SETTPRICE",    "MTMSETT_VAL",     "EXCHANGE"};
    QVariantList values = {fileDate(),
                           QStringLiteral("F"),
                           QStringLiteral("C"),
                           f[1],
                           QStringLiteral("M"),
                           f[2],
                           f[3],
                           f[4],
                           f[5],
                           f[6],
                           isoDateText(expiry),
                           ContractName(f[5], f[6], expiry),
                           0,
                           QStringLiteral("FX")};
    for (int i = 10; i <= 17; ++i) values << numberField(f[i], i + 1, columns[i + 4]);
    values << numberField(f[28], 29, QStringLiteral("SETTPRICE"))
           << numberField(f[30], 31, QStringLiteral("MTMSETT_VAL")) << exchange();
    insertPosition(columns, values);
}

void PositionImport::loadMcxNewLine() {
    const QStringList f = file_->fieldsAtLeast(11);
    // The expiry is a date text as the exchange writes it: DD-MON-YYYY, or dd-mm-yyyy.
    QDate expiry;
    if (const auto d = Ps03Date(f[4]))
        expiry = *d;
    else
        expiry = dateField(f[4], QStringLiteral("DD-MM-YYYY"), 5);
    const double longQty = quantityField(f[7], 8, QStringLiteral("long quantity"));
    const double shortQty = quantityField(f[9], 10, QStringLiteral("short quantity"));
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
                             f[1],
                             f[2],
                             f[3],
                             isoDateText(expiry),
                             ContractName(f[2], f[3], expiry),
                             0,
                             QStringLiteral("FX"),
                             longQty,
                             longQty * numberField(f[8], 9, QStringLiteral("long price")),
                             shortQty,
                             shortQty * numberField(f[10], 11, QStringLiteral("short price")),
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
    const QStringList f = file_->fieldsAtLeast(11);
    BroughtForwardRow row;
    row.client = f[1];
    row.instrumentType = f[2];
    row.symbol = f[3];
    row.expiry = dateField(f[4], QStringLiteral("DD-MON-YY"), 5);
    row.strike = strikeField(f[5], 6);
    row.optionType = f[6];
    // The name takes the expiry as read, so that a two-digit year names the contract as the
    // contract master does.
    row.securityName = f[2].trimmed() + f[3].trimmed() + ContractExpiryText(row.expiry);
    row.multiplier = multiplierOf(row.securityName);

    const double longQty = quantityField(f[7], 8, QStringLiteral("long quantity"));
    auto longPrice = [&] { return numberField(f[8], 9, QStringLiteral("long price")); };
    auto write = [&](double quantity, double price) {
        row.quantity = quantity;
        row.unit = quantity;
        row.price = price;
        insertBroughtForward(row, QVariant());
    };
    if (f[9] == QLatin1String("0")) {
        write(longQty, longPrice());
        return;
    }
    write(-quantityField(f[9], 10, QStringLiteral("short quantity")),
          numberField(f[10], 11, QStringLiteral("short price")));
    // A line holding both sides keeps its long side too.
    if (longQty != 0) write(longQty, longPrice());
}

void PositionImport::loadBackOfficeLine() {
    const QStringList f = file_->fieldsAtLeast(9);
    const QVariant lot = db_.scalar(
        QStringLiteral("selecT mktlot from sysadm.cocontracts where contname=? AND EXCHANGE=?"),
        {f[5], exchange()});
    if (lot.isNull() && !db_.hasRow(QStringLiteral("SELECT 1 FROM SYSADM.COCONTRACTS WHERE "
                                                   "CONTNAME=? AND EXCHANGE=?"),
                                    {f[5], exchange()}))
        throw MissingContract{};
    const double mktLot = OraRound(lot.toDouble());
    if (mktLot == 0)
        file_->fail(
            QStringLiteral("the contract \"%1\" (field 6) has no market lot in the contract master")
                .arg(CutField(f[5])));
    BroughtForwardRow row;
    row.client = f[0];
    row.instrumentType = f[1];
    row.symbol = f[2];
    row.expiry = dateField(f[3], QStringLiteral("DD-MON-YY"), 4);
    row.optionType = f[4];
    row.securityName = f[5];
    row.quantity = numberField(f[6], 7, QStringLiteral("quantity"));
    row.strike = strikeField(f[7], 8);
    row.price = numberField(f[8], 9, QStringLiteral("price"));
    // UNIT is a whole number of lots.
    row.unit = OraRound(row.quantity / mktLot);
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
    db_.exec(QStringLiteral("UPDATE SYSADM.COTRNMAST SET TRN_QTY=TRN_QTY*(SELECT c.MKTLOT FROM "
                            "SYSADM.COCONTRACTS c WHERE c.CONTNAME=COTRNMAST.SECURITYNAME AND "
                            "c.EXCHANGE=COTRNMAST.EXCHANGE) WHERE TRADE_DATE=? AND "
                            "TRADESTATUS='13' AND EXCHANGE=? AND ROWID>?"),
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

int ImportPositionFile(Database& db, Interaction& ui, PositionFileFormat format,
                       const PositionImportJob& job) {
    return PositionImport(db, ui, format, job).run();
}

}  // namespace tv
