// teravolk-lrate: stores one live broadcast rate by token, for a broadcast reader outside the
// program. Each run is one call of RMSPKG.UPD_LRATE on the TERAVOLK data source and commits by
// itself. A token that no contract of its table holds (as after a full data refresh) is refused,
// named, with nothing stored.
//
//   teravolk-lrate [--config FILE] [--] LTOKEN LRATE EXCH LHIGHRATE LLOWRATE LAVGRATE LTRDQTY
//                  LCLOSERATE LTTIME

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <optional>

#include "database.h"
#include "field_reader.h"
#include "live_rate.h"
#include "no_core_files.h"
#include "settings.h"

namespace {

const QStringList kArguments = {
    QStringLiteral("LTOKEN"),    QStringLiteral("LRATE"),      QStringLiteral("EXCH"),
    QStringLiteral("LHIGHRATE"), QStringLiteral("LLOWRATE"),   QStringLiteral("LAVGRATE"),
    QStringLiteral("LTRDQTY"),   QStringLiteral("LCLOSERATE"), QStringLiteral("LTTIME")};

// The digits of the whole arguments' columns: TOKEN NUMBER(10), TRDQTY and LTIME NUMBER(15);
// 0 for a rate, a number its column rounds to its scale. EXCH is a text.
constexpr int kWholeDigitsOf[] = {10, 0, 0, 0, 0, 0, 15, 0, 15};

// An argument read as its column takes it: a token, a traded quantity and a time in seconds
// are whole, so "2.5" is refused, never rounded to a quantity nobody traded.
std::optional<double> readArgument(int i, const QString& text, QString* why) {
    if (kWholeDigitsOf[i] > 0) {
        const tv::FieldReading<qint64> r = tv::ReadWholeText(text, kWholeDigitsOf[i]);
        if (r) return static_cast<double>(*r.value);
        *why = r.blank ? QStringLiteral("is empty") : r.why;
    } else {
        const tv::FieldReading<double> r = tv::ReadNumberText(text);
        if (r) return *r.value;
        *why = r.blank ? QStringLiteral("is empty") : r.why;
    }
    return std::nullopt;
}

int fail(const QString& message) {
    std::fprintf(stderr, "teravolk-lrate: %s\n", qPrintable(message));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // It may wait long for the database; a crash meanwhile leaves nothing of its memory.
    tv::NoCoreFiles();
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Stores a live broadcast rate by token: EXCH H writes SECUMCURR (LTTIME in seconds from "
        "01-01-1970), C writes SECUCDS and Y writes SECUBSX (from 01-01-1980); any other EXCH "
        "writes nothing. A token that no contract of its table holds is refused (exit 1)."));
    parser.addHelpOption();
    const QCommandLineOption config(QStringLiteral("config"),
                                    QStringLiteral("The installation settings file."),
                                    QStringLiteral("FILE"));
    parser.addOption(config);
    for (const QString& name : kArguments) parser.addPositionalArgument(name, QString());
    // A negative figure after the token is a value, not an option.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);

    if (!parser.parse(app.arguments())) return fail(parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) parser.showHelp(0);

    const QStringList args = parser.positionalArguments();
    if (args.size() != kArguments.size())
        return fail(QStringLiteral("expected %1 arguments (%2), got %3")
                        .arg(kArguments.size())
                        .arg(kArguments.join(' '))
                        .arg(args.size()));
    double numbers[9] = {};
    for (int i = 0; i < args.size(); ++i) {
        if (i == 2) continue;  // EXCH
        QString why;
        const std::optional<double> v = readArgument(i, args.at(i), &why);
        if (!v)
            return fail(QStringLiteral("argument %1: %2; nothing was stored")
                            .arg(kArguments.at(i), tv::RefusedFieldText(args.at(i), why)));
        numbers[i] = *v;
    }

    try {
        // A --config that names no settings file is refused: defaults made there would send the
        // rate to the default installation.
        // A rate needs the data source and its links, never a secret: none is read.
        const tv::InstallationSettings settings = tv::InstallationSettings::forRun(
            parser.isSet(config) ? std::optional(parser.value(config)) : std::nullopt,
            tv::InstallationSettings::Secrets::Leave);
        const QString folder = settings.dataSourceFolder();
        if (folder.isEmpty())
            return fail(QStringLiteral("The settings %1 name no folder for the data source %2.")
                            .arg(settings.file(), tv::kDataSourceName));
        if (const QString why = tv::FolderWriteRefusal(QStringLiteral("database folder"), folder);
            !why.isEmpty())
            return fail(why);
        tv::Database db(folder, settings.links());
        const tv::LiveRateWrite written =
            tv::UPD_LRATE(db, numbers[0], numbers[1], args.at(2), numbers[3], numbers[4],
                          numbers[5], numbers[6], numbers[7], numbers[8]);
        // A rate no contract took is lost: the reader is told (as after a full data refresh has
        // emptied the token tables), not left to believe it stored.
        if (!written.table.isEmpty() && written.rows == 0)
            return fail(QStringLiteral("no contract of SYSADM.%1 holds the token %2: the rate was "
                                       "not stored")
                            .arg(written.table, args.at(0)));
        return 0;
    } catch (const tv::DbError& e) {
        return fail(e.message());
    } catch (const tv::SettingsError& e) {
        return fail(e.message());
    } catch (const std::exception& e) {
        return fail(QString::fromLocal8Bit(e.what()));
    }
}
