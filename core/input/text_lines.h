#pragma once

// The lines of the text files the operator and the exchanges hand to the imports. A line ends at
// CR LF, at LF or at a CR alone, whichever program wrote the file, so that a file of CR-ended
// lines is never read as one long line. A line end at the end of the file makes no empty last
// line; empty lines inside the file are lines. The text is Latin-1, one character a byte. A
// UTF-8 byte-order mark at the start of the file (a sheet saved as "CSV UTF-8") is no part of the
// first line.
//
// A line is held in memory only up to kMaxTextLineChars characters: a longer one (a file that is
// not text, or whose lines end in no known way) is refused and passed by, never taken whole. So is
// a line holding a NUL byte: no text file the imports read has one, a binary file has many.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <cstring>

#include "import_error.h"

class QFile;

namespace tv {

// As long a line as any import takes: thousands of times the longest line of the files, and
// still a small part of the memory.
constexpr qsizetype kMaxTextLineChars = 4 << 20;

// A line that cannot be taken, or a file that cannot be read further: "File F, line N: why"
// ("File F: why" for a read failure before any line).
class TextLineError : public ImportError {
  public:
    TextLineError(const QString& path, qint64 lineNumber, const QString& reason);
    qint64 lineNumber() const { return lineNumber_; }
    QString reason() const { return reason_; }

  private:
    qint64 lineNumber_;
    QString reason_;
};

// Where the lines of a text held in memory end, by offset in the text. Each search goes on from
// where the last one stood, and every byte is looked at once whichever ends the lines have.
class LineEnds {
  public:
    LineEnds(const char* text, qsizetype size) : text_(text), size_(size) {}
    // The end of the line that begins at `from` (no earlier than any `from` before): the offset of
    // the first CR or LF at or after it, or the size of the text.
    qsizetype find(qsizetype from) {
        if (cr_ < from) cr_ = next(from, '\r');
        if (lf_ < from) lf_ = next(from, '\n');
        return cr_ < lf_ ? cr_ : lf_;
    }
    // Where the next line begins after the line end at `at`: CR LF is one line end.
    qsizetype past(qsizetype at) const {
        if (at >= size_) return size_;
        if (text_[at] == '\r' && at + 1 < size_ && text_[at + 1] == '\n') return at + 2;
        return at + 1;
    }

  private:
    qsizetype next(qsizetype from, char c) const {
        if (from >= size_) return size_;
        const void* found = std::memchr(text_ + from, c, static_cast<size_t>(size_ - from));
        return found ? static_cast<const char*>(found) - text_ : size_;
    }
    const char* text_;
    qsizetype size_;
    qsizetype cr_ = -1;  // the next CR, or size_; -1 before the first search
    qsizetype lf_ = -1;
};

// Reads a file line by line, a block at a time.
class TextLineReader {
  public:
    // Reads `file`, open for reading, from where it stands; lines are numbered from 1 there.
    explicit TextLineReader(QFile& file, qsizetype maxLineChars = kMaxTextLineChars);

    // Moves to the next line; false at the end of the file. Throws TextLineError when the line is
    // longer than the bound, as soon as the bound is passed, or holds a NUL byte (the next call
    // goes on with the line after it, so that a caller may note the line and go on) or when the
    // file cannot be read. A file is read up to the size it had at the first read: what is
    // written to it after is not read.
    bool next();
    const QString& line() const { return line_; }
    qint64 lineNumber() const { return lineNumber_; }

  private:
    bool fill();
    void passLongLine();

    QFile& file_;
    qsizetype maxLineChars_;
    QByteArray block_;
    LineEnds ends_{nullptr, 0};
    qsizetype at_ = 0;
    qint64 end_ = -1;          // the size of the file at the first read
    bool inLongLine_ = false;  // within a line refused as too long, its end not yet read
    bool afterCr_ = false;  // the last line ended at a CR: an LF right after it is part of that end
    // The reader began at the file's start: a byte-order mark there is skipped.
    bool atFileStart_ = false;
    QString line_;
    qint64 lineNumber_ = 0;
};

// Every line of `file` from where it stands, as TextLineReader reads them; throws TextLineError.
QStringList ReadTextLines(QFile& file);

// The UTF-8 byte-order mark, for readers that take a file's bytes themselves.
constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";
constexpr qsizetype kUtf8BomSize = 3;
inline bool StartsWithUtf8Bom(const char* text, qsizetype size) {
    return size >= kUtf8BomSize && std::memcmp(text, kUtf8Bom, kUtf8BomSize) == 0;
}

}  // namespace tv
