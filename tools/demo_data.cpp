#include "demo_data.h"

#include <QStringList>
#include <QVariantList>
#include <cmath>

#include "database.h"
#include "oracle_values.h"
#include "owner_only.h"
#include "settings.h"

namespace tv {

namespace {

const QString kNse = QStringLiteral("NSE");
const QString kTradeFileName = QStringLiteral("demo_nse_trades.txt");
// The firm's member code in the exchange file; no demo client trades under it.
const QString kMemberId = QStringLiteral("90210");
const QString kDealer = QStringLiteral("1001");

struct Client {
    const char* code;
    const char* name;
    const char* city;
    double deposit;
};

const Client kClients[] = {
    {"D001", "Arvind Mehta", "Mumbai", 600000},
    {"D002", "Sunita Rao", "Bengaluru", 300000},
    {"D003", "Kapoor Exports Pvt Ltd", "Ludhiana", 1500000},
    {"D004", "Nair Textiles", "Kochi", 450000},
    {"D005", "Farhan Qureshi", "Hyderabad", 75000},
    {"D006", "Lakshmi Traders", "Chennai", 50000},
};

// A currency pair's futures: lot in units, the multiplier of a unit's price, the near future's
// usual price, the next month's premium over it, and the SPAN scan and exposure rates (%).
struct Pair {
    const char* symbol;
    double lot;
    double multiplier;
    double price;
    double carry;
    double scanPct;
    double exposurePct;
    int token;
};

const Pair kPairs[] = {
    {"USDINR", 1000, 1, 88.4025, 0.2150, 2.0, 1.0, 91000},
    {"EURINR", 1000, 1, 103.2150, 0.4025, 2.8, 1.5, 91100},
    {"GBPINR", 1000, 1, 118.3275, 0.4450, 3.0, 1.5, 91200},
    {"JPYINR", 100000, 0.01, 57.8150, 0.2775, 3.5, 2.0, 91300},
};

// USDINR near-month options: strike, type, usual premium, delta.
struct Option {
    double strike;
    const char* type;
    double premium;
    double delta;
};

const Option kOptions[] = {{89.0, "CE", 0.1325, 0.30}, {88.0, "PE", 0.1950, -0.35}};

// A position or trade: pair index, expiry (0 near, 1 next), option index (-1 a future), lots.
struct Leg {
    const char* client;
    int pair;
    int expiry;
    int option;
    int lots;
};

// Brought forward from the weekday before, at that day's close.
const Leg kBroughtForward[] = {
    {"D001", 0, 0, -1, 50},  {"D001", 1, 0, -1, -20}, {"D002", 0, 1, -1, -30},
    {"D002", 2, 0, -1, 15},  {"D003", 0, 0, -1, 200}, {"D003", 0, 0, 0, -100},
    {"D003", 3, 0, -1, -25}, {"D004", 1, 0, -1, 40},  {"D004", 2, 1, -1, -10},
    {"D005", 0, 0, 1, 60},
};

// The day's trades, with their price's distance from the day's close and their time.
struct DayTrade {
    Leg leg;
    double offset;
    const char* time;
};

const DayTrade kDayTrades[] = {
    {{"D001", 0, 0, -1, 10}, -0.0150, "09:32:14"}, {{"D001", 1, 0, -1, -5}, 0.0200, "10:05:41"},
    {{"D002", 0, 1, -1, -10}, 0.0100, "10:48:03"}, {{"D004", 1, 0, -1, 20}, -0.0350, "11:16:27"},
    {{"D005", 0, 0, 1, -20}, 0.0125, "12:02:55"},  {{"D006", 0, 0, -1, 8}, -0.0200, "13:21:09"},
    {{"D006", 0, 0, -1, -8}, 0.0125, "14:47:36"},  {{"D003", 3, 0, -1, 5}, -0.0100, "15:10:18"},
};

const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                               "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

QString monthText(const QDate& d) {
    return QString::fromLatin1(kMonths[d.month() - 1]);
}

// "29DEC2026", as contract names carry their expiry.
QString nameDate(const QDate& d) {
    return QStringLiteral("%1%2%3")
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(monthText(d))
        .arg(d.year());
}

// "29 DEC 2026" and "29 Dec 2026", as the NSE trade file writes its dates.
QString fileDate(const QDate& d, bool upper) {
    const QString month =
        upper ? monthText(d) : monthText(d).left(1) + monthText(d).mid(1).toLower();
    return QStringLiteral("%1 %2 %3")
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(month)
        .arg(d.year());
}

bool weekday(const QDate& d) {
    return d.dayOfWeek() <= 5;
}

QDate previousWeekday(QDate d) {
    do d = d.addDays(-1);
    while (!weekday(d));
    return d;
}

double tick(double price) {
    return std::round(price / 0.0025) * 0.0025;
}

// The day's drift of every price, the same for each pair: a few tenths of a percent, so that
// a day's close differs from the one before.
double drift(const QDate& d) {
    return 0.004 * std::sin(static_cast<double>(d.toJulianDay()) * 0.7);
}

struct Market {
    QDate day;
    QDate expiry[2];

    double future(int pair, int exp, const QDate& on) const {
        const Pair& p = kPairs[pair];
        return tick((p.price + exp * p.carry) * (1 + drift(on)));
    }
    double option(int opt, const QDate& on) const {
        const Option& o = kOptions[opt];
        const double moved = future(0, 0, on) - kPairs[0].price;
        return std::max(0.0025, tick(o.premium + o.delta * moved));
    }
    double price(const Leg& l, const QDate& on) const {
        return l.option < 0 ? future(l.pair, l.expiry, on) : option(l.option, on);
    }
};

Market marketOf(const QDate& day) {
    Market m;
    m.day = day;
    QDate month(day.year(), day.month(), 1);
    QDate near = DemoMonthlyExpiry(month.year(), month.month());
    if (near < day) {
        month = month.addMonths(1);
        near = DemoMonthlyExpiry(month.year(), month.month());
    }
    month = month.addMonths(1);
    m.expiry[0] = near;
    m.expiry[1] = DemoMonthlyExpiry(month.year(), month.month());
    return m;
}

QString instrument(const Leg& l) {
    return l.option < 0 ? QStringLiteral("FUTCUR") : QStringLiteral("OPTCUR");
}

QString contractName(const Market& m, const Leg& l) {
    return instrument(l) + QLatin1String(kPairs[l.pair].symbol) + nameDate(m.expiry[l.expiry]);
}

bool isDemo(Database& db) {
    return db.hasRow(QStringLiteral(
        "SELECT 1 FROM DBA_TABLES WHERE TABLE_NAME = 'DEMO_DAY' AND OWNER = 'SYSADM'"));
}

// Every contract the demo trades: each pair's two futures and the USDINR near options.
QList<Leg> contracts() {
    QList<Leg> out;
    for (int p = 0; p < int(std::size(kPairs)); ++p)
        for (int e = 0; e < 2; ++e) out << Leg{nullptr, p, e, -1, 0};
    for (int o = 0; o < int(std::size(kOptions)); ++o) out << Leg{nullptr, 0, 0, o, 0};
    return out;
}

// The contract master holds one row per contract name: an option contract stands for all its
// strikes and types.
void insertContracts(Database& db, const Market& m) {
    QStringList names;
    for (const Leg& l : contracts()) {
        const QString name = contractName(m, l);
        if (names.contains(name)) continue;
        names << name;
        const Pair& p = kPairs[l.pair];
        db.exec(QStringLiteral(
                    "INSERT INTO SYSADM.COCONTRACTS (INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, "
                    "CONTNAME, MKTLOT, EXCHANGE, COMULTIPLIER) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {instrument(l), QString::fromLatin1(p.symbol), isoDateText(m.expiry[l.expiry]),
                 name, p.lot, kNse, p.multiplier});
    }
}

// The broadcast master: the refresh takes the day's prices from here.
void insertLiveRates(Database& db, const Market& m) {
    const QDate before = previousWeekday(m.day);
    // The master's times are seconds since 1 January 1980; the last rate came at 15:29:58.
    const qint64 closeTime = QDate(1980, 1, 1).daysTo(m.day) * 86400 + 15 * 3600 + 29 * 60 + 58;
    int n = 0;
    for (const Leg& l : contracts()) {
        const Pair& p = kPairs[l.pair];
        const bool opt = l.option >= 0;
        const double rate = m.price(l, m.day);
        const double spread = opt ? 0.0100 : 0.0650;
        db.exec(QStringLiteral(
                    "INSERT INTO SYSADM.SECUCDS (TOKEN, INSTRUMENT, SYMBC, EXPDATE, STRIKE, "
                    "CALLPUT, RATE, HIGH, LOW, AVGRATE, TRDQTY, CLOSERATE, TRNDATE, LOT, LTIME) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {p.token + n++, instrument(l), QString::fromLatin1(p.symbol),
                 isoDateText(m.expiry[l.expiry]), opt ? kOptions[l.option].strike : 0.0,
                 opt ? QString::fromLatin1(kOptions[l.option].type) : QStringLiteral("XX"), rate,
                 tick(rate + spread), std::max(0.0025, tick(rate - spread)), rate,
                 (opt ? 4200 : 18500) + 350 * n, m.price(l, before), isoDateText(m.day), p.lot,
                 closeTime});
    }
}

// SPAN parameters: per future a price row and a risk array, per option series a risk array, and
// the underlying's price for the options. A scenario holds the loss of one long lot. Added to
// `out`, as they go into SYSTEM.
void insertRiskParameters(QList<Statement>& out, const Market& m) {
    static const double kMoves[16] = {0,      0,      1 / 3.,  1 / 3.,  -1 / 3., -1 / 3.,
                                      2 / 3., 2 / 3., -2 / 3., -2 / 3., 1,       1,
                                      -1,     -1,     1.05,    -1.05};
    const QString insert = QStringLiteral(
        "INSERT INTO SYSTEM.CUREPCAT$_PARAM_FILE (EXCHANGE, WDATE, INSTRUMENT_TYPE, SYMBOL, "
        "INDEXTYPE, EXPDATE, PRICE, DELTA, STRIKEPRICE, CALLPUTFLAG, PARA01, PARA02, PARA03, "
        "PARA04, PARA05, PARA06, PARA07, PARA08, PARA09, PARA10, PARA11, PARA12, PARA13, PARA14, "
        "PARA15, PARA16) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "?, ?, ?, ?)");
    const QString day = isoDateText(m.day);
    auto row = [&](const QVariant& kind, const Leg& l, const QString& indexType,
                   const QVariant& expiry, double price, const QVariant& delta,
                   const QVariant& strike, const QVariant& callPut, const double* scan) {
        QVariantList b{kNse,      day,    kind,  QString::fromLatin1(kPairs[l.pair].symbol),
                       indexType, expiry, price, delta,
                       strike,    callPut};
        for (int s = 0; s < 16; ++s) b << (scan ? QVariant(scan[s]) : QVariant());
        out << Statement{insert, b};
    };
    for (const Leg& l : contracts()) {
        const Pair& p = kPairs[l.pair];
        const double future = m.future(l.pair, l.expiry, m.day);
        const double lotScan = future * p.lot * p.multiplier * p.scanPct / 100;
        const QString expiry = isoDateText(m.expiry[l.expiry]);
        double scan[16];
        if (l.option < 0) {
            for (int s = 0; s < 16; ++s) scan[s] = std::round(-kMoves[s] * lotScan * 100) / 100;
            row(QStringLiteral("C"), l, QStringLiteral("FUT"), expiry, future, {}, {}, {}, nullptr);
            row({}, l, QStringLiteral("FUT"), expiry, future, 1.0, {}, {}, scan);
            continue;
        }
        const Option& o = kOptions[l.option];
        const double premium = m.option(l.option, m.day);
        // A long option loses at most its premium.
        const double most = premium * p.lot * p.multiplier;
        for (int s = 0; s < 16; ++s)
            scan[s] = std::round(std::min(most, -kMoves[s] * lotScan * o.delta) * 100) / 100;
        row({}, l, QStringLiteral("OPT"), expiry, premium, o.delta, o.strike,
            QString::fromLatin1(o.type).left(1), scan);
    }
    row(QStringLiteral("C"), Leg{nullptr, 0, 0, -1, 0}, QStringLiteral("OPT"), {},
        tick(m.future(0, 0, m.day) - 0.0950), {}, {}, {}, nullptr);
}

void insertBroughtForward(Database& db, const Market& m) {
    const QDate before = previousWeekday(m.day);
    qint64 n = 0;
    for (const Leg& l : kBroughtForward) {
        const Pair& p = kPairs[l.pair];
        const bool opt = l.option >= 0;
        db.exec(QStringLiteral(
                    "INSERT INTO SYSADM.COTRNMAST (EXCHANGE, TRADENO, TRADE_DATE, "
                    "INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, STRIKEPRICE, OPTIONTYPE, TRADEPRICE, "
                    "TRN_QTY, CLIENTCODE, ORGCLIENTID, SECURITYNAME, TRADESTATUS, TMID, "
                    "BUYSELLIND, UNIT, NETPRICE, MULTIPLIER) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '13', ?, ?, ?, ?, ?)"),
                {kNse, ++n, isoDateText(before), instrument(l), QString::fromLatin1(p.symbol),
                 isoDateText(m.expiry[l.expiry]), opt ? kOptions[l.option].strike : 0.0,
                 opt ? QString::fromLatin1(kOptions[l.option].type) : QStringLiteral("FX"),
                 m.price(l, before), l.lots * p.lot, QString::fromLatin1(l.client),
                 QString::fromLatin1(l.client), contractName(m, l), kMemberId,
                 l.lots > 0 ? QStringLiteral("1") : QStringLiteral("2"), l.lots, m.price(l, before),
                 p.multiplier});
    }
}

// The day's NSE trade file, in the exchange's field order; trade and order numbers carry the
// date, so each day's trades are new to the import.
QByteArray tradeFile(const Market& m) {
    QByteArray out;
    const qint64 base = m.day.toString(QStringLiteral("yyMMdd")).toLongLong() * 1000;
    int n = 0;
    for (const DayTrade& t : kDayTrades) {
        const Leg& l = t.leg;
        const bool opt = l.option >= 0;
        const QString stamp = fileDate(m.day, false) + QLatin1Char(' ') + QLatin1String(t.time);
        QStringList f(27);
        f[0] = QString::number(base + ++n);
        f[1] = QStringLiteral("11");
        f[2] = instrument(l);
        f[3] = QString::fromLatin1(kPairs[l.pair].symbol);
        f[4] = fileDate(m.expiry[l.expiry], true);
        f[5] = opt ? QString::number(kOptions[l.option].strike, 'f', 4) : QString();
        f[6] = opt ? QString::fromLatin1(kOptions[l.option].type) : QString();
        f[11] = kDealer;
        f[13] = l.lots > 0 ? QStringLiteral("1") : QStringLiteral("2");
        f[14] = QString::number(std::abs(l.lots));
        f[15] = QString::number(std::max(0.0025, tick(m.price(l, m.day) + t.offset)), 'f', 4);
        f[17] = QString::fromLatin1(l.client);
        f[18] = kMemberId;
        f[21] = stamp;
        f[22] = stamp;
        f[23] = QString::number((base + n) * 10 + 7);
        f[25] = stamp;
        out += f.join(QLatin1Char(',')).toLatin1() + "\r\n";
    }
    return out;
}

void writeTradeFile(const InstallationSettings& settings, const Market& m) {
    const QString path = settings.workFile(kTradeFileName);
    ReplacingFile f(path);
    if (!f.open() || !f.write(tradeFile(m)) || !f.commit())
        throw DbError(
            QStringLiteral("Cannot write the demo trade file %1: %2").arg(path, f.errorString()));
}

}  // namespace

QDate DemoMonthlyExpiry(int year, int month) {
    QDate last = QDate(year, month, 1).addMonths(1).addDays(-1);
    while (!weekday(last)) last = last.addDays(-1);
    return previousWeekday(previousWeekday(last));
}

void SeedDemo(Database& db, const InstallationSettings& settings, const QDate& day) {
    {
        Transaction tx(db);
        db.exec(QStringLiteral("CREATE TABLE SYSADM.DEMO_DAY (WDATE DATE)"));
        for (const Client& c : kClients) {
            db.exec(QStringLiteral("INSERT INTO SYSADM.PARTYMST (PAR_CODE, PAR_NAME, PAR_ADD1, "
                                   "GROUPCODE, GROUPLEVEL1, LIMIT_PER) VALUES (?, ?, ?, "
                                   "'Sundry Debtors/Creditors', 'Sundry Debtors/Creditors', 80)"),
                    {QString::fromLatin1(c.code), QString::fromLatin1(c.name),
                     QString::fromLatin1(c.city)});
            db.exec(QStringLiteral("INSERT INTO SYSADM.PARTYTRN (PARTY_CD, EXCHANGE, WDATE, "
                                   "CREDIT, DEBIT) VALUES (?, ?, ?, ?, 0)"),
                    {QString::fromLatin1(c.code), kNse, isoDateText(day.addDays(-30)), c.deposit});
        }
        for (const Pair& p : kPairs)
            db.exec(QStringLiteral("INSERT INTO SYSADM.COMTMPER (INSTRUMENT, LOTSIZE, MTMVALPER) "
                                   "VALUES (?, ?, ?)"),
                    {QString::fromLatin1(p.symbol), p.lot, p.exposurePct});
        // The day's trades come from the demo's file; prices from the broadcast master. The rate
        // file, unused while they do, is named in the owner's working folder all the same.
        db.exec(QStringLiteral(
                    "UPDATE SYSADM.PARAMETER SET TRADEFILE = ?, RATEFILE = ?, BR_RATE = 'Y'"),
                {settings.workFile(kTradeFileName), settings.workFile(QStringLiteral("rate.txt"))});
        tx.commit();
    }
    PrepareDemoDay(db, settings, day);
}

bool PrepareDemoDay(Database& db, const InstallationSettings& settings, const QDate& day) {
    if (!isDemo(db)) return false;
    const Market m = marketOf(day);
    const QString last =
        db.scalar(QStringLiteral("SELECT MAX(WDATE) FROM SYSADM.DEMO_DAY")).toString().left(10);
    if (last != isoDateText(day)) {
        Transaction tx(db);
        // The demo's own rows go: its clients' trades and its pairs' contracts, rates and
        // parameters. The parameters are in SYSTEM: their changes run once SYSADM's are saved,
        // so a kill or a full disk leaves the whole day or none of it.
        QList<Statement> parameters;
        for (const Client& c : kClients)
            db.exec(QStringLiteral(
                        "DELETE FROM SYSADM.COTRNMAST WHERE EXCHANGE = ? AND CLIENTCODE = ?"),
                    {kNse, QString::fromLatin1(c.code)});
        for (const Pair& p : kPairs) {
            const QString symbol = QString::fromLatin1(p.symbol);
            db.exec(
                QStringLiteral("DELETE FROM SYSADM.COCONTRACTS WHERE EXCHANGE = ? AND SYMBOL = ?"),
                {kNse, symbol});
            db.exec(QStringLiteral("DELETE FROM SYSADM.SECUCDS WHERE TRIM(SYMBC) = ?"), {symbol});
            parameters << Statement{QStringLiteral("DELETE FROM SYSTEM.CUREPCAT$_PARAM_FILE "
                                                   "WHERE EXCHANGE = ? AND SYMBOL = ?"),
                                    {kNse, symbol}};
        }
        insertContracts(db, m);
        insertLiveRates(db, m);
        insertRiskParameters(parameters, m);
        insertBroughtForward(db, m);
        db.changeSystemAfterCommit(parameters);
        db.exec(QStringLiteral("DELETE FROM SYSADM.DEMO_DAY"));
        db.exec(QStringLiteral("INSERT INTO SYSADM.DEMO_DAY (WDATE) VALUES (?)"),
                {isoDateText(day)});
        tx.commit();
    }
    writeTradeFile(settings, m);
    return true;
}

}  // namespace tv
