#include "base_schema.h"

namespace tv {

// The broker's own tables, as an installer lays them down for a new data source. Columns that
// start-up or the upgrade run add when they are missing are deliberately left out: a new data
// source then goes through the same additions as an old one, and those columns get exactly the
// types and defaults the additions give them. Columns that those runs retype on every run
// (client codes, STRIKEPRICE, ORDERNO, USERID, STATION, BRANCHCODE) are declared with their
// final type, so the unprobed MODIFY statements change nothing.
//
// Text widths are chosen so that every value the imports copy in from their staging tables and
// files fits: a contract name is instrument + symbol + expiry, and the rate-log staging columns
// allow up to 10 + 20 + 15 characters, hence 50 wherever a contract name is kept.
QStringList baseSchemaStatements() {
    return {
        // Company rows, one per exchange code; start-up reads the firm's name from the MCX row.
        QStringLiteral(R"(CREATE TABLE SYSADM.PARA (
    EXCHANGE VARCHAR2(10),
    COMPANY VARCHAR2(100),
    ADD1 VARCHAR2(60),
    ADD2 VARCHAR2(60),
    ADD3 VARCHAR2(60),
    ADD4 VARCHAR2(60),
    FINYRFROM DATE,
    FINYRTO DATE,
    NSECODE VARCHAR2(15),
    FOCMID VARCHAR2(15),
    FOLDERS VARCHAR2(200),
    DEFCLOSPRICETYPE VARCHAR2(1)
))"),

        // Login users; the login box takes at most 10 and 20 characters.
        QStringLiteral(R"(CREATE TABLE SYSADM.USERFILE (
    USERID VARCHAR2(10),
    PASSWRD VARCHAR2(200)  -- a salted hash of the upper-cased password, never the password
))"),

        QStringLiteral(R"(CREATE TABLE SYSADM.HOLIDAY (
    HDATE DATE
))"),

        // The trade table. Brought-forward rows share it with the day's trades. No key: the
        // imports find duplicates themselves and the per-day copies are made from this layout.
        QStringLiteral(R"(CREATE TABLE SYSADM.COTRNMAST (
    EXCHANGE VARCHAR2(10),
    TRADENO NUMBER(20),
    TRADE_DATE DATE,
    INSTRUMENT_TYPE VARCHAR2(10),
    SYMBOL VARCHAR2(20),
    EXPIRYDATE DATE,
    STRIKEPRICE NUMBER,
    OPTIONTYPE VARCHAR2(10),
    TRADEPRICE NUMBER(18,4),
    TRADE_TIME VARCHAR2(20),
    TRN_QTY NUMBER,
    BRANCHID VARCHAR2(10),
    USERID VARCHAR2(25),
    ORDERNO NUMBER(20),
    ORGCLIENTID VARCHAR2(20),
    CLIENTCODE VARCHAR2(10),
    SECURITYNAME VARCHAR2(50),
    BOOKTYPE VARCHAR2(5),
    BOOKTYPENAME VARCHAR2(10),
    MKT_TYPE VARCHAR2(5),
    OPENCLOSFLAG VARCHAR2(10),
    NETPRICE NUMBER(18,4),
    TRN_SLNO NUMBER(12),
    IMP_FLAG VARCHAR2(1),
    TRADESTATUS VARCHAR2(5),
    BROKFLAG VARCHAR2(2),
    TMID VARCHAR2(20),
    BUYSELLIND VARCHAR2(1),
    TRN_BROK NUMBER(18,4),
    BROKROUND NUMBER(18,4),
    MULTIPLIER NUMBER
))"),

        // Prices per date, contract, strike, option type and exchange; writers keep one row per
        // such key themselves, so no key is declared.
        QStringLiteral(R"(CREATE TABLE SYSADM.CODAILYPRICE (
    WDATE DATE,
    CONTNAME VARCHAR2(50),
    STRIKEPRICE NUMBER,
    CLOSPRICE NUMBER(18,4),
    EXPIRYDATE DATE,
    OPTIONTYPE VARCHAR2(10),
    EXCHANGE VARCHAR2(10)
))"),

        // The closing price of each future on its expiry date, per exchange; no key, an import
        // replaces the rows of its exchange and date.
        QStringLiteral(R"(CREATE TABLE SYSADM.COSYMBOLCLOSPRICE (
    WDATE DATE,
    SYMBOL VARCHAR2(20),
    CLOSPRICE NUMBER(18,4),
    EXCHANGE VARCHAR2(10)
))"),

        // Contract master. The multiplier comes from a division in the MCX-SX file, so it is
        // kept unscaled.
        QStringLiteral(R"(CREATE TABLE SYSADM.COCONTRACTS (
    INSTRUMENT_TYPE VARCHAR2(10),
    SYMBOL VARCHAR2(20),
    EXPIRYDATE DATE,
    CONTNAME VARCHAR2(50),
    OPTIONTYPE VARCHAR2(10),
    PRICEUNIT VARCHAR2(20),
    QTY VARCHAR2(20),
    DELVLOT NUMBER(12),
    DELVUNIT VARCHAR2(20),
    MKTLOT NUMBER(12),
    MKTTYPE VARCHAR2(2),
    EXCHANGE VARCHAR2(10),
    COMULTIPLIER NUMBER,
    STRIKEPRICE NUMBER
))"),

        // One row per line of an exchange position file, in the file's field order.
        QStringLiteral(R"(CREATE TABLE SYSADM.POSITION (
    PDATE DATE,
    SEG_IND VARCHAR2(5),
    SETT_TYPE VARCHAR2(5),
    CMCODE VARCHAR2(15),
    MEMTYPE VARCHAR2(5),
    TMCODE VARCHAR2(15),
    ACTYPE VARCHAR2(10),
    CLIENTCD VARCHAR2(10),
    INSTRUMENT_TYPE VARCHAR2(10),
    SYMBOL VARCHAR2(20),
    EXPIRY_DATE DATE,
    CONTNAME VARCHAR2(50),
    STRIKE_PRICE NUMBER(18,4),
    OPTIONTYPE VARCHAR2(5),
    CALEVEL NUMBER(5),
    BFLONGQTY NUMBER(14),
    BFLONGVAL NUMBER(18,4),
    BFSHORTQTY NUMBER(14),
    BFSHORTVAL NUMBER(18,4),
    BOPEN_QTY NUMBER(14),
    BOPEN_VAL NUMBER(18,4),
    SOPEN_QTY NUMBER(14),
    SOPEN_VAL NUMBER(18,4),
    PREEXAS_LONGQTY NUMBER(14),
    PREEXAS_LONGVAL NUMBER(18,4),
    PREEXAS_SHORTQTY NUMBER(14),
    PREEXAS_SHORTVAL NUMBER(18,4),
    EXQTY NUMBER(14),
    ASQTY NUMBER(14),
    POSTEXAS_LONGQTY NUMBER(14),
    POSTEXAS_LONGVAL NUMBER(18,4),
    POSTEXAS_SHORTQTY NUMBER(14),
    POSTEXAS_SHORTVAL NUMBER(18,4),
    SETTPRICE NUMBER(18,4),
    NETPREM NUMBER(18,4),
    MTMSETT_VAL NUMBER(18,4),
    FUTFINSETT_VAL NUMBER(18,4),
    EXASVAL NUMBER(18,4)
))"),

        // Margins are rounded to two decimals before they are stored.
        QStringLiteral(R"(CREATE TABLE SYSADM.SYMBOLMARGIN (
    CLIENTCD VARCHAR2(10),
    SYMBOL VARCHAR2(10),
    SPAN NUMBER(18,2),
    MTMVALUE NUMBER(18,2)
))"),

        QStringLiteral(R"(CREATE TABLE SYSADM.LIVEMARGIN (
    CLIENTCD VARCHAR2(10),
    SPAN NUMBER(18,2),
    MTMVALUE NUMBER(18,2),
    FINBAL NUMBER(18,2),
    PL NUMBER(18,2)
))"),

        // Stock holding value per client, replaced whole by the stock holding import.
        QStringLiteral(R"(CREATE TABLE SYSADM.HOLDING (
    PARTY_CD VARCHAR2(10),
    VALUE NUMBER
))"),

        // Client ledger: the balances the margins are set against.
        QStringLiteral(R"(CREATE TABLE SYSADM.PARTYTRN (
    PARTY_CD VARCHAR2(10),
    EXCHANGE VARCHAR2(10),
    WDATE DATE,
    CREDIT NUMBER(18,2),
    DEBIT NUMBER(18,2),
    TRN_TYPE VARCHAR2(2),
    VALUE_DATE DATE
))"),

        // The exchanges' client margins from their MG13 files; no key, a re-import replaces
        // the rows of its exchange and dates.
        QStringLiteral(R"(CREATE TABLE SYSADM.FOMARGIN (
    WDATE DATE,
    ACTUALCODE VARCHAR2(20),
    MARGIN NUMBER,
    INITMARGIN NUMBER,
    MTMVALUE NUMBER,
    SLNO NUMBER,
    RECORDMIRROR VARCHAR2(500),
    FILETYPE VARCHAR2(10),
    EXCHANGE VARCHAR2(10),
    SPLMGN NUMBER,
    CLIENTCD VARCHAR2(20)
))"),

        // Daily margin percentages; the upgrade run adds the cash, daily and tender margins and
        // the exchange.
        QStringLiteral(R"(CREATE TABLE SYSADM.DLYMGN (
    MDATE DATE,
    INSTRUMENT_TYPE VARCHAR2(10),
    SYMBOL VARCHAR2(20),
    EXPIRYDATE DATE,
    INITMARGIN NUMBER(14,2),
    EXPMARGIN NUMBER(14,2),
    PREEXP NUMBER(14,2),
    TOTMARGIN NUMBER(14,2),
    ADDMARGL NUMBER(14,2),
    ADDMARGS NUMBER(14,2)
))"),

        // Client master, in the column order of the client file.
        QStringLiteral(R"(CREATE TABLE SYSADM.PARTYMST (
    PAR_CODE VARCHAR2(10),
    PAR_NAME VARCHAR2(100),
    PAR_ADD1 VARCHAR2(60),
    PAR_ADD2 VARCHAR2(60),
    PAR_ADD3 VARCHAR2(60),
    PAR_ADD4 VARCHAR2(60),
    PHNOS VARCHAR2(40),
    GROUPCLIENT VARCHAR2(30),
    BRANCHIND VARCHAR2(15),
    GROUPLEVEL1 VARCHAR2(30),
    GROUPCODE VARCHAR2(30),
    EMAILNO VARCHAR2(60),
    MOBILENOS VARCHAR2(60)
))"),

        // Exposure-margin percentage per instrument; the upgrade run adds TYPE, EXCHANGE and
        // EXPIRYDATE.
        QStringLiteral(R"(CREATE TABLE SYSADM.COMTMPER (
    INSTRUMENT VARCHAR2(20),
    LOTSIZE NUMBER(12),
    MTMVALPER NUMBER(14,4)
))"),

        // Terminal-id map; the upgrade run adds LOGINID, IDNAME and CTCLID.
        QStringLiteral(R"(CREATE TABLE SYSADM.COBRANCHFILE (
    EXCHANGE VARCHAR2(10),
    BRANCHCODE VARCHAR2(15),
    CLIENTID VARCHAR2(15),
    RECORDTYPE VARCHAR2(1),
    STATION VARCHAR2(3),
    PROCLIENT VARCHAR2(15),
    USERID VARCHAR2(15),
    BROKERCODE VARCHAR2(10)
))"),

        // The F&O product line's trade table, kept apart from COTRNMAST: the online trade import
        // fills it and its day copies are made from it; brought-forward rows carry TRADESTATUS
        // 'BF' and a POSTINGFLAG.
        QStringLiteral(R"(CREATE TABLE SYSADM.FOTRNMAST (
    EXCHANGE VARCHAR2(10),
    TRADENO NUMBER(20),
    TRADE_DATE DATE,
    INSTRUMENT_TYPE VARCHAR2(10),
    SYMBOL VARCHAR2(20),
    EXPIRYDATE DATE,
    STRIKEPRICE NUMBER,
    OPTIONTYPE VARCHAR2(10),
    TRADEPRICE NUMBER(18,4),
    TRADE_TIME VARCHAR2(20),
    TRN_QTY NUMBER,
    BRANCHID VARCHAR2(10),
    USERID VARCHAR2(25),
    ORDERNO NUMBER(20),
    ORGCLIENTID VARCHAR2(20),
    CLIENTCODE VARCHAR2(15),
    SECURITYNAME VARCHAR2(50),
    BOOKTYPE VARCHAR2(5),
    BOOKTYPENAME VARCHAR2(10),
    MKT_TYPE VARCHAR2(5),
    OPENCLOSFLAG VARCHAR2(10),
    NETPRICE NUMBER(18,4),
    TRN_SLNO NUMBER(12),
    IMP_FLAG VARCHAR2(1),
    TRADESTATUS VARCHAR2(5),
    BROKFLAG VARCHAR2(2),
    TMID VARCHAR2(20),
    BUYSELLIND VARCHAR2(1),
    TRN_BROK NUMBER(18,4),
    BROKROUND NUMBER(18,4),
    MULTIPLIER NUMBER,
    POSTINGFLAG VARCHAR2(1)
))"),

        // Prices of the F&O contracts per date.
        QStringLiteral(R"(CREATE TABLE SYSADM.FODAILYPRICE (
    WDATE DATE,
    CONTNAME VARCHAR2(50),
    STRIKEPRICE NUMBER,
    CLOSPRICE NUMBER(18,4),
    EXPIRYDATE DATE,
    OPTIONTYPE VARCHAR2(10),
    FLAG VARCHAR2(1)
))"),

        // The F&O line's terminal list: record type 'A' names the terminals whose trades the
        // online import takes.
        QStringLiteral(R"(CREATE TABLE SYSADM.FOBRANCHFILE (
    EXCHANGE VARCHAR2(10),
    BRANCHCODE VARCHAR2(15),
    CLIENTID VARCHAR2(15),
    RECORDTYPE VARCHAR2(1)
))"),

        // Clients' short codes per exchange, as the exchanges' trade files may carry them.
        QStringLiteral(R"(CREATE TABLE SYSADM.PARTYMST_FIXES (
    PARTY_CD VARCHAR2(10),
    SHORTCODE VARCHAR2(20),
    EXCHANGE VARCHAR2(10)
))"),

        // Commodity risk parameters. Nothing fills it here, but start-up retypes its STRIKEPRICE
        // and the data refresh empties it, so it has to exist; the columns follow the currency
        // risk-parameter table.
        QStringLiteral(R"(CREATE TABLE SYSADM.REPCAT$_PARAM_FILE (
    EXCHANGE VARCHAR2(6),
    WDATE DATE,
    INSTRUMENT_TYPE VARCHAR2(6),
    SYMBOL VARCHAR2(10),
    INDEXTYPE VARCHAR2(5),
    PRICE NUMBER(14,6),
    EXPDATE DATE,
    PARA01 NUMBER(14,6), PARA02 NUMBER(14,6), PARA03 NUMBER(14,6), PARA04 NUMBER(14,6),
    PARA05 NUMBER(14,6), PARA06 NUMBER(14,6), PARA07 NUMBER(14,6), PARA08 NUMBER(14,6),
    PARA09 NUMBER(14,6), PARA10 NUMBER(14,6), PARA11 NUMBER(14,6), PARA12 NUMBER(14,6),
    PARA13 NUMBER(14,6), PARA14 NUMBER(14,6), PARA15 NUMBER(14,6), PARA16 NUMBER(14,6),
    SPREADVAL NUMBER(14,6),
    DELTA NUMBER(9,6),
    STRIKEPRICE NUMBER,
    CALLPUTFLAG VARCHAR2(1)
))"),
    };
}

}  // namespace tv
