#include "temp_install.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include "installer.h"

namespace tv::testing {

TempInstall::TempInstall(bool create, const QString& company) {
    settings_ = std::make_unique<InstallationSettings>(configFile());
    settings_->setValue(QStringLiteral("datasources/TERAVOLK"), dataFolder());
    settings_->setValue(QStringLiteral("paths/work"),
                        QDir(root()).filePath(QStringLiteral("work")));
    if (create)
        CreateDataSource(dataFolder(),
                         {company, QStringLiteral("TESTER"), QStringLiteral("secret")});
}

QString TempInstall::configFile() const {
    return QDir(root()).filePath(QStringLiteral("teravolk.ini"));
}

QString TempInstall::dataFolder() const {
    return QDir(root()).filePath(QStringLiteral("TERAVOLK"));
}

Database& TempInstall::db() {
    if (!db_) db_ = std::make_unique<Database>(dataFolder(), settings_->links());
    return *db_;
}

QStringList QueryRows(Database& db, const QString& sql, int columns, const QString& separator,
                      const QString& null) {
    Rows q = db.query(sql);
    const int count = columns < 0 ? q.record().count() : columns;
    QStringList out;
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < count; ++i) row << (q.value(i).isNull() ? null : q.value(i).toString());
        out << row.join(separator);
    }
    return out;
}

QString MakeSqliteFile(const QString& file, const QStringList& statements) {
    const QString name = QUuid::createUuid().toString();
    QString failed;
    {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        c.setDatabaseName(file);
        if (!c.open()) failed = c.lastError().text();
        if (failed.isEmpty()) c.transaction();
        for (const QString& statement : statements) {
            if (!failed.isEmpty()) break;
            QSqlQuery q(c);
            if (!q.exec(statement)) failed = statement + QStringLiteral(": ") + q.lastError().text();
        }
        if (failed.isEmpty() && !c.commit()) failed = c.lastError().text();
        c.close();
    }
    QSqlDatabase::removeDatabase(name);
    return failed;
}

}  // namespace tv::testing
