#include "trade_table.h"

#include <QStringList>

#include "database.h"

namespace tv {

QString DayTradeTableName(const QString& prefix, const QString& workingDate) {
    QString digits = workingDate;
    digits.remove(QLatin1Char('-'));
    return checkedIdentifier(prefix + digits);
}

QString DayTradeTableDdl(Database& db, const QString& name) {
    const QList<ColumnInfo> columns =
        db.columns(QStringLiteral("SYSADM"), QStringLiteral("COTRNMAST"));
    if (columns.isEmpty()) throw DbError(QStringLiteral("table SYSADM.COTRNMAST does not exist"));
    QStringList defs;
    for (const ColumnInfo& c : columns) defs << c.name + QLatin1Char(' ') + c.declaredType;
    return QStringLiteral("CREATE TABLE SYSADM.%1 (%2)")
        .arg(checkedIdentifier(name), defs.join(QStringLiteral(", ")));
}

bool PrepareDayTradeTable(Database& db, const QString& name, DayTableImport kind) {
    const QString t = checkedIdentifier(name);
    const bool exists =
        kind == DayTableImport::Loader
            ? db.hasRow(QStringLiteral("select table_name from dba_tables where table_name=?"), {t})
            : db.hasRow(QStringLiteral("select table_name from dba_tables where table_name=? and "
                                       "owner='SYSADM'"),
                        {t});
    if (!exists) {
        // Made from the live layout of COTRNMAST, so columns added later are copied too.
        db.exec(DayTradeTableDdl(db, t));
        db.exec(QStringLiteral("create index SYSADM.%1_idx on SYSADM.%1(tradeno,orderno,"
                               "trade_time,trn_qty)")
                    .arg(t));
    }
    if (kind == DayTableImport::Loader) {
        Rows q = db.query(QStringLiteral("SELECT CONSTRAINT_NAME FROM DBA_CONSTRAINTS WHERE "
                                              "OWNER='SYSADM' AND TABLE_NAME = ?"),
                               {t});
        QStringList constraints;
        while (q.next()) constraints << q.value(0).toString();
        for (const QString& c : constraints)
            db.exec(QStringLiteral("ALTER TABLE SYSADM.%1 DROP CONSTRAINT %2")
                        .arg(t, checkedIdentifier(c)));
    }
    return !exists;
}

void EnsureImpFlagIndex(Database& db, const QString& name, DayTableImport kind) {
    const QString t = checkedIdentifier(name);
    const bool has =
        kind == DayTableImport::Loader
            ? db.hasRow(QStringLiteral("select index_name from DBA_ind_columns where table_name "
                                       "=? and column_name='IMP_FLAG'"),
                        {t})
            : db.hasRow(QStringLiteral("select index_name from dba_ind_columns where table_name "
                                       "=? and table_owner='SYSADM' and column_name='IMP_FLAG'"),
                        {t});
    if (!has) db.exec(QStringLiteral("create index SYSADM.%1_idx1 on SYSADM.%1(imp_flag)").arg(t));
}

}  // namespace tv
