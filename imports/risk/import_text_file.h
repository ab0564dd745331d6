#pragma once

// Reading the back office's and the exchanges' text files for the margin, exposure, holding,
// ledger, terminal-id and client-margin imports a line at a time, each then read by its layout:
// the first line is checked before the second is read, and no more of the file is held than its
// longest line.

#include <QString>
#include <exception>

#include "input_file.h"
#include "text_lines.h"

namespace tv {

// The lines of a text file in the order they stand (core's TextLineReader: the file's encoding,
// UTF-8 or Windows-1252; lines ended by CR LF, LF or CR; a final line end does not make an empty
// last line), read from the file opened and checked (core's OpenInputFile). Empty lines at the
// file's end are passed over, as the line end before them is: a file that ends "\n\n" holds
// no empty record. An empty line with a line after it is a line like any other.
class ImportTextFile {
  public:
    // How a file that cannot be read, or a line that cannot be taken, is refused:
    //  FileLine:         ImportFileError "FILE: it is a FIFO, not a file", "FILE line N: why";
    //  FileCannotBeRead: ImportError "The file FILE cannot be read: it is a FIFO, not a file",
    //                    TextLineError "File FILE, line N: why".
    enum class Refusal { FileLine, FileCannotBeRead };

    // Opens the file; throws when it cannot be read.
    explicit ImportTextFile(const QString& path, Refusal refusal = Refusal::FileLine);
    ImportTextFile(const ImportTextFile&) = delete;
    ImportTextFile& operator=(const ImportTextFile&) = delete;

    // Moves to the next line; false at the end of the file. Throws when the line cannot be taken
    // (too long, as soon as the bound is passed, or holding a NUL byte) or the file cannot be
    // read further.
    bool next();
    const QString& line() const { return line_; }
    // From 1.
    int lineNumber() const { return lineNumber_; }

  private:
    // The reader's next line, refused as this file's refusal says.
    bool read();

    QString path_;
    Refusal refusal_;
    InputFile file_;
    TextLineReader lines_;
    QString line_;
    int lineNumber_ = 0;
    // Read past a run of empty lines to see whether the file ends there: the empty lines still
    // to be given, then the line (or the refusal) that came after them.
    int emptyAhead_ = 0;
    bool heldLine_ = false;
    std::exception_ptr heldError_;
};

}  // namespace tv
