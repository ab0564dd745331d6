#include "shell_import.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

double ShellImportSeconds(const QString& dbFile, const QString& ddl, const QString& table,
                          const QString& file, qint64 rows) {
    QFile::remove(dbFile);
    QProcess create;
    create.start("sqlite3", {dbFile, ddl});
    if (!create.waitForFinished(-1) || create.exitCode() != 0)
        qFatal("sqlite3 could not create the table: %s", create.readAllStandardError().constData());
    QProcess import;
    QElapsedTimer t;
    t.start();
    import.start("sqlite3", {dbFile, ".import --csv '" + file + "' " + table});
    if (!import.waitForFinished(-1) || import.exitCode() != 0)
        qFatal("sqlite3 .import failed: %s", import.readAllStandardError().constData());
    const double secs = t.nsecsElapsed() / 1e9;
    QProcess count;
    count.start("sqlite3", {dbFile, "SELECT COUNT(*) FROM " + table});
    count.waitForFinished(-1);
    if (count.readAllStandardOutput().trimmed().toLongLong() != rows)
        qFatal("sqlite3 .import loaded a different number of rows");
    QFile::remove(dbFile);
    return secs;
}
