/*
 * Writes one live rate into the segment table that an exchange code names, checking each value as
 * its Oracle column would take it. It also produces the statements an upgrade run sends: the token
 * tables, and the SYSADM.RMSPKG package whose UPD_LRATE procedure makes the same write on the
 * server. A static table of column layouts drives both the CREATE TABLE text and the value checks.
 * UPD_LRATE maps the exchange code to a segment, and liveRateUpdate rounds and bounds each figure
 * by its column and turns the rate time into a date from that segment's epoch. writeLiveRate then
 * runs the UPDATE in its own transaction, and each write requires the package body to exist in the
 * database.
 */
#include "live_rate.h"

#include <QDateTime>
#include <QStringList>
#include <QVariant>
#include <cmath>
#include <optional>

#include "database.h"
#include "oracle_values.h"

namespace tv {

namespace {

// One column of a token table: its name and its declared type, as written into the CREATE TABLE
// text and parsed again when a value is checked against it.
struct Column {
    const char* name;
    const char* type;
};

// A token table as the upgrade run creates it. `head` is the statement's opening, up to the
// parenthesis, as the run has always sent it.
struct TokenTable {
    const char* name;
    const char* head;
    QList<Column> columns;
};

const QList<TokenTable>& tokenTables() {
    // Built once, on first use. The column order here is the order of the CREATE TABLE text;
    // columnOf finds a column by its name alone.
    static const QList<TokenTable> tables = {
        {"SECUCDS",
         " CREATE TABLE SYSADM.SECUCDS(",
         {{"TOKEN", "NUMBER(10) NOT NULL"},
          {"ASSTOKEN", "NUMBER(5)"},
          {"INSTRUMENT", "CHAR(6)"},
          {"SYMBC", "CHAR(10)"},
          {"SERIES", "CHAR(2)"},
          {"EXPDATE", "DATE"},
          {"STRIKE", "NUMBER(18,7)"},
          {"CALLPUT", "CHAR(2)"},
          {"CATEGORY", "CHAR(1)"},
          {"CALEVEL", "NUMBER(5)"},
          {"RESVIDTFIR", "CHAR(1)"},
          {"PERMTRADE", "NUMBER(5)"},
          {"ISSUERATE", "NUMBER(5)"},
          {"SECUSTATS", "NUMBER(5)"},
          {"ELIGIBLE", "CHAR(1)"},
          {"ISSUSTDT", "CHAR(10)"},
          {"INTPAYDT", "CHAR(10)"},
          {"ISUMATDT", "CHAR(10)"},
          {"MARGPER", "NUMBER(10)"},
          {"MINLOTQTY", "NUMBER(5)"},
          {"BRDLOTQTY", "NUMBER(5)"},
          {"TICKSIZE", "NUMBER(8)"},
          {"ISSUECAP", "NUMBER(10)"},
          {"FREEZEQTY", "NUMBER(5)"},
          {"WARNQTY", "NUMBER(5)"},
          {"LISTDATE", "CHAR(10)"},
          {"EXPULDATE", "CHAR(10)"},
          {"READMDATE", "CHAR(10)"},
          {"RECDDATE", "CHAR(10)"},
          {"NODLYSTDT", "CHAR(10)"},
          {"NODLYENDT", "CHAR(10)"},
          {"LOWPRCRNG", "NUMBER(18,7)"},
          {"HIGPRCRNG", "NUMBER(18,7)"},
          {"EXDATE", "CHAR(10)"},
          {"BKCLOSTDT", "CHAR(10)"},
          {"BKCLOENDT", "CHAR(10)"},
          {"LCDBUPDDT", "CHAR(10)"},
          {"EXCRSTDT", "CHAR(10)"},
          {"EXCRENDT", "CHAR(10)"},
          {"TICKSELC", "NUMBER(5)"},
          {"OLDTOKNUM", "NUMBER(5)"},
          {"CRDTRATG", "CHAR(12)"},
          {"NAME", "VARCHAR2(25)"},
          {"EGMAGM", "CHAR(1)"},
          {"INTRDIVID", "CHAR(1)"},
          {"RIGHBONUS", "CHAR(1)"},
          {"MFAON", "CHAR(1)"},
          {"REMARKS", "VARCHAR2(24)"},
          {"EXSTYLE", "CHAR(1)"},
          {"EXALLOWED", "CHAR(1)"},
          {"EXREJALLOW", "CHAR(1)"},
          {"PLALLOWED", "CHAR(1)"},
          {"CHECKSUM", "CHAR(1)"},
          {"ISCOPADJUST", "CHAR(1)"},
          {"SYMASSET", "CHAR(10)"},
          {"INSTRASSET", "CHAR(6)"},
          {"BASEPRICE", "NUMBER(18,7)"},
          {"DELFLAG", "CHAR(1)"},
          {"SECUSTATS1", "NUMBER(5)"},
          {"SECUSTATS2", "NUMBER(5)"},
          {"SECUSTATS3", "NUMBER(5)"},
          {"ELIGIBLE1", "CHAR(1)"},
          {"ELIGIBLE2", "CHAR(1)"},
          {"ELIGIBLE3", "CHAR(1)"},
          {"SCRIP", "CHAR(15)"},
          {"RATE", "NUMBER(18,7)"},
          {"HIGH", "NUMBER(18,7)"},
          {"LOW", "NUMBER(18,7)"},
          {"AVGRATE", "NUMBER(18,7)"},
          {"TRDQTY", "NUMBER(15)"},
          {"CLOSERATE", "NUMBER(18,7)"},
          {"TRNDATE", "DATE"},
          {"GENNUM", "NUMBER(5)"},
          {"GENDENO", "NUMBER(5)"},
          {"LOT", "NUMBER(7)"},
          {"CASHRATE", "NUMBER(18,7)"},
          {"LTIME", "NUMBER(15)"}}},
        {"SECUBSX",
         " CREATE TABLE SYSADM.SECUBSX(",
         {{"TOKEN", "NUMBER(10)"},
          {"INSTRUMENT", "VARCHAR2(6)"},
          {"PORDUCT", "VARCHAR2(7)"},
          {"ASSETCODE", "VARCHAR2(10)"},
          {"EXPDATE", "DATE"},
          {"STRIKE", "NUMBER(17,7)"},
          {"CALLPUT", "VARCHAR2(2)"},
          {"SERIESCODE", "VARCHAR2(11)"},
          {"UNDERASSCODE", "VARCHAR2(11)"},
          {"ASSTOKEN", "NUMBER(10)"},
          {"BASEPRICE", "NUMBER(17,7)"},
          {"STARTDATE", "DATE"},
          {"MATURDATE", "DATE"},
          {"EXSTARTDATE", "DATE"},
          {"EXENDDATE", "DATE"},
          {"LOTSIZE", "NUMBER(5)"},
          {"LOTMULTI", "NUMBER(5)"},
          {"PRICETICK", "NUMBER(17,7)"},
          {"UNDERMKT", "NUMBER(5)"},
          {"STATUS", "VARCHAR2(1)"},
          {"ISIN", "VARCHAR2(12)"},
          {"SCRIP", "VARCHAR2(25)"},
          {"RATE", "NUMBER(17,7)"},
          {"AVGRATE", "NUMBER(17,7)"},
          {"CLOSERATE", "NUMBER(17,7)"},
          {"HIGH", "NUMBER(17,7)"},
          {"LOW", "NUMBER(17,7)"},
          {"TRDQTY", "NUMBER(10)"},
          {"TRNDATE", "DATE"},
          {"LTIME", "NUMBER(15)"}}},
        {"SECUMCURR",
         "CREATE TABLE SYSADM.SECUMCURR (",
         {{"INSTRUMENT", "CHAR(6)"},
          {"INSTID", "CHAR(2)"},
          {"TOKEN", "NUMBER(10)"},
          {"ASSTOKEN", "NUMBER(10)"},
          {"SYMBH", "CHAR(10)"},
          {"ASSSYMBMH", "CHAR(10)"},
          {"COMGROUP", "VARCHAR2(25)"},
          {"CALLPUT", "CHAR(2)"},
          {"STRIKE", "NUMBER(11,4)"},
          {"EXPDATE", "DATE"},
          {"BASEPRICE", "NUMBER(11,4)"},
          {"DESCRIPTION", "VARCHAR2(25)"},
          {"UNIT", "NUMBER(12)"},
          {"METRIC", "CHAR(5)"},
          {"AUCTUIDBUY", "NUMBER(10)"},
          {"AUCTUIDSELL", "NUMBER(10)"},
          {"FILLER1", "CHAR(5)"},
          {"FILLER2", "NUMBER(10,4)"},
          {"LOT", "NUMBER(12)"},
          {"TICK", "NUMBER(11,4)"},
          {"NEARMON", "NUMBER(10)"},
          {"FARMON", "NUMBER(10)"},
          {"STARTDATE", "CHAR(20)"},
          {"ENDDATE", "CHAR(20)"},
          {"TENDERSTDATE", "CHAR(20)"},
          {"TENDEREDDATE", "CHAR(11)"},
          {"DELVSTDATE", "CHAR(11)"},
          {"DELVEDDATE", "CHAR(11)"},
          {"EXPROCDATE", "CHAR(11)"},
          {"MRGINDICATOR", "CHAR(1)"},
          {"RLBUYMRG", "NUMBER(28,8)"},
          {"RLSELLMRG", "NUMBER(28,8)"},
          {"ADLBUYMRG", "NUMBER(28,8)"},
          {"ADLSELLMRG", "NUMBER(28,8)"},
          {"TENDERBUYMRG", "NUMBER(28,8)"},
          {"TENDERSELLMRG", "NUMBER(28,8)"},
          {"DLVBUYMRG", "NUMBER(28,8)"},
          {"DLVSELLMRG", "NUMBER(28,8)"},
          {"LIMITALL", "NUMBER(28,8)"},
          {"LIMITCLNT", "NUMBER(28,8)"},
          {"LIMIPERCLNT", "NUMBER(28,8)"},
          {"LIMITOWN", "NUMBER(28,8)"},
          {"SPREADBENFT", "CHAR(1)"},
          {"DELETED", "CHAR(1)"},
          {"REMARKS", "VARCHAR2(25)"},
          {"PRICENUM", "NUMBER(20,4)"},
          {"PRICEDENO", "NUMBER(20,4)"},
          {"GENNUM", "NUMBER(20,4)"},
          {"GENDENO", "NUMBER(20,4)"},
          {"LOTNUM", "NUMBER(20,4)"},
          {"LOTDENO", "NUMBER(20,4)"},
          {"DECI", "NUMBER(1)"},
          {"BLOCKDEAL", "NUMBER(1)"},
          {"CURCODE", "CHAR(3)"},
          {"FILLER3", "CHAR(3)"},
          {"DELVWEIGHT", "NUMBER(14,2)"},
          {"DELVUNIT", "CHAR(5)"},
          {"CONTMONTH", "CHAR(7)"},
          {"LIMITALLOWN", "NUMBER(28,8)"},
          {"SCRIP", "CHAR(15)"},
          {"RATE", "NUMBER(11,4)"},
          {"HIGH", "NUMBER(11,4)"},
          {"LOW", "NUMBER(11,4)"},
          {"AVGRATE", "NUMBER(11,4)"},
          {"TRDQTY", "NUMBER(12)"},
          {"CLOSERATE", "NUMBER(11,4)"},
          {"TRNDATE", "DATE"},
          {"QTY", "NUMBER(10)"},
          {"TRDGROUP", "NUMBER(2)"},
          {"MATCHNO", "NUMBER(2)"},
          {"SPREADTYP", "NUMBER(2)"},
          {"CASHRATE", "NUMBER(18,7)"},
          {"LTIME", "NUMBER(15)"}}},
        {"SECUIDX",
         " CREATE TABLE SYSADM.SECUIDX(",
         {{"TOKEN", "NUMBER(10)"},
          {"SYMBOL", "CHAR(10)"},
          {"NAME", "CHAR(21)"},
          {"OPEN", "NUMBER(22,7)"},
          {"HIGH", "NUMBER(22,7)"},
          {"LOW", "NUMBER(22,7)"},
          {"CLOSE", "NUMBER(22,7)"},
          {"RATE", "NUMBER(22,7)"},
          {"CHNGPER", "NUMBER(22,7)"},
          {"INDICT", "CHAR(1)"},
          {"TRNDATE", "DATE"},
          {"SCRIP", "CHAR(15)"}}},
    };
    return tables;
}

// Names match exactly, upper case included, so "secuidx" is not found and gives nullptr.
const TokenTable* findTokenTable(const QString& name) {
    for (const TokenTable& t : tokenTables())
        if (name == QLatin1String(t.name)) return &t;
    return nullptr;
}

// A linear search by name, with the declared type parsed on each call, so editing a layout here
// changes what storedNumber accepts. An unknown column throws DbError; no default is returned.
ColumnInfo columnOf(const TokenTable& table, const char* column) {
    for (const Column& c : table.columns)
        if (qstrcmp(c.name, column) == 0)
            return parseDeclaredType(QLatin1String(c.name), QLatin1String(c.type));
    throw DbError(QStringLiteral("%1 has no column %2")
                      .arg(QLatin1String(table.name), QLatin1String(column)));
}

// Which segment table an exchange code writes, and where its rate times are counted from.
struct Segment {
    const char* exch;
    const char* table;
    int epochYear;
};
// The epoch years agree with the package body: H counts from 1970, C and Y from 1980. The same
// LTTIME therefore gives the same TRNDATE whichever side writes it.
constexpr Segment kSegments[] = {
    {"H", "SECUMCURR", 1970},
    {"C", "SECUCDS", 1980},
    {"Y", "SECUBSX", 1980},
};

std::optional<Segment> segmentOf(QString exch) {
    // EXCH is a CHAR parameter: compared blank-padded, so trailing blanks do not count.
    while (exch.endsWith(QLatin1Char(' '))) exch.chop(1);
    // Only trailing blanks are dropped and the match is case-sensitive: "H  " finds SECUMCURR,
    // while "h" or " H" finds no segment.
    for (const Segment& s : kSegments)
        if (exch == QLatin1String(s.exch)) return s;
    return std::nullopt;
}

// A figure as its NUMBER(p,s) column keeps it: rounded to the scale, refused beyond the
// precision, as Oracle stores it.
QVariant storedNumber(double value, const ColumnInfo& column, const QString& table) {
    // Worked case for RATE in SECUMCURR, NUMBER(11,4): 12345.678951 is kept as 12345.6790. The
    // bound is 10^(11-4) = 10^7 and is applied after rounding, so 9999999.99996 rounds to 10000000
    // and throws. The error quotes the unrounded figure. A column parsed with precision 0 gets no
    // bound check.
    const double v = OraRound(value, column.scale);
    if (column.precision > 0 && std::fabs(v) >= std::pow(10.0, column.precision - column.scale))
        throw DbError(QStringLiteral("value larger than specified precision allowed for this "
                                     "column: SYSADM.%1.%2 = %3")
                          .arg(table, column.name, numberText(value)));
    // For a scale-0 column the rounded figure is bound as a 64-bit integer, so it reaches the
    // database as a whole number.
    if (column.scale == 0) return static_cast<qint64>(v);
    return v;
}

const QString kPackageOwner = QStringLiteral("SYSADM");
const QString kPackageName = QStringLiteral("RMSPKG");

void requirePackage(Database& db) {
    // Only the package body counts; a declaration alone still throws.
    if (!db.hasRow(QStringLiteral("SELECT 1 FROM DBA_OBJECTS WHERE OWNER = ? AND OBJECT_NAME = ? "
                                  "AND OBJECT_TYPE = 'PACKAGE BODY'"),
                   {kPackageOwner, kPackageName}))
        throw DbError(
            QStringLiteral("identifier 'SYSADM.RMSPKG.UPD_LRATE' must be declared: the "
                           "package SYSADM.RMSPKG is not in the database (the schema "
                           "upgrade run makes it)"));
}

// The eight figures of one call, in their parameter order and still unrounded.
struct LiveRate {
    double token, rate, high, low, avgRate, trdQty, closeRate, tTime;
};

// The UPDATE of one live rate with its values as their columns keep them; throws DbError when a
// value does not fit.
Statement liveRateUpdate(const Segment& segment, const LiveRate& r) {
    const QString table = QLatin1String(segment.table);
    // Dereferenced without a check, because every table named in kSegments has a layout in
    // tokenTables.
    const TokenTable& layout = *findTokenTable(table);
    auto stored = [&](double value, const char* column) {
        return storedNumber(value, columnOf(layout, column), table);
    };
    // Every figure is checked before any statement is built, so one value that does not fit its
    // column fails the whole write and nothing is sent.
    const QVariant rate = stored(r.rate, "RATE");
    const QVariant high = stored(r.high, "HIGH");
    const QVariant low = stored(r.low, "LOW");
    const QVariant avgRate = stored(r.avgRate, "AVGRATE");
    const QVariant trdQty = stored(r.trdQty, "TRDQTY");
    const QVariant closeRate = stored(r.closeRate, "CLOSERATE");
    const QVariant lTime = stored(r.tTime, "LTIME");

    // The moment to the second; counted in UTC so that no clock change of the local zone moves
    // it.
    const QDateTime epoch(QDate(segment.epochYear, 1, 1), QTime(0, 0), Qt::UTC);
    // LTIME is NUMBER(15) in every segment table, so lTime holds whole seconds. Segment H with
    // 86400 gives 1970-01-02 00:00:00, and a negative time counts back from the epoch.
    const QDateTime moment = epoch.addSecs(lTime.toLongLong());
    // A very large or very negative LTIME can fall outside what QDateTime or a DATE column takes;
    // both cases are refused, quoting the original figure.
    if (!moment.isValid() || moment.date().year() < 1 || moment.date().year() > 9999)
        throw DbError(QStringLiteral("the rate time %1 lies outside the years 1 to 9999")
                          .arg(numberText(r.tTime)));

    // The token compares as a number; a whole one is bound as such.
    const QVariant token = r.token == std::trunc(r.token) && std::fabs(r.token) < 1e15
                               ? QVariant(static_cast<qint64>(r.token))
                               : QVariant(r.token);
    // The table name passes through checkedIdentifier before it enters the text. All values,
    // including the date as ISO text, are bound in the order of the question marks, with the token
    // last for the WHERE. A token of 12345.0 is bound as the integer 12345, while 12.5 or a figure
    // of 1e15 or more stays a double.
    return {QStringLiteral("UPDATE SYSADM.%1 SET RATE=?,HIGH=?,LOW=?,AVGRATE=?,TRDQTY=?,"
                           "CLOSERATE=?,LTIME=?,TRNDATE=? WHERE TOKEN=?")
                .arg(checkedIdentifier(table)),
            {rate, high, low, avgRate, trdQty, closeRate, lTime, isoDateTimeText(moment), token}};
}

int writeLiveRate(Database& db, const Statement& update) {
    // The UPDATE runs first and the package is checked after it, in the same transaction; if the
    // check throws, commit is never reached. Returns the rows the UPDATE changed, which is 0 when
    // no row has the token.
    Transaction tx(db);
    const int rows = db.exec(update);
    // Checked again inside the transaction: an upgrade run may be re-making the package.
    requirePackage(db);
    tx.commit();
    return rows;
}

}  // namespace

// Example for SECUIDX: the head, then "TOKEN NUMBER(10),SYMBOL CHAR(10),…,SCRIP CHAR(15)" and a
// closing parenthesis, with no blank after the commas. An unknown or lower-case name throws
// DbError.
QString CreateTokenTableStatement(const QString& table) {
    const TokenTable* layout = findTokenTable(table);
    if (!layout) throw DbError(QStringLiteral("%1 is not a broadcast token table").arg(table));
    QStringList columns;
    for (const Column& c : layout->columns)
        columns << QLatin1String(c.name) + QLatin1Char(' ') + QLatin1String(c.type);
    return QLatin1String(layout->head) + columns.join(QLatin1Char(',')) + QLatin1Char(')');
}

// The lines are joined with CRLF, so the text sent has Windows line ends and none after the last
// line.
QString RmsPackageDeclaration() {
    return QStringList{
        QStringLiteral("create or replace PACKAGE SYSADM.RMSPKG AS"),
        QStringLiteral(" PROCEDURE UPD_LRATE(LTOKEN IN NUMBER,LRATE IN NUMBER,EXCH IN CHAR,"
                       "LHIGHRATE IN NUMBER,LLOWRATE IN NUMBER, "),
        QStringLiteral(" LAVGRATE IN NUMBER,LTRDQTY IN NUMBER,LCLOSERATE IN NUMBER,LTTIME IN "
                       "NUMBER);"),
        QStringLiteral(" END RMSPKG;"),
    }
        .join(QStringLiteral("\r\n"));
}

// The server side of UPD_LRATE, with one UPDATE and COMMIT per exchange code. The autonomous
// transaction makes that COMMIT end only the procedure's own work, not a caller's transaction. An
// EXCH that matches no branch updates nothing. TRNDATE is the epoch plus LTTIME/86400 days, from
// the same epochs as kSegments.
QString RmsPackageBody() {
    const QString set = QStringLiteral(
        " UPDATE SYSADM.%1 SET RATE=LRATE,HIGH=LHIGHRATE,LOW=LLOWRATE,AVGRATE=LAVGRATE,"
        "TRDQTY=LTRDQTY,");
    const QString trnDate1980 = QStringLiteral(
        " CLOSERATE=LCLOSERATE,LTIME=LTTIME,TRNDATE=TO_DATE(TO_CHAR(TO_DATE('19800101',"
        "'YYYYMMDD') + ((LTTIME/3600)/24),'YYYYMMDD HH24:MI:SS'),'YYYYMMDD HH24:MI:SS')");
    return QStringList{
        QStringLiteral("create or replace PACKAGE BODY SYSADM.RMSPKG AS "),
        QStringLiteral(" PROCEDURE UPD_LRATE(LTOKEN IN NUMBER,LRATE IN NUMBER,EXCH IN CHAR,"
                       "LHIGHRATE IN NUMBER,LLOWRATE IN NUMBER,"),
        QStringLiteral(" LAVGRATE IN NUMBER,LTRDQTY IN NUMBER,LCLOSERATE IN NUMBER,LTTIME IN "
                       "NUMBER)"),
        QStringLiteral(" IS"),
        QStringLiteral(" PRAGMA AUTONOMOUS_TRANSACTION;"),
        QStringLiteral(" BEGIN"),
        QStringLiteral(" IF EXCH='H' THEN"),
        set.arg(QStringLiteral("SECUMCURR")),
        QStringLiteral(
            " CLOSERATE=LCLOSERATE,LTIME=LTTIME,TRNDATE=TO_DATE(TO_CHAR(TO_DATE('19700101',"
            "'YYYYMMDD') + ((LTTIME/3600)/24),'YYYYMMDD HH24:MI:SS'),'YYYYMMDD HH24:MI:SS') "),
        QStringLiteral(" WHERE TOKEN=LTOKEN;"),
        QStringLiteral(" COMMIT;"),
        QStringLiteral(" ELSIF EXCH='C' THEN"),
        set.arg(QStringLiteral("SECUCDS")),
        trnDate1980,
        QStringLiteral(" WHERE TOKEN=LTOKEN;"),
        QStringLiteral(" COMMIT;"),
        QStringLiteral(" ELSIF EXCH='Y' THEN"),
        set.arg(QStringLiteral("SECUBSX")),
        trnDate1980,
        QStringLiteral(" WHERE TOKEN=LTOKEN;"),
        QStringLiteral(" COMMIT;"),
        QStringLiteral(" END IF;"),
        QStringLiteral(" END UPD_LRATE;"),
        QStringLiteral(" END RMSPKG;"),
    }
        .join(QStringLiteral("\r\n"));
}

LiveRateWrite UPD_LRATE(Database& db, double LTOKEN, double LRATE, const QString& EXCH,
                        double LHIGHRATE, double LLOWRATE, double LAVGRATE, double LTRDQTY,
                        double LCLOSERATE, double LTTIME) {
    // NaN would pass the bound check in storedNumber, because every comparison with it is false,
    // so non-finite figures are refused first.
    for (double v : {LTOKEN, LRATE, LHIGHRATE, LLOWRATE, LAVGRATE, LTRDQTY, LCLOSERATE, LTTIME})
        if (!std::isfinite(v)) throw DbError(QStringLiteral("UPD_LRATE: a number is not finite"));
    const LiveRate rate{LTOKEN, LRATE, LHIGHRATE, LLOWRATE, LAVGRATE, LTRDQTY, LCLOSERATE, LTTIME};
    const std::optional<Segment> segment = segmentOf(EXCH);
    if (!segment) {
        // Nothing to write, but a missing package still fails the call.
        requirePackage(db);
        // No table was written, so a default LiveRateWrite is returned.
        return {};
    }
    const QString table = QLatin1String(segment->table);
    // Built before the transaction check, so a value that does not fit throws now, to this caller,
    // even when the write itself is deferred.
    const Statement update = liveRateUpdate(*segment, rate);
    if (db.inTransaction()) {
        // The caller's transaction must neither carry this write nor be ended by it. It holds the
        // write lock, so a connection of this call's own writes once it has ended, whichever
        // way; the call's faults are found now.
        requirePackage(db);
        // The callback captures the folder and the finished statement by value, not db. It opens
        // its own Database on that folder and writes in a transaction of its own. The row count is
        // not known yet, hence the nullopt.
        db.afterTransaction([folder = db.folder(), update] {
            Database own(folder);
            writeLiveRate(own, update);
        });
        return {table, std::nullopt};
    }
    // With no transaction open, the write runs at once on db and the result carries its row count.
    return {table, writeLiveRate(db, update)};
}

}  // namespace tv
