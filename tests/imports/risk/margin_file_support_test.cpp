#include "margin_file_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "import_text_file.h"
#include "text_lines.h"

namespace tv {
namespace {

TEST(LeadingNumber, ReadsTheNumberATextBeginsWith) {
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"2500.75", 2500.75},
        {"2500.75abc", 2500.75},
        {"", 0},
        {"abc", 0},
        {" 1 2 ", 12},
        {"-3.5", -3.5},
        {"+7", 7},
        {".5", 0.5},
        {"1.2.3", 1.2},
        {"1e3", 1000},
        {"2E-1x", 0.2},
        {"1e", 1},
        {"1e+", 1},
        {"--5", 0},
        {"5-", 5},
        {"-", 0},
        {"3%", 3},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(LeadingNumber(c.text), c.value) << c.text;
}

// Every line read, "!" for a line refused, then what ended the reading.
QStringList linesOf(const QString& path, ImportTextFile::Refusal refusal) {
    QStringList lines;
    try {
        ImportTextFile file(path, refusal);
        while (file.next()) lines << file.line();
    } catch (const ImportError& e) {
        lines << "!" + e.message();
    }
    return lines;
}

TEST(ImportTextFile, GivesTheLinesAsALineReaderDoesAndNamesTheFileAndLine) {
    QTemporaryDir dir;
    const QString path = dir.filePath("f.txt");
    const QString over = QString::number(kMaxTextLineChars);
    const struct {
        QByteArray bytes;
        QStringList lines;  // refused as margin files are; as the ledger's, below
        QString ledgerRefusal;
    } cases[] = {
        {"", {}, {}},
        {"a\r\nb\r\n", {"a", "b"}, {}},
        {"a\nb", {"a", "b"}, {}},
        {"a\n\nb\n", {"a", "", "b"}, {}},
        {"\xe9t\xe9\n", {QString::fromLatin1("\xe9t\xe9")}, {}},
        {"a\rb\nc\r\nd", {"a", "b", "c", "d"}, {}},
        // Empty lines at the end are passed over; before a line, or a line refused, they stand.
        {"a\r\rb\r\n\r\n", {"a", "", "b"}, {}},
        {"a\n\n\n", {"a"}, {}},
        {"a\r" + QByteArray(kMaxTextLineChars + 1, 'x') + "\nb",
         {"a", "!" + path + " line 2: the line is longer than " + over + " characters"},
         "File " + path + ", line 2: the line is longer than " + over + " characters"},
        {"a\n\n" + QByteArray(kMaxTextLineChars + 1, 'x') + "\n\n",
         {"a", "", "!" + path + " line 3: the line is longer than " + over + " characters"},
         "File " + path + ", line 3: the line is longer than " + over + " characters"},
    };
    for (const auto& c : cases) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        EXPECT_EQ(linesOf(path, ImportTextFile::Refusal::FileLine), c.lines);
        QStringList ledger = c.lines;
        if (!c.ledgerRefusal.isEmpty()) ledger.last() = "!" + c.ledgerRefusal;
        EXPECT_EQ(linesOf(path, ImportTextFile::Refusal::FileCannotBeRead), ledger);
    }
    const QString missing = dir.filePath("missing.txt");
    EXPECT_EQ(linesOf(missing, ImportTextFile::Refusal::FileLine),
              QStringList{"!" + missing + ": it does not exist"});
    EXPECT_EQ(linesOf(missing, ImportTextFile::Refusal::FileCannotBeRead),
              QStringList{"!The file " + missing + " cannot be read: it does not exist"});
}

}  // namespace
}  // namespace tv
