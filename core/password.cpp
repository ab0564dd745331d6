#include "password.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace tv {

namespace {

constexpr int kIterations = 20000;
constexpr int kKeyLength = 32;

QByteArray derive(const QString& password, const QByteArray& salt, int iterations) {
    return QPasswordDigestor::deriveKeyPbkdf2(
        QCryptographicHash::Sha256, password.toUpper().toUtf8(), salt, iterations, kKeyLength);
}

}  // namespace

std::optional<QString> LoginPasswordRefusal(const QString& password) {
    const QString typed = password.toUpper();
    if (typed.size() > kLoginPasswordLength)
        return typed.size() == password.size()
                   ? QStringLiteral(
                         "The password is longer than the %1 characters the login "
                         "takes.")
                         .arg(kLoginPasswordLength)
                   : QStringLiteral(
                         "The password is longer than the %1 characters the login "
                         "takes once in capitals, as the login box types it (%2 "
                         "characters).")
                         .arg(kLoginPasswordLength)
                         .arg(typed.size());
    for (qsizetype i = 0; i < password.size(); ++i)
        if (password[i].category() == QChar::Other_Control)
            return QStringLiteral(
                       "The password holds a control character (U+%1 at position "
                       "%2), which the login cannot take.")
                .arg(QString::number(password[i].unicode(), 16)
                         .toUpper()
                         .rightJustified(4, QLatin1Char('0')))
                .arg(i + 1);
    return std::nullopt;
}

QString HashPassword(const QString& password) {
    QByteArray salt(16, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), salt.size() / 4);
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toHex()),
             QString::fromLatin1(derive(password, salt, kIterations).toHex()));
}

QString DummyPasswordHash() {
    // A fixed salt and a key of zeros, which no password derives to.
    static const QString hash = QStringLiteral("pbkdf2-sha256$%1$%2$%3")
                                    .arg(kIterations)
                                    .arg(QString(32, '0'), QString(kKeyLength * 2, '0'));
    return hash;
}

bool PasswordMatches(const QString& storedHash, const QString& typedPassword) {
    const QStringList parts = storedHash.split('$');
    if (parts.size() != 4 || parts[0] != QLatin1String("pbkdf2-sha256")) return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations <= 0) return false;
    const QByteArray expected = QByteArray::fromHex(parts[3].toLatin1());
    const QByteArray actual =
        derive(typedPassword, QByteArray::fromHex(parts[2].toLatin1()), iterations);
    if (expected.size() != actual.size()) return false;
    unsigned char diff = 0;  // no early exit: the time taken says nothing of the hash
    for (int i = 0; i < actual.size(); ++i) diff |= expected[i] ^ actual[i];
    return diff == 0;
}

}  // namespace tv
