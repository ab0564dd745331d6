#include "eod_line_file.h"

#include <QFileInfo>

#include "db_helpers.h"
#include "input_file.h"
#include "oracle_values.h"

namespace tv {

bool EodFileExists(const QString& path) {
    if (path.isEmpty()) return false;
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

EodLineFile::EodLineFile(const QString& path) : path_(path), file_(path), lines_(file_) {
    if (!EodFileExists(path))
        throw ImportError(QStringLiteral("The file %1 is not found.").arg(path));
    if (const QString why = OpenInputFile(file_); !why.isEmpty())
        throw ImportError(QStringLiteral("The file %1 cannot be read: it %2").arg(path, why));
}

bool EodLineFile::next() {
    if (!lines_.next()) return false;
    line_ = lines_.line();
    lineNumber_ = static_cast<int>(lines_.lineNumber());
    return true;
}

QStringList EodLineFile::fields(QChar separator) const {
    return line_.split(separator);
}

QStringList EodLineFile::fieldsAtLeast(int needed, QChar separator) const {
    if (line_.isEmpty()) fail(QStringLiteral("the line is empty"));
    QStringList f = fields(separator);
    if (f.size() < needed)
        fail(QStringLiteral("the line has %1 fields, %2 are needed").arg(f.size()).arg(needed));
    return f;
}

void EodLineFile::fail(const QString& what) const {
    throw ImportError(QStringLiteral("File %1, line %2: %3").arg(path_).arg(lineNumber_).arg(what));
}

double EodLineFile::leadingNumber(const QString& field, int position, const QString& what) const {
    try {
        return LeadingNumber(field);
    } catch (const std::range_error&) {
        fail(what.isEmpty() ? QStringLiteral("field %1 %2 is too large for a number")
                                  .arg(position)
                                  .arg(QuotedField(field))
                            : QStringLiteral("the %1 %2 (field %3) is too large for a number")
                                  .arg(what, QuotedField(field))
                                  .arg(position));
    }
}

void EodLineFile::forEachLine(const std::function<void()>& perLine) {
    while (next()) {
        try {
            perLine();
        } catch (const ImportError&) {
            throw;
        } catch (const std::exception& e) {
            fail(QString::fromStdString(e.what()));
        }
    }
}

}  // namespace tv
