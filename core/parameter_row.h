#pragma once

// The settings row SYSADM.PARAMETER as the Parameters window edits it: one field per column,
// described once in a table that the load, the save and the window all follow.

#include <QMap>
#include <QString>
#include <QStringList>
#include <vector>

namespace tv {

class Database;

enum class ParameterKind {
    Text,      // free text up to the column's width
    Path,      // a file path, with a browse button beside it
    Date,      // date text dd-mm-yyyy (PCLOSDATE is a DATE column, the expiries are text)
    Interval,  // minutes, a list whose item goes into a NUMBER column
    List,      // a list that accepts only its items
    Gateway,   // the SMS gateways, a list that also accepts typed text
};

struct ParameterField {
    QString field;   // the window's control
    QString column;  // the PARAMETER column it edits
    QString label;   // the caption beside the control
    ParameterKind kind;
    int maxLength;      // characters the column holds; 0 for numbers
    QStringList items;  // the list's items (the gateways are read from MSGSETTING)
    // What the field shows when the column is NULL; a text field left empty stores it again,
    // so that the back-office user is never NULL.
    QString nullShows;
};

// Every field, in the order the load puts the columns into them.
const std::vector<ParameterField>& ParameterFieldTable();
// The entry of one field; throws std::out_of_range for a name that is not in the table.
const ParameterField& ParameterFieldOf(const QString& field);

// Field name -> its text as the window shows it.
using ParameterFields = QMap<QString, QString>;

// The SMS gateways of MSGSETTING, alphabetically.
QStringList GatewayNames(Database& db);

// The columns that the window itself adds when missing, in the order it probes them.
void AddParameterWindowColumns(Database& db);

// The stored row as the window shows it: numbers as plain decimal text (0.5 -> "0.5"),
// PCLOSDATE as dd-MM-yyyy, a NULL as the field table says (the gateway field shows the first
// gateway name). Throws DbError when the table has no row or lacks a column.
ParameterFields LoadParameterFields(Database& db);

struct SaveOutcome {
    bool saved = false;
    QString message;     // what the operator is told, with the information icon
    QString title;       // "Validate" when refused, "Message" when saved
    QString focusField;  // where the focus goes when refused
    // The fields as written; date texts typed without separators come back rewritten.
    ParameterFields written;
};

// Checks the required fields, then that every value fits its column, and writes the whole row
// in one update. Nothing is written when a check fails.
SaveOutcome SaveParameterFields(Database& db, const ParameterFields& fields);

// The message for a value longer than its field's column.
QString TooLongMessage(const ParameterField& field);

// The exposure-margin method shown beside its list: "1" -> "Symbol wise", "2" ->
// "SymbolExpiry wise", "3" -> "Client wise", anything else -> "".
QString ExposureMethodName(const QString& code);

}  // namespace tv
