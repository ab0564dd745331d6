#include "opening_balance_import.h"

#include <QFileInfo>
#include <cmath>
#include <limits>
#include <optional>

#include "back_office_link.h"
#include "database.h"
#include "db_helpers.h"
#include "import_text_file.h"
#include "interaction.h"
#include "margin_file_support.h"
#include "oracle_values.h"
#include "record_layout.h"

namespace tv {

namespace {

const QString kInsert = QStringLiteral(
    "INSERT INTO SYSADM.PARTYTRN (PARTY_CD, EXCHANGE, WDATE, CREDIT, DEBIT, TRN_TYPE, "
    "VALUE_DATE) VALUES (?, ?, ?, ?, ?, 'O', ?)");

// Writes the ledger's opening rows, the table's limits read once.
class BalanceWriter {
  public:
    explicit BalanceWriter(Database& db)
        : db_(db), limits_(db, QStringLiteral("SYSADM"), QStringLiteral("PARTYTRN")) {}

    // A balance goes into exactly one amount column: in the client's favour as CREDIT, owed as
    // DEBIT, as the column keeps it. A figure read as its column keeps it stays as it is: a
    // double written as the figure (12345678901234.56), or a whole number of 64 bits
    // (9007199254740993), which a double would cut.
    void insert(const QString& client, const QString& exchange, const QDate& date,
                const QVariant& balance) {
        QVariant credit = 0, debit = 0;
        if (balance.typeId() == QMetaType::LongLong) {
            const qint64 b = balance.toLongLong();
            // The magnitude of the least 64-bit number is past them.
            if (b == std::numeric_limits<qint64>::min())
                throw DbError(QStringLiteral("The balance %1 of client %2 cannot be kept exactly "
                                             "here as a DEBIT")
                                  .arg(b)
                                  .arg(client));
            (b > 0 ? credit : debit) = b > 0 ? b : -b;
        } else if (const double b = balance.toDouble(); b != 0) {
            (b > 0 ? credit : debit) = std::fabs(b);
        }
        const QString iso = isoDateText(date);
        // Rounded to the columns' two decimals; a balance beyond what they keep is refused,
        // never stored cut.
        db_.exec(kInsert,
                 limits_.fit({"PARTY_CD", "EXCHANGE", "WDATE", "CREDIT", "DEBIT", "VALUE_DATE"},
                             {client, exchange, iso, credit, debit, iso}));
    }

  private:
    Database& db_;
    ColumnLimits limits_;
};

QDate entryDateOf(const QString& dateText) {
    const FieldReading<QDate> d = ReadDateText(dateText, DateMask(QStringLiteral("dd-mm-yyyy")));
    if (!d)
        throw ImportError(
            QStringLiteral("The date '%1' is not a date (dd-mm-yyyy).").arg(dateText));
    return *d.value;
}

void report(const LedgerProgress& progress, const QString& client, int rows) {
    if (progress.status) progress.status(QStringLiteral("Importing For Client ") + client);
    if (progress.count) progress.count(rows);
}

void deleting(const LedgerProgress& progress) {
    if (progress.status) progress.status(QStringLiteral("Deleting Previous Financial"));
}

void showFailure(Interaction& ui, const std::exception& e) {
    QString text;
    if (const auto* i = dynamic_cast<const ImportError*>(&e))
        text = i->message();
    else if (const auto* d = dynamic_cast<const DbError*>(&e))
        text = d->message();
    else
        text = QString::fromStdString(e.what());
    ui.setBusy(false);
    ui.message(text, QStringLiteral("Error"), Icon::Exclamation);
}

bool fileMissing(Interaction& ui, const QString& path) {
    if (QFileInfo(path).isFile()) return false;
    ui.message(MissingFileText(QStringLiteral("File Doesn't Exist"), path),
               QStringLiteral("Validate"), Icon::Exclamation);
    return true;
}

const QString kLedger = QStringLiteral("PARTYTRN");

// A signed balance: it fills CREDIT, or DEBIT when owed, of one type. A blank one is 0.
LayoutField balanceField(int position) {
    return NumberField(position, QStringLiteral("balance"), {kLedger, "CREDIT"}, LayoutSign::Any,
                       LayoutBlank::Zero);
}

}  // namespace

// The Orbell file: exchange, client, signed balance; fields after the third are not read. A
// blank balance is 0, a line without a balance.
const RecordLayout& OrbellBalanceLayout() {
    static const RecordLayout layout = RecordLayout::WithTail(
        QStringLiteral("Orbell ledger"), QLatin1Char(','),
        {KeyField(0, QStringLiteral("EXCHANGE"), {kLedger, "EXCHANGE"}),
         KeyField(1, QStringLiteral("PARTY_CD"), {kLedger, "PARTY_CD"}), balanceField(2)});
    return layout;
}

// The Dravin file: client and signed balance in fields 1 and 4, separated by "|"; fields 2 and 3
// and those after the fourth are not read.
const RecordLayout& DravinBalanceLayout() {
    static const RecordLayout layout = RecordLayout::WithTail(
        QStringLiteral("Dravin ledger"), QLatin1Char('|'),
        {KeyField(0, QStringLiteral("PARTY_CD"), {kLedger, "PARTY_CD"}), balanceField(3)});
    return layout;
}

namespace {

// A balance file replaces the ledger: `writeLine` writes the row of one record and returns the
// client shown in the status; `afterLast` runs once every line is written.
template <class WriteLine, class AfterLast>
int replaceLedgerFromFile(Database& db, const QString& path, const RecordLayout& layout,
                          const LedgerProgress& progress, WriteLine&& writeLine,
                          AfterLast&& afterLast) {
    ImportTextFile lines(path, ImportTextFile::Refusal::FileCannotBeRead);
    if (!lines.next()) throw ImportError(QStringLiteral("The file %1 is empty.").arg(path));
    Transaction tx(db);
    db.exec(QStringLiteral("truncate table sysadm.partytrn"));
    deleting(progress);
    BalanceWriter writer(db);
    int rows = 0;
    do {
        const Record line = ReadRecord(layout, path, lines.lineNumber(), lines.line());
        if (line.value(QStringLiteral("balance")).toDouble() == 0) continue;
        QString client;
        try {
            client = writeLine(writer, line);
        } catch (const DbError& e) {
            line.line().refuseLine(e.message());
        }
        report(progress, client, ++rows);
    } while (lines.next());
    afterLast();
    tx.commit();
    return rows;
}

}  // namespace

int ImportOrbellBalances(Database& db, const QString& path, const QDate& entryDate,
                         const LedgerProgress& progress) {
    return replaceLedgerFromFile(
        db, path, OrbellBalanceLayout(), progress,
        [&](BalanceWriter& writer, const Record& line) {
            writer.insert(line.text(QStringLiteral("PARTY_CD")),
                          line.text(QStringLiteral("EXCHANGE")), entryDate,
                          line.value(QStringLiteral("balance")));
            // The status shows the client as it was read and stored.
            return line.text(QStringLiteral("PARTY_CD"));
        },
        [] {});
}

int ImportDravinBalances(Database& db, const QString& path, const QDate& entryDate,
                         const LedgerProgress& progress) {
    return replaceLedgerFromFile(
        db, path, DravinBalanceLayout(), progress,
        [&](BalanceWriter& writer, const Record& line) {
            writer.insert(line.text(QStringLiteral("PARTY_CD")), QStringLiteral("MCX"), entryDate,
                          line.value(QStringLiteral("balance")));
            // The status shows the client as it was read and stored.
            return line.text(QStringLiteral("PARTY_CD"));
        },
        [&] {
            // The last non-zero line of a client wins: the ledger was emptied first, so its rows
            // are this file's, in the order of their lines.
            db.exec(
                QStringLiteral("DELETE FROM SYSADM.PARTYTRN WHERE ROWID NOT IN (SELECT "
                               "MAX(ROWID) FROM SYSADM.PARTYTRN GROUP BY PARTY_CD)"));
        });
}

namespace {

// The back office's ledger as it is read, every row of it, before any is filtered or summed.
const RecordLayout& backOfficeLedger() {
    static const RecordLayout layout = RecordLayout::WithTail(
        QStringLiteral("partytrn"), QChar(),
        {BackOfficeKeyField(0, "PARTY_CD"), BackOfficeKeyField(1, "EXCHANGE"),
         BackOfficeFigureField(2, "CREDIT"), BackOfficeFigureField(3, "DEBIT"),
         BackOfficeDateField(4, QStringLiteral("WDATE"), LayoutBlank::Null),
         BackOfficeKeyField(5, "SCRIPCD")});
    return layout;
}

// The back office's client master as it is read: a client's code and account group.
const RecordLayout& backOfficeClients() {
    static const RecordLayout layout = RecordLayout::WithTail(
        QStringLiteral("partymst"), QChar(),
        {BackOfficeKeyField(0, "PAR_CODE"), BackOfficeKeyField(1, "GROUPCODE")});
    return layout;
}

}  // namespace

int PullBackOfficeBalances(Database& db, const QString& link, const QString& backOffUser,
                           BalanceFileFormat clientMaster, bool includeMargin,
                           const QDate& workingDate, const LedgerProgress& progress) {
    if (link.trimmed().isEmpty())
        throw ImportError(
            QStringLiteral("The database link to the back office (BackOffice Link in the "
                           "Parameters) is not set."));
    const QString owner = checkedIdentifier(
        backOffUser.trimmed().isEmpty() ? QStringLiteral("SYSADM") : backOffUser.trimmed());
    // A database cannot be attached inside a transaction: reach the back office first, so an
    // unreachable one fails before the ledger is touched.
    const QString name = OpenBackOfficeLink(db, link);
    const QString master = clientMaster == BalanceFileFormat::Orbell ? QStringLiteral("CUPARTYMST")
                                                                     : QStringLiteral("PARTYMST");

    Transaction tx(db);
    db.exec(QStringLiteral("truncate table sysadm.partytrn"));
    deleting(progress);
    const FarTable ledger(db, name, owner + QStringLiteral(".PARTYTRN"), backOfficeLedger());
    const FarTable clients(db, name, owner + QLatin1Char('.') + master, backOfficeClients());
    // Joined by the client: a client given twice would count its balance twice.
    clients.requireUnique({QStringLiteral("PAR_CODE")});
    const QString margin = includeMargin
                               ? QString()
                               : QStringLiteral(
                                     " AND (T.SCRIPCD IS NULL OR T.SCRIPCD NOT IN ('CDSMarg', "
                                     "'CDSMAR'))");
    // A balance is kept at two decimals: one the amount columns keep as 0 is no balance, and
    // writes no row. Each sum is the exact one at those places (ROUND(SUM(x), 2)), refused by
    // name where no figure here keeps it, never its nearest double.
    const QString sql =
        QStringLiteral(
            "SELECT A.PARTY_CD, A.EXCHANGE, ROUND(SUM(A.BAL), 2) FROM "
            "(SELECT T.PARTY_CD, T.EXCHANGE, ROUND(SUM(NVL(T.CREDIT, 0) - NVL(T.DEBIT, 0)), 2) "
            "AS BAL "
            "FROM %1 T WHERE T.PARTY_CD IS NOT NULL AND T.WDATE <= TO_DATE(?, 'YYYY-MM-DD')%2 "
            "GROUP BY T.PARTY_CD, T.EXCHANGE) A, %3 B "
            "WHERE B.PAR_CODE = A.PARTY_CD AND B.GROUPCODE = 'Sundry Debtors/Creditors' "
            "GROUP BY A.PARTY_CD, A.EXCHANGE HAVING ROUND(SUM(A.BAL), 2) <> 0")
            .arg(ledger.name(), margin, clients.name());
    struct Row {
        QString client, exchange;
        QVariant balance;
    };
    QList<Row> found;
    try {
        Rows q = db.query(sql, {isoDateText(workingDate)});
        while (q.next()) {
            const QString client = q.value(0).toString();
            const QString exchange = q.value(1).toString();
            found.push_back(
                {client, exchange,
                 ledger.figure(
                     q.value(2),
                     QStringLiteral("the balance of client %1 on %2").arg(client, exchange),
                     {kLedger, QStringLiteral("CREDIT")})});
        }
    } catch (const DbError& e) {
        ledger.rethrow(e);
    }
    BalanceWriter writer(db);
    int rows = 0;
    for (const Row& r : found) {
        writer.insert(r.client, r.exchange, workingDate, r.balance);
        report(progress, r.client, ++rows);
    }
    db.exec(QStringLiteral("UPDATE SYSADM.PARTYTRN SET EXCHANGE='MCX' WHERE EXCHANGE='MCXSE'"));
    tx.commit();
    return rows;
}

namespace {

// Runs one source; the outcome is shown as the window shows it. A file of which no line held a
// balance has emptied the ledger: the message says so.
template <class Run>
bool runAndReport(Database& db, Interaction& ui, const QString& path, Run&& run) {
    int rows = 0;
    try {
        rows = run();
    } catch (const std::exception& e) {
        // Ended by the program's Exit: no failure of its own to tell.
        db.rethrowWhatInterrupted();
        showFailure(ui, e);
        return false;
    }
    QString text = QStringLiteral("File Successfully Updated");
    if (!path.isEmpty() && rows == 0)
        text += QStringLiteral("\n%1: no line holds a balance other than 0; the ledger is empty")
                    .arg(path);
    ui.message(text, QStringLiteral("Message"), Icon::Information);
    return true;
}

}  // namespace

bool finimport(Database& db, Interaction& ui, const QString& path, const QString& dateText,
               const LedgerProgress& progress) {
    if (fileMissing(ui, path)) return false;
    return runAndReport(db, ui, path, [&] {
        return ImportOrbellBalances(db, path, entryDateOf(dateText), progress);
    });
}

bool finimport1(Database& db, Interaction& ui, const QString& path, const QString& dateText,
                const LedgerProgress& progress) {
    if (fileMissing(ui, path)) return false;
    return runAndReport(db, ui, path, [&] {
        return ImportDravinBalances(db, path, entryDateOf(dateText), progress);
    });
}

bool depositupd(Database& db, Interaction& ui, const QString& link, const QString& backOffUser,
                BalanceFileFormat clientMaster, bool includeMargin, const QDate& workingDate,
                const LedgerProgress& progress) {
    return runAndReport(db, ui, QString(), [&] {
        return PullBackOfficeBalances(db, link, backOffUser, clientMaster, includeMargin,
                                      workingDate, progress);
    });
}

bool RunOpeningBalanceImport(Database& db, Interaction& ui, const OpeningBalanceRequest& request,
                             const LedgerProgress& progress) {
    if (progress.status) progress.status(QString());
    if (progress.count) progress.count(0);
    if (request.backOfficeLink)
        return depositupd(db, ui, request.currLink, request.backOffUser, request.format,
                          request.includeMargin, request.workingDate, progress);
    if (request.dateText.trimmed().isEmpty()) {
        ui.message(QStringLiteral("Please Specify Date"), QStringLiteral("Validate"),
                   Icon::Exclamation);
        return false;
    }
    if (request.fileName.trimmed().isEmpty()) {
        ui.message(QStringLiteral("File Name Can't Blank"), QStringLiteral("Validate"),
                   Icon::Exclamation);
        return false;
    }
    if (request.format == BalanceFileFormat::Orbell)
        return finimport(db, ui, request.fileName, request.dateText, progress);
    return finimport1(db, ui, request.fileName, request.dateText, progress);
}

}  // namespace tv
