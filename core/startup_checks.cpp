#include "startup_checks.h"

#include <QString>

#include "database.h"
#include "db_helpers.h"

namespace tv {

namespace {

enum class Probe { Column, Table, MsgSettingColumns, None };

struct Check {
    int group;
    Probe probe;
    const char* table;
    const char* column;
    const char* statement;
};

// In start-up's order. Statements as the schema has always been brought forward.
const Check kChecks[] = {
    {1, Probe::Column, "PARAMETER", "BR_RATE",
     "ALTER TABLE SYSADM.PARAMETER ADD BR_RATE VARCHAR2(1)  DEFAULT 'N'"},
    {2, Probe::Column, "PARAMETER", "URATEFILE",
     "ALTER TABLE SYSADM.PARAMETER ADD URATEFILE VARCHAR2(100)"},
    {2, Probe::Column, "PARAMETER", "UTRADEFILE",
     "ALTER TABLE SYSADM.PARAMETER ADD UTRADEFILE VARCHAR2(100)"},
    {2, Probe::Column, "PARAMETER", "UMEMBERID",
     "ALTER TABLE SYSADM.PARAMETER ADD UMEMBERID VARCHAR2(10)"},
    {2, Probe::Column, "PARAMETER", "USEENABLE",
     "ALTER TABLE SYSADM.PARAMETER ADD USEENABLE VARCHAR2(1) DEFAULT 'N'"},
    {2, Probe::Column, "PARAMETER", "CURR_LINK",
     "ALTER TABLE SYSADM.PARAMETER ADD CURR_LINK VARCHAR2(10)"},
    {2, Probe::Column, "PARAMETER", "PRO_CURR_LINK",
     "ALTER TABLE SYSADM.PARAMETER ADD PRO_CURR_LINK VARCHAR2(10)"},
    {2, Probe::Column, "CLIENT_SUMM", "TURNOVER",
     "ALTER TABLE SYSADM.CLIENT_SUMM ADD TURNOVER NUMBER"},
    {2, Probe::Column, "PARAMETER", "BRATEFILE",
     "ALTER TABLE SYSADM.PARAMETER ADD BRATEFILE VARCHAR2(100)"},
    {2, Probe::Column, "PARAMETER", "BTRADEFILE",
     "ALTER TABLE SYSADM.PARAMETER ADD BTRADEFILE VARCHAR2(100)"},
    {2, Probe::Column, "PARAMETER", "BMEMBERID",
     "ALTER TABLE SYSADM.PARAMETER ADD BMEMBERID VARCHAR2(10)"},
    {2, Probe::Column, "PARAMETER", "BSEENABLE",
     "ALTER TABLE SYSADM.PARAMETER ADD BSEENABLE VARCHAR2(1) DEFAULT 'N'"},
    {2, Probe::Column, "CLIENT_SUMM", "BUY_TURN",
     "ALTER TABLE SYSADM.CLIENT_SUMM ADD BUY_TURN NUMBER"},
    {2, Probe::Column, "CLIENT_SUMM", "SELL_TURN",
     "ALTER TABLE SYSADM.CLIENT_SUMM ADD SELL_TURN NUMBER"},
    {2, Probe::Column, "CLIENT_SUMM", "BUY_TURN_STK",
     "ALTER TABLE SYSADM.CLIENT_SUMM ADD BUY_TURN_STK NUMBER"},
    {2, Probe::Column, "CLIENT_SUMM", "SELL_TURN_STK",
     "ALTER TABLE SYSADM.CLIENT_SUMM ADD SELL_TURN_STK NUMBER"},
    {2, Probe::Column, "PARAMETER", "BACKOFFUSER",
     "ALTER TABLE SYSADM.PARAMETER ADD BACKOFFUSER VARCHAR2(10) DEFAULT 'SYSADM'"},
    {2, Probe::MsgSettingColumns, "MSGSETTING", nullptr,
     " CREATE TABLE SYSADM.MSGSETTING ( MSGGATEWAY VARCHAR2(30),MSGUSERID VARCHaR2(30), "
     "MSGPWD VARCHAR2(30),MSGSENDER VARCHAR2(30),msgIPIN VARCHAR2(100))"},
    {2, Probe::Table, "SMSLOG", nullptr,
     "CREATE TABLE SYSADM.SMSLOG (CODE VARCHAR2(10),SYMBOL VARCHAR2(10),MOB VARCHAR2(10),"
     "MSG VARCHAR2(1000),MTIME VARCHAR2(30),TRDATE DATE)"},
    {2, Probe::Column, "PARAMETER", "PREFIX",
     "ALTER TABLE SYSADM.PARAMETER ADD PREFIX VARCHAR2(50)"},
    {2, Probe::Column, "PARTYMST", "SMS_ENABLE",
     "ALTER TABLE SYSADM.PARTYMST ADD SMS_ENABLE VARCHAR2(1) DEFAULT 'N' "},
    {2, Probe::Column, "COTRNMAST", "SMS_SEND",
     "ALTER TABLE SYSADM.COTRNMAST ADD SMS_SEND VARCHAR2(1)"},
    {3, Probe::Column, "PARAMETER", "MCXTRADE_LOADER",
     "ALTER TABLE SYSADM.PARAMETER ADD MCXTRADE_LOADER VARCHAR2(1) DEFAULT 'N'"},
    {3, Probe::Column, "PARAMETER", "BSETRADE_LOADER",
     "ALTER TABLE SYSADM.PARAMETER ADD BSETRADE_LOADER VARCHAR2(1) DEFAULT 'N'"},
    {3, Probe::None, nullptr, nullptr, "ALTER TABLE SYSADM.COCONTRACTS MODIFY STRIKEPRICE NUMBER"},
    {3, Probe::None, nullptr, nullptr, "ALTER TABLE SYSADM.CODAILYPRICE MODIFY STRIKEPRICE NUMBER"},
    {3, Probe::None, nullptr, nullptr, "ALTER TABLE SYSADM.COTRNMAST MODIFY STRIKEPRICE NUMBER"},
    {3, Probe::None, nullptr, nullptr, "ALTER TABLE SYSADM.NETPOS MODIFY STRIKEPRICE NUMBER"},
    {3, Probe::None, nullptr, nullptr,
     "ALTER TABLE SYSADM.REPCAT$_PARAM_FILE MODIFY STRIKEPRICE NUMBER"},
};

bool present(Database& db, const Check& c) {
    switch (c.probe) {
        case Probe::Column:
            return ColumnExists(db, c.table, c.column);
        case Probe::Table:
            return TableExists(db, c.table);
        case Probe::MsgSettingColumns:
            // Unlike the other probes this one looks only at SYSADM.
            return db.hasRow(QStringLiteral("select * from DBA_TAB_COLUMNS WHERE TABLE_NAME=? AND "
                                            "OWNER='SYSADM'"),
                             {QLatin1String(c.table)});
        case Probe::None:
            return false;
    }
    return false;
}

}  // namespace

void StartupSchemaChecks(Database& db, int group) {
    for (const Check& c : kChecks) {
        if (c.group != group || present(db, c)) continue;
        db.exec(QLatin1String(c.statement));
    }
}

}  // namespace tv
