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

// The longest value, in bytes, read from a back office: a value of this many bytes or fewer is
// read, a longer one refused. Far longer than any name, code or figure a back office keeps, and
// short enough that a row of them takes the memory of an ordinary pull.
inline constexpr int kBackOfficeValueBytes = 1024 * 1024;

// The longest value or row a statement over a back office may make while it runs: a sort or a
// grouping keeps a row of several of the values above in one record, so the engine's bound is
// that many of them; each value it gives is then held to kBackOfficeValueBytes as it is read.
inline constexpr int kBackOfficeStatementBytes = 32 * kBackOfficeValueBytes;

// While it stands, a value longer than `bytes` (or the bound already set on the connection, if
// lower) is refused by SQLite before memory is taken for it (SQLITE_TOOBIG): for the statements
// that read a back office.
class BoundBackOfficeValues {
  public:
    explicit BoundBackOfficeValues(Database& db, int bytes = kBackOfficeValueBytes);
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
// a file that cannot be opened, a read of its files that failed (TakeFailedReadOf,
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

// Runs the statement under the bound of a statement over a back office
// (kBackOfficeStatementBytes) and hands each row to `take`, read by the layout, in order; a
// failed step is an error, never the end of the rows. Every value is held to
// kBackOfficeValueBytes and read from the bytes the back office keeps: a text that is not UTF-8
// is refused, never read with replacement characters. Throws DbError: a row refused by its
// layout naming the link, the table, the row and the column ("the back office of link BO, table
// SYSADM.CUCONTRACTS row 3, field CONTNAME: ... holds a control character"); a value past the
// engine's bound naming the link, the far table and its column; any other refusal naming the
// link. Run answering (Database::runAnswering), the program's Exit ends it between any two
// steps.
void ReadBackOfficeRows(Database& db, const BackOfficeRows& rows,
                        const std::function<void(const Record&)>& take);

// Reads every figure a statement over a back office is about to sum, as a number field, before
// the sum is taken: a sum over the link reads a text that is no number ("abc", "0x10",
// "1,000") as 0 or as its leading digits. So too the far texts that the program's functions
// (TRIM, DECODE) are about to read, as text fields: a function reads a text that is not UTF-8
// with replacement characters. `rows.sql` gives the far figures (`figures`), then the texts
// (`texts`), in order, of exactly the rows the statement reads; `rows.layout` is not used.
// Throws DbError as ReadBackOfficeRows does, naming the row and the field.
void CheckBackOfficeFigures(Database& db, const BackOfficeRows& rows, const QStringList& figures,
                            const QStringList& texts = {});

}  // namespace tv
