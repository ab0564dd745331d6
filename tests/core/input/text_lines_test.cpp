#include "text_lines.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace tv {
namespace {

class TextLinesTest : public ::testing::Test {
  protected:
    QString write(const QByteArray& bytes) {
        const QString path = dir.filePath("lines.txt");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }
    // Every line, with "!" for a line refused as too long; `numbers`, when given, gets each
    // line's number.
    QStringList readAll(const QString& path, qsizetype maxLineChars = kMaxTextLineChars,
                        bool keepEmptyEnd = false, QList<qint64>* numbers = nullptr) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        TextLineReader reader(f, maxLineChars);
        if (keepEmptyEnd) reader.keepEmptyEnd();
        QStringList lines;
        for (;;) {
            try {
                if (!reader.next()) break;
                lines << reader.line();
            } catch (const TextLineError&) {
                lines << "!";
            }
            if (numbers) *numbers << reader.lineNumber();
        }
        return lines;
    }
    QTemporaryDir dir;
};

TEST_F(TextLinesTest, EndsALineAtCrLfLfOrCrAlone) {
    const QByteArray block(64 * 1024, 'x');
    const struct {
        const char* name;
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"empty file", "", {}},
        {"CR LF", "a,1\r\nb,2\r\n", {"a,1", "b,2"}},
        {"LF", "a,1\nb,2\n", {"a,1", "b,2"}},
        {"CR alone", "a,1\rb,2\r", {"a,1", "b,2"}},
        {"mixed", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"last line without an end", "a\nb", {"a", "b"}},
        {"empty lines", "\na\n\r\n\rb\r\r\n", {"", "a", "", "", "b"}},
        {"LF CR is two ends", "a\n\rb", {"a", "", "b"}},
        {"only an end", "\r\n", {}},
        {"Latin-1", "\xe9t\xe9\r", {QString::fromLatin1("\xe9t\xe9")}},
        // A CR last in one block and its LF first in the next are one line end.
        {"CR LF across blocks",
         block.left(block.size() - 1) + "\r\nb",
         {block.left(block.size() - 1), "b"}},
        {"a line across blocks", "a\r" + block + "yz\rb", {"a", block + "yz", "b"}},
    };
    for (const auto& c : cases) EXPECT_EQ(readAll(write(c.bytes)), c.lines) << c.name;
}

TEST_F(TextLinesTest, ALongerLineIsRefusedNamedAndPassedBy) {
    const struct {
        const char* name;
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"at the bound", "12345\r123456\r\nab", {"12345", "!", "ab"}},
        {"last line", "ab\n123456", {"ab", "!"}},
        {"over a block", "ab\n" + QByteArray(200 * 1024, 'x') + "\rcd", {"ab", "!", "cd"}},
    };
    for (const auto& c : cases) EXPECT_EQ(readAll(write(c.bytes), 5), c.lines) << c.name;

    const QString path = write("ok\r\n" + QByteArray(kMaxTextLineChars + 1, 'x') + "\r\n");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    TextLineReader reader(f);
    ASSERT_TRUE(reader.next());
    try {
        reader.next();
        FAIL() << "a line over the bound was taken";
    } catch (const TextLineError& e) {
        EXPECT_EQ(e.lineNumber(), 2);
        EXPECT_EQ(e.message(),
                  "File " + path + ", line 2: the line is longer than 4194304 characters");
    }
    EXPECT_FALSE(reader.next());
}

// A file ends at its last line that holds anything: the empty or blank lines after it are no
// lines of it, whatever ends them, however many blocks they fill. Those inside the file are
// lines, as written and numbered where they stand; a line that cannot be taken is something. A
// format that gives an empty line a meaning keeps them all.
TEST_F(TextLinesTest, BlankLinesAtTheEndOfAFileArePassedOver) {
    const QByteArray run(70 * 1024, '\n');
    QStringList runInside = {"a"};
    for (qsizetype i = 0; i < run.size(); ++i) runInside << "";
    runInside << "b";
    const QString nel(QChar(0x85));
    const struct {
        const char* name;
        QByteArray bytes;
        QStringList lines;
        qsizetype maxLineChars = kMaxTextLineChars;
    } cases[] = {
        {"an empty line at the end", "a,1\n\n", {"a,1"}},
        {"empty lines ended by CR LF, CR", "a\r\n\r\n\r\r", {"a"}},
        {"blank lines: spaces, a TAB, a no-break space, U+3000",
         "a\n  \n\t\n\xc2\xa0\n\xe3\x80\x80",
         {"a"}},
        {"an empty line inside", "a\n\nb\n\n", {"a", "", "b"}},
        {"blank lines inside, as written", "a\n \t\n\nb\n \n", {"a", " \t", "", "b"}},
        {"NEL is no blank", "a\n\n\xc2\x85\n", {"a", "", nel}},
        {"a run over blocks, then a line", "a\n" + run + "b", runInside},
        {"a run over blocks to the end", "a\n" + run, {"a"}},
        {"blank lines alone", "\n \r\n", {}},
        {"a line too long after blanks", "a\n\n123456\n\n", {"a", "", "!"}, 5},
        {"a NUL after blanks", QByteArray("a\n\n\0\n", 5), {"a", "", "!"}},
    };
    for (const auto& c : cases) EXPECT_EQ(readAll(write(c.bytes), c.maxLineChars), c.lines) << c.name;

    QList<qint64> numbers;
    EXPECT_EQ(readAll(write("a\n\n \nb\n\n\n"), kMaxTextLineChars, false, &numbers),
              QStringList({"a", "", " ", "b"}));
    EXPECT_EQ(numbers, QList<qint64>({1, 2, 3, 4}));

    EXPECT_EQ(readAll(write("a\n\n \n"), kMaxTextLineChars, true), QStringList({"a", "", " "}));
}

// A line past the bound is refused as soon as the bound is passed, its end not waited for: here
// no end comes before a terabyte of NUL bytes (a sparse file). A file is read to the size it had
// when the reading began: lines written to it since are not read.
TEST_F(TextLinesTest, ALongLineIsRefusedAtTheBoundAndAFileIsReadToItsSizeAtTheStart) {
    const QString huge = write("ab\n123456");
    ASSERT_TRUE(QFile::resize(huge, 9 + (qint64(1) << 40)));
    QFile f(huge);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    TextLineReader reader(f, 5);
    ASSERT_TRUE(reader.next());
    EXPECT_THROW(reader.next(), TextLineError);
    EXPECT_EQ(reader.lineNumber(), 2);
    EXPECT_LT(f.pos(), 1 << 20);
    f.close();
    QFile::remove(huge);

    const QString growing = write("a\nb\n");
    QFile in(growing);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    TextLineReader lines(in);
    ASSERT_TRUE(lines.next());
    QFile out(growing);
    ASSERT_TRUE(out.open(QIODevice::Append));
    out.write("c\n");
    out.close();
    ASSERT_TRUE(lines.next());
    EXPECT_EQ(lines.line(), "b");
    EXPECT_FALSE(lines.next());
}

// A file saved as "CSV UTF-8" begins with a byte-order mark that is no part of its first value;
// a NUL byte marks a line of a file that is not text ("!"), named like a line too long.
TEST_F(TextLinesTest, AByteOrderMarkIsSkippedAndALineWithANulIsRefused) {
    const struct {
        const char* name;
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"mark", "\xEF\xBB\xBFNSE,1\r\nC001,2\r\n", {"NSE,1", "C001,2"}},
        {"mark alone", "\xEF\xBB\xBF", {}},
        {"mark then an empty line", "\xEF\xBB\xBF\r\na", {"", "a"}},
        // A mark at the start of a later line (two files joined), or written twice, is read
        // past as at the file's start; one inside a line is a character of it.
        {"mark starting line 2",
         "a\r\n\xEF\xBB\xBF"
         "b\r\n\xEF\xBB\xBF\xEF\xBB\xBF",
         {"a", "b"}},
        {"mark twice", "\xEF\xBB\xBF\xEF\xBB\xBFNSE,1\n", {"NSE,1"}},
        {"mark inside a line",
         "a\xEF\xBB\xBF"
         "b",
         {"a" + QString(QChar(0xFEFF)) + "b"}},
        {"half a mark is text",
         "\xEF\xBB"
         "a",
         {QString::fromLatin1("\xEF\xBB"
                              "a")}},
        {"NUL", QByteArray("a\r\nb\0c\r\nd", 9), {"a", "!", "d"}},
        {"NUL last", QByteArray("a\n\0", 3), {"a", "!"}},
    };
    for (const auto& c : cases) EXPECT_EQ(readAll(write(c.bytes)), c.lines) << c.name;

    // So does a reader that begins inside the file.
    QFile f(
        write("\xEF\xBB\xBF"
              "a\n\xEF\xBB\xBF"
              "b"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    ASSERT_TRUE(f.seek(5));
    TextLineReader reader(f);
    ASSERT_TRUE(reader.next());
    EXPECT_EQ(reader.line(), "b");

    QFile binary(
        write(QByteArray("\x7F"
                         "ELF\0\0",
                         6)));
    ASSERT_TRUE(binary.open(QIODevice::ReadOnly));
    try {
        TextLineReader(binary).next();
        FAIL() << "a binary line was taken";
    } catch (const TextLineError& e) {
        EXPECT_EQ(e.message(), "File " + binary.fileName() +
                                   ", line 1: the line holds a NUL byte: the file is "
                                   "not text");
    }
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

// A file is read in one encoding: UTF-8 where its mark or its first line past ASCII is UTF-8,
// Windows-1252 otherwise; a later line that breaks UTF-8 is refused ("!") and passed by.
TEST_F(TextLinesTest, AFileIsReadInTheEncodingItsFirstLinePastAsciiTells) {
    const QString e = QString::fromUtf8("\xc3\xa9");         // é
    const QString euro = QString::fromUtf8("\xe2\x82\xac");  // €
    const QByteArray block(64 * 1024 - 2, 'x');
    const struct {
        const char* name;
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"ASCII", "a,1\r\nb,2", {"a,1", "b,2"}},
        {"UTF-8",
         "a\nCaf\xc3\xa9,\xe2\x82\xac\n\xf0\x9d\x84\x9e",
         {"a", "Caf" + e + "," + euro, QString::fromUtf8("\xf0\x9d\x84\x9e")}},
        {"Windows-1252",
         "Caf\xe9,\x80,\x93q\x94",
         {"Caf" + e + "," + euro + QString::fromUtf8(",\xe2\x80\x9cq\xe2\x80\x9d")}},
        // The five codes Windows-1252 leaves out stay control characters for the readers.
        {"undefined code", "a\x81", {"a" + QString(QChar(0x81))}},
        {"Windows-1252, later bytes that would be UTF-8",
         "\xe9\n\xc3\xa9",
         {e, QString::fromUtf8("\xc3\x83\xc2\xa9")}},
        {"UTF-8, a later line that is not", "\xc3\xa9\nCaf\xe9\nb", {e, "!", "b"}},
        {"marked UTF-8, a line that is not",
         "\xEF\xBB\xBF"
         "a\n\xe9\nb",
         {"a", "!", "b"}},
        // A mark at a later line's start decides as the file's would; after a Windows-1252
        // line, a marked line past ASCII is refused, an ASCII one reads the same either way.
        {"a later mark decides UTF-8", "a\n\xEF\xBB\xBF\xc3\xa9\n\xe9\n\xc3\xa9", {"a", e, "!", e}},
        {"a mark in a Windows-1252 file",
         "\xe9\n\xEF\xBB\xBF\xc3\xa9\n\xEF\xBB\xBF"
         "b",
         {e, "!", "b"}},
        {"overlong form", "\xc0\xaf", {QString::fromUtf8("\xc3\x80\xc2\xaf")}},
        {"surrogate", "\xed\xa0\x80", {QString::fromUtf8("\xc3\xad\xc2\xa0\xe2\x82\xac")}},
        {"past U+10FFFF",
         "\xf4\x90\x80\x80"
         "a",
         {QString::fromUtf8("\xc3\xb4\xc2\x90\xe2\x82\xac\xe2\x82\xac") + "a"}},
        // A character whose bytes a block's end parts.
        {"across blocks", "\n" + block + "\xe2\x82\xac\nb", {"", block + euro, "b"}},
    };
    for (const auto& c : cases) EXPECT_EQ(readAll(write(c.bytes)), c.lines) << c.name;

    QFile f(write("\xc3\xa9\n\nCaf\xe9\n"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    TextLineReader reader(f);
    ASSERT_TRUE(reader.next());
    ASSERT_TRUE(reader.next());
    try {
        reader.next();
        FAIL() << "a line outside the file's encoding was taken";
    } catch (const TextLineError& e) {
        EXPECT_EQ(e.message(), "File " + f.fileName() +
                                   ", line 3: the line is not UTF-8, where the file's text is "
                                   "UTF-8 (its line 1, the first past ASCII, is): a file is read "
                                   "in one encoding");
    }

    // The refusals where a mark decided, or met a Windows-1252 file.
    const struct {
        QByteArray bytes;
        QString why;
    } marked[] = {
        {"a\n\xEF\xBB\xBF"
         "b\n\xe9",
         "line 3: the line is not UTF-8, where the file's text is UTF-8 (its line 2 begins with a "
         "byte-order mark): a file is read in one encoding"},
        {"\xe9\n\xEF\xBB\xBF\xc3\xa9",
         "line 2: the line begins with a UTF-8 byte-order mark, where the file's text is "
         "Windows-1252 (its line 1, the first past ASCII, is not UTF-8): a file is read in one "
         "encoding"},
    };
    for (const auto& m : marked) {
        QFile file(write(m.bytes));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        TextLineReader lines(file);
        try {
            while (lines.next()) {
            }
            ADD_FAILURE() << "taken: " << m.bytes.toStdString();
        } catch (const TextLineError& e) {
            EXPECT_EQ(e.message(), "File " + file.fileName() + ", " + m.why);
        }
    }
}

}  // namespace
}  // namespace tv
