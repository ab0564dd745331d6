#pragma once

// The installer's part: a new data source with the base tables the system expects to find, the
// firm's company rows and one operator, brought to the whole schema by the upgrade run; and the
// operators of an existing installation (USERFILE).

#include <QString>

namespace tv {

class Database;

struct InstallRequest {
    QString company;   // the firm's name, in the 'MCX' and 'NSE' rows of PARA
    QString userId;    // the one operator of USERFILE
    QString password;  // stored as a hash
};

// Throws DbError when the request cannot make an installation (a value missing or too long).
void CheckInstallRequest(const InstallRequest& request);

// Creates the data source in `folder` (made readable by its owner only); throws DbError when a
// database exists there already (nothing is touched then) or when a step fails.
void CreateDataSource(const QString& folder, const InstallRequest& request);

// Operators are kept as the login dialog finds them: the id trimmed of ASCII blanks and in upper
// case (its box takes 10 characters), the password hashed (its box takes 20). An id holding any
// character but ASCII letters, digits, '_', '-' and '.' is refused, naming it (LoginIdRefusal).
// Each throws DbError naming the reason, and then changes nothing.
// Adds an operator; an id that exists already is refused.
void AddOperator(Database& db, const QString& userId, const QString& password);
// Gives an operator a new password; the old one no longer logs in.
void SetOperatorPassword(Database& db, const QString& userId, const QString& password);
// Removes an operator; the last one is refused, so the installation keeps a way in.
void RemoveOperator(Database& db, const QString& userId);

}  // namespace tv
