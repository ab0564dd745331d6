// The settings file as the tools take it: a --config that names no settings file, or one that
// others may change, stops each tool before it makes or changes anything; a new installation
// made with the default settings under an open umask is the owner's alone.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "database.h"
#include "file_rights.h"
#include "settings.h"
#include "temp_install.h"

namespace tv {
namespace {

struct ToolRun {
    int exitCode;
    QString output;  // standard output and error
};

// A run whose default settings and data would be made under `home`.
ToolRun runTool(const QString& program, const QStringList& args, const QString& home) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/config");
    env.insert("XDG_DATA_HOME", home + "/data");
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.waitForStarted(60000);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
}

// Every program that reads the settings file, each with arguments it would otherwise run with.
struct ToolCall {
    const char* program;
    QStringList args;
};
const QList<ToolCall>& everyTool() {
    static const QList<ToolCall> tools = {
        {INIT_PROGRAM, {"--company", "X", "--user", "U", "--password", "P"}},
        {INIT_PROGRAM, {"--demo-day"}},
        {INIT_PROGRAM, {"--add-user", "BOB", "--password", "x"}},
        {LRATE_PROGRAM, {"4242", "82.5", "C", "83", "82", "82.25", "1000", "82", "86400"}},
        {DRIVE_PROGRAM, {"sql:SELECT 1 FROM DUAL"}},
    };
    return tools;
}

// Every path below `root` with its rights, size and time of change.
QStringList tree(const QString& root) {
    QStringList out{testing::Rights(root)};
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo f(it.next());
        out << QDir(root).relativeFilePath(f.filePath()) + ' ' + testing::Rights(f.filePath()) +
                   ' ' + QString::number(f.size()) + ' ' +
                   QString::number(f.lastModified().toMSecsSinceEpoch());
    }
    out.sort();
    return out;
}

TEST(SettingsFile, EachToolRefusesAConfigThatNamesNoSettingsFile) {
    testing::TempInstall install;
    const QString root = install.root();
    const QString home = root + "/home";
    // The installation's own settings folder, opened to the group: it must stay so.
    ASSERT_TRUE(QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                QFileDevice::ExeGroup));
    const QString othersMayWrite = root + "/shared.ini";
    ASSERT_TRUE(QFile::copy(install.configFile(), othersMayWrite));
    ASSERT_TRUE(QFile::setPermissions(othersMayWrite, QFileDevice::ReadOwner |
                                                          QFileDevice::WriteOwner |
                                                          QFileDevice::WriteOther));
    // Files that are not the settings: refused, and left with their rights (never narrowed).
    auto write = [&](const char* name, const QByteArray& text, QFileDevice::Permissions p) {
        QFile f(root + '/' + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        EXPECT_TRUE(f.setPermissions(p));
        return f.fileName();
    };
    const auto readable = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                          QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const QString empty = write("empty.ini", "", readable);
    const QString note = write("note.txt", "Call the bank.\n", readable);
    const QString script = write("run.sh", "#!/bin/sh\nexit 0\n", readable | QFileDevice::ExeOwner);
    const QString link = root + "/link.ini";
    ASSERT_TRUE(QFile::link(install.configFile(), link));
    const struct {
        QString config;
        const char* says;
    } configs[] = {
        {root + "/teravolk.in", "not exist"},
        {root + "/none/teravolk.ini", "not exist"},
        {root, "is a folder"},
        {othersMayWrite, "can be changed by other users"},
        {empty, "is empty"},
        {note, "is not a settings file"},
        {script, "is not a settings file"},
        {link, "is a link"},
    };
    const QStringList before = tree(root);
    for (const ToolCall& tool : everyTool()) {
        for (const auto& c : configs) {
            const QString label = QFileInfo(tool.program).fileName() + ' ' + tool.args.first() +
                                  " --config " + c.config;
            const ToolRun r =
                runTool(tool.program, QStringList{"--config", c.config} + tool.args, home);
            EXPECT_NE(r.exitCode, 0) << label.toStdString();
            EXPECT_TRUE(r.output.contains(c.config) && r.output.contains(c.says))
                << label.toStdString() << "\n"
                << r.output.toStdString();
            // Nothing made or changed: no settings, no default installation, no rate.
            EXPECT_EQ(tree(root), before) << label.toStdString();
        }
        // The other form of the option, as every tool takes it.
        const ToolRun r = runTool(tool.program, QStringList{"--config=" + empty} + tool.args, home);
        EXPECT_NE(r.exitCode, 0) << tool.program;
        EXPECT_TRUE(r.output.contains(empty + " is empty")) << r.output.toStdString();
    }
    EXPECT_EQ(tree(root), before);
    // A settings file the driver may use, given as --config=FILE.
    const ToolRun r = runTool(DRIVE_PROGRAM,
                              {"--config=" + install.configFile(), "sql:SELECT 7 FROM DUAL"}, home);
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    EXPECT_TRUE(r.output.contains("ROW\t7")) << r.output.toStdString();
}

// A settings file behind a folder another user may change, or an installation whose database
// folder is another user's: every tool ends with a message naming it and a non-zero exit, never
// an abort, and changes nothing there.
TEST(SettingsFile, EachToolEndsWithAMessageWhereAnotherUserMayChangeAFolder) {
    testing::TempInstall install;
    const QString root = install.root();
    const QString home = root + "/home";
    const auto giveAway = [](const QString& path) {
        return ::lchown(QFile::encodeName(path).constData(), 12345, 12345) == 0;
    };
    ASSERT_TRUE(QDir().mkpath(root + "/open/deep"));
    ASSERT_EQ(::chmod(QFile::encodeName(root + "/open").constData(), 0777), 0);
    const QString behindOpen = root + "/open/deep/teravolk.ini";
    ASSERT_TRUE(QFile::copy(install.configFile(), behindOpen));
    // A new installation's settings naming another user's empty folder.
    const QString fresh = root + "/fresh.ini";
    const QString theirsEmpty = root + "/theirs";
    ASSERT_TRUE(QDir().mkdir(theirsEmpty));
    {
        ::testing::internal::CaptureStderr();
        InstallationSettings made(fresh);
        ::testing::internal::GetCapturedStderr();
        made.setValue("datasources/TERAVOLK", theirsEmpty);
    }
    QStringList data{install.dataFolder()};
    QDirIterator it(install.dataFolder(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    while (it.hasNext()) data << it.next();
    for (const QString& path : data + QStringList{theirsEmpty})
        if (!giveAway(path)) GTEST_SKIP() << "only root can give a folder away";
    const struct {
        QString config;
        QString says;
    } configs[] = {
        {behindOpen, "the folder " + root + "/open can be written by other users"},
        {install.configFile(), "the folder " + install.dataFolder() + " belongs to another user"},
        {fresh, "the folder " + theirsEmpty + " belongs to another user"},
    };
    const QStringList before = tree(root);
    for (const auto& c : configs) {
        for (const ToolCall& tool : everyTool()) {
            const QString label = QFileInfo(tool.program).fileName() + ' ' + tool.args.first() +
                                  " --config " + c.config;
            const ToolRun r =
                runTool(tool.program, QStringList{"--config", c.config} + tool.args, home);
            EXPECT_GT(r.exitCode, 0) << label.toStdString();  // -1: it crashed
            EXPECT_TRUE(r.output.contains(c.says)) << label.toStdString() << "\n"
                                                   << r.output.toStdString();
        }
    }
    EXPECT_EQ(tree(root), before);
}

// A database folder the tool may not write is named, not left to the database's "unable to
// open database file". Run as another user when the tests run as root, who may write anywhere.
TEST(SettingsFile, AReadOnlyDatabaseFolderIsNamed) {
    testing::TempInstall install;
    const QString root = install.root();
    QStringList asOperator;
    if (::geteuid() == 0) {
        if (QStandardPaths::findExecutable("setpriv").isEmpty()) GTEST_SKIP() << "no setpriv";
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        ASSERT_EQ(::chown(QFile::encodeName(root).constData(), 65534, 65534), 0);
        while (it.hasNext())
            ASSERT_EQ(::lchown(QFile::encodeName(it.next()).constData(), 65534, 65534), 0);
        asOperator = {"--reuid=65534", "--regid=65534", "--clear-groups"};
    }
    ASSERT_TRUE(QFile::setPermissions(install.dataFolder(),
                                      QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const ToolCall tools[] = {
        {LRATE_PROGRAM, {"4242", "82.5", "C", "83", "82", "82.25", "1000", "82", "86400"}},
        {INIT_PROGRAM, {"--add-user", "BOB", "--password", "x"}},
        {INIT_PROGRAM, {"--demo-day"}},
        {INIT_PROGRAM, {"--company", "X", "--user", "U", "--password", "P"}},
    };
    for (const ToolCall& tool : tools) {
        const QStringList args = QStringList{"--config", install.configFile()} + tool.args;
        const ToolRun r = asOperator.isEmpty()
                              ? runTool(tool.program, args, root)
                              : runTool("setpriv", asOperator + QStringList{tool.program} + args,
                                        root);
        EXPECT_NE(r.exitCode, 0) << tool.program;
        EXPECT_TRUE(r.output.contains("cannot write the database folder " + install.dataFolder() +
                                      ": read-only"))
            << tool.program << ": " << r.output.toStdString();
    }
    QFile::setPermissions(install.dataFolder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ExeOwner);
}

TEST(SettingsFile, ANewInstallationUnderAnOpenUmaskIsTheOwnersAlone) {
    QTemporaryDir dir;
    const QString home = dir.filePath("home");
    ToolRun r;
    {
        testing::PermissiveUmask umask;
        r = runTool(
            INIT_PROGRAM,
            {"--company", "DEMO BROKING LTD", "--user", "DEMO", "--password", "DEMO", "--demo"},
            home);
    }
    ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
    for (const char* folder : {"config", "config/teravolk", "data", "data/teravolk",
                               "data/teravolk/TERAVOLK", "data/teravolk/work"})
        EXPECT_EQ(testing::Rights(home + '/' + folder), "rwx------") << folder;
    EXPECT_EQ(testing::Rights(home + "/config/teravolk/teravolk.ini"), "rw-------");

    // The files the installation imports lie in a folder only the operator can write.
    Database db(home + "/data/teravolk/TERAVOLK");
    for (const char* column : {"TRADEFILE", "RATEFILE"}) {
        const QString path =
            db.scalar(QString("SELECT %1 FROM SYSADM.PARAMETER").arg(column)).toString();
        EXPECT_EQ(QFileInfo(path).absolutePath(), home + "/data/teravolk/work") << column;
    }
}

}  // namespace
}  // namespace tv
