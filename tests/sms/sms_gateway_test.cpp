// The gateway client: encoding, request building, the settings table and the transfer.

#include "sms_gateway.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTcpServer>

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
    const QString query = "username=u&pass=p&x&senderid=SND&dest_mobileno=98&message=";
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

}  // namespace
}  // namespace tv
