#include "settings.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include "file_rights.h"
#include "installation_lock.h"
#include "interaction.h"
#include "temp_install.h"

namespace tv {
namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                             QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                             QFileDevice::WriteOther | QFileDevice::ExeOther;

QFileDevice::Permissions rights(const QString& path) {
    // The owner's and everyone else's rights, without Qt's "current user" copies.
    return QFile::permissions(path) & (kOwnerOnly | QFileDevice::ExeOwner | kOthers);
}

TEST(InstallationSettings, TheSecretsAreTheOwnersAlone) {
    QTemporaryDir dir;
    const QString file = dir.filePath("conf/teravolk.ini");
    ::testing::internal::CaptureStderr();
    InstallationSettings settings(file);
    EXPECT_EQ(rights(file), kOwnerOnly);
    settings.setValue("secrets/drop_tables_code", "K3y");
    EXPECT_EQ(rights(file), kOwnerOnly);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    // Found readable by others: narrowed, on reading and on writing back, and said once.
    for (int round = 0; round < 2; ++round) {
        ::testing::internal::CaptureStderr();
        ASSERT_TRUE(QFile::setPermissions(
            file, kOwnerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        InstallationSettings again(file);
        EXPECT_EQ(rights(file), kOwnerOnly);
        ASSERT_TRUE(QFile::setPermissions(file, kOwnerOnly | QFileDevice::ReadOther));
        again.setValue("secrets/drop_tables_code", "K4y");
        EXPECT_EQ(rights(file), kOwnerOnly);
        EXPECT_EQ(QSettings(file, QSettings::IniFormat).value("secrets/drop_tables_code"), "K4y");
        const std::string told = ::testing::internal::GetCapturedStderr();
        if (round == 0)
            EXPECT_EQ(told, "teravolk: the settings file " + file.toStdString() +
                                " could be read by other users; it is now readable and writable by "
                                "its owner only.\n");
        else
            EXPECT_EQ(told, "");
    }
}

TEST(InstallationSettings, MadeUnderAnOpenUmaskItsFoldersAreTheOwnersAlone) {
    testing::PermissiveUmask umask;
    QTemporaryDir dir;
    ::testing::internal::CaptureStderr();
    InstallationSettings settings(dir.filePath("config/teravolk/teravolk.ini"));
    ::testing::internal::GetCapturedStderr();
    for (const char* folder : {"config", "config/teravolk"})
        EXPECT_EQ(testing::Rights(dir.filePath(folder)), "rwx------") << folder;
    EXPECT_EQ(testing::Rights(settings.file()), "rw-------");
}

// What a settings file must be before anything it names is opened or run; a refused one is
// named in the message and left as it stands.
TEST(InstallationSettings, RefusesWhatIsNotTheOperatorsOwnSettingsFile) {
    QTemporaryDir dir;
    const QString good = dir.filePath("good.ini");
    InstallationSettings made(good);
    const QString folder = dir.filePath("folder");
    ASSERT_TRUE(QDir().mkdir(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                         QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                         QFileDevice::ExeGroup));
    const QString dangling = dir.filePath("dangling.ini");
    ASSERT_TRUE(QFile::link(dir.filePath("planted.ini"), dangling));
    auto copyWithRights = [&](const char* name, QFileDevice::Permissions p) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(QFile::copy(good, path));
        EXPECT_TRUE(QFile::setPermissions(path, p));
        return path;
    };
    const QString groupWritable = copyWithRights("group.ini", kOwnerOnly | QFileDevice::WriteGroup);
    // Files that are not settings keep their rights: a note, a script, a system file.
    auto write = [&](const char* name, const QByteArray& text, QFileDevice::Permissions p) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        EXPECT_TRUE(QFile::setPermissions(path, p));
        return path;
    };
    const auto readable = kOwnerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const QString note = write("note.txt", "Buy milk.\nCall the bank\n", readable);
    const QString script = write("run.sh", "#!/bin/sh\nexec true\n",
                                 readable | QFileDevice::ExeOwner | QFileDevice::ExeOther);
    const QString passwd = write("passwd", "root:x:0:0:root:/root:/bin/bash\n", readable);
    const QString empty = write("empty.ini", "", readable);
    const QString foreignIni = write("other.conf", "[General]\nname=x\n", readable);
    // A link to a settings file: neither used nor its target narrowed.
    const QString target = copyWithRights("target.ini", readable);
    const QString link = dir.filePath("link.ini");
    ASSERT_TRUE(QFile::link(target, link));
    // A folder that others may change: they could put another file in the settings' place.
    const QString open = dir.filePath("open");
    ASSERT_TRUE(QDir().mkdir(open));
    ASSERT_TRUE(QFile::setPermissions(open, QFileDevice::Permissions(0x7777)));
    ASSERT_TRUE(QFile::copy(good, open + "/teravolk.ini"));
    const QString otherWritable = copyWithRights("other.ini", kOwnerOnly | QFileDevice::WriteOther);
    const QString foreign = copyWithRights("foreign.ini", kOwnerOnly);
    const bool canGiveAway = ::chown(QFile::encodeName(foreign).constData(), 65534, 65534) == 0;

    using M = InstallationSettings::Missing;
    const struct {
        QString path;
        M missing;
        const char* says;
    } cases[] = {
        {dir.filePath("typo.ini"), M::Refuse, "does not exist"},
        {dir.filePath("none/typo.ini"), M::Refuse, "does not exist"},
        {folder, M::Refuse, "is a folder"},
        {folder, M::Create, "is a folder"},
        {dangling, M::Create, "is a link"},
        {link, M::Refuse, "is a link"},
        {note, M::Refuse, "its line 1 is neither a [section] nor a key=value"},
        {script, M::Refuse, "its line 2 is neither"},
        {passwd, M::Refuse, "its line 1 is neither"},
        {empty, M::Refuse, "is empty"},
        {foreignIni, M::Refuse, "holds none of the program's settings"},
        {open + "/teravolk.ini", M::Refuse, "in a folder that other users can change"},
        {groupWritable, M::Refuse, "can be changed by other users"},
        {otherWritable, M::Create, "can be changed by other users"},
        {foreign, M::Refuse, "belongs to another user"},
    };
    for (const auto& c : cases) {
        if (c.path == foreign && !canGiveAway) continue;  // only root can give a file away
        const QFileDevice::Permissions rights = QFile::permissions(c.path);
        try {
            InstallationSettings refused(c.path, c.missing);
            ADD_FAILURE() << "used: " << c.path.toStdString();
        } catch (const SettingsError& e) {
            EXPECT_TRUE(e.message().contains(c.path)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(c.says)) << e.message().toStdString();
        }
        EXPECT_EQ(QFile::permissions(c.path), rights) << c.path.toStdString();
    }
    EXPECT_EQ(testing::Rights(target), "rw-r--r--");
    // A folder whose sticky bit keeps others from renaming the operator's files is fine.
    ASSERT_TRUE(QFile::setPermissions(open, QFileDevice::Permissions(0x7777)));
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 01777), 0);
    EXPECT_EQ(InstallationSettings::refusalOf(open + "/teravolk.ini"), "");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("typo.ini")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("none")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("planted.ini")));
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());

    // forRun: a named file must exist; without one the default file is made on first start.
    EXPECT_THROW(InstallationSettings::forRun(dir.filePath("typo.ini")), SettingsError);
    EXPECT_EQ(InstallationSettings::forRun(good).file(), good);
    // A file that turns writable by others after it was read is refused when it is checked again.
    EXPECT_EQ(made.refusal(), "");
    ASSERT_TRUE(QFile::setPermissions(good, kOwnerOnly | QFileDevice::WriteOther));
    EXPECT_TRUE(made.refusal().contains("can be changed by other users"));
}

// Every folder from `/` down is checked, not only the settings file's own: one another user may
// change anywhere above it refuses the file (and makes no file there on first start).
TEST(InstallationSettings, RefusedBehindAnyFolderAnotherUserMayChange) {
    QTemporaryDir dir;
    ::testing::internal::CaptureStderr();
    const InstallationSettings made(dir.filePath("mine/teravolk.ini"));
    ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(QDir().mkpath(dir.filePath("open/deep")));
    ASSERT_EQ(::chmod(QFile::encodeName(dir.filePath("open")).constData(), 0777), 0);
    ASSERT_TRUE(QFile::copy(made.file(), dir.filePath("open/deep/teravolk.ini")));
    ASSERT_TRUE(QDir().mkpath(dir.filePath("theirs/deep")));
    ASSERT_TRUE(QFile::copy(made.file(), dir.filePath("theirs/deep/teravolk.ini")));
    const bool canGiveAway =
        ::chown(QFile::encodeName(dir.filePath("theirs")).constData(), 12345, 12345) == 0;
    // A link of the operator's on the way leads to a folder that is walked in turn.
    ASSERT_TRUE(QFile::link(dir.filePath("open/deep"), dir.filePath("mine/toOpen")));
    using M = InstallationSettings::Missing;
    const struct {
        QString file;
        M missing;
        QString says;
    } cases[] = {
        {dir.filePath("open/deep/teravolk.ini"), M::Refuse,
         "the folder " + dir.filePath("open") + " can be written by other users"},
        {dir.filePath("open/deep/new/teravolk.ini"), M::Create,
         "the folder " + dir.filePath("open") + " can be written by other users"},
        {dir.filePath("mine/toOpen/teravolk.ini"), M::Refuse,
         "the folder " + dir.filePath("open") + " can be written by other users"},
        {dir.filePath("theirs/deep/teravolk.ini"), M::Refuse,
         "the folder " + dir.filePath("theirs") + " belongs to another user"},
    };
    for (const auto& c : cases) {
        if (c.file.contains("theirs") && !canGiveAway) continue;
        try {
            InstallationSettings refused(c.file, c.missing);
            ADD_FAILURE() << "used: " << c.file.toStdString();
        } catch (const SettingsError& e) {
            EXPECT_TRUE(e.message().contains(c.file) && e.message().contains(c.says))
                << e.message().toStdString();
        }
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("open/deep/new")));
    ASSERT_TRUE(QFile::link(dir.filePath("mine"), dir.filePath("toMine")));
    EXPECT_EQ(InstallationSettings::refusalOf(dir.filePath("toMine/teravolk.ini")), "");
}

// The settings are read once, at the start: whatever becomes of the file later changes no value
// of the run, and the lock step reads nothing from it. A change the run stores is written back
// (0600, a new file renamed over), keeping what else the file holds then; refused then, it says so.
TEST(InstallationSettings, ReadOnceAtTheStart) {
    testing::TempInstall install;
    const QString file = install.configFile();
    const InstallationSettings settings(file);
    const QString data = settings.dataSourceFolder();
    {
        QSettings other(file, QSettings::IniFormat);
        other.setValue("datasources/TERAVOLK", "/elsewhere");
        other.setValue("secrets/drop_tables_code", "OTHER");
    }
    EXPECT_EQ(settings.dataSourceFolder(), data);
    EXPECT_EQ(settings.value("secrets/drop_tables_code"), "");
    InstallationSettings& kept = install.settings();
    kept.setValue("secrets/default_login_password", "PW");
    EXPECT_EQ(kept.defaultLoginPassword(), "PW");
    EXPECT_EQ(kept.dataSourceFolder(), data);
    EXPECT_EQ(InstallationSettings(file).value("secrets/drop_tables_code"), "OTHER");
    EXPECT_EQ(testing::Rights(file), "rw-------");

    // Refused after the start: the run goes on with what it read, and the lock is taken.
    ASSERT_EQ(::chmod(QFile::encodeName(install.root()).constData(), 0777), 0);
    EXPECT_EQ(settings.dataSourceFolder(), data);
    ScriptedInteraction ui;
    ASSERT_EQ(::chmod(QFile::encodeName(install.root()).constData(), 0700), 0);
    ASSERT_TRUE(QFile::remove(file));
    const auto lock = LockForRun(settings, ui);
    EXPECT_TRUE(lock && lock->held()) << ui.messages().join('\n').toStdString();
    try {
        kept.setValue("secrets/default_login_password", "PW2");
        ADD_FAILURE() << "stored";
    } catch (const SettingsError& e) {
        EXPECT_TRUE(e.message().contains(file)) << e.message().toStdString();
    }
}

// Files written in the working folder (exports, control files, logs) go only where no one else
// may change it or a folder above it; nothing is made in another user's folder.
TEST(InstallationSettings, TheWorkingFolderIsRefusedInAFolderAnotherUserMayChange) {
    testing::TempInstall install(false);
    const QString theirs = install.root() + "/theirs";
    ASSERT_TRUE(QDir().mkdir(theirs));
    if (::chown(QFile::encodeName(theirs).constData(), 12345, 12345) != 0)
        GTEST_SKIP() << "only root can give a folder away";
    for (const QString& work : {theirs, theirs + "/work"}) {
        install.settings().setValue("paths/work", work);
        try {
            install.settings().workFile("report.txt");
            ADD_FAILURE() << "written in " << work.toStdString();
        } catch (const SettingsError& e) {
            EXPECT_TRUE(e.message().contains("working folder " + work) &&
                        e.message().contains("the folder " + theirs + " belongs to another user"))
                << e.message().toStdString();
        }
    }
    EXPECT_EQ(QDir(theirs).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    install.settings().setValue("paths/work", install.root() + "/work");
    EXPECT_EQ(install.settings().workFile("Comp_Margin.XLS"),
              install.root() + "/work/comp_margin.xlsx");
}

TEST(InstallationSettings, TheDataSourceFolderIsTheOwnersAlone) {
    testing::TempInstall install;
    EXPECT_EQ(rights(install.dataFolder()), kOwnerOnly | QFileDevice::ExeOwner);
}

// 1 to 3600 seconds; anything else gives 60, and the start names the setting refused.
TEST(InstallationSettings, QueryTimeLimit) {
    testing::TempInstall install(false);
    struct Case {
        const char* value;
        double seconds;
    } cases[] = {{nullptr, 60}, {"1", 1},      {"2.5", 2.5},  {"3600", 3600}, {"0.25", 60},
                 {"0", 60},     {"-3", 60},    {"3601", 60},  {"inf", 60},    {"nan", 60},
                 {"1e300", 60}, {"-inf", 60},  {"soon", 60},  {"", 60}};
    for (const Case& c : cases) {
        if (c.value) install.settings().setValue("query/time_limit_seconds", c.value);
        EXPECT_EQ(install.settings().queryTimeLimitSeconds(), c.seconds)
            << (c.value ? c.value : "");
        ::testing::internal::CaptureStderr();
        const InstallationSettings started(install.configFile());
        const std::string told = ::testing::internal::GetCapturedStderr();
        const bool refused = c.value && c.seconds == 60;
        EXPECT_EQ(started.notes().size(), refused ? 1 : 0) << (c.value ? c.value : "");
        if (refused) {
            EXPECT_TRUE(started.notes().value(0).contains(
                QString("[query] time_limit_seconds=%1 in %2").arg(c.value, install.configFile())))
                << started.notes().value(0).toStdString();
            EXPECT_NE(told.find("time_limit_seconds"), std::string::npos);
        }
    }
}

// The file is written as Qt's INI reader reads it, and read as that reader writes it: every
// value comes back as it went in, whichever side wrote it.
TEST(InstallationSettings, ValuesKeepTheirTextThroughQtsIniFormat) {
    testing::TempInstall install(false);
    InstallationSettings& settings = install.settings();
    const QString values[] = {
        "",          "plain",        "a, b,c",        "semi;colon", "k=v",         "\"quoted\"",
        "back\\slash", "  padded  ",   "two\nlines\ttab", "@at",        "@@twice",     "\x01\x7f",
        "café ₹ 円",  "# not a comment", "[not a section]", "trailing\\", "%41 stays"};
    int i = 0;
    for (const QString& v : values) settings.setValue(QString("secrets/v%1").arg(i++), v);
    settings.setValue("links/BO LINK", "/data/bo");
    settings.setValue("links/Lower", "/data/lower");
    QSettings qt(settings.file(), QSettings::IniFormat);
    EXPECT_EQ(qt.status(), QSettings::NoError);
    i = 0;
    for (const QString& v : values) {
        const QString key = QString("secrets/v%1").arg(i++);
        EXPECT_EQ(qt.value(key).toString(), v) << key.toStdString();
        EXPECT_EQ(settings.value(key), v) << key.toStdString();
    }
    EXPECT_EQ(qt.value("links/BO LINK").toString(), "/data/bo");
    EXPECT_EQ(settings.links(),
              (QMap<QString, QString>{{"BO LINK", "/data/bo"}, {"LOWER", "/data/lower"}}));

    // Written by Qt: read alike at the next start, a list as its items.
    i = 0;
    for (const QString& v : values) qt.setValue(QString("query/w%1").arg(i++), v);
    qt.setValue("programs/list", QStringList{"/bin/prog", " arg one", "two"});
    qt.sync();
    ASSERT_EQ(qt.status(), QSettings::NoError);
    const InstallationSettings next(settings.file());
    i = 0;
    for (const QString& v : values) {
        const QString key = QString("query/w%1").arg(i++);
        EXPECT_EQ(next.value(key), v) << key.toStdString();
    }
    EXPECT_EQ(next.values("programs/list"), (QStringList{"/bin/prog", " arg one", "two"}));
    // Removed, and a key changed in place keeps the others where they stand.
    settings.remove("secrets/v1");
    settings.setValue("secrets/v2", "changed");
    EXPECT_EQ(settings.value("secrets/v1"), "");
    EXPECT_EQ(settings.value("secrets/v2"), "changed");
    EXPECT_EQ(settings.value("secrets/v3"), "semi;colon");
    EXPECT_EQ(settings.values("secrets/missing"), QStringList());
}

// A file some editor wrote with a byte-order mark is read as Qt reads it, and keeps its mark when
// written back; of a key given twice the later one counts, also after a change elsewhere.
TEST(InstallationSettings, AByteOrderMarkAndRepeatedKeysAreReadAsQtReadsThem) {
    QTemporaryDir dir;
    const QString file = dir.filePath("teravolk.ini");
    const QByteArray text =
        "\xEF\xBB\xBF[datasources]\nTERAVOLK=/first\n[paths]\nwork=/w\n[datasources]\n"
        "TERAVOLK=/second\n[links]\nBO=/bo\n";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(text) == text.size());
    f.close();
    ASSERT_TRUE(QFile::setPermissions(file, kOwnerOnly));
    InstallationSettings settings(file, InstallationSettings::Missing::Refuse);
    QSettings qt(file, QSettings::IniFormat);
    for (const char* key : {"datasources/TERAVOLK", "paths/work", "links/BO"})
        EXPECT_EQ(settings.value(key), qt.value(key).toString()) << key;
    EXPECT_EQ(settings.value("datasources/TERAVOLK"), "/second");

    settings.setValue("links/BO", "/bo2");
    settings.setValue("secrets/drop_tables_code", "K3y");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray written = f.readAll();
    f.close();
    EXPECT_TRUE(written.startsWith("\xEF\xBB\xBF[datasources]\n")) << written.toStdString();
    const InstallationSettings next(file, InstallationSettings::Missing::Refuse);
    EXPECT_EQ(next.value("datasources/TERAVOLK"), "/second");
    EXPECT_EQ(next.value("links/BO"), "/bo2");
    EXPECT_EQ(next.value("secrets/drop_tables_code"), "K3y");
}

// A tool that needs no secret reads the settings without them, in whatever spelling the file
// gives their keys; every other value reads as it does with them, and a value it stores leaves
// the secrets in the file as they were.
TEST(InstallationSettings, ReadWithoutTheSecretsHoldsNoneAndKeepsThemInTheFile) {
    QTemporaryDir dir;
    const QString file = dir.filePath("teravolk.ini");
    const QByteArray text =
        "\xEF\xBB\xBF[datasources]\nTERAVOLK=/data\n"
        "[secrets]\ndefault_login_password=Open1\ndrop_tables_code=\"Dr;op2\"\n"
        "sms_gateway_password_50494e4e41434c45=Gw\\\nCont3\n"
        "[links]\nBO=/bo\n"
        "[Secrets]\nother=Upper4\n"
        "[General]\nsecrets\\loose=Loose5\nsecrets%2Fescaped=Esc6\n"
        "[secrets\\sub]\nkey=Sub7\n"
        "[query]\ntime_limit_seconds=30\n";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(text) == text.size());
    f.close();
    ASSERT_TRUE(QFile::setPermissions(file, kOwnerOnly));
    const QStringList secrets = {"secrets/default_login_password",
                                 "secrets/drop_tables_code",
                                 "secrets/sms_gateway_password_50494e4e41434c45",
                                 "Secrets/other",
                                 "secrets/loose",
                                 "secrets/escaped",
                                 "secrets/sub/key"};
    const InstallationSettings all(file, InstallationSettings::Missing::Refuse);
    for (const QString& key : secrets) EXPECT_NE(all.value(key), "") << key.toStdString();

    InstallationSettings without(file, InstallationSettings::Missing::Refuse,
                                 InstallationSettings::Secrets::Leave);
    for (const QString& key : secrets) EXPECT_EQ(without.value(key), "") << key.toStdString();
    EXPECT_EQ(without.defaultLoginPassword(), "");
    EXPECT_EQ(without.dataSourceFolder(), "/data");
    EXPECT_EQ(without.links(), (QMap<QString, QString>{{"BO", "/bo"}}));
    EXPECT_EQ(without.queryTimeLimitSeconds(), 30);

    without.setValue("links/BO", "/bo2");
    const InstallationSettings after(file, InstallationSettings::Missing::Refuse);
    for (const QString& key : secrets)
        EXPECT_EQ(after.value(key), all.value(key)) << key.toStdString();
    EXPECT_EQ(after.value("links/BO"), "/bo2");
}

// TERAVOLK= and work= may be given relative to the settings file, wherever the program starts.
TEST(InstallationSettings, RelativeFoldersAreReadAgainstTheSettingsFolder) {
    QTemporaryDir dir;
    ::testing::internal::CaptureStderr();
    InstallationSettings settings(dir.filePath("conf/teravolk.ini"));
    ::testing::internal::GetCapturedStderr();
    settings.setValue("datasources/TERAVOLK", "db/TERAVOLK");
    settings.setValue("paths/work", "../work");
    settings.setValue("datasources/BRANCH", "/abs/branch");
    EXPECT_EQ(settings.dataSourceFolder(), dir.filePath("conf/db/TERAVOLK"));
    EXPECT_EQ(settings.workFolder(), dir.filePath("work"));
    EXPECT_EQ(settings.dataSourceFolder("BRANCH"), "/abs/branch");
    // No folder for the data source: refused for a run, which would look in the current folder.
    settings.remove("datasources/TERAVOLK");
    try {
        InstallationSettings::forRun(settings.file());
        ADD_FAILURE() << "used";
    } catch (const SettingsError& e) {
        EXPECT_TRUE(e.message().contains("names no folder for the data source TERAVOLK"))
            << e.message().toStdString();
    }
}

// A link is a name of [links] and nothing else: a relative file is the settings folder's, as
// TERAVOLK= and work= are; a name a statement would read as a schema, or a name given twice
// (whose file would depend on the order of the lines), is refused at the start, naming it.
TEST(InstallationSettings, LinksAreWhatTheSettingsName) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("conf"));
    const QString file = dir.filePath("conf/teravolk.ini");
    const auto start = [&](const QByteArray& links) -> QString {
        QFile f(file);
        const QByteArray text = "[datasources]\nTERAVOLK=/data\n" + links;
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size())
            return "not written";
        f.close();
        QFile::setPermissions(file, kOwnerOnly);
        try {
            InstallationSettings::forRun(file);
            return {};
        } catch (const SettingsError& e) {
            return e.message();
        }
    };
    const struct {
        const char* links;
        QString refusal;  // what it contains; empty: started
    } cases[] = {
        {"[links]\nBO=backoffice.db\nPRO=/abs/pro.db\n", ""},
        {"[links]\nSYSTEM=/bo.db\n", "names a link SYSTEM in [links], but SYSTEM is the name of "
                                       "a schema of the database"},
        {"[links]\nBO=/bo.db\nsysadm=/bo.db\n", "names a link sysadm in [links]"},
        {"[links]\nTemp=/bo.db\n", "names a link Temp in [links]"},
        {"[links]\nMAIN=/bo.db\n", "names a link MAIN in [links]"},
        {"[links]\nBO=/a.db\nbo=/b.db\n",
         "gives the link BO more than once in [links] (BO= and bo=); nothing was opened"},
        {"[links]\nBO=/a.db\n[paths]\nwork=/w\n[links]\nBO=/b.db\n",
         "gives the link BO more than once in [links] (BO= and BO=)"},
    };
    for (const auto& c : cases) {
        const QString said = start(c.links);
        if (c.refusal.isEmpty())
            EXPECT_EQ(said, "") << c.links;
        else
            EXPECT_TRUE(said.contains(c.refusal) && said.contains(file))
                << c.links << ": " << said.toStdString();
    }
    start(cases[0].links);
    const InstallationSettings settings(file, InstallationSettings::Missing::Refuse);
    EXPECT_EQ(settings.links(), (QMap<QString, QString>{{"BO", dir.filePath("conf/backoffice.db")},
                                                        {"PRO", "/abs/pro.db"}}));
}

// Another process swaps the name while the program reads and writes the settings: renamed away,
// replaced by a file others may read and write (another user's, simulated by its rights), or by
// a link to one of the operator's files. The program never writes through the link, never puts
// the secret in a file it did not just make for its owner alone, and says so when it refuses.
TEST(InstallationSettings, ANameSwappedWhileItIsReadAndWrittenIsNeverWrittenThrough) {
    QTemporaryDir dir;
    ::testing::internal::CaptureStderr();
    InstallationSettings settings(dir.filePath("teravolk.ini"));
    ::testing::internal::GetCapturedStderr();
    const QByteArray file = QFile::encodeName(settings.file());
    const QByteArray away = QFile::encodeName(dir.filePath("away.ini"));
    const QByteArray decoy = QFile::encodeName(dir.filePath("decoy.ini"));
    const QByteArray decoyAway = QFile::encodeName(dir.filePath("decoy.away"));
    const QByteArray victim = QFile::encodeName(dir.filePath("bashrc"));
    const QByteArray victimText = "alias ll='ls -l'\n";
    {
        QFile f(dir.filePath("bashrc"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(victimText);
    }

    const pid_t swapper = ::fork();
    ASSERT_GE(swapper, 0);
    if (swapper == 0) {
        // Only system calls here: the child of a threaded process.
        for (;;) {
            ::rename(file.constData(), away.constData());
            sched_yield();
            const int fd = ::open(decoy.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            if (fd >= 0) {
                ::fchmod(fd, 0666);
                ::write(fd, "[paths]\nwork=/tmp\n", 18);
                ::close(fd);
                ::rename(decoy.constData(), file.constData());
            }
            sched_yield();
            ::rename(file.constData(), decoyAway.constData());
            ::symlink(victim.constData(), file.constData());
            sched_yield();
            ::unlink(file.constData());
            ::rename(away.constData(), file.constData());
            sched_yield();
        }
    }
    int stored = 0, refused = 0;
    for (int i = 0; i < 3000; ++i) {
        try {
            if (i % 2)
                settings.setValue("secrets/sms_gateway_password_41", "S3CRET");
            else
                settings.value("paths/work");
            ++stored;
        } catch (const SettingsError& e) {
            ++refused;
            EXPECT_TRUE(e.message().contains(settings.file())) << e.message().toStdString();
        }
    }
    ::kill(swapper, SIGKILL);
    ::waitpid(swapper, nullptr, 0);
    EXPECT_GT(refused, 0);
    EXPECT_GT(stored, 0);

    // Every file that holds the secret is the owner's alone; the link's target is untouched.
    QFile v(dir.filePath("bashrc"));
    ASSERT_TRUE(v.open(QIODevice::ReadOnly));
    EXPECT_EQ(v.readAll(), victimText);
    for (const QFileInfo& f : QDir(dir.path()).entryInfoList(QDir::Files | QDir::Hidden)) {
        if (f.isSymLink()) continue;
        QFile in(f.filePath());
        ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << f.filePath().toStdString();
        if (in.readAll().contains("S3CRET")) {
            EXPECT_EQ(testing::Rights(f.filePath()), "rw-------") << f.fileName().toStdString();
        }
        EXPECT_FALSE(f.fileName().startsWith(".teravolk.ini.")) << "left behind";
    }
}

}  // namespace
}  // namespace tv
