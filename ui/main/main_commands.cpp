#include "main_commands.h"

#include <QFileInfo>
#include <QMap>

#include "back_office_link.h"
#include "database.h"
#include "record_layout.h"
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

namespace {

// The back office's charges table as it is read, every row of it: the client and the exchange
// trimmed as a file's keys are (a blank is none), every charge a number or blank.
const RecordLayout& backOfficeCharges() {
    static const RecordLayout layout = RecordLayout::WithTail(
        QStringLiteral("CHRG"), QChar(),
        {BackOfficeKeyField(0, "PCODE"), BackOfficeKeyField(1, "EXC"),
         BackOfficeFigureField(2, "EXCHRG"), BackOfficeFigureField(3, "OTHCHRG"),
         BackOfficeFigureField(4, "STAMP"), BackOfficeFigureField(5, "CHRG"),
         BackOfficeFigureField(6, "EXCHRG_OPT"), BackOfficeFigureField(7, "OTHCHRG_OPT"),
         BackOfficeFigureField(8, "STAMP_OPT")});
    return layout;
}

}  // namespace

int UpdateCharges(Database& db, const QString& currLink) {
    const QString link = OpenBackOfficeLink(db, currLink);
    Transaction tx(db);
    const FarTable chrg(db, link, QStringLiteral("CHRG"), backOfficeCharges());
    const QString taken = QStringLiteral(
        "EXC IN ('NSE','MCX','USE') AND PCODE IN (SELECT PAR_CODE FROM SYSADM.PARTYMST)");
    // Two rows for one client and exchange would make the charge depend on row order.
    chrg.requireUnique({QStringLiteral("PCODE"), QStringLiteral("EXC")}, taken);
    // Each client's charges by the column they set; the options add the futures' CHRG.
    QMap<QString, QMap<QString, QVariant>> charges;
    try {
        Rows q = db.query(
            QStringLiteral("SELECT PCODE, EXC, NVL(EXCHRG,0)+NVL(OTHCHRG,0)+NVL(STAMP,0)+"
                           "NVL(CHRG,0), NVL(EXCHRG_OPT,0)+NVL(OTHCHRG_OPT,0)+NVL(STAMP_OPT,0)+"
                           "NVL(CHRG,0) FROM %1 WHERE %2")
                .arg(chrg.name(), taken));
        while (q.next()) {
            const QString client = q.value(0).toString();
            const QString exchange = q.value(1).toString();
            QMap<QString, QVariant>& of = charges[client];
            const auto held = [&](int i, const QString& column) {
                return chrg.figure(
                    q.value(i),
                    QStringLiteral("the charges of client %1 on %2").arg(client, exchange),
                    {QStringLiteral("PARTYMST"), column});
            };
            of.insert(exchange + QStringLiteral("_CHRG"),
                      held(2, exchange + QStringLiteral("_CHRG")));
            if (exchange == QLatin1String("NSE"))
                of.insert(QStringLiteral("NSE_CHRG_OPT"), held(3, QStringLiteral("NSE_CHRG_OPT")));
        }
    } catch (const DbError& e) {
        chrg.rethrow(e);
    }
    // A charge the back office no longer gives is not the client's.
    db.exec(
        QStringLiteral("UPDATE SYSADM.PARTYMST SET NSE_CHRG=NULL, MCX_CHRG=NULL, "
                       "USE_CHRG=NULL, NSE_CHRG_OPT=NULL"));
    for (auto it = charges.cbegin(); it != charges.cend(); ++it) {
        QStringList set;
        QVariantList values;
        for (auto c = it->cbegin(); c != it->cend(); ++c) {
            set << c.key() + QStringLiteral("=?");
            values << c.value();
        }
        values << it.key();
        db.exec(QStringLiteral("UPDATE SYSADM.PARTYMST SET %1 WHERE PAR_CODE=?")
                    .arg(set.join(QLatin1Char(','))),
                values);
    }
    tx.commit();
    return int(charges.size());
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
