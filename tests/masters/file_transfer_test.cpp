#include "file_transfer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <functional>

#include "drive_run.h"
#include "failing_reads.h"
#include "interaction.h"
#include "layout_walk.h"
#include "temp_install.h"

namespace tv {
namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QStringList rows(Database& db, const QString& sql) {
    Rows q = db.query(sql);
    QStringList out;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i) cells << q.value(i).toString();
        out << cells.join('|');
    }
    return out;
}

TEST(CsvFields, QuotedOnlyWhenTheValueHoldsACommaOrAQuote) {
    const struct {
        const char* value;
        const char* written;
    } cases[] = {
        {"USDINR", "USDINR"},   {"", ""},
        {"A,B", "\"A,B\""},     {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"O'Brien", "O'Brien"}, {"\"", "\"\"\"\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CsvField(c.value), QString(c.written)) << c.value;
        EXPECT_EQ(SplitCsvLine(CsvField(c.value)), QStringList{c.value}) << c.value;
    }
    EXPECT_EQ(SplitCsvLine("a,\"b,c\",,\"d\"\"e\""), (QStringList{"a", "b,c", "", "d\"e"}));
    EXPECT_EQ(SplitCsvLine("a,\"open"), std::nullopt);
    // A quote inside a bare field is just a character.
    EXPECT_EQ(SplitCsvLine("5\"x,y"), (QStringList{"5\"x", "y"}));
}

TEST(ExportFileName, TxtIsAddedUnlessTheNameEndsInLowerCaseTxt) {
    EXPECT_EQ(ExportFileName("/tmp/bf0104"), "/tmp/bf0104.txt");
    EXPECT_EQ(ExportFileName("/tmp/bf0104.txt"), "/tmp/bf0104.txt");
    EXPECT_EQ(ExportFileName("/tmp/BF0104.TXT"), "/tmp/BF0104.TXT.txt");
}

class FileTransfer : public ::testing::Test {
  protected:
    FileTransfer() {
        Database& db = install.db();
        db.exec(
            "INSERT INTO SYSADM.FOTRNMAST (TRADE_DATE, TRADESTATUS, SYMBOL, EXPIRYDATE, "
            "SECURITYNAME, BUYSELLIND, TRN_QTY, TRADEPRICE, NETPRICE, CLIENTCODE) VALUES "
            "('2010-04-01', 'BF', 'USD,INR', '2010-04-28', 'FUTCURUSDINR28APR2010', 'B', 5, "
            "45.25, 0.5, 'C01'), "
            "('2010-04-01', 'BF', 'EURINR', NULL, 'FUTCUREURINR', 'S', -2, 60, NULL, 'C03'), "
            "('2010-04-01', 'TR', 'USDINR', '2010-04-28', 'X', 'B', 1, 1, 1, 'C09'), "
            "('2010-04-02', 'BF', 'GBPINR', '2010-04-28', 'G', 'B', 7, 70, 70, 'C02')");
        source = OpenExportSource(install.settings(), "TERAVOLK");
    }
    QString file(const QString& name) const { return QDir(install.root()).filePath(name); }
    QStringList bfRows(const char* date) {
        return rows(install.db(),
                    QStringLiteral("SELECT SYMBOL, EXPIRYDATE, SECURITYNAME, BUYSELLIND, TRN_QTY, "
                                   "TRADEPRICE, NETPRICE, CLIENTCODE, ORGCLIENTID, "
                                   "INSTRUMENT_TYPE, OPTIONTYPE FROM SYSADM.FOTRNMAST WHERE "
                                   "TRADESTATUS='BF' AND TRADE_DATE='%1' ORDER BY SYMBOL")
                        .arg(QLatin1String(date)));
    }

    testing::TempInstall install;
    std::unique_ptr<Database> source;
    ScriptedInteraction ui;
};

TEST_F(FileTransfer, PositionExportWritesCrLfLinesAndTheRoundTripKeepsACommaValue) {
    QList<int> counts;
    EXPECT_EQ(BfExport(source.get(), ui, "01-04-2010", file("bf0104"), [&](int n) { counts << n; }),
              2);
    EXPECT_EQ(ui.takeEvents(), QStringList{"MESSAGE\tMessage\tPosition Exported Successfully"});
    EXPECT_EQ(counts, (QList<int>{1, 2}));
    EXPECT_EQ(readAll(file("bf0104.txt")),
              "01-APR-2010,\"USD,INR\",28-APR-2010,FUTCURUSDINR28APR2010,B,5,45.25,.5,C01\r\n"
              "01-APR-2010,EURINR,,FUTCUREURINR,S,-2,60,,C03\r\n");

    // Imported under another date: the window's date counts, not field 1.
    EXPECT_EQ(BfImport(install.db(), ui, "05-04-2010", file("bf0104.txt")), 2);
    EXPECT_EQ(ui.takeEvents(),
              QStringList{"MESSAGE\tMessage\tPosition File Imported Successfully"});
    EXPECT_EQ(bfRows("2010-04-05"),
              (QStringList{"EURINR||FUTCUREURINR|S|-2|60||C03|C03|FUTCOM|FF",
                           "USD,INR|2010-04-28|FUTCURUSDINR28APR2010|B|5|45.25|0.5|C01|C01|"
                           "FUTCOM|FF"}));

    // Prices are stored with the four decimals their columns keep.
    writeFile(file("fine.txt"), "x,AUDINR,28-APR-2010,A,B,3,10.12346,2.99996,C05\r\n");
    EXPECT_EQ(BfImport(install.db(), ui, "06-04-2010", file("fine.txt")), 1);
    ui.takeEvents();
    EXPECT_EQ(bfRows("2010-04-06"),
              QStringList{"AUDINR|2010-04-28|A|B|3|10.1235|3|C05|C05|FUTCOM|FF"});
}

TEST_F(FileTransfer, ExportsRefuseMissingInputAndReportFailures) {
    const struct {
        Database* source;
        const char* date;
        const char* file;
        const char* event;
    } cases[] = {
        {source.get(), "", "x", "MESSAGE\tValidate\tDate is Missing!"},
        {source.get(), "01-04-2010", "", "MESSAGE\tValidate\tExport File is Missing!"},
        {nullptr, "01-04-2010", "x", "MESSAGE\tError\tNot connected: connect to a database first."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BfExport(c.source, ui, c.date, *c.file ? file(c.file) : QString()), -1);
        EXPECT_EQ(ui.takeEvents(), QStringList{c.event}) << c.event;
    }
    // A date without positions: an empty file, and still the success message.
    EXPECT_EQ(BfExport(source.get(), ui, "03-04-2010", file("none.txt")), 0);
    EXPECT_EQ(readAll(file("none.txt")), "");
    // The source is read-only.
    EXPECT_THROW(source->exec("DELETE FROM SYSADM.FOTRNMAST"), DbError);
}

// A read error of the disk part-way through the positions fails the export: the file written
// before stands as it was, and no success is told.
TEST_F(FileTransfer, AnExportCutShortByAReadErrorFailsAndKeepsTheEarlierFile) {
    {
        Transaction tx(install.db());
        for (int i = 0; i < 400; ++i)
            install.db().exec(
                "INSERT INTO SYSADM.FOTRNMAST (TRADE_DATE, TRADESTATUS, SYMBOL, SECURITYNAME, "
                "BUYSELLIND, TRN_QTY, TRADEPRICE, CLIENTCODE) VALUES ('2010-04-09', 'BF', "
                "'USDINR', ?, 'B', 1, 45, 'C01')",
                {QString(600, QLatin1Char('N'))});
        tx.commit();
    }
    writeFile(file("bf0409.txt"), "earlier export\r\n");
    testing::FailingReads failing("SYSADM.db");
    auto fresh = OpenExportSource(install.settings(), "TERAVOLK");
    testing::FailingReads::arm(20);
    EXPECT_EQ(BfExport(fresh.get(), ui, "09-04-2010", file("bf0409")), -1);
    EXPECT_TRUE(testing::FailingReads::failed());
    const QStringList events = ui.takeEvents();
    ASSERT_EQ(events.size(), 1);
    EXPECT_TRUE(events[0].startsWith("MESSAGE\tError\t")) << events[0].toStdString();
    EXPECT_TRUE(events[0].contains("Could not read the database: its file " + install.dataFolder() +
                                   "/SYSADM.db") &&
                events[0].contains("Input/output error, an error of the disk it is on"))
        << events[0].toStdString();
    EXPECT_EQ(readAll(file("bf0409.txt")), "earlier export\r\n");
}

// A link left at the export's name by someone else: the export replaces the link, and the file
// it pointed to keeps its text.
TEST_F(FileTransfer, ExportsReplaceALinkAtTheirNameAndNeverWriteThroughIt) {
    install.db().exec("INSERT INTO SYSADM.PARTYMST (PAR_CODE, PAR_NAME) VALUES ('C01', 'ONE')");
    const struct {
        const char* name;
        std::function<int()> run;
        int lines;
    } cases[] = {
        {"bf.txt", [&] { return BfExport(source.get(), ui, "01-04-2010", file("bf.txt")); }, 2},
        {"clients.txt", [&] { return ClntExport(source.get(), ui, file("clients.txt")); }, 1},
    };
    for (const auto& c : cases) {
        writeFile(file("victim"), "victim's text");
        ASSERT_TRUE(QFile::link(file("victim"), file(c.name)));
        EXPECT_EQ(c.run(), c.lines) << c.name;
        EXPECT_EQ(ui.takeEvents(), QStringList{"MESSAGE\tMessage\tPosition Exported Successfully"});
        EXPECT_EQ(readAll(file("victim")), "victim's text") << c.name;
        EXPECT_FALSE(QFileInfo(file(c.name)).isSymLink()) << c.name;
        EXPECT_EQ(readAll(file(c.name)).count("\r\n"), c.lines) << c.name;
    }
}

TEST_F(FileTransfer, PositionImportAsksBeforeOverwritingAndABadLineChangesNothing) {
    writeFile(file("in.txt"), "x,AUDINR,28-APR-2010,A,B,3,10,10,C05\r\n");
    const QStringList before = bfRows("2010-04-02");

    ui.queue("no");
    EXPECT_EQ(BfImport(install.db(), ui, "02-04-2010", file("in.txt")), -1);
    EXPECT_EQ(
        ui.takeEvents(),
        QStringList{"MESSAGE\tTERAVOLK\tBF Position already exist for this date!,Do You want to "
                    "Overwrite?"});
    EXPECT_EQ(bfRows("2010-04-02"), before);

    // The file's layout walked: each field's bad values refuse the file naming the line and the
    // field, and change nothing.
    testing::LayoutWalk walk;
    walk.layout = &BfFileLayout();
    walk.valid = QString("x,AUDINR,28-APR-2010,A,B,3,10,10,C05").split(',');
    walk.fileName = "bf.txt";
    walk.reset = [this] {
        install.db().exec(
            "DELETE FROM SYSADM.FOTRNMAST WHERE TRADESTATUS='BF' AND TRADE_DATE='2010-04-03'");
        ui.takeEvents();
    };
    walk.snapshot = [this] { return bfRows("2010-04-03").join('\n'); };
    walk.run = [this](const QString& path) {
        const int n = BfImport(install.db(), ui, "03-04-2010", path);
        return testing::WalkOutcome{n >= 0, ui.takeEvents().join('\n')};
    };
    testing::WalkLayout(walk);

    ui.queue("yes");
    EXPECT_EQ(BfImport(install.db(), ui, "02-04-2010", file("in.txt")), 1);
    EXPECT_EQ(bfRows("2010-04-02"), QStringList{"AUDINR|2010-04-28|A|B|3|10|10|C05|C05|FUTCOM|FF"});
    // Other dates are untouched.
    EXPECT_EQ(bfRows("2010-04-01").size(), 2);
}

// However the lines end, each is one position; empty lines are passed over and keep their number.
TEST_F(FileTransfer, PositionImportLinesEndAtCrLfLfOrCr) {
    const QByteArray a = "x,AUDINR,28-APR-2010,A,B,3,10,1,C05";
    const QByteArray b = "x,JPYINR,28-APR-2010,J,S,-2,20,2,C06";
    const struct {
        const char* name;
        QByteArray content;
    } cases[] = {
        {"CR alone", a + "\r" + b + "\r"},
        {"CR LF", a + "\r\n" + b + "\r\n"},
        {"LF", a + "\n" + b + "\n"},
        {"mixed, last line without an end", a + "\r" + b},
        {"empty lines", "\r" + a + "\r\r\n" + b + "\n\n"},
    };
    int day = 10;
    for (const auto& c : cases) {
        writeFile(file("in.txt"), c.content);
        ++day;
        EXPECT_EQ(BfImport(install.db(), ui, QString("%1-04-2010").arg(day), file("in.txt")), 2)
            << c.name;
        ui.takeEvents();
        EXPECT_EQ(bfRows(QString("2010-04-%1").arg(day).toLatin1().constData()),
                  (QStringList{"AUDINR|2010-04-28|A|B|3|10|1|C05|C05|FUTCOM|FF",
                               "JPYINR|2010-04-28|J|S|-2|20|2|C06|C06|FUTCOM|FF"}))
            << c.name;
    }
    writeFile(file("in.txt"), a + "\r\rx,JPYINR\r");
    EXPECT_EQ(BfImport(install.db(), ui, "20-04-2010", file("in.txt")), -1);
    EXPECT_EQ(ui.takeEvents(), QStringList{"MESSAGE\tError\t" + file("in.txt") +
                                           " line 3: 2 fields, where 9 are expected"});
}

TEST_F(FileTransfer, PositionImportAndDeleteRefuseMissingInput) {
    const struct {
        const char* date;
        const char* file;
        const char* event;
    } cases[] = {
        {"", "in.txt", "MESSAGE\tValidate\tDate is Missing!"},
        {"02-04-2010", "", "MESSAGE\tValidate\tFile Name is Missing!"},
        {"31-02-2010", "in.txt", "MESSAGE\tValidate\tInvalid Date"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BfImport(install.db(), ui, c.date, *c.file ? file(c.file) : QString()), -1);
        EXPECT_EQ(ui.takeEvents(), QStringList{c.event});
    }
    EXPECT_EQ(BfImport(install.db(), ui, "02-04-2010", file("absent.txt")), -1);
    EXPECT_EQ(ui.takeEvents(),
              QStringList{"MESSAGE\tError\tThe file " + file("absent.txt") + " is not found."});

    // Delete: only with a date and "Delete Only" ticked, and then without a question.
    EXPECT_FALSE(BfDelete(install.db(), ui, "01-04-2010", false));
    EXPECT_FALSE(BfDelete(install.db(), ui, "", true));
    EXPECT_TRUE(ui.takeEvents().isEmpty());
    EXPECT_TRUE(BfDelete(install.db(), ui, "01-04-2010", true));
    EXPECT_EQ(ui.takeEvents(), QStringList{"MESSAGE\tTERAVOLK\tBF Transaction Deleted"});
    EXPECT_TRUE(bfRows("2010-04-01").isEmpty());
    EXPECT_EQ(rows(install.db(), "SELECT COUNT(*) FROM SYSADM.FOTRNMAST"), QStringList{"2"});
}

TEST_F(FileTransfer, ClientFileDropsApostrophesAndCommasAndTheImportSkipsKnownClients) {
    Database& db = install.db();
    db.exec(
        "INSERT INTO SYSADM.PARTYMST (PAR_CODE, PAR_NAME, PAR_ADD1, PHNOS, GROUPCODE) VALUES "
        "('C01', 'O''Brien, Sons', '1, Main St', '022', 'Sundry Debtors/Creditors'), "
        "('C02', 'Say \"Hi\"', NULL, NULL, NULL)");
    EXPECT_EQ(ClntExport(source.get(), ui, file("clients")), 2);
    EXPECT_EQ(readAll(file("clients.txt")),
              "C01,OBrien Sons,1 Main St,,,,022,,,,Sundry Debtors/Creditors\r\n"
              "C02,\"Say \"\"Hi\"\"\",,,,,,,,,\r\n");
    ui.takeEvents();

    db.exec("DELETE FROM SYSADM.PARTYMST WHERE PAR_CODE='C02'");
    QFile f(file("clients.txt"));
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("C03,New 'One',,,,,,,,,\r\n");
    f.close();
    EXPECT_EQ(ClntImport(db, ui, file("clients.txt")), 2);
    EXPECT_EQ(ui.takeEvents(),
              (QStringList{"MESSAGE\tMessage\tPosition File Imported Successfully",
                           "MESSAGE\tMessage\t1 client(s) already in the client master were "
                           "skipped."}));
    EXPECT_EQ(rows(db, "SELECT PAR_CODE, PAR_NAME FROM SYSADM.PARTYMST ORDER BY PAR_CODE"),
              (QStringList{"C01|O'Brien, Sons", "C02|Say \"Hi\"", "C03|New 'One'"}));

    // A short line refuses the whole file.
    writeFile(file("short.txt"), "C04,Four,,,,,,,,,\r\nC05,Five\r\n");
    EXPECT_EQ(ClntImport(db, ui, file("short.txt")), -1);
    EXPECT_EQ(ui.takeEvents(), QStringList{"MESSAGE\tError\t" + file("short.txt") +
                                           " line 2: 2 fields, where 11 are expected"});
    EXPECT_EQ(rows(db, "SELECT COUNT(*) FROM SYSADM.PARTYMST"), QStringList{"3"});
    EXPECT_EQ(ClntImport(db, ui, ""), -1);
    EXPECT_EQ(ui.takeEvents(), QStringList{"MESSAGE\tValidate\tFile Name is Missing!"});
}

// What holds no line to import, or is no file at all, is refused at once naming the file, and the
// tables are kept; a byte-order mark is no part of the first client code.
TEST_F(FileTransfer, ImportsRefuseEmptyFilesAndWhatIsNoFile) {
    Database& db = install.db();
    const QString fifo = file("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    writeFile(file("empty.txt"), "");
    writeFile(file("blank.txt"), "\r\n\r\n");
    const struct {
        QString path;
        QString says;
    } cases[] = {
        {file("empty.txt"), "File " + file("empty.txt") + " holds no %1; nothing was changed."},
        {file("blank.txt"), "File " + file("blank.txt") + " holds no %1; nothing was changed."},
        {fifo, "The file " + fifo + " is not found: it is a FIFO, not a file."},
        {"/dev/zero", "The file /dev/zero is not found: it is a device, not a file."},
        {install.root(),
         "The file " + install.root() + " is not found: it is a directory, not a file."},
    };
    const QStringList bfBefore = bfRows("2010-04-01");
    const QStringList clients = rows(db, "SELECT PAR_CODE FROM SYSADM.PARTYMST");
    for (const auto& c : cases) {
        EXPECT_EQ(BfImport(db, ui, "01-04-2010", c.path), -1);
        EXPECT_EQ(ui.takeEvents(), QStringList{"MESSAGE\tError\t" + c.says.arg("position")});
        EXPECT_EQ(ClntImport(db, ui, c.path), -1);
        EXPECT_EQ(ui.takeEvents(), QStringList{"MESSAGE\tError\t" + c.says.arg("client")});
    }
    EXPECT_EQ(bfRows("2010-04-01"), bfBefore);
    EXPECT_EQ(rows(db, "SELECT PAR_CODE FROM SYSADM.PARTYMST"), clients);

    writeFile(file("bom.txt"),
              "\xEF\xBB\xBF"
              "C001,One,,,,,,,,,\r\n");
    EXPECT_EQ(ClntImport(db, ui, file("bom.txt")), 1);
    EXPECT_TRUE(db.hasRow("SELECT 1 FROM SYSADM.PARTYMST WHERE PAR_CODE = 'C001'"));
}

// A client's code and name with blanks around them (a space, a TAB, a no-break space) are
// stored, and the code looked up, as the bare line's; empty lines after the last are none.
TEST_F(FileTransfer, ClientFieldsAreStoredWithoutTheBlanksAroundThem) {
    Database& db = install.db();
    for (const QString& blank :
         {QString(" "), QString("\t"), QString(QChar(0xA0)), QString(" \t ")}) {
        db.exec("DELETE FROM SYSADM.PARTYMST");
        const QString line = blank + "C7" + blank + "," + blank + "Seven Ltd" + blank + "," +
                             blank + "A1" + blank + ",,,,,,,," + blank + "GC" + blank;
        writeFile(file("padded.txt"), (line + "\r\n" + line + "\r\n\r\n").toUtf8());
        EXPECT_EQ(ClntImport(db, ui, file("padded.txt")), 1)
            << ui.takeEvents().join('\n').toStdString();
        ui.takeEvents();
        EXPECT_EQ(rows(db, "SELECT PAR_CODE, PAR_NAME, PAR_ADD1, GROUPCODE FROM SYSADM.PARTYMST"),
                  QStringList{"C7|Seven Ltd|A1|GC"});
    }
}

// Exit of the main window while the position import of a long file runs: the program ends at the
// import's next batch, and the import is rolled back.
TEST(FileTransferWindows, ExitDuringALongPositionImportEndsTheProgramAndKeepsTheTable) {
    testing::TempInstall install;
    install.db().exec(
        "INSERT INTO SYSADM.FOTRNMAST (TRADE_DATE, TRADESTATUS, SYMBOL) VALUES "
        "('2010-04-01', 'BF', 'KEPT')");
    const QString in = QDir(install.root()).filePath("long.txt");
    QByteArray lines;
    for (int i = 0; i < 100000; ++i)
        lines += "01-APR-2010,USDINR,28-APR-2010,U" + QByteArray::number(i) + ",B,1,1,1,C1\r\n";
    writeFile(in, lines);
    const testing::DriveRun r =
        testing::RunDrive(DRIVE_PROGRAM, install.configFile(),
                          {"open:Main", "key:Text1=tester", "key:Text2=secret", "click:Command2",
                           "open:bf_import", "set:Text1=01-04-2010", "set:Text2=" + in,
                           "answer:yes", "later:300=click:Main.m_exit", "click:Command1"});
    EXPECT_EQ(r.exitCode, 0);
    // The overwrite question may come before the exit lands; no success is told.
    EXPECT_EQ(r.lines.last(), "END\t&Exit") << r.lines.join('\n').toStdString();
    EXPECT_FALSE(r.lines.join('\n').contains("Imported Successfully"))
        << r.lines.join('\n').toStdString();
    EXPECT_EQ(rows(install.db(), "SELECT SYMBOL FROM SYSADM.FOTRNMAST"), QStringList{"KEPT"});
}

// The windows through the driver: connecting to a data source of the installation.
TEST(FileTransferWindows, ExportConnectsToANamedDataSourceOnly) {
    testing::TempInstall install;
    testing::TempInstall other(true, "OTHER BROKING");
    other.db().exec("INSERT INTO SYSADM.PARTYMST (PAR_CODE, PAR_NAME) VALUES ('Z9', 'ZED')");
    install.settings().setValue("datasources/BRANCHDB", other.dataFolder());
    const QString out = QDir(install.root()).filePath("c.txt");
    const testing::DriveRun r = testing::RunDrive(
        DRIVE_PROGRAM, install.configFile(),
        {"open:bf_export", "caption", "state:Command1", "set:Text4=NODB", "click:Command3",
         "state:Command1", "set:Text4=TERAVOLK", "click:Command3", "state:Command1",
         "set:Text1=", "click:Command1", "click:Command2", "open:clnt_export", "set:Text1=BRANCHDB",
         "click:Command3", "set:Text2=" + out, "click:Command1", "get:Text3"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.lines,
              (QStringList{"CAPTION\tBF Position Export", "STATE\tCommand1\t1\t0",
                           "MESSAGE\tError\tThe database NODB is not a data source of this "
                           "installation.",
                           "STATE\tCommand1\t1\t0",
                           "MESSAGE\tMessage\tSuccessfully Connected to TERAVOLK",
                           "STATE\tCommand1\t1\t1", "MESSAGE\tValidate\tDate is Missing!",
                           "MESSAGE\tMessage\tSuccessfully Connected to BRANCHDB",
                           "MESSAGE\tMessage\tPosition Exported Successfully", "VALUE\tText3\t1"}));
    EXPECT_EQ(readAll(out), "Z9,ZED,,,,,,,,,\r\n");
}

TEST(FileTransferWindows, ImportWindowsPickTheirFileAndDeleteOnlyIsUnticked) {
    testing::TempInstall install;
    install.db().exec(
        "INSERT INTO SYSADM.FOTRNMAST (TRADE_DATE, TRADESTATUS) VALUES "
        "('2010-04-01', 'BF')");
    const QString in = QDir(install.root()).filePath("p.txt");
    writeFile(in, "01-APR-2010,USDINR,28-APR-2010,U,B,1,1,1,C1\r\n");
    const testing::DriveRun r =
        testing::RunDrive(DRIVE_PROGRAM, install.configFile(),
                          {"open:bf_import", "answer:file=" + in, "click:Command3", "get:Text2",
                           "click:Command1", "set:Text1=01-04-2010", "answer:yes", "click:Command1",
                           "get:Text3", "click:Command4", "set:Check1=1", "click:Command4",
                           "get:Check1", "sql:SELECT COUNT(*) FROM SYSADM.FOTRNMAST"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(
        r.lines,
        (QStringList{"FILE\tOpen File To Import", "VALUE\tText2\t" + in,
                     "MESSAGE\tValidate\tDate is Missing!",
                     "MESSAGE\tTERAVOLK\tBF Position already exist for this date!,Do You "
                     "want to Overwrite?",
                     "MESSAGE\tMessage\tPosition File Imported Successfully", "VALUE\tText3\t1",
                     "MESSAGE\tTERAVOLK\tBF Transaction Deleted", "VALUE\tCheck1\t0", "ROW\t0"}));
}

// The client file's layout walked; a code is looked up and stored trimmed, so " C9 " is the
// client C9 that the master holds, never a second one.
TEST_F(FileTransfer, ClientFileLayoutIsWalkedAndCodesAreOneForm) {
    Database& db = install.db();
    testing::LayoutWalk walk;
    walk.layout = &ClientFileLayout();
    walk.valid = QString("C04,Four,A1,A2,A3,A4,022,G,B,L,GC").split(',');
    walk.fileName = "clients.txt";
    walk.reset = [&] {
        db.exec("DELETE FROM SYSADM.PARTYMST");
        ui.takeEvents();
    };
    walk.snapshot = [&] {
        return rows(db,
                    "SELECT PAR_CODE, PAR_NAME, PAR_ADD1, PAR_ADD2, PAR_ADD3, PAR_ADD4, PHNOS, "
                    "GROUPCLIENT, BRANCHIND, GROUPLEVEL1, GROUPCODE FROM SYSADM.PARTYMST ORDER BY "
                    "PAR_CODE")
            .join('\n');
    };
    walk.run = [&](const QString& path) {
        const int n = ClntImport(db, ui, path);
        return testing::WalkOutcome{n >= 0, ui.takeEvents().join('\n')};
    };
    testing::WalkLayout(walk);

    db.exec("DELETE FROM SYSADM.PARTYMST");
    db.exec("INSERT INTO SYSADM.PARTYMST (PAR_CODE, PAR_NAME) VALUES ('C9', 'Nine')");
    writeFile(file("c9.txt"), " C9 ,Other,,,,,,,,,\r\nC10 ,Ten,,,,,,,,,\r\n");
    EXPECT_EQ(ClntImport(db, ui, file("c9.txt")), 1);
    ui.takeEvents();
    EXPECT_EQ(rows(db, "SELECT PAR_CODE, PAR_NAME FROM SYSADM.PARTYMST ORDER BY PAR_CODE"),
              (QStringList{"C10|Ten", "C9|Nine"}));
    // A code longer than its column, and one of three blanks, are refused whole.
    for (const QString& code : {QString(300, 'C'), QString("   ")}) {
        writeFile(file("bad.txt"), (code + ",Bad,,,,,,,,,\r\n").toLatin1());
        EXPECT_EQ(ClntImport(db, ui, file("bad.txt")), -1);
        const QStringList told = ui.takeEvents();
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told[0].contains(file("bad.txt") + " line 1, field PAR_CODE:"))
            << told[0].toStdString();
    }
    EXPECT_EQ(rows(db, "SELECT COUNT(*) FROM SYSADM.PARTYMST"), QStringList{"2"});
}

}  // namespace
}  // namespace tv
