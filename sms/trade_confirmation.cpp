#include "trade_confirmation.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>

#include "database.h"
#include "interaction.h"
#include "oracle_values.h"

namespace tv {

namespace {

bool running = false;

// A number column as the database turns it into text; NULL gives nothing.
QString numberColumnText(const QVariant& v) {
    if (v.isNull()) return {};
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? numberText(d) : v.toString();
}

// A date column as TO_CHAR(d,'DDMONYYYY').
QString dateColumnText(const QVariant& v) {
    if (v.isNull()) return {};
    const auto dt = parseIsoDateTime(v.toString());
    return dt ? formatDateMask(*dt, QStringLiteral("DDMONYYYY")) : v.toString();
}

QString ddMmYyyyColumnText(const QVariant& v) {
    if (v.isNull()) return {};
    const auto dt = parseIsoDateTime(v.toString());
    return dt ? ddMmYyyy(dt->date()) : QString();
}

// The log rows and marks of an accepted message, together.
void recordAccepted(Database& db, const SmsMessage& message) {
    if (message.lines.isEmpty()) return;
    const QString mtime =
        QDateTime::currentDateTime().toString(QStringLiteral("dd-MM-yyyy hh:mm:ss"));
    Transaction t(db);
    for (const ConfirmationLine& line : message.lines) {
        db.exec(QStringLiteral("insert into SYSADM.SMSLOG (CODE,SYMBOL,MOB,MSG,MTIME,TRDATE) "
                               "VALUES (?,?,?,?,?,TO_DATE(?,'DD-MM-YYYY'))"),
                {line.code, line.symbol, line.mobile, line.text, mtime, line.tradeDate});
        db.exec(QStringLiteral("UPDATE SYSADM.COTRNMAST SET SMS_SEND = 'Y' WHERE ROWID = ? AND "
                               "SMS_SEND IS NULL"),
                {line.rowId});
    }
    t.commit();
}

}  // namespace

QString TradeLineText(const QVariant& symbol, const QVariant& expiry, const QVariant& strike,
                      const QVariant& optionType, const QVariant& qty, const QVariant& price,
                      const QVariant& tradeDate, const QVariant& tradeTime) {
    QString side;
    QString quantity;
    if (!qty.isNull()) {
        const double q = qty.toDouble();
        side = q > 0 ? QStringLiteral("B") : q < 0 ? QStringLiteral("S") : QString();
        quantity = numberText(std::fabs(q));
    }
    return QStringLiteral("() ") + symbol.toString() + QStringLiteral(" (") +
           dateColumnText(expiry) + '-' + numberColumnText(strike) + '-' + optionType.toString() +
           QStringLiteral("), (") + side + QStringLiteral(") ") + quantity + '@' +
           numberColumnText(price) + ',' + dateColumnText(tradeDate) + QStringLiteral(", ") +
           tradeTime.toString();
}

QList<ConfirmationLine> PendingConfirmations(Database& db) {
    // One client row gives the mobile text, so a client entered twice does not double its lines.
    static const QString receives = QStringLiteral(
        " FROM SYSADM.PARTYMST B WHERE B.PAR_CODE = A.CLIENTCODE AND "
        "NVL(B.SMS_ENABLE,'N') = 'Y' AND B.MOBILENOS IS NOT NULL ");
    Rows q = db.query(
        QStringLiteral("SELECT A.ROWID, A.CLIENTCODE, A.SYMBOL, A.EXPIRYDATE, A.STRIKEPRICE, "
                       "A.OPTIONTYPE, A.TRN_QTY, A.TRADEPRICE, A.TRADE_DATE, A.TRADE_TIME, "
                       "(SELECT B.MOBILENOS") +
        receives +
        QStringLiteral("ORDER BY B.ROWID LIMIT 1) FROM SYSADM.COTRNMAST A WHERE A.SMS_SEND IS "
                       "NULL AND A.TRADESTATUS <> '13' AND EXISTS (SELECT 1") +
        receives + QStringLiteral(") ORDER BY A.CLIENTCODE, A.ROWID"));
    QList<ConfirmationLine> lines;
    while (q.next()) {
        ConfirmationLine line;
        line.rowId = q.value(0).toLongLong();
        line.code = q.value(1).toString();
        line.symbol = q.value(2).toString();
        line.text = TradeLineText(q.value(2), q.value(3), q.value(4), q.value(5), q.value(6),
                                  q.value(7), q.value(8), q.value(9));
        line.tradeDate = ddMmYyyyColumnText(q.value(8));
        line.mobile = q.value(10).toString();
        lines << line;
    }
    return lines;
}

QList<SmsMessage> GroupMessages(const QList<ConfirmationLine>& lines, bool withPrefix) {
    const int limit = withPrefix ? 110 : 160;
    QList<SmsMessage> messages;
    if (lines.isEmpty()) return messages;
    SmsMessage pending;
    pending.code = lines.first().code;
    int length = 0;
    for (const ConfirmationLine& line : lines) {
        if (line.code != pending.code) {
            messages << pending;
            pending = SmsMessage{line.code, {}, {}, {}};
            length = 0;
        }
        pending.mobile = line.mobile;
        length += line.text.size();
        if (length > limit) {
            messages << pending;
            pending = SmsMessage{line.code, line.mobile, {}, {}};
            length = line.text.size();
        }
        pending.body += QStringLiteral("  ") + line.text;
        pending.lines << line;
    }
    messages << pending;
    return messages;
}

bool ConfirmationRunning() {
    return running;
}

void CM_CONF_SMS(Database& db, Interaction& ui, const InstallationSettings& settings,
                 const QString& smsPrefix, const SmsRunBounds& bounds, const GatewayFetch& fetch) {
    if (running) return;
    running = true;
    struct Done {
        ~Done() { running = false; }
    } done;

    const auto fail = [&ui](const QString& text) {
        ui.message(text, QStringLiteral("Error"), Icon::Critical);
    };
    const auto stopRequested = [&bounds] { return bounds.stopRequested && bounds.stopRequested(); };
    QString password;
    try {
        const QVariant gateway =
            db.scalar(QStringLiteral("select default_gateway from sysadm.parameter"));
        if (gateway.isNull() || gateway.toString().isEmpty()) {
            fail(QStringLiteral("Default Gateway Not Defined in Parameters"));
            return;
        }
        const QString name = gateway.toString();
        LoadGatewaySettings(db, settings, name);
        password = LoadedGateway().MsgPwd;
        if (const auto refused = GatewayPasswordRefusal(name, password)) {
            fail(*refused);
            return;
        }

        // A backlog of many days takes a while to read and build: the windows answer meanwhile,
        // and a stop (the program's Exit, the window gone) ends the run there.
        struct Stopped {};
        QList<SmsMessage> messages;
        try {
            db.runAnswering(
                [&] { messages = GroupMessages(PendingConfirmations(db), !smsPrefix.isEmpty()); },
                [&] {
                    LetEventLoopRun();
                    if (stopRequested()) throw Stopped{};
                },
                bounds.answerEveryMs);
        } catch (const Stopped&) {
            return;
        }
        const QDeadlineTimer runEnds(bounds.boundMs, Qt::PreciseTimer);
        for (qsizetype i = 0; i < messages.size(); ++i) {
            const SmsMessage& message = messages[i];
            if (stopRequested()) return;
            // A gateway this slow would not take the next message in the time left: it goes
            // with the next run.
            if (i > 0 && runEnds.remainingTime() < bounds.boundMs / 2) return;
            QString text = URLEncode(message.body);
            const QString address =
                BuildSMSRequest(smsPrefix, name, message.mobile, text, message.code);
            if (address.isEmpty()) {
                fail(QStringLiteral("No SMS request can be made for the gateway \"%1\": the "
                                    "system speaks only to the gateway \"%2\".")
                         .arg(name, kPinnacleGateway));
                return;
            }
            // An address that would send the password to the resolver is never sent.
            if (const auto refused = GatewayAddressRefusal(LoadedGateway().MsgIPin, password)) {
                fail(QStringLiteral("No SMS was sent through the gateway \"%1\". %2")
                         .arg(name, *refused));
                return;
            }
            const int timeoutMs = static_cast<int>(std::max<qint64>(1, runEnds.remainingTime()));
            const HttpResult sent = fetch ? fetch(address, password, timeoutMs, stopRequested)
                                          : HttpGet(address, password, timeoutMs, stopRequested);
            if (sent.stopped) return;
            if (!sent.accepted) {
                fail(sent.error);
                return;
            }
            recordAccepted(db, message);
        }
    } catch (const DbError& e) {
        fail(RedactPassword(e.message(), password));
    } catch (const std::exception& e) {
        fail(RedactPassword(QString::fromUtf8(e.what()), password));
    }
}

}  // namespace tv
