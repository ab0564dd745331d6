#include "contract_master_import.h"

#include <QDate>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>

#include "back_office_link.h"
#include "contract_name.h"
#include "database.h"
#include "db_helpers.h"
#include "eod_line_file.h"
#include "interaction.h"
#include "oracle_values.h"
#include "session.h"
#include "trade_import_steps.h"

namespace tv {

namespace {

const QString kImported = QStringLiteral("File Successfully Imported");

// The checks every contract import makes before it touches anything. False when the run stops.
bool fileNamed(Interaction& ui, const ContractImportJob& job) {
    if (!job.file.isEmpty()) return true;
    ui.message(QStringLiteral("Specify the file to import."), QStringLiteral("Information"),
               Icon::Information);
    return false;
}

std::optional<QDate> businessDate(Interaction& ui, const ContractImportJob& job) {
    const auto date = parseDdMmYyyy(job.businessDate);
    if (!date) ui.message(QStringLiteral("Invalid Date"));
    return date;
}

void beforeWrite(const ContractImportJob& job) {
    if (job.beforeWrite) job.beforeWrite();
}

void showCount(const ContractImportJob& job, int count) {
    if (job.showCount) job.showCount(count);
}

// "Delete ": all contracts of the exchange go; the file is not read.
void deleteExchangeContracts(Database& db, Interaction& ui, const ContractImportJob& job,
                             const QString& exchange) {
    beforeWrite(job);
    db.exec(QStringLiteral("DELETE FROM SYSADM.COCONTRACTS WHERE EXCHANGE=? "), {exchange});
    ui.message(QStringLiteral("Successfully Deleted "), QStringLiteral("Message"),
               Icon::Information);
}

bool contractExists(Database& db, const QString& name, const QString& exchange) {
    return db.hasRow(QStringLiteral("select CONTNAME,EXPIRYDATE from sysadm.cocontracts where "
                                    "CONTNAME=? and exchange=?"),
                     {name, exchange});
}

// A contract's values as COCONTRACTS keeps them, `columns` naming the bound ones; what it
// cannot keep is refused, and the run names the line.
QVariantList checkContract(Database& db, const QStringList& columns, const QVariantList& values) {
    return ColumnLimits(db, QStringLiteral("SYSADM"), QStringLiteral("COCONTRACTS"))
        .fit(columns, values);
}

// What a run stopped at a line tells of the contracts added before it, which stay.
QString addedBefore(int count) {
    if (count == 0) return QStringLiteral("\nNo contract was added.");
    if (count == 1) return QStringLiteral("\n1 contract was added before this line and stays.");
    return QStringLiteral("\n%1 contracts were added before this line and stay.").arg(count);
}

// Runs an import over its file's lines: `body` reads them from the start of the file, counting
// the contracts it adds. A file without a contract line (`isRecord`, after `headerLines`) is
// refused before the purge, naming `records`; an unreadable line ends the run with a message,
// keeping what was added.
template <class Body>
int runLines(Interaction& ui, const ContractImportJob& job, int headerLines,
             const std::function<bool(const EodLineFile&)>& isRecord, const QString& records,
             Body&& body) {
    int count = 0;
    std::unique_ptr<EodLineFile> file;
    try {
        if (!EodFileHoldsRecord(job.file, headerLines, isRecord))
            throw ImportError(QStringLiteral("File %1 holds no %2; nothing was imported.")
                                  .arg(job.file, records));
        file = std::make_unique<EodLineFile>(job.file);
        beforeWrite(job);
        body(*file, count);
    } catch (const ImportError& e) {
        const bool atLine = file && file->lineNumber() > 0;
        ui.message(atLine ? e.message() + addedBefore(count) : e.message());
        return count;
    }
    ui.message(kImported);
    return count;
}

}  // namespace

int NSE_import(Database& db, Interaction& ui, const ContractImportJob& job) {
    if (!fileNamed(ui, job)) return 0;
    if (job.deleteContracts) {
        deleteExchangeContracts(db, ui, job, QStringLiteral("NSE"));
        return 0;
    }
    const auto business = businessDate(ui, job);
    if (!business) return 0;
    const QString records = QStringLiteral("contract line");
    return runLines(ui, job, 0, {}, records, [&](EodLineFile& file, int& count) {
        // The count box keeps the last run's figure until a contract is added.
        file.forEachLine([&] {
            const Record f =
                ReadEodRecord(ContractFileLayout(ContractImportKind::NseContracts), file);
            const QDate expiry = f.date("EXPIRYDATE");
            const QString type = f.text("INSTRUMENT_TYPE");
            const QString symbol = f.text("SYMBOL");
            const QString name = ContractName(type, symbol, expiry);
            if (contractExists(db, name, QStringLiteral("NSE"))) return;
            if (expiry <= *business) return;
            const CurrencyLot lot = CurrencyLotRule(symbol);
            const QVariantList values{type, symbol,     isoDateText(expiry),
                                      name, lot.mktLot, lot.multiplier};
            const QVariantList kept = checkContract(
                db,
                {"INSTRUMENT_TYPE", "SYMBOL", "EXPIRYDATE", "CONTNAME", "MKTLOT", "COMULTIPLIER"},
                values);
            db.exec(
                QStringLiteral(" insert into sysadm.cocontracts(instrument_type,symbol,expirydate,"
                               "contname,mktlot,comultiplier,exchange) values (?,?,?,?,?,?,'NSE')"),
                kept);
            showCount(job, ++count);
        });
    });
}

int MCX_IMPORT(Database& db, Interaction& ui, const ContractImportJob& job) {
    if (!fileNamed(ui, job)) return 0;
    if (job.deleteContracts) {
        deleteExchangeContracts(db, ui, job, QStringLiteral("MCX"));
        return 0;
    }
    const auto business = businessDate(ui, job);
    if (!business) return 0;
    static const QStringList kNewTypes = {QStringLiteral("FUTCUR"), QStringLiteral("OPTCUR"),
                                          QStringLiteral("FUTIRF")};
    static const QString kUpdateType = QStringLiteral("FUTCOM");
    // Headers and other instruments are passed over, whatever else their lines hold: only these
    // lines count as contracts, their instrument type read before the rest of the line. The
    // types are the file's capitals.
    static const RecordLayout kind = RecordLayout::WithTail(
        QStringLiteral("MCX_IMPORT"), ',', {KeyOrBlank(0, QStringLiteral("INSTRUMENT_TYPE"))});
    auto isRecord = [](const EodLineFile& file) {
        const QString type = ReadLineHead(kind, file).text(QStringLiteral("INSTRUMENT_TYPE"));
        return kNewTypes.contains(type) || type == kUpdateType;
    };
    const QString records = QStringLiteral("FUTCUR, OPTCUR, FUTIRF or FUTCOM line");
    return runLines(ui, job, 0, isRecord, records, [&](EodLineFile& file, int& count) {
        showCount(job, 0);
        file.forEachLine([&] {
            if (!isRecord(file)) return;
            const Record f =
                ReadEodRecord(ContractFileLayout(ContractImportKind::McxContracts), file);
            const QString type = f.text("INSTRUMENT_TYPE");
            const QDate expiry = f.date("EXPIRYDATE");
            const QString name = ContractName(type, f.text("SYMBOL"), expiry);
            // Lot and multiplier as the file gives them.
            const qint64 lot = f.whole("MKTLOT");
            const double denominator = f.number("MULTIPLIER_DENOMINATOR");
            if (denominator == 0)
                f.refuse("MULTIPLIER_DENOMINATOR", QStringLiteral("is zero"));
            const double numerator = f.number("MULTIPLIER_NUMERATOR");
            const double multiplier = numerator / denominator;
            // A quotient past what the column holds, or lost below what a double holds, is no
            // multiplier of the contract.
            if ((multiplier == 0 && numerator != 0) || !CheckNumber(multiplier))
                f.refuse("MULTIPLIER_DENOMINATOR",
                         QStringLiteral("gives a multiplier no NUMBER column holds"));
            if (type == kUpdateType) {
                // The lot and multiplier of a contract that exists; not counted.
                db.exec(QStringLiteral("update sysadm.cocontracts set comultiplier=?,mktlot=? "
                                       "where exchange='MCX' and contname=?"),
                        {multiplier, lot, name});
                return;
            }
            if (contractExists(db, name, QStringLiteral("MCX"))) return;
            if (expiry <= *business) return;
            const QVariantList values{type,      f.text("SYMBOL"),    isoDateText(expiry),
                                      name,      f.text("PRICEUNIT"), f.text("QTY"),
                                      lot,       f.text("QTY"),       lot,
                                      multiplier};
            const QVariantList kept =
                checkContract(db,
                              {"INSTRUMENT_TYPE", "SYMBOL", "EXPIRYDATE", "CONTNAME", "PRICEUNIT",
                               "QTY", "DELVLOT", "DELVUNIT", "MKTLOT", "COMULTIPLIER"},
                              values);
            db.exec(QStringLiteral("insert into sysadm.cocontracts(INSTRUMENT_TYPE,SYMBOL,"
                                   "EXPIRYDATE,CONTNAME,OPTIONTYPE,PRICEUNIT,QTY,DELVLOT,DELVUNIT,"
                                   "MKTLOT,MKTTYPE,EXCHANGE,COMULTIPLIER) values "
                                   "(?,?,?,?,'FF',?,?,?,?,?,'F','MCX',?)"),
                    kept);
            showCount(job, ++count);
        });
    });
}

int BSEImport(Database& db, Interaction& ui, const ContractImportJob& job) {
    if (!fileNamed(ui, job)) return 0;
    const auto business = businessDate(ui, job);
    if (!business) return 0;
    const QString records = QStringLiteral("contract line after its header");
    return runLines(ui, job, 1, {}, records, [&](EodLineFile& file, int& count) {
        showCount(job, 0);
        file.next();  // the header
        file.forEachLine([&] {
            const Record f =
                ReadEodRecord(ContractFileLayout(ContractImportKind::BseContracts), file);
            const QDate expiry = f.date("EXPIRYDATE");
            const QString type = f.text("INSTRUMENT_TYPE");
            const QString symbol = f.text("SYMBOL");
            const QString name = ContractName(type, symbol, expiry);
            const CurrencyLot rule = CurrencyLotRule(symbol);
            if (contractExists(db, name, QStringLiteral("BSE"))) {
                // Existing contracts are brought in line with the rule, whatever their expiry.
                db.exec(QStringLiteral("update sysadm.cocontracts set comultiplier=?,mktlot=? "
                                       "where exchange='BSE' and contname=?"),
                        {rule.multiplier, rule.mktLot, name});
                return;
            }
            if (expiry <= *business) return;
            const QVariantList values{
                type,        symbol,         isoDateText(expiry), name, f.text("OPTIONTYPE"),
                rule.mktLot, rule.multiplier};
            const QVariantList kept =
                checkContract(db,
                              {"INSTRUMENT_TYPE", "SYMBOL", "EXPIRYDATE", "CONTNAME", "OPTIONTYPE",
                               "MKTLOT", "COMULTIPLIER"},
                              values);
            db.exec(QStringLiteral("insert into sysadm.cocontracts(INSTRUMENT_TYPE,SYMBOL,"
                                   "EXPIRYDATE,CONTNAME,OPTIONTYPE,MKTLOT,MKTTYPE,EXCHANGE,"
                                   "COMULTIPLIER) values (?,?,?,?,?,?,'F','BSE',?)"),
                    kept);
            showCount(job, ++count);
        });
    });
}

ContractImportKind ChooseContractImport(const QString& exchange, bool mcxBroadcast,
                                        bool nseBroadcast, bool bseBroadcast) {
    if (exchange == QLatin1String("NSE"))
        return nseBroadcast ? ContractImportKind::NseBroadcast : ContractImportKind::NseContracts;
    if (exchange == QLatin1String("MCX"))
        return mcxBroadcast ? ContractImportKind::McxBroadcast : ContractImportKind::McxContracts;
    if (exchange == QLatin1String("BSE"))
        return bseBroadcast ? ContractImportKind::BseBroadcast : ContractImportKind::BseContracts;
    return ContractImportKind::None;
}

int PurgeRolledExpiry(Database& db, const SettingsGlobals& settings, const QString& exchange) {
    if (settings.OldExp.isEmpty() || settings.NewExp.isEmpty()) return 0;
    return db.exec(QStringLiteral("DELETE FROM SYSADM.COCONTRACTS WHERE "
                                  "EXPIRYDATE=TO_DATE(?,'DD-MM-YYYY') AND EXCHANGE=?"),
                   {settings.NewExp, exchange});
}

namespace {

// The back office's contracts as they are copied: each value read as a file's field is, within
// the column it fills; the type, symbol, name and exchange a contract is looked up by trimmed as
// the files' keys are, the rest kept as the back office writes it; a blank gives NULL, as the
// copy always stored it.
const RecordLayout& backOfficeContracts() {
    const auto contracts = [](const char* column) {
        return LayoutColumn{QStringLiteral("COCONTRACTS"), QLatin1String(column)};
    };
    const auto key = [&](int position, const char* column) {
        return BackOfficeKeyField(position, QLatin1String(column), contracts(column));
    };
    static const RecordLayout layout = RecordLayout::WithTail(
        QStringLiteral("CUCONTRACTS"), QChar(),
        {key(0, "INSTRUMENT_TYPE"), key(1, "SYMBOL"),
         BackOfficeDateField(2, QStringLiteral("EXPIRYDATE"), LayoutBlank::Null),
         key(3, "CONTNAME"),
         WholeField(4, "MKTLOT", contracts("MKTLOT"), LayoutSign::NotNegative, LayoutBlank::Null),
         NumberField(5, "COMULTIPLIER", contracts("COMULTIPLIER"), LayoutSign::Any,
                     LayoutBlank::Null),
         key(6, "EXCHANGE")});
    return layout;
}

}  // namespace

bool UpdateContractsFromBackOffice(Database& db, Interaction& ui, const QString& link) {
    const QString shown = link.trimmed().isEmpty() ? QStringLiteral("(none)") : link.trimmed();
    auto refuse = [&](const QString& cause) {
        ui.message(QStringLiteral("Contract Master Not Updated From Back Office (link %1): %2\n"
                                  "The contract master is unchanged.")
                       .arg(shown, cause),
                   QStringLiteral("Error"), Icon::Exclamation);
        return false;
    };
    try {
        // Attached before the transaction: SQLite cannot attach inside one.
        const QString name = OpenBackOfficeLink(db, link);
        Transaction tx(db);
        db.exec(QStringLiteral("TRUNCATE TABLE SYSADM.COCONTRACTS"));
        const RecordLayout& layout = backOfficeContracts();
        const FarTable far(db, name, QStringLiteral("SYSADM.CUCONTRACTS"), layout);
        if (far.rows() == 0) throw DbError(QStringLiteral("the back office holds no contract"));
        // A contract is looked up by its name on its exchange: one given twice would be stored
        // twice.
        far.requireUnique({QStringLiteral("CONTNAME"), QStringLiteral("EXCHANGE")});
        QStringList columns;
        for (const LayoutField& f : layout.fields()) columns << f.name;
        db.exec(QStringLiteral("insert into sysadm.cocontracts(%1) select %1 from %2 order by "
                               "TV_ROW")
                    .arg(columns.join(QLatin1Char(',')), far.name()));
        tx.commit();
    } catch (const DbError& e) {
        // Ended by the program's Exit: no failure of its own to tell.
        db.rethrowWhatInterrupted();
        return refuse(e.message());
    }
    ui.message(QStringLiteral("Contract Master Updated From Back Office"));
    return true;
}

const RecordLayout& ContractFileLayout(ContractImportKind kind) {
    // An expiry as the files write it ("26-JUN-08", "26-JUN-2008"); a two-digit year is 20yy.
    const QStringList expiry = {QStringLiteral("DD-MON-YY")};
    const auto contracts = [](const char* column) {
        return LayoutColumn{QStringLiteral("COCONTRACTS"), QLatin1String(column)};
    };
    // A text stored without the blanks around it; a blank one NULL.
    const auto trimmedText = [&](int position, const char* column) {
        return Into(KeyOrBlank(position, QLatin1String(column)), contracts(column));
    };
    // NSE: no header, every line a contract; fields past the fourth are not read.
    static const RecordLayout nse = RecordLayout::WithTail(
        QStringLiteral("NSE_import"), ',',
        {KeyField(1, "INSTRUMENT_TYPE", contracts("INSTRUMENT_TYPE")),
         KeyField(2, "SYMBOL", contracts("SYMBOL")), DateField(3, "EXPIRYDATE", expiry)});
    // MCX-SX: the lines of the instrument types taken, read up to the multiplier's denominator;
    // an empty numerator is 0, and a denominator must be given. The numerator and denominator
    // are only divided: they take what the multiplier's column, a NUMBER, holds.
    static const RecordLayout mcx = RecordLayout::WithTail(
        QStringLiteral("MCX_IMPORT"), ',',
        {KeyField(0, "INSTRUMENT_TYPE", contracts("INSTRUMENT_TYPE")),
         KeyField(4, "SYMBOL", contracts("SYMBOL")), DateField(9, "EXPIRYDATE", expiry),
         trimmedText(12, "PRICEUNIT"), trimmedText(13, "QTY"),
         WholeField(18, "MKTLOT", contracts("MKTLOT"), LayoutSign::NotNegative),
         NumberField(48, "MULTIPLIER_NUMERATOR", contracts("COMULTIPLIER"), LayoutSign::Any,
                     LayoutBlank::Zero),
         NumberField(49, "MULTIPLIER_DENOMINATOR", contracts("COMULTIPLIER"))});
    // BSE: a header line, then contracts; fields past the option type are not read.
    static const RecordLayout bse =
        RecordLayout::WithTail(QStringLiteral("BSEImport"), ',',
                               {KeyField(2, "INSTRUMENT_TYPE", contracts("INSTRUMENT_TYPE")),
                                KeyField(3, "SYMBOL", contracts("SYMBOL")),
                                DateField(6, "EXPIRYDATE", expiry), trimmedText(8, "OPTIONTYPE")});
    switch (kind) {
        case ContractImportKind::McxContracts:
            return mcx;
        case ContractImportKind::BseContracts:
            return bse;
        default:
            return nse;
    }
}

}  // namespace tv
