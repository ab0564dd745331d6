#pragma once

// What the ledger, terminal-id and client-margin import tests share: a throw-away installation
// with back-office link databases, and files written into its folder.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlRecord>
#include <QStringList>

#include "database.h"
#include "interaction.h"
#include "startup_checks.h"
#include "temp_install.h"

namespace tv::testing {

class RiskImportFixture {
  public:
    // A file in the installation's folder with `content` as it stands (Latin-1).
    QString writeFile(const QString& name, const QByteArray& content) {
        const QString path = QDir(install.root()).filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return path;
    }

    // A back-office database file set up as link `link` in the installation's settings, made
    // by `statements` (tables without a schema: the link is the schema).
    QString makeLink(const QString& link, const QStringList& statements) {
        const QString file = QDir(install.root()).filePath(link + QStringLiteral(".link.db"));
        {
            Database maker(QDir(install.root()).filePath(link + QStringLiteral("_maker")), {},
                           Database::OpenMode::Create);
            maker.exec(QStringLiteral("ATTACH DATABASE ? AS BO"), {file});
            for (QString s : statements)
                maker.exec(s.replace(QStringLiteral("BO:"), QStringLiteral("BO.")));
        }
        install.settings().setValue(QStringLiteral("links/") + link, file);
        return file;
    }

    // The same, made by SQLite itself: a back office may hold what no statement of the program
    // writes (a text that is not UTF-8, a date in another form).
    QString makeRawLink(const QString& link, const QStringList& statements) {
        const QString file = QDir(install.root()).filePath(link + QStringLiteral(".link.db"));
        const QString failed = MakeSqliteFile(file, statements);
        if (!failed.isEmpty()) ADD_FAILURE() << failed.toStdString();
        install.settings().setValue(QStringLiteral("links/") + link, file);
        return file;
    }

    QStringList rows(const QString& sql) {
        QStringList out;
        Rows q = db().query(sql);
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
            out << cells.join('|');
        }
        return out;
    }

    // The settings row as the program's start-up leaves it, for tests that load the settings.
    void startupChecks() {
        for (int group = 1; group <= 3; ++group) StartupSchemaChecks(db(), group);
    }

    // The test's connection, opened after the links are set up.
    Database& db() { return install.db(); }

    TempInstall install;
    ScriptedInteraction ui;
};

}  // namespace tv::testing
