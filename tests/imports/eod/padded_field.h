#pragma once

// A field written with blanks around it (spaces, a tab, a no-break space) is the field without
// them, whatever the import does with it: the field it branches on (what a line is: its
// instrument type; a file's segment), looks a rule up by (the symbol that chooses a lot) or
// stores (an option type). Each case pads one field of a valid file, found where the layout
// declares it, on one line or on every line, and expects the import to report success and to
// store exactly what the same file without the blanks stores. The same file ended by empty lines
// stores the same too.

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <functional>

#include "record_layout.h"

namespace tv::testing {

struct PaddedField {
    const char* name;  // the case, as a failure names it
    // The layout that declares the padded field (unset where only the file's end is changed).
    const RecordLayout* layout;
    QString field;
    QStringList lines;  // a valid file
    int line = -1;      // the line (from 0) whose field is padded; -1: every line that holds it
    // Runs the import of a file of these lines: true when it reports success.
    std::function<bool(const QStringList& lines)> run;
    // What the import stored, to compare runs.
    std::function<QString()> stored;
};

// The blanks around a field, as the files write them.
inline QStringList BlanksAround(const QString& value) {
    const QString nbsp(QChar(0xA0));
    return {"  " + value + "  ", '\t' + value, value + '\t', nbsp + value + nbsp,
            " \t" + nbsp + value + nbsp + "\t "};
}

inline void ExpectBlanksAroundPassedOver(const PaddedField& c) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.run(c.lines)) << "the file without blanks is refused";
    const QString clean = c.stored();
    EXPECT_FALSE(clean.isEmpty()) << "the file without blanks stores nothing";
    const LayoutField& f = c.layout->field(c.field);
    const QChar separator = c.layout->separator();
    // The value as its first padded line writes it, for the messages.
    QString shown;
    for (int i = c.lines.size() - 1; i >= 0; --i) {
        const QStringList cells = c.lines[i].split(separator);
        if ((c.line < 0 || i == c.line) && cells.size() > f.position) shown = cells[f.position];
    }
    for (int variant = 0; variant < BlanksAround(shown).size(); ++variant) {
        QStringList lines = c.lines;
        for (int i = 0; i < lines.size(); ++i) {
            if (c.line >= 0 && i != c.line) continue;
            QStringList cells = lines[i].split(separator);
            if (cells.size() <= f.position) continue;
            cells[f.position] = BlanksAround(cells[f.position]).at(variant);
            lines[i] = cells.join(separator);
        }
        SCOPED_TRACE(QStringLiteral("field %1 written \"%2\"")
                         .arg(c.field, BlanksAround(shown).at(variant))
                         .toStdString());
        EXPECT_TRUE(c.run(lines)) << "refused";
        EXPECT_EQ(c.stored().toStdString(), clean.toStdString());
    }
}

// The same file ended by empty lines: they are passed over, as the line end before them is.
inline void ExpectEmptyLinesAtEndPassedOver(const PaddedField& c) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.run(c.lines)) << "the file without empty lines is refused";
    const QString clean = c.stored();
    for (const QStringList& end : {QStringList{""}, QStringList{"", ""}}) {
        SCOPED_TRACE(QStringLiteral("%1 empty lines at the end").arg(end.size()).toStdString());
        EXPECT_TRUE(c.run(c.lines + end)) << "refused";
        EXPECT_EQ(c.stored().toStdString(), clean.toStdString());
    }
}

}  // namespace tv::testing
