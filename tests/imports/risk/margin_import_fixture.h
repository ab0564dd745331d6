#pragma once

// A fresh installation brought up to date, with files written beside it, for the daily-margin,
// exposure-percentage and stock holding import tests.

#include <gtest/gtest.h>

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

#include "interaction.h"
#include "schema_upgrade.h"
#include "temp_install.h"

namespace tv::testing {

class MarginImportTest : public ::testing::Test {
  protected:
    MarginImportTest() {
        ScriptedInteraction ui;
        EXPECT_EQ(UpdateDatabase(db(), ui, QStringLiteral("TEST BROKING")).failedSteps, 0);
    }

    Database& db() { return install.db(); }

    // Writes a file beside the installation and returns its path.
    QString file(const QString& name, const QByteArray& content) {
        const QString path = install.root() + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        return path;
    }

    // The rows of a query, each as its values joined by '|', NULL as "-".
    QStringList rows(const QString& sql) {
        QStringList out;
        Rows q = db().query(sql);
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << (q.value(i).isNull() ? QStringLiteral("-") : q.value(i).toString());
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    TempInstall install;
};

}  // namespace tv::testing
