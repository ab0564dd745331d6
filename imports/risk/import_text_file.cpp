#include "import_text_file.h"

#include <utility>

#include "margin_file_support.h"

namespace tv {

ImportTextFile::ImportTextFile(const QString& path, Refusal refusal)
    : path_(path), refusal_(refusal), file_(path), lines_(file_) {
    if (const QString why = OpenInputFile(file_); !why.isEmpty()) {
        if (refusal_ == Refusal::FileLine)
            throw ImportFileError(path, 0, QStringLiteral("it %1").arg(why));
        throw ImportError(QStringLiteral("The file %1 cannot be read: it %2").arg(path, why));
    }
}

bool ImportTextFile::read() {
    if (refusal_ == Refusal::FileCannotBeRead) return lines_.next();
    try {
        return lines_.next();
    } catch (const TextLineError& e) {
        throw ImportFileError(path_, static_cast<int>(e.lineNumber()), e.reason());
    }
}

bool ImportTextFile::next() {
    if (emptyAhead_ > 0) {
        --emptyAhead_;
        line_.clear();
        ++lineNumber_;
        return true;
    }
    if (heldError_) std::rethrow_exception(std::exchange(heldError_, nullptr));
    if (heldLine_) {
        heldLine_ = false;
        line_ = lines_.line();
        lineNumber_ = static_cast<int>(lines_.lineNumber());
        return true;
    }
    if (!read()) return false;
    line_ = lines_.line();
    lineNumber_ = static_cast<int>(lines_.lineNumber());
    if (!line_.isEmpty()) return true;
    // An empty line: the file may end with it. Read on past the empty ones; a line (or a line
    // refused) after them makes them lines to give first.
    int empties = 0;
    try {
        while (read()) {
            if (lines_.line().isEmpty()) {
                ++empties;
                continue;
            }
            heldLine_ = true;
            break;
        }
    } catch (...) {
        heldError_ = std::current_exception();
    }
    if (!heldLine_ && !heldError_) return false;
    emptyAhead_ = empties;
    return true;
}

}  // namespace tv
