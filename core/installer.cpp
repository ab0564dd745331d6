#include "installer.h"

#include "base_schema.h"
#include "database.h"
#include "interaction.h"
#include "password.h"
#include "schema_upgrade.h"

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

}  // namespace tv
