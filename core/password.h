#pragma once

// Login passwords are kept as salted hashes of the upper-cased password (logins compare without
// regard to letter case), never in clear text.

#include <QString>

namespace tv {

QString HashPassword(const QString& password);
bool PasswordMatches(const QString& storedHash, const QString& typedPassword);
// A hash of the same cost as HashPassword's that no password matches: a login with an unknown id
// is checked against it, so that it takes as long as a wrong password of a known id.
QString DummyPasswordHash();

}  // namespace tv
