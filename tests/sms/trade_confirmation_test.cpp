// The trade-confirmation run against a loopback gateway.

#include "trade_confirmation.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <optional>

#include "interaction.h"
#include "loopback_gateway.h"
#include "sms_fixture.h"

namespace tv {
namespace {

using testing::kLine64;
using testing::LoopbackGateway;
using testing::SmsFixture;

TEST(TradeLine, IsBuiltAsTheDatabaseWouldWriteIt) {
    const QVariant null;
    const struct {
        QVariant expiry, strike, option, qty, price, time;
        QString line;
    } cases[] = {
        {"2025-01-27", 0, "FX", 1000, 83.2525, "10:15:30", kLine64},
        {"2025-01-27", 84.5, "CE", -2000.0, 0.5, "09:01",
         "() USDINR (27JAN2025-84.5-CE), (S) 2000@.5,13DEC2026, 09:01"},
        // A zero quantity has no side letter; NULL columns give nothing.
        {"2025-01-27", null, null, 0, 83, null, "() USDINR (27JAN2025--), () 0@83,13DEC2026, "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TradeLineText("USDINR", c.expiry, c.strike, c.option, c.qty, c.price,
                                "2026-12-13", c.time),
                  c.line);
}

ConfirmationLine line(const QString& code, int length) {
    ConfirmationLine l;
    l.code = code;
    l.mobile = "98" + code;
    l.text = QString(length, 'x');
    return l;
}

TEST(GroupMessages, JoinsAClientsLinesUpToTheLimit) {
    const auto shape = [](const QList<SmsMessage>& messages) {
        QStringList out;
        for (const SmsMessage& m : messages)
            out << QStringLiteral("%1:%2:%3").arg(m.code).arg(m.lines.size()).arg(m.body.size());
        return out;
    };
    const QList<ConfirmationLine> three = {line("C1", 64), line("C1", 64), line("C1", 64)};
    EXPECT_EQ(shape(GroupMessages(three, true)), (QStringList{"C1:1:66", "C1:1:66", "C1:1:66"}));
    EXPECT_EQ(shape(GroupMessages(three, false)), (QStringList{"C1:2:132", "C1:1:66"}));
    // A new client always sends the pending text of the one before.
    EXPECT_EQ(shape(GroupMessages({line("C1", 10), line("C2", 10), line("C2", 10)}, false)),
              (QStringList{"C1:1:12", "C2:2:24"}));
    // A line over the limit with nothing pending sends an empty message first.
    EXPECT_EQ(shape(GroupMessages({line("C1", 120)}, true)), (QStringList{"C1:0:0", "C1:1:122"}));
    EXPECT_TRUE(GroupMessages({}, true).isEmpty());
}

class ConfirmationRun : public ::testing::Test {
  protected:
    void run(const SmsRunBounds& bounds = {}) {
        CM_CONF_SMS(f.db(), ui, f.install.settings(),
                    f.db().scalar("select prefix from sysadm.parameter").toString(), bounds);
    }
    void threeClients() {
        for (const char* code : {"A01", "B02", "C03"}) {
            f.addClient(code, "98");
            f.addTrade(code);
        }
    }
    SmsFixture f;
    ScriptedInteraction ui;
};

TEST_F(ConfirmationRun, WithAPrefixEachLongLineGoesAlone) {
    LoopbackGateway gateway;
    f.setGateway(gateway.base());
    f.setDefaultGateway("PINNACLE");
    f.setPrefix("Dear ,your trades:");
    f.addClient("C001", "9800000001");
    for (int i = 0; i < 3; ++i) f.addTrade("C001");
    ASSERT_EQ(kLine64.size(), 64);

    run();
    EXPECT_EQ(ui.messages(), QStringList());
    const QStringList targets = gateway.targets();
    ASSERT_EQ(targets.size(), 3);
    EXPECT_EQ(targets[0],
              "/send?username=broker1&pass=s3cr%26t&senderid=TVOLK&dest_mobileno="
              "9800000001&message=Dear%20C001,your%20trades:%20%20" +
                  URLEncode(kLine64).replace(" ", "%20") + "&response=Y");
    EXPECT_EQ(gateway.values("message"), QStringList(3, "Dear C001,your trades:  " + kLine64));
    EXPECT_EQ(f.logRows(), QStringList(3, "C001|USDINR|9800000001|" + kLine64 + "|2026-12-13"));
    EXPECT_EQ(f.marks(), QStringList(3, "C001=Y"));
    const QString mtime = f.db().scalar("SELECT MTIME FROM SYSADM.SMSLOG").toString();
    EXPECT_TRUE(mtime.size() <= 30 && mtime.contains(':')) << mtime.toStdString();
}

TEST_F(ConfirmationRun, WithoutAPrefixTwoLinesShareAMessage) {
    LoopbackGateway gateway;
    f.setGateway(gateway.base());
    f.setDefaultGateway("PINNACLE");
    f.addClient("C001", "9800000001");
    for (int i = 0; i < 3; ++i) f.addTrade("C001");
    run();
    EXPECT_EQ(gateway.values("message"),
              (QStringList{"C001  " + kLine64 + "  " + kLine64, "C001  " + kLine64}));
    EXPECT_EQ(f.marks(), QStringList(3, "C001=Y"));
}

TEST_F(ConfirmationRun, APrefixReachesTheGatewayWholeWhateverItHolds) {
    // Unencoded pieces of the address: a "#" would cut the request there, a lone "%" would be
    // misread as an escape.
    const struct {
        const char* prefix;
        const char* shown;  // the message's start as the client reads it
    } cases[] = {
        {"Ref #", "Ref #C001"},
        {"#", "#C001"},
        {"Ref 5% of", "Ref 5C001% of"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefix);
        SmsFixture fixture;
        LoopbackGateway gateway;
        fixture.setGateway(gateway.base());
        fixture.setDefaultGateway("PINNACLE");
        fixture.setPrefix(QString(c.prefix));
        fixture.addClient("C001", "9800000001");
        fixture.addTrade("C001");
        fixture.addTrade("C001");  // the same trade twice: two lines
        CM_CONF_SMS(fixture.db(), ui, fixture.install.settings(), QString(c.prefix));
        EXPECT_EQ(ui.messages(), QStringList());
        const QStringList targets = gateway.targets();
        ASSERT_EQ(targets.size(), 2);
        for (const QString& t : targets) EXPECT_TRUE(t.endsWith("&response=Y")) << t.toStdString();
        EXPECT_EQ(gateway.values("message"), QStringList(2, QString(c.shown) + "  " + kLine64));
        EXPECT_EQ(gateway.values("senderid"), QStringList(2, "TVOLK"));
        EXPECT_EQ(fixture.marks(), QStringList(2, "C001=Y"));
    }
}

TEST_F(ConfirmationRun, SendsOnlyUnconfirmedTradesOfClientsWhoAskedAndMarksOnlyThose) {
    LoopbackGateway gateway;
    f.setGateway(gateway.base());
    f.setDefaultGateway("PINNACLE");
    f.addClient("A01", "9800000001");
    f.addClient("B02", QVariant());  // no mobile number
    f.addClient("C03", "9800000003", "N");
    f.addClient("D04", "9800000004,9800000005");  // two numbers, passed and logged whole
    f.addTrade("D04", -500);
    f.addTrade("A01", 1000, "13");  // brought forward
    f.addTrade("B02");
    f.addTrade("C03");
    f.addTrade("A01", 1000, "11", "11:00:00");
    f.addTrade("A01", 1000, "11", "11:00:00");  // identical: a line of its own
    f.db().exec("UPDATE SYSADM.COTRNMAST SET SMS_SEND = 'Y' WHERE CLIENTCODE = 'D04'");
    f.addTrade("D04", 0);

    run();
    EXPECT_EQ(ui.messages(), QStringList());
    EXPECT_EQ(gateway.values("dest_mobileno"),
              (QStringList{"9800000001", "9800000004,9800000005"}));
    const QString a = "() USDINR (27JAN2025-0-FX), (B) 1000@83.2525,13DEC2026, 11:00:00";
    const QString d = "() USDINR (27JAN2025-0-FX), () 0@83.2525,13DEC2026, 10:15:30";
    EXPECT_EQ(gateway.values("message"), (QStringList{"A01  " + a + "  " + a, "D04  " + d}));
    EXPECT_EQ(f.logRows(), (QStringList{"A01|USDINR|9800000001|" + a + "|2026-12-13",
                                        "A01|USDINR|9800000001|" + a + "|2026-12-13",
                                        "D04|USDINR|9800000004,9800000005|" + d + "|2026-12-13"}));
    EXPECT_EQ(f.marks(), (QStringList{"D04=Y", "A01=", "B02=", "C03=", "A01=Y", "A01=Y", "D04=Y"}));

    // Nothing left: no request, nothing written.
    run();
    EXPECT_EQ(gateway.targets().size(), 2);
    EXPECT_EQ(f.logRows().size(), 3);
}

TEST_F(ConfirmationRun, ARefusalStopsTheRunAndTheNextRunSendsTheRest) {
    LoopbackGateway gateway({200, 503});
    f.setGateway(gateway.base(), "Top&Secret9");
    f.setDefaultGateway("PINNACLE");
    threeClients();
    run();
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages()[0].startsWith("MESSAGE\tError\t")) << ui.messages()[0].toStdString();
    EXPECT_TRUE(ui.messages()[0].contains("503"));
    EXPECT_FALSE(ui.messages()[0].contains("Secret"));
    EXPECT_EQ(gateway.targets().size(), 2);
    EXPECT_EQ(f.marks(), (QStringList{"A01=Y", "B02=", "C03="}));
    EXPECT_EQ(f.logRows().size(), 1);

    ui.takeEvents();
    run();
    EXPECT_EQ(ui.messages(), QStringList());
    EXPECT_EQ(gateway.values("message").mid(2),
              (QStringList{"B02  " + kLine64, "C03  " + kLine64}));
    EXPECT_EQ(f.marks(), QStringList({"A01=Y", "B02=Y", "C03=Y"}));
    EXPECT_EQ(f.logRows().size(), 3);
}

// No run lasts longer than one request's bound: a gateway that does not answer ends the run
// there, and the messages after it go with the next run.
TEST_F(ConfirmationRun, ASilentGatewayEndsTheRunAtItsBound) {
    LoopbackGateway gateway({0});
    f.setGateway(gateway.base());
    f.setDefaultGateway("PINNACLE");
    threeClients();
    run({300, {}});
    EXPECT_EQ(ui.messages(), QStringList{"MESSAGE\tError\tThe SMS gateway 127.0.0.1 did not "
                                         "answer within 0.3 seconds."});
    EXPECT_EQ(gateway.targets().size(), 1);
    EXPECT_EQ(f.marks(), (QStringList{"A01=", "B02=", "C03="}));
    EXPECT_TRUE(f.logRows().isEmpty());

    ui.takeEvents();
    run();
    EXPECT_EQ(ui.messages(), QStringList());
    EXPECT_EQ(gateway.targets().size(), 4);
    EXPECT_EQ(f.marks(), (QStringList{"A01=Y", "B02=Y", "C03=Y"}));
}

// A gateway that takes more than half of the run's time for a message ends the run after it,
// with nothing to report: the rest go with the next run, which has the whole time again.
TEST_F(ConfirmationRun, ASlowGatewayEndsTheRunAfterOneMessage) {
    LoopbackGateway gateway({}, 1200);
    f.setGateway(gateway.base());
    f.setDefaultGateway("PINNACLE");
    threeClients();
    run({2000, {}});
    EXPECT_EQ(ui.messages(), QStringList());
    EXPECT_EQ(gateway.targets().size(), 1);
    EXPECT_EQ(f.marks(), (QStringList{"A01=Y", "B02=", "C03="}));

    run();
    EXPECT_EQ(ui.messages(), QStringList());
    EXPECT_EQ(gateway.targets().size(), 3);
    EXPECT_EQ(f.marks(), (QStringList{"A01=Y", "B02=Y", "C03=Y"}));
}

// A base address without a path after its host, saved by an older release: the request's values
// would be read as part of the host's name and the password sent to the resolver. Nothing is
// looked up or sent, and the message shows no part of the password.
TEST_F(ConfirmationRun, AnAddressWithoutAPathSendsNothing) {
    LoopbackGateway gateway;
    const QString base = QString("http://127.0.0.1:%1").arg(gateway.port());
    f.setGateway(base, "Sec/r%t&9");
    f.setDefaultGateway("PINNACLE");
    f.addClient("A01", "98");
    f.addTrade("A01");
    run();
    EXPECT_EQ(ui.messages(),
              QStringList{"MESSAGE\tError\tNo SMS was sent through the gateway \"PINNACLE\". The "
                          "SMS IPin \"" +
                          base +
                          "\" has no path after its host, so the request's "
                          "values would be read as part of the host's name. Write the gateway's "
                          "path after the host, up to where the request's values begin, as in \"" +
                          base + "/send?\"."});
    EXPECT_TRUE(gateway.targets().isEmpty());
    EXPECT_EQ(f.marks(), QStringList{"A01="});
}

TEST_F(ConfirmationRun, WithoutAUsableGatewayNothingIsSent) {
    LoopbackGateway gateway;
    f.setGateway(gateway.base());
    f.addClient("A01", "98");
    f.addTrade("A01");
    const struct {
        QVariant gateway;
        QString message;
    } cases[] = {
        {QVariant(), "MESSAGE\tError\tDefault Gateway Not Defined in Parameters"},
        {"OTHER",
         "MESSAGE\tError\tNo SMS request can be made for the gateway \"OTHER\": the "
         "system speaks only to the gateway \"PINNACLE\"."},
    };
    for (const auto& c : cases) {
        f.setDefaultGateway(c.gateway);
        ui.takeEvents();
        run();
        EXPECT_EQ(ui.messages(), QStringList{c.message});
    }
    EXPECT_TRUE(gateway.targets().isEmpty());
    EXPECT_EQ(f.marks(), QStringList{"A01="});
    EXPECT_TRUE(f.logRows().isEmpty());
}

// The settings window takes 30 characters; a longer password (a hand-edited settings file) is
// refused before any request is made, and the message does not show it.
TEST_F(ConfirmationRun, APasswordLongerThanTheSettingsWindowTakesSendsNothing) {
    f.setDefaultGateway("PINNACLE");
    f.addClient("A01", "98");
    f.addTrade("A01");
    for (const int length : {30, 31, 3000}) {
        const QString password = QString("pW%1").arg(length).leftJustified(length, 'x');
        f.setGateway("http://127.0.0.1:9/send?", password);
        f.db().exec("UPDATE SYSADM.COTRNMAST SET SMS_SEND = NULL");
        ui.takeEvents();
        int fetches = 0;
        CM_CONF_SMS(f.db(), ui, f.install.settings(), "", {},
                    [&](const QString&, const QString&, int, const std::function<bool()>&) {
                        ++fetches;
                        return HttpResult{true, 200, {}};
                    });
        EXPECT_EQ(fetches, length <= 30 ? 1 : 0) << length;
        EXPECT_EQ(f.marks(), QStringList{length <= 30 ? "A01=Y" : "A01="}) << length;
        if (length > 30)
            EXPECT_EQ(ui.messages(),
                      QStringList{"MESSAGE\tError\tThe password of the SMS gateway \"PINNACLE\" "
                                  "in the settings is longer than 30 characters; it is not used. "
                                  "Enter it again in \"SMS Gateway Setting\"."});
        else
            EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join('\n').toStdString();
    }
}

// A backlog is read and its messages built while the windows answer: an Exit then ends the run
// before any request, marking nothing; without one the run reads through the answers and sends
// every message.
TEST_F(ConfirmationRun, AnExitWhileTheBacklogIsReadEndsTheRunBeforeAnyRequest) {
    f.setDefaultGateway("PINNACLE");
    f.setGateway("http://127.0.0.1:9/send?");
    {
        Transaction t(f.db());
        for (int client = 0; client < 40; ++client) {
            const QString code = QString("C%1").arg(client, 3, 10, QChar('0'));
            f.addClient(code, "98");
            for (int trade = 0; trade < 20; ++trade) f.addTrade(code);
        }
        t.commit();
    }
    for (const bool exit : {true, false}) {
        SCOPED_TRACE(exit);
        bool exitClicked = false;
        std::optional<bool> clickedInsideTheRead;
        QTimer::singleShot(0, [&] {
            clickedInsideTheRead = f.db().statementAnswering();
            exitClicked = exit;
        });
        SmsRunBounds bounds;
        bounds.stopRequested = [&] { return exitClicked; };
        bounds.answerEveryMs = 0;
        int fetches = 0;
        CM_CONF_SMS(f.db(), ui, f.install.settings(), "", bounds,
                    [&](const QString&, const QString&, int, const std::function<bool()>&) {
                        ++fetches;
                        return HttpResult{true, 200, {}};
                    });
        EXPECT_EQ(clickedInsideTheRead, std::optional<bool>(true));
        EXPECT_FALSE(ConfirmationRunning());
        EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join('\n').toStdString();
        // Two lines of 64 characters to a message of 160.
        EXPECT_EQ(fetches, exit ? 0 : 400);
        EXPECT_EQ(f.marks().filter("=Y").size(), exit ? 0 : 800);
    }
}

TEST_F(ConfirmationRun, ASecondRunCannotStartInsideOne) {
    f.setDefaultGateway("PINNACLE");
    f.setGateway("http://127.0.0.1:9/send?");
    f.addClient("A01", "98");
    f.addTrade("A01");
    int fetches = 0;
    CM_CONF_SMS(f.db(), ui, f.install.settings(), "", {},
                [&](const QString&, const QString&, int, const std::function<bool()>&) {
                    ++fetches;
                    EXPECT_TRUE(ConfirmationRunning());
                    run();  // a timer firing while the request waits
                    return HttpResult{true, 200, {}};
                });
    EXPECT_EQ(fetches, 1);
    EXPECT_FALSE(ConfirmationRunning());
    EXPECT_EQ(f.marks(), QStringList{"A01=Y"});
}

}  // namespace
}  // namespace tv
