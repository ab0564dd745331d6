#pragma once

// The operator's login against SYSADM.USERFILE.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "password.h"

namespace tv {

class Database;

// What an operator id may hold: ASCII letters, digits, '_', '-' and '.'. Ids compare upper-cased,
// and beyond ASCII upper-casing makes one id of several spellings ("admın" with a dotless i is
// "ADMIN" in capitals; "ADMİN" and a full-width "ＡＤＭＩＮ" look like it). nullopt when `userId`
// holds only those; otherwise the refusal, naming the first other character by its code point
// and its position (from 1).
std::optional<QString> LoginIdRefusal(const QString& userId);

// The ids of USERFILE, as stored, that `userId` names: those that upper-case to it. A stored id
// holding a character LoginIdRefusal refuses (made outside the system) is named by no id, so it
// is never reached through another spelling. Empty when `userId` itself is refused.
QStringList StoredOperatorIds(Database& db, const QString& userId);

// True when USERFILE has the user id (compared upper-cased on the stored side, as typed on the
// other) with that password (compared without regard to letter case against the stored hash).
// An id LoginIdRefusal refuses, typed or stored, is not found.
// A wrong password takes as long whether or not the id exists: an unknown id is checked against
// a dummy hash of the same cost, so ids cannot be told apart by the time a login takes.
// `matches` compares a stored hash with the typed password (PasswordMatches).
using PasswordCheck = std::function<bool(const QString& storedHash, const QString& typed)>;
bool CheckLogin(Database& db, const QString& userId, const QString& password,
                const PasswordCheck& matches = PasswordMatches);

// The number of `userId`'s login row (its first, as stored), which Oracle's UID gives of the
// operator; 0 when USERFILE has none.
qint64 OperatorNumber(Database& db, const QString& userId);

// The default login's user id.
inline const QString kDefaultUserId = QStringLiteral("ORBELL");

}  // namespace tv
