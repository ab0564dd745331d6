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

}  // namespace tv::testing
