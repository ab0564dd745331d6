#include "input_file.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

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
        QFile f(c.path);
        EXPECT_EQ(OpenInputFile(f), QString(c.problem)) << c.path.toStdString();
        EXPECT_EQ(f.isOpen(), !*c.problem) << c.path.toStdString();
        if (f.isOpen()) {
            EXPECT_EQ(f.fileName(), c.path);
            EXPECT_EQ(f.readAll(), "a,1\n");
        }
    }
    ::close(sock);
}

}  // namespace
}  // namespace tv
