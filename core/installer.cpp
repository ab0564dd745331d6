#include "installer.h"

#include <QDir>
#include <QFile>

#include "base_schema.h"
#include "database.h"
#include "field_reader.h"
#include "interaction.h"
#include "login.h"
#include "owner_only.h"
#include "password.h"
#include "schema_columns.h"
#include "schema_upgrade.h"

namespace tv {

namespace {

// Blanks around the id are dropped, only ASCII ones: trimming an ideographic space would make
// another spelling of the id, as upper-casing a dotless i would.
QString trimmedId(const QString& userId) {
    auto blank = [](QChar c) { return c.unicode() < 0x80 && c.isSpace(); };
    qsizetype from = 0, to = userId.size();
    while (from < to && blank(userId[from])) ++from;
    while (to > from && blank(userId[to - 1])) --to;
    return userId.mid(from, to - from);
}

QString operatorId(const QString& userId) {
    const QString given = trimmedId(userId);
    if (given.isEmpty()) throw DbError(QStringLiteral("The user id is required."));
    // Checked before upper-casing, which would make "admın" into "ADMIN".
    if (const auto refused = LoginIdRefusal(given)) throw DbError(*refused);
    const QString id = given.toUpper();
    // The column's width, which the login box takes too.
    const int width = DeclaredColumn(QStringLiteral("USERFILE"), QStringLiteral("USERID")).length;
    if (id.size() > width)
        throw DbError(QStringLiteral("The user id %1 is longer than the %2 characters the login "
                                     "takes.")
                          .arg(id)
                          .arg(width));
    return id;
}

// The refusal of a value named by the option that gave it.
template <class Check>
auto namedBy(const QString& option, Check check) {
    try {
        return check();
    } catch (const DbError& e) {
        throw DbError(QStringLiteral("%1: %2").arg(option, e.message()));
    }
}

void checkPassword(const QString& password) {
    if (password.isEmpty()) throw DbError(QStringLiteral("The password is required."));
    if (const auto refused = LoginPasswordRefusal(password)) throw DbError(*refused);
}

// Whether an operator other than `id` can log in: a stored id the login takes, of another name.
bool otherOperatorExists(Database& db, const QString& id) {
    Rows q = db.query(QStringLiteral("SELECT USERID FROM SYSADM.USERFILE"));
    while (q.next()) {
        const QString stored = q.value(0).toString();
        if (!LoginIdRefusal(stored) && stored.toUpper() != id) return true;
    }
    return false;
}

}  // namespace

QString CheckedCompanyName(const QString& company, const QString& option) {
    // Read as an import reads a key of the column it fills: it reaches the main window's
    // caption, where a control or a bidirectional character would reorder what is shown.
    const ColumnInfo& column = DeclaredColumn(QStringLiteral("PARA"), QStringLiteral("COMPANY"));
    const FieldReading<QString> read = ReadKeyText(company);
    QString why = read.blank ? QStringLiteral("is empty") : read.why;
    if (read && read.value->size() > column.length)
        why = QStringLiteral("is longer than the %1 characters of PARA.%2")
                  .arg(column.length)
                  .arg(column.name);
    if (!why.isEmpty())
        throw DbError(QStringLiteral("%1: %2").arg(option, RefusedFieldText(company, why)));
    return *read.value;
}

QString CheckedOperatorId(const QString& userId, const QString& option) {
    return namedBy(option, [&] { return operatorId(userId); });
}

void CheckOperatorPassword(const QString& password, const QString& option) {
    namedBy(option, [&] { checkPassword(password); });
}

void CheckInstallRequest(const InstallRequest& request) {
    if (request.company.trimmed().isEmpty() || trimmedId(request.userId).isEmpty() ||
        request.password.isEmpty())
        throw DbError(QStringLiteral("The company, the user id and the password are required."));
    CheckedCompanyName(request.company, QStringLiteral("--company"));
    CheckedOperatorId(request.userId, QStringLiteral("--user"));
    CheckOperatorPassword(request.password, QStringLiteral("--password"));
}

void CreateDataSource(const QString& folder, const InstallRequest& request) {
    if (Database::exists(folder))
        throw DbError(
            QStringLiteral("A database exists already in %1; it is left as it is.").arg(folder));
    CheckInstallRequest(request);
    const QString company = CheckedCompanyName(request.company, QStringLiteral("--company"));
    const QString userId = operatorId(request.userId);

    // The database holds the operators' password hashes and the firm's figures: its folder is
    // the owner's alone, made (or found) only where no one else may change it or a folder above.
    if (const QString why = Database::folderRefusal(folder); !why.isEmpty()) throw DbError(why);
    if (!MakeOwnerOnlyFolder(folder) || !QFile::setPermissions(folder, kOwnerOnlyFolder))
        throw DbError(QStringLiteral("Cannot make the data-source folder %1 for its owner only.")
                          .arg(folder));
    Database db(folder, {}, Database::OpenMode::Create);
    Transaction tx(db);
    for (const QString& statement : baseSchemaStatements()) db.exec(statement);
    db.createSequence(QStringLiteral("SYSDBSEQUENCE"));
    for (const char* exchange : {"MCX", "NSE"})
        db.exec(QStringLiteral("INSERT INTO SYSADM.PARA (EXCHANGE, COMPANY) VALUES (?, ?)"),
                {QLatin1String(exchange), company});
    db.exec(QStringLiteral("INSERT INTO SYSADM.USERFILE (USERID, PASSWRD) VALUES (?, ?)"),
            {userId, HashPassword(request.password)});

    // The rest of the schema is what the upgrade run makes. There is no operator here: its
    // error boxes are collected, and any failure leaves no half-made installation behind.
    ScriptedInteraction ui;
    const UpgradeOutcome outcome = UpdateDatabase(db, ui, company);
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
    if (!StoredOperatorIds(db, id).isEmpty())
        throw DbError(QStringLiteral("The operator %1 exists already.").arg(id));
    db.exec(QStringLiteral("INSERT INTO SYSADM.USERFILE (USERID, PASSWRD) VALUES (?, ?)"),
            {id, HashPassword(password)});
    tx.commit();
}

void SetOperatorPassword(Database& db, const QString& userId, const QString& password) {
    const QString id = operatorId(userId);
    checkPassword(password);
    // Every row of the id (rows made outside the system may repeat one), so no old password
    // still logs in; a row of another spelling is not the id's.
    Transaction tx(db);
    const QStringList stored = StoredOperatorIds(db, id);
    if (stored.isEmpty()) throw DbError(QStringLiteral("There is no operator %1.").arg(id));
    const QString hash = HashPassword(password);
    for (const QString& s : stored)
        db.exec(QStringLiteral("UPDATE SYSADM.USERFILE SET PASSWRD = ? WHERE USERID = ?"),
                {hash, s});
    tx.commit();
}

void RemoveOperator(Database& db, const QString& userId) {
    const QString id = operatorId(userId);
    Transaction tx(db);
    const QStringList stored = StoredOperatorIds(db, id);
    if (stored.isEmpty()) throw DbError(QStringLiteral("There is no operator %1.").arg(id));
    if (!otherOperatorExists(db, id))
        throw DbError(QStringLiteral("%1 is the last operator; it cannot be removed.").arg(id));
    for (const QString& s : stored)
        db.exec(QStringLiteral("DELETE FROM SYSADM.USERFILE WHERE USERID = ?"), {s});
    tx.commit();
}

}  // namespace tv
