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
class DbError;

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

// The most a far table's working table (FarTable) may hold, counted as its values are read: the
// most a typed query's temporary files may hold at once, as a pull's copy is work of the same
// kind in the same temporary folder. A far table past it (a view that makes rows without end) is
// refused by name at the bound, before the temporary disk fills.
inline constexpr qint64 kFarTableBytes = 1024LL * 1024 * 1024;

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

// The forms in which a back office writes a date: 'YYYY-MM-DD', 'YYYY-MM-DD HH24:MI:SS',
// 'DD-MM-YYYY', 'DD-MON-YYYY' and 'DD-MM-YYYY HH24:MI:SS', blanks around passed over; the time
// of day, where one is written, is no part of the day read.
const QStringList& BackOfficeDateMasks();
// A far date field, read under those forms.
LayoutField BackOfficeDateField(int position, const QString& name,
                                LayoutBlank blank = LayoutBlank::Refused);
// A far key, compared, grouped or copied by: without the blanks around it, as a file's key is,
// and NULL when blank (a blank is no code); within `column` where it fills one.
LayoutField BackOfficeKeyField(int position, const QString& name, const LayoutColumn& column = {});
// A far figure only computed with: a number of any sign, NULL when blank.
LayoutField BackOfficeFigureField(int position, const QString& name);

// A far table read whole into a working table of the operator's database, as a foreign-data
// wrapper hands the executor typed tuples: the back office's values pass the field reader before
// any statement compares, groups or sums them, so that a value written otherwise than a
// statement expects ("01-07-2008" for a date, "1.0" for 1, "K1 " for a client) is read as what it
// is, or refused by name, and never gives other rows under success. A pull reads each far table
// it needs into one of these, then runs its filters by day, its latest day, its netting and its
// sums over the working tables only.
//
// The working table lives in the connection's TEMP schema under a name the program owns
// (TV_FAR_...), made in the transaction under way, if any, so that a failure takes it back with
// the rest of the pull; it is dropped when the object goes.
class FarTable {
  public:
    // Reads every row of `table` over `link` (as OpenBackOfficeLink returned it; the table as the
    // back office names it, "SYSADM.CUMARGIN", "COMBNETRPT") with one plain statement of the
    // layout's columns: SELECT c1, c2, ... FROM table@link, no filter, no function. The layout
    // holds one field per column read, named as the far table names the column and placed at
    // positions 0, 1, ... in order; each row is read by it (ReadBackOfficeRows: bounded, UTF-8,
    // no control character, each field as its kind) into the working table, whose columns take
    // the fields' names and the types of their targets: a field that fills a column the type
    // that column declares, a number NUMBER(p,s), a whole number NUMBER(p), a date DATE (stored as
    // 'yyyy-mm-dd'), a key or a text VARCHAR2. Its column TV_ROW holds each row's number as read
    // (from 1), for the messages of the statements over it. Throws DbError as ReadBackOfficeRows
    // does, naming the link, the table, the row and the column.
    //
    // The rows read are held to `maxBytes` (each text value its characters, each number 8
    // bytes, each row 8 more for TV_ROW): the row that passes it is refused, naming the link, the
    // table, the row and the bound.
    FarTable(Database& db, const QString& link, const QString& table, const RecordLayout& layout,
             qint64 maxBytes = kFarTableBytes);
    // Dropped where it was made: inside a transaction, a drop that fails ends the transaction's
    // work (Database::failTransaction), so that its commit throws the failure.
    ~FarTable();
    FarTable(const FarTable&) = delete;
    FarTable& operator=(const FarTable&) = delete;

    // The working table as statements name it ("temp.TV_FAR_CUMARGIN").
    const QString& name() const { return name_; }
    const QString& link() const { return link_; }
    const QString& table() const { return table_; }
    // The rows read.
    qint64 rows() const { return rows_; }
    // "the back office of link BO, table SYSADM.CUMARGIN", as the refusals begin.
    QString source() const;

    // A figure a statement made of the working table's values (a column's sum, a row's value),
    // as the column `target` keeps it: rounded to its scale, refused past its precision or past
    // what a number keeps exactly, naming the link, the table and `what` ("column MARGIN, the
    // sum of client A1"; "row 3, field FIXLIMIT"). NULL stays NULL. Throws DbError.
    QVariant figure(const QVariant& value, const QString& what, const LayoutColumn& target) const;
    // Refuses the far table when two of its rows give the same `keys` (columns of the layout),
    // as a master that a pull joins or copies holds each of its keys once: a second row would
    // count a client's balance twice, store a contract twice, or leave which of two branches is
    // taken to the order of the rows. `where` (a condition over the working table's columns,
    // built by the program) limits the check to the rows the pull takes; a row with a blank key
    // joins nothing and is passed over. Throws DbError naming the link, the table, both rows and
    // the key:
    //   the back office of link BO, table SYSADM.CUPARTYMST, rows 2 and 5: both give PAR_CODE
    //   "D001", which the table gives once
    void requireUnique(const QStringList& keys, const QString& where = {}) const;
    // Refuses `what` of the far table in the words of the field reader:
    //   the back office of link BO, table T, column MARGIN, the sum of client A1: "1E+15" is ...
    [[noreturn]] void refuse(const QString& what, const QString& shown, const QString& why) const;
    // Throws again the failure of a statement over the working table, told in the program's
    // words where it is one of its values': a sum past what 64 bits hold (refused by the exact
    // SUM, or SQLite's "integer overflow") names the link, the table and the columns whose whole
    // numbers make it; a money sum that cannot be kept names the link and the table. Any other
    // failure as it is.
    [[noreturn]] void rethrow(const DbError& error) const;

  private:
    Database& db_;
    QString link_;
    QString table_;
    const RecordLayout* layout_;
    QString name_;
    qint64 rows_ = 0;
};

}  // namespace tv
