#include "child_run.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <vector>

ChildRun RunSelf(const QByteArrayList& args) {
    int out[2];
    if (pipe(out) != 0) qFatal("no pipe");
    const QByteArray self = QCoreApplication::applicationFilePath().toLocal8Bit();
    std::vector<const char*> argv{self.constData()};
    for (const QByteArray& a : args) argv.push_back(a.constData());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) qFatal("cannot fork");
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execv(self.constData(), const_cast<char* const*>(argv.data()));
        _exit(127);
    }
    close(out[1]);
    QByteArray text;
    char chunk[256];
    for (ssize_t n; (n = read(out[0], chunk, sizeof chunk)) > 0;) text.append(chunk, n);
    close(out[0]);
    int status = 0;
    rusage usage{};
    const bool ok =
        wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return {text.trimmed().toDouble(), usage.ru_maxrss, ok};
}
