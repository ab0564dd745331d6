#pragma once

// Reading an exchange's end-of-day text file line by line, as the contract, position, price and
// security-master imports do: in the file's encoding (UTF-8 or Windows-1252), lines ended by CR
// LF, LF or CR (core's TextLineReader), fields split at a separator without any quoting rule and
// read by the line's layout. A fault in a line is reported with the file and the line number.

#include <QString>
#include <QStringList>
#include <functional>

#include "import_error.h"
#include "input_file.h"
#include "record_layout.h"
#include "text_lines.h"

namespace tv {

class EodLineFile {
  public:
    // Opens `path`; throws ImportError when it is missing or unreadable.
    explicit EodLineFile(const QString& path);

    // Moves to the next line; false at the end of the file. Throws ImportError for a line too
    // long to take.
    bool next();
    const QString& line() const { return line_; }
    int lineNumber() const { return lineNumber_; }
    QString path() const { return path_; }

    // The current line split at `separator`; fields keep their blanks.
    QStringList fields(QChar separator = QLatin1Char(',')) const;
    // The fields, refused with "has N fields, needs M" when fewer than `needed`.
    QStringList fieldsAtLeast(int needed, QChar separator = QLatin1Char(',')) const;

    // Throws TextLineError (an ImportError) naming the file and the current line.
    [[noreturn]] void fail(const QString& what) const;
    // Runs `perLine` for each remaining line. Any error it throws (a database error included)
    // ends the run as an ImportError naming the file and the line.
    void forEachLine(const std::function<void()>& perLine);

  private:
    QString path_;
    InputFile file_;
    TextLineReader lines_;
    QString line_;
    int lineNumber_ = 0;
};

// True when `path` names an existing file (an empty path counts as missing).
bool EodFileExists(const QString& path);

// Whether the file at `path` holds a record: a line after its first `headerLines` lines that
// `isRecord` takes (by default any line that is not blank). Reads up to that line only. For the
// imports that change something before their first line: a file that holds none is refused
// before that. Throws ImportError as EodLineFile does.
bool EodFileHoldsRecord(const QString& path, int headerLines = 0,
                        const std::function<bool(const EodLineFile& file)>& isRecord = {});

// The current line read by its layout.
Record ReadEodRecord(const RecordLayout& layout, const EodLineFile& file);

// The fields that tell what a line is (its instrument type, a first line's date and segment),
// which an import branches on before it reads the line whole: declared as a layout of their own
// (a key the line may leave blank, where a line of another kind holds anything there), and read
// by it as every field is, trimmed and matched whole. A line that stops short of them reads
// them as blank: a header or another instrument's line is passed over whatever it holds.
Record ReadLineHead(const RecordLayout& head, const EodLineFile& file);

}  // namespace tv
