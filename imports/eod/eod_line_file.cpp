#include "eod_line_file.h"

#include <QFileInfo>

#include "input_file.h"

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

bool EodFileHoldsRecord(const QString& path, int headerLines,
                        const std::function<bool(const EodLineFile&)>& isRecord) {
    EodLineFile file(path);
    for (int i = 0; i < headerLines; ++i)
        if (!file.next()) return false;
    while (file.next()) {
        if (isRecord ? isRecord(file) : !file.line().trimmed().isEmpty()) return true;
    }
    return false;
}

Record ReadEodRecord(const RecordLayout& layout, const EodLineFile& file) {
    return ReadRecord(layout, file.path(), file.lineNumber(), file.line());
}

Record ReadLineHead(const RecordLayout& head, const EodLineFile& file) {
    FieldLine line = SplitRecord(head, file.path(), file.lineNumber(), file.line());
    if (line.size() >= head.span()) return Record(head, line);
    // The fields it leaves off read as blanks.
    QStringList cells;
    for (qsizetype i = 0; i < line.size(); ++i) cells << line.at(i).toString();
    while (cells.size() < head.span()) cells << QString();
    return Record(head, FieldLine(file.path(), file.lineNumber(), cells));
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
