#pragma once

// The terminal-id map SYSADM.COBRANCHFILE: which exchange terminals trade for which client and
// pro-client codes, which user ids and client codes the trade imports take in, and which id
// prefixes belong to which client. The window cruser maintains the rows of one exchange (its
// station code) through these functions; useridhelp lists them.
//
// Kinds of rows (RECORDTYPE): 'A' valid user id, 'V' valid client code, 'P' valid prefix,
// 'T' prefix, and empty (or 'B', as loaded from outside) for a full terminal record mapping a
// terminal user id (BRANCHCODE) and CTCL id to a client and a pro-client code.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tv {

class Database;

// The kind options of the window, in the order of their option buttons' numbers.
enum class TerminalKind {
    ValidUserId,  // 'A'
    ValidCode,    // 'V'
    ValidPrefix,  // 'P'
    UserId,       // full terminal record: empty kind ('B' is read as one too)
    Prefix,       // 'T'
};

// "A", "V", "P", "" or "T".
QString RecordTypeOf(TerminalKind kind);

// Which of the id, client-code and pro-client boxes a kind uses.
struct KindBoxes {
    bool id = true;
    bool clientCode = false;
    bool proClient = false;
};
KindBoxes BoxesOf(TerminalKind kind);

// The entry boxes of the window.
struct TerminalEntry {
    QString id;               // Text1 the terminal user id, valid user id, valid code or prefix
    QString clientCode;       // Text2
    QString proClient;        // Text3
    QString reversal;         // Text5 reversal code (kind 'V')
    QString ctclId;           // Text6
    QString loginId;          // Text8
    bool ctclSwitch = false;  // Check1: the CTCL id is required and picks one full record
};

// The first save check that fails: its message, the box's title and the box that gets the focus.
struct TerminalCheck {
    QString message;
    QString title;
    QString box;
};
std::optional<TerminalCheck> CheckTerminalEntry(TerminalKind kind, const TerminalEntry& entry);

// Saves the entry on the station; false when nothing was written because the row already
// exists. Kinds 'A' and 'V' also keep the id in BRANCHCODE and the station in EXCHANGE, where
// the trade imports and the list dialog read them. A full record updates every record of the
// terminal user id (with the CTCL switch: the one of that CTCL id), clearing a 'B' kind, or adds
// one. Only the boxes the kind names are written; an empty box is stored as NULL.
bool SaveTerminalEntry(Database& db, const QString& station, TerminalKind kind,
                       const TerminalEntry& entry);

// Deletes the entry's rows on the station (a prefix whatever its client code); the rows deleted.
int DeleteTerminalEntry(Database& db, const QString& station, TerminalKind kind,
                        const TerminalEntry& entry);

// The list of the station's full terminal records: client code, user id, pro code, CTCL id,
// login id per record, in the order the table holds them.
enum class TerminalSearch { NeatId, CtclId, Client, ProClient };
enum class DuplicateCheck {
    None,
    NeatId,    // user ids equal once their leading zeros are gone
    CtclId,    // CTCL ids (records without one are never duplicates)
    NeatCtcl,  // the two together
};
// `search` keeps the records whose searched column begins with it in any case ("%" and "_"
// match any text and any character). A duplicate check keeps the records whose value is used
// more than once on some exchange, counted over the whole map.
QList<QStringList> TerminalList(Database& db, const QString& station, const QString& search,
                                TerminalSearch column, DuplicateCheck duplicates);

// The list dialog's rows: user id, client code, kind, pro-client code, id name, CTCL id of the
// exchange's rows of one kind ("" lists the rows without a kind). The filters, when given, are
// matched whole against the upper-cased text.
QList<QStringList> TerminalHelpList(Database& db, const QString& exchange, const QString& type,
                                    const QString& userId, const QString& proClient);

}  // namespace tv
