#include "db_helpers.h"

#include "database.h"
#include "interaction.h"
#include "oracle_values.h"

namespace tv {

void ShowError(Interaction& ui, const QString& description) {
    ui.setBusy(false);
    ui.message(description, QStringLiteral("Error"), Icon::Information, Buttons::Ok);
}

void ShowError(Interaction& ui, const std::exception& error) {
    if (const auto* db = dynamic_cast<const DbError*>(&error))
        ShowError(ui, db->message());
    else
        ShowError(ui, QString::fromStdString(error.what()));
}

bool TableExists(Database& db, const QString& tableName) {
    return db.hasRow(QStringLiteral("select table_name from dba_tables where table_name=?"),
                     {tableName});
}

bool ColumnExists(Database& db, const QString& tableName, const QString& columnName) {
    return db.hasRow(QStringLiteral("select column_name from dba_tab_columns where "
                                    "table_name=? and column_name=?"),
                     {tableName.toUpper(), columnName.toUpper()});
}

bool IndexExists(Database& db, const QString& indexName, const QString& owner) {
    return db.hasRow(QStringLiteral("select index_name from dba_indexes where index_name=? and "
                                    "owner=?"),
                     {indexName, owner});
}

bool PackageExists(Database& db, const QString& packageName) {
    return db.hasRow(QStringLiteral("select * from dba_objects where object_name = ? and "
                                    "object_type = 'PACKAGE' AND OWNER='SYSADM'"),
                     {packageName});
}

QDate ToOraDate(const QString& dateText) {
    const auto dt = parseDateMask(dateText, QStringLiteral("dd-mm-yyyy"));
    if (!dt)
        throw DbError(
            QStringLiteral("not a valid date for the format dd-mm-yyyy: '%1'").arg(dateText));
    return dt->date();
}

qint64 GetNextSequence(Database& db) {
    return db.nextSequence(QStringLiteral("SYSDBSEQUENCE"));
}

}  // namespace tv
