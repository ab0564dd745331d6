#include "text_lines.h"

#include <QFile>
#include <algorithm>
#include <limits>

namespace tv {

namespace {

constexpr qint64 kBlockBytes = 64 * 1024;

QString lineErrorText(const QString& path, qint64 lineNumber, const QString& reason) {
    if (lineNumber > 0)
        return QStringLiteral("File %1, line %2: %3").arg(path).arg(lineNumber).arg(reason);
    return QStringLiteral("File %1: %2").arg(path, reason);
}

}  // namespace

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
    const qint64 wanted = std::min<qint64>(kBlockBytes, std::max<qint64>(0, end_ - file_.pos()));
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
        if (StartsWithUtf8Bom(block_.constData(), n)) at_ = kUtf8BomSize;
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

bool TextLineReader::next() {
    passLongLine();
    QByteArray pieces;  // a line that runs over the end of a block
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
        // The usual line stands whole in its block and is taken from there.
        if (pieces.isEmpty())
            line_ = QString::fromLatin1(begin, length);
        else
            line_ = QString::fromLatin1(pieces.append(begin, length));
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
    if (!ended) line_ = QString::fromLatin1(pieces);
    return true;
}

QStringList ReadTextLines(QFile& file) {
    TextLineReader reader(file);
    QStringList lines;
    while (reader.next()) lines << reader.line();
    return lines;
}

}  // namespace tv
