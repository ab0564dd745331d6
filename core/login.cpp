#include "login.h"

#include "database.h"

namespace tv {

bool CheckLogin(Database& db, const QString& userId, const QString& password,
                const PasswordCheck& matches) {
    if (userId.isEmpty() || password.isEmpty()) return false;  // empty boxes match no row
    QSqlQuery q = db.query(
        QStringLiteral("SELECT PASSWRD FROM sysadm.USERFILE WHERE UPPER(USERID) = ?"), {userId});
    bool known = false;
    while (q.next()) {
        known = true;
        if (matches(q.value(0).toString(), password)) return true;
    }
    if (!known) matches(DummyPasswordHash(), password);  // its answer does not count
    return false;
}

}  // namespace tv
