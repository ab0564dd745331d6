#pragma once

// The trade-confirmation run: every client who receives confirmations (SMS_ENABLE 'Y' and a
// mobile number) gets the trades not confirmed yet as text messages through the default gateway;
// each trade line sent is logged in SYSADM.SMSLOG and its trade marked SMS_SEND = 'Y'.
//
// A trade is marked only once the gateway has accepted the message that carries it: the log rows
// and marks of a message are written as soon as it is accepted, and the run stops at the first
// failure, at the program's exit and once a slow gateway has used up most of its time, so the
// next run sends exactly what is still unsent. Brought-forward rows and the trades of clients
// without a mobile number stay unmarked.

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

#include "sms_gateway.h"

namespace tv {

class Database;
class InstallationSettings;
class Interaction;

// One trade as a confirmation line.
struct ConfirmationLine {
    qint64 rowId = 0;  // the trade's row, marked once its message is accepted
    QString code;      // CLIENTCODE
    QString symbol;
    QString mobile;     // the client's MOBILENOS, whole
    QString text;       // the trade line
    QString tradeDate;  // "dd-mm-yyyy"
};

// The trade line: "() SYMBOL (EXPIRY-STRIKE-OPTTYPE), (B) QTY@PRICE,TRADEDATE, TIME", dates as
// DDMONYYYY, numbers as the database writes them, the side "B" for a positive quantity, "S" for
// a negative one and nothing for zero. Arguments are the trade's columns as stored.
QString TradeLineText(const QVariant& symbol, const QVariant& expiry, const QVariant& strike,
                      const QVariant& optionType, const QVariant& qty, const QVariant& price,
                      const QVariant& tradeDate, const QVariant& tradeTime);

// The unconfirmed trades to send, other than brought-forward rows ('13'), of clients with the
// SMS switch 'Y' and a mobile number, one line per trade, by client code and then in the order
// the trades were stored.
QList<ConfirmationLine> PendingConfirmations(Database& db);

// One message: its client, destination, the text of its lines (each after two spaces) and the
// lines it carries.
struct SmsMessage {
    QString code;
    QString mobile;
    QString body;
    QList<ConfirmationLine> lines;
};

// The lines joined into messages: a client's lines while the sum of their lengths stays within
// the limit (110 with a prefix, 160 without); the separators, prefix and client code are not
// counted. A line that overflows sends what is pending first, even when nothing is.
QList<SmsMessage> GroupMessages(const QList<ConfirmationLine>& lines, bool withPrefix);

// Hands one request to the gateway within `timeoutMs`, asking `stopRequested` (when given) after
// each turn of the event loop while it waits; the default is HttpGet.
using GatewayFetch =
    std::function<HttpResult(const QString& address, const QString& password, int timeoutMs,
                             const std::function<bool()>& stopRequested)>;

// How long a run may last, and when it ends before that.
struct SmsRunBounds {
    // No run lasts longer than one request may: each request gets what is left of this, and once
    // less than half of it is left after a message (a slow gateway), the messages after it wait
    // for the next run.
    int boundMs = kGatewayTimeoutMs;
    // Asked after each turn of the event loop while the trades are read or a request waits, and
    // before each request: true ends the run there (the program is ending, the window is gone).
    // What the gateway had accepted before stays recorded; the message under way is sent again
    // by a later run.
    std::function<bool()> stopRequested;
    // How often the windows are let answer while the unsent trades are read and their messages
    // built (Database::runAnswering, as its kAnswerEveryMs), after which `stopRequested` is asked
    // too.
    int answerEveryMs = 50;
};

// The run. Reports its failures itself in a box titled "Error" (never with the password in it).
// Does nothing when a run is already under way (a timer firing while it waits for the gateway,
// or behind its error box). The windows answer while a request waits, so the connection must
// stay open until the run returns (the caller holds it, as a WorkInProgress does); the run keeps
// no transaction open meanwhile: each accepted message is recorded in one of its own.
void CM_CONF_SMS(Database& db, Interaction& ui, const InstallationSettings& settings,
                 const QString& smsPrefix, const SmsRunBounds& bounds = {},
                 const GatewayFetch& fetch = {});

// True while a run is under way.
bool ConfirmationRunning();

}  // namespace tv
