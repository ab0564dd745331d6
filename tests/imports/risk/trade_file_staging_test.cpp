#include "trade_file_staging.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "text_lines.h"

namespace tv {
namespace {

// The trade lines of a file with their numbers in it, "N:text/fields".
QStringList numbered(const QString& path) {
    TradeFileReader reader(path);
    QStringList out;
    while (reader.next()) {
        const TradeFileLine& l = reader.line();
        out << QString::number(l.number) + ":" + l.text + "/" + QString::number(l.fields.size());
    }
    return out;
}

TEST(TradeFileReader, LinesEndAtCrLfLfOrCrAndBlankLinesKeepTheirNumbers) {
    QTemporaryDir dir;
    const QString path = dir.filePath("trades.txt");
    const struct {
        const char* name;
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"CR LF", "a,1\r\nb,2\r\n", {"1:a,1/2", "2:b,2/2"}},
        {"LF", "a,1\nb,2\n", {"1:a,1/2", "2:b,2/2"}},
        {"CR alone", "a,1\rb,2\r", {"1:a,1/2", "2:b,2/2"}},
        {"mixed, last line without an end",
         "a,1\rb,2\nc,3\r\nd,4",
         {"1:a,1/2", "2:b,2/2", "3:c,3/2", "4:d,4/2"}},
        {"blank lines", "\r\na,1\r \r\rb,2\n\n", {"2:a,1/2", "5:b,2/2"}},
        {"a byte-order mark",
         "\xEF\xBB\xBF"
         "a,1\r\n",
         {"1:a,1/2"}},
    };
    for (const auto& c : cases) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        EXPECT_EQ(numbered(path), c.lines) << c.name;
    }

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("a,1\r" + QByteArray(kMaxTextLineChars + 1, ','));
    f.close();
    try {
        numbered(path);
        ADD_FAILURE() << "a line over the bound was taken";
    } catch (const TradeFileError& e) {
        EXPECT_EQ(e.message(), path +
                                   ", line 2: the line is longer than 4194304 characters; "
                                   "nothing of the file was imported.");
    }
}

}  // namespace
}  // namespace tv
