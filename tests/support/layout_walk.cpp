#include "layout_walk.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "bad_fields.h"
#include "qt_printers.h"
#include "workbook_reader.h"

namespace tv::testing {

namespace {

enum class Expect {
    Refused,      // refused naming the file, the line and the field; nothing changed
    RefusedLine,  // refused naming the file and the line (the record's shape); nothing changed
    SameAsValid,  // lands as the valid record does
    Lands,        // lands (a blank that gives a value of its own)
    AsLayout,     // refused or landing as the layout reads the record (a split figure)
};

struct Case {
    QString label;
    QVariantList cells;
    Expect expect;
    QString field;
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
QList<Case> fieldCases(const RecordLayout& layout, const LayoutField& f, const QVariantList& valid,
                       bool workbook) {
    QList<Case> cases;
    const int p = f.position;
    const auto add = [&](const QString& label, const QVariant& value, Expect expect) {
        cases << Case{label, replaced(valid, p, value), expect, f.name};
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
        if (f.sign != LayoutSign::Any) add("negative", QStringLiteral("-5"), Expect::Refused);
        if (f.sign == LayoutSign::Positive) add("zero", QStringLiteral("0"), Expect::Refused);
        const QString head = QStringLiteral("1");
        const QString tail = f.kind == LayoutKind::Whole ? QStringLiteral("000")
                                                         : QStringLiteral("054.25");
        if (!workbook && layout.separator() == QLatin1Char(',')) {
            // A thousands separator splits the figure into two fields.
            QVariantList cells = replaced(valid, p, head);
            cells.insert(p + 1, tail);
            cases << Case{QStringLiteral("thousands-separated"), cells, Expect::AsLayout, f.name};
        } else {
            add("thousands-separated", head + ',' + tail, Expect::Refused);
        }
    }
    if (f.kind == LayoutKind::Key || f.kind == LayoutKind::OneOf) {
        const QString v = valid.value(p).toString().trimmed();
        // Inside, never at an end, where it would be a blank around the key.
        const auto inside = [&v](QChar c) {
            return v.size() < 2 ? v + c + v : v.left(1) + c + v.mid(1);
        };
        add("blanks around", ' ' + v + ' ', Expect::SameAsValid);
        add("a TAB inside", inside(QLatin1Char('\t')), Expect::Refused);
        add("U+0085 inside", inside(QChar(0x85)), Expect::Refused);
    }
    if (f.kind == LayoutKind::OneOf) add("outside its set", QStringLiteral("ZZ9"), Expect::Refused);
    if (f.width > 0 && f.kind != LayoutKind::Date && !numeric)
        add("past its width", QString(f.width + 1, QLatin1Char('W')), Expect::Refused);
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
        for (const Case& c : fieldCases(layout, f, valid, workbook)) {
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
            const WalkOutcome o = run(c.cells);
            switch (expect) {
                case Expect::Refused:
                case Expect::RefusedLine:
                    EXPECT_FALSE(o.ok) << "taken";
                    EXPECT_TRUE(o.told.contains(w.fileName)) << o.told.toStdString();
                    if (w.namesLine) {
                        EXPECT_TRUE(o.told.contains(
                            QStringLiteral("%1 %2").arg(unit).arg(lineNumber), Qt::CaseInsensitive))
                            << o.told.toStdString();
                    }
                    if (expect == Expect::Refused) {
                        EXPECT_TRUE(o.told.contains(f.name)) << o.told.toStdString();
                    }
                    EXPECT_EQ(w.snapshot().toStdString(), before.toStdString());
                    ++counts.bad;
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
