#include "checked_program.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

namespace tv {
namespace {

// A script at `path` with `mode` that writes `says`, its first argument and its working folder
// into the file named by its second argument (whole, once it appears).
QString writeProgram(const QString& path, const QByteArray& says, mode_t mode = 0755) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("#!/bin/sh\necho \"" + says + " $1 $(pwd)\" > \"$2.new\" && mv \"$2.new\" \"$2\"\n");
    f.close();
    EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    return path;
}

QString readAllOf(const QString& path) {
    QFile f(path);
    QDeadlineTimer deadline(10000);
    // The program runs detached: wait a bounded time for its file.
    while (!f.exists() && !deadline.hasExpired()) QThread::msleep(20);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
}

// A companion program runs as the operator: only one that no one else may have put there, on a
// path with no link anywhere, each folder on it the operator's or root's and closed to others
// (or sticky).
TEST(CheckedProgram, OpenedOnlyWhenNoOneElseMayChangeItOrAFolderOnItsWay) {
    QTemporaryDir dir;
    auto folder = [&](const char* name, mode_t mode) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(QDir().mkdir(path));
        EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
        return path;
    };
    auto program = [&](const QString& in, mode_t mode) {
        return writeProgram(in + "/prog", "prog", mode);
    };
    const QString mine = program(folder("mine", 0755), 0755);
    const QString linkToMine = dir.filePath("mine/link");
    ASSERT_TRUE(QFile::link(mine, linkToMine));
    // A link to the operator's folder on the way: whoever may flip it picks the program.
    ASSERT_TRUE(QFile::link(dir.filePath("mine"), dir.filePath("via")));
    const QString throughLink = dir.filePath("via/prog");
    const QString groupWritable = program(folder("g", 0700), 0775);
    const QString notExecutable = program(folder("x", 0700), 0644);
    const QString inOpenFolder = program(folder("open", 0777), 0755);
    const QString inStickyFolder = program(folder("sticky", 01777), 0755);
    const QString belowOpenFolder = program(folder("open/below", 0755), 0755);
    const QString linkOut = dir.filePath("mine/out");
    ASSERT_TRUE(QFile::link(inOpenFolder, linkOut));
    const QString foreign = program(folder("foreign", 0755), 0755);
    const QString inForeignFolder = program(folder("theirs", 0755), 0755);
    // Only root may give a file away: elsewhere those cases are left out.
    const bool canGiveAway =
        ::chown(QFile::encodeName(foreign).constData(), 65534, 65534) == 0 &&
        ::chown(QFile::encodeName(dir.filePath("theirs")).constData(), 65534, 65534) == 0;
    const struct {
        QString program;
        QString says;  // "" when it may run
    } cases[] = {
        {mine, ""},
        {inStickyFolder, ""},
        {"prog", "not named by its full path"},
        {dir.filePath("none"), "cannot be found"},
        {dir.filePath("mine/prog/below"), "cannot be found"},
        {dir.filePath("mine"), "is not a program file"},
        {linkToMine, "is a link"},
        {linkOut, "is a link"},
        {throughLink, "reached through the link " + dir.filePath("via")},
        {groupWritable, "can be changed by other users"},
        {notExecutable, "cannot be run"},
        {inOpenFolder, "folder " + dir.filePath("open") + " of the program"},
        {belowOpenFolder, "folder " + dir.filePath("open") + " of the program"},
        {foreign, "belongs to another user"},
        {inForeignFolder, "folder " + dir.filePath("theirs") + " of the program"},
    };
    for (const auto& c : cases) {
        if ((c.program == foreign || c.program == inForeignFolder) && !canGiveAway) continue;
        QString why;
        const std::optional<CheckedProgram> opened = CheckedProgram::open(c.program, &why);
        if (c.says.isEmpty()) {
            EXPECT_TRUE(opened.has_value()) << c.program.toStdString() << ": " << why.toStdString();
            if (opened) {
                EXPECT_EQ(opened->path(), c.program);
            }
        } else {
            EXPECT_FALSE(opened.has_value()) << c.program.toStdString();
            EXPECT_TRUE(why.contains(c.says))
                << c.program.toStdString() << ": " << why.toStdString();
            EXPECT_TRUE(why.contains(c.program)) << why.toStdString();
        }
    }
}

// The program is swapped for another after it was checked (renamed over, as another user with
// the folder's rights could): what runs is the file that was checked, detached or in a
// QProcess, and in the folder that was checked.
TEST(CheckedProgram, RunsTheFileThatWasCheckedWhateverStandsAtItsNameSince) {
    QTemporaryDir dir;
    const QString bin = dir.filePath("bin");
    ASSERT_TRUE(QDir().mkdir(bin));
    const QString path = writeProgram(bin + "/prog", "checked");
    QString why;
    const std::optional<CheckedProgram> program = CheckedProgram::open(path, &why);
    ASSERT_TRUE(program.has_value()) << why.toStdString();
    const QString other = writeProgram(dir.filePath("other"), "other");
    ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()),
              0);
    // Even the folder's name is taken away and another put in its place.
    ASSERT_TRUE(QDir().rename(bin, dir.filePath("bin.away")));
    ASSERT_TRUE(QDir().mkdir(bin));
    writeProgram(bin + "/prog", "other");

    const QString detached = dir.filePath("detached.out");
    ASSERT_TRUE(program->startDetached({"live", detached}, CheckedProgram::WorkIn::ProgramFolder));
    EXPECT_EQ(readAllOf(detached), "checked live " + dir.filePath("bin.away"));

    const QString ran = dir.filePath("process.out");
    QProcess process;
    program->runIn(process);
    process.setArguments({"now", ran});
    process.setWorkingDirectory(dir.path());
    process.start();
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(readAllOf(ran), "checked now " + dir.path());
}

// A program that cannot be started says so, and why.
TEST(CheckedProgram, AFailedStartIsReported) {
    QTemporaryDir dir;
    const QString path = dir.filePath("broken");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/no/such/interpreter\n");
    }
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0755), 0);
    QString why;
    const std::optional<CheckedProgram> program = CheckedProgram::open(path, &why);
    ASSERT_TRUE(program.has_value()) << why.toStdString();
    QString error;
    EXPECT_FALSE(program->startDetached({}, CheckedProgram::WorkIn::CurrentFolder, &error));
    EXPECT_FALSE(error.isEmpty());
}

}  // namespace
}  // namespace tv
