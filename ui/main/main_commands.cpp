#include "main_commands.h"

#include <QFileInfo>

#include "back_office_link.h"
#include "database.h"
#include "db_helpers.h"
#include "settings.h"

namespace tv {

void StoreClosingData(Database& db) {
    // SQLite's DDL is transactional: a failed copy brings the dropped table back.
    Transaction t(db);
    if (db.hasRow(QStringLiteral("select *  from dba_tables where table_name='CLIENT_SUMM_PREV'  "
                                 "AND OWNER='SYSADM'")))
        db.exec(QStringLiteral("DROP TABLE SYSADM.CLIENT_SUMM_PREV "));
    db.exec(QStringLiteral(
        " CREATE TABLE SYSADM.CLIENT_SUMM_PREV AS SELECT * FROM SYSADM.CLIENT_SUMM "));
    t.commit();
}

int UpdateCharges(Database& db, const QString& currLink) {
    const QString chrg = QStringLiteral("CHRG@") + OpenBackOfficeLink(db, currLink);
    // Two rows for one client and exchange would make the charge depend on row order.
    {
        QSqlQuery q = db.query(QStringLiteral("SELECT PCODE, EXC FROM %1 WHERE EXC IN "
                                              "('NSE','MCX','USE') GROUP BY PCODE, EXC "
                                              "HAVING COUNT(*) > 1")
                                   .arg(chrg));
        if (q.next())
            throw DbError(QStringLiteral("The back office's charges table CHRG holds more than "
                                         "one row for client %1 on %2; no charges were updated.")
                              .arg(q.value(0).toString(), q.value(1).toString()));
    }
    const QString futures = QStringLiteral("NVL(EXCHRG,0)+NVL(OTHCHRG,0)+NVL(STAMP,0)+NVL(CHRG,0)");
    const QString options =
        QStringLiteral("NVL(EXCHRG_OPT,0)+NVL(OTHCHRG_OPT,0)+NVL(STAMP_OPT,0)+NVL(CHRG,0)");
    // The sums are never NULL where a row exists, so NVL keeps the stored charge only where the
    // back office has none. Rounded as the NUMBER(14,2) columns keep them.
    auto charge = [&](const QString& column, const QString& sum, const char* exchange) {
        return QStringLiteral(
                   "%1=NVL((SELECT ROUND(%2,2) FROM %3 C WHERE P.PAR_CODE=C.PCODE AND "
                   "C.EXC='%4'),%1)")
            .arg(column, sum, chrg, QLatin1String(exchange));
    };
    return db.exec(QStringLiteral(" UPDATE SYSADM.PARTYMST AS P SET ") +
                   QStringList{charge(QStringLiteral("NSE_CHRG"), futures, "NSE"),
                               charge(QStringLiteral("MCX_CHRG"), futures, "MCX"),
                               charge(QStringLiteral("USE_CHRG"), futures, "USE"),
                               charge(QStringLiteral("NSE_CHRG_OPT"), options, "NSE")}
                       .join(QLatin1Char(',')));
}

ProgramStarter DetachedStarter() {
    return [](const CheckedProgram& program, const QStringList& args) {
        return program.startDetached(args, CheckedProgram::WorkIn::ProgramFolder);
    };
}

bool StartBroadcastReader(const InstallationSettings& settings, const ProgramStarter& start,
                          QString* refused) {
    auto refuse = [refused](const QString& why) {
        if (refused) *refused = why;
        return false;
    };
    // Nothing a settings file names is run once it is another user's or others may change it:
    // checked again as it stands now, as it may have been replaced since the program read it.
    if (const QString why = settings.refusal(); !why.isEmpty()) return refuse(why);
    const QString program = settings.value(kBroadcastReaderKey);
    const QFileInfo file(program);
    if (program.isEmpty() || !file.isAbsolute() || !file.isFile()) return false;
    // Nor a program that someone else may have put there, opened and checked right before the
    // run: the file checked is the file run.
    QString why;
    const std::optional<CheckedProgram> checked =
        CheckedProgram::open(file.absoluteFilePath(), &why);
    if (!checked) return refuse(why);
    return start(*checked, {QStringLiteral("live")});
}

}  // namespace tv
