#include "back_office_link.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "database.h"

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
            EXPECT_TRUE(QSqlQuery(c).exec("CREATE TABLE CHRG (PCODE TEXT, CHRG NUMBER)"));
            EXPECT_TRUE(QSqlQuery(c).exec("INSERT INTO CHRG VALUES ('C1', 25)"));
            c.close();
        }
        QSqlDatabase::removeDatabase("bo-link-test");
        QFile text(junk);
        EXPECT_TRUE(text.open(QIODevice::WriteOnly));
        text.write(QByteArray(4096, 'x'));
        text.close();
        db = std::make_unique<Database>(
            QDir(dir.path()).filePath("ds"),
            QMap<QString, QString>{
                {"BOLINK", file}, {"GONE", QDir(dir.path()).filePath("gone.db")}, {"JUNK", junk}},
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
    };
    for (const auto& c : cases)
        EXPECT_TRUE(refusal(c.link).contains(c.refusal)) << refusal(c.link).toStdString();
    EXPECT_TRUE(refusal("JUNK").contains(junk));

    // Names are matched without regard to case; the answer is what statements use.
    EXPECT_EQ(OpenBackOfficeLink(*db, " bolink "), "BOLINK");
    EXPECT_EQ(db->scalar("SELECT CHRG FROM sysadm.chrg@BOLINK WHERE PCODE = ?", {"C1"}).toInt(),
              25);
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
    OpenBackOfficeLink(linked, "BOLINK");
    try {
        linked.exec("UPDATE CHRG@BOLINK SET CHRG = 0");
        ADD_FAILURE() << "a back office's database was written";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains("readonly")) << e.message().toStdString();
    }
    EXPECT_EQ(linked.scalar("SELECT CHRG FROM CHRG@BOLINK").toInt(), 25);
}

}  // namespace
}  // namespace tv
