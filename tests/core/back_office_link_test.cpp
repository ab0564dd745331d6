#include "back_office_link.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstring>

#include "database.h"
#include "db_helpers.h"
#include "failing_reads.h"
#include "settings.h"
#include "temp_install.h"

namespace tv {
namespace {

TEST(BackOfficeLink, NamesComeFromTheSettings) {
    SettingsGlobals s;
    s.CurrLink = "CURR";
    s.ProCurrLink = "PRO";
    EXPECT_EQ(BackOfficeLinkName(s, BackOffice::Currency), "CURR");
    EXPECT_EQ(BackOfficeLinkName(s, BackOffice::Pro), "PRO");
    EXPECT_EQ(BackOfficeLinkName(s, BackOffice::FxData), "FXDATA");
}

class BackOfficeLinkTest : public ::testing::Test {
  protected:
    BackOfficeLinkTest() {
        const QString file = QDir(dir.path()).filePath("bo.db");
        junk = QDir(dir.path()).filePath("notes.txt");
        {
            QSqlDatabase c = QSqlDatabase::addDatabase("QSQLITE", "bo-link-test");
            c.setDatabaseName(file);
            EXPECT_TRUE(c.open());
            // The back office's own schema: views and a trigger that call the program's
            // functions, and a view that never ends.
            for (const char* sql : {
                     "CREATE TABLE CHRG (PCODE TEXT, CHRG NUMBER)",
                     "INSERT INTO CHRG VALUES ('C1', 25)",
                     "CREATE VIEW V_NVL AS SELECT NVL(NULL, 7) AS N",
                     "CREATE VIEW V_NEXT AS SELECT TV_NEXTVAL('SEQ_BO') AS N",
                     "CREATE TRIGGER T_CHRG AFTER UPDATE ON CHRG BEGIN "
                     "INSERT INTO CHRG VALUES ('T', TV_NEXTVAL('SEQ_BO')); END",
                     "CREATE VIEW FOREVER AS WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL "
                     "SELECT I + 1 FROM N) SELECT I FROM N",
                     // Views giving a value of 800 MB, and a text that would move a terminal.
                     "CREATE VIEW BIG AS SELECT PCODE AS CODE, hex(zeroblob(400000000)) AS NAME "
                     "FROM CHRG",
                     "CREATE VIEW ODD AS SELECT 'A' AS CODE, 'ODD' || char(8238) || 'RLO' || "
                     "char(27) || '[2J' || char(7) AS NAME UNION ALL SELECT 'B', 'PLAIN'",
                     // Values made past the bound by the back office's own views, by the
                     // functions that would give NULL past it and by others.
                     "CREATE VIEW PRINTF AS SELECT PCODE AS CODE, printf('%.*c', 1100000, 'x') "
                     "AS NAME FROM CHRG",
                     "CREATE VIEW FORMAT AS SELECT PCODE AS CODE, format('%s%s', "
                     "hex(zeroblob(300000)), hex(zeroblob(300000))) AS NAME FROM CHRG",
                     "CREATE VIEW REPLACED AS SELECT PCODE AS CODE, replace(hex(zeroblob(300000)), "
                     "'0', '00') AS NAME FROM CHRG",
                     "CREATE VIEW PADDED AS SELECT PCODE AS CODE, LPAD('x', 1100000, 'y') AS NAME "
                     "FROM CHRG",
                 })
                EXPECT_TRUE(QSqlQuery(c).exec(sql)) << sql;
            c.close();
        }
        QSqlDatabase::removeDatabase("bo-link-test");
        QFile text(junk);
        EXPECT_TRUE(text.open(QIODevice::WriteOnly));
        text.write(QByteArray(4096, 'x'));
        text.close();
        const QString fifo = QDir(dir.path()).filePath("fifo.db");
        EXPECT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        db = std::make_unique<Database>(
            QDir(dir.path()).filePath("ds"),
            QMap<QString, QString>{{"BOLINK", file},
                                   {"GONE", QDir(dir.path()).filePath("gone.db")},
                                   {"JUNK", junk},
                                   {"FIFO", fifo}},
            Database::OpenMode::Create);
    }

    QString refusal(const QString& link) {
        try {
            OpenBackOfficeLink(*db, link);
        } catch (const DbError& e) {
            return e.message();
        }
        return {};
    }

    QTemporaryDir dir;
    QString junk;  // a link whose file is no database
    std::unique_ptr<Database> db;
};

TEST_F(BackOfficeLinkTest, OnlyAListedLinkWithItsFileIsOpened) {
    struct Case {
        const char* link;
        const char* refusal;
    } cases[] = {
        {"", "No back-office database link is set"},
        {"BO LINK", "\"BO LINK\" is not a valid link name"},
        {"X;DETACH", "\"X;DETACH\" is not a valid link name"},
        {"NOLINK", "The database link NOLINK is not set up in the installation settings."},
        {"GONE", "The database of link GONE is not found"},
        // A file that is no database is found when the link is opened, and named.
        {"JUNK", "file is not a database"},
        // Not opened at all: opened, a FIFO would wait for a writer for ever.
        {"FIFO", "fifo.db is not a plain file"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(refusal(c.link).contains(c.refusal)) << refusal(c.link).toStdString();
    EXPECT_TRUE(refusal("JUNK").contains(junk));

    // Names are matched without regard to case; the answer is what statements use.
    EXPECT_EQ(OpenBackOfficeLink(*db, " bolink "), "BOLINK");
    EXPECT_EQ(db->scalar("SELECT CHRG FROM sysadm.chrg@BOLINK WHERE PCODE = ?", {"C1"}).toInt(),
              25);
}

// TABLE@NAME reads a link of the settings, never one of the connection's schemas, and a link
// that takes a schema's name is not used: each refused naming it.
TEST_F(BackOfficeLinkTest, AStatementReadsOnlyTheLinksOfTheSettings) {
    const QString file = QDir(dir.path()).filePath("bo.db");
    Database named(QDir(dir.path()).filePath("ds2"), {{"SYSADM", file}, {"Temp", file}},
                   Database::OpenMode::Create);
    named.exec("CREATE TABLE SYSADM.CHRG (PCODE VARCHAR2(10), CHRG NUMBER)");
    const struct {
        Database& on;
        const char* sql;
        const char* refusal;
    } cases[] = {
        {*db, "SELECT COUNT(*) FROM DUAL@SYSTEM", "The database link SYSTEM is not set up"},
        {*db, "SELECT COUNT(*) FROM SYSADM.CHRG@SYSADM", "The database link SYSADM is not set up"},
        {*db, "SELECT COUNT(*) FROM DUAL@MAIN", "The database link MAIN is not set up"},
        {*db, "SELECT COUNT(*) FROM DUAL@temp", "The database link TEMP is not set up"},
        {named, "SELECT COUNT(*) FROM CHRG@SYSADM",
         "The database link SYSADM takes the name of a schema of the database"},
        {named, "SELECT COUNT(*) FROM CHRG@TEMP",
         "The database link TEMP takes the name of a schema of the database"},
    };
    for (const auto& c : cases) {
        try {
            const QVariant read = c.on.scalar(c.sql);
            ADD_FAILURE() << c.sql << " read " << read.toString().toStdString();
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().startsWith(c.refusal)) << c.sql << ": "
                                                            << e.message().toStdString();
        }
    }
    try {
        OpenBackOfficeLink(named, "sysadm");
        ADD_FAILURE() << "opened";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains("takes the name of a schema")) << e.message().toStdString();
    }
}

TEST_F(BackOfficeLinkTest, ALinkIsOpenedBeforeATransactionBegins) {
    {
        Transaction tx(*db);
        EXPECT_TRUE(refusal("BOLINK").contains("must be opened before the transaction begins"));
    }
    OpenBackOfficeLink(*db, "BOLINK");
    Transaction tx(*db);
    EXPECT_EQ(OpenBackOfficeLink(*db, "BOLINK"), "BOLINK");
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM CHRG@BOLINK").toInt(), 1);
    tx.commit();
}

// A user no test runs as: the tests run as root, who may give a file away.
constexpr uid_t kOtherUser = 12345;

bool giveAway(const QString& path) {
    return ::lchown(QFile::encodeName(path).constData(), kOtherUser, kOtherUser) == 0;
}

// A back office's database may be another user's (a shared back office) and is only read; it is
// reached only through folders no one else may change, and another user's link is not followed.
TEST_F(BackOfficeLinkTest, ALinksDatabaseIsReadOnlyThroughTheOperatorsFolders) {
    const QDir d(dir.path());
    const QString bo = d.filePath("bo.db");
    ASSERT_TRUE(d.mkpath("theirs") && d.mkpath("shared"));
    ASSERT_TRUE(QFile::copy(bo, d.filePath("theirs/bo.db")));
    ASSERT_TRUE(QFile::copy(bo, d.filePath("shared/bo.db")));
    ASSERT_TRUE(QFile::link(bo, d.filePath("mylink.db")));
    ASSERT_TRUE(QFile::link(bo, d.filePath("theirlink.db")));
    if (!giveAway(d.filePath("theirs")) || !giveAway(d.filePath("theirlink.db")) ||
        !giveAway(d.filePath("shared/bo.db")))
        GTEST_SKIP() << "only root can give a file away";
    Database linked(d.filePath("ds"), {{"THEIRS", d.filePath("theirs/bo.db")},
                                       {"SHARED", d.filePath("shared/bo.db")},
                                       {"MINE", d.filePath("mylink.db")},
                                       {"PLANTED", d.filePath("theirlink.db")},
                                       {"BOLINK", bo}});
    const auto refusal = [&](const QString& link) {
        try {
            OpenBackOfficeLink(linked, link);
        } catch (const DbError& e) {
            return e.message();
        }
        return QString();
    };
    EXPECT_EQ(refusal("THEIRS"), "The database of link THEIRS (" + d.filePath("theirs/bo.db") +
                                     ") is not opened: the folder " + d.filePath("theirs") +
                                     " belongs to another user");
    EXPECT_EQ(refusal("PLANTED"), "The database of link PLANTED (" + d.filePath("theirlink.db") +
                                      ") is not opened: " + d.filePath("theirlink.db") +
                                      " is a link of another user (uid 12345); it is not followed");
    for (const char* link : {"SHARED", "MINE"}) {
        EXPECT_EQ(refusal(link), "") << link;
        EXPECT_EQ(linked.scalar(QStringLiteral("SELECT CHRG FROM CHRG@%1").arg(link)).toInt(), 25);
    }
}

// The back office's schema is another party's: its views and triggers run in the operator's
// connection, but may call none of the program's functions that write or read state, and
// nothing is written into the back office or from it.
TEST_F(BackOfficeLinkTest, ItsSchemaCallsNothingThatWritesAndIsNeverWritten) {
    db->createSequence("SEQ_BO");
    OpenBackOfficeLink(*db, "BOLINK");
    EXPECT_EQ(db->scalar("SELECT N FROM V_NVL@BOLINK").toInt(), 7);
    const QString onlyRead = "the back office of the link BOLINK is only read";
    const struct {
        const char* sql;
        QString refusal;
    } cases[] = {
        {"SELECT N FROM V_NEXT@BOLINK",
         "The back office of link BOLINK (" + QDir(dir.path()).filePath("bo.db") +
             ") is not read: a view or trigger of its schema calls TV_NEXTVAL, which the program "
             "does not let a back office's schema call."},
        {"UPDATE CHRG@BOLINK SET CHRG = 0", "Could not change rows of BOLINK.CHRG: " + onlyRead},
        {"INSERT INTO CHRG@BOLINK VALUES ('C2', 1)", "Could not add rows to BOLINK.CHRG: " + onlyRead},
        {"DELETE FROM CHRG@BOLINK", "Could not delete rows of BOLINK.CHRG: " + onlyRead},
        {"CREATE TABLE BOLINK.MORE (X NUMBER)", onlyRead},
    };
    for (const auto& c : cases) {
        try {
            db->exec(c.sql);
            ADD_FAILURE() << c.sql << " ran";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().contains(c.refusal)) << e.message().toStdString();
        }
    }
    EXPECT_EQ(db->nextSequence("SEQ_BO"), 1);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM CHRG@BOLINK").toInt(), 1);
    EXPECT_EQ(db->scalar("SELECT CHRG FROM CHRG@BOLINK").toInt(), 25);
}

// A view that never ends is ended from inside its statement by the answer of the work that reads
// it (as the program's Exit ends a pull), and the connection goes on.
TEST_F(BackOfficeLinkTest, AViewThatNeverEndsIsEndedByTheAnswer) {
    OpenBackOfficeLink(*db, "BOLINK");
    struct Exit {};
    int answers = 0;
    EXPECT_THROW(db->runAnswering([&] { db->scalar("SELECT COUNT(*) FROM FOREVER@BOLINK"); },
                                  [&] {
                                      if (++answers == 3) throw Exit{};
                                  },
                                  0),
                 Exit);
    EXPECT_EQ(answers, 3);
    EXPECT_EQ(db->scalar("SELECT CHRG FROM CHRG@BOLINK").toInt(), 25);
}

// What a pull reads over a link is bounded and read as a file's fields are: a value past the
// bound is refused at once, before memory is taken for it, naming the link, the table and the
// column; a value holding a control or direction mark naming the row besides.
TEST_F(BackOfficeLinkTest, PulledValuesAreBoundedAndReadAsFields) {
    const QString link = OpenBackOfficeLink(*db, "BOLINK");
    static const RecordLayout layout = RecordLayout::WithTail(
        "NAMES", QChar(), {KeyField(0, "CODE"), TextField(1, "NAME", 0, LayoutBlank::Null)});
    const struct {
        const char* view;
        QString refusal;
    } cases[] = {
        {"BIG", "The back office of link BOLINK is not read: its table BIG, column NAME, holds a "
                "value longer than 1048576 bytes, the most a value read from a back office may "
                "hold."},
        {"ODD", "the back office of link BOLINK, table ODD row 1, field NAME: \"ODD"},
        {"PRINTF", "the back office of link BOLINK, table PRINTF row 1, field NAME: "},
        {"FORMAT", "the back office of link BOLINK, table FORMAT row 1, field NAME: "},
        {"REPLACED", "the back office of link BOLINK, table REPLACED row 1, field NAME: "},
        {"PADDED", "the back office of link BOLINK, table PADDED row 1, field NAME: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.view);
        const QString far = QString("%1@%2").arg(c.view, link);
        QStringList read;
        try {
            ReadBackOfficeRows(*db,
                               {link, c.view, "SELECT CODE, NAME FROM " + far, {}, &layout,
                                {{far, {"CODE", "NAME"}}}},
                               [&](const Record& r) { read << r.text("NAME"); });
            ADD_FAILURE() << "read " << read.join(',').toStdString();
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().startsWith(c.refusal)) << e.message().toStdString();
            EXPECT_FALSE(e.message().contains(QChar(27)));
        }
        EXPECT_TRUE(read.isEmpty());
    }
    // The bound is the pull's alone: the connection's own statements are not held to it.
    EXPECT_EQ(db->scalar("SELECT LENGTH(hex(zeroblob(2000000)))").toInt(), 4000000);
}

// A value of 1 MiB or less is read, also where the statement sorts and groups rows of them; one
// byte more is refused at its row. A text that is not UTF-8 is refused, never read with
// replacement characters; a refusal in the middle of the rows is an error, never their end.
TEST_F(BackOfficeLinkTest, EachValueIsReadFromItsBytesUpToTheBound) {
    constexpr int kMiB = 1024 * 1024;
    // Rows 1..n of a view; `value` gives row I's name.
    const auto rowsOf = [](const QString& name, int n, const QString& value) {
        return QString(
                   "CREATE VIEW %1 AS WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 "
                   "FROM N WHERE I < %2) SELECT I, 'C' || I AS CODE, %3 AS NAME FROM N")
            .arg(name)
            .arg(n)
            .arg(value);
    };
    const struct {
        const char* view;
        QString sql;
        int rows;
        int nameBytes;    // of each name, when read
        QString refusal;  // empty: every row read
    } cases[] = {
        {"LESS", rowsOf("LESS", 3, QString("substr(hex(zeroblob(%1)), 2)").arg(kMiB / 2)), 3,
         kMiB - 1, ""},
        {"EXACT", rowsOf("EXACT", 3, QString("hex(zeroblob(%1))").arg(kMiB / 2)), 3, kMiB, ""},
        {"PAST",
         rowsOf(
             "PAST", 600,
             QString("CASE WHEN I = 500 THEN hex(zeroblob(%1)) || 'X' ELSE 'N' END").arg(kMiB / 2)),
         0, 0, "table PAST row 500, field NAME: \"000"},
        {"NOTUTF8",
         rowsOf("NOTUTF8", 600, "CASE WHEN I = 500 THEN CAST(X'5A6FE9' AS TEXT) ELSE 'N' END"), 0,
         0, "table NOTUTF8 row 500, field NAME: \"Zo"},
        // A byte SQLite's own conversion would read as a character of its own.
        {"LONE", rowsOf("LONE", 3, "CAST(X'41A9' AS TEXT)"), 0, 0,
         "table LONE row 1, field NAME: "},
        // Binary data, even of bytes that spell a text, is no value of any column.
        {"BLOB", rowsOf("BLOB", 600, "CASE WHEN I = 500 THEN X'41' ELSE 'N' END"), 0, 0,
         "table BLOB row 500, field NAME: "},
    };
    {
        QSqlDatabase c = QSqlDatabase::addDatabase("QSQLITE", "bo-views");
        c.setDatabaseName(QDir(dir.path()).filePath("bo.db"));
        ASSERT_TRUE(c.open());
        for (const auto& v : cases) ASSERT_TRUE(QSqlQuery(c).exec(v.sql)) << v.view;
        c.close();
    }
    QSqlDatabase::removeDatabase("bo-views");
    const QString link = OpenBackOfficeLink(*db, "BOLINK");
    static const RecordLayout layout = RecordLayout::WithTail(
        "NAMES", QChar(), {KeyField(0, "CODE"), TextField(1, "NAME", 0, LayoutBlank::Null)});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.view);
        const QString far = QString("%1@%2").arg(c.view, link);
        QList<qsizetype> sizes;
        QString refused;
        try {
            // Grouped and sorted: the engine keeps a row of them in one record.
            ReadBackOfficeRows(
                *db,
                {link,
                 c.view,
                 "SELECT CODE, NAME, I FROM " + far + " GROUP BY I, CODE, NAME ORDER BY I",
                 {},
                 &layout,
                 {{far, {"CODE", "NAME"}}}},
                [&](const Record& r) { sizes << r.text("NAME").toUtf8().size(); });
        } catch (const DbError& e) {
            refused = e.message();
        }
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(refused, "");
            EXPECT_EQ(sizes, QList<qsizetype>(c.rows, c.nameBytes));
        } else {
            EXPECT_TRUE(refused.contains(c.refusal)) << refused.toStdString();
            const QString view = c.view;
            EXPECT_TRUE(refused.contains(view == "PAST"   ? "is longer than 1048576 bytes"
                                         : view == "BLOB" ? "is binary data"
                                                          : "is not UTF-8 text"))
                << refused.toStdString();
        }
    }
}

// What SQLite refuses of a back office's files is said in the program's words, naming the link
// and what was refused: a write left unfinished by its owner's program (a hot journal), and
// another user's write-ahead log left without its shared-memory file.
TEST_F(BackOfficeLinkTest, RefusalsOfItsFilesAreToldInTheProgramsWords) {
    const QDir d(dir.path());
    ASSERT_TRUE(d.mkpath("hot") && d.mkpath("wal"));
    const QString hot = d.filePath("hot/bo.db");
    ASSERT_TRUE(QFile::copy(d.filePath("bo.db"), hot));
    {
        QFile journal(hot + "-journal");
        ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
        journal.write(QByteArray(512, '\x5a'));
    }
    // A back office in WAL mode as its owner's program leaves it while open: the log is there,
    // the shared-memory file not (copied without it).
    const QString wal = d.filePath("wal/bo.db");
    {
        const QString live = d.filePath("live.db");
        QSqlDatabase c = QSqlDatabase::addDatabase("QSQLITE", "bo-wal-test");
        c.setDatabaseName(live);
        ASSERT_TRUE(c.open());
        for (const char* sql : {"PRAGMA journal_mode = WAL", "PRAGMA wal_autocheckpoint = 0",
                                "CREATE TABLE CHRG (PCODE TEXT)", "INSERT INTO CHRG VALUES ('C1')"})
            ASSERT_TRUE(QSqlQuery(c).exec(sql)) << sql;
        ASSERT_TRUE(QFile::copy(live, wal));
        ASSERT_TRUE(QFile::copy(live + "-wal", wal + "-wal"));
        c.close();
    }
    QSqlDatabase::removeDatabase("bo-wal-test");
    const bool theirs = giveAway(wal) && giveAway(wal + "-wal");
    Database linked(d.filePath("ds"), {{"HOT", hot}, {"WAL", wal}});
    const struct {
        const char* link;
        QString refusal;
        bool run;
    } cases[] = {
        {"HOT", "The database of link HOT (" + hot + ") cannot be opened: its journal " + hot +
                    "-journal holds a write that its owner's program left unfinished", true},
        {"WAL", "The database of link WAL (" + wal + ") cannot be opened: its write-ahead log " +
                    wal + "-wal lies there without its shared-memory file " + wal + "-shm",
         theirs},
    };
    for (const auto& c : cases) {
        if (!c.run) continue;
        try {
            OpenBackOfficeLink(linked, c.link);
            ADD_FAILURE() << c.link << " opened";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().startsWith(c.refusal)) << e.message().toStdString();
        }
    }
    // Nothing of the owner's was made or changed beside the database.
    EXPECT_FALSE(QFileInfo::exists(wal + "-shm"));
    EXPECT_EQ(QFileInfo(hot + "-journal").size(), 512);
}

// A read of the back office's file that fails part-way is told as what it is, naming the file
// and the system's error, whatever SQLite makes of it (EIO reads to it as a damaged database);
// once the disk reads again, so does the link.
TEST_F(BackOfficeLinkTest, AFailedReadOfItsFileIsToldAsAnErrorOfItsDisk) {
    const QString file = QDir(dir.path()).filePath("many.db");
    ASSERT_EQ(testing::MakeSqliteFile(
                  file, {"CREATE TABLE T (X TEXT)",
                         "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE "
                         "i < 2000) INSERT INTO T SELECT hex(randomblob(40)) FROM c"}),
              "");
    for (const int error : {EIO, EACCES}) {
        SCOPED_TRACE(std::strerror(error));
        // Each on a connection of its own, whose cache holds none of the pages yet.
        Database linked(QDir(dir.path()).filePath(QString("ds%1").arg(error)), {{"DISK", file}},
                        Database::OpenMode::Create);
        OpenBackOfficeLink(linked, "DISK");
        try {
            const testing::FailingReads failing("many.db");
            testing::FailingReads::arm(2, error);
            linked.scalar("SELECT COUNT(*) || MAX(X) FROM T@DISK");
            ADD_FAILURE() << "read";
        } catch (const DbError& e) {
            const QString said = e.message();
            EXPECT_TRUE(said.startsWith("The back office of link DISK (" + file +
                                        ") is not read: its file " +
                                        QFileInfo(file).canonicalFilePath() +
                                        " could not be read at byte "))
                << said.toStdString();
            EXPECT_TRUE(said.contains(QString::fromLocal8Bit(std::strerror(error)) +
                                      ", an error of the disk it is on."))
                << said.toStdString();
            EXPECT_FALSE(said.contains("malformed")) << said.toStdString();
        }
        EXPECT_EQ(linked.scalar("SELECT COUNT(*) FROM T@DISK").toInt(), 2000);
    }
}

// A far table of a small back office, read into a working table by one layout of every kind: a
// key that fills a column (so taking its type), a number, a whole number, a date, a text.
class FarTableTest : public ::testing::Test {
  protected:
    static const RecordLayout& layout() {
        static const RecordLayout l =
            RecordLayout::WithTail("T", QChar(),
                                   {KeyField(0, "CODE", {"CLIENTSUMM_PD", "CODE"}),
                                    NumberField(1, "N", 0, 0, LayoutSign::Any, LayoutBlank::Null),
                                    WholeField(2, "W", 0, LayoutSign::Any, LayoutBlank::Null),
                                    BackOfficeDateField(3, "D", LayoutBlank::Null),
                                    TextField(4, "TXT", 0, LayoutBlank::Null)});
        return l;
    }

    // The back office holds `tables`, each made of `rows` (VALUES lists of CODE, N, W, D, TXT).
    void makeBackOffice(const QList<std::pair<QString, QString>>& tables) {
        const QString file = QDir(dir.path()).filePath("far.db");
        QStringList statements;
        for (const auto& [table, rows] : tables)
            statements << QString("CREATE TABLE %1 (CODE, N, W, D, TXT)").arg(table)
                       << QString("INSERT INTO %1 VALUES %2").arg(table, rows);
        ASSERT_EQ(testing::MakeSqliteFile(file, statements), "");
        db = std::make_unique<Database>(QDir(dir.path()).filePath("ds"),
                                        QMap<QString, QString>{{"BO", file}},
                                        Database::OpenMode::Create);
        link = OpenBackOfficeLink(*db, "BO");
    }

    QStringList workingTables() {
        return testing::QueryRows(*db,
                                  "SELECT name FROM temp.sqlite_master WHERE type = 'table' "
                                  "AND name LIKE 'TV_FAR%' ORDER BY name");
    }

    QTemporaryDir dir;
    std::unique_ptr<Database> db;
    QString link;
};

// Every form in which a back office writes one value is stored as that one value, typed as its
// target: a key without the blanks around it, a number as its number, a date as its day. So a
// statement over the working table groups them as one.
TEST_F(FarTableTest, EachFormOfAValueIsStoredAsThatValue) {
    const QString nbsp = QString(QChar(0xa0));
    makeBackOffice({{"SAME",
                     "('K1', 1, 1000, '2008-06-25', 'a'), (' K1 ', '1.0', '1E3', '2008-06-25 "
                     "00:00:00', NULL), "
                     "('K1' || char(9), '+1', ' 1000 ', ' 2008-06-25', ''), ('" +
                         nbsp +
                         "K1', '1E0', 1000.0, "
                         "'25-06-2008', 'b'), ('K1', 1.0, '+1000', '25-JUN-2008', 'c'), "
                         "('K1', ' 1', 1000, '25-06-2008 10:30:00', 'd'), "
                         // No value: NULL in every column that takes it.
                         "('K2', NULL, '', '  ', NULL)"}});
    {
        const FarTable far(*db, link, "SYSADM.SAME", layout());
        EXPECT_EQ(far.name(), "temp.TV_FAR_SAME");
        EXPECT_EQ(far.rows(), 7);
        EXPECT_EQ(testing::QueryRows(*db,
                                     "SELECT CODE, N, W, D, COUNT(*), MIN(TV_ROW), MAX(TV_ROW) "
                                     "FROM temp.TV_FAR_SAME GROUP BY CODE, N, W, D ORDER BY CODE",
                                     -1, "|"),
                  (QStringList{"K1|1|1000|2008-06-25|6|1|6", "K2|-|-|-|1|7|7"}));
        QStringList declared;
        for (const ColumnInfo& c : db->columns("TEMP", "TV_FAR_SAME"))
            declared << c.name + " " + c.declaredType;
        EXPECT_EQ(declared, (QStringList{"TV_ROW NUMBER", "CODE VARCHAR2(15)", "N NUMBER",
                                         "W NUMBER", "D DATE", "TXT VARCHAR2(4000)"}));
        // A second read of the same table, while the first stands, has a name of its own.
        const FarTable again(*db, link, "SYSADM.SAME", layout());
        EXPECT_EQ(again.name(), "temp.TV_FAR_SAME_2");
    }
    EXPECT_TRUE(workingTables().isEmpty());

    // Made in a transaction, it goes with the transaction's rollback.
    {
        Transaction tx(*db);
        const FarTable far(*db, link, "SAME", layout());
        EXPECT_EQ(workingTables(), QStringList{"TV_FAR_SAME"});
    }
    EXPECT_TRUE(workingTables().isEmpty());
}

// A value that is not of its field's kind is refused at its far row, naming the link, the table,
// the row and the column, and no working table is left.
TEST_F(FarTableTest, AValueNotOfItsKindIsRefusedAtItsRow) {
    const struct {
        const char* table;
        const char* value;  // at row 2 of 3, in the place of `column`
        const char* column;
        const char* refusal;
    } cases[] = {
        {"N_WORD", "'abc'", "N", "field N: \"abc\" is not a number"},
        {"N_HEX", "'0x10'", "N", "field N: \"0x10\" is not a number"},
        {"N_COMMA", "'1,000'", "N", "field N: \"1,000\" is not a number"},
        {"N_TAIL", "'12abc'", "N", "field N: \"12abc\" is not a number"},
        {"W_POINT", "'.5'", "W", "field W: \".5\" is not a whole number"},
        {"W_EXP", "'15e-1'", "W", "field W: \"15e-1\" is not a whole number"},
        {"W_REAL", "1000.5", "W", "field W: \"1000.5\" is not a whole number"},
        {"D_WORD", "'soon'", "D", "field D: \"soon\" is not a date"},
        {"D_DAYNO", "39630", "D", "field D: \"39630\" is not a date"},
        {"D_REAL", "39630.5", "D", "field D: \"39630.5\" is not a date"},
        {"D_NODAY", "'31-06-2008'", "D", "field D: \"31-06-2008\" is not a date"},
        {"D_LONG", "'2008-06-251'", "D", "field D: \"2008-06-251\" is not a date"},
        {"K_BLANK", "'   '", "CODE", "field CODE: \"   \" is empty"},
        {"K_NULL", "NULL", "CODE", "field CODE: \"\" is empty"},
        {"K_TAB", "'K' || char(9) || '1'", "CODE",
         "field CODE: \"K\t1\" holds a control character"},
        {"K_WIDE", "'ABCDEFGHIJKLMNOP'", "CODE",
         "field CODE: \"ABCDEFGHIJKLMNOP\" is longer than the 15 characters of CODE"},
        {"T_BELL", "'a' || char(7)", "TXT", "field TXT: \"a\\x07\" holds a control character"},
        // A C1 control at the edge is no blank: refused as every control is.
        {"K_NEL", "'K1' || char(133)", "CODE", "field CODE: \"K1"},
        {"D_NEL", "'2008-06-25' || char(133)", "D", "field D: \"2008-06-25"},
    };
    QList<std::pair<QString, QString>> tables;
    for (const auto& c : cases) {
        QStringList row{"'K2'", "2", "2", "'2008-06-25'", "'x'"};
        row[QStringList{"CODE", "N", "W", "D", "TXT"}.indexOf(c.column)] = c.value;
        tables.append({c.table, "('K1', 1, 1, '2008-06-24', 'x'), (" + row.join(", ") +
                                    "), ('K3', 3, 3, '2008-06-26', 'x')"});
    }
    makeBackOffice(tables);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        try {
            const FarTable far(*db, link, c.table, layout());
            ADD_FAILURE() << "read " << far.rows() << " rows";
        } catch (const DbError& e) {
            const QString expected =
                QString("the back office of link BO, table %1 row 2, %2").arg(c.table, c.refusal);
            EXPECT_TRUE(e.message().startsWith(expected)) << e.message().toStdString();
            if (QString(c.table).endsWith("_NEL")) {
                EXPECT_TRUE(e.message().endsWith("holds a control character"))
                    << e.message().toStdString();
            }
        }
        EXPECT_TRUE(workingTables().isEmpty());
    }
}

// A far master holds each key once where a pull joins or copies it: two rows that give one key
// (the same row twice, or a key beside itself with blanks) are refused naming both; rows with a
// blank key, rows the pull does not take, and keys that differ in any column pass.
TEST_F(FarTableTest, AKeyGivenTwiceIsRefusedNamingBothRows) {
    const struct {
        const char* table;
        const char* rows;  // CODE, N, W, D, TXT
        QStringList keys;
        const char* where;
        const char* refusal;  // empty: taken
    } cases[] = {
        {"SAME_ROW",
         "('K1', 1, 1, '2008-06-25', 'a'), ('K2', 1, 1, NULL, NULL), "
         "('K1', 1, 1, '2008-06-25', 'a')",
         {"CODE"},
         "",
         "rows 1 and 3: both give CODE \"K1\", which the table gives once."},
        {"PADDED",
         "('K0', 1, 1, NULL, NULL), ('K1', 1, 1, NULL, NULL), (' K1 ', 2, 2, NULL, NULL)",
         {"CODE"},
         "",
         "rows 2 and 3: both give CODE \"K1\""},
        {"TWO_KEYS",
         "('K1', 1, 1, '2008-06-25', NULL), ('K1', 1, 1, '25-06-2008', NULL)",
         {"CODE", "D"},
         "",
         "rows 1 and 2: both give CODE \"K1\", D \"2008-06-25\""},
        {"OTHER_DAY",
         "('K1', 1, 1, '2008-06-25', NULL), ('K1', 1, 1, '2008-06-26', NULL)",
         {"CODE", "D"},
         "",
         ""},
        {"BLANK_KEYS", "(NULL, 1, 1, NULL, NULL), ('  ', 1, 1, NULL, NULL)", {"CODE"}, "", ""},
        {"NOT_TAKEN",
         "('K1', 1, 1, NULL, 'x'), ('K1', 1, 1, NULL, 'y'), ('K2', 1, 1, NULL, 'y')",
         {"CODE"},
         "TXT = 'y'",
         ""},
    };
    QList<std::pair<QString, QString>> tables;
    for (const auto& c : cases) tables.append({QString(c.table), QString(c.rows)});
    makeBackOffice(tables);
    static const RecordLayout blankKeys = [] {
        QList<LayoutField> fields = layout().fields();
        fields[0] = BackOfficeKeyField(0, "CODE");
        return RecordLayout::WithTail("T", QChar(), fields);
    }();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        const FarTable far(*db, link, c.table, blankKeys);
        try {
            far.requireUnique(c.keys, c.where);
            EXPECT_EQ(QString(c.refusal), "");
        } catch (const DbError& e) {
            EXPECT_NE(QString(c.refusal), "");
            EXPECT_TRUE(e.message().startsWith(
                QString("the back office of link BO, table %1, %2").arg(c.table, c.refusal)))
                << e.message().toStdString();
        }
    }
}

// A far table is read up to a bound, as a typed query's work is: the row that passes it is
// refused by name, and nothing of the table is left in the temporary folder.
TEST_F(FarTableTest, AFarTablePastTheBoundIsRefusedAtTheRowThatPassesIt) {
    makeBackOffice({{"BIG",
                     "('K1', 1, 1, NULL, 'abcdefghij'), ('K2', 1, 1, NULL, "
                     "'abcdefghij'), ('K3', 1, 1, NULL, 'abcdefghij')"}});
    // Each row: 8 for its number, 2 for its code, 8 for each figure, 10 for its text, 8 for
    // its blank date.
    try {
        const FarTable far(*db, link, "BIG", layout(), 2 * 44 + 10);
        ADD_FAILURE() << "read " << far.rows() << " rows";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(),
                  "the back office of link BO, table BIG, row 3: its rows come to more than 98 "
                  "bytes by this one, the most a pull copies of a back office's table; nothing "
                  "of it was taken.");
    }
    EXPECT_TRUE(workingTables().isEmpty());
    EXPECT_EQ(FarTable(*db, link, "BIG", layout(), 3 * 44).rows(), 3);
}

// What a statement makes of the working table's values is held to its target column and to 64
// bits, refused naming the link, the table and the column.
TEST_F(FarTableTest, FiguresMadeOfTheValuesAreHeldToTheirColumns) {
    makeBackOffice({{"SUMS",
                     "('K1', 1e15, 9223372036854775807, NULL, NULL), "
                     "('K1', 0.004, 1, NULL, NULL), ('K2', 123.456, -5, NULL, NULL)"}});
    const FarTable far(*db, link, "SYSADM.SUMS", layout());
    const LayoutColumn span{"CLIENTSUMM_PD", "SPAN"};
    const auto refusal = [&](const std::function<void()>& work) {
        try {
            work();
        } catch (const DbError& e) {
            return e.message();
        }
        return QString("(none)");
    };
    EXPECT_EQ(refusal([&] {
                  try {
                      testing::QueryRows(
                          *db, "SELECT CODE, SUM(W) FROM " + far.name() + " GROUP BY CODE");
                  } catch (const DbError& e) {
                      far.rethrow(e);
                  }
              }),
              "the back office of link BO, table SYSADM.SUMS, column W: its values make a sum "
              "larger than a whole number of 64 bits holds");
    EXPECT_EQ(refusal([&] {
                  far.figure(db->scalar("SELECT SUM(N) FROM " + far.name() + " WHERE CODE='K1'"),
                             "column N, the sum of client K1", span);
              }),
              "the back office of link BO, table SYSADM.SUMS, column N, the sum of client K1: "
              "\"1000000000000000\" is larger than a NUMBER(14,2) column takes");
    EXPECT_EQ(far.figure(123.456, "", span), QVariant(123.46));
    EXPECT_EQ(far.figure(QVariant(), "", span), QVariant());
    EXPECT_EQ(far.figure(qint64(9007199254740993), "", {"COTRNMAST", "TRN_QTY"}),
              QVariant(qint64(9007199254740993)));
    EXPECT_EQ(refusal([&] {
                  far.figure(qint64(1) << 40, "column W", {"COTRNMAST", "UNIT"});
              }),
              "(none)");
    EXPECT_EQ(refusal([&] {
                  far.figure("12345678901234567", "column W", {"COTRNMAST", "UNIT"});
              }),
              "the back office of link BO, table SYSADM.SUMS, column W: \"12345678901234567\" is "
              "larger than a NUMBER(16) column takes");
}

// A read that fails wherever a piece of work reads, a pull's or a typed query's over a link: at
// the BEGIN of its transaction, at the first read of a schema, at its rows; of the program's own
// schemas or of the back office's file. Each is told as an error of the disk of the file it was
// read from, naming the file (and the link, for a back office's), never as a damaged database.
TEST(BackOfficeLinkReads, EveryFailedReadIsToldAsItsFilesDiskError) {
    QTemporaryDir dir;
    const QString bo = dir.filePath("sweep_bo.db");
    ASSERT_EQ(testing::MakeSqliteFile(
                  bo, {"CREATE TABLE T (X TEXT)",
                       "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE "
                       "i < 300) INSERT INTO T SELECT hex(randomblob(40)) FROM c"}),
              "");
    const QString folder = dir.filePath("ds");
    {
        Database db(folder, {}, Database::OpenMode::Create);
        db.exec("CREATE TABLE SYSADM.A (X VARCHAR2(100))");
        db.exec("CREATE TABLE SYSTEM.S (X VARCHAR2(100))");
        Transaction tx(db);
        for (int i = 0; i < 200; ++i) {
            db.exec("INSERT INTO SYSADM.A VALUES (?)", {QString(90, 'a')});
            db.exec("INSERT INTO SYSTEM.S VALUES (?)", {QString(90, 's')});
        }
        tx.commit();
    }
    const struct {
        QByteArray part;
        QString file;
        QString said;  // how the message begins
    } files[] = {
        {"sweep_bo.db", bo, "The back office of link BO (" + bo + ") is not read: its file "},
        {"SYSADM.db", "SYSADM.db", "Could not "},
        {"SYSTEM.db", "SYSTEM.db", "Could not "},
    };
    for (const auto& f : files) {
        int failures = 0;
        for (int k = 0; k < 80; ++k) {
            SCOPED_TRACE(f.part.toStdString() + " read " + std::to_string(k));
            testing::FailingReads failing(f.part);
            // A connection of its own each time, whose cache holds none of the pages yet.
            Database db(folder, {{"BO", bo}});
            OpenBackOfficeLink(db, "BO");
            testing::FailingReads::arm(k);
            try {
                Transaction tx(db);
                db.scalar("SELECT COUNT(*) || MAX(X) FROM T@BO");
                db.scalar("SELECT COUNT(*) || MAX(X) FROM SYSADM.A");
                db.scalar("SELECT COUNT(*) || MAX(X) FROM SYSTEM.S");
                tx.commit();
            } catch (const DbError& e) {
                const QString said = e.message();
                ++failures;
                EXPECT_TRUE(said.startsWith(f.said)) << said.toStdString();
                EXPECT_TRUE(said.contains(f.file + " could not be read at byte ") ||
                            said.contains(f.file + "-wal could not be read at byte "))
                    << said.toStdString();
                EXPECT_TRUE(said.contains("Input/output error, an error of the disk it is on."))
                    << said.toStdString();
            }
            testing::FailingReads::stop();
            if (!testing::FailingReads::failed()) break;
        }
        // The first read, at the transaction's BEGIN or the schema's first read, among them.
        EXPECT_GT(failures, 1) << f.part.toStdString();
    }
}

// Settings kept in a shared sticky folder: a link named by a relative path there names only a file
// of the operator's own, as a relative working folder does, so another user's file planted at
// that name is refused by name and never read; a link naming a shared back office by its full
// path reads it, whoever owns it.
TEST(BackOfficeLinkFiles, ARelativeLinkNamesOnlyTheOperatorsOwnFile) {
    QTemporaryDir dir;
    const QString shared = dir.filePath("shared");
    ASSERT_TRUE(QDir().mkdir(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const QString bo = shared + "/backoffice.db";
    ASSERT_EQ(testing::MakeSqliteFile(
                  bo, {"CREATE TABLE CHRG (PCODE TEXT)", "INSERT INTO CHRG VALUES ('C1')"}),
              "");
    if (::chown(QFile::encodeName(bo).constData(), 65534, 65534) != 0)
        GTEST_SKIP() << "only root can give a file away";
    const QString file = shared + "/teravolk.ini";
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[datasources]\nTERAVOLK=" + QFile::encodeName(dir.filePath("ds")) +
                "\n[links]\nBO=backoffice.db\nSHARED=" + QFile::encodeName(bo) + "\n");
    }
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const InstallationSettings settings(file, InstallationSettings::Missing::Refuse);
    Database db(dir.filePath("ds"), settings.links(), Database::OpenMode::Create);
    try {
        OpenBackOfficeLink(db, "BO");
        ADD_FAILURE() << "another user's file read by a relative name";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(),
                  "The database of link BO (" + bo + ") is not opened: " + bo +
                      " belongs to another user (uid 65534), and the settings name it by a "
                      "relative path, which names only a file of the operator's own. Name a "
                      "shared back office by its full path.");
    }
    OpenBackOfficeLink(db, "SHARED");
    EXPECT_EQ(db.scalar("SELECT PCODE FROM CHRG@SHARED").toString(), "C1");
    // The operator's own file at the relative name is read.
    ASSERT_EQ(::chown(QFile::encodeName(bo).constData(), ::geteuid(), ::getegid()), 0);
    OpenBackOfficeLink(db, "BO");
    EXPECT_EQ(db.scalar("SELECT PCODE FROM CHRG@BO").toString(), "C1");
}

}  // namespace
}  // namespace tv
