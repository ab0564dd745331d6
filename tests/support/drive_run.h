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

// Runs a program to its end with `input` on its standard input.
struct ProgramRun {
    int exitCode;
    QString out;
    QString err;
};
ProgramRun RunProgram(const QString& program, const QStringList& args,
                      const QByteArray& input = {});

}  // namespace tv::testing
