#pragma once

// Reading the back office's and the exchanges' text files for the margin, exposure, holding,
// ledger, terminal-id and client-margin imports a line at a time, each then read by its layout:
// the first line is checked before the second is read, and no more of the file is held than its
// longest line.

#include <QString>

#include "input_file.h"
#include "text_lines.h"

namespace tv {

// The lines of a text file in the order they stand (core's TextLineReader: the file's encoding,
// UTF-8 or Windows-1252; lines ended by CR LF, LF or CR; a final line end does not make an empty
// last line; empty lines at the file's end passed over), read from the file opened and checked
// (core's OpenInputFile).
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
    const QString& line() const { return lines_.line(); }
    // From 1.
    int lineNumber() const { return static_cast<int>(lines_.lineNumber()); }

  private:
    QString path_;
    Refusal refusal_;
    InputFile file_;
    TextLineReader lines_;
};

}  // namespace tv
