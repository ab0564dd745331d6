#pragma once

// The operator's login against SYSADM.USERFILE.

#include <QString>
#include <functional>

#include "password.h"

namespace tv {

class Database;

// True when USERFILE has the user id (compared upper-cased on the stored side, as typed on the
// other) with that password (compared without regard to letter case against the stored hash).
// A wrong password takes as long whether or not the id exists: an unknown id is checked against
// a dummy hash of the same cost, so ids cannot be told apart by the time a login takes.
// `matches` compares a stored hash with the typed password (PasswordMatches).
using PasswordCheck = std::function<bool(const QString& storedHash, const QString& typed)>;
bool CheckLogin(Database& db, const QString& userId, const QString& password,
                const PasswordCheck& matches = PasswordMatches);

// The default login's user id.
inline const QString kDefaultUserId = QStringLiteral("ORBELL");

}  // namespace tv
