#include "drop_temp_tables.h"

#include <QDate>
#include <QRegularExpression>

#include "database.h"
#include "interaction.h"
#include "settings.h"

namespace tv {

namespace {

// Compares without stopping at the first difference, so the time taken tells nothing.
bool SameCode(const QString& a, const QString& b) {
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    unsigned diff = x.size() == y.size() ? 0u : 1u;
    for (qsizetype i = 0; i < x.size(); ++i)
        diff |=
            static_cast<unsigned char>(x[i]) ^ static_cast<unsigned char>(i < y.size() ? y[i] : 0);
    return diff == 0;
}

void NotConnected(Interaction& ui) {
    ui.message(QStringLiteral("Database is not Connected"), QStringLiteral("Validate"),
               Icon::Exclamation);
}

}  // namespace

bool DropTablesCodeAccepted(const InstallationSettings& settings, Interaction& ui) {
    const std::optional<QString> typed = ui.secretInput(QStringLiteral("Enter Password"));
    const QString code = settings.value(QStringLiteral("secrets/drop_tables_code"));
    return typed && !code.isEmpty() && SameCode(*typed, code);
}

QString DropTablePrefix(const QString& exchange) {
    if (exchange == QLatin1String("MCX")) return QStringLiteral("MC");
    if (exchange == QLatin1String("NSE")) return QStringLiteral("NC");
    if (exchange == QLatin1String("USE")) return QStringLiteral("UC");
    if (exchange == QLatin1String("BSE")) return QStringLiteral("BC");
    return {};
}

DropTempTables::DropTempTables() = default;
DropTempTables::~DropTempTables() = default;

bool DropTempTables::Connect(const InstallationSettings& settings, Interaction& ui) {
    try {
        adminCon_.reset();
        connected_ = false;
        const QString folder = settings.dataSourceFolder();
        if (folder.isEmpty())
            throw DbError(QStringLiteral("The data source %1 is not named in the settings %2.")
                              .arg(kDataSourceName, settings.file()));
        adminCon_ = std::make_unique<Database>(folder);
    } catch (const DbError& e) {
        ui.message(e.message(), QStringLiteral("Error"), Icon::Exclamation);
        return false;
    }
    ui.message(QStringLiteral("Successfully Connected"), QStringLiteral("Message"),
               Icon::Information);
    connected_ = true;
    return true;
}

DropTempTables::Listing DropTempTables::Show(Interaction& ui, bool exchangeChosen,
                                             const QString& year) {
    if (!connected_) {
        NotConnected(ui);
        return {ShowRefusal::NotConnected, {}};
    }
    if (!exchangeChosen || tablePrefix_.isEmpty()) {
        ui.message(QStringLiteral("Exchange is not Selected"), QStringLiteral("Alert"),
                   Icon::Information);
        return {ShowRefusal::NoExchange, {}};
    }
    if (year.isEmpty()) {
        ui.message(QStringLiteral("Year is Mandatory"), QStringLiteral("Alert"), Icon::Information);
        return {ShowRefusal::YearMissing, {}};
    }
    static const QRegularExpression yearForm(QStringLiteral("^[0-9]{2,4}$"));
    if (!yearForm.match(year).hasMatch()) {
        ui.message(QStringLiteral("Invalid Year"), QStringLiteral("Alert"), Icon::Information);
        return {ShowRefusal::YearInvalid, {}};
    }
    // The pattern narrows the search; only the prefix followed by a real date ddMMyyyy counts
    // (not NCDEX... or other tables that happen to share the prefix).
    const QRegularExpression dayTable(QStringLiteral("^%1([0-9]{8})$").arg(tablePrefix_));
    Rows q = adminCon_->query(
        QStringLiteral("SELECT TABLE_NAME FROM DBA_TABLES WHERE TABLE_NAME LIKE ? AND "
                       "OWNER='SYSADM' ORDER BY TABLE_NAME"),
        {tablePrefix_ + QLatin1Char('%') + year});
    Listing listing;
    while (q.next()) {
        const QString name = q.value(0).toString();
        const QRegularExpressionMatch m = dayTable.match(name);
        if (!m.hasMatch()) continue;
        const QDate date = QDate::fromString(m.captured(1), QStringLiteral("ddMMyyyy"));
        if (date.isValid() && m.captured(1).endsWith(year)) listing.tables << name;
    }
    return listing;
}

int DropTempTables::Proceed(Interaction& ui, const QStringList& tables) {
    if (!connected_) {
        NotConnected(ui);
        return 0;
    }
    if (tables.isEmpty()) return 0;
    int dropped = 0;
    try {
        BusyCursor busy(ui);
        for (const QString& table : tables) {
            adminCon_->exec(DropStatement(checkedIdentifier(table)));
            ++dropped;
        }
    } catch (const DbError& e) {
        ui.message(e.message(), QStringLiteral("Error"), Icon::Critical);
        return dropped;
    }
    ui.message(QStringLiteral("Succesfully Updated"), QStringLiteral("Message"), Icon::Information);
    return dropped;
}

QString DropTempTables::DropStatement(const QString& table) {
    return QStringLiteral("DROP TABLE SYSADM.") + table;
}

}  // namespace tv
