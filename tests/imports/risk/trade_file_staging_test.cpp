#include "trade_file_staging.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "database.h"
#include "temp_install.h"
#include "text_lines.h"
#include "trade_import_test_rows.h"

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

// The copy as it ran before the serial numbers were taken in one step: a NEXTVAL per row, in
// the order the waiting rows are read. The reference the numbering is compared with.
void transferWithNextvalPerRow(Database& db, const QString& name, const QString& target,
                               const QStringList& columns, const QString& exchangeCode) {
    for (const bool mirrored : {false, true}) {
        QStringList select;
        for (const QString& c : columns)
            select << (c == "trn_slno"                  ? QStringLiteral("sysadm.sysdbsequence.nextval")
                       : mirrored && c == "trn_qty"    ? QStringLiteral("0-trn_qty")
                       : mirrored && c == "clientcode" ? QStringLiteral("?")
                                                       : c);
        db.exec(QStringLiteral("insert into sysadm.%1(%2) select %3 from sysadm.%4 where imp_flag "
                               "is null")
                    .arg(target, columns.join(','), select.join(','), name),
                mirrored ? QVariantList{exchangeCode} : QVariantList{});
    }
    db.exec(QStringLiteral("update sysadm.%1 set imp_flag='Y' where imp_flag is null").arg(name));
}

TEST(TransferStaged, NumbersEveryRowAsANextvalPerRowDid) {
    testing::TempInstall install;
    Database& db = install.db();
    const QString name = "FO05032009";
    const QStringList columns = {"tradeno", "trn_qty",  "clientcode",
                                 "orgclientid", "trn_slno", "imp_flag"};
    EnsureStagingTable(db, name, "FOTRNMAST");
    // Trade numbers falling while the rows are added, rows copied by an earlier run among the
    // waiting ones, and gaps in the table's row numbers: the order of the copy is the table's.
    for (int i = 0; i < 12; ++i)
        db.exec("insert into sysadm.fo05032009(tradeno,trn_qty,clientcode,orgclientid,imp_flag) "
                "values(?,?,?,?,?)",
                {500 - 7 * i, i % 3 == 0 ? -i - 1 : i + 1, QString("C%1").arg(i % 4),
                 QString("C%1").arg(i % 4), i % 5 == 1 ? QVariant("Y") : QVariant()});
    db.exec("delete from sysadm.fo05032009 where tradeno in (486,451)");
    EnsureFlagIndex(db, name);
    // An increment above 1 and values taken before.
    db.exec("update sysadm.tv_sequence set lastval=41,increment_by=3 where name='SYSDBSEQUENCE'");

    auto outcome = [&](const std::function<void()>& copy) {
        Transaction rolledBack(db);
        copy();
        return testing::TradeRows(db, "select tradeno,trn_qty,clientcode,orgclientid,trn_slno "
                                      "from sysadm.fotrnmast order by rowid") +
               testing::TradeRows(db, "select imp_flag from sysadm.fo05032009 order by rowid") +
               QStringList{QString::number(db.nextSequence("SYSDBSEQUENCE"))};
    };
    for (const bool anyWaiting : {true, false}) {
        if (!anyWaiting) db.exec("update sysadm.fo05032009 set imp_flag='Y'");
        const QStringList expected =
            outcome([&] { transferWithNextvalPerRow(db, name, "FOTRNMAST", columns, "X"); });
        const QStringList numbered =
            outcome([&] { TransferStaged(db, name, "FOTRNMAST", columns, "X", {}); });
        EXPECT_EQ(numbered, expected) << anyWaiting;
        // 7 waiting rows, each copied and mirrored.
        EXPECT_EQ(numbered.size(), anyWaiting ? 14 + 10 + 1 : 10 + 1) << anyWaiting;
    }
}

}  // namespace
}  // namespace tv
