#include "login.h"

#include "database.h"
#include "password.h"

namespace tv {

bool CheckLogin(Database& db, const QString& userId, const QString& password) {
    if (userId.isEmpty() || password.isEmpty()) return false;  // empty boxes match no row
    QSqlQuery q = db.query(
        QStringLiteral("SELECT PASSWRD FROM sysadm.USERFILE WHERE UPPER(USERID) = ?"), {userId});
    while (q.next())
        if (PasswordMatches(q.value(0).toString(), password)) return true;
    return false;
}

}  // namespace tv
