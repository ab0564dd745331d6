#include "installer.h"

#include <QDir>
#include <QFile>

#include "base_schema.h"
#include "database.h"
#include "interaction.h"
#include "owner_only.h"
#include "password.h"
#include "schema_upgrade.h"

namespace tv {

namespace {

// What the login dialog's boxes take.
constexpr int kUserIdLength = 10;

QString operatorId(const QString& userId) {
    const QString id = userId.trimmed().toUpper();
    if (id.isEmpty()) throw DbError(QStringLiteral("The user id is required."));
    if (const auto refused = LoginIdRefusal(userId.trimmed())) throw DbError(*refused);
    if (id.size() > kUserIdLength)
        throw DbError(QStringLiteral("The user id %1 is longer than the %2 characters the login "
                                     "takes.")
                          .arg(id)
                          .arg(kUserIdLength));
    return id;
}

void checkPassword(const QString& password) {
    if (password.isEmpty()) throw DbError(QStringLiteral("The password is required."));
    if (const auto refused = LoginPasswordRefusal(password)) throw DbError(*refused);
}

bool operatorExists(Database& db, const QString& id) {
    return db.hasRow(QStringLiteral("SELECT 1 FROM SYSADM.USERFILE WHERE UPPER(USERID) = ?"), {id});
}

}  // namespace

void CheckInstallRequest(const InstallRequest& request) {
    if (request.company.trimmed().isEmpty() || request.userId.trimmed().isEmpty() ||
        request.password.isEmpty())
        throw DbError(QStringLiteral("The company, the user id and the password are required."));
    operatorId(request.userId);
    checkPassword(request.password);
}

void CreateDataSource(const QString& folder, const InstallRequest& request) {
    if (Database::exists(folder))
        throw DbError(
            QStringLiteral("A database exists already in %1; it is left as it is.").arg(folder));
    CheckInstallRequest(request);
    const QString userId = operatorId(request.userId);

    // The database holds the operators' password hashes and the firm's figures: its folder is
    // the owner's alone.
    if (!MakeOwnerOnlyFolder(folder) || !QFile::setPermissions(folder, kOwnerOnlyFolder))
        throw DbError(QStringLiteral("Cannot make the data-source folder %1 for its owner only.")
                          .arg(folder));
    Database db(folder, {}, Database::OpenMode::Create);
    Transaction tx(db);
    for (const QString& statement : baseSchemaStatements()) db.exec(statement);
    db.createSequence(QStringLiteral("SYSDBSEQUENCE"));
    for (const char* exchange : {"MCX", "NSE"})
        db.exec(QStringLiteral("INSERT INTO SYSADM.PARA (EXCHANGE, COMPANY) VALUES (?, ?)"),
                {QLatin1String(exchange), request.company.trimmed()});
    db.exec(QStringLiteral("INSERT INTO SYSADM.USERFILE (USERID, PASSWRD) VALUES (?, ?)"),
            {userId, HashPassword(request.password)});

    // The rest of the schema is what the upgrade run makes. There is no operator here: its
    // error boxes are collected, and any failure leaves no half-made installation behind.
    ScriptedInteraction ui;
    const UpgradeOutcome outcome = UpdateDatabase(db, ui, request.company.trimmed());
    if (outcome.failedSteps > 0) {
        QStringList errors;
        for (const QString& line : ui.messages()) errors << line.section('\t', 2);
        throw DbError(QStringLiteral("The schema upgrade failed in %1 step(s): %2")
                          .arg(outcome.failedSteps)
                          .arg(errors.join(QStringLiteral("; "))));
    }
    tx.commit();
}

void AddOperator(Database& db, const QString& userId, const QString& password) {
    const QString id = operatorId(userId);
    checkPassword(password);
    Transaction tx(db);
    if (operatorExists(db, id))
        throw DbError(QStringLiteral("The operator %1 exists already.").arg(id));
    db.exec(QStringLiteral("INSERT INTO SYSADM.USERFILE (USERID, PASSWRD) VALUES (?, ?)"),
            {id, HashPassword(password)});
    tx.commit();
}

void SetOperatorPassword(Database& db, const QString& userId, const QString& password) {
    const QString id = operatorId(userId);
    checkPassword(password);
    // Every row of the id (rows made outside the system may repeat one), so no old password
    // still logs in.
    const int changed =
        db.exec(QStringLiteral("UPDATE SYSADM.USERFILE SET PASSWRD = ? WHERE UPPER(USERID) = ?"),
                {HashPassword(password), id});
    if (changed == 0) throw DbError(QStringLiteral("There is no operator %1.").arg(id));
}

void RemoveOperator(Database& db, const QString& userId) {
    const QString id = operatorId(userId);
    Transaction tx(db);
    if (!operatorExists(db, id)) throw DbError(QStringLiteral("There is no operator %1.").arg(id));
    if (!db.hasRow(QStringLiteral("SELECT 1 FROM SYSADM.USERFILE WHERE UPPER(USERID) <> ?"), {id}))
        throw DbError(QStringLiteral("%1 is the last operator; it cannot be removed.").arg(id));
    db.exec(QStringLiteral("DELETE FROM SYSADM.USERFILE WHERE UPPER(USERID) = ?"), {id});
    tx.commit();
}

}  // namespace tv
