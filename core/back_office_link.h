#pragma once

// The back-office databases, reached through database links: a far table is named in a
// statement as TABLE@LINK (a far schema in front is dropped), and the link is the database file
// that the [links] section of the installation settings gives for that name.

#include <QString>

#include "session.h"

namespace tv {

class Database;

enum class BackOffice {
    Currency,  // the currency back office: CurrLink
    Pro,       // the second ("Pro") back office: ProCurrLink
    FxData,    // the third back office, under the fixed link name FXDATA
};

inline const QString kFxDataLink = QStringLiteral("FXDATA");

// The link name that the settings give a back office (possibly empty).
QString BackOfficeLinkName(const SettingsGlobals& settings, BackOffice backOffice);

// Makes a link ready for statements: the name must be set, be an identifier and be listed in
// the installation's [links], and its database file must exist; the file is then attached.
// Throws DbError naming the link and the cause. Returns the name, upper case, safe to build into
// statement text as TABLE@NAME. SQLite cannot attach inside a transaction: call this before one
// begins.
QString OpenBackOfficeLink(Database& db, const QString& linkName);

}  // namespace tv
