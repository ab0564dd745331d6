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
    throw TextLineError(path_, lineNumber_, what);
}

double EodLineFile::number(const QString& field, int position, const QString& what,
                           std::optional<double> empty) const {
    bool tooLarge = false;
    if (const auto n = parseNumber(field, &tooLarge)) return *n;
    const bool blank = field.trimmed().isEmpty();
    if (blank && empty) return *empty;
    const QString why = blank      ? QStringLiteral("is empty; a number is needed")
                        : tooLarge ? QStringLiteral("is too large for a number")
                                   : QStringLiteral("is not a number");
    if (what.isEmpty())
        fail(QStringLiteral("field %1 \"%2\" %3")
                 .arg(QString::number(position), CutField(field), why));
    fail(QStringLiteral("the %1 \"%2\" (field %3) %4")
             .arg(what, CutField(field), QString::number(position), why));
}

bool EodFileHoldsRecord(const QString& path, int headerLines,
                        const std::function<bool(const QString&)>& isRecord) {
    EodLineFile file(path);
    for (int i = 0; i < headerLines; ++i)
        if (!file.next()) return false;
    while (file.next()) {
        if (isRecord ? isRecord(file.line()) : !file.line().trimmed().isEmpty()) return true;
    }
    return false;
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
