#pragma once

// The lines of the text files the operator and the exchanges hand to the imports. A line ends at
// CR LF, at LF or at a CR alone, whichever program wrote the file, so that a file of CR-ended
// lines is never read as one long line. A line end at the end of the file makes no empty last
// line, and nor do the empty (or blank: IsBlankField) lines after the file's last line that holds
// anything: a file that ends "\n\n" ends at its last line, as one that ends "\n". Empty lines
// inside the file are lines, each the import's to refuse or to give a meaning
// (TextLineReader::keepEmptyEnd, for a format whose empty line ends its records). A UTF-8 byte-order mark at the start of the file
// (a sheet saved as "CSV UTF-8") is no part of the first line; nor is one at the start of any
// other line (two files joined, a mark written twice): each is read past as at the file's start.
//
// A file is read in one encoding (TextDecoding): UTF-8 when it is UTF-8, else Windows-1252, the
// code page the exchanges' and the terminals' Windows programs write. The file tells which at its
// byte-order mark or at its first line that holds a byte past ASCII; a later line that is not in
// the encoding so decided is refused, naming it, and passed by.
//
// A line is held in memory only up to kMaxTextLineChars characters: a longer one (a file that is
// not text, or whose lines end in no known way) is refused and passed by, never taken whole. So is
// a line holding a NUL byte: no text file the imports read has one, a binary file has many.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <cstring>
#include <string>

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

// Whether the bytes are UTF-8 as RFC 3629 has it: no overlong form, no surrogate, nothing past
// U+10FFFF, no sequence cut short.
bool IsUtf8(const char* bytes, qsizetype size);
// The rule of a UTF-8 sequence that begins with `lead`, past ASCII: how many bytes follow it (1
// to 3), the second of them within `low` to `high` (which rules out the overlong forms, the
// surrogates and what lies past U+10FFFF), every later one within 0x80 to 0xBF. 0 for a byte
// that begins no sequence.
int Utf8Continuation(unsigned char lead, unsigned char& low, unsigned char& high);
// UTF-8 text as it stands: a byte-order mark at its start is the character U+FEFF, which
// QString::fromUtf8 would drop unseen.
QString FromUtf8AsWritten(const char* bytes, qsizetype size);
// Windows-1252 text: Latin-1 but for 0x80 to 0x9F, which hold the euro sign, the typographic
// quotes and dashes; the five codes it leaves undefined read as the control characters of their
// number, which every field reader refuses.
QString FromWindows1252(const char* bytes, qsizetype size);
// The same text as UTF-8 bytes, for readers that keep a line's bytes.
void Windows1252ToUtf8(const char* bytes, qsizetype size, std::string& out);

// How the lines of one file are read: each line's bytes as its file's encoding gives them. The
// encoding is decided once, at a byte-order mark or at the first line past ASCII: UTF-8 when
// that line is UTF-8, Windows-1252 otherwise. A file is one encoding: a later line that is not
// UTF-8 in a file decided UTF-8 is refused (a Windows-1252 file reads every line, but one that
// begins with a UTF-8 mark and holds more than ASCII after it).
class TextDecoding {
  public:
    enum class Line { Ascii, Utf8, Windows1252, Refused };
    // A file that begins with the UTF-8 byte-order mark.
    void utf8Marked() {
        if (decidedAt_ < 0) decidedAt_ = 0, utf8_ = true;
    }
    // How the line numbered `lineNumber` reads; Refused with why() for one that breaks the
    // file's encoding. The byte-order marks at the line's start are read past as at the file's
    // start: `bytes` and `size` are moved past them, for text().
    Line classify(const char*& bytes, qsizetype& size, qint64 lineNumber);
    // The line's text as classify() read it; an empty text for a refused line.
    QString text(const char* bytes, qsizetype size, Line line) const;
    // Why the last line was refused: "the line is not UTF-8, where the file's text is UTF-8 (its
    // line 12, the first past ASCII, is): a file is read in one encoding".
    QString why() const;

  private:
    qint64 decidedAt_ = -1;  // the line that decided the encoding; 0: the byte-order mark
    bool utf8_ = false;
    bool decidedByMark_ = false;  // the line decidedAt_ begins with a mark
    bool markRefused_ = false;    // the last line refused begins with a mark
};

// Reads a file line by line, a block at a time.
class TextLineReader {
  public:
    // Reads `file`, open for reading, from where it stands; lines are numbered from 1 there.
    explicit TextLineReader(QFile& file, qsizetype maxLineChars = kMaxTextLineChars);

    // Moves to the next line; false at the end of the file, or where only blank lines are left
    // (unless keepEmptyEnd). Throws TextLineError when the line is longer than the bound, as soon
    // as the bound is passed, holds a NUL byte or breaks the file's encoding (the next call goes
    // on with the line after it, so that a caller may note the line and go on) or when the file
    // cannot be read. A file is read up to the size it had at the first read: what is written to
    // it after is not read.
    bool next();
    const QString& line() const { return line_; }
    qint64 lineNumber() const { return lineNumber_; }
    // The blank lines at the file's end are lines too, for a format that gives an empty line a
    // meaning of its own (the end of its records). A device that cannot seek keeps them always:
    // whether only blanks follow is found by reading on and coming back.
    void keepEmptyEnd() { keepEmptyEnd_ = true; }

  private:
    // Where the reading stands between two lines, to come back to.
    struct Mark {
        qint64 offset;
        bool afterCr;
        qint64 lineNumber;
        QString line;
        TextDecoding decoding;
    };
    bool readLine();
    bool onlyBlanksFollow();
    bool fill();
    void passLongLine();
    void take(const char* bytes, qsizetype size);

    QFile& file_;
    qsizetype maxLineChars_;
    QByteArray block_;
    LineEnds ends_{nullptr, 0};
    qsizetype at_ = 0;
    qint64 blockStart_ = 0;    // where block_ begins in the file
    qint64 end_ = -1;          // the size of the file at the first read
    bool inLongLine_ = false;  // within a line refused as too long, its end not yet read
    bool afterCr_ = false;  // the last line ended at a CR: an LF right after it is part of that end
    // The reader began at the file's start: a byte-order mark there is skipped.
    bool atFileStart_ = false;
    TextDecoding decoding_;
    QString line_;
    qint64 lineNumber_ = 0;
    bool keepEmptyEnd_ = false;
    // The line of a blank run's end found to hold something: the blanks before it are read as
    // lines without looking ahead again.
    qint64 blanksUntil_ = 0;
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
