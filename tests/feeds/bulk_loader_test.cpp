#include "bulk_loader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <utility>

#include "database.h"
#include "file_rights.h"
#include "record_layout.h"
#include "small_disk.h"
#include "temp_install.h"
#include "text_lines.h"

namespace tv {
namespace {

class BulkLoaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        db.exec(
            "CREATE TABLE SYSADM.STAGE_T (NO NUMBER(5), NAME VARCHAR2(5), PRICE NUMBER(8,2), "
            "D DATE, NOTE VARCHAR2(10))");
    }
    LoaderJob job(const QByteArray& data, const QString& when = {}) {
        const QString path = dir.filePath("data.csv");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        LoaderJob j;
        j.controlFile = "imp_TEST.sql";
        j.logFile = "IMP_test.log";
        j.table = "stage_t";
        j.dataFile = path;
        j.rows = 2;
        j.whenLine = when;
        j.fields = {{"NO", true}, {"NAME", true}, {"PRICE"}, {"D"}, {"NOTE"}};
        return j;
    }
    LoaderResult run(const LoaderJob& j) {
        WriteControlFile(j, work());
        return RunLoader(db, j, work());
    }
    QString work() const { return dir.filePath("work"); }
    QList<QStringList> rows() {
        QList<QStringList> out;
        Rows q = db.query(
            "SELECT NO, NAME, PRICE, D, NOTE, typeof(NO), typeof(PRICE) FROM SYSADM.STAGE_T "
            "ORDER BY rowid");
        while (q.next()) {
            QStringList r;
            for (int i = 0; i < 7; ++i)
                r << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            out << r;
        }
        return out;
    }
    QString log(const LoaderJob& j) {
        QFile f(WorkFile(work(), j.logFile));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir dir;
    testing::TempInstall install;
    Database& db = install.db();
};

TEST_F(BulkLoaderTest, ReadsFieldsAsTheExchangeFilesWriteThem) {
    const LoaderResult r =
        run(job("1,\"a,b\",2.5,05-JAN-2024,\"x\"\"y\"\r\n"  // quoted comma and quote, CR LF
                "  2 ,  ab  ,  3,,  n  \r\n"                // trims; leading blanks dropped
                "3,abc\n"                                   // short record: the rest NULL
                "4, \"q\" ,2.345,05-jan-2024,  \n"  // blanks around quotes, rounding to scale
                "5,\"\",,,\n"                       // empty quoted and trailing fields
                "6,   ,7,,"));                      // last line without a line end
    EXPECT_TRUE(r.success);
    EXPECT_EQ(r.read, 6);
    EXPECT_EQ(r.loaded, 6);
    const QList<QStringList> expected = {
        {"1", "a,b", "2.5", "2024-01-05", "x\"y", "integer", "real"},
        {"2", "ab", "3", "<null>", "n  ", "integer", "integer"},
        {"3", "abc", "<null>", "<null>", "<null>", "integer", "null"},
        {"4", "q", "2.35", "2024-01-05", "<null>", "integer", "real"},
        {"5", "<null>", "<null>", "<null>", "<null>", "integer", "null"},
        {"6", "<null>", "7", "<null>", "<null>", "integer", "integer"},
    };
    EXPECT_EQ(rows(), expected);
}

// A job with a layout reads each record by it as the loader splits it (enclosures removed): the
// fields past the control file's list count, a quoted figure is one field, a declared key is
// stored trimmed, a field the layout does not declare is loaded as it stands.
TEST_F(BulkLoaderTest, AJobWithALayoutReadsEachRecordByIt) {
    static const RecordLayout layout = RecordLayout::Fixed(
        "test file", ',', 6,
        {WholeField(0, "NO", 5, LayoutSign::Positive), KeyField(1, "NAME"),
         NumberField(2, "PRICE", 8, 2, LayoutSign::NotNegative), Optional(TextField(5, "EXTRA"))});
    const struct {
        QByteArray data;
        QString rejected;  // empty: loaded
    } cases[] = {
        {"1,\" ab\t\",2.5,,x\n2,cd,3,,y,z\n3,ef,4,,,\n", ""},
        {"1,\" a\tb\",2.5,,x\n",
         "Record 1: Rejected - field NAME: \"a\tb\" holds a control character"},
        {"1,ab,\"1,054.25\",,x\n", "Record 1: Rejected - field PRICE: \"1,054.25\""},
        {"1,ab,1,054.25,,x,y\n", "Record 1: Rejected - 7 fields, where 5 to 6 are expected"},
        {"-2,ab,1,,x\n", "Record 1: Rejected - field NO: \"-2\" is negative"},
        {"0,ab,1,,x\n", "Record 1: Rejected - field NO: \"0\" is 0"},
        {"1,ab\n", "Record 1: Rejected - 2 fields, where 5 to 6 are expected"},
    };
    for (const auto& c : cases) {
        const LoaderJob one = [&] {
            LoaderJob k = job(c.data);
            k.layout = &layout;
            return k;
        }();
        const LoaderResult r = run(one);
        if (c.rejected.isEmpty()) {
            EXPECT_TRUE(r.success) << r.rejections.join('\n').toStdString();
            const QList<QStringList> expected = {
                {"1", "ab", "2.5", "<null>", "x", "integer", "real"},
                {"2", "cd", "3", "<null>", "y", "integer", "integer"},
                {"3", "ef", "4", "<null>", "<null>", "integer", "integer"},
            };
            EXPECT_EQ(rows(), expected);
        } else {
            ASSERT_EQ(r.rejections.size(), 1) << c.data.toStdString();
            EXPECT_TRUE(r.rejections[0].startsWith(c.rejected)) << r.rejections[0].toStdString();
        }
    }
}

// A file's records are read in its encoding, UTF-8 or Windows-1252, and a text's width counted
// in characters; a record of a UTF-8 file that is not UTF-8 is rejected, the others load.
TEST_F(BulkLoaderTest, RecordsAreReadInTheFilesEncoding) {
    const QString zoe = QString::fromUtf8("Zo\xc3\xa9");
    const QString euro = QString::fromUtf8("\xe2\x82\xac");
    const struct {
        const char* name;
        QByteArray data;
        QStringList names;  // NAME, NOTE of each row loaded
        QString rejected;
    } cases[] = {
        {"UTF-8",
         "1,Zo\xc3\xa9,1,,\xe2\x82\xac\n2,\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9,1,,x\n",
         {zoe, euro, QString(5, QChar(0xE9)), "x"},
         ""},
        {"Windows-1252", "1,Zo\xe9,1,,\x80\n", {zoe, euro}, ""},
        {"UTF-8 then a line that is not",
         "1,Zo\xc3\xa9,1,,x\n2,Zo\xe9,1,,x\n",
         {zoe, "x"},
         "Record 2: Rejected - the line is not UTF-8, where the file's text is UTF-8 (its line 1"},
        {"six characters",
         "1,\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9,1,,x\n",
         {},
         "Record 1: Rejected - value too large for column NAME (actual: 6, maximum: 5)"},
    };
    for (const auto& c : cases) {
        const LoaderResult r = run(job(c.data));
        QStringList names;
        for (const QStringList& row : rows()) names << row[1] << row[4];
        EXPECT_EQ(names, c.names) << c.name;
        if (c.rejected.isEmpty()) {
            EXPECT_TRUE(r.success) << c.name << r.rejections.join('\n').toStdString();
        } else {
            ASSERT_EQ(r.rejections.size(), 1) << c.name;
            EXPECT_TRUE(r.rejections[0].startsWith(c.rejected)) << r.rejections[0].toStdString();
        }
    }
}

// A number the layout reads for a column it goes on to is staged as both columns keep it: at
// the fewer places, rounded half away from zero as the database rounds.
TEST_F(BulkLoaderTest, ANumberIsStagedAsTheColumnItGoesOnToKeepsIt) {
    static const RecordLayout layout = RecordLayout::WithTail(
        "test file", ',', {NumberField(2, "PRICE", 8, 1, LayoutSign::Any, LayoutBlank::Null)});
    LoaderJob j = job("1,a,2.45,,x\n2,b,-2.45,,x\n3,c,2.44,,x\n4,d,7,,x\n");
    j.layout = &layout;
    EXPECT_TRUE(run(j).success);
    QStringList prices;
    for (const QStringList& row : rows()) prices << row[2];
    EXPECT_EQ(prices, (QStringList{"2.5", "-2.5", "2.4", "7"}));
}

TEST_F(BulkLoaderTest, RejectsRecordsThatDoNotFitAndLoadsTheRest) {
    const LoaderJob j =
        job("1,ok\n"
            "2,toolong\n"                // VARCHAR2(5)
            "3,ok,12ab\n"                // not a number
            "123456,ok\n"                // beyond NUMBER(5)
            "4,ok,1234567.5\n"           // beyond NUMBER(8,2)
            "5,ok,,31-FEB-2024\n"        // no such date
            "6,\"open\n"                 // no closing quote
            "-9223372036854775808,ok\n"  // beyond NUMBER(5), and beyond negating in 64 bits
            "7,ok\n");
    const LoaderResult r = run(j);
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.rejected, 7);
    EXPECT_EQ(r.loaded, 2);
    ASSERT_EQ(rows().size(), 2);
    EXPECT_EQ(rows().at(1).at(0), "7");
    ASSERT_EQ(r.rejections.size(), 7);
    EXPECT_TRUE(r.rejections.at(6).startsWith(
        "Record 8: Rejected - value larger than the precision of column NO"))
        << r.rejections.at(6).toStdString();
    EXPECT_TRUE(
        r.rejections.at(0).startsWith("Record 2: Rejected - value too large for column NAME"))
        << r.rejections.at(0).toStdString();
    EXPECT_TRUE(r.rejections.at(1).contains("invalid number for column PRICE"));
    const QString text = log(j);
    EXPECT_TRUE(text.contains("Total logical records rejected:  7")) << text.toStdString();
    EXPECT_TRUE(text.contains("Record 7: Rejected - no closing quote for column NAME"));
}

// A job's own reading of its fields: whole numbers, keys and numbers never empty, and the number
// of fields a record holds (a quoted comma is no field of its own). The rest loads.
TEST_F(BulkLoaderTest, JobChecksRejectWhatTheirFieldsCannotHold) {
    LoaderJob j =
        job("1,a,2.5\n"
            "2,\"a,b\",3,05-JAN-2024,\"x,y\"\n"  // five fields, two commas quoted
            "2.5,a,1\n"                          // NO takes a whole number only, never rounded
            "3,,1\n"                             // NAME is a key
            "4,a\x01,1\n"                        // no control character in a key
            "5,a, \n"                            // PRICE is asked for
            "6,a\n"                              // a field short
            "7,a,1,,n,extra\n"                   // a field too many
            "8,a,1e308\n"                        // beyond NUMBER(8,2)
            "9,a,1,31-FEB-2024\n");              // no such day
    using K = LoaderFieldCheck::Kind;
    j.fieldChecks = {{"NO", K::Whole}, {"NAME", K::Key}, {"PRICE", K::Number}};
    j.leastFields = 3;
    j.mostFields = 5;
    const LoaderResult r = run(j);
    EXPECT_EQ(r.loaded, 2);
    EXPECT_EQ(
        r.rejections,
        (QStringList{"Record 3: Rejected - column NO: \"2.5\" is not a whole number",
                     "Record 4: Rejected - column NAME: \"\" is empty",
                     "Record 5: Rejected - column NAME: \"a\\x01\" holds a control character",
                     "Record 6: Rejected - column PRICE: \"\" is empty",
                     "Record 7: Rejected - the record has 2 fields, where 3 to 5 are expected",
                     "Record 8: Rejected - the record has 6 fields, where 3 to 5 are expected",
                     "Record 9: Rejected - value larger than the precision of column PRICE: "
                     "'1e308'",
                     "Record 10: Rejected - not a date DD-MON-YYYY for column D: "
                     "'31-FEB-2024'"}));
    // Without a check of its own, an all-blank number loads as NULL, as an empty one does.
    const LoaderResult blank = run(job("1,a,  \n"));
    EXPECT_TRUE(blank.success);
    EXPECT_EQ(rows().at(0).at(2), "<null>");
}

// A date, in a DATE column or a text one checked as a date, is read as every other path reads
// a file's date: no control character and no sign between its elements.
TEST_F(BulkLoaderTest, DatesAreReadAsTheLineImportsReadThem) {
    LoaderJob j =
        job(QByteArray("1,a,,25JAN2030,25JAN2030\n"
                       "2,a,,25\0JAN2030\n"
                       "3,a,,25JAN+2030\n"
                       "4,a,,25-JAN--2030\n"
                       "5,a,,,25\0JAN2030\n"
                       "6,a,,,25JAN+2030\n",
                       109));
    j.dateChecks = {{"NOTE", -1, "DD-MON-YYYY"}};
    const LoaderResult r = run(j);
    EXPECT_EQ(r.loaded, 1);
    ASSERT_EQ(rows().size(), 1);
    EXPECT_EQ(rows().at(0).at(3), "2030-01-25");
    ASSERT_EQ(r.rejections.size(), 5);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(r.rejections.at(i).startsWith(
            QStringLiteral("Record %1: Rejected - not a date DD-MON-YYYY for column D").arg(i + 2)))
            << r.rejections.at(i).toStdString();
    for (int i = 3; i < 5; ++i)
        EXPECT_TRUE(r.rejections.at(i).startsWith(
            QStringLiteral("Record %1: Rejected - not a date DD-MON-YYYY for column NOTE")
                .arg(i + 2)))
            << r.rejections.at(i).toStdString();
}

// A record is a line however it ends: a CR alone ends one too, so that no field takes the next
// record's text. Blank lines are discarded as ever.
TEST_F(BulkLoaderTest, RecordsEndAtCrLfLfOrCr) {
    // The file is read a megabyte at a time: blank lines put a record, or a CR LF, across the
    // end of the first one.
    const qsizetype block = 1 << 20;
    const struct {
        const char* name;
        QByteArray data;
        int discarded;
    } cases[] = {
        {"CR alone", "1,a,2.5\r2,b,900.25\r", 0},
        {"CR LF", "1,a,2.5\r\n2,b,900.25\r\n", 0},
        {"LF", "1,a,2.5\n2,b,900.25\n", 0},
        {"mixed, last line without an end", "1,a,2.5\r\n2,b,900.25", 0},
        {"empty lines", "\r1,a,2.5\r\r\n2,b,900.25\n\r", 3},
        {"a byte-order mark",
         "\xEF\xBB\xBF"
         "1,a,2.5\r\n2,b,900.25\r\n",
         0},
        {"marks written twice, and starting a later record",
         "\xEF\xBB\xBF\xEF\xBB\xBF"
         "1,a,2.5\r\n\xEF\xBB\xBF"
         "2,b,900.25\r\n",
         0},
        {"a CR LF across blocks", QByteArray(block - 8, '\n') + "1,a,2.5\r\n2,b,900.25",
         int(block - 8)},
        {"a record across blocks", QByteArray(block - 3, '\n') + "1,a,2.5\n2,b,900.25",
         int(block - 3)},
    };
    for (const auto& c : cases) {
        const LoaderResult r = run(job(c.data));
        EXPECT_TRUE(r.success) << c.name;
        EXPECT_EQ(r.loaded, 2) << c.name;
        EXPECT_EQ(r.discarded, c.discarded) << c.name;
        const QList<QStringList> expected = {
            {"1", "a", "2.5", "<null>", "<null>", "integer", "real"},
            {"2", "b", "900.25", "<null>", "<null>", "integer", "real"},
        };
        EXPECT_EQ(rows(), expected) << c.name;
    }

    const LoaderResult r = run(job("1,a\r" + QByteArray(kMaxTextLineChars + 1, 'x') + "\r2,b"));
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.loaded, 2);
    EXPECT_EQ(r.rejections,
              QStringList{"Record 2: Rejected - the record is longer than 4194304 characters"});
}

// Whatever the data file's path holds, the control file names it so that the load reads it.
TEST_F(BulkLoaderTest, AnyDataPathReadsBackFromTheControlFile) {
    const struct {
        const char* folder;
        const char* infile;  // the path's part as the control file writes it
    } cases[] = {
        {"plain", "plain"},
        {"trader's files", "trader\\'s files"},
        {"back\\slash", "back\\\\slash"},
        {"it's \\'both\\'", "it\\'s \\\\\\'both\\\\\\'"},
        {"\"double\" quoted", "\"double\" quoted"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(QDir(dir.path()).mkpath(c.folder)) << c.folder;
        LoaderJob j = job("1,ab\n");
        const QString path = QDir(dir.filePath(c.folder)).filePath("data.csv");
        ASSERT_TRUE(QFile::copy(j.dataFile, path) || QFile::exists(path)) << c.folder;
        j.dataFile = path;
        EXPECT_TRUE(ControlFileText(j).contains(QStringLiteral(" INFILE '") + dir.path() + "/" +
                                                c.infile + "/data.csv'\r\n"))
            << c.folder;
        const LoaderResult r = run(j);
        EXPECT_TRUE(r.success) << c.folder << " " << r.error.toStdString();
        EXPECT_EQ(r.loaded, 1) << c.folder;
    }
}

// A path in another script is written and read back in UTF-8: the file it names is the one
// loaded, not one whose name has question marks in its place.
TEST_F(BulkLoaderTest, ANonLatinDataPathLoadsThatFile) {
    LoaderJob j = job("7,decoy\n");
    ASSERT_TRUE(QFile::rename(j.dataFile, dir.filePath("???? trades.txt")));
    j = job("1,right\n");
    j.dataFile = dir.filePath(QStringLiteral("\u0a30\u0a41\u0a2a\u0a0f trades.txt"));
    ASSERT_TRUE(QFile::rename(dir.filePath("data.csv"), j.dataFile));

    WriteControlFile(j, work());
    QFile control(WorkFile(work(), j.controlFile));
    ASSERT_TRUE(control.open(QIODevice::ReadOnly));
    EXPECT_TRUE(control.readAll().contains(" INFILE '" + j.dataFile.toUtf8() + "'\r\n"));
    control.close();

    const LoaderResult r = RunLoader(db, j, work());
    EXPECT_TRUE(r.success) << r.error.toStdString();
    ASSERT_EQ(rows().size(), 1);
    EXPECT_EQ(rows()[0][1], "right");
    EXPECT_TRUE(log(j).contains(j.dataFile));
}

// What follows "import Aborted": the first rejected record's file, line and column, its value cut
// to 80 characters, and the count; or why the load could not run.
TEST_F(BulkLoaderTest, FailureTextNamesFileLineFieldAndCount) {
    const QString longValue = QString("9").repeated(70) + QString("x").repeated(2000);
    const struct {
        QByteArray data;
        QString text;  // %1: the data file
    } cases[] = {
        {"1,ab\n1,ab,12ab\n2,toolong\n",
         "%1, line 2: invalid number for column PRICE: '12ab'\n"
         "2 of 3 records rejected (see imp_test.log)"},
        {"1,ab," + longValue.toLatin1() + "\n",
         "%1, line 1: invalid number for column PRICE: '" + longValue.left(80) +
             "...'\n1 of 1 records rejected (see imp_test.log)"},
        {"1,ab\n", ""},
    };
    for (const auto& c : cases) {
        const LoaderJob j = job(c.data);
        const LoaderResult r = run(j);
        const QString expected =
            c.text.isEmpty() ? QString() : c.text.arg(QDir::toNativeSeparators(j.dataFile));
        EXPECT_EQ(LoaderFailureText(j, r), expected);
    }
    LoaderJob missing = job("");
    missing.dataFile = dir.filePath("none.csv");
    const LoaderResult r = run(missing);
    EXPECT_TRUE(LoaderFailureText(missing, r).startsWith("unable to open data file"));
}

TEST_F(BulkLoaderTest, EmptyFileSucceedsAndEmptiesTheTable) {
    db.exec("INSERT INTO SYSADM.STAGE_T (NO) VALUES (99)");
    const LoaderJob j = job("");
    const LoaderResult r = run(j);
    EXPECT_TRUE(r.success);
    EXPECT_EQ(r.read, 0);
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_TRUE(log(j).contains("Total logical records rejected:  0"));
}

TEST_F(BulkLoaderTest, BlankLinesAndWhenFailuresAreDiscardedNotRejected) {
    const LoaderResult r = run(job("NO,NAME\n1,keep\n\n2,ASSET\n3,keep\r\n\r\n",
                                   " WHEN (01:02)<>'NO'  and nAme <> 'ASSET'  "));
    EXPECT_TRUE(r.success);
    EXPECT_EQ(r.loaded, 2);
    EXPECT_EQ(r.discarded, 4);
    EXPECT_EQ(r.rejected, 0);
}

TEST_F(BulkLoaderTest, ControlFileGoesAndTheLogStaysAndIsReplaced) {
    const LoaderJob j = job("1,a\n");
    QDir().mkpath(work());
    QFile old(WorkFile(work(), j.logFile));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("Total logical records rejected:  10\n");
    old.close();
    WriteControlFile(j, work());
    // Mixed-case names of the one file.
    EXPECT_TRUE(QFile::exists(QDir(work()).filePath("imp_test.sql")));
    EXPECT_TRUE(RunLoader(db, j, work()).success);
    EXPECT_FALSE(QFile::exists(QDir(work()).filePath("imp_test.sql")));
    EXPECT_TRUE(log(j).contains("Total logical records rejected:  0"));
    EXPECT_FALSE(log(j).contains("rejected:  10"));
}

// The working folder, the control file and the log are the owner's alone under any umask.
TEST_F(BulkLoaderTest, WorkFolderAndItsFilesAreTheOwnersAlone) {
    testing::PermissiveUmask umask;
    const LoaderJob j = job("1,a\n");
    WriteControlFile(j, work());
    EXPECT_EQ(testing::Rights(work()), "rwx------");
    EXPECT_EQ(testing::Rights(WorkFile(work(), j.controlFile)), "rw-------");
    EXPECT_TRUE(RunLoader(db, j, work()).success);
    EXPECT_EQ(testing::Rights(WorkFile(work(), j.logFile)), "rw-------");
}

// A working folder whose disk fills up during the load: the rows stand as the load left them,
// and the log that could not be written is named with its folder and the disk's free space,
// after the reason of a failed load.
TEST_F(BulkLoaderTest, ALogTheFullDiskCannotTakeIsNamedAndTheLoadStands) {
    QTemporaryDir mountPoint;
    testing::TinyDisk disk(mountPoint.path(), "256k");
    if (!disk.mounted()) GTEST_SKIP() << "no disk of its own: " << disk.error().toStdString();
    const QString work = QDir(mountPoint.path()).filePath("work");
    // The first commit finds the disk full: the control file is read, the log is still to come.
    bool filled = false;
    auto fillDisk = [&] {
        if (std::exchange(filled, true)) return;
        ASSERT_TRUE(disk.fill());
    };
    const struct {
        QByteArray data;
        bool success;
        qint64 loaded;
        QString failure;  // LoaderFailureText's first line
    } cases[] = {
        {"1,a\n2,b\n3,c\n", true, 3, ""},
        {"1,a\n2,b\nx,c\n", false, 2,
         dir.filePath("data.csv") + ", line 3: invalid number for column NO: 'x'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data.toStdString());
        disk.empty();
        filled = false;
        const LoaderJob j = job(c.data);
        WriteControlFile(j, work);
        const LoaderResult r = RunLoader(db, j, work, fillDisk);
        EXPECT_EQ(r.success, c.success);
        EXPECT_EQ(r.loaded, c.loaded);
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM SYSADM.STAGE_T").toInt(), c.loaded);
        EXPECT_TRUE(
            r.logError.startsWith("The loader's log imp_test.log could not be written in "
                                  "the folder " +
                                  work + ": "))
            << r.logError.toStdString();
        EXPECT_TRUE(r.logError.contains("The disk of the folder " + work + " is full ("))
            << r.logError.toStdString();
        EXPECT_TRUE(r.logError.endsWith(" free): make room on it and try again."));
        EXPECT_FALSE(QFile::exists(WorkFile(work, j.logFile)));
        EXPECT_FALSE(QFile::exists(WorkFile(work, j.controlFile)));
        const QStringList failure = LoaderFailureText(j, r).split('\n');
        if (c.success) {
            EXPECT_EQ(failure, QStringList{""});
        } else {
            ASSERT_EQ(failure.size(), 3);
            EXPECT_EQ(failure[0], c.failure);
            EXPECT_EQ(failure[2], r.logError);
        }
    }
}

TEST_F(BulkLoaderTest, ALoadThatCannotRunFailsWithItsReasonInTheLog) {
    LoaderJob missing = job("1,a\n");
    missing.dataFile = dir.filePath("nowhere.csv");
    LoaderResult r = run(missing);
    EXPECT_FALSE(r.success);
    EXPECT_TRUE(r.error.contains("nowhere.csv"));
    EXPECT_FALSE(log(missing).contains("Total logical records rejected"));

    // A FIFO named as the data file is said at once, not waited on.
    LoaderJob fifo = job("1,a\n");
    fifo.dataFile = dir.filePath("fifo.csv");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo.dataFile).constData(), 0600), 0);
    r = run(fifo);
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.error, "unable to open data file " + fifo.dataFile + ": it is a FIFO, not a file");

    LoaderJob noTable = job("1,a\n");
    noTable.table = "NO_SUCH_T";
    r = run(noTable);
    EXPECT_FALSE(r.success);
    EXPECT_TRUE(r.error.contains("NO_SUCH_T"));

    // No control file written: nothing to run.
    r = RunLoader(db, job("1,a\n"), work());
    EXPECT_FALSE(r.success);
}

// A table another program holds is no fault of the records: the load stops and says why.
TEST_F(BulkLoaderTest, ALoadThatMeetsAnotherProgramsLockStopsRejectingNothing) {
    const LoaderJob j = job("1,a\n2,b\n3,c\n");
    WriteControlFile(j, work());
    {
        // Appending, the records themselves are the first to meet the lock.
        QFile control(WorkFile(work(), j.controlFile));
        ASSERT_TRUE(control.open(QIODevice::ReadWrite));
        const QByteArray text = control.readAll().replace(" TRUNCATE", " APPEND");
        control.resize(0);
        control.write(text);
    }
    Database other(install.dataFolder());
    Transaction held(other);
    other.exec("INSERT INTO SYSADM.STAGE_T (NO) VALUES (9)");
    db.setLockWait(50);
    const LoaderResult r = RunLoader(db, j, work());
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.rejected, 0);
    EXPECT_TRUE(r.error.contains("another program holds the database")) << r.error.toStdString();
}

TEST_F(BulkLoaderTest, ControlFileTextOfARateStyleJob) {
    LoaderJob j;
    j.controlFile = "imp_forate.sql";
    j.table = "LOADER_CORATE";
    j.dataFile = "/data/mw.txt";
    j.rows = 1000;
    j.whenLine = " WHEN (01:13)<>'TimeOfLogging'  and instrUment <> 'ASSET'  ";
    j.fields = {{"A", true}, {"B", true}};
    j.style.optionsLine = " options (rows=%1,silent=feedback)";
    j.style.intoPrefix = " INTO TABLE SYSADM.";
    j.style.fieldsLine = " " + j.style.fieldsLine;
    j.style.nullColsLine = " TRAILING NULLCOLS";
    j.style.laterFieldIndent = "  ";
    j.style.closeOnOwnLine = true;
    EXPECT_EQ(ControlFileText(j),
              " options (rows=1000,silent=feedback)\r\n Load Data\r\n INFILE '/data/mw.txt'\r\n"
              " INTO TABLE SYSADM.LOADER_CORATE TRUNCATE\r\n"
              " WHEN (01:13)<>'TimeOfLogging'  and instrUment <> 'ASSET'  \r\n"
              " FIELDS TERMINATED BY ',' OPTIONALLY ENCLOSED BY '\"'\r\n TRAILING NULLCOLS\r\n"
              " (A \"trim(:A)\",\r\n  B \"trim(:B)\"\r\n )\r\n");
}

}  // namespace
}  // namespace tv
