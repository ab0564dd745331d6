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
        EXPECT_EQ(e.message(), path + " line 2: the line is longer than 4194304 characters");
    }
}

TEST(ColumnValue, StoresAFieldAsTheColumnKeepsIt) {
    const ColumnInfo number = parseDeclaredType("MTMVALPER", "NUMBER(6,2)");
    const ColumnInfo whole = parseDeclaredType("LOTSIZE", "NUMBER(12)");
    const ColumnInfo any = parseDeclaredType("MARGIN", "NUMBER");
    const ColumnInfo text = parseDeclaredType("SYMBOL", "VARCHAR2(3)");
    const ColumnInfo date = parseDeclaredType("EXPIRYDATE", "DATE");
    const auto value = [](const ColumnInfo& column, const QString& field,
                          const QStringList& masks = {}) {
        return ColumnValue(FieldLine("f.txt", 4, QStringList{field}), 0, column, masks);
    };
    EXPECT_EQ(value(number, "12.345"), QVariant(12.35));
    EXPECT_EQ(value(whole, " 7 "), QVariant(qint64(7)));
    EXPECT_TRUE(value(number, "").isNull());
    EXPECT_TRUE(value(date, " ").isNull());
    EXPECT_EQ(value(text, "USD"), QVariant("USD"));
    EXPECT_EQ(value(date, "27-JAN-2010"), QVariant("2010-01-27"));
    EXPECT_EQ(value(date, "01/27/2010", {"DD-MON-YYYY", "MM/DD/YYYY"}), QVariant("2010-01-27"));
    // A workbook's date cell reads as it stands; one the calendar does not hold is refused.
    EXPECT_EQ(ColumnValue(FieldLine("w.xls", 2, QVariantList{QDate(2010, 1, 27)}), 0, date),
              QVariant("2010-01-27"));
    const struct {
        FieldLine line;
        ColumnInfo column;
        const char* message;
    } refused[] = {
        {FieldLine("f.txt", 4, QStringList{"12ab"}), number,
         "f.txt line 4, field MTMVALPER: \"12ab\" is not a number"},
        {FieldLine("f.txt", 4, QStringList{"10000"}), number,
         "f.txt line 4, field MTMVALPER: \"10000\" is larger than a NUMBER(6,2) column takes"},
        {FieldLine("f.txt", 4, QStringList{"1e200"}), any,
         "f.txt line 4, field MARGIN: \"1e200\" is larger than a NUMBER column takes"},
        {FieldLine("f.txt", 4, QStringList{"USDX"}), text,
         "f.txt line 4, field SYMBOL: \"USDX\" is longer than 3 characters"},
        {FieldLine("f.txt", 4, QStringList{"2010-01-27"}), date,
         "f.txt line 4, field EXPIRYDATE: \"2010-01-27\" is not a date"},
        {FieldLine("w.xls", 3, QVariantList{QDate()}, "row"), date,
         "w.xls row 3, field EXPIRYDATE: \"\" is not a date between 1900 and 2100"},
    };
    for (const auto& c : refused) {
        try {
            ColumnValue(c.line, 0, c.column);
            ADD_FAILURE() << c.message;
        } catch (const FieldError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

// A layout that passes over the fields after those it reads takes text there, but a number
// there is what a decimal comma leaves, and the line is refused.
TEST(RefuseNumbersPast, RefusesANumberAfterTheFieldsRead) {
    EXPECT_NO_THROW(RefuseNumbersPast(FieldLine("f", 1, QStringList{"C1", "2", "x", ""}), 2));
    try {
        RefuseNumbersPast(FieldLine("f", 1, QStringList{"C1", "1.000", "5"}), 2);
        ADD_FAILURE();
    } catch (const FieldError& e) {
        EXPECT_TRUE(
            e.message().startsWith("f line 1, field 3: \"5\" is a number past the 2 "
                                   "fields"))
            << e.message().toStdString();
    }
}

}  // namespace
}  // namespace tv
