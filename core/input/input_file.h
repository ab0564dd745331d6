#pragma once

// The files the operator or the settings name as an import's input. Only a regular file is read:
// a FIFO or a device named as the file would hold the reading (and the window) for ever, and a
// directory reads as nothing.

#include <QString>

class QFile;

namespace tv {

// What the path names when it is no regular file that can be read, as the rest of a sentence that
// begins with the path: "does not exist", "is a directory, not a file", "is a FIFO, not a file",
// "is a device, not a file", "is a socket, not a file", "cannot be read (why)"; empty for a
// regular file it may read. A link is followed.
QString InputFileProblem(const QString& path);

// True when the problem is that the path names no file at all (missing, or no regular file): the
// imports give it the message of a missing file.
bool IsMissingFileProblem(const QString& path);

// A message of the system's own about an input file that cannot be used ("Invalid or Missing
// File!"), followed on a line of its own by the file's name and what is wrong with it:
// "Invalid or Missing File!\n/data/trade.txt does not exist"; "...\nNo file is named." for an
// empty path. A dangling link is named as the link: "... does not exist (a link to a missing
// file)".
QString FileProblemMessage(const QString& message, const QString& path);

// Opens `file` (its name set) for reading when it names a regular file, and looks at what it
// opened once more. Returns the problem as InputFileProblem words it, empty when the file is
// open. Callers name the path before it: "/data/trade.txt is a FIFO, not a file".
QString OpenInputFile(QFile& file);

}  // namespace tv
