#pragma once

// Opening ledger balances into SYSADM.PARTYTRN: from an Orbell balance file (exchange, client,
// signed balance, comma-separated), a Dravin balance file (client | . | . | signed balance, all
// on MCX) or the back-office ledger read over its database link. Every run replaces the whole
// ledger in one transaction, so a failed run leaves the ledger of the last good run in place.

#include <QDate>
#include <QString>
#include <functional>

namespace tv {

class Database;
class Interaction;
class RecordLayout;

// The layouts of the two balance files' lines (clients trimmed, never empty; a blank balance is
// 0 and writes no row; fields the layouts do not declare are not read).
const RecordLayout& OrbellBalanceLayout();
const RecordLayout& DravinBalanceLayout();

enum class BalanceFileFormat { Orbell, Dravin };

// What a run shows while it works: the status text and the count of rows written.
struct LedgerProgress {
    std::function<void(const QString& status)> status;
    std::function<void(int rows)> count;
};

// The file imports: the rows written. Throws ImportError (file, line) or DbError; the ledger is
// then as it was.
int ImportOrbellBalances(Database& db, const QString& path, const QDate& entryDate,
                         const LedgerProgress& progress);
int ImportDravinBalances(Database& db, const QString& path, const QDate& entryDate,
                         const LedgerProgress& progress);

// The back-office pull: balances up to the working date of clients of the group "Sundry
// Debtors/Creditors", from the ledger `partytrn` and the client master (CUPARTYMST for an Orbell
// back office, partymst for a Dravin one) of schema `backOffUser` over link `link`. Every row
// of both is read as a file's fields first (FarTable: codes trimmed, dates as dates, amounts as
// numbers), then filtered and summed; the ledger is replaced whole or left as it was.
int PullBackOfficeBalances(Database& db, const QString& link, const QString& backOffUser,
                           BalanceFileFormat clientMaster, bool includeMargin,
                           const QDate& workingDate, const LedgerProgress& progress);

// The window's three procedures: each runs its source and shows the outcome ("File Doesn't
// Exist", the error box, "File Successfully Updated"); true when the ledger was replaced.
bool finimport(Database& db, Interaction& ui, const QString& path, const QString& dateText,
               const LedgerProgress& progress);
bool finimport1(Database& db, Interaction& ui, const QString& path, const QString& dateText,
                const LedgerProgress& progress);
bool depositupd(Database& db, Interaction& ui, const QString& link, const QString& backOffUser,
                BalanceFileFormat clientMaster, bool includeMargin, const QDate& workingDate,
                const LedgerProgress& progress);

// The window's Proceed, given its controls' values: validates, runs the chosen source and shows
// the outcome. True when the ledger was replaced.
struct OpeningBalanceRequest {
    bool backOfficeLink = false;  // "BackOffice Link"
    bool includeMargin = true;    // "Include Margin"
    BalanceFileFormat format = BalanceFileFormat::Orbell;
    QString dateText;  // "Date", dd-mm-yyyy
    QString fileName;
    QString currLink, backOffUser;
    QDate workingDate;
};
bool RunOpeningBalanceImport(Database& db, Interaction& ui, const OpeningBalanceRequest& request,
                             const LedgerProgress& progress);

}  // namespace tv
