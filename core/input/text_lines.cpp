#include "text_lines.h"

#include <QFile>
#include <algorithm>
#include <limits>

#include "field_reader.h"

namespace tv {

namespace {

constexpr qint64 kBlockBytes = 64 * 1024;

QString lineErrorText(const QString& path, qint64 lineNumber, const QString& reason) {
    if (lineNumber > 0)
        return QStringLiteral("File %1, line %2: %3").arg(path).arg(lineNumber).arg(reason);
    return QStringLiteral("File %1: %2").arg(path, reason);
}

}  // namespace

namespace {

// Windows-1252 from 0x80 to 0x9F; the codes it leaves undefined keep their own number.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t windows1252(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : char16_t(byte);
}

qsizetype asciiPrefix(const char* bytes, qsizetype size) {
    qsizetype i = 0;
    while (i < size && static_cast<unsigned char>(bytes[i]) < 0x80) ++i;
    return i;
}

}  // namespace

int Utf8Continuation(unsigned char lead, unsigned char& low, unsigned char& high) {
    low = 0x80;
    high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) return 1;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
        return 2;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
        return 3;
    }
    return 0;
}

bool IsUtf8(const char* bytes, qsizetype size) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    qsizetype i = 0;
    while (i < size) {
        if (b[i] < 0x80) {
            ++i;
            continue;
        }
        unsigned char low, high;
        const int more = Utf8Continuation(b[i], low, high);
        if (more == 0 || size - i <= more) return false;
        if (b[i + 1] < low || b[i + 1] > high) return false;
        for (int k = 2; k <= more; ++k)
            if (b[i + k] < 0x80 || b[i + k] > 0xBF) return false;
        i += more + 1;
    }
    return true;
}

QString FromUtf8AsWritten(const char* bytes, qsizetype size) {
    if (!StartsWithUtf8Bom(bytes, size)) return QString::fromUtf8(bytes, size);
    return QChar(0xFEFF) + QString::fromUtf8(bytes + kUtf8BomSize, size - kUtf8BomSize);
}

QString FromWindows1252(const char* bytes, qsizetype size) {
    QString text(size, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (qsizetype i = 0; i < size; ++i) out[i] = windows1252(static_cast<unsigned char>(bytes[i]));
    return text;
}

void Windows1252ToUtf8(const char* bytes, qsizetype size, std::string& out) {
    out.clear();
    out.reserve(static_cast<size_t>(size) + 16);
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = windows1252(static_cast<unsigned char>(bytes[i]));
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
}

TextDecoding::Line TextDecoding::classify(const char*& bytes, qsizetype& size, qint64 lineNumber) {
    bool marked = false;
    while (StartsWithUtf8Bom(bytes, size)) {
        bytes += kUtf8BomSize;
        size -= kUtf8BomSize;
        marked = true;
    }
    if (marked && decidedAt_ < 0) {
        decidedAt_ = lineNumber;
        utf8_ = true;
        decidedByMark_ = true;
    }
    const qsizetype ascii = asciiPrefix(bytes, size);
    if (ascii == size) return Line::Ascii;
    const bool utf8 = IsUtf8(bytes + ascii, size - ascii);
    if (decidedAt_ < 0) {
        decidedAt_ = lineNumber;
        utf8_ = utf8;
    }
    markRefused_ = marked && !utf8_;
    // A mark says UTF-8: what follows it past ASCII is not read as the file's Windows-1252.
    if (!utf8_) return marked ? Line::Refused : Line::Windows1252;
    return utf8 ? Line::Utf8 : Line::Refused;
}

QString TextDecoding::text(const char* bytes, qsizetype size, Line line) const {
    switch (line) {
        case Line::Ascii:
            return QString::fromLatin1(bytes, size);
        case Line::Utf8:
            return FromUtf8AsWritten(bytes, size);
        case Line::Windows1252:
            return FromWindows1252(bytes, size);
        case Line::Refused:
            break;
    }
    return {};
}

QString TextDecoding::why() const {
    if (markRefused_)
        return QStringLiteral(
                   "the line begins with a UTF-8 byte-order mark, where the file's text is "
                   "Windows-1252 (its line %1, the first past ASCII, is not UTF-8): a file is "
                   "read in one encoding")
            .arg(decidedAt_);
    if (decidedByMark_)
        return QStringLiteral(
                   "the line is not UTF-8, where the file's text is UTF-8 (its line %1 begins "
                   "with a byte-order mark): a file is read in one encoding")
            .arg(decidedAt_);
    if (decidedAt_ == 0)
        return QStringLiteral(
            "the line is not UTF-8, where the file's byte-order mark says its "
            "text is: a file is read in one encoding");
    return QStringLiteral(
               "the line is not UTF-8, where the file's text is UTF-8 (its line %1, the "
               "first past ASCII, is): a file is read in one encoding")
        .arg(decidedAt_);
}

TextLineError::TextLineError(const QString& path, qint64 lineNumber, const QString& reason)
    : ImportError(lineErrorText(path, lineNumber, reason)),
      lineNumber_(lineNumber),
      reason_(reason) {}

TextLineReader::TextLineReader(QFile& file, qsizetype maxLineChars)
    : file_(file), maxLineChars_(maxLineChars), atFileStart_(file.pos() == 0) {}

bool TextLineReader::fill() {
    // A file is read to the size it had when the reading began: one that another program keeps
    // writing to is not followed for ever.
    if (end_ < 0) end_ = file_.isSequential() ? std::numeric_limits<qint64>::max() : file_.size();
    blockStart_ = file_.pos();
    const qint64 wanted = std::min<qint64>(kBlockBytes, std::max<qint64>(0, end_ - blockStart_));
    block_.resize(wanted);
    const qint64 n = wanted > 0 ? file_.read(block_.data(), wanted) : 0;
    if (n < 0)
        throw TextLineError(
            file_.fileName(), 0,
            QStringLiteral("the file cannot be read (%1)").arg(file_.errorString()));
    block_.resize(n);
    ends_ = LineEnds(block_.constData(), n);
    at_ = 0;
    if (atFileStart_ && n > 0) {
        atFileStart_ = false;
        // The mark is whole in the first block: the blocks are far larger than three bytes and a
        // regular file is read to the block's size.
        if (StartsWithUtf8Bom(block_.constData(), n)) {
            at_ = kUtf8BomSize;
            decoding_.utf8Marked();
        }
    }
    return at_ < n;
}

void TextLineReader::passLongLine() {
    while (inLongLine_) {
        if (at_ == block_.size() && !fill()) {
            inLongLine_ = false;
            break;
        }
        const qsizetype stop = ends_.find(at_);
        if (stop == block_.size()) {
            at_ = stop;
            continue;
        }
        afterCr_ = block_.at(stop) == '\r' && stop + 1 == block_.size();
        at_ = ends_.past(stop);
        inLongLine_ = false;
    }
}

void TextLineReader::take(const char* bytes, qsizetype size) {
    // classify() moves the bytes past the line's byte-order marks.
    const TextDecoding::Line kind = decoding_.classify(bytes, size, lineNumber_);
    if (kind == TextDecoding::Line::Refused) {
        line_.clear();
        throw TextLineError(file_.fileName(), lineNumber_, decoding_.why());
    }
    line_ = decoding_.text(bytes, size, kind);
}

bool TextLineReader::next() {
    if (!readLine()) return false;
    if (keepEmptyEnd_ || lineNumber_ < blanksUntil_ || !IsBlankField(line_)) return true;
    return !onlyBlanksFollow();
}

bool TextLineReader::onlyBlanksFollow() {
    if (file_.isSequential()) return false;
    const Mark mark{blockStart_ + at_, afterCr_, lineNumber_, line_, decoding_};
    for (;;) {
        try {
            if (!readLine()) {
                // The file ends here: the blank lines are no lines of it.
                lineNumber_ = mark.lineNumber - 1;
                line_.clear();
                return true;
            }
        } catch (const TextLineError&) {
            // A line that cannot be taken is something: it is refused when it is reached.
            break;
        }
        if (!IsBlankField(line_)) break;
    }
    blanksUntil_ = lineNumber_;
    if (mark.offset >= blockStart_ && mark.offset <= blockStart_ + block_.size()) {
        // Back within the block held: the usual case, a blank line or two inside a file.
        at_ = mark.offset - blockStart_;
        ends_ = LineEnds(block_.constData(), block_.size());
    } else {
        if (!file_.seek(mark.offset))
            throw TextLineError(
                file_.fileName(), 0,
                QStringLiteral("the file cannot be read (%1)").arg(file_.errorString()));
        block_.clear();
        ends_ = LineEnds(nullptr, 0);
        at_ = 0;
        blockStart_ = mark.offset;
    }
    inLongLine_ = false;
    afterCr_ = mark.afterCr;
    lineNumber_ = mark.lineNumber;
    line_ = mark.line;
    decoding_ = mark.decoding;
    return false;
}

bool TextLineReader::readLine() {
    passLongLine();
    QByteArray pieces;  // a line that runs over the end of a block
    // The usual line stands whole in its block and is taken from there.
    const char* whole = nullptr;
    qsizetype wholeSize = 0;
    bool begun = false;
    bool ended = false;
    bool binary = false;
    while (!ended) {
        if (at_ == block_.size() && !fill()) break;
        if (afterCr_) {
            afterCr_ = false;
            if (block_.at(at_) == '\n') {
                ++at_;
                continue;
            }
        }
        const qsizetype stop = ends_.find(at_);
        const char* const begin = block_.constData() + at_;
        const qsizetype length = stop - at_;
        begun = true;
        if (pieces.size() + length > maxLineChars_) {
            // Refused as soon as the bound is passed; the rest of the line is passed by when the
            // next line is asked for, a block at a time, never held.
            if (stop == block_.size()) {
                at_ = stop;
                inLongLine_ = true;
            } else {
                afterCr_ = block_.at(stop) == '\r' && stop + 1 == block_.size();
                at_ = ends_.past(stop);
            }
            ++lineNumber_;
            line_.clear();
            throw TextLineError(
                file_.fileName(), lineNumber_,
                QStringLiteral("the line is longer than %1 characters").arg(maxLineChars_));
        }
        if (!binary && std::memchr(begin, '\0', static_cast<size_t>(length))) binary = true;
        if (stop == block_.size()) {
            pieces.append(begin, length);
            at_ = stop;
            continue;
        }
        if (pieces.isEmpty()) {
            whole = begin;
            wholeSize = length;
        } else {
            pieces.append(begin, length);
        }
        // A CR last in the block may be the first half of a CR LF.
        afterCr_ = block_.at(stop) == '\r' && stop + 1 == block_.size();
        at_ = ends_.past(stop);
        ended = true;
    }
    if (!begun) return false;
    ++lineNumber_;
    if (binary) {
        line_.clear();
        throw TextLineError(file_.fileName(), lineNumber_,
                            QStringLiteral("the line holds a NUL byte: the file is not text"));
    }
    if (whole)
        take(whole, wholeSize);
    else
        take(pieces.constData(), pieces.size());
    return true;
}

QStringList ReadTextLines(QFile& file) {
    TextLineReader reader(file);
    QStringList lines;
    while (reader.next()) lines << reader.line();
    return lines;
}

}  // namespace tv
