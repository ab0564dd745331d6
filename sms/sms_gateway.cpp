#include "sms_gateway.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSslSocket>
#include <QTcpSocket>
#include <algorithm>
#include <memory>

#include "database.h"
#include "settings.h"

namespace tv {

namespace {

// The secrets key of a gateway's password: the name in hex, so that any name (blanks, slashes,
// case) is a key of its own.
QString passwordKey(const QString& gateway) {
    return QStringLiteral("secrets/sms_gateway_password_") +
           QString::fromLatin1(gateway.toUtf8().toHex());
}

void storePassword(InstallationSettings& settings, const QString& gateway,
                   const QString& password) {
    try {
        if (password.isEmpty())
            settings.remove(passwordKey(gateway));
        else
            settings.setValue(passwordKey(gateway), password);
    } catch (const SettingsError& e) {
        throw DbError(QStringLiteral("The SMS gateway password could not be stored in %1. %2")
                          .arg(settings.file(), e.message()));
    }
}

QString text(const QSqlQuery& q, const char* column) {
    return q.value(QLatin1String(column)).toString();
}

// A value as it stands in the request's query. What would end the value or the query, or be
// read as an escape or a blank (& ; = + # %), is percent-encoded, so the value arrives whole and
// adds no key (some gateways split at ";" as at "&"); the rest is left for the wire, where it goes
// as it always has.
QString queryValue(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
            case '&':
            case ';':
            case '=':
            case '+':
            case '#':
            case '%':
                out += QLatin1Char('%') + QString::number(c.unicode(), 16).toUpper();
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

GatewaySettings& LoadedGateway() {
    static GatewaySettings loaded;
    return loaded;
}

QString GatewayPassword(const InstallationSettings& settings, const QString& gateway) {
    return settings.value(passwordKey(gateway));
}

void LoadGatewaySettings(Database& db, const InstallationSettings& settings, const QString& name) {
    GatewaySettings& g = LoadedGateway();
    g = {};
    QSqlQuery q =
        db.query(QStringLiteral("select * from sysadm.msgsetting where msggateway = ?"), {name});
    if (!q.next()) return;
    g.MsgUserId = text(q, "MSGUSERID");
    g.MsgIPin = text(q, "MSGIPIN");
    g.MsgSender = text(q, "MSGSENDER");
    g.MsgPwd = GatewayPassword(settings, name);
    if (g.MsgPwd.isEmpty()) g.MsgPwd = text(q, "MSGPWD");
}

QString URLEncode(const QString& text) {
    QString out;
    out.reserve(text.size() * 3);
    for (const QChar c : text) {
        switch (c.unicode()) {
            case '?':
                out += QLatin1String("%3f");
                break;
            case '=':
                out += QLatin1String("%3D");
                break;
            case '<':
                out += QLatin1String("%3C");
                break;
            case '>':
                out += QLatin1String("%3E");
                break;
            case '&':
                out += QLatin1String("%26");
                break;
            case '+':
                out += QLatin1String("%2B");
                break;
            case '#':
                out += QLatin1String("%23");
                break;
            case '%':
                out += QLatin1String("%25");
                break;
            case '*':
                out += QLatin1String("%2A");
                break;
            case '!':
                out += QLatin1String("%21");
                break;
            case '\'':
                out += QLatin1String("%27");
                break;
            case '\\':
                out += QLatin1String("%5C");
                break;
            default:
                out += c;
        }
    }
    return out;
}

QString BuildSMSRequest(const QString& smsPrefix, const QString& gateway, const QString& mobile,
                        QString& message, const QString& inserted) {
    // The body comes encoded (URLEncode), which leaves ";" as it is.
    message = queryValue(smsPrefix.left(5)) + queryValue(inserted) +
              queryValue(smsPrefix.mid(5, 14)) + QString(message).replace(';', "%3B");
    if (gateway != kPinnacleGateway) return {};
    const GatewaySettings& g = LoadedGateway();
    return g.MsgIPin + QStringLiteral("username=") + queryValue(g.MsgUserId) +
           QStringLiteral("&pass=") + queryValue(g.MsgPwd) + QStringLiteral("&senderid=") +
           queryValue(g.MsgSender) + QStringLiteral("&dest_mobileno=") + queryValue(mobile) +
           QStringLiteral("&message=") + message + QStringLiteral("&response=Y");
}

namespace {

// One character of the password, with the forms it can take in a text: a gateway may echo the
// request in another letter case, so the character's upper- and lower-case forms count too (in
// full, as "SS" for "ß"), and so do the escapes of each form's bytes.
struct PasswordChar {
    QStringList forms;        // as typed, upper-case, lower-case: each one or more UTF-16 units
    QList<QByteArray> utf8s;  // the bytes the escapes of each form stand for
};

// Where a "%HH" or "%25HH" escape of `byte` that starts at `at` ends (hex in either case).
void escapeEnds(QStringView text, qsizetype at, uchar byte, QList<qsizetype>& ends) {
    const auto nibble = [](QChar c) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9') return u - u'0';
        if (u >= u'a' && u <= u'f') return u - u'a' + 10;
        if (u >= u'A' && u <= u'F') return u - u'A' + 10;
        return -1;
    };
    const auto hexAt = [&](qsizetype i, uchar value) {
        return i + 1 < text.size() && nibble(text[i]) == value >> 4 &&
               nibble(text[i + 1]) == (value & 0xF);
    };
    if (at >= text.size() || text[at] != u'%') return;
    if (hexAt(at + 1, byte)) ends << at + 3;
    if (hexAt(at + 1, 0x25) && hexAt(at + 3, byte)) ends << at + 5;
}

// Where the password ends when it starts at `at`, each character as itself, as the escapes of
// its UTF-8 bytes (each once or twice escaped), or a blank as "+"; the furthest end when more
// than one form fits, -1 when none does. The ends still open are kept as a set, so that no form
// is passed over (a "%" of the password may be itself or the start of an escape).
qsizetype passwordEnd(QStringView text, qsizetype at, const QList<PasswordChar>& password) {
    QList<qsizetype> open{at};
    QList<qsizetype> next, bytes;
    for (const PasswordChar& ch : password) {
        next.clear();
        for (const qsizetype from : std::as_const(open)) {
            for (const QString& form : ch.forms)
                if (text.sliced(from).startsWith(form, Qt::CaseInsensitive))
                    next << from + form.size();
            if (ch.forms[0] == u" " && from < text.size() && text[from] == u'+') next << from + 1;
            for (const QByteArray& utf8 : ch.utf8s) {
                QList<qsizetype> ends{from};
                for (const char byte : utf8) {
                    bytes.clear();
                    for (const qsizetype e : std::as_const(ends))
                        escapeEnds(text, e, static_cast<uchar>(byte), bytes);
                    ends.swap(bytes);
                }
                next << ends;
            }
        }
        std::sort(next.begin(), next.end());
        next.erase(std::unique(next.begin(), next.end()), next.end());
        if (next.isEmpty()) return -1;
        open.swap(next);
    }
    return open.last();
}

}  // namespace

QString RedactPassword(const QString& text, const QString& password) {
    if (password.isEmpty()) return text;
    QList<PasswordChar> chars;
    for (const char32_t cp : password.toUcs4()) {
        const QString self = QString::fromUcs4(&cp, 1);
        PasswordChar ch;
        for (const QString& form : {self, self.toUpper(), self.toLower()}) {
            if (ch.forms.contains(form)) continue;
            ch.forms << form;
            ch.utf8s << form.toUtf8();
        }
        chars << ch;
    }
    QString out;
    out.reserve(text.size());
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype end = passwordEnd(text, at, chars);
        if (end > at) {
            out += QLatin1String("****");
            at = end;
        } else {
            out += text[at++];
        }
    }
    return out;
}

std::optional<QString> GatewayPasswordRefusal(const QString& gateway, const QString& password) {
    if (password.size() <= kGatewayPasswordLength) return std::nullopt;
    return QStringLiteral(
               "The password of the SMS gateway \"%1\" in the settings is longer than "
               "%2 characters; it is not used. Enter it again in \"SMS Gateway "
               "Setting\".")
        .arg(gateway)
        .arg(kGatewayPasswordLength);
}

// --- the settings table ----------------------------------------------------------------------

void UpgradeGatewayTable(Database& db) {
    const auto missing = [&db](const QString& probe) { return !db.hasRow(probe); };
    if (missing(QStringLiteral(
            "select * from DBA_TAB_COLUMNS WHERE TABLE_NAME='MSGSETTING' AND OWNER='SYSADM'")))
        db.exec(QStringLiteral(
            " CREATE TABLE SYSADM.MSGSETTING ( MSGGATEWAY VARCHAR2(30),MSGUSERID VARCHaR2(30), "
            "MSGPWD VARCHAR2(30),MSGSENDER VARCHAR2(30),msgIPIN VARCHAR2(100))"));
    if (missing(QStringLiteral("select * from DBA_TAB_COLUMNS WHERE TABLE_NAME='MSGSETTING' and "
                               "column_name='MSGIPIN'  AND OWNER='SYSADM'")))
        db.exec(QStringLiteral(" ALTER TABLE SYSADM.MSGSETTING ADD MSGIPIN VARCHAR2(30)"));
    if (missing(QStringLiteral("select * from DBA_TAB_COLUMNS WHERE TABLE_NAME='MSGSETTING' and "
                               "column_name='MSGSENDERCDMA'  AND OWNER='SYSADM'")))
        db.exec(QStringLiteral(" ALTER TABLE SYSADM.MSGSETTING ADD MSGSENDERCDMA VARCHAR2(30)"));
    db.exec(QStringLiteral("alter table sysadm.msgsetting modify msgipin varchar2(100)"));
}

std::optional<GatewayRow> LookupGatewayRow(Database& db, const InstallationSettings& settings,
                                           const QString& gateway) {
    QSqlQuery q =
        db.query(QStringLiteral("SELECT * FROM SYSADM.MSGSETTING WHERE MSGGATEWAY = ?"), {gateway});
    if (!q.next()) return std::nullopt;
    GatewayRow row;
    row.gateway = gateway;
    row.userId = text(q, "MSGUSERID");
    row.sender = text(q, "MSGSENDER");
    row.senderCdma = text(q, "MSGSENDERCDMA");
    row.ipin = text(q, "MSGIPIN");
    row.password = GatewayPassword(settings, gateway);
    if (row.password.isEmpty()) row.password = text(q, "MSGPWD");
    return row;
}

std::optional<QString> CheckGatewayRow(const GatewayRow& row) {
    for (const QString* value : {&row.gateway, &row.sender, &row.userId, &row.password, &row.ipin})
        if (value->trimmed().isEmpty()) return QStringLiteral("All Values Are Manditory");
    return std::nullopt;
}

void SaveGatewayRow(Database& db, InstallationSettings& settings, const GatewayRow& row) {
    Transaction t(db);
    db.exec(QStringLiteral("DELETE FROM SYSADM.MSGSETTING WHERE MSGGATEWAY = ?"), {row.gateway});
    // The password column stays empty: the password is kept in the installation's secrets.
    db.exec(QStringLiteral("INSERT INTO SYSADM.MSGSETTING(MSGGATEWAY,MSGSENDER,MSGUSERID,MSGPwd,"
                           "msgipin,MSGSENDERCDMA) VALUES (?,?,?,NULL,?,?)"),
            {row.gateway, row.sender.trimmed(), row.userId, row.ipin, row.senderCdma});
    storePassword(settings, row.gateway, row.password);
    t.commit();
}

void DeleteGatewayRow(Database& db, InstallationSettings& settings, const QString& gateway) {
    db.exec(QStringLiteral("DELETE FROM SYSADM.MSGSETTING WHERE MSGGATEWAY = ?"), {gateway});
    storePassword(settings, gateway, QString());
}

// --- the transfer ------------------------------------------------------------------------------

namespace {

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The address as it goes on the wire: what cannot stand in an address, or would end it ("#"
// starts a fragment the gateway never sees) or be misread ("%" not starting an escape), is
// percent-encoded; the rest (the caller's own encodings among it) is left exactly as built, so
// the gateway receives the text the request was built from.
QByteArray wireAddress(const QString& address) {
    static const QByteArray unsafe = QByteArrayLiteral("\"<>\\^`{|}#");
    const QByteArray in = address.toUtf8();
    QByteArray out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char ch = in[i];
        const auto b = static_cast<unsigned char>(ch);
        const bool strayPercent =
            ch == '%' && !(i + 2 < in.size() && isHexDigit(in[i + 1]) && isHexDigit(in[i + 2]));
        if (b <= 0x20 || b >= 0x7F || unsafe.contains(ch) || strayPercent) {
            out += '%';
            out += QByteArray::number(b, 16).rightJustified(2, '0').toUpper();
        } else {
            out += ch;
        }
    }
    return out;
}

struct Target {
    bool tls = false;
    QString host;
    quint16 port = 80;
    QByteArray hostHeader;
    QByteArray path;  // path and query, as sent
};

std::optional<Target> parseTarget(const QByteArray& wire) {
    Target t;
    QByteArray rest;
    if (wire.toLower().startsWith("http://")) {
        rest = wire.mid(7);
    } else if (wire.toLower().startsWith("https://")) {
        t.tls = true;
        t.port = 443;
        rest = wire.mid(8);
    } else {
        return std::nullopt;
    }
    qsizetype end = rest.size();
    for (const char stop : {'/', '?', '#'})
        if (const qsizetype i = rest.indexOf(stop); i >= 0 && i < end) end = i;
    const QByteArray authority = rest.left(end);
    t.path = rest.mid(end);
    if (const qsizetype hash = t.path.indexOf('#'); hash >= 0) t.path.truncate(hash);
    if (t.path.isEmpty() || t.path.startsWith('?')) t.path.prepend('/');
    if (authority.isEmpty() || authority.contains('@')) return std::nullopt;
    t.hostHeader = authority;
    QByteArray host = authority;
    QByteArray port;
    if (host.startsWith('[')) {
        const qsizetype close = host.indexOf(']');
        if (close < 0) return std::nullopt;
        port = host.mid(close + 1);
        host = host.mid(1, close - 1);
        if (!port.isEmpty() && !port.startsWith(':')) return std::nullopt;
        port = port.mid(1);
    } else if (const qsizetype colon = host.lastIndexOf(':'); colon >= 0) {
        port = host.mid(colon + 1);
        host.truncate(colon);
    }
    if (host.isEmpty()) return std::nullopt;
    if (!port.isEmpty()) {
        bool ok = false;
        const uint p = port.toUInt(&ok);
        if (!ok || p == 0 || p > 65535) return std::nullopt;
        t.port = static_cast<quint16>(p);
    }
    t.host = QString::fromLatin1(host);
    return t;
}

// The gateway's text as a message shows it: without the password (taken out before the text is
// cut, so that no part of it is left), control characters as blanks, at most kShownAnswerChars.
QString shownAnswer(const QByteArray& answer, const QString& password) {
    QString text = RedactPassword(QString::fromUtf8(answer), password);
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control) c = QLatin1Char(' ');
    if (text.size() > kShownAnswerChars)
        text = text.left(kShownAnswerChars) + QStringLiteral("...");
    return QStringLiteral("\"%1\"").arg(text);
}

}  // namespace

HttpResult HttpGet(const QString& address, const QString& password, int timeoutMs) {
    HttpResult result;
    const auto target = parseTarget(wireAddress(address));
    if (!target) {
        result.error = RedactPassword(
            QStringLiteral("The SMS gateway address is not an http address: \"%1\". Check \"SMS "
                           "IPin\" in the SMS gateway settings.")
                .arg(address),
            password);
        return result;
    }
    // The socket's own blocking waits: the calling thread handles no timers and no input until
    // the gateway has answered, so no refresh and no second run can start inside the request.
    const QDeadlineTimer deadline(timeoutMs);
    std::unique_ptr<QTcpSocket> socket;
    if (target->tls) {
        if (!QSslSocket::supportsSsl()) {
            result.error = QStringLiteral("The SMS gateway needs https, which is not available.");
            return result;
        }
        socket = std::make_unique<QSslSocket>();
    } else {
        socket = std::make_unique<QTcpSocket>();
    }
    // The socket takes in no more of the answer than is read.
    socket->setReadBufferSize(kGatewayAnswerLimit);
    if (target->tls)
        static_cast<QSslSocket*>(socket.get())->connectToHostEncrypted(target->host, target->port);
    else
        socket->connectToHost(target->host, target->port);
    const auto timedOut = [&] {
        result.error = QStringLiteral("The SMS gateway %1 did not answer within %2 seconds.")
                           .arg(target->host)
                           .arg(timeoutMs / 1000.0);
        return result;
    };
    const auto failed = [&] {
        if (socket->error() == QAbstractSocket::SocketTimeoutError) return timedOut();
        result.error = RedactPassword(QStringLiteral("The SMS gateway %1 could not be reached: %2")
                                          .arg(target->host, socket->errorString()),
                                      password);
        return result;
    };
    if (!socket->waitForConnected(std::max<qint64>(1, deadline.remainingTime()))) return failed();
    if (target->tls && !static_cast<QSslSocket*>(socket.get())
                            ->waitForEncrypted(std::max<qint64>(1, deadline.remainingTime())))
        return failed();
    socket->write("GET " + target->path + " HTTP/1.1\r\nHost: " + target->hostHeader +
                  "\r\nUser-Agent: TERAVOLK\r\nConnection: close\r\n\r\n");
    while (socket->bytesToWrite() > 0)
        if (!socket->waitForBytesWritten(std::max<qint64>(1, deadline.remainingTime())))
            return failed();

    // Only the status line counts; headers and body are not read. The line is read up to a bound,
    // so that a gateway that never ends it cannot fill the memory.
    QByteArray head;
    while (!head.contains('\n')) {
        if (head.size() >= kGatewayAnswerLimit) {
            socket->abort();
            result.error = QStringLiteral(
                               "The SMS gateway %1 gave no HTTP answer: its first line runs past "
                               "%2 bytes: %3")
                               .arg(target->host)
                               .arg(kGatewayAnswerLimit)
                               .arg(shownAnswer(head, password));
            return result;
        }
        if (deadline.hasExpired()) return timedOut();
        if (socket->bytesAvailable() == 0 &&
            !socket->waitForReadyRead(std::max<qint64>(1, deadline.remainingTime()))) {
            // What came with the close counts: a status line need not end before it.
            head += socket->read(kGatewayAnswerLimit - head.size());
            if (socket->error() == QAbstractSocket::RemoteHostClosedError && !head.isEmpty()) break;
            if (socket->error() == QAbstractSocket::RemoteHostClosedError) {
                result.error = QStringLiteral(
                                   "The SMS gateway %1 closed the connection without "
                                   "an answer.")
                                   .arg(target->host);
                return result;
            }
            return failed();
        }
        head += socket->read(kGatewayAnswerLimit - head.size());
    }
    socket->abort();
    // "HTTP/1.x DDD", then the reason after a blank, if any: anything else is no answer, however
    // much of a status it holds. A gateway that closes the connection after it need not end it.
    const qsizetype lineEnd = head.indexOf('\n');
    QByteArray statusLine = lineEnd < 0 ? head : head.left(lineEnd);
    if (statusLine.endsWith('\r')) statusLine.chop(1);
    static const QRegularExpression form(QStringLiteral(R"(^HTTP/1\.[0-9] ([0-9]{3})(?: |$))"));
    const QRegularExpressionMatch status = form.match(QString::fromLatin1(statusLine));
    if (!status.hasMatch()) {
        result.error = QStringLiteral("The SMS gateway %1 gave no HTTP answer: %2")
                           .arg(target->host, shownAnswer(statusLine.trimmed(), password));
        return result;
    }
    result.status = status.captured(1).toInt();
    result.accepted = result.status >= 200 && result.status <= 299;
    if (!result.accepted)
        result.error =
            QStringLiteral("The SMS gateway %1 refused the message: %2")
                .arg(target->host, shownAnswer(statusLine.mid(status.capturedStart(1)), password));
    return result;
}

}  // namespace tv
