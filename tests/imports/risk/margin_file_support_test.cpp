#include "margin_file_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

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

TEST(ReadTextFileLines, GivesTheLinesAsALineReaderDoes) {
    QTemporaryDir dir;
    const QString path = dir.filePath("f.txt");
    const struct {
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"", {}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\n\nb\n", {"a", "", "b"}},
        {"\xe9t\xe9\n", {QString::fromLatin1("\xe9t\xe9")}},
        {"a\rb\r", {"a", "b"}},
        {"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
        {"a\r\rb\r\n\r\n", {"a", "", "b", ""}},
    };
    for (const auto& c : cases) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        EXPECT_EQ(ReadTextFileLines(path), c.lines) << c.bytes.toStdString();
    }
    EXPECT_THROW(ReadTextFileLines(dir.filePath("missing.txt")), ImportFileError);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("a\r" + QByteArray(kMaxTextLineChars + 1, 'x'));
    f.close();
    try {
        ReadTextFileLines(path);
        ADD_FAILURE() << "a line over the bound was taken";
    } catch (const ImportFileError& e) {
        EXPECT_EQ(e.message(), path + ", line 2: the line is longer than 4194304 characters");
    }
}

TEST(ColumnValue, ConvertsAsTheColumnStores) {
    const ColumnInfo number = parseDeclaredType("MTMVALPER", "NUMBER(6,2)");
    const ColumnInfo text = parseDeclaredType("SYMBOL", "VARCHAR2(3)");
    const ColumnInfo date = parseDeclaredType("EXPIRYDATE", "DATE");
    EXPECT_EQ(ColumnValue(number, "12.345"), QVariant(12.35));
    EXPECT_TRUE(ColumnValue(number, "").isNull());
    EXPECT_THROW(ColumnValue(number, "12ab"), std::invalid_argument);
    EXPECT_THROW(ColumnValue(number, "10000"), std::invalid_argument);
    EXPECT_EQ(ColumnValue(text, "USD"), QVariant("USD"));
    EXPECT_THROW(ColumnValue(text, "USDX"), std::invalid_argument);
    EXPECT_EQ(ColumnValue(date, "27-JAN-2010"), QVariant("2010-01-27"));
    EXPECT_EQ(ColumnValue(date, "01/27/2010", {"MM/DD/YYYY"}), QVariant("2010-01-27"));
    EXPECT_THROW(ColumnValue(date, "2010-01-27"), std::invalid_argument);
}

}  // namespace
}  // namespace tv
