#include "data_tuning.h"

#include <QSqlQuery>
#include <vector>

#include "database.h"
#include "db_helpers.h"
#include "interaction.h"

namespace tv {

namespace {

struct RebuiltIndex {
    const char* prefix;   // the index name before its number
    int firstNumber;      // where the search for a free name starts
    const char* columns;  // the table's columns, in order
};

struct TunedTable {
    const char* table;
    bool mayBeMissing;  // the staging tables are skipped without a word when missing
    std::vector<RebuiltIndex> indexes;
};

const std::vector<TunedTable>& tunedTables() {
    static const std::vector<TunedTable> tables = {
        {"TRBSE", true, {{"TRBSE_IDX", 1, "TRADENO,ORDERNO1,ORDERNO2,TRN_QTY"}}},
        {"TRNSE", true, {{"TRNSE_IDX", 1, "TRADENO,ORDERNO,TRN_QTY"}}},
        {"COTRNMAST",
         false,
         {{"COTRNMAST_IDX", 1, "TRADE_DATE,TRADENO,ORDERNO,TRN_QTY"},
          {"COTRNMAST_IDX", 2, "EXCHANGE"}}},
    };
    return tables;
}

// The table's own indexes in SYSADM; SQLite's automatic indexes (of keys) are the table's own
// and cannot be dropped.
QStringList indexesOf(Database& db, const QString& table) {
    Rows q = db.query(
        QStringLiteral(" select distinct index_name from dba_ind_columns where table_name=? and "
                       "table_owner='SYSADM'"),
        {table});
    QStringList names;
    while (q.next()) {
        const QString name = q.value(0).toString();
        if (!name.startsWith(QLatin1String("SQLITE_AUTOINDEX"))) names << name;
    }
    return names;
}

QString freeIndexName(Database& db, const QString& prefix, int from) {
    int n = from;
    while (IndexExists(db, prefix + QString::number(n), QStringLiteral("SYSADM"))) ++n;
    return prefix + QString::number(n);
}

void rebuild(Database& db, const TunedTable& t) {
    const QString table = QLatin1String(t.table);
    Transaction transaction(db);
    for (const QString& name : indexesOf(db, table))
        db.exec(QStringLiteral("drop index SYSADM.") + checkedIdentifier(name));
    for (const RebuiltIndex& index : t.indexes) {
        const QString name = freeIndexName(db, QLatin1String(index.prefix), index.firstNumber);
        db.exec(QStringLiteral("create index SYSADM.%1 on SYSADM.%2(%3)")
                    .arg(name, table, QLatin1String(index.columns)));
    }
    transaction.commit();
}

}  // namespace

QStringList TuningAnalyzedTables() {
    return {QStringLiteral("COTRNMAST"),   QStringLiteral("NETPOS"),
            QStringLiteral("CLIENT_SUMM"), QStringLiteral("PARTYMST"),
            QStringLiteral("LIVEMARGIN"),  QStringLiteral("SYMBOLMARGIN")};
}

bool RunDataTuning(Database& db, Interaction& ui,
                   const std::function<void(const QString&)>& status) {
    try {
        for (const TunedTable& t : tunedTables()) {
            if (t.mayBeMissing && !TableExists(db, QLatin1String(t.table))) continue;
            rebuild(db, t);
        }
        for (const QString& table : TuningAnalyzedTables()) {
            if (status) status(QStringLiteral("Analyze Table ") + table);
            // SQLite's ANALYZE names an unknown table silently only in some versions; a missing
            // table is a failure of the run either way.
            if (!db.hasRow(QStringLiteral("select table_name from dba_tables where owner='SYSADM' "
                                          "and table_name=?"),
                           {table}))
                throw DbError(QStringLiteral("Table SYSADM.%1 does not exist.").arg(table));
            db.exec(QStringLiteral("ANALYZE SYSADM.") + table);
        }
    } catch (const DbError& e) {
        ShowError(ui, e);
        return false;
    }
    ui.message(QStringLiteral("Data Analyzed Successfully"), QStringLiteral("Message"),
               Icon::Information);
    return true;
}

}  // namespace tv
