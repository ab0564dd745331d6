#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "database.h"
#include "drive_run.h"
#include "login.h"
#include "password.h"
#include "temp_install.h"

namespace tv {
namespace {

int runInit(const QString& config, const QStringList& args, QString* err = nullptr,
            const QByteArray& input = {}) {
    const testing::ProgramRun r =
        testing::RunProgram(INIT_PROGRAM, QStringList{"--config", config} + args, input);
    if (err) *err = r.err;
    return r.exitCode;
}

TEST(TeravolkInit, CreatesOnceAndRefusesAnExistingDatabase) {
    testing::TempInstall install(false);
    const QStringList args{"--company", "DEMO", "--user", "DEMO", "--password", "DEMO"};
    ASSERT_EQ(runInit(install.configFile(), args), 0);
    EXPECT_EQ(install.db().scalar("SELECT COMPANY FROM SYSADM.PARA WHERE EXCHANGE = 'NSE'"),
              "DEMO");
    install.db().exec("INSERT INTO SYSADM.HOLIDAY (HDATE) VALUES ('2024-01-26')");

    QString err;
    EXPECT_EQ(
        runInit(install.configFile(), {"--company", "X", "--user", "U", "--password", "P"}, &err),
        1);
    EXPECT_TRUE(err.contains("exists already")) << err.toStdString();
    EXPECT_EQ(install.db().scalar("SELECT COUNT(*) FROM SYSADM.HOLIDAY").toInt(), 1);
    EXPECT_EQ(runInit(install.configFile(), {"--company", "X"}, &err), 1);
}

QStringList operators(testing::TempInstall& install) {
    return testing::QueryRows(install.db(),
                              "SELECT USERID, PASSWRD FROM SYSADM.USERFILE ORDER BY USERID");
}

// Operators from the installation onward: each change of the tool, then who logs in.
// The firm's name is read as an import reads a key of PARA.COMPANY: within its width, without
// a control character or one that reorders the window's caption; a refusal names the option and
// makes nothing.
TEST(TeravolkInit, TheCompanyNameIsReadAsItsColumnKeepsIt) {
    testing::TempInstall install(false);
    const struct {
        QString company;
        const char* error;
    } refused[] = {
        {QString(101, 'A'), "is longer than the 100 characters of PARA.COMPANY"},
        {QString(100000, 'A'), "is longer than the 100 characters of PARA.COMPANY"},
        {"ACME\u202eXF", "holds a control character"},
        {"ACME\u2067FX", "holds a control character"},
        {"ACME", "holds a control character"},
        {"AC	ME", "holds a control character"},
        {"AC\u2028ME", "holds a control character"},
        {"AC\u2029ME", "holds a control character"},
    };
    for (const auto& c : refused) {
        QString err;
        EXPECT_EQ(runInit(install.configFile(),
                          {"--company", c.company, "--user", "U", "--password", "P"}, &err),
                  1);
        EXPECT_TRUE(err.startsWith("teravolk-init: --company: \"") && err.contains(c.error))
            << err.left(300).toStdString();
        EXPECT_FALSE(Database::exists(install.dataFolder()));
    }
    ASSERT_EQ(runInit(install.configFile(), {"--company", "  " + QString(100, 'A') + " ", "--user",
                                             "U", "--password", "P"}),
              0);
    EXPECT_EQ(install.db().scalar("SELECT COMPANY FROM SYSADM.PARA WHERE EXCHANGE = 'MCX'"),
              QString(100, 'A'));
}

TEST(TeravolkInit, KeepsTheOperatorsThatLogIn) {
    testing::TempInstall install(false);
    ASSERT_EQ(runInit(install.configFile(),
                      {"--company", "DEMO", "--user", "first", "--password", "One"}),
              0);
    struct Step {
        QStringList args;
        int exitCode;
        const char* error;  // a part of the message of a refused change
    } steps[] = {
        {{"--add-user", "alice", "--password", "Wonder"}, 0, ""},
        {{"--add-user", " ALICE ", "--password", "Other"}, 1, "ALICE exists already"},
        {{"--add-user", "bob"}, 1, "--password is required"},
        {{"--add-user", "bob", "--password", ""}, 1, "password is required"},
        {{"--add-user", "ELEVENCHARS", "--password", "x"},
         1,
         "--add-user: The user id ELEVENCHARS is longer than the 10"},
        {{"--add-user", "bob", "--password", "twenty-one-characters"},
         1,
         "--password: The password is longer than the 20"},
        {{"--set-password", "ELEVENCHARS", "--password", "x"}, 1, "--set-password: The user id"},
        {{"--remove-user", "ELEVENCHARS"}, 1, "--remove-user: The user id"},
        {{"--add-user", "bob", "--password", "Builder"}, 0, ""},
        {{"--set-password", "bob", "--password", "Rekeyed"}, 0, ""},
        {{"--set-password", "carl", "--password", "x"}, 1, "no operator CARL"},
        {{"--remove-user", "alice"}, 0, ""},
        {{"--remove-user", "alice"}, 1, "no operator ALICE"},
        {{"--remove-user", "bob", "--password", "x"}, 1, "takes no password"},
        {{"--remove-user", "bob", "--add-user", "carl", "--password", "x"}, 1, "go alone"},
    };
    for (const Step& s : steps) {
        const QStringList before = operators(install);
        QString err;
        EXPECT_EQ(runInit(install.configFile(), s.args, &err), s.exitCode)
            << s.args.join(' ').toStdString() << ": " << err.toStdString();
        if (s.exitCode != 0) {
            EXPECT_TRUE(err.contains(s.error)) << err.toStdString();
            EXPECT_EQ(operators(install), before) << s.args.join(' ').toStdString();
        }
    }

    struct Login {
        const char* user;
        const char* password;
        bool ok;
    } logins[] = {
        {"FIRST", "ONE", true},      // the installed operator
        {"FIRST", "TWO", false},     // a wrong password
        {"ALICE", "WONDER", false},  // removed
        {"BOB", "BUILDER", false},   // the old password of a re-keyed operator
        {"BOB", "REKEYED", true},    // its new one
        {"CARL", "X", false},        // never added
    };
    for (const Login& l : logins)
        EXPECT_EQ(CheckLogin(install.db(), l.user, l.password), l.ok)
            << l.user << " " << l.password;

    // The last operator stays.
    EXPECT_EQ(runInit(install.configFile(), {"--remove-user", "first"}), 0);
    QString err;
    EXPECT_EQ(runInit(install.configFile(), {"--remove-user", "bob"}, &err), 1);
    EXPECT_TRUE(err.contains("BOB is the last operator")) << err.toStdString();
    EXPECT_TRUE(CheckLogin(install.db(), "BOB", "REKEYED"));

    // The default login logs in once its operator is added and the settings hold its password,
    // and opens the restricted mode.
    const QStringList defaultLogin = {"open:Main", "click:Command3", "caption", "state:m_master"};
    EXPECT_EQ(testing::RunDrive(DRIVE_PROGRAM, install.configFile(), defaultLogin).lines.first(),
              "MESSAGE\tValidate\tInvalid User Id or Password!");
    EXPECT_EQ(runInit(install.configFile(), {"--add-user", "ORBELL", "--password", "Sesame"}), 0);
    install.settings().setValue("secrets/default_login_password", "sesame");
    EXPECT_EQ(testing::RunDrive(DRIVE_PROGRAM, install.configFile(), defaultLogin).lines,
              (QStringList{"CAPTION\tTERAVOLK ( DEMO )( Version 1)", "STATE\tm_master\t1\t0"}));
}

// An id of any character but ASCII letters, digits, '_', '-' and '.' is refused, naming the
// character and its place, so that no spelling reaches another operator through upper-casing; a
// row of such an id, made outside the system, is no operator's and no way in.
TEST(TeravolkInit, IdsOfOtherSpellingsAreRefusedAndReachNoOperator) {
    testing::TempInstall install(false);
    ASSERT_EQ(runInit(install.configFile(),
                      {"--company", "DEMO", "--user", "ADMIN", "--password", "One"}),
              0);
    const QString dotless = QString("adm\u0131n");
    install.db().exec("INSERT INTO SYSADM.USERFILE (USERID, PASSWRD) VALUES (?, ?)",
                      {dotless, HashPassword("Outside")});
    install.db().exec("INSERT INTO SYSADM.USERFILE (USERID, PASSWRD) VALUES (?, ?)",
                      {QString("J\u00dcRGEN"), HashPassword("Old")});
    struct Step {
        QStringList args;
        int exitCode;
        QString error;
    } steps[] = {
        {{"--add-user", "ADM\u0130N", "--password", "x"}, 1, "U+0130 at position 4"},
        {{"--add-user", "\uFF21\uFF24\uFF2D\uFF29\uFF2E", "--password", "x"},
         1,
         "U+FF21 at position 1"},
        {{"--add-user", "ADMIN\u3000", "--password", "x"}, 1, "U+3000 at position 6"},
        {{"--set-password", dotless, "--password", "x"}, 1, "U+0131 at position 4"},
        {{"--remove-user", dotless}, 1, "U+0131 at position 4"},
        {{"--remove-user", "J\u00dcRGEN"}, 1, "U+00DC at position 2"},
        {{"--add-user", "a.b-c_9", "--password", "Nine"}, 0, ""},
        {{"--set-password", "admin", "--password", "Two"}, 0, ""},
        {{"--remove-user", "a.b-c_9"}, 0, ""},
        // The rows of other spellings are no way in: ADMIN is the last operator.
        {{"--remove-user", "ADMIN"}, 1, "ADMIN is the last operator"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.args.join(' ').toStdString());
        const QStringList before = operators(install);
        QString err;
        EXPECT_EQ(runInit(install.configFile(), s.args, &err), s.exitCode) << err.toStdString();
        if (s.exitCode != 0) {
            EXPECT_TRUE(err.startsWith("teravolk-init: ") && err.contains(s.error))
                << err.toStdString();
            EXPECT_EQ(operators(install), before);
        }
    }
    const struct {
        QString user;
        const char* password;
        bool ok;
    } logins[] = {
        {"ADMIN", "TWO", true},           {"ADMIN", "ONE", false},
        {"ADMIN", "OUTSIDE", false},  // the dotless row kept its password and is not ADMIN's
        {"ADM\u0131N", "OUTSIDE", false}, {"J\u00dcRGEN", "OLD", false},
    };
    for (const auto& l : logins)
        EXPECT_EQ(CheckLogin(install.db(), l.user, l.password), l.ok)
            << l.user.toStdString() << " " << l.password;
    EXPECT_TRUE(PasswordMatches(
        install.db()
            .scalar("SELECT PASSWRD FROM SYSADM.USERFILE WHERE USERID = ?", {dotless})
            .toString(),
        "OUTSIDE"));
}

// "--password -" reads the password from standard input, so that it shows neither in the process
// list nor in the shell's history.
TEST(TeravolkInit, ReadsThePasswordFromStandardInput) {
    testing::TempInstall install(false);
    ASSERT_EQ(
        runInit(install.configFile(), {"--company", "DEMO", "--user", "first", "--password", "-"},
                nullptr, "Piped One\n"),
        0);
    struct Step {
        QStringList args;
        QByteArray input;
        int exitCode;
        const char* error;
    } steps[] = {
        {{"--add-user", "alice", "--password", "-"}, "Wonder\r\n", 0, ""},  // no line end kept
        {{"--add-user", "bob", "--password", "-"}, "Builder", 0, ""},  // none needed at the end
        {{"--set-password", "bob", "--password", "-"}, "Rekeyed\nnext line\n", 0, ""},
        {{"--add-user", "carl", "--password", "-"}, "", 1, "password is required"},
        {{"--add-user", "carl", "--password", "-"}, "\n", 1, "password is required"},
        {{"--add-user", "carl", "--password", "-"}, QByteArray(5000, 'x'), 1, "too long"},
        // Passwords the login box cannot take: a lone CR ends no line, and "ß" types as "SS".
        {{"--add-user", "carl", "--password", "-"}, "Wonder\r", 1, "control character"},
        {{"--set-password", "bob", "--password", "-"}, "One\rTwo\r", 1, "control character"},
        {{"--add-user", "carl", "--password", "-"},
         QString(12, u'\u00df').toUtf8(),
         1,
         "once in capitals"},
        {{"--add-user", "dora", "--password", "-"}, QString(10, u'\u00df').toUtf8() + "\n", 0, ""},
        // Read as bytes: a NUL does not cut the password short, and bytes that are no UTF-8 are
        // not stored as characters no key types.
        {{"--set-password", "bob", "--password", "-"}, QByteArray("abc\0def\n", 8), 1, "NUL byte"},
        {{"--add-user", "carl", "--password", "-"},
         "ab\xff\xfe"
         "cd\n",
         1,
         "not valid UTF-8"},
        {{"--add-user", "carl", "--password", "-"}, "Wonder\u202Eful\n", 1, "U+202E"},
        // Ids no one can type into the login box.
        {{"--add-user", "A\tB", "--password", "-"}, "x\n", 1, "user id holds U+0009 at position 2"},
        {{"--add-user",
          "A\x01"
          "B",
          "--password", "-"},
         "x\n",
         1,
         "user id holds U+0001 at position 2"},
        {{"--add-user",
          "A\u202E"
          "B",
          "--password", "-"},
         "x\n",
         1,
         "user id holds U+202E at position 2"},
    };
    for (const Step& s : steps) {
        const QStringList before = operators(install);
        QString err;
        EXPECT_EQ(runInit(install.configFile(), s.args, &err, s.input), s.exitCode)
            << s.args.join(' ').toStdString() << ": " << err.toStdString();
        if (s.exitCode != 0) {
            EXPECT_TRUE(err.contains(s.error)) << err.toStdString();
            EXPECT_EQ(operators(install), before) << s.input.left(20).toStdString();
        }
    }
    struct Login {
        const char* user;
        const char* password;
        bool ok;
    } logins[] = {
        {"FIRST", "PIPED ONE", true}, {"ALICE", "WONDER", true},
        {"BOB", "REKEYED", true},     {"BOB", "BUILDER", false},
        {"CARL", "X", false},         {"DORA", "SSSSSSSSSSSSSSSSSSSS", true},
    };
    for (const Login& l : logins)
        EXPECT_EQ(CheckLogin(install.db(), l.user, l.password), l.ok)
            << l.user << " " << l.password;
}

TEST(TeravolkInit, OperatorModesNeedAnInstallationAndAreListed) {
    testing::TempInstall install(false);
    QString err;
    const QString missing = install.root() + "/none.ini";
    EXPECT_EQ(runInit(missing, {"--add-user", "bob", "--password", "x"}, &err), 1);
    EXPECT_TRUE(err.contains("do not exist")) << err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(missing));
    // Settings without a database.
    EXPECT_EQ(runInit(install.configFile(), {"--add-user", "bob", "--password", "x"}, &err), 1);
    EXPECT_TRUE(err.contains("No database")) << err.toStdString();

    QProcess help;
    help.start(INIT_PROGRAM, {"--help"});
    help.waitForFinished(60000);
    const QString text = QString::fromUtf8(help.readAllStandardOutput());
    for (const char* mode :
         {"--company", "--demo-day", "--add-user", "--set-password", "--remove-user"})
        EXPECT_TRUE(text.contains(mode)) << mode;
    // A password is offered only from standard input, and the help says why; none is shown as
    // the option's own value.
    for (const char* mode : {"--company NAME --user ID --password - [--demo]\n",
                             "--add-user ID --password -\n", "--set-password ID --password -\n"})
        EXPECT_TRUE(text.contains(mode)) << mode;
    EXPECT_TRUE(text.contains("process list")) << text.toStdString();
    EXPECT_FALSE(text.contains("PASSWORD")) << text.toStdString();
}

// Every program of the installation leaves no core file: each is caught while it waits (the init
// for the password on its input, the driver in a wait step, the live-rate tool for a write the
// test holds, the workbook reader opening a FIFO no one writes) and its limit read from /proc.
TEST(TeravolkInit, EveryProgramLeavesNoCoreFile) {
    testing::TempInstall install;
    const QString fifo = QDir(install.root()).filePath("book.xls");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    Transaction held(install.db());
    install.db().exec("INSERT INTO SYSADM.SECUCDS (TOKEN, RATE) VALUES (4242, 80)");
    const struct {
        const char* program;
        QStringList args;
    } cases[] = {
        {INIT_PROGRAM, {"--config", install.configFile(), "--add-user", "BOB", "--password", "-"}},
        {DRIVE_PROGRAM, {"--config", install.configFile(), "wait:60000"}},
        {LRATE_PROGRAM,
         {"--config", install.configFile(), "4242", "82.5", "C", "83", "82", "82.25", "1000", "82",
          "86400"}},
        {TEST_XLS_READER, {fifo}},
    };
    for (const auto& c : cases) {
        QProcess p;
        // Core files allowed as far as the machine lets, so that the program itself must say no.
        p.setChildProcessModifier([] {
            rlimit core{};
            if (getrlimit(RLIMIT_CORE, &core) == 0) {
                core.rlim_cur = core.rlim_max;
                setrlimit(RLIMIT_CORE, &core);
            }
        });
        p.start(c.program, c.args);
        ASSERT_TRUE(p.waitForStarted(10000)) << c.program;
        const QString limits = QStringLiteral("/proc/%1/limits").arg(p.processId());
        QString coreLine;
        QDeadlineTimer deadline(30000);
        // Until the program's own start has run: its limit is then the one it keeps.
        while (!deadline.hasExpired()) {
            QFile f(limits);
            if (!f.open(QIODevice::ReadOnly)) break;
            for (const QString& line : QString::fromUtf8(f.readAll()).split('\n'))
                if (line.startsWith("Max core file size")) coreLine = line.simplified();
            if (coreLine == "Max core file size 0 0 bytes") break;
            p.waitForReadyRead(20);
        }
        EXPECT_EQ(coreLine, "Max core file size 0 0 bytes") << c.program;
        p.kill();
        p.waitForFinished(10000);
    }
}

}  // namespace
}  // namespace tv
