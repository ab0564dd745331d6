#include "back_office_link.h"

#include <QRegularExpression>

#include "database.h"

namespace tv {

QString BackOfficeLinkName(const SettingsGlobals& settings, BackOffice backOffice) {
    switch (backOffice) {
        case BackOffice::Currency:
            return settings.CurrLink;
        case BackOffice::Pro:
            return settings.ProCurrLink;
        case BackOffice::FxData:
            return kFxDataLink;
    }
    return {};
}

QString OpenBackOfficeLink(Database& db, const QString& linkName) {
    const QString name = linkName.trimmed().toUpper();
    if (name.isEmpty())
        throw DbError(QStringLiteral(
            "No back-office database link is set (the link name in the system parameters is "
            "empty)."));
    // The name is built into statement text, so it must be a plain identifier.
    static const QRegularExpression identifier(QStringLiteral(R"(^[A-Z][A-Z0-9_$#]{0,29}$)"));
    if (!identifier.match(name).hasMatch())
        throw DbError(QStringLiteral("The back-office database link name \"%1\" is not a valid "
                                     "link name.")
                          .arg(linkName));
    if (db.inTransaction() &&
        !db.hasRow(QStringLiteral("SELECT 1 FROM pragma_database_list WHERE UPPER(name) = ?"),
                   {name}))
        throw DbError(QStringLiteral("The back-office database link %1 must be opened before the "
                                     "transaction begins.")
                          .arg(name));
    db.attachLink(name);
    return name;
}

}  // namespace tv
