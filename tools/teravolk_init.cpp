// teravolk-init: makes a new installation's database for the TERAVOLK data source named in the
// installation settings. It never touches a database that exists, except that --demo-day brings
// a demo installation's day of data to today.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <cstdio>

#include "database.h"
#include "demo_data.h"
#include "installer.h"
#include "settings.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Creates the database of the TERAVOLK data source."));
    parser.addHelpOption();
    const QCommandLineOption company(QStringLiteral("company"), QStringLiteral("The firm's name."),
                                     QStringLiteral("NAME"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("The operator's user id."),
                                  QStringLiteral("ID"));
    const QCommandLineOption password(QStringLiteral("password"),
                                      QStringLiteral("The operator's password."),
                                      QStringLiteral("PASSWORD"));
    const QCommandLineOption config(QStringLiteral("config"),
                                    QStringLiteral("The installation settings file."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption demo(
        QStringLiteral("demo"),
        QStringLiteral("Fills the new database with the demo: clients, contracts, trades and rates "
                       "of today."));
    const QCommandLineOption demoDay(
        QStringLiteral("demo-day"),
        QStringLiteral("Brings an existing demo installation's data to today; does nothing to "
                       "another installation."));
    parser.addOptions({company, user, password, config, demo, demoDay});
    parser.process(app);

    if (parser.isSet(demoDay)) {
        try {
            const tv::InstallationSettings settings(parser.isSet(config)
                                                        ? parser.value(config)
                                                        : tv::InstallationSettings::defaultFile());
            tv::Database db(settings.dataSourceFolder(), settings.links());
            if (tv::PrepareDemoDay(db, settings, QDate::currentDate()))
                std::printf(
                    "teravolk-init: the demo holds the day of %s\n",
                    qPrintable(QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"))));
            return 0;
        } catch (const tv::DbError& e) {
            std::fprintf(stderr, "teravolk-init: %s\n", qPrintable(e.message()));
            return 1;
        }
    }
    if (!parser.isSet(company) || !parser.isSet(user) || !parser.isSet(password)) {
        std::fputs("teravolk-init: --company, --user and --password are required.\n", stderr);
        return 1;
    }
    try {
        const tv::InstallationSettings settings(
            parser.isSet(config) ? parser.value(config) : tv::InstallationSettings::defaultFile());
        const QString folder = settings.dataSourceFolder();
        if (folder.isEmpty())
            throw tv::DbError(
                QStringLiteral("The settings %1 name no folder for the data source %2.")
                    .arg(settings.file(), tv::kDataSourceName));
        tv::CreateDataSource(folder,
                             {parser.value(company), parser.value(user), parser.value(password)});
        std::printf("teravolk-init: created the database of %s in %s\n",
                    qPrintable(tv::kDataSourceName), qPrintable(folder));
        if (parser.isSet(demo)) {
            tv::Database db(folder, settings.links());
            tv::SeedDemo(db, settings, QDate::currentDate());
            std::printf("teravolk-init: filled it with the demo's day of %s\n",
                        qPrintable(QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"))));
        }
        return 0;
    } catch (const tv::DbError& e) {
        std::fprintf(stderr, "teravolk-init: %s\n", qPrintable(e.message()));
        return 1;
    }
}
