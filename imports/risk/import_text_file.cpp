#include "import_text_file.h"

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

bool ImportTextFile::next() {
    if (refusal_ == Refusal::FileCannotBeRead) return lines_.next();
    try {
        return lines_.next();
    } catch (const TextLineError& e) {
        throw ImportFileError(path_, static_cast<int>(e.lineNumber()), e.reason());
    }
}

}  // namespace tv
