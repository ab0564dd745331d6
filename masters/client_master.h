#pragma once

#include "oracle_values.h"

// The client master: one row per client code in SYSADM.PARTYMST with the client's name, branch,
// group, contact, SMS switch, two percentage limits and five turnover charge rates. The window
// ClientMaster edits it through these functions; they take and give the window's boxes as text.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace tv {

class Database;

// The entry boxes of the window, by their columns.
struct ClientFields {
    QString code;        // Text1  PAR_CODE
    QString name;        // Text2  PAR_NAME
    QString branch;      // Text3  BRANCHIND
    QString group;       // Text4  GROUPCLIENT
    QString email;       // Text5  EMAILNO
    QString mobile;      // Text6  MOBILENOS
    QString limitPer;    // Text8  LIMIT_PER
    QString expoPer;     // Text9  EXPOMGN_PER
    QString nseChrg;     // Text10 NSE_CHRG
    QString mcxChrg;     // Text11 MCX_CHRG
    QString nseOptChrg;  // Text12 NSE_CHRG_OPT
    QString useChrg;     // Text13 USE_CHRG
    QString bseChrg;     // Text14 BSE_CHRG
    QString smsEnable;   // Combo2 SMS_ENABLE ("Y" or "N")
};

// The client of `code` exactly as given (the window upper-cases it first); nullopt when there
// is none. NULL columns give empty boxes, a NULL SMS switch "N"; numbers read as plain figures
// ("12.5", "0.25", "100").
std::optional<ClientFields> LookupClient(Database& db, const QString& code);

// The first save check that fails, with the box that gets the focus; nullopt when all pass.
// A box counts as empty only when it holds no character at all.
struct ClientCheck {
    QString message;
    QString box;
};
std::optional<ClientCheck> CheckClient(const ClientFields& fields);

// Writes the client: the row of the code (upper-cased) is updated, or added when there is
// none. GROUPLEVEL1 and GROUPCODE become 'Sundry Debtors/Creditors'. The percentage and charge
// boxes are read with the leading-number rule (an empty box stores NULL) and stored with two
// decimals. Throws DbError, writing nothing, when a value does not fit its column (a code longer
// than the column, a figure of more than 12 integer digits).
void SaveClient(Database& db, const ClientFields& fields);


// The client list: code, name, branch, group, mobile number, e-mail per client, in the order
// the table holds them. `search` keeps the clients whose names begin with it in any case.
enum class ClientListFilter { All, WithoutBranch, WithoutGroup };
QList<QStringList> ClientList(Database& db, const QString& search, ClientListFilter filter);

// The branch, group and mobile numbers from the back office. With `currLink` empty: clients
// without a branch (group) take the one of their row in the party master behind the link FXDATA.
// With `currLink` set: every client with a row in that link's SYSADM.CUPARTYMST takes its
// branch, group and mobile number; a client without one keeps its own. The link must be one of
// the installation's `links`; throws DbError otherwise and on any database failure. Every row
// of the party master is read as a file's fields (FarTable), the code trimmed, before any is
// matched with our clients, and what a client takes is held to our columns; the clients are
// updated in one transaction, all or none.
void UpdateBranchFromBackOffice(Database& db, const QMap<QString, QString>& links,
                                const QString& currLink);

}  // namespace tv
