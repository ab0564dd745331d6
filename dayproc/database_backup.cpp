#include "database_backup.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTextStream>
#include <QUuid>

#include "database.h"
#include "interaction.h"
#include "owner_only.h"

namespace tv {

namespace {

struct CopiedTable {
    QString name;
    qint64 rows = 0;
};

// The tables of a finished copy with their row counts, read from the copy itself, so the log
// names what the file really holds.
QList<CopiedTable> tablesOf(const QString& file) {
    QList<CopiedTable> tables;
    const QString connection = QStringLiteral("tv-backup-") + QUuid::createUuid().toString();
    {
        QSqlDatabase copy = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        copy.setDatabaseName(file);
        if (!copy.open()) throw DbError(copy.lastError().text());
        QSqlQuery names(copy);
        if (!names.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                       "name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name")))
            throw DbError(names.lastError().databaseText());
        while (names.next()) tables.push_back({names.value(0).toString(), 0});
        for (CopiedTable& t : tables) {
            QSqlQuery count(copy);
            if (!count.exec(QStringLiteral("SELECT COUNT(*) FROM \"%1\"")
                                .arg(QString(t.name).replace('"', QLatin1String("\"\"")))) ||
                !count.next())
                throw DbError(count.lastError().databaseText());
            t.rows = count.value(0).toLongLong();
        }
        copy.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return tables;
}

// Copies one attached schema into `dump` and writes its log. Throws DbError on failure, after
// logging it.
void backUpSchema(Database& db, const char* schema, const QString& dump, const QString& log) {
    QFile logFile(log);
    // The dumps hold every client and the operators' password hashes; the logs name them.
    const bool logOpen = CreateOwnerOnlyFile(logFile, QIODevice::Text);
    QTextStream out(&logFile);
    auto line = [&](const QString& text) {
        if (logOpen) out << text << '\n';
    };
    line(QStringLiteral("Backup of schema %1 into %2").arg(QLatin1String(schema), dump));
    line(QStringLiteral("Started %1")
             .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))));
    // Written beside the dump first and renamed over it at the end, so an earlier backup of the
    // same name is replaced only by a complete one.
    const QString partial = dump + QStringLiteral(".part");
    try {
        if (!logOpen)
            throw DbError(
                QStringLiteral("Cannot write the log %1: %2").arg(log, logFile.errorString()));
        // The copy goes into an empty file made for the owner alone, which it keeps when renamed.
        QFile made(partial);
        if (!CreateOwnerOnlyFile(made))
            throw DbError(
                QStringLiteral("Cannot write the file %1: %2").arg(partial, made.errorString()));
        made.close();
        QSqlQuery q(db.connection());
        if (!q.prepare(QStringLiteral("VACUUM %1 INTO ?").arg(QLatin1String(schema))))
            throw DbError(q.lastError().databaseText());
        q.addBindValue(partial);
        if (!q.exec()) throw DbError(q.lastError().databaseText());
        q.finish();
        const QList<CopiedTable> tables = tablesOf(partial);
        if (QFile::exists(dump) && !QFile::remove(dump))
            throw DbError(QStringLiteral("Cannot replace the file %1.").arg(dump));
        if (!QFile::rename(partial, dump))
            throw DbError(QStringLiteral("Cannot write the file %1.").arg(dump));
        qint64 rows = 0;
        for (const CopiedTable& t : tables) {
            line(QStringLiteral("table %1: %2 rows").arg(t.name).arg(t.rows));
            rows += t.rows;
        }
        line(QStringLiteral("Backup completed successfully: %1 tables, %2 rows.")
                 .arg(tables.size())
                 .arg(rows));
    } catch (const DbError& e) {
        QFile::remove(partial);
        line(QStringLiteral("Backup failed: %1").arg(e.message()));
        throw DbError(QStringLiteral("Backup of %1 into %2 failed: %3")
                          .arg(QLatin1String(schema), dump, e.message()));
    }
}

}  // namespace

BackupFiles BackupFilesFor(const QString& folder, const QString& name) {
    const QDir dir(folder);
    return {dir.filePath(name + QStringLiteral("_1.dat")),
            dir.filePath(name + QStringLiteral("_1.log")),
            dir.filePath(name + QStringLiteral(".dat")),
            dir.filePath(name + QStringLiteral(".log"))};
}

bool StartBackup(Database& db, Interaction& ui, const QString& folder, const QString& name) {
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        ui.message(QStringLiteral("Specified Path Does not Exist"), QStringLiteral("Information"),
                   Icon::Information);
        return false;
    }
    const BackupFiles files = BackupFilesFor(folder, name);
    bool ok = true;
    // Each copy stands on its own: a failure of the first still lets the second run.
    const std::pair<const char*, std::pair<QString, QString>> copies[] = {
        {"SYSTEM", {files.systemDump, files.systemLog}},
        {"SYSADM", {files.sysadmDump, files.sysadmLog}}};
    for (const auto& [schema, paths] : copies) {
        try {
            backUpSchema(db, schema, paths.first, paths.second);
        } catch (const DbError& e) {
            ok = false;
            ui.message(e.message(), QStringLiteral("Error"), Icon::Information);
        }
    }
    return ok;
}

bool ViewBackupLog(Interaction& ui, const QString& folder, const QString& name) {
    const QString log = BackupFilesFor(folder, name).sysadmLog;
    if (folder.isEmpty() || !QFileInfo(log).isFile()) {
        ui.message(QStringLiteral("Specified File Does not Exist"), QStringLiteral("Information"),
                   Icon::Information);
        return false;
    }
    const QString viewer = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (viewer.isEmpty() || !QProcess::startDetached(viewer, {log})) {
        ui.message(QStringLiteral("Cannot start xdg-open to show the log %1.").arg(log),
                   QStringLiteral("Error"), Icon::Information);
        return false;
    }
    return true;
}

}  // namespace tv
