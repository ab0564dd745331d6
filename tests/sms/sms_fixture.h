#pragma once

// A small installation for the SMS tests: the tables start-up makes, one gateway, clients and
// trades as each test needs them.

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include "database.h"
#include "parameter_row.h"
#include "sms_gateway.h"
#include "startup_checks.h"
#include "temp_install.h"

namespace tv::testing {

class SmsFixture {
  public:
    explicit SmsFixture(const QString& company = QStringLiteral("TOLMERA CAPITAL"))
        : install(true, company) {
        StartupSchemaChecks(db(), 2);
        AddParameterWindowColumns(db());
        UpgradeGatewayTable(db());  // as the settings window does when it opens
    }

    Database& db() { return install.db(); }

    void setGateway(const QString& base, const QString& password = QStringLiteral("s3cr&t"),
                    const QString& name = kPinnacleGateway) {
        SaveGatewayRow(
            db(), install.settings(),
            {name, QStringLiteral("TVOLK"), QString(), QStringLiteral("broker1"), password, base});
    }
    void setDefaultGateway(const QVariant& name) {
        db().exec(QStringLiteral("UPDATE SYSADM.PARAMETER SET DEFAULT_GATEWAY = ?"), {name});
    }
    void setPrefix(const QVariant& prefix) {
        db().exec(QStringLiteral("UPDATE SYSADM.PARAMETER SET PREFIX = ?"), {prefix});
    }
    void addClient(const QString& code, const QVariant& mobile, const QString& sms = "Y") {
        db().exec(QStringLiteral("INSERT INTO SYSADM.PARTYMST (PAR_CODE, PAR_NAME, MOBILENOS, "
                                 "SMS_ENABLE) VALUES (?, ?, ?, ?)"),
                  {code, code, mobile, sms});
    }
    // A buy of 1000 USDINR at 83.2525: a trade line of exactly 64 characters.
    void addTrade(const QString& code, double qty = 1000, const QString& status = "11",
                  const QString& time = QStringLiteral("10:15:30")) {
        db().exec(QStringLiteral("INSERT INTO SYSADM.COTRNMAST (CLIENTCODE, SYMBOL, EXPIRYDATE, "
                                 "STRIKEPRICE, OPTIONTYPE, TRN_QTY, TRADEPRICE, TRADE_DATE, "
                                 "TRADE_TIME, TRADESTATUS, EXCHANGE) VALUES (?, 'USDINR', "
                                 "'2025-01-27', 0, 'FX', ?, 83.2525, '2026-12-13', ?, ?, 'NSE')"),
                  {code, qty, time, status});
    }
    // CLIENTCODE, SMS_SEND of every trade in stored order.
    QStringList marks() {
        Rows q = db().query(
            QStringLiteral("SELECT CLIENTCODE, SMS_SEND FROM SYSADM.COTRNMAST ORDER BY ROWID"));
        QStringList out;
        while (q.next()) out << q.value(0).toString() + '=' + q.value(1).toString();
        return out;
    }
    // CODE, SYMBOL, MOB, MSG, TRDATE of every log row.
    QStringList logRows() {
        Rows q = db().query(QStringLiteral(
            "SELECT CODE, SYMBOL, MOB, MSG, TRDATE FROM SYSADM.SMSLOG ORDER BY ROWID"));
        QStringList out;
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < 5; ++i) row << q.value(i).toString();
            out << row.join('|');
        }
        return out;
    }

    TempInstall install;
};

inline const QString kLine64 =
    QStringLiteral("() USDINR (27JAN2025-0-FX), (B) 1000@83.2525,13DEC2026, 10:15:30");

}  // namespace tv::testing
