#include "password.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

#include "interaction.h"

namespace tv {

namespace {

constexpr int kIterations = 20000;
constexpr int kKeyLength = 32;

QByteArray derive(const QString& password, const QByteArray& salt, int iterations) {
    return QPasswordDigestor::deriveKeyPbkdf2(
        QCryptographicHash::Sha256, password.toUpper().toUtf8(), salt, iterations, kKeyLength);
}

}  // namespace

namespace {

// Why `text`, the `what` of a login, holds a character no key types into the login box.
std::optional<QString> untypedCharacter(const QString& text, const QString& what) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char* kind = nullptr;
        if (c.category() == QChar::Other_Control)
            kind = "a control character";
        else if (IsBidiControl(c))
            kind = "a character that reorders the text shown";
        else if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            kind = "half of a character";
        if (kind)
            return QStringLiteral("The %1 holds %2 (U+%3 at position %4), which the login cannot "
                                  "take.")
                .arg(what, QLatin1String(kind),
                     QString::number(c.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0')))
                .arg(i + 1);
    }
    return std::nullopt;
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
    return untypedCharacter(password, QStringLiteral("password"));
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
