#include "installer.h"

#include "base_schema.h"
#include "database.h"
#include "password.h"

namespace tv {

void CreateDataSource(const QString& folder, const InstallRequest& request) {
    if (Database::exists(folder))
        throw DbError(
            QStringLiteral("A database exists already in %1; it is left as it is.").arg(folder));
    if (request.company.trimmed().isEmpty() || request.userId.trimmed().isEmpty() ||
        request.password.isEmpty())
        throw DbError(QStringLiteral("The company, the user id and the password are required."));

    Database db(folder, {}, Database::OpenMode::Create);
    Transaction tx(db);
    for (const QString& statement : baseSchemaStatements()) db.exec(statement);
    db.createSequence(QStringLiteral("SYSDBSEQUENCE"));
    for (const char* exchange : {"MCX", "NSE"})
        db.exec(QStringLiteral("INSERT INTO SYSADM.PARA (EXCHANGE, COMPANY) VALUES (?, ?)"),
                {QLatin1String(exchange), request.company.trimmed()});
    db.exec(QStringLiteral("INSERT INTO SYSADM.USERFILE (USERID, PASSWRD) VALUES (?, ?)"),
            {request.userId.trimmed(), HashPassword(request.password)});
    tx.commit();
}

}  // namespace tv
