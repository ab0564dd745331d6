#pragma once

// The operator's login against SYSADM.USERFILE.

#include <QString>

namespace tv {

class Database;

// True when USERFILE has the user id (compared upper-cased on the stored side, as typed on the
// other) with that password (compared without regard to letter case against the stored hash).
bool CheckLogin(Database& db, const QString& userId, const QString& password);

// The default login's user id.
inline const QString kDefaultUserId = QStringLiteral("ORBELL");

}  // namespace tv
