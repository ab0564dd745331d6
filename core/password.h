#pragma once

// Login passwords are kept as salted hashes of the upper-cased password (logins compare without
// regard to letter case), never in clear text.

#include <QString>
#include <optional>

namespace tv {

// What the login dialog's password box holds: it upper-cases each key as it is typed ("ß" goes
// in as "SS") and takes at most this many characters of the result.
inline constexpr int kLoginPasswordLength = 20;

// Why `password` could never be typed into the login box: its login form (upper-cased) longer
// than the box, or a character no key types in it: a control character (a NUL, a tab, a line end
// read from a file), a bidi control (IsBidiControl) or half of a surrogate pair. nullopt when it
// can be typed. The reason never quotes the password.
std::optional<QString> LoginPasswordRefusal(const QString& password);

QString HashPassword(const QString& password);
bool PasswordMatches(const QString& storedHash, const QString& typedPassword);
// A hash of the same cost as HashPassword's that no password matches: a login with an unknown id
// is checked against it, so that it takes as long as a wrong password of a known id.
QString DummyPasswordHash();

}  // namespace tv
