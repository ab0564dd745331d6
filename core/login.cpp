#include "login.h"

#include <QList>
#include <utility>

#include "database.h"

namespace tv {

namespace {

bool operatorIdCharacter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' ||
           u == '-' || u == '.';
}

// The rows of USERFILE (id as stored, password hash) that `userId` names.
QList<std::pair<QString, QString>> operatorRows(Database& db, const QString& userId) {
    QList<std::pair<QString, QString>> rows;
    if (LoginIdRefusal(userId)) return rows;
    Rows q = db.query(
        QStringLiteral("SELECT USERID, PASSWRD FROM sysadm.USERFILE WHERE UPPER(USERID) = ?"),
        {userId});
    while (q.next()) {
        const QString stored = q.value(0).toString();
        // UPPER of a stored "admın" is "ADMIN" too: such a row belongs to no id.
        if (!LoginIdRefusal(stored)) rows.append({stored, q.value(1).toString()});
    }
    return rows;
}

}  // namespace

std::optional<QString> LoginIdRefusal(const QString& userId) {
    for (qsizetype i = 0; i < userId.size(); ++i) {
        const QChar c = userId[i];
        if (operatorIdCharacter(c)) continue;
        // Every character before it is ASCII: its place counts characters and UTF-16 units alike.
        const char32_t code =
            c.isHighSurrogate() && i + 1 < userId.size() && userId[i + 1].isLowSurrogate()
                ? QChar::surrogateToUcs4(c, userId[i + 1])
                : c.unicode();
        return QStringLiteral(
                   "The user id holds U+%1 at position %2; an operator id holds only "
                   "ASCII letters, digits, '_', '-' and '.'.")
            .arg(QString::number(code, 16).toUpper().rightJustified(4, QLatin1Char('0')))
            .arg(i + 1);
    }
    return std::nullopt;
}

QStringList StoredOperatorIds(Database& db, const QString& userId) {
    QStringList ids;
    for (const auto& row : operatorRows(db, userId)) ids << row.first;
    ids.removeDuplicates();
    return ids;
}

qint64 OperatorNumber(Database& db, const QString& userId) {
    if (LoginIdRefusal(userId)) return 0;
    return db
        .scalar(QStringLiteral("SELECT MIN(rowid) FROM sysadm.USERFILE WHERE UPPER(USERID) = ?"),
                {userId.toUpper()})
        .toLongLong();
}

bool CheckLogin(Database& db, const QString& userId, const QString& password,
                const PasswordCheck& matches) {
    if (userId.isEmpty() || password.isEmpty()) return false;  // empty boxes match no row
    const auto rows = operatorRows(db, userId);
    for (const auto& row : rows)
        if (matches(row.second, password)) return true;
    if (rows.isEmpty()) matches(DummyPasswordHash(), password);  // its answer does not count
    return false;
}

}  // namespace tv
