#pragma once

// Login passwords are kept as salted hashes of the upper-cased password (logins compare without
// regard to letter case), never in clear text.

#include <QString>

namespace tv {

QString HashPassword(const QString& password);
bool PasswordMatches(const QString& storedHash, const QString& typedPassword);

}  // namespace tv
