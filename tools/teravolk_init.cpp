// teravolk-init: makes a new installation's database for the TERAVOLK data source named in the
// installation settings. It never touches a database that exists, except that --demo-day brings
// a demo installation's day of data to today, and that --add-user, --set-password and
// --remove-user keep the operators of an existing installation. Making an installation and
// --demo-day hold the installation, as the program does, and are refused while it runs; the
// operators are kept beside a running program.

#include <termios.h>
#include <unistd.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>
#include <cstdio>
#include <cstring>
#include <optional>

#include "database.h"
#include "demo_data.h"
#include "installation_lock.h"
#include "installer.h"
#include "no_core_files.h"
#include "owner_only.h"
#include "settings.h"

namespace {

enum class OperatorMode { Add, SetPassword, Remove };

QString dataSourceFolder(const tv::InstallationSettings& settings) {
    const QString folder = settings.dataSourceFolder();
    if (folder.isEmpty())
        throw tv::DbError(QStringLiteral("The settings %1 name no folder for the data source %2.")
                              .arg(settings.file(), tv::kDataSourceName));
    return folder;
}

// Every mode writes in the database folder (and the demo's in the working folder): one the
// program may not write is named, rather than left to the database's "unable to open".
void checkWritable(const QString& what, const QString& folder) {
    if (const QString why = tv::FolderWriteRefusal(what, folder); !why.isEmpty())
        throw tv::DbError(why);
}

// The value of --password; "-" reads it from standard input (its first line, without the line
// end), so that it shows neither in the process list nor in the shell's history. Nullopt, with
// the reason on standard error, when it cannot be read.
std::optional<QString> passwordValue(const QString& given) {
    if (given != QLatin1String("-")) return given;
    // Typed at a terminal, it is not shown on the screen.
    termios shown{};
    const bool terminal = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &shown) == 0;
    if (terminal) {
        termios hidden = shown;
        hidden.c_lflag &= ~tcflag_t(ECHO);
        std::fputs("Password: ", stderr);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &hidden);
    }
    // Far longer than any password the login takes: a longer line is refused, not cut. Read as
    // bytes, and checked as bytes before it is decoded: a NUL would end it early, and bytes that
    // are no UTF-8 would be stored as characters no one can type.
    QByteArray line;
    bool ended = false;
    int c = 0;
    while (line.size() <= 1024 && (c = std::getc(stdin)) != EOF) {
        if (c == '\n') {
            ended = true;
            break;
        }
        line.append(char(c));
    }
    const bool failed = c == EOF && std::ferror(stdin);
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &shown);
        std::fputc('\n', stderr);
    }
    if (failed) {
        std::fputs("teravolk-init: cannot read the password from standard input.\n", stderr);
        return std::nullopt;
    }
    if (line.size() > 1024) {
        std::fputs("teravolk-init: the password line on standard input is too long.\n", stderr);
        return std::nullopt;
    }
    if (ended && line.endsWith('\r')) line.chop(1);
    if (const qsizetype nul = line.indexOf('\0'); nul >= 0) {
        std::fprintf(stderr,
                     "teravolk-init: the password on standard input holds a NUL byte (byte %lld), "
                     "which the login cannot take.\n",
                     static_cast<long long>(nul + 1));
        return std::nullopt;
    }
    QStringDecoder decode(QStringDecoder::Utf8);
    const QString password = decode(line);
    if (decode.hasError()) {
        std::fputs("teravolk-init: the password on standard input is not valid UTF-8 text, which "
                   "the login cannot take.\n",
                   stderr);
        return std::nullopt;
    }
    return password;
}

// One change to the operators of an existing installation; its settings must exist already.
int changeOperator(OperatorMode mode, const QString& configFile, const QString& userId,
                   const QString& password) {
    try {
        // Each value is checked before anything is opened, its refusal naming its option.
        const char* const idOption[] = {"--add-user", "--set-password", "--remove-user"};
        tv::CheckedOperatorId(userId, QLatin1String(idOption[int(mode)]));
        if (mode != OperatorMode::Remove)
            tv::CheckOperatorPassword(password, QStringLiteral("--password"));
        if (!QFileInfo::exists(configFile))
            throw tv::DbError(QStringLiteral("The settings %1 do not exist; make the installation "
                                             "first (--company, --user, --password).")
                                  .arg(configFile));
        const tv::InstallationSettings settings(configFile,
                                                tv::InstallationSettings::Missing::Refuse);
        const QString folder = dataSourceFolder(settings);
        checkWritable(QStringLiteral("database folder"), folder);
        tv::Database db(folder, settings.links());
        const QString id = userId.trimmed().toUpper();
        switch (mode) {
            case OperatorMode::Add:
                tv::AddOperator(db, userId, password);
                std::printf("teravolk-init: added the operator %s\n", qPrintable(id));
                break;
            case OperatorMode::SetPassword:
                tv::SetOperatorPassword(db, userId, password);
                std::printf("teravolk-init: gave the operator %s a new password\n", qPrintable(id));
                break;
            case OperatorMode::Remove:
                tv::RemoveOperator(db, userId);
                std::printf("teravolk-init: removed the operator %s\n", qPrintable(id));
                break;
        }
        return 0;
    } catch (const tv::DbError& e) {
        std::fprintf(stderr, "teravolk-init: %s\n", qPrintable(e.message()));
        return 1;
    } catch (const tv::SettingsError& e) {
        std::fprintf(stderr, "teravolk-init: %s\n", qPrintable(e.message()));
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    tv::NoCoreFiles();  // it reads a password
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Creates the database of the TERAVOLK data source, or keeps its operators.\n\n"
        "Modes:\n"
        "  --company NAME --user ID --password - [--demo]\n"
        "                  makes a new installation's database with its first operator\n"
        "  --demo-day      brings a demo installation's day to today\n"
        "  --add-user ID --password -\n"
        "                  adds an operator to an existing installation\n"
        "  --set-password ID --password -\n"
        "                  gives an operator a new password\n"
        "  --remove-user ID\n"
        "                  removes an operator (never the last one)\n"
        "Each takes --config FILE for settings other than the default ones.\n\n"
        "--password - reads the password from standard input, its first line (typed at a\n"
        "terminal, it is not shown): a password written on the command line would show in the\n"
        "process list to every user of the machine, and stay in the shell's history."));
    parser.addHelpOption();
    const QCommandLineOption company(QStringLiteral("company"), QStringLiteral("The firm's name."),
                                     QStringLiteral("NAME"));
    const QCommandLineOption user(
        QStringLiteral("user"),
        QStringLiteral("The operator's user id: ASCII letters, digits, _, - and . only."),
        QStringLiteral("ID"));
    // Offered only as "--password -", in the modes above: a password given as the value itself
    // is still taken (the demo's scripts give the demo's), but not listed.
    QCommandLineOption password(QStringLiteral("password"), QString(), QStringLiteral("PASSWORD"));
    password.setFlags(QCommandLineOption::HiddenFromHelp);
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
    const QCommandLineOption addUser(QStringLiteral("add-user"),
                                     QStringLiteral("Adds an operator (with --password)."),
                                     QStringLiteral("ID"));
    const QCommandLineOption setPassword(
        QStringLiteral("set-password"),
        QStringLiteral("Gives an operator a new password (with --password)."),
        QStringLiteral("ID"));
    const QCommandLineOption removeUser(
        QStringLiteral("remove-user"),
        QStringLiteral("Removes an operator; the last one is not removed."), QStringLiteral("ID"));
    parser.addOptions(
        {company, user, password, config, demo, demoDay, addUser, setPassword, removeUser});
    parser.process(app);

    const QString configFile =
        parser.isSet(config) ? parser.value(config) : tv::InstallationSettings::defaultFile();
    // A --config naming no settings file is refused, also for a new installation: defaults made
    // there would name the default data source, not a new one.
    const std::optional<QString> namedConfig =
        parser.isSet(config) ? std::optional(configFile) : std::nullopt;
    const int operatorModes =
        int(parser.isSet(addUser)) + int(parser.isSet(setPassword)) + int(parser.isSet(removeUser));
    if (operatorModes > 0) {
        if (operatorModes > 1 || parser.isSet(company) || parser.isSet(user) ||
            parser.isSet(demo) || parser.isSet(demoDay)) {
            std::fputs(
                "teravolk-init: --add-user, --set-password and --remove-user go alone, "
                "each with its own options (see --help).\n",
                stderr);
            return 1;
        }
        if (parser.isSet(removeUser)) {
            if (parser.isSet(password)) {
                std::fputs("teravolk-init: --remove-user takes no password.\n", stderr);
                return 1;
            }
            return changeOperator(OperatorMode::Remove, configFile, parser.value(removeUser), {});
        }
        if (!parser.isSet(password)) {
            std::fputs("teravolk-init: --password is required.\n", stderr);
            return 1;
        }
        const std::optional<QString> given = passwordValue(parser.value(password));
        if (!given) return 1;
        return parser.isSet(addUser)
                   ? changeOperator(OperatorMode::Add, configFile, parser.value(addUser), *given)
                   : changeOperator(OperatorMode::SetPassword, configFile,
                                    parser.value(setPassword), *given);
    }

    // The modes below rebuild an installation's data: each holds the installation, and none
    // runs beside the program (they would change the day under a running refresh).
    if (parser.isSet(demoDay)) {
        try {
            const tv::InstallationSettings settings = tv::InstallationSettings::forRun(namedConfig);
            const QString folder = dataSourceFolder(settings);
            checkWritable(QStringLiteral("database folder"), folder);
            checkWritable(QStringLiteral("working folder"), settings.workFolder());
            const tv::InstallationLock lock(folder);
            tv::Database db(folder, settings.links());
            if (tv::PrepareDemoDay(db, settings, QDate::currentDate()))
                std::printf(
                    "teravolk-init: the demo holds the day of %s\n",
                    qPrintable(QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"))));
            return 0;
        } catch (const tv::DbError& e) {
            std::fprintf(stderr, "teravolk-init: %s\n", qPrintable(e.message()));
            return 1;
        } catch (const tv::SettingsError& e) {
            std::fprintf(stderr, "teravolk-init: %s\n", qPrintable(e.message()));
            return 1;
        }
    }
    if (!parser.isSet(company) || !parser.isSet(user) || !parser.isSet(password)) {
        std::fputs("teravolk-init: --company, --user and --password are required.\n", stderr);
        return 1;
    }
    const std::optional<QString> given = passwordValue(parser.value(password));
    if (!given) return 1;
    try {
        const tv::InstallationSettings settings = tv::InstallationSettings::forRun(namedConfig);
        const QString folder = dataSourceFolder(settings);
        const tv::InstallRequest request{parser.value(company), parser.value(user), *given};
        tv::CheckInstallRequest(request);
        // The folder is made first, so that a program started meanwhile finds the new
        // installation held until it is whole; it and the parents made for it are the owner's.
        // Not in a folder another user may change (nor below one): that user could read the
        // password hashes, or put another database in its place.
        if (const QString why = tv::Database::folderRefusal(folder); !why.isEmpty())
            throw tv::DbError(why);
        if (!tv::MakeOwnerOnlyFolder(folder)) {
            // Named with the folder it would be made in, when that one cannot be written.
            QString at = QFileInfo(folder).absolutePath();
            while (!QFileInfo::exists(at) && QFileInfo(at).absolutePath() != at)
                at = QFileInfo(at).absolutePath();
            const QString why = tv::FolderWriteRefusal(QStringLiteral("folder"), at);
            throw tv::DbError(QStringLiteral("Cannot create the data-source folder %1%2.")
                                  .arg(folder, why.isEmpty() ? QString() : ": " + why));
        }
        checkWritable(QStringLiteral("database folder"), folder);
        if (parser.isSet(demo)) checkWritable(QStringLiteral("working folder"), settings.workFolder());
        const tv::InstallationLock lock(folder);
        tv::CreateDataSource(folder, request);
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
    } catch (const tv::SettingsError& e) {
        std::fprintf(stderr, "teravolk-init: %s\n", qPrintable(e.message()));
        return 1;
    }
}
