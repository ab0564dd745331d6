#pragma once

// The back-office databases, reached through database links: a far table is named in a
// statement as TABLE@LINK (a far schema in front is dropped), and the link is the database file
// that the [links] section of the installation settings gives for that name.

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <utility>

#include "record_layout.h"
#include "session.h"

namespace tv {

class Database;

enum class BackOffice {
    Currency,  // the currency back office: CurrLink
    Pro,       // the second ("Pro") back office: ProCurrLink
    FxData,    // the third back office, under the fixed link name FXDATA
};

inline const QString kFxDataLink = QStringLiteral("FXDATA");

// Whether `name` (any case) is a schema of the program's connection: SYSTEM and SYSADM, and
// SQLite's own MAIN and TEMP. A statement's TABLE@NAME reads a link, never a schema, so no link
// may take one of these names.
bool IsSchemaName(const QString& name);

// The link name that the settings give a back office (possibly empty).
QString BackOfficeLinkName(const SettingsGlobals& settings, BackOffice backOffice);

// Makes a link ready for statements: the name must be set, be an identifier, be listed in the
// installation's [links] and be no schema's name, and its database file must exist; the file is
// then attached.
// Throws DbError naming the link and the cause. Returns the name, upper case, safe to build into
// statement text as TABLE@NAME. SQLite cannot attach inside a transaction: call this before one
// begins.
QString OpenBackOfficeLink(Database& db, const QString& linkName);

// The longest value, in bytes, a statement may make or read while it reads a back office
// (BoundBackOfficeValues): far longer than any name, code or figure a back office keeps, and
// short enough that a row of them takes the memory of an ordinary pull.
inline constexpr int kBackOfficeValueBytes = 1024 * 1024;

// While it stands, a value longer than kBackOfficeValueBytes (or the bound already set on the
// connection, if lower) is refused by SQLite before memory is taken for it (SQLITE_TOOBIG): for
// the statements that read a back office.
class BoundBackOfficeValues {
  public:
    explicit BoundBackOfficeValues(Database& db);
    ~BoundBackOfficeValues();
    BoundBackOfficeValues(const BoundBackOfficeValues&) = delete;
    BoundBackOfficeValues& operator=(const BoundBackOfficeValues&) = delete;

  private:
    void* raw_ = nullptr;  // sqlite3
    int was_ = 0;
};

// What SQLite refused of the back office whose database is `file`, in the program's words: a
// value past the bound, a view or trigger of its schema that calls a function no back office's
// schema may call, a write its owner's program left unfinished (a hot journal, a log to
// recover) that only that program may finish, a write-ahead log without its shared-memory file,
// a file that cannot be opened, a read of its files that failed (TakeBackOfficeReadFailure,
// which this takes). `code` and `databaseText` are SQLite's. Empty for any other refusal.
QString BackOfficeRefusalWords(int code, const QString& databaseText, const QString& file);

// The rows a pull reads over a back office's link. Every value is read as an import reads a
// file's field: by `layout` (a row of cells, one per column of the statement, by position).
struct BackOfficeRows {
    QString link;   // as OpenBackOfficeLink returned it
    QString table;  // the far table the rows are of, as messages name it ("SYSADM.CUCONTRACTS")
    QString sql;    // the statement over the link
    QVariantList binds;
    const RecordLayout* layout = nullptr;
    // The far tables the statement reads (as the statement names them, TABLE@LINK) with the
    // columns it reads of each: where a value past the bound is looked for, to name it.
    QList<std::pair<QString, QStringList>> reads;
};

// Runs the statement under the bound of a back office's values (kBackOfficeValueBytes) and hands
// each row to `take`, read by the layout, in order. Throws DbError: a row refused by its layout
// naming the link, the table, the row and the column ("the back office of link BO, table
// SYSADM.CUCONTRACTS row 3, field CONTNAME: ... holds a control character"); a value past the
// bound naming the link, the far table and its column; any other refusal naming the link.
void ReadBackOfficeRows(Database& db, const BackOfficeRows& rows,
                        const std::function<void(const Record&)>& take);

}  // namespace tv
