#include "drive_run.h"

#include <QProcess>

namespace tv::testing {

DriveRun RunDrive(const QString& program, const QString& configFile, const QStringList& steps) {
    QProcess p;
    p.start(program, QStringList{"--config", configFile} + steps);
    p.waitForFinished(60000);
    DriveRun r{p.exitCode(), {}};
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
        if (!line.isEmpty()) r.lines << line;
    return r;
}

ProgramRun RunProgram(const QString& program, const QStringList& args, const QByteArray& input) {
    QProcess p;
    p.start(program, args);
    p.waitForStarted(60000);
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

}  // namespace tv::testing
