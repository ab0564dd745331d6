// The gateway client: encoding, request building, the settings table and the transfer.

#include "sms_gateway.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSettings>
#include <QTcpServer>
#include <QUrl>
#include <atomic>
#include <functional>
#include <memory>

#include "loopback_gateway.h"
#include "sms_fixture.h"

namespace tv {
namespace {

using testing::LoopbackGateway;
using testing::SmsFixture;

TEST(URLEncode, EncodesTheTwelveCharactersOnly) {
    const struct {
        QString in, out;
    } cases[] = {
        {"", ""},
        {"?=<>&+#%*!'\\", "%3f%3D%3C%3E%26%2B%23%25%2A%21%27%5C"},
        {"a b,c(d)@:/-\n\u20ac;", "a b,c(d)@:/-\n\u20ac;"},
        {"%3D", "%253D"},  // an encoded text is encoded again
        {"Buy & sell = 5?", "Buy %26 sell %3D 5%3f"},
    };
    for (const auto& c : cases) EXPECT_EQ(URLEncode(c.in), c.out) << c.in.toStdString();
}

TEST(BuildSMSRequest, PutsThePrefixAroundTheInsertedTextAndLaysOutTheQuery) {
    LoadedGateway() = {"u", "p&x", "http://h/s?", "SND"};
    const QString query = "username=u&pass=p%26x&senderid=SND&dest_mobileno=98&message=";
    const struct {
        QString prefix, gateway, inserted, address, message;
    } cases[] = {
        {"", "PINNACLE", "", "http://h/s?" + query + "m%26&response=Y", "m%26"},
        {"Hi", "PINNACLE", "C001", "http://h/s?" + query + "HiC001m%26&response=Y", "HiC001m%26"},
        // 30 characters: 5 before the inserted text, the next 14 after it, the rest dropped.
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", "PINNACLE", "C001",
         "http://h/s?" + query + "ABCDEC001FGHIJKLMNOPQRSm%26&response=Y",
         "ABCDEC001FGHIJKLMNOPQRSm%26"},
        // Only the exact name builds an address; the message is rewritten all the same.
        {"Hi", "PINNACLE ", "C001", "", "HiC001m%26"},
        {"", "pinnacle", "C001", "", "C001m%26"},
    };
    for (const auto& c : cases) {
        QString message = "m%26";
        EXPECT_EQ(BuildSMSRequest(c.prefix, c.gateway, "98", message, c.inserted), c.address)
            << c.prefix.toStdString() << "/" << c.gateway.toStdString();
        EXPECT_EQ(message, c.message);
    }
    // Without loaded settings the address starts with the first key.
    LoadedGateway() = {};
    QString message = "x";
    EXPECT_TRUE(BuildSMSRequest("", "PINNACLE", "98", message, "").startsWith("username=&pass="));
}

// Every value of the request arrives whole and adds no key: its & ; = + # % are encoded, and a
// value without them goes on the wire as it always has (blanks as %20, other letters as their
// UTF-8 escapes).
TEST(BuildSMSRequest, EachValueArrivesWholeAndAddsNoKey) {
    enum Field { User, Pass, Sender, Mobile, Code, Prefix, Body };
    const struct {
        Field field;
        QString value, wire;
    } cases[] = {
        {Mobile, "98&x=1#", "98%26x%3D1%23"},
        {Mobile, "98;x=1", "98%3Bx%3D1"},
        {Code, "C&1=2", "C%261%3D2"},
        {Pass, "a+b&c", "a%2Bb%26c"},
        {Pass, "Secret#1!", "Secret%231!"},
        {Pass, "x%41", "x%2541"},  // an escape typed into a value is not decoded on the way
        {User, "u=1", "u%3D1"},
        {Sender, "T+V", "T%2BV"},
        {Prefix, "Hi;&", "Hi%3B%26"},
        {Body, "a;b&c", "a%3Bb%26c"},
        {Mobile, "9800000001,9800000002", "9800000001,9800000002"},
        {Pass, "pw 1\u00e9!", "pw%201%C3%A9!"},
        {Sender, "TV(OLK)@:/", "TV(OLK)@:/"},
        {Prefix, "Dear ", "Dear%20"},
        {Body, "  () USDINR", "%20%20()%20USDINR"},
    };
    LoopbackGateway gateway;
    for (const auto& c : cases) {
        QStringList v = {"broker1", "pw", "TVOLK", "98", "C001", "", "m"};
        QStringList w = v;  // these need no encoding
        v[c.field] = c.value;
        w[c.field] = c.wire;
        LoadedGateway() = {v[User], v[Pass], gateway.base(), v[Sender]};
        QString message = URLEncode(v[Body]);  // as the confirmation run hands it over
        const HttpResult r = HttpGet(
            BuildSMSRequest(v[Prefix], kPinnacleGateway, v[Mobile], message, v[Code]), v[Pass]);
        ASSERT_TRUE(r.accepted) << r.error.toStdString();
        const QString target = gateway.targets().last();
        EXPECT_EQ(target, "/send?username=" + w[User] + "&pass=" + w[Pass] +
                              "&senderid=" + w[Sender] + "&dest_mobileno=" + w[Mobile] +
                              "&message=" + w[Prefix] + w[Code] + w[Body] + "&response=Y")
            << c.value.toStdString();
        QStringList keys;
        for (const QString& pair : target.section('?', 1).split(QRegularExpression("[&;]")))
            keys << pair.section('=', 0, 0);
        EXPECT_EQ(keys, (QStringList{"username", "pass", "senderid", "dest_mobileno", "message",
                                     "response"}))
            << c.value.toStdString();
        const QStringList arrived = {LoopbackGateway::value(target, "username"),
                                     LoopbackGateway::value(target, "pass"),
                                     LoopbackGateway::value(target, "senderid"),
                                     LoopbackGateway::value(target, "dest_mobileno"),
                                     LoopbackGateway::value(target, "message")};
        EXPECT_EQ(arrived, (QStringList{v[User], v[Pass], v[Sender], v[Mobile],
                                        v[Prefix] + v[Code] + v[Body]}))
            << c.value.toStdString();
    }
}

TEST(GatewaySettings, LoadTakesThePasswordFromTheSecretsNotTheTable) {
    SmsFixture f;
    f.setGateway("http://127.0.0.1:9/send?", "s3cr&t");
    EXPECT_TRUE(f.db().scalar("SELECT MSGPWD FROM SYSADM.MSGSETTING").isNull());
    QSettings ini(f.install.settings().file(), QSettings::IniFormat);
    ini.beginGroup("secrets");
    EXPECT_TRUE(ini.childKeys().join(',').contains("sms_gateway_password_"));

    LoadGatewaySettings(f.db(), f.install.settings(), "PINNACLE");
    EXPECT_EQ(LoadedGateway().MsgUserId, "broker1");
    EXPECT_EQ(LoadedGateway().MsgPwd, "s3cr&t");
    EXPECT_EQ(LoadedGateway().MsgIPin, "http://127.0.0.1:9/send?");
    EXPECT_EQ(LoadedGateway().MsgSender, "TVOLK");

    // Names compare exactly; a name without a row empties everything.
    LoadGatewaySettings(f.db(), f.install.settings(), "PINNACLE ");
    EXPECT_EQ(LoadedGateway().MsgUserId, "");
    EXPECT_EQ(LoadedGateway().MsgPwd, "");
    EXPECT_EQ(LoadedGateway().MsgIPin, "");

    // A row of an older release keeps its password in the table until it is saved again.
    f.db().exec(
        "INSERT INTO SYSADM.MSGSETTING (MSGGATEWAY, MSGUSERID, MSGPWD) VALUES "
        "('OLD', 'u', 'oldpw')");
    LoadGatewaySettings(f.db(), f.install.settings(), "OLD");
    EXPECT_EQ(LoadedGateway().MsgPwd, "oldpw");
}

TEST(GatewaySettings, SaveReplacesTheRowAndDeleteRemovesItAndThePassword) {
    SmsFixture f;
    UpgradeGatewayTable(f.db());
    GatewayRow row{"PINNACLE", "  GSM1  ", "", "user1", "pw1", "http://127.0.0.1:9/a?"};
    EXPECT_EQ(CheckGatewayRow(row), std::nullopt);  // the CDMA sender may be empty
    SaveGatewayRow(f.db(), f.install.settings(), row);
    row.userId = "user2";
    row.password = "pw2";
    SaveGatewayRow(f.db(), f.install.settings(), row);
    EXPECT_EQ(f.db().scalar("SELECT COUNT(*) FROM SYSADM.MSGSETTING").toInt(), 1);
    const auto saved = LookupGatewayRow(f.db(), f.install.settings(), "PINNACLE");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->sender, "GSM1");  // only the GSM sender is trimmed
    EXPECT_EQ(saved->userId, "user2");
    EXPECT_EQ(saved->password, "pw2");
    EXPECT_EQ(saved->senderCdma, "");

    DeleteGatewayRow(f.db(), f.install.settings(), "PINNACLE");
    EXPECT_FALSE(LookupGatewayRow(f.db(), f.install.settings(), "PINNACLE"));
    EXPECT_EQ(GatewayPassword(f.install.settings(), "PINNACLE"), "");

    for (const QString& blank : {QString(""), QString("   ")}) {
        GatewayRow refused = row;
        refused.password = blank;
        EXPECT_EQ(CheckGatewayRow(refused), "All Values Are Manditory");
        refused = row;
        refused.gateway = blank;
        EXPECT_EQ(CheckGatewayRow(refused), "All Values Are Manditory");
    }
}

TEST(HttpGet, SendsTheAddressAsBuiltAndEncodesOnlyWhatCannotStandInIt) {
    LoopbackGateway gateway({200, 500});
    const QString address =
        gateway.base() + "username=u&pass=p1&message=%3f%3D a\nb \u00e9&response=Y";
    const HttpResult ok = HttpGet(address, "p1");
    EXPECT_TRUE(ok.accepted) << ok.error.toStdString();
    EXPECT_EQ(ok.status, 200);

    const HttpResult refused = HttpGet(address, "p1");
    EXPECT_FALSE(refused.accepted);
    EXPECT_EQ(refused.status, 500);
    EXPECT_TRUE(refused.error.contains("refused")) << refused.error.toStdString();

    ASSERT_EQ(gateway.targets().size(), 2);
    EXPECT_EQ(gateway.targets()[0],
              "/send?username=u&pass=p1&message=%3f%3D%20a%0Ab%20%C3%A9&response=Y");
}

TEST(HttpGet, FailuresAreReportedWithoutThePassword) {
    LoopbackGateway silent({0});
    const HttpResult late = HttpGet(silent.base() + "pass=Pw9", "Pw9", 300);
    EXPECT_FALSE(late.accepted);
    EXPECT_TRUE(late.error.contains("did not answer")) << late.error.toStdString();

    quint16 closedPort = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        closedPort = probe.serverPort();
    }
    for (const QString& address :
         {QString("http://127.0.0.1:%1/send?pass=Pw9").arg(closedPort),
          QString("username=u&pass=Pw9"), QString("ftp://127.0.0.1/pass=Pw9"), QString()}) {
        const HttpResult r = HttpGet(address, "Pw9", 2000);
        EXPECT_FALSE(r.accepted) << address.toStdString();
        EXPECT_FALSE(r.error.isEmpty());
        EXPECT_FALSE(r.error.contains("Pw9")) << r.error.toStdString();
    }
    EXPECT_EQ(RedactPassword("pass=s3cr%26t&x=s3cr&t", "s3cr&t"), "pass=****&x=****");
}

// The password is taken out in every form it can take in a message: as stored, as put into the
// request, as sent, and as an address printer or a gateway's echo may write it.
TEST(RedactPassword, RemovesEveryFormOfThePassword) {
    const QString pw = "Secret#1! \u00e9+";
    LoadedGateway() = {"u", pw, "http://h/s?", "S"};
    QString message;
    const QString built = BuildSMSRequest("", kPinnacleGateway, "98", message, "");
    const QUrl url(built);
    const QString forms[] = {
        pw,
        "Secret%231! \u00e9%2B",    // as built into the request
        "Secret%231!%20%C3%A9%2B",  // as sent
        "Secret#1!%20%c3%a9+",      // lower-case escapes
        "Secret%231%21+%C3%A9%2B",  // form-encoded
        URLEncode(pw),              //
        QString::fromLatin1(QUrl::toPercentEncoding(pw)),
        "Secret%25231%2521%2520%25C3%25A9%252B",  // escaped twice
    };
    for (const QString& form : forms)
        EXPECT_EQ(RedactPassword("pass=" + form + "&senderid=S", pw), "pass=****&senderid=S")
            << form.toStdString();
    for (const QString& printed :
         {built, url.toString(), url.toDisplayString(), QString::fromLatin1(url.toEncoded())})
        EXPECT_TRUE(RedactPassword(printed, pw).contains("pass=****&senderid="))
            << printed.toStdString();
    EXPECT_EQ(RedactPassword("Secret#1 and %e9", pw), "**** and %e9");
    EXPECT_EQ(RedactPassword("pass=s3cr%26t&x=s3cr&t", "s3cr&t"), "pass=****&x=****");
}

// A gateway may echo the request in another letter case: each form of the password is taken out
// in any case, its escapes too (an upper-cased "é" is escaped as another letter's bytes).
TEST(RedactPassword, MasksEveryFormInAnyLetterCase) {
    const QString pw = "Gw p@ss9&x=%2féß";
    LoadedGateway() = {"u", pw, "http://h/s?", "S"};
    QString message;
    const QString built = BuildSMSRequest("", kPinnacleGateway, "98", message, "");
    const auto passOf = [](const QString& address) {
        return address.section("pass=", 1).section("&senderid=", 0, 0);
    };
    const auto percent = [](const QString& text, const QByteArray& keep = {}) {
        return QString::fromLatin1(QUrl::toPercentEncoding(text, keep));
    };
    const std::pair<const char*, QString> forms[] = {
        {"as typed", pw},
        {"as built", passOf(built)},
        {"as sent", passOf(QString::fromLatin1(QUrl(built).toEncoded()))},
        {"escaped", percent(pw)},
        {"escaped twice", percent(percent(pw))},
        {"blank as +", percent(pw, " ").replace(' ', '+')},
        {"upper-cased, then escaped", percent(pw.toUpper())},
    };
    const std::pair<const char*, QString (*)(const QString&)> cases[] = {
        {"as is", [](const QString& t) { return t; }},
        {"upper", [](const QString& t) { return t.toUpper(); }},
        {"lower", [](const QString& t) { return t.toLower(); }},
    };
    for (const auto& [form, text] : forms)
        for (const auto& [letterCase, change] : cases)
            EXPECT_EQ(RedactPassword(change("pass=" + text + "&senderid=S"), pw),
                      change("pass=") + "****" + change("&senderid=S"))
                << form << ", " << letterCase << ": " << change(text).toStdString();
    // A gateway's upper-cased echo of the request as sent; the start of the password alone.
    EXPECT_EQ(RedactPassword("PASS=GW%20P@SS9%26X%3D%252F&Y=1", "gw p@ss9&x=%2f"), "PASS=****&Y=1");
    EXPECT_EQ(RedactPassword("GW P@SS", pw), "****");
}

// Whatever part of the password shows is masked: a piece of three characters or more wherever it
// stands and in whatever form, and the value of a "pass" key however short; a shorter piece
// alone stays as it is.
TEST(RedactPassword, MasksEveryPieceThatShows) {
    const struct {
        QString text, shown;
    } cases[] = {
        {"wrong password Sec", "wrong password ****"},                       // its start
        {"value c/r%t& refused", "value **** refused"},                      // cut at both ends
        {"r%25t%269&senderid=S", "****&senderid=S"},                         // its end, as built
        {"SEC%2FR%2525", "****"},                                            // escaped twice
        {"GET /send?username=u&pass=Se", "GET /send?username=u&pass=****"},  // an echo cut short
        {"PASS%3DS", "PASS%3D****"},
        {"Secure", "****ure"},
        {"pass=&senderid=S", "pass=&senderid=S"},
        {"Se, 9 or t&", "Se, 9 or t&"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RedactPassword(c.text, "Sec/r%t&9"), c.shown) << c.text.toStdString();
}

// Passwords of any length go by a plain search in each of their forms: as stored, as built into
// the request, as an address is encoded, percent-encoded in either case of hex and form-encoded.
// Nothing is written to standard error on the way.
TEST(RedactPassword, TakesOutPasswordsOfAnyLengthInEachForm) {
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { warnings << text; });
    const QString unit = "aB3 &%+#\u00e9;=!~";
    const auto lowerHex = [](QString text) {
        for (qsizetype i = 0; i + 2 < text.size(); ++i)
            if (text[i] == '%') {
                text[i + 1] = text[i + 1].toLower();
                text[i + 2] = text[i + 2].toLower();
            }
        return text;
    };
    for (const int length : {2, 13, 30, 31, 300, 3000}) {
        QString pw;
        while (pw.size() < length) pw += unit;
        pw.truncate(length);
        LoadedGateway() = {"u", pw, "http://h/s?", "S"};
        QString message;
        const QString built = BuildSMSRequest("", kPinnacleGateway, "98", message, "");
        const auto passOf = [](const QString& address) {
            return address.section("pass=", 1).section("&senderid=", 0, 0);
        };
        const QString percent = QString::fromLatin1(QUrl::toPercentEncoding(pw));
        const QString forms[] = {
            pw,
            passOf(built),
            passOf(QString::fromLatin1(QUrl(built).toEncoded())),
            percent,
            lowerHex(percent),
            QString::fromLatin1(QUrl::toPercentEncoding(pw, " ")).replace(' ', '+'),
        };
        for (const QString& form : forms)
            EXPECT_EQ(RedactPassword("pass=" + form + "&senderid=S", pw), "pass=****&senderid=S")
                << length << ": " << form.left(40).toStdString();
        // Cut one character short, it is still a piece of the password; a single character is
        // not told from other text.
        EXPECT_EQ(RedactPassword("[" + pw.chopped(1) + "]", pw),
                  length > kMaskedPieceChars ? "[****]" : "[" + pw.chopped(1) + "]");
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').left(200).toStdString();
}

// A stand-in gateway that answers with a head and then `fill` repeated up to `fillBytes` (or
// until the client hangs up), then `tail`.
class FloodingGateway : public QThread {
  public:
    FloodingGateway(QByteArray head, QByteArray fill, qint64 fillBytes, QByteArray tail = {})
        : head_(std::move(head)),
          fill_(std::move(fill)),
          fillBytes_(fillBytes),
          tail_(std::move(tail)) {
        start();
        ready_.acquire();
    }
    ~FloodingGateway() override { wait(); }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/send?").arg(port_); }
    qint64 sent() const { return sent_; }

  protected:
    void run() override {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        port_ = server.serverPort();
        ready_.release();
        if (!server.waitForNewConnection(10000)) return;
        std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
        QByteArray request;
        while (!request.contains("\r\n\r\n") && socket->waitForReadyRead(10000))
            request += socket->readAll();
        const auto send = [&](const QByteArray& bytes) {
            if (socket->write(bytes) < 0) return false;
            while (socket->bytesToWrite() > 0)
                if (!socket->waitForBytesWritten(10000)) return false;
            sent_ += bytes.size();
            return true;
        };
        if (!send(head_)) return;
        QByteArray chunk;
        while (chunk.size() < 64 * 1024) chunk += fill_;
        for (qint64 filled = 0; filled < fillBytes_; filled += chunk.size())
            if (!send(chunk.left(fillBytes_ - filled))) return;
        if (send(tail_)) socket->disconnectFromHost();
    }

  private:
    QByteArray head_;
    QByteArray fill_;
    qint64 fillBytes_;
    QByteArray tail_;
    QSemaphore ready_;
    quint16 port_ = 0;
    std::atomic<qint64> sent_ = 0;
};

// Only the status of a gateway's answer is taken, read up to a bound: a refusal tells the status
// in the program's words, and nothing the gateway wrote (its reason, headers or body) shows in
// it, whatever that holds: the request echoed, the password in any encoding.
TEST(HttpGet, ARefusalTellsItsStatusAndNothingTheGatewayWrote) {
    const QByteArray pw = "GwS3cr&t";
    const QByteArray echo = "GET /send?username=broker1&pass=GwS3cr%26t&senderid=TVOLK";
    const auto each = [&pw](const std::function<QByteArray(char)>& form) {
        QByteArray out;
        for (const char c : pw) out += form(c);
        return out;
    };
    const QByteArray entities = each([](char c) { return "&#" + QByteArray::number(c) + ';'; });
    const QByteArray json = each([](char c) { return "\\u00" + QByteArray::number(c, 16); });
    const QByteArray fullWidth = [&pw] {
        QString out;
        for (const char c : pw) out += QChar(c - 0x21 + 0xFF01);
        return out.toUtf8();
    }();
    const QByteArray softHyphens = each([](char c) { return QByteArray(1, c) + "\xC2\xAD"; });
    const qint64 endless = 256LL * 1024 * 1024;
    const QString from = "The SMS gateway 127.0.0.1 ";
    const QString redirected =
        from +
        "refused the message (HTTP status %1): it sends the request elsewhere, which "
        "is not followed; check \"SMS IPin\" in the SMS gateway settings.";
    const QString refused =
        from +
        "refused the message (HTTP status %1): it did not take the request; check the "
        "user id, password, sender and \"SMS IPin\" in the SMS gateway settings.";
    const QString failed = from +
                           "refused the message (HTTP status %1): it failed on its side; the "
                           "message may be sent again later.";
    const QString noAnswer = from + "gave no HTTP answer.";
    const struct {
        QByteArray head;
        QByteArray fill;
        qint64 fillBytes;
        QByteArray tail;
        int status;     // 0: none taken
        QString error;  // empty: accepted
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 999999999\r\n\r\n", "Z", endless, "", 200, ""},
        {"HTTP/1.1 202 " + echo + "\r\n\r\n" + pw, " ", 0, "", 202, ""},
        {"HTTP/1.1 302 Found\r\nLocation: http://x/?pass=" + pw + "\r\n\r\n", " ", 0, "", 302,
         redirected.arg(302)},
        {"HTTP/1.1 400 " + echo + "\r\n\r\n" + echo, " ", 0, "", 400, refused.arg(400)},
        {"HTTP/1.1 401 bad login " + entities + "\r\n\r\n", " ", 0, "", 401, refused.arg(401)},
        {"HTTP/1.1 403 Forbidden\r\n\r\n{\"pass\":\"" + json + "\"}", " ", 0, "", 403,
         refused.arg(403)},
        {"HTTP/1.1 404 key " + pw.toHex() + "\r\n\r\n", " ", 0, "", 404, refused.arg(404)},
        {"HTTP/1.1 407 Basic " + QByteArray("broker1:" + pw).toBase64() + "\r\n\r\n", " ", 0, "",
         407, refused.arg(407)},
        {"HTTP/1.1 422 " + fullWidth + " " + softHyphens + "\r\n\r\n", " ", 0, "", 422,
         refused.arg(422)},
        {"HTTP/1.1 429 pass=Gw", " ", 0, "", 429, refused.arg(429)},  // closed after the line
        {"HTTP/1.1 500 " + pw, "X", 3000, "\r\n\r\n", 500, failed.arg(500)},
        {"HTTP/1.1 503 ", "X", 5 * 1024 * 1024, "\r\n\r\n", 0,
         noAnswer.chopped(1) + ": its first line runs past 4096 bytes."},
        {"HTTP/1.1 200 ", "A", endless, "", 0,
         noAnswer.chopped(1) + ": its first line runs past 4096 bytes."},
        {"ECHO " + echo + "\r\n\r\n", " ", 0, "", 0, noAnswer},
        {"<html>" + pw + "</html>", " ", 0, "", 0, noAnswer},
        {"", " ", 0, "", 0, from + "closed the connection without an answer."},
        // Interim answers come before the final one, which alone counts.
        {"HTTP/1.1 103 Early Hints\r\nLink: </s.css>; rel=preload\r\n\r\nHTTP/1.1 200 OK\r\n\r\n",
         " ", 0, "", 200, ""},
        {"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\n\r\nHTTP/1.1 403 No\r\n\r\n",
         " ", 0, "", 403, refused.arg(403)},
        {"HTTP/1.1 103 Early Hints\r\n\r\n", " ", 0, "", 0,
         from + "closed the connection without an answer."},
        {"HTTP/1.1 103 Early Hints\r\nLink: ", "X", 5 * 1024 * 1024, "\r\n\r\n", 0,
         noAnswer.chopped(1) + ": a line of its answer runs past 4096 bytes."},
        {"HTTP/1.1 103 Early Hints\r\n", "Link: </a.css>\r\n", endless, "", 0,
         from + "gave no final HTTP answer within 65536 bytes."},
        // A status HTTP does not define is the gateway's own choice (its digits may be the
        // password's): it is not shown.
        {"HTTP/1.1 482 " + pw + "\r\n\r\n", " ", 0, "", 482,
         from + "refused the message: the status of its answer is not one HTTP knows, and is not "
                "shown."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.head.left(60).toStdString());
        FloodingGateway gateway(c.head, c.fill, c.fillBytes, c.tail);
        const QString password = QString::fromLatin1(pw);
        const HttpResult r = HttpGet(gateway.base() + "pass=" + password, password, 20000);
        gateway.wait();
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.accepted, c.error.isEmpty());
        EXPECT_EQ(r.error, c.error);
        // From an endless answer, the client took a little and hung up.
        if (c.fillBytes == endless) {
            EXPECT_LT(gateway.sent(), 64 * 1024 * 1024);
        }
    }
}

// What a request reports shows no part of the password, whatever the address it was given: an
// address without a path after its host (whose host would run into the password) is refused
// before anything is looked up.
TEST(HttpGet, NoPartOfThePasswordShowsWhateverTheAddress) {
    const QString pw = "Sec/r%t&9";
    // A piece of three characters or more, as typed or percent-encoded, in any letter case; or
    // a value after a pass key that is not the mask.
    const auto showsPassword = [&pw](const QString& text) {
        for (qsizetype from = 0; from < pw.size(); ++from)
            for (qsizetype n = kMaskedPieceChars; from + n <= pw.size(); ++n) {
                const QString piece = pw.mid(from, n);
                for (const QString& form :
                     {piece, QString::fromLatin1(QUrl::toPercentEncoding(piece))})
                    if (text.contains(form, Qt::CaseInsensitive)) return true;
            }
        static const QRegularExpression key(R"(pass=[^*&\s"])",
                                            QRegularExpression::CaseInsensitiveOption);
        return text.contains(key);
    };
    const auto request = [&pw](const QString& base) {
        LoadedGateway() = {"broker1", pw, base, "TVOLK"};
        QString message = "m";
        return BuildSMSRequest("", kPinnacleGateway, "98", message, "C001");
    };
    for (const QString& base :
         {QString("http://127.0.0.1:9"), QString("http://gw.invalid"), QString("https://[::1]")}) {
        const HttpResult r = HttpGet(request(base), pw, 2000);
        EXPECT_FALSE(r.accepted);
        EXPECT_TRUE(r.error.startsWith("The SMS gateway address is not an http address"))
            << r.error.toStdString();
        EXPECT_FALSE(showsPassword(r.error)) << r.error.toStdString();
    }
}

// The base address the settings window saves: an http or https address of a host (and port),
// then a path, so that the request's values are never read as part of the host's name.
TEST(GatewayAddress, ARequestBeginsOnlyWithAnHttpAddressAndAPath) {
    const QString noPath =
        "The SMS IPin \"%1\" has no path after its host, so the request's values would be read "
        "as part of the host's name. Write the gateway's path after the host, up to where the "
        "request's values begin, as in \"%1/send?\".";
    const QString notHttp =
        "The SMS IPin \"%1\" is not the address of a gateway's HTTP interface. Write http:// (or "
        "https://), the host and its port, then the path up to where the request's values "
        "begin, as in \"http://127.0.0.1:8080/send?\".";
    const struct {
        QString ipin, refusal;
    } cases[] = {
        {"http://127.0.0.1:8080/send?", ""},
        {"http://h?", ""},
        {"HTTPS://[::1]:8443/api/push.php?user=x&", ""},
        {"http://sms_gw.example.in/s", ""},
        {"http://127.0.0.1:8080", noPath},
        {"https://gw.example.in", noPath},
        {"gw.example.in/send?", notHttp},
        {"ftp://gw.example.in/send?", notHttp},
        {"http://broker:pw@gw.example.in/send?", notHttp},
        {"http://gw.example.in:99999/send?", notHttp},
        {" http://gw.example.in/send?", notHttp},
    };
    for (const auto& c : cases) {
        const GatewayRow row{"PINNACLE", "TVOLK", "", "broker1", "Hidden42", c.ipin};
        EXPECT_EQ(CheckGatewayRow(row).value_or(""),
                  c.refusal.isEmpty() ? QString() : c.refusal.arg(c.ipin))
            << c.ipin.toStdString();
    }
}

// Only "HTTP/1.x DDD" is a status: a message the gateway took is not sent again, and one it did
// not take is not marked sent. The line may end with the connection.
TEST(HttpGet, TakesOnlyAThreeDigitStatusAfterTheVersion) {
    const struct {
        QByteArray answer;
        int status;  // 0: no HTTP answer
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", 200},
        {"HTTP/1.0 200\r\n\r\n", 200},
        {"HTTP/1.1 200", 200},  // closed without a line end
        {"HTTP/1.1 503 Busy", 503},
        {"HTTP/1.1 +200 OK\r\n\r\n", 0},
        {"HTTP/1.1 0200 OK\r\n\r\n", 0},
        {"HTTP/1.1 20 OK\r\n\r\n", 0},
        {"HTTP/1.1 2000\r\n\r\n", 0},
        {"HTTP/1.1 200OK\r\n\r\n", 0},
        {"HTTP/1.1  200 OK\r\n\r\n", 0},
        {" HTTP/1.1 200 OK\r\n\r\n", 0},
        {"HTTP/2 200\r\n\r\n", 0},
        {"HTTPS/1.1 200 OK\r\n\r\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        FloodingGateway gateway(c.answer, " ", 0);
        const HttpResult r = HttpGet(gateway.base() + "pass=Pw9", "Pw9", 20000);
        gateway.wait();
        EXPECT_EQ(r.status, c.status) << r.error.toStdString();
        EXPECT_EQ(r.accepted, c.status == 200);
        if (c.status == 0) {
            EXPECT_TRUE(r.error.contains("gave no HTTP answer")) << r.error.toStdString();
        }
    }
}

}  // namespace
}  // namespace tv
