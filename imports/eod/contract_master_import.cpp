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

// An expiry as the files write it ("26-JUN-08", "26-JUN-2008"); a two-digit year is 20yy.
QDate expiryField(const EodLineFile& file, const QString& field, int position) {
    return file.date(field, position, QStringLiteral("expiry date"), QStringLiteral("DD-MON-YY"));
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
             const std::function<bool(const QString&)>& isRecord, const QString& records,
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
            const QStringList f = file.fieldsAtLeast(4);
            const QDate expiry = expiryField(file, f[3], 4);
            const QString name = ContractName(f[1], f[2], expiry);
            if (contractExists(db, name, QStringLiteral("NSE"))) return;
            if (expiry <= *business) return;
            const CurrencyLot lot = CurrencyLotRule(f[2]);
            const QVariantList values{f[1], f[2],       isoDateText(expiry),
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
    // Headers and other instruments are passed over: only these lines count as contracts.
    auto isRecord = [](const QString& line) {
        const QString type = line.section(QLatin1Char(','), 0, 0);
        return kNewTypes.contains(type) || type == kUpdateType;
    };
    const QString records = QStringLiteral("FUTCUR, OPTCUR, FUTIRF or FUTCOM line");
    return runLines(ui, job, 0, isRecord, records, [&](EodLineFile& file, int& count) {
        showCount(job, 0);
        file.forEachLine([&] {
            QStringList f = file.fieldsAtLeast(10);
            const QString type = f[0];
            // Headers and other instruments are passed over.
            if (!kNewTypes.contains(type) && type != kUpdateType) return;
            const QDate expiry = expiryField(file, f[9], 10);
            const QString name = ContractName(type, f[4], expiry);
            // Lot and multiplier as the file gives them.
            auto lotAndMultiplier = [&] {
                f = file.fieldsAtLeast(50);
                const double lot =
                    static_cast<double>(file.whole(f[18], 19, QStringLiteral("market lot")));
                // An empty numerator or denominator counts as 0.
                const double numerator =
                    file.number(f[48], 49, QStringLiteral("multiplier numerator"), 0.0);
                const double denominator =
                    file.number(f[49], 50, QStringLiteral("multiplier denominator"), 0.0);
                if (denominator == 0)
                    file.fail(QStringLiteral("the multiplier denominator (field 50) is zero"));
                return std::pair{lot, numerator / denominator};
            };
            if (type == kUpdateType) {
                // The lot and multiplier of a contract that exists; not counted.
                const auto [lot, multiplier] = lotAndMultiplier();
                db.exec(QStringLiteral("update sysadm.cocontracts set comultiplier=?,mktlot=? "
                                       "where exchange='MCX' and contname=?"),
                        {multiplier, lot, name});
                return;
            }
            if (contractExists(db, name, QStringLiteral("MCX"))) return;
            if (expiry <= *business) return;
            const auto [lot, multiplier] = lotAndMultiplier();
            const QVariantList values{type,      f[4].trimmed(),  isoDateText(expiry),
                                      name,      f[12].trimmed(), f[13].trimmed(),
                                      lot,       f[13].trimmed(), lot,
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
            QStringList f = file.fieldsAtLeast(7);
            const QDate expiry = expiryField(file, f[6], 7);
            const QString name = ContractName(f[2], f[3], expiry);
            const CurrencyLot rule = CurrencyLotRule(f[3]);
            if (contractExists(db, name, QStringLiteral("BSE"))) {
                // Existing contracts are brought in line with the rule, whatever their expiry.
                db.exec(QStringLiteral("update sysadm.cocontracts set comultiplier=?,mktlot=? "
                                       "where exchange='BSE' and contname=?"),
                        {rule.multiplier, rule.mktLot, name});
                return;
            }
            if (expiry <= *business) return;
            f = file.fieldsAtLeast(9);
            const QVariantList values{f[2],           f[3].trimmed(), isoDateText(expiry), name,
                                      f[8].trimmed(), rule.mktLot,    rule.multiplier};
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
        const int copied = db.exec(
            QStringLiteral("insert into sysadm.cocontracts(instrument_type,symbol,expirydate,"
                           "contname,mktlot,comultiplier,exchange) "
                           " SELECT instrument_type,symbol,expirydate,contname,mktlot,"
                           "comultiplier,exchange FROM SYSADM.CUCONTRACTS@") +
            name + QLatin1Char(' '));
        if (copied == 0) return refuse(QStringLiteral("the back office holds no contract"));
        ColumnLimits(db, QStringLiteral("SYSADM"), QStringLiteral("COCONTRACTS"))
            .checkStored(db, QStringLiteral("1=1"));
        tx.commit();
    } catch (const DbError& e) {
        return refuse(e.message());
    }
    ui.message(QStringLiteral("Contract Master Updated From Back Office"));
    return true;
}

}  // namespace tv
