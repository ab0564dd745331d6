#include "layout_walk.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <optional>
#include <tuple>

#include "bad_fields.h"
#include "qt_printers.h"
#include "workbook_reader.h"

namespace tv::testing {

namespace {

enum class Expect {
    Refused,        // refused naming the file, the line and the field; nothing changed
    RefusedLine,    // refused naming the file and the line (the record's shape); nothing changed
    SameAsValid,    // lands as the valid record does
    Lands,          // lands (a blank that gives a value of its own)
    AsLayout,       // refused or landing as the layout reads the record (a split figure)
    Exact,          // refused naming the field, or stored without the nearest double's value
    PastPrecision,  // refused naming the field as larger than its column takes
    AsRounded,    // refused naming the field, or stored as its value rounded to the column's scale
    RefusedFile,  // refused naming the file (a workbook that cannot hold the text); nothing changed
};

// 2^53 + 1, the first whole number a double does not hold, and the double it becomes.
const QString kPastDouble = QStringLiteral("9007199254740993");
const QString kNearestDouble = QStringLiteral("9007199254740992");

struct Case {
    QString label;
    QVariantList cells;
    Expect expect;
    QString field;
    QVariantList rounded;  // AsRounded: the record with the value as its column keeps it
};

bool badFor(const BadField& bad, LayoutKind kind) {
    const auto as = [&](FieldKind k) {
        return std::find(bad.kinds.begin(), bad.kinds.end(), k) != bad.kinds.end();
    };
    switch (kind) {
        case LayoutKind::Number:
            return as(FieldKind::Number);
        case LayoutKind::Whole:
            return as(FieldKind::Whole);
        case LayoutKind::Date:
            return as(FieldKind::Date);
        default:
            return false;
    }
}

QVariantList replaced(QVariantList cells, int at, const QVariant& value) {
    while (cells.size() <= at) cells << QString();
    cells[at] = value;
    return cells;
}

// The cases of one field: the bad values of its kind, its sign, its blank and its width.
QList<Case> fieldCases(const LayoutWalk& w, const LayoutField& f, const QVariantList& valid,
                       bool workbook) {
    const RecordLayout& layout = *w.layout;
    QList<Case> cases;
    const int p = f.position;
    const auto add = [&](const QString& label, const QVariant& value, Expect expect) {
        cases << Case{label, replaced(valid, p, value), expect, f.name, {}};
    };
    for (const BadField& bad : BadFields()) {
        if (bad.text.isEmpty() || !badFor(bad, f.kind)) continue;
        // Any finite number stands where the column sets no precision.
        if (QString(bad.name) == QLatin1String("1e308") && f.kind == LayoutKind::Number &&
            f.precision == 0)
            continue;
        add(bad.name, bad.text, Expect::Refused);
    }
    const bool numeric = f.kind == LayoutKind::Number || f.kind == LayoutKind::Whole;
    if (numeric) {
        // The digits before the point the column takes (a NUMBER without precision: 126 for a
        // figure, 19 for a whole number in 64 bits).
        const int whole = f.kind == LayoutKind::Whole
                              ? (f.precision > 0 ? std::min(f.precision, 19) : 19)
                              : (f.precision > 0 ? f.precision - f.scale : 126);
        // Past 64 bits, not the column, where the column takes 20 digits or more; past the
        // width of a staging column, where the text is wider than that.
        const QString past = '1' + QString(whole, QLatin1Char('0'));
        const bool pastColumn =
            (f.kind == LayoutKind::Number || (f.precision > 0 && whole == f.precision)) &&
            (f.width == 0 || past.size() <= f.width);
        add("one digit past its precision", past,
            pastColumn ? Expect::PastPrecision : Expect::Refused);
        add("1e126", QStringLiteral("1e126"), Expect::Refused);
        if (f.kind == LayoutKind::Number && f.precision == 0)
            add("39 significant digits", QStringLiteral("1.") + QString(37, QLatin1Char('0')) + '1',
                Expect::Refused);
        add("2^53+1", kPastDouble,
            whole >= 16                                     ? Expect::Exact
            : f.width == 0 || kPastDouble.size() <= f.width ? Expect::PastPrecision
                                                            : Expect::Refused);
        const QString above = QStringLiteral("2.0000000000000000001");
        const QString below = QStringLiteral("1.99999999999999999999");
        if (f.kind == LayoutKind::Whole || f.precision == 0) {
            // A fraction however small is no whole number, nor one rounded to it; and without a
            // scale neither a double nor a whole number holds it.
            add("a near-whole fraction", above, Expect::Refused);
            add("a near-whole fraction below", below, Expect::Refused);
        } else {
            // A column with a scale keeps the figure rounded to it, as the database does: 2 at
            // any scale short of the fraction's digits, which no double holds.
            for (const auto& [label, text, digits] :
                 {std::tuple{"a near-whole fraction", above, 19},
                  std::tuple{"a near-whole fraction below", below, 20}}) {
                if (f.scale >= digits) {
                    add(label, text, Expect::Refused);
                    continue;
                }
                cases << Case{label, replaced(valid, p, text), Expect::AsRounded, f.name,
                              replaced(valid, p, QStringLiteral("2"))};
            }
        }
        if (f.sign != LayoutSign::Any) add("negative", QStringLiteral("-5"), Expect::Refused);
        if (f.sign == LayoutSign::Positive) add("zero", QStringLiteral("0"), Expect::Refused);
        const QString head = QStringLiteral("1");
        const QString tail = f.kind == LayoutKind::Whole ? QStringLiteral("000")
                                                         : QStringLiteral("054.25");
        if (!workbook && layout.separator() == QLatin1Char(',')) {
            // A thousands separator splits the figure into two fields.
            QVariantList cells = replaced(valid, p, head);
            cells.insert(p + 1, tail);
            cases << Case{
                QStringLiteral("thousands-separated"), cells, Expect::AsLayout, f.name, {}};
        } else {
            add("thousands-separated", head + ',' + tail, Expect::Refused);
        }
    }
    {
        // Every field is trimmed before it is cut, measured, compared or stored: blanks around
        // it (spaces, a TAB, no-break spaces, an ideographic space) leave what it stores as it
        // was, and so do more blanks between a date and its time. Two, so that no cut at a fixed
        // place lands where one blank would keep it. NEL (U+0085) is no blank: at the field's
        // edge it is refused, as inside it.
        const QString v = TrimmedField(valid.value(p).toString());
        if (!v.isEmpty()) {
            add("blanks around", "  " + v + "  ", Expect::SameAsValid);
            if (layout.separator() != QLatin1Char('\t'))
                add("a TAB at its edges", '\t' + v + '\t', Expect::SameAsValid);
            add("no-break spaces at its edges", QChar(0xA0) + v + QChar(0xA0),
                Expect::SameAsValid);
            add("U+3000 at its edges", QChar(0x3000) + v + QChar(0x3000), Expect::SameAsValid);
            add("U+0085 at its edge", v + QChar(0x85), Expect::Refused);
            // Measured without its blanks: a value within its width stands with more blanks
            // around it than the width holds.
            if (f.width > 0)
                add("blanks past its width around it",
                    "  " + v + QString(std::max<qsizetype>(f.width - v.size(), 0) + 1, u' '),
                    Expect::SameAsValid);
        }
        if (f.withTime && v.size() > f.chars)
            add("blanks between its date and time", v.left(f.chars) + "  " + v.mid(f.chars),
                Expect::SameAsValid);
        if (f.kind == LayoutKind::Date && !v.isEmpty()) {
            // A date matches one of its masks whole: a near miss of its form is no date, never
            // read leniently as another day (unless one of the field's masks is that form).
            const auto nearMiss = [&](const QString& label, const QString& text) {
                const QString date = f.chars > 0 ? LeadingPart(text, f.chars) : text;
                if (text != v && !ReadDateText(date, f.masks)) add(label, text, Expect::Refused);
            };
            if (v.size() > 1 && v[0].isDigit() && v[1].isDigit())
                nearMiss("its first number a digit short", v.mid(1));
            // The time: its seconds left off, or glued to the date.
            static const QRegularExpression timed(
                QStringLiteral("^(.*\\d)( +)(\\d\\d:\\d\\d)(:\\d\\d)?$"));
            const QRegularExpressionMatch m = timed.match(v);
            if (m.hasMatch()) {
                if (!f.withTime && m.capturedLength(4) > 0)
                    nearMiss("its seconds left off", v.chopped(3));
                nearMiss("its time glued to its date",
                         m.captured(1) + m.captured(3) + m.captured(4));
            }
        }
    }
    if (f.kind == LayoutKind::Key || f.kind == LayoutKind::OneOf) {
        const QString v = valid.value(p).toString().trimmed();
        // Inside, never at an end, where it would be a blank around the key.
        const auto inside = [&v](QChar c) {
            return v.size() < 2 ? v + c + v : v.left(1) + c + v.mid(1);
        };
        add("a TAB inside", inside(QLatin1Char('\t')), Expect::Refused);
        add("U+0085 inside", inside(QChar(0x85)), Expect::Refused);
        add("U+2028 inside", inside(QChar(0x2028)), Expect::Refused);
    }
    if (f.kind == LayoutKind::OneOf) add("outside its set", QStringLiteral("ZZ9"), Expect::Refused);
    if (f.width > 0 && f.kind != LayoutKind::Date && !numeric)
        add("past its width", QString(f.width + 1, QLatin1Char('W')), Expect::Refused);
    // A number stored as text: one character past the column, the value 1.
    if (f.width > 0 && numeric)
        add("past its width", QString(f.width, QLatin1Char('0')) + '1', Expect::Refused);
    {
        // A control character inside the valid value, whatever the field's kind. A text file's
        // reader refuses a line holding a NUL before any field is read.
        const QString v = valid.value(p).toString();
        const auto inside = [&v](QChar c) {
            return v.size() < 2 ? v + c + v : v.left(1) + c + v.mid(1);
        };
        // (A key's U+0085 and U+2028 are among its cases above. Alone, a control character is
        // no blank either.)
        const bool c1 = f.kind != LayoutKind::Key && f.kind != LayoutKind::OneOf;
        if (workbook && w.cellsAsGiven) {
            if (c1) {
                add("U+0085 inside", inside(QChar(0x85)), Expect::Refused);
                add("U+2028 inside", inside(QChar(0x2028)), Expect::Refused);
            }
            add("a NUL inside", inside(QChar(0)), Expect::Refused);
            add("U+0001 inside", inside(QChar(1)), Expect::Refused);
        } else if (workbook) {
            // A workbook's XML holds no C0 control but the blanks: one written there makes the
            // sheet no workbook, refused whole; a C1 control it can hold.
            if (c1) {
                add("U+0085 inside", inside(QChar(0x85)), Expect::Refused);
                add("U+2028 inside", inside(QChar(0x2028)), Expect::Refused);
            }
            add("U+0001 inside", inside(QChar(1)), Expect::RefusedFile);
        } else if (w.text) {
            // A file of the test's own around the record (XML) can hold no C0 control either: the
            // document is refused at its line.
            if (c1) {
                add("U+0085 inside", inside(QChar(0x85)), Expect::Refused);
                add("U+2028 inside", inside(QChar(0x2028)), Expect::Refused);
            }
            add("U+0001 inside", inside(QChar(1)), Expect::RefusedLine);
        } else {
            add("a NUL inside", inside(QChar(0)), Expect::RefusedLine);
            add("U+0001 inside", inside(QChar(1)), Expect::Refused);
        }
    }
    add("blank", QString(), f.blank == LayoutBlank::Refused ? Expect::Refused : Expect::Lands);
    if (workbook)
        add("an error cell", QVariant::fromValue(WorkbookErrorCell{QStringLiteral("#N/A")}),
            Expect::Refused);
    return cases;
}

}  // namespace

WalkCounts WalkLayout(const LayoutWalk& w) {
    WalkCounts counts;
    const RecordLayout& layout = *w.layout;
    SCOPED_TRACE(layout.name().toStdString());
    const bool workbook = layout.separator().isNull();
    QTemporaryDir dir;
    const QString path = dir.filePath(w.fileName);
    const qint64 lineNumber = workbook ? w.workbookRow : w.before.size() + 1;
    const QString unit = workbook ? QStringLiteral("row") : QStringLiteral("line");

    const auto write = [&](const QVariantList& cells) {
        if (workbook) {
            w.writeWorkbook(path, cells);
            return;
        }
        QStringList fields;
        for (const QVariant& c : cells) fields << c.toString();
        const QString line = fields.join(layout.separator());
        QString text;
        if (w.text) {
            text = w.text(line);
        } else {
            for (const QString& l : w.before) text += l + '\n';
            text += line + '\n';
            for (const QString& l : w.after) text += l + '\n';
        }
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    };
    const auto run = [&](const QVariantList& cells) {
        w.reset();
        write(cells);
        return w.run(path);
    };

    w.reset();
    const QString before = w.snapshot();
    QVariantList valid;
    for (const QString& v : w.valid) valid << v;

    // The valid record and its valid shapes.
    WalkOutcome out = run(valid);
    EXPECT_TRUE(out.ok) << "the valid record is refused: " << out.told.toStdString();
    if (!out.ok) return counts;
    const QString landed = w.snapshot();
    EXPECT_NE(landed, before) << "the valid record stores nothing";
    ++counts.valid;
    const auto sameAsValid = [&](const QString& what, const QVariantList& cells) {
        SCOPED_TRACE(what.toStdString());
        const WalkOutcome o = run(cells);
        EXPECT_TRUE(o.ok) << o.told.toStdString();
        EXPECT_EQ(w.snapshot().toStdString(), landed.toStdString());
        ++counts.valid;
    };
    if (!workbook) sameAsValid(QStringLiteral("a trailing separator"), valid + QVariantList{""});
    if (!layout.fixedCount()) {
        QVariantList tail = valid;
        while (tail.size() < layout.span()) tail << QString();
        sameAsValid(QStringLiteral("a tail that is not read"),
                    tail + QVariantList{QStringLiteral("12.25"), QStringLiteral("7"),
                                        QStringLiteral("ANY TEXT")});
    }
    if (layout.least() < valid.size()) {
        // Left off, the optional fields read as blanks.
        QVariantList blanked = valid;
        for (int i = layout.least(); i < blanked.size(); ++i) blanked[i] = QString();
        const WalkOutcome o = run(blanked);
        EXPECT_TRUE(o.ok) << o.told.toStdString();
        const QString withBlanks = w.snapshot();
        SCOPED_TRACE("optional fields left off");
        const WalkOutcome left = run(valid.mid(0, layout.least()));
        EXPECT_TRUE(left.ok) << left.told.toStdString();
        EXPECT_EQ(w.snapshot().toStdString(), withBlanks.toStdString());
        counts.valid += 2;
    }
    if (!workbook) {
        // One field short of what the record must hold (a workbook's row has every column).
        SCOPED_TRACE("a field short");
        const WalkOutcome o = run(valid.mid(0, layout.least() - 1));
        EXPECT_FALSE(o.ok);
        EXPECT_TRUE(o.told.contains(w.fileName)) << o.told.toStdString();
        EXPECT_EQ(w.snapshot().toStdString(), before.toStdString());
        ++counts.bad;
    }
    if (layout.fixedCount() && !workbook) {
        SCOPED_TRACE("a field too many");
        const WalkOutcome o = run(valid + QVariantList{QStringLiteral("5")});
        EXPECT_FALSE(o.ok);
        EXPECT_TRUE(o.told.contains(w.fileName)) << o.told.toStdString();
        EXPECT_EQ(w.snapshot().toStdString(), before.toStdString());
        ++counts.bad;
    }

    // Field by field, the bad values of its kind.
    for (const LayoutField& f : layout.fields()) {
        if (w.fixedFields.contains(f.name)) continue;
        for (const Case& c : fieldCases(w, f, valid, workbook)) {
            SCOPED_TRACE(QStringLiteral("field %1: %2").arg(f.name, c.label).toStdString());
            Expect expect = c.expect;
            if (expect == Expect::AsLayout) {
                FieldLine line(w.fileName, lineNumber, c.cells, unit);
                try {
                    Record(layout, line);
                    expect = Expect::Lands;
                } catch (const FieldError&) {
                    expect = Expect::RefusedLine;
                }
            }
            // The same record with the value as its column keeps it, run first.
            std::optional<QString> asRounded;
            if (expect == Expect::AsRounded) {
                SCOPED_TRACE("the value as its column keeps it");
                if (run(c.rounded).ok) asRounded = w.snapshot();
            }
            const WalkOutcome o = run(c.cells);
            switch (expect) {
                case Expect::RefusedFile:
                    EXPECT_FALSE(o.ok) << "taken";
                    EXPECT_TRUE(o.told.contains(w.fileName)) << o.told.toStdString();
                    EXPECT_EQ(w.snapshot().toStdString(), before.toStdString());
                    ++counts.bad;
                    break;
                case Expect::AsRounded:
                    if (!o.ok || !asRounded) {
                        EXPECT_FALSE(o.ok) << "taken, where the value as its column keeps it "
                                              "is refused";
                        EXPECT_TRUE(o.told.contains(w.fileName) && o.told.contains(f.name))
                            << o.told.toStdString();
                        EXPECT_EQ(w.snapshot().toStdString(), before.toStdString());
                        ++counts.bad;
                    } else {
                        EXPECT_EQ(w.snapshot().toStdString(), asRounded->toStdString())
                            << "stored otherwise than rounded to the column's scale";
                        ++counts.valid;
                    }
                    break;
                case Expect::Refused:
                case Expect::PastPrecision:
                case Expect::RefusedLine:
                    EXPECT_FALSE(o.ok) << "taken";
                    EXPECT_TRUE(o.told.contains(w.fileName)) << o.told.toStdString();
                    if (w.namesLine) {
                        EXPECT_TRUE(o.told.contains(
                            QStringLiteral("%1 %2").arg(unit).arg(lineNumber), Qt::CaseInsensitive))
                            << o.told.toStdString();
                    }
                    if (expect != Expect::RefusedLine) {
                        EXPECT_TRUE(o.told.contains(f.name)) << o.told.toStdString();
                    }
                    if (expect == Expect::PastPrecision) {
                        EXPECT_TRUE(o.told.contains(QStringLiteral("larger than")))
                            << "not told as past the column's precision: " << o.told.toStdString();
                    }
                    EXPECT_EQ(w.snapshot().toStdString(), before.toStdString());
                    ++counts.bad;
                    break;
                case Expect::Exact:
                    if (!o.ok) {
                        EXPECT_TRUE(o.told.contains(w.fileName) && o.told.contains(f.name))
                            << o.told.toStdString();
                        EXPECT_EQ(w.snapshot().toStdString(), before.toStdString());
                        ++counts.bad;
                    } else {
                        const QString after = w.snapshot();
                        EXPECT_FALSE(after.contains(kNearestDouble) ||
                                     after.contains(QStringLiteral("9.00719925474099")))
                            << "stored as the nearest double: " << after.toStdString();
                        ++counts.valid;
                    }
                    break;
                case Expect::SameAsValid:
                    EXPECT_TRUE(o.ok) << o.told.toStdString();
                    EXPECT_EQ(w.snapshot().toStdString(), landed.toStdString());
                    ++counts.valid;
                    break;
                case Expect::Lands:
                    EXPECT_TRUE(o.ok) << o.told.toStdString();
                    ++counts.valid;
                    break;
                case Expect::AsLayout:
                    break;
            }
        }
    }
    std::printf("layout %s: %d valid and %d bad cases\n", qPrintable(layout.name()),
                counts.valid, counts.bad);
    return counts;
}

}  // namespace tv::testing
