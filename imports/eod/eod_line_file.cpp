#include "eod_line_file.h"

#include <QFileInfo>

#include "db_helpers.h"
#include "field_reader.h"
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

QStringList EodLineFile::fieldsExactly(int count, QChar separator) const {
    QStringList f = fieldsAtLeast(count, separator);
    if (f.size() > count)
        fail(QStringLiteral("the line has %1 fields, where its layout has %2")
                 .arg(f.size())
                 .arg(count));
    return f;
}

void EodLineFile::fail(const QString& what) const {
    throw TextLineError(path_, lineNumber_, what);
}

namespace {
// "the WHAT "TEXT" (field N) why", or "field N "TEXT" why" for a field without a name.
QString fieldFault(const QString& field, int position, const QString& what, const QString& why) {
    if (what.isEmpty())
        return QStringLiteral("field %1 \"%2\" %3")
            .arg(QString::number(position), CutField(field), why);
    return QStringLiteral("the %1 \"%2\" (field %3) %4")
        .arg(what, CutField(field), QString::number(position), why);
}
}  // namespace

double EodLineFile::number(const QString& field, int position, const QString& what,
                           std::optional<double> empty) const {
    const FieldReading<double> r = ReadNumberText(field);
    if (r) return *r.value;
    if (r.blank && empty) return *empty;
    fail(fieldFault(field, position, what,
                    r.blank ? QStringLiteral("is empty; a number is needed") : r.why));
}

qint64 EodLineFile::whole(const QString& field, int position, const QString& what,
                          std::optional<qint64> empty) const {
    const FieldReading<qint64> r = ReadWholeText(field);
    if (r) return *r.value;
    if (r.blank && empty) return *empty;
    fail(fieldFault(field, position, what,
                    r.blank ? QStringLiteral("is empty; a whole number is needed") : r.why));
}

QDate EodLineFile::date(const QString& field, int position, const QString& what,
                        const QString& mask) const {
    const FieldReading<QDate> r = ReadDateText(field, DateMask(mask));
    if (r) return *r.value;
    fail(fieldFault(field, position, what,
                    r.blank ? QStringLiteral("is empty; a date is needed") : r.why));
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
