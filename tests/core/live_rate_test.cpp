#include "live_rate.h"

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QTemporaryDir>

#include "database.h"
#include "db_helpers.h"
#include "qt_printers.h"

namespace tv {
namespace {

const QStringList kSegmentTables = {"SECUCDS", "SECUMCURR", "SECUBSX"};

// A bare data source: the tests make the token tables and the package themselves.
struct EmptyDataSource {
    QTemporaryDir dir;
    Database db{folder(), {}, Database::OpenMode::Create};
    QString folder() const { return dir.filePath("TERAVOLK"); }
};

// A data source with the token tables and the package as the upgrade run makes them; token
// 101 has two rows in each segment table, token 202 one.
class LiveRateTest : public ::testing::Test {
  protected:
    LiveRateTest() {
        for (const char* t : {"SECUCDS", "SECUBSX", "SECUMCURR", "SECUIDX"})
            db.exec(CreateTokenTableStatement(t));
        db.exec(RmsPackageDeclaration());
        db.exec(RmsPackageBody());
        for (const QString& t : kSegmentTables)
            for (int token : {101, 101, 202})
                db.exec(QString("INSERT INTO SYSADM.%1 (TOKEN) VALUES (?)").arg(t), {token});
    }

    // The live columns of every row of a token, one text per row.
    QStringList live(const QString& table, int token) {
        QStringList rows;
        Rows q = db.query(QString("SELECT RATE, HIGH, LOW, AVGRATE, TRDQTY, CLOSERATE, LTIME, "
                                       "TRNDATE FROM SYSADM.%1 WHERE TOKEN = ?")
                                   .arg(table),
                               {token});
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < 8; ++i)
                values << (q.isNull(i) ? QString("null") : q.value(i).toString());
            rows << values.join('|');
        }
        return rows;
    }

    int ratedRows() {
        int n = 0;
        for (const QString& t : kSegmentTables)
            n += db.scalar(QString("SELECT COUNT(*) FROM SYSADM.%1 WHERE RATE IS NOT NULL").arg(t))
                     .toInt();
        return n;
    }

    EmptyDataSource source;
    Database& db = source.db;
};

TEST(LiveRateTables, TokenTablesAreCreatedAsLaidOut) {
    struct Case {
        QString table;
        QString begins;
        int columns;
        int tokenPosition;
        QString column;
        QString declaredType;
    };
    const Case cases[] = {
        {"SECUCDS", " CREATE TABLE SYSADM.SECUCDS(TOKEN NUMBER(10) NOT NULL,", 77, 1, "TRDQTY",
         "NUMBER(15)"},
        {"SECUBSX", " CREATE TABLE SYSADM.SECUBSX(TOKEN NUMBER(10),", 30, 1, "PORDUCT",
         "VARCHAR2(7)"},
        {"SECUMCURR",
         "CREATE TABLE SYSADM.SECUMCURR (INSTRUMENT CHAR(6),INSTID CHAR(2),TOKEN NUMBER(10),", 73,
         3, "RATE", "NUMBER(11,4)"},
        {"SECUIDX", " CREATE TABLE SYSADM.SECUIDX", 12, 1, "CHNGPER", "NUMBER(22,7)"},
    };
    EmptyDataSource source;
    Database& db = source.db;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table.toStdString());
        const QString statement = CreateTokenTableStatement(c.table);
        EXPECT_TRUE(statement.startsWith(c.begins)) << statement.left(90).toStdString();
        db.exec(statement);
        EXPECT_TRUE(TableExists(db, c.table));
        const QList<ColumnInfo> columns = db.columns("SYSADM", c.table);
        ASSERT_EQ(columns.size(), c.columns);
        EXPECT_EQ(columns[c.tokenPosition - 1].name, "TOKEN");
        const auto found = std::find_if(columns.begin(), columns.end(),
                                        [&](const ColumnInfo& i) { return i.name == c.column; });
        ASSERT_NE(found, columns.end());
        EXPECT_EQ(found->declaredType, c.declaredType);
        // Every segment table carries the live-rate columns.
        if (c.table != "SECUIDX") {
            for (const char* live :
                 {"RATE", "HIGH", "LOW", "AVGRATE", "TRDQTY", "CLOSERATE", "TRNDATE", "LTIME"})
                EXPECT_TRUE(ColumnExists(db, c.table, live)) << live;
        }
    }
    // Only SECUCDS refuses a row without a token.
    EXPECT_THROW(db.exec("INSERT INTO SYSADM.SECUCDS (SYMBC) VALUES ('USDINR')"), DbError);
    db.exec("INSERT INTO SYSADM.SECUBSX (ASSETCODE) VALUES ('USDINR')");
    EXPECT_THROW(CreateTokenTableStatement("SECUNSE"), DbError);
    EXPECT_THROW(CreateTokenTableStatement("secucds"), DbError);
}

TEST(LiveRateTables, PackageTextsAreCrLfLinesThatTheUpgradeCanRunAgain) {
    const QString declaration = RmsPackageDeclaration();
    const QString body = RmsPackageBody();
    EXPECT_EQ(declaration.split("\r\n").size(), 4);
    EXPECT_EQ(body.split("\r\n").size(), 24);
    for (const QString& text : {declaration, body}) {
        EXPECT_EQ(text.count('\n'), text.count("\r\n"));
        EXPECT_FALSE(text.endsWith('\n'));
    }
    const QStringList lines = body.split("\r\n");
    EXPECT_EQ(lines[18], lines[13]);  // SECUBSX counts from 1980 as SECUCDS does
    EXPECT_TRUE(lines[8].contains("TO_DATE('19700101','YYYYMMDD')"));

    EmptyDataSource source;
    Database& db = source.db;
    for (int run = 0; run < 2; ++run) {
        if (PackageExists(db, "RMSPKG")) db.exec("DROP PACKAGE SYSADM.RMSPKG");
        ASSERT_FALSE(PackageExists(db, "RMSPKG"));
        db.exec(declaration);
        db.exec(body);
        EXPECT_TRUE(PackageExists(db, "RMSPKG"));
    }
}

TEST_F(LiveRateTest, EachExchangeCodeWritesItsTableFromItsEpoch) {
    struct Case {
        QString exch;
        QString table;
        double ltTime;
        QString trnDate;
    };
    const Case cases[] = {
        {"C", "SECUCDS", 86400, "1980-01-02"},
        {"H", "SECUMCURR", 86400, "1970-01-02"},
        {"Y", "SECUBSX", 86400, "1980-01-02"},
        {"C", "SECUCDS", 0, "1980-01-01"},
        {"H", "SECUMCURR", 1262304000 + 3661, "2010-01-01 01:01:01"},
        {"Y", "SECUBSX", 946771200 + 45296, "2010-01-01 12:34:56"},
        {"H ", "SECUMCURR", 59, "1970-01-01 00:00:59"},  // a CHAR argument: trailing blanks
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.exch + ' ' + c.table).toStdString());
        for (const QString& t : kSegmentTables)
            db.exec(QString("UPDATE SYSADM.%1 SET RATE=NULL,HIGH=NULL,LOW=NULL,AVGRATE=NULL,"
                            "TRDQTY=NULL,CLOSERATE=NULL,LTIME=NULL,TRNDATE=NULL")
                        .arg(t));
        UPD_LRATE(db, 101, 82.5, c.exch, 83.25, 81.75, 82.125, 3000, 82, c.ltTime);
        const QString expected =
            QString("82.5|83.25|81.75|82.125|3000|82|%1|%2").arg(qint64(c.ltTime)).arg(c.trnDate);
        EXPECT_EQ(live(c.table, 101), QStringList({expected, expected}));
        EXPECT_EQ(live(c.table, 202), QStringList("null|null|null|null|null|null|null|null"));
        EXPECT_EQ(ratedRows(), 2);  // nothing in the other tables
    }
}

TEST_F(LiveRateTest, OtherExchangeCodesAndUnknownTokensChangeNothing) {
    for (const char* exch : {"N", "h", "c", "", "HC", " H", "B"}) {
        SCOPED_TRACE(exch);
        LiveRateWrite written;
        EXPECT_NO_THROW(written = UPD_LRATE(db, 101, 82.5, exch, 83, 82, 82.5, 1000, 82, 86400));
        EXPECT_EQ(written.table, "");
    }
    // The caller learns that no row took the rate.
    for (const double token : {999.0, 101.5}) {
        const LiveRateWrite written =
            UPD_LRATE(db, token, 82.5, "C", 83, 82, 82.5, 1000, 82, 86400);
        EXPECT_EQ(written.table, "SECUCDS");
        EXPECT_EQ(written.rows, 0);
    }
    EXPECT_EQ(ratedRows(), 0);
    EXPECT_EQ(UPD_LRATE(db, 101, 82.5, "C", 83, 82, 82.5, 1000, 82, 86400).rows, 2);
}

TEST_F(LiveRateTest, FiguresAreKeptAtTheirColumnsScaleAndRefusedBeyondTheirPrecision) {
    // SECUMCURR keeps rates at 4 decimals, SECUCDS at 7; quantities and times are whole.
    UPD_LRATE(db, 101, 82.123456, "H", 82.00005, 0, 0, 10.5, 0, 1.5);
    EXPECT_EQ(live("SECUMCURR", 101).value(0), "82.1235|82.0001|0|0|11|0|2|1970-01-01 00:00:02");
    UPD_LRATE(db, 202, 82.123456789, "C", 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(live("SECUCDS", 202).value(0).section('|', 0, 0), "82.1234568");

    // NUMBER(11,4) holds at most 7 whole digits: the call fails and leaves the row as it was.
    EXPECT_THROW(UPD_LRATE(db, 101, 10000000, "H", 0, 0, 0, 0, 0, 0), DbError);
    EXPECT_THROW(UPD_LRATE(db, 101, 1, "H", 0, 0, 0, 0, 0, 1e15), DbError);
    // A time past the year 9999 is no date.
    EXPECT_THROW(UPD_LRATE(db, 101, 1, "C", 0, 0, 0, 0, 0, 300000000000.0), DbError);
    EXPECT_EQ(live("SECUMCURR", 101).value(0).section('|', 0, 0), "82.1235");
}

TEST_F(LiveRateTest, WithoutThePackageTheCallFailsAndWritesNothing) {
    db.exec("DROP PACKAGE SYSADM.RMSPKG");
    EXPECT_THROW(UPD_LRATE(db, 101, 82.5, "C", 83, 82, 82.5, 1000, 82, 86400), DbError);
    EXPECT_THROW(UPD_LRATE(db, 101, 82.5, "N", 83, 82, 82.5, 1000, 82, 86400), DbError);
    EXPECT_EQ(ratedRows(), 0);
    db.exec(RmsPackageDeclaration());
    db.exec(RmsPackageBody());
    UPD_LRATE(db, 101, 82.5, "C", 83, 82, 82.5, 1000, 82, 86400);
    EXPECT_EQ(ratedRows(), 2);
}

TEST_F(LiveRateTest, CommitsByItselfWhateverTheCallersTransactionDoes) {
    db.exec("CREATE TABLE SYSTEM.SCRATCH (N NUMBER)");
    {
        Transaction tx(db);
        db.exec("INSERT INTO SYSTEM.SCRATCH VALUES (1)");
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM SYSADM.SECUCDS").toInt(), 3);
        // Written once the transaction has ended: no count yet.
        EXPECT_EQ(UPD_LRATE(db, 202, 82.5, "C", 83, 82, 82.5, 1000, 82, 86400).rows, std::nullopt);
        EXPECT_TRUE(db.inTransaction());
    }  // rolled back
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM SYSTEM.SCRATCH").toInt(), 0);
    EXPECT_EQ(db.scalar("SELECT RATE FROM SYSADM.SECUCDS WHERE TOKEN = 202").toDouble(), 82.5);
}

TEST_F(LiveRateTest, AnotherProcessWritesWhileTheProgramReads) {
    Rows reading = db.query("SELECT TOKEN, RATE FROM SYSADM.SECUCDS ORDER BY TOKEN DESC");
    ASSERT_TRUE(reading.next());
    EXPECT_EQ(reading.value(0).toInt(), 202);

    Database feed(source.folder());
    UPD_LRATE(feed, 202, 82.5, "C", 83, 82, 82.5, 1000, 82, 86400);
    UPD_LRATE(feed, 101, 81.5, "C", 83, 82, 82.5, 1000, 82, 86400);

    // The open read keeps its snapshot to its end; the next read sees the feed's rates.
    ASSERT_TRUE(reading.next());
    EXPECT_TRUE(reading.value(1).isNull());
    reading.finish();
    EXPECT_EQ(db.scalar("SELECT RATE FROM SYSADM.SECUCDS WHERE TOKEN = 202").toDouble(), 82.5);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM SYSADM.SECUCDS WHERE RATE = 81.5").toInt(), 2);
}

}  // namespace
}  // namespace tv
