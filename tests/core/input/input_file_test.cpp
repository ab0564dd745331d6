#include "input_file.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace tv {
namespace {

// Only a regular file is opened; whatever else the path names is said, at once: a FIFO without a
// writer and /dev/zero would otherwise hold the reading for ever.
TEST(InputFile, OnlyARegularFileIsOpenedAndAnythingElseIsNamed) {
    QTemporaryDir dir;
    const QString file = dir.filePath("trades.txt");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("a,1\n");
    }
    const QString fifo = dir.filePath("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString link = dir.filePath("link");
    ASSERT_TRUE(QFile::link(file, link));
    const QString socketPath = dir.filePath("sock");
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray sockName = QFile::encodeName(socketPath);
    ASSERT_LT(static_cast<size_t>(sockName.size()), sizeof(addr.sun_path));
    std::copy(sockName.begin(), sockName.end(), addr.sun_path);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);

    const struct {
        QString path;
        const char* problem;
        bool missing;
    } cases[] = {
        {file, "", false},
        {link, "", false},
        {dir.filePath("absent.txt"), "does not exist", true},
        {file + "/below", "does not exist", true},
        {"", "does not exist", true},
        {dir.path(), "is a directory, not a file", true},
        {fifo, "is a FIFO, not a file", true},
        {"/dev/zero", "is a device, not a file", true},
        {socketPath, "is a socket, not a file", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InputFileProblem(c.path), QString(c.problem)) << c.path.toStdString();
        EXPECT_EQ(IsMissingFileProblem(c.path), c.missing) << c.path.toStdString();
        InputFile f(c.path);
        EXPECT_EQ(OpenInputFile(f), QString(c.problem)) << c.path.toStdString();
        EXPECT_EQ(f.isOpen(), !*c.problem) << c.path.toStdString();
        if (f.isOpen()) {
            EXPECT_EQ(f.fileName(), c.path);
            EXPECT_EQ(f.readAll(), "a,1\n");
        }
    }
    ::close(sock);
}

// The path is walked a name at a time: a link of this user or root is followed wherever it
// stands, one of another user is refused and named, at the path or on its way; a file of the
// kernel is refused whatever leads to it. What was opened is what is read.
TEST(InputFile, ALinkOfAnotherUserOrAFileOfTheKernelIsRefused) {
    QTemporaryDir dir;
    const auto path = [&dir](const char* name) { return dir.filePath(QLatin1String(name)); };
    ASSERT_TRUE(QDir(dir.path()).mkpath("in/sub"));
    {
        QFile f(path("in/sub/trades.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("a,1\n");
    }
    const auto link = [&](const char* target, const char* name, uid_t owner = 0) {
        ASSERT_EQ(::symlink(target, QFile::encodeName(path(name)).constData()), 0) << name;
        ASSERT_EQ(::lchown(QFile::encodeName(path(name)).constData(), owner, owner), 0) << name;
    };
    link("in/sub/trades.txt", "mine");
    link("mine", "mine-of-mine");
    link("../trades.txt", "in/sub/up");
    link("sub", "in/down");
    link("/proc/self/pagemap", "pagemap");
    link("in/sub/trades.txt", "theirs", 12345);
    link("in", "their-folder", 12345);
    link("theirs", "mine-to-theirs");

    const struct {
        QString path;
        QString problem;
    } cases[] = {
        {path("mine-of-mine"), ""},
        {path("in/down/trades.txt"), ""},
        {path("in/down/../sub/trades.txt"), ""},
        {path("in/sub/up/../sub/trades.txt"), "does not exist"},
        {path("in/sub/trades.txt/"), "does not exist"},
        {path("theirs"), "is a link of another user (uid 12345); it is not followed"},
        {path("their-folder/sub/trades.txt"),
         "is reached through " + path("their-folder") +
             ", a link of another user (uid 12345); it is not followed"},
        {path("mine-to-theirs"), "is reached through " + path("theirs") +
                                     ", a link of another user (uid 12345); it is not followed"},
        {path("pagemap"), "is a file of the kernel (proc), not a stored file"},
        {"/proc/self/status", "is a file of the kernel (proc), not a stored file"},
        {"/proc/kmsg", "is a file of the kernel (proc), not a stored file"},
    };
    for (const auto& c : cases) {
        InputFile f(c.path);
        EXPECT_EQ(OpenInputFile(f), c.problem) << c.path.toStdString();
        EXPECT_EQ(InputFileProblem(c.path), c.problem) << c.path.toStdString();
        EXPECT_FALSE(IsMissingFileProblem(c.path) && c.problem.isEmpty());
        if (f.isOpen()) {
            EXPECT_EQ(f.readAll(), "a,1\n") << c.path.toStdString();
        }
    }

    // A relative name is walked from the current folder.
    const QString here = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(path("in")));
    InputFile relative(QStringLiteral("down/trades.txt"));
    EXPECT_EQ(OpenInputFile(relative), QString());
    EXPECT_EQ(relative.fileName(), "down/trades.txt");
    QDir::setCurrent(here);
}

}  // namespace
}  // namespace tv
