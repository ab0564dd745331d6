#pragma once

// Runs a driver program with steps against an installation's settings, as the end-to-end tests
// do, and keeps what it printed.

#include <QString>
#include <QStringList>

namespace tv::testing {

struct DriveRun {
    int exitCode;
    QStringList lines;  // the non-empty lines of standard output
};

DriveRun RunDrive(const QString& program, const QString& configFile, const QStringList& steps);

}  // namespace tv::testing
