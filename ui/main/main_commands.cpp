#include "main_commands.h"

#include <QFileInfo>
#include <QMap>
#include <QSet>

#include "back_office_link.h"
#include "database.h"
#include "db_helpers.h"
#include "oracle_values.h"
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

// The back office's charges of a client on an exchange, as they are read: every charge is a
// number, or blank (none).
const RecordLayout& backOfficeCharges() {
    const auto charge = [](int position, const char* name) {
        return NumberField(position, QLatin1String(name), 0, 0, LayoutSign::Any,
                           LayoutBlank::Null);
    };
    static const RecordLayout layout = RecordLayout::WithTail(
        QStringLiteral("CHRG"), QChar(),
        {TextField(0, QStringLiteral("PCODE"), 0, LayoutBlank::Null),
         TextField(1, QStringLiteral("EXC")), charge(2, "EXCHRG"), charge(3, "OTHCHRG"),
         charge(4, "STAMP"), charge(5, "CHRG"), charge(6, "EXCHRG_OPT"),
         charge(7, "OTHCHRG_OPT"), charge(8, "STAMP_OPT")});
    return layout;
}

}  // namespace

int UpdateCharges(Database& db, const QString& currLink) {
    const QString link = OpenBackOfficeLink(db, currLink);
    const QString chrg = QStringLiteral("CHRG@") + link;
    const RecordLayout& layout = backOfficeCharges();
    QStringList columns;
    for (const LayoutField& f : layout.fields()) columns << f.name;
    // Each client's charges by the column they set; a segment without a row keeps its charge.
    QMap<QString, QMap<QString, double>> charges;
    QSet<QString> seen;
    const ColumnLimits limits(db, QStringLiteral("SYSADM"), QStringLiteral("PARTYMST"));
    ReadBackOfficeRows(
        db,
        {link, QStringLiteral("CHRG"),
         QStringLiteral("SELECT %1 FROM %2 WHERE EXC IN ('NSE','MCX','USE')")
             .arg(columns.join(QLatin1Char(',')), chrg),
         {}, &layout, {{chrg, columns}}},
        [&](const Record& r) {
            const QString client = r.text(QStringLiteral("PCODE"));
            const QString exchange = r.text(QStringLiteral("EXC"));
            // A row of no client sets no client's charges.
            if (r.isBlank(QStringLiteral("PCODE"))) return;
            // Two rows for one client and exchange would make the charge depend on row order.
            const QString key = client + QLatin1Char('\n') + exchange;
            if (seen.contains(key))
                throw DbError(QStringLiteral("The back office's charges table CHRG holds more "
                                             "than one row for client %1 on %2; no charges were "
                                             "updated.")
                                  .arg(client, exchange));
            seen.insert(key);
            const auto sum = [&](QStringList names, const QString& column) {
                double total = 0;
                for (const QString& name : names) total += r.numberOrBlank(name).value_or(0);
                // As the client master's column keeps it, or refused at the row.
                try {
                    return limits.fit({column}, {OraRound(total, 2)}).value(0).toDouble();
                } catch (const DbError& e) {
                    r.line().refuseLine(QStringLiteral("the charges of %1 on %2 sum to more than "
                                                       "%3 keeps (%4)")
                                            .arg(client, exchange, column, e.message()));
                }
            };
            const QStringList futures = {"EXCHRG", "OTHCHRG", "STAMP", "CHRG"};
            const QStringList options = {"EXCHRG_OPT", "OTHCHRG_OPT", "STAMP_OPT", "CHRG"};
            QMap<QString, double>& of = charges[client];
            if (exchange == QLatin1String("NSE")) {
                of.insert(QStringLiteral("NSE_CHRG"), sum(futures, QStringLiteral("NSE_CHRG")));
                of.insert(QStringLiteral("NSE_CHRG_OPT"),
                          sum(options, QStringLiteral("NSE_CHRG_OPT")));
            } else {
                of.insert(exchange + QStringLiteral("_CHRG"),
                          sum(futures, exchange + QStringLiteral("_CHRG")));
            }
        });
    Transaction tx(db);
    int updated = 0;
    for (auto it = charges.cbegin(); it != charges.cend(); ++it) {
        QStringList set;
        QVariantList values;
        for (auto c = it->cbegin(); c != it->cend(); ++c) {
            set << c.key() + QStringLiteral("=?");
            values << c.value();
        }
        values << it.key();
        updated += db.exec(QStringLiteral("UPDATE SYSADM.PARTYMST SET %1 WHERE PAR_CODE=?")
                               .arg(set.join(QLatin1Char(','))),
                           values);
    }
    tx.commit();
    return updated;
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
