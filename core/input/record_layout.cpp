#include "record_layout.h"

#include <QDateTime>

#include <algorithm>
#include <stdexcept>

#include "date_helpers.h"
#include "db_helpers.h"
#include "schema_columns.h"
#include "workbook_reader.h"

namespace tv {

LayoutField NumberField(int position, const QString& name, int precision, int scale,
                        LayoutSign sign, LayoutBlank blank) {
    LayoutField f;
    f.position = position;
    f.name = name;
    f.kind = LayoutKind::Number;
    f.precision = precision;
    f.scale = scale;
    f.sign = sign;
    f.blank = blank;
    return f;
}

LayoutField WholeField(int position, const QString& name, int precision, LayoutSign sign,
                       LayoutBlank blank) {
    LayoutField f = NumberField(position, name, precision, 0, sign, blank);
    f.kind = LayoutKind::Whole;
    return f;
}

LayoutField DateField(int position, const QString& name, const QStringList& masks,
                      LayoutBlank blank) {
    LayoutField f;
    f.position = position;
    f.name = name;
    f.kind = LayoutKind::Date;
    f.masks = masks;
    f.blank = blank;
    return f;
}

LayoutField LeadingDateField(int position, const QString& name, int chars,
                             const QStringList& masks) {
    LayoutField f = DateField(position, name, masks);
    f.chars = chars;
    return f;
}

LayoutField DateTimeField(int position, const QString& name, int chars, const QStringList& masks,
                          const LayoutColumn& time, LayoutBlank blank) {
    LayoutField f = DateField(position, name, masks, blank);
    f.chars = chars;
    f.withTime = true;
    if (!time.table.isEmpty()) {
        f.timeWidth = DeclaredColumn(time.table, time.column).length;
        f.timeColumn = time.column;
    }
    return f;
}

LayoutField KeyField(int position, const QString& name, int width) {
    LayoutField f;
    f.position = position;
    f.name = name;
    f.kind = LayoutKind::Key;
    f.width = width;
    return f;
}

LayoutField TextField(int position, const QString& name, int width, LayoutBlank blank) {
    LayoutField f;
    f.position = position;
    f.name = name;
    f.kind = LayoutKind::Text;
    f.width = width;
    f.blank = blank;
    return f;
}

LayoutField OneOfField(int position, const QString& name, const QStringList& set,
                       LayoutBlank blank) {
    LayoutField f;
    f.position = position;
    f.name = name;
    f.kind = LayoutKind::OneOf;
    f.set = set;
    f.blank = blank;
    return f;
}

LayoutField Into(LayoutField field, const LayoutColumn& column) {
    const ColumnInfo& c = DeclaredColumn(column.table, column.column);
    field.into = column;
    field.precision = 0;
    field.scale = 0;
    field.width = c.length;
    if (c.baseType == QLatin1String("NUMBER") || c.baseType == QLatin1String("INTEGER")) {
        // A whole number's digits are those before the point.
        field.precision = field.kind == LayoutKind::Whole && c.precision > 0
                              ? c.precision - std::max(c.scale, 0)
                              : c.precision;
        field.scale = field.kind == LayoutKind::Whole ? 0 : c.scale;
    }
    return field;
}

LayoutField GoesOnTo(LayoutField field, const LayoutColumn& onward) {
    const LayoutField other = Into(field, onward);
    if (other.width > 0 && (field.width == 0 || other.width < field.width))
        field.width = other.width;
    // Where either column takes any number (no precision), the field keeps its own digits.
    const auto beforePoint = [](const LayoutField& f) {
        return f.kind == LayoutKind::Whole ? f.precision : f.precision - f.scale;
    };
    if (other.precision > 0 && field.precision > 0) {
        const int digits = std::min(beforePoint(field), beforePoint(other));
        field.precision = field.kind == LayoutKind::Whole ? digits : field.scale + digits;
    }
    return field;
}

LayoutField NumberField(int position, const QString& name, const LayoutColumn& column,
                        LayoutSign sign, LayoutBlank blank) {
    return Into(NumberField(position, name, 0, 0, sign, blank), column);
}

LayoutField WholeField(int position, const QString& name, const LayoutColumn& column,
                       LayoutSign sign, LayoutBlank blank) {
    return Into(WholeField(position, name, 0, sign, blank), column);
}

LayoutField KeyField(int position, const QString& name, const LayoutColumn& column) {
    return Into(KeyField(position, name), column);
}

LayoutField TextField(int position, const QString& name, const LayoutColumn& column,
                      LayoutBlank blank) {
    return Into(TextField(position, name, 0, blank), column);
}

LayoutField Optional(LayoutField field) {
    field.optional = true;
    if (field.blank == LayoutBlank::Refused) field.blank = LayoutBlank::Null;
    return field;
}

RecordLayout::RecordLayout(const QString& name, QChar separator, int count,
                           QList<LayoutField> fields)
    : name_(name), separator_(separator), fields_(std::move(fields)) {
    std::sort(fields_.begin(), fields_.end(),
              [](const LayoutField& a, const LayoutField& b) { return a.position < b.position; });
    for (int i = 0; i < fields_.size(); ++i) {
        const LayoutField& f = fields_[i];
        if (byName_.contains(f.name) || (i > 0 && fields_[i - 1].position == f.position))
            throw std::logic_error(
                QStringLiteral("layout %1: field %2 twice").arg(name, f.name).toStdString());
        byName_.insert(f.name, i);
    }
    span_ = fields_.isEmpty() ? 0 : fields_.back().position + 1;
    most_ = count;
    if (count >= 0 && count < span_)
        throw std::logic_error(
            QStringLiteral("layout %1: fields past its count").arg(name).toStdString());
    // The optional fields at the record's end may be left off.
    int least = count >= 0 ? count : span_;
    for (qsizetype i = fields_.size() - 1; i >= 0; --i) {
        if (fields_[i].position != least - 1 || !fields_[i].optional) break;
        least = fields_[i].position;
    }
    least_ = least;
}

RecordLayout RecordLayout::Fixed(const QString& name, QChar separator, int count,
                                 QList<LayoutField> fields) {
    return RecordLayout(name, separator, count, std::move(fields));
}

RecordLayout RecordLayout::WithTail(const QString& name, QChar separator,
                                    QList<LayoutField> fields) {
    return RecordLayout(name, separator, -1, std::move(fields));
}

int RecordLayout::indexOf(const QString& name) const {
    const auto it = byName_.constFind(name);
    if (it == byName_.constEnd())
        throw std::logic_error(
            QStringLiteral("layout %1 has no field %2").arg(name_, name).toStdString());
    return *it;
}

const LayoutField& RecordLayout::field(const QString& name) const {
    return fields_[indexOf(name)];
}

namespace {

// The cells of the line as the layout reads them: blank fields past the count dropped (a line
// that ends with its separator holds no field after its last), the count checked, the fields it
// leaves off at its end added as blanks.
QVariantList shapedCells(const RecordLayout& layout, const FieldLine& line) {
    QVariantList cells;
    cells.reserve(std::max<qsizetype>(line.size(), layout.span()));
    for (qsizetype i = 0; i < line.size(); ++i) cells << line.at(i);
    const auto isBlankCell = [](const QVariant& c) {
        return c.isNull() || (c.typeId() == QMetaType::QString && IsBlankField(c.toString()));
    };
    if (layout.fixedCount())
        while (cells.size() > layout.most() && isBlankCell(cells.back())) cells.removeLast();
    // A workbook's row has no count of its own: the cells past its last value are empty.
    if (layout.separator().isNull())
        while (cells.size() < layout.span()) cells << QVariant();
    FieldLine(line.file(), line.lineNumber(), cells, line.unit())
        .requireFields(layout.least(), layout.most());
    while (cells.size() < layout.span()) cells << QVariant(QString());
    return cells;
}

}  // namespace

Record::Record(const RecordLayout& layout, const FieldLine& line)
    : layout_(&layout), line_(line) {
    const QVariantList cells = shapedCells(layout, line);
    line_ = FieldLine(line.file(), line.lineNumber(), cells, line.unit());
    values_.reserve(layout.fields().size());
    times_.resize(layout.fields().size());
    for (const LayoutField& f : layout.fields()) {
        const int i = f.position;
        const QVariant& cell = cells.at(i);
        // Every field is trimmed first, whatever its kind: its blanks at its edges are no part
        // of it (a TAB there is a blank), a control character left is no part of any value.
        const QString trimmed =
            cell.typeId() == QMetaType::QString ? TrimmedField(cell.toString()) : QString();
        const bool blank = cell.isNull() || (cell.typeId() == QMetaType::QString && trimmed.isEmpty());
        if (IsWorkbookErrorCell(cell))
            line_.refuseField(i, f.name, QStringLiteral("is an error cell"));
        if (HoldsControlCharacter(trimmed))
            line_.refuseField(i, f.name, QStringLiteral("holds a control character"));
        if (blank) {
            switch (f.blank) {
                case LayoutBlank::Refused:
                    line_.refuseField(i, f.name, QStringLiteral("is empty"));
                case LayoutBlank::Null:
                    values_ << QVariant();
                    break;
                case LayoutBlank::Zero:
                    values_ << (f.kind == LayoutKind::Whole ? QVariant(qint64(0))
                                                            : QVariant(0.0));
                    break;
                case LayoutBlank::Empty:
                    values_ << QVariant(QString(""));
                    break;
            }
            continue;
        }
        // A number or a date stored as text in a staging column: within its width.
        if (f.width > 0 && cell.typeId() == QMetaType::QString &&
            (f.kind == LayoutKind::Number || f.kind == LayoutKind::Whole ||
             f.kind == LayoutKind::Date) &&
            CharacterCount(trimmed) > f.width)
            line_.refuseField(
                i, f.name,
                QStringLiteral("is longer than the %1 characters of %2").arg(f.width).arg(f.name));
        switch (f.kind) {
            case LayoutKind::Number:
            case LayoutKind::Whole: {
                double v;
                QVariant kept;
                if (f.kind == LayoutKind::Number && cell.typeId() == QMetaType::QString) {
                    const FieldReading<QVariant> r = ReadFigureText(trimmed, f.precision, f.scale);
                    if (!r) line_.refuseField(i, f.name, r.why);
                    kept = *r.value;
                    v = kept.toDouble();
                } else if (f.kind == LayoutKind::Number) {
                    v = line_.number(i, f.name, f.precision, f.scale);
                    kept = v;
                } else {
                    // A NUMBER without precision: what 64 bits hold.
                    const qint64 w = line_.whole(i, f.name, f.precision ? f.precision : 19);
                    v = static_cast<double>(w);
                    kept = w;
                }
                if (f.sign != LayoutSign::Any && v < 0)
                    line_.refuseField(i, f.name, QStringLiteral("is negative"));
                if (f.sign == LayoutSign::Positive && v == 0)
                    line_.refuseField(i, f.name, QStringLiteral("is 0"));
                values_ << kept;
                break;
            }
            case LayoutKind::Date: {
                if (cell.typeId() != QMetaType::QString || f.masks.isEmpty()) {
                    values_ << line_.date(i, f.name, DateMask(f.masks.value(0)));
                    break;
                }
                // Only the leading characters are the date where the field holds more; a refusal
                // shows them.
                const QString text = f.chars > 0 ? LeadingPart(trimmed, f.chars) : trimmed;
                if (f.keepsTime) {
                    const FieldReading<DateAndTime> r = ReadDateTimeText(text, f.masks);
                    if (!r) line_.refuseField(i, f.name, r.blank ? QStringLiteral("is empty") : r.why);
                    values_ << QDateTime(r.value->date, r.value->time, Qt::UTC);
                    break;
                }
                const FieldReading<QDate> r = ReadDateText(text, f.masks);
                if (!r) {
                    const QString why = r.blank ? QStringLiteral("is empty") : r.why;
                    if (f.chars > 0)
                        FieldLine(line_.file(), line_.lineNumber(), QStringList{text}, line_.unit())
                            .refuseField(0, f.name, why);
                    line_.refuseField(i, f.name, why);
                }
                values_ << *r.value;
                if (f.withTime) {
                    const QString time = TrailingPart(trimmed, f.chars);
                    if (f.timeWidth > 0 && CharacterCount(time) > f.timeWidth)
                        line_.refuseField(i, f.name,
                                          QStringLiteral("holds a time longer than the %1 "
                                                         "characters of %2")
                                              .arg(f.timeWidth)
                                              .arg(f.timeColumn));
                    times_[values_.size() - 1] = time;
                }
                break;
            }
            case LayoutKind::Key:
            case LayoutKind::OneOf: {
                const QString key = line_.key(i, f.name);
                if (f.width > 0 && CharacterCount(key) > f.width)
                    line_.refuseField(i, f.name,
                                      QStringLiteral("is longer than the %1 characters of %2")
                                          .arg(f.width)
                                          .arg(f.name));
                if (f.kind == LayoutKind::OneOf &&
                    !f.set.contains(key, Qt::CaseInsensitive))
                    line_.refuseField(i, f.name,
                                      QStringLiteral("is not one of %1").arg(f.set.join(", ")));
                values_ << key;
                break;
            }
            case LayoutKind::Text: {
                // A workbook's number cell as the mixed-column rule writes it.
                const QString text = cell.typeId() == QMetaType::QString
                                         ? trimmed
                                         : TrimmedField(line_.text(i, f.name));
                if (HoldsControlCharacter(text))
                    line_.refuseField(i, f.name, QStringLiteral("holds a control character"));
                if (f.width > 0 && CharacterCount(text) > f.width)
                    line_.refuseField(i, f.name,
                                      QStringLiteral("is longer than the %1 characters of %2")
                                          .arg(f.width)
                                          .arg(f.name));
                values_ << text;
                break;
            }
        }
    }
}

const QVariant& Record::value(const QString& name) const {
    return values_.at(layout_->indexOf(name));
}

double Record::number(const QString& name) const {
    const auto v = numberOrBlank(name);
    if (!v) refuse(name, QStringLiteral("is empty"));
    return *v;
}

std::optional<double> Record::numberOrBlank(const QString& name) const {
    const QVariant& v = value(name);
    if (v.isNull()) return std::nullopt;
    // A figure kept whole in 64 bits because no double is that number: bound by value(), never
    // as a double.
    if (layout_->field(name).kind == LayoutKind::Number && v.typeId() == QMetaType::LongLong)
        refuse(name, QStringLiteral("cannot be kept exactly here"));
    return v.toDouble();
}

qint64 Record::whole(const QString& name) const {
    const auto v = wholeOrBlank(name);
    if (!v) refuse(name, QStringLiteral("is empty"));
    return *v;
}

std::optional<qint64> Record::wholeOrBlank(const QString& name) const {
    const QVariant& v = value(name);
    if (v.isNull()) return std::nullopt;
    return v.toLongLong();
}

QDate Record::date(const QString& name) const {
    const auto v = dateOrBlank(name);
    if (!v) refuse(name, QStringLiteral("is empty"));
    return *v;
}

std::optional<QDate> Record::dateOrBlank(const QString& name) const {
    const QVariant& v = value(name);
    if (v.isNull()) return std::nullopt;
    return v.toDate();
}

QString Record::text(const QString& name) const { return value(name).toString(); }

QString Record::time(const QString& name) const {
    const int i = layout_->indexOf(name);
    if (!layout_->fields().at(i).withTime)
        throw std::logic_error(QStringLiteral("layout %1: field %2 holds no time")
                                   .arg(layout_->name(), name)
                                   .toStdString());
    return times_.at(i);
}

QString Record::raw(const QString& name) const {
    const LayoutField& f = layout_->field(name);
    return line_.text(f.position, f.name);
}

void Record::refuse(const QString& name, const QString& why) const {
    line_.refuseField(layout_->field(name).position, name, why);
}

FieldLine SplitRecord(const RecordLayout& layout, const QString& file, qint64 lineNumber,
                      const QString& text) {
    return FieldLine(file, lineNumber, text.split(layout.separator()));
}

Record ReadRecord(const RecordLayout& layout, const QString& file, qint64 lineNumber,
                  const QString& text) {
    return Record(layout, SplitRecord(layout, file, lineNumber, text));
}

Record ReadRecord(const RecordLayout& layout, const QString& file, qint64 row,
                  const QVariantList& cells, const QString& unit) {
    return Record(layout, FieldLine(file, row, cells, unit));
}

}  // namespace tv
