#include "expiry_update.h"

#include "database.h"
#include "db_helpers.h"
#include "interaction.h"
#include "oracle_values.h"

namespace tv {

namespace {

void RollExpiry(Database& db, const QString& exchange, const QString& oldText,
                const QString& newText) {
    const QString oldDate = isoDateText(ToOraDate(oldText));
    const QDate newDay = ToOraDate(newText);
    const QString newDate = isoDateText(newDay);
    // The expiry inside a contract name: 26DEC2026.
    const QString suffix =
        formatDateMask(newDay.startOfDay(), QStringLiteral("DDMONYYYY")).toUpper();
    // With the same date in both boxes the rows are renamed in place: nothing to merge.
    const bool merging = oldDate != newDate;

    // The SPAN parameters live in SYSTEM, the rest in SYSADM: their changes are recorded with
    // SYSADM's and run once those are saved, so a kill or a full disk cannot leave the
    // parameters on one expiry and the contracts and trades on the other.
    // A parameter row is one series: exchange, date, symbol, index type, strike and call/put.
    // The instrument type is no part of it (the SPAN import writes it on a portfolio's first
    // row only), and any of them may be NULL.
    QList<Statement> parameters;
    if (merging)
        parameters << Statement{
            QStringLiteral("delete from system.curepcat$_param_file as n where n.expdate=? and "
                           "n.exchange=? and exists (select 1 from system.curepcat$_param_file o "
                           "where o.expdate=? and o.exchange=n.exchange "
                           "and decode(o.wdate,n.wdate,1,0)=1 "
                           "and decode(o.symbol,n.symbol,1,0)=1 "
                           "and decode(o.indextype,n.indextype,1,0)=1 "
                           "and nvl(o.strikeprice,0)=nvl(n.strikeprice,0) "
                           "and decode(o.callputflag,n.callputflag,1,0)=1)"),
            {newDate, exchange, oldDate}};
    parameters << Statement{QStringLiteral("UPDATE SYSTEM.CUREPCAT$_PARAM_FILE SET EXPDATE=? "
                                           "WHERE EXPDATE=? AND EXCHANGE=?"),
                            {newDate, oldDate, exchange}};
    db.changeSystemAfterCommit(parameters);

    db.exec(QStringLiteral("UPDATE SYSADM.COTRNMAST SET EXPIRYDATE=?, "
                           "securityname=instrument_type||SYMBOL||? WHERE EXPIRYDATE=? AND "
                           "EXCHANGE=?"),
            {newDate, suffix, oldDate, exchange});

    if (merging)
        db.exec(QStringLiteral("delete from sysadm.cocontracts as o where o.expirydate=? and "
                               "o.exchange=? and exists (select 1 from sysadm.cocontracts c "
                               "where c.exchange=o.exchange "
                               "and c.contname=o.instrument_type||o.symbol||? "
                               "and (c.expirydate is null or c.expirydate<>?))"),
                {oldDate, exchange, suffix, oldDate});
    db.exec(QStringLiteral("update sysadm.cocontracts set expirydate=?, "
                           "contname=instrument_type||SYMBOL||? WHERE EXPIRYDATE=? AND "
                           "EXCHANGE=?"),
            {newDate, suffix, oldDate, exchange});

    // A name of fifteen characters or fewer has no symbol part: its first six characters and
    // the new expiry.
    const QString priceName =
        QStringLiteral("SUBSTR(%1CONTNAME,1,6)||substr(%1contname,7,length(%1contname)-15)||?");
    if (merging)
        db.exec(QStringLiteral("delete from sysadm.codailyprice as n where n.expirydate=? and "
                               "n.exchange=? and exists (select 1 from sysadm.codailyprice o "
                               "where o.expirydate=? and o.exchange=n.exchange "
                               "and o.wdate=n.wdate "
                               "and nvl(o.strikeprice,0)=nvl(n.strikeprice,0) "
                               "and nvl(o.optiontype,'FX')=nvl(n.optiontype,'FX') "
                               "and n.contname=%1)")
                    .arg(priceName.arg(QStringLiteral("o."))),
                {newDate, exchange, oldDate, suffix});
    db.exec(QStringLiteral("UPDATE SYSADM.CODAILYPRICE SET EXPIRYDATE=?, contname=%1 "
                           "WHERE EXPIRYDATE=? AND EXCHANGE=?")
                .arg(priceName.arg(QString())),
            {newDate, suffix, oldDate, exchange});
}

}  // namespace

ExpiryUpdateResult RunExpiryUpdate(Database& db, Interaction& ui, const QString& exchange,
                                   const QString& oldExpiry, const QString& newExpiry) {
    if (oldExpiry.isEmpty()) {
        ui.message(QStringLiteral("Current Expiry Date is Missing!"), QStringLiteral("Validate"),
                   Icon::Information);
        return ExpiryUpdateResult::OldMissing;
    }
    if (newExpiry.isEmpty()) {
        ui.message(QStringLiteral("New Expiry Date is Missing"), QStringLiteral("Validate"),
                   Icon::Information);
        return ExpiryUpdateResult::NewMissing;
    }
    try {
        BusyCursor busy(ui);
        // A roll left half done by a kill or a full disk is finished before another starts.
        db.applyPendingSystemChanges();
        Transaction tx(db);
        RollExpiry(db, exchange, oldExpiry, newExpiry);
        tx.commit();
    } catch (const DbError& e) {
        ShowError(ui, e);
        return ExpiryUpdateResult::Failed;
    }
    ui.message(QStringLiteral("Expiry Date Changes Successfully"), QStringLiteral("Message"),
               Icon::Information);
    return ExpiryUpdateResult::Done;
}

}  // namespace tv
