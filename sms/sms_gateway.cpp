#include "sms_gateway.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <cmath>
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

QString text(const Rows& q, const char* column) {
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
    Rows q =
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
    bool blank = false;       // a blank, which a form's encoding writes as "+"
};

QList<PasswordChar> passwordChars(const QString& password) {
    QList<PasswordChar> chars;
    for (const char32_t cp : password.toUcs4()) {
        const QString self = QString::fromUcs4(&cp, 1);
        PasswordChar ch;
        ch.blank = cp == U' ';
        for (const QString& form : {self, self.toUpper(), self.toLower()}) {
            if (ch.forms.contains(form)) continue;
            ch.forms << form;
            ch.utf8s << form.toUtf8();
        }
        chars << ch;
    }
    return chars;
}

int hexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    return -1;
}

// The byte of the two hex digits at `at`, -1 when none stand there.
int hexByte(QStringView text, qsizetype at) {
    if (at < 0 || at + 1 >= text.size()) return -1;
    const int high = hexValue(text[at]);
    const int low = hexValue(text[at + 1]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

// The byte of the "%HH" at `at`, -1 when none stands there.
int escapedByte(QStringView text, qsizetype at) {
    return at < text.size() && text[at] == u'%' ? hexByte(text, at + 1) : -1;
}

// Where a "%HH" or "%25HH" escape of `byte` that starts at `at` ends (hex in either case).
void escapeEnds(QStringView text, qsizetype at, uchar byte, QList<qsizetype>& ends) {
    const int once = escapedByte(text, at);
    if (once == byte) ends << at + 3;
    if (once == 0x25 && hexByte(text, at + 3) == byte) ends << at + 5;
}

// How far the password's characters from `from` on stand in the text from `at`, each as itself,
// as the escapes of its UTF-8 bytes (each once or twice escaped), or a blank as "+": the furthest
// end of the longest run of them, and how many characters that run holds (0 when not even the
// first stands there). The ends still open are kept as a set, so that no form is passed over (a
// "%" of the password may be itself or the start of an escape).
struct PasswordRun {
    qsizetype end = 0;
    qsizetype chars = 0;
};
PasswordRun passwordRun(QStringView text, qsizetype at, const QList<PasswordChar>& password,
                        qsizetype from) {
    PasswordRun run{at, 0};
    QList<qsizetype> open{at};
    QList<qsizetype> next, bytes;
    for (qsizetype k = from; k < password.size(); ++k) {
        const PasswordChar& ch = password[k];
        next.clear();
        for (const qsizetype start : std::as_const(open)) {
            for (const QString& form : ch.forms)
                if (text.sliced(start).startsWith(form, Qt::CaseInsensitive))
                    next << start + form.size();
            if (ch.blank && start < text.size() && text[start] == u'+') next << start + 1;
            for (const QByteArray& utf8 : ch.utf8s) {
                QList<qsizetype> ends{start};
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
        if (next.isEmpty()) break;
        open.swap(next);
        run = {open.last(), k - from + 1};
    }
    return run;
}

// The password's characters by how a form of theirs can begin in a text: the first UTF-16 unit
// of a form, case-folded ("+" for a blank), or the first byte of a form's escapes. Only these are
// tried where a text position begins with such a unit or escape.
struct PasswordStarts {
    QMultiHash<char16_t, qsizetype> byUnit;
    QMultiHash<int, qsizetype> byByte;

    explicit PasswordStarts(const QList<PasswordChar>& password) {
        for (qsizetype k = 0; k < password.size(); ++k) {
            const PasswordChar& ch = password[k];
            QSet<char16_t> units;
            QSet<int> bytes;
            for (const QString& form : ch.forms) units << form[0].toCaseFolded().unicode();
            if (ch.blank) units << u'+';
            for (const QByteArray& utf8 : ch.utf8s) bytes << static_cast<uchar>(utf8[0]);
            for (const char16_t u : std::as_const(units)) byUnit.insert(u, k);
            for (const int b : std::as_const(bytes)) byByte.insert(b, k);
        }
    }

    QList<qsizetype> at(QStringView text, qsizetype i) const {
        QList<qsizetype> from = byUnit.values(text[i].toCaseFolded().unicode());
        const int byte = escapedByte(text, i);
        if (byte >= 0) from << byByte.values(byte);
        if (byte == 0x25) {
            const int twice = hexByte(text, i + 3);
            if (twice >= 0) from << byByte.values(twice);
        }
        std::sort(from.begin(), from.end());
        from.erase(std::unique(from.begin(), from.end()), from.end());
        return from;
    }
};

// The length of a "pass" key that begins at `at` ("pass=", its "=" escaped once or twice, in any
// letter case); 0 when none does.
qsizetype passKeyLength(QStringView text, qsizetype at) {
    const QStringView rest = text.sliced(at);
    for (const QLatin1String key :
         {QLatin1String("pass="), QLatin1String("pass%3D"), QLatin1String("pass%253D")})
        if (rest.startsWith(key, Qt::CaseInsensitive)) return key.size();
    return 0;
}

// Where a value that begins at `at` ends: at the next separator of values, or of words.
qsizetype valueEnd(QStringView text, qsizetype at) {
    static const QString separators = QStringLiteral("&;\"'<> \t\r\n");
    while (at < text.size() && !separators.contains(text[at])) ++at;
    return at;
}

}  // namespace

namespace {

// `text` with every part of the password that shows in it masked; a "pass" key's value too when
// `byPassKey`.
QString redact(const QString& text, const QList<PasswordChar>& chars, const PasswordStarts& starts,
               bool byPassKey) {
    QString out;
    out.reserve(text.size());
    for (qsizetype at = 0; at < text.size();) {
        qsizetype end = at;
        if (const qsizetype key = byPassKey ? passKeyLength(text, at) : 0) {
            // An echo of the request cut just inside the password leaves too little of it to be
            // told from other text: the key says what it is.
            out += QStringView(text).sliced(at, key);
            at += key;
            end = std::max(passwordRun(text, at, chars, 0).end, valueEnd(text, at));
        } else {
            for (const qsizetype from : starts.at(text, at)) {
                const PasswordRun run = passwordRun(text, at, chars, from);
                if (run.chars >= kMaskedPieceChars || run.chars == chars.size())
                    end = std::max(end, run.end);
            }
        }
        if (end > at) {
            out += QLatin1String("****");
            at = end;
        } else if (at < text.size()) {
            out += text[at++];
        }
    }
    return out;
}

}  // namespace

QString RedactPassword(const QString& text, const QString& password) {
    if (password.isEmpty()) return text;
    const QList<PasswordChar> chars = passwordChars(password);
    return redact(text, chars, PasswordStarts(chars), true);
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
    Rows q =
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
    return GatewayAddressRefusal(row.ipin, row.password);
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
    QByteArray path;         // path and query, as sent
    bool pathGiven = false;  // a "/" or "?" follows the host in the address
};

// What a host's name holds; and an address in brackets, with its zone.
bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_';
}
bool isBracketChar(char c) {
    return isHexDigit(c) || c == ':' || c == '.';
}

// The parts of an address as it goes on the wire; nullopt when it is no http or https address of
// a host and port. The host holds only what a host's name or address holds: a request's values
// (its password among them) that stand where the host ends, behind an address without a path,
// are never taken for a host, looked up or shown as one.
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
    t.pathGiven = end < rest.size() && rest[end] != '#';
    const QByteArray authority = rest.left(end);
    t.path = rest.mid(end);
    if (const qsizetype hash = t.path.indexOf('#'); hash >= 0) t.path.truncate(hash);
    if (t.path.isEmpty() || t.path.startsWith('?')) t.path.prepend('/');
    if (authority.isEmpty()) return std::nullopt;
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
        if (!std::all_of(host.cbegin(), host.cend(), isBracketChar)) return std::nullopt;
    } else {
        if (const qsizetype colon = host.lastIndexOf(':'); colon >= 0) {
            port = host.mid(colon + 1);
            host.truncate(colon);
        }
        if (!std::all_of(host.cbegin(), host.cend(), isNameChar)) return std::nullopt;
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

// Whether HTTP defines the status (the IANA registry of HTTP status codes).
bool httpDefinesStatus(int status) {
    static const QSet<int> defined = [] {
        QSet<int> codes = {100, 101, 102, 103, 200, 201, 202, 203, 204, 205, 206,
                           207, 208, 226, 300, 301, 302, 303, 304, 305, 307, 308,
                           421, 422, 423, 424, 425, 426, 428, 429, 431, 451, 500,
                           501, 502, 503, 504, 505, 506, 507, 508, 510, 511};
        for (int code = 400; code <= 417; ++code) codes.insert(code);
        return codes;
    }();
    return defined.contains(status);
}

// What a status not in the 2xx class tells the operator, in the program's words: the gateway's
// reason and body are its own text, which may hold anything (the request echoed, the password in
// some encoding), so none of it is shown; nor is a status HTTP does not define, whose digits
// the gateway chose as freely.
QString refusalText(const QString& host, int status) {
    if (!httpDefinesStatus(status))
        return QStringLiteral(
                   "The SMS gateway %1 refused the message: the status of its answer is not one "
                   "HTTP knows, and is not shown.")
            .arg(host);
    QString why;
    if (status >= 300 && status <= 399)
        why = QStringLiteral(
            ": it sends the request elsewhere, which is not followed; check \"SMS "
            "IPin\" in the SMS gateway settings");
    else if (status >= 400 && status <= 499)
        why = QStringLiteral(
            ": it did not take the request; check the user id, password, sender "
            "and \"SMS IPin\" in the SMS gateway settings");
    else if (status >= 500 && status <= 599)
        why = QStringLiteral(": it failed on its side; the message may be sent again later");
    return QStringLiteral("The SMS gateway %1 refused the message (HTTP status %2)%3.")
        .arg(host)
        .arg(status)
        .arg(why);
}

enum class Waited { Done, TimedOut, Stopped };

// Lets the event loop run, a turn at a time, until `done` holds: each turn waits for the next
// event (the socket's, the operator's, a timer's), and a timer wakes the wait at the deadline.
// After each turn the caller may end the wait.
Waited awaitTurns(const std::function<bool()>& done, const QDeadlineTimer& deadline,
                  const std::function<bool()>& stopRequested) {
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    wake.start(static_cast<int>(std::clamp<qint64>(deadline.remainingTime(), 0, INT_MAX)));
    for (;;) {
        if (done()) return Waited::Done;
        if (deadline.hasExpired()) return Waited::TimedOut;
        LetEventLoopRun(QEventLoop::WaitForMoreEvents);
        // What the turn brought in counts before a stop: an answer that came is not thrown away.
        if (!done() && stopRequested && stopRequested()) return Waited::Stopped;
    }
}

// Seconds as a message shows them: 30, 0.3.
QString secondsText(int ms) {
    return QString::number(std::round(ms / 100.0) / 10.0);
}

}  // namespace

std::optional<QString> GatewayAddressRefusal(const QString& ipin, const QString& password) {
    const auto target = parseTarget(wireAddress(ipin));
    const QString shown = RedactPassword(ipin, password);
    if (!target)
        return QStringLiteral(
                   "The SMS IPin \"%1\" is not the address of a gateway's HTTP interface. Write "
                   "http:// (or https://), the host and its port, then the path up to where the "
                   "request's values begin, as in \"http://127.0.0.1:8080/send?\".")
            .arg(shown);
    if (!target->pathGiven)
        return QStringLiteral(
                   "The SMS IPin \"%1\" has no path after its host, so the request's values would "
                   "be read as part of the host's name. Write the gateway's path after the host, "
                   "up to where the request's values begin, as in \"%2/send?\".")
            .arg(shown, RedactPassword(ipin.section(QLatin1Char('#'), 0, 0), password));
    return std::nullopt;
}

HttpResult HttpGet(const QString& address, const QString& password, int timeoutMs,
                   const std::function<bool()>& stopRequested) {
    HttpResult result;
    const auto target = parseTarget(wireAddress(address));
    if (!target) {
        result.error = QStringLiteral(
                           "The SMS gateway address is not an http address: \"%1\". Check \"SMS "
                           "IPin\" in the SMS gateway settings.")
                           .arg(RedactPassword(address, password));
        return result;
    }
    const QDeadlineTimer deadline(timeoutMs, Qt::PreciseTimer);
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
        socket->abort();
        result.error = QStringLiteral("The SMS gateway %1 did not answer within %2 seconds.")
                           .arg(target->host, secondsText(timeoutMs));
        return result;
    };
    const auto stopped = [&] {
        socket->abort();
        result.stopped = true;
        result.error =
            QStringLiteral("The request to the SMS gateway %1 was abandoned.").arg(target->host);
        return result;
    };
    const auto failed = [&] {
        result.error = QStringLiteral("The SMS gateway %1 could not be reached: %2")
                           .arg(target->host, RedactPassword(socket->errorString(), password));
        return result;
    };
    // Each step waits for its own end or for the socket's; the request's result when it timed
    // out or was abandoned meanwhile.
    const auto closed = [&] { return socket->state() == QAbstractSocket::UnconnectedState; };
    const auto await = [&](const std::function<bool()>& done) -> std::optional<HttpResult> {
        switch (awaitTurns([&] { return done() || closed(); }, deadline, stopRequested)) {
            case Waited::TimedOut:
                return timedOut();
            case Waited::Stopped:
                return stopped();
            case Waited::Done:
                break;
        }
        return std::nullopt;
    };
    const auto connected = [&] {
        return target->tls ? static_cast<QSslSocket*>(socket.get())->isEncrypted()
                           : socket->state() == QAbstractSocket::ConnectedState;
    };
    if (const auto ended = await(connected)) return *ended;
    if (!connected()) return failed();
    socket->write("GET " + target->path + " HTTP/1.1\r\nHost: " + target->hostHeader +
                  "\r\nUser-Agent: TERAVOLK\r\nConnection: close\r\n\r\n");
    if (const auto ended = await([&] { return socket->bytesToWrite() == 0; })) return *ended;

    // Only the status line of the final answer counts; headers and body are not read. An interim
    // answer (1xx, but 101) may come before it: its status line and headers are passed over.
    // Each line is read up to a bound, and all that comes before the final status line too, so
    // that a gateway that never ends a line, or never stops sending interim answers, cannot fill
    // the memory or hold the run.
    QByteArray pending;  // read, not yet taken as a line
    QByteArray line;
    qint64 before = 0;  // bytes of the interim answers passed over
    // The next line of the answer, into `line` (without its end); the request's result when the
    // answer ended or ran past a bound instead.
    const auto readLine = [&](bool first) -> std::optional<HttpResult> {
        for (;;) {
            if (const qsizetype end = pending.indexOf('\n'); end >= 0) {
                line = pending.left(end);
                pending.remove(0, end + 1);
                before += end + 1;
                if (line.endsWith('\r')) line.chop(1);
                return std::nullopt;
            }
            if (pending.size() >= kGatewayAnswerLimit || before > kGatewayHeadLimit) {
                socket->abort();
                result.error =
                    (before > kGatewayHeadLimit
                         ? QStringLiteral("The SMS gateway %1 gave no final HTTP answer within %2 "
                                          "bytes.")
                     : first ? QStringLiteral("The SMS gateway %1 gave no HTTP answer: its first "
                                              "line runs past %2 bytes.")
                             : QStringLiteral("The SMS gateway %1 gave no HTTP answer: a line "
                                              "of its answer runs past %2 bytes."))
                        .arg(target->host)
                        .arg(before > kGatewayHeadLimit ? kGatewayHeadLimit : kGatewayAnswerLimit);
                return result;
            }
            if (const auto ended = await([&] { return socket->bytesAvailable() > 0; }))
                return *ended;
            pending += socket->read(kGatewayAnswerLimit - pending.size());
            if (pending.contains('\n') || socket->bytesAvailable() > 0 || !closed()) continue;
            // What came with the close counts: a status line need not end before it.
            if (socket->error() == QAbstractSocket::RemoteHostClosedError && !pending.isEmpty()) {
                line = std::exchange(pending, {});
                if (line.endsWith('\r')) line.chop(1);
                return std::nullopt;
            }
            if (socket->error() == QAbstractSocket::RemoteHostClosedError) {
                result.error = QStringLiteral(
                                   "The SMS gateway %1 closed the connection without "
                                   "an answer.")
                                   .arg(target->host);
                return result;
            }
            return failed();
        }
    };
    // "HTTP/1.x DDD", then the reason after a blank, if any: anything else is no answer, however
    // much of a status it holds. A gateway that closes the connection after it need not end it.
    static const QRegularExpression form(QStringLiteral(R"(^HTTP/1\.[0-9] ([0-9]{3})(?: |$))"));
    int status = 0;
    for (bool first = true;; first = false) {
        if (const auto ended = readLine(first)) return *ended;
        const QRegularExpressionMatch match = form.match(QString::fromLatin1(line));
        if (!match.hasMatch()) {
            socket->abort();
            result.error =
                QStringLiteral("The SMS gateway %1 gave no HTTP answer.").arg(target->host);
            return result;
        }
        status = match.captured(1).toInt();
        if (status / 100 != 1 || status == 101) break;
        // An interim answer: its headers end at an empty line.
        do {
            if (const auto ended = readLine(false)) return *ended;
        } while (!line.isEmpty());
    }
    socket->abort();
    result.status = status;
    result.accepted = result.status >= 200 && result.status <= 299;
    if (!result.accepted) result.error = refusalText(target->host, result.status);
    return result;
}

}  // namespace tv
