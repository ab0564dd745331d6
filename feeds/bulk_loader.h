#pragma once

// The bulk loader: fills a staging table of SYSADM from a comma-separated text file, in the
// program's own process, as the exchange-file imports have always loaded their files.
//
// A load is described by a LoaderJob. An importer
//   1. checks its data file (existence, date) with its own messages,
//   2. writes the job's control file into the working folder (WriteControlFile),
//   3. runs RunLoader, which reads that control file, empties and fills the staging table, writes
//      the log with its summary ("Total logical records rejected:" and the count) and deletes the
//      control file,
//   4. goes on with its own SQL only when the result is a success; on a failure it shows its
//      "import Aborted" message. Rows the loader accepted stay in the staging table either way.
//
// How records are read (the rules every exchange file relies on):
// - A record is one line; it ends at CR LF, LF or a CR alone, as the importers' own reading of a
//   file's first line takes it (core's text_lines.h). The text is the file's encoding, UTF-8 or
//   Windows-1252, decided as core's TextDecoding decides it; a record that breaks it is
//   rejected. A record longer than kMaxTextLineChars is rejected unread. A text's width is
//   counted in characters.
// - Fields are split at commas; a field may be enclosed in double quotes (a doubled quote inside
//   stands for one). Blanks before an unenclosed field and around an enclosed one are dropped.
// - Fields map to the control file's columns by position; fields beyond the list are ignored.
//   Missing trailing fields load as NULL (TRAILING NULLCOLS), and so does an empty field, unless
//   the job asks for a number of fields or for the field (LoaderJob::leastFields, fieldChecks).
// - A job with a record layout (LoaderJob::layout) reads each record by it before storing it:
//   its count rule, and each declared field's kind, sign and blank rule; every declared field is
//   stored as the layout reads it, never as the file writes it: a text without the blanks around
//   it, a number as its value's digits, a date under the field's first mask (and its time after
//   it), a blank as NULL.
// - A field with the SQL string "trim(:NAME)" is trimmed of blanks (an all-blank field is NULL);
//   "ltrim(:NAME)" and "rtrim(:NAME)" trim one side.
// - Each value is converted to its column's declared type by the core's field reader: text must
//   fit VARCHAR2(n); a NUMBER column takes only a number (no "inf", "NaN", "0x1A", "12abc"),
//   rounded to the column's scale and within its precision; a DATE column reads DD-MON-YYYY, a
//   day within the calendar. A record with a value that does not fit is rejected and counted,
//   the others load. Records failing the WHEN condition, and records whose fields are all NULL
//   (a blank line), are discarded, not rejected.
// - Commits every `rows` records, one prepared insert reused for every record.
// - The load succeeds when no record was rejected, also when the file holds no record at all.
//   A load that cannot run at all (no data file, no such table, a control file it cannot read)
//   fails; its log says why and has no summary.
//
// A WHEN condition is one or more comparisons joined by AND: "(start:end) <> 'text'" compares
// the record's characters start to end, "COLUMN = 'text'" a field as read; = , <> and != work.
//
// Files in the working folder (the program folder of the original) are one lower-case name, so
// "imp_NSE.sql" and "IMP_nse.SQL" name the same file.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace tv {

class Database;
class InputFile;
class RecordLayout;

struct LoaderField {
    QString column;                 // staging-table column, as written in the control file
    bool trimmed = false;           // loaded through the SQL string "trim(:COLUMN)"
    bool blankBeforeComma = false;  // the line is written "COLUMN ... ," (layout only)
};

// How a job's control file is laid out. Only the text differs between jobs; every layout reads
// the same. The defaults give the trade-file jobs' text.
struct ControlFileStyle {
    QString optionsLine = QStringLiteral(" options (rows=%1,silent=feedback) ");  // %1: rows
    QString loadLine = QStringLiteral(" Load Data");
    QString intoPrefix = QStringLiteral("INTO TABLE SYSADM.");  // followed by the table
    QString fieldsLine = QStringLiteral("FIELDS TERMINATED BY ',' OPTIONALLY ENCLOSED BY '\"'");
    QString nullColsLine = QStringLiteral("TRAILING NULLCOLS");
    QString laterFieldIndent = QStringLiteral(" ");  // before every field line but the first
    bool closeOnOwnLine = false;  // the last field ends without ")", then a line " )"
};

// A text field that a later statement reads as a date: the loader rejects a record whose field
// (its first `chars` characters, all when negative) does not read under `mask`, so that the
// failure names its line rather than surfacing later from the statement. An empty field passes.
// Kept with the job, not in the control file.
struct LoaderDateCheck {
    QString column;
    int chars = -1;
    QString mask;
};

// A field the job reads by a kind of its own, beyond its staging column's declared type, through
// the core's field reader (core/field_reader.h); kept with the job, not in the control file. Every
// kind rejects an empty field unless `orBlank`:
//   Whole   a whole number ("2.5" is rejected, never rounded) of at most `precision` digits;
//   Number  a number as NUMBER(precision, scale) keeps it;
//   Key     a text the row is stored under, without control characters.
// A `precision` of 0 takes the column's own; a column's own precision, where it has one, is
// never exceeded.
struct LoaderFieldCheck {
    enum class Kind { Whole, Number, Key };
    QString column;
    Kind kind = Kind::Key;
    int precision = 0;
    int scale = 0;
    bool orBlank = false;
};

struct LoaderJob {
    QString controlFile;  // name in the working folder, e.g. "imp_NSE.sql"
    QString logFile;      // e.g. "imp_nse.log"
    QString table;        // staging table of SYSADM as written in the control file, e.g. "trnse"
    QString dataFile;     // full path of the file to load
    int rows = 100;       // rows per commit
    QString whenLine;     // the whole WHEN line as written; empty for none
    QList<LoaderField> fields;
    ControlFileStyle style;
    QList<LoaderDateCheck> dateChecks;
    QList<LoaderFieldCheck> fieldChecks;
    // The fields a record must hold, once its WHEN condition holds: at least `leastFields` (the
    // fields the import reads) and, where the layout fixes the count, at most `mostFields`
    // (-1: any number). A record outside is rejected, so that no field is read shifted.
    int leastFields = 0;
    int mostFields = -1;
    // The file's record layout (core/input/record_layout.h), its field N being the control
    // file's field N: every record is read by it, and leastFields and mostFields are then the
    // layout's. It outlives the job (a layout is declared once, as static data).
    const RecordLayout* layout = nullptr;
    // The data file as the caller opened and checked it (a trade import that has read its first
    // line): loaded from its start, in place of the control file's INFILE opened again, which by
    // then may name another file. Not owned; null to open the INFILE.
    InputFile* data = nullptr;
};

// The job's control file text, each line ended by CR LF. The data file's path is quoted as the
// loader's syntax escapes it (LoaderQuoted), so that any path reads back as it is.
QString ControlFileText(const LoaderJob& job);

// A text inside a quoted string of a control file: a backslash before every quote and backslash.
QString LoaderQuoted(const QString& text);

// A file of the working folder: the folder joined with the name in lower case.
QString WorkFile(const QString& workFolder, const QString& name);

// Writes the control file in UTF-8 into the working folder (made when missing), overwriting an
// older one. Throws std::runtime_error when it cannot be written.
void WriteControlFile(const LoaderJob& job, const QString& workFolder);

struct LoaderResult {
    bool success = false;
    qint64 read = 0;         // logical records read
    qint64 loaded = 0;       // rows inserted
    qint64 rejected = 0;     // records that did not fit their columns
    qint64 discarded = 0;    // records failing the WHEN condition or all NULL
    QString error;           // why a load could not run at all; empty otherwise
    QStringList rejections;  // "Record N: Rejected - ..." with the reason, in file order; the
                             // first 1000 (the log lists the same)
    QString logError;  // why the log was not written, naming it and its folder (a full disk with
                       // its free space); empty when it was. The load stands either way.
};

// Why a load failed, as the importer's message follows "import Aborted" with it: the data file,
// line and reason (naming the column) of the first rejected record, and how many of the records
// read were rejected, with the log that lists them; or the reason the load could not run. A log
// that could not be written is named after it (LoaderResult::logError). Empty for a load that
// succeeded.
QString LoaderFailureText(const LoaderJob& job, const LoaderResult& result);


// Runs the job whose control file has just been written: deletes the job's old log, reads the
// control file, loads, writes the log and deletes the control file. Shows nothing itself.
// Database errors other than a record that does not fit make the load fail, with the reason in
// the log and in `error`. `betweenBatches` runs after each commit, when no batch is open (the
// caller's yield to the event loop); a WorkStopped it throws ends the load, logged, and passes on.
LoaderResult RunLoader(Database& db, const LoaderJob& job, const QString& workFolder,
                       const std::function<void()>& betweenBatches = {});

}  // namespace tv
