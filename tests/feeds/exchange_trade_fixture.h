#pragma once

// Trade-file lines of the MCX, USE and BSE layouts and a fixture around the imports that read
// them.

#include <gtest/gtest.h>

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>

#include "database.h"
#include "feed_context.h"
#include "interaction.h"
#include "session.h"
#include "temp_install.h"

namespace tv::testing {

// An MCX record: one side of a trade. The loader reads the status in field 1; the line import
// does not.
struct McxTrade {
    qint64 tradeNo;
    QString side = "1";
    QString lots = "2";
    QString symbol = "USDINR";
    QString instrument = "FUTCUR";
    QString expiry = "25JAN2024";
    QString strike = "";
    QString option = "";
    QString user = "U1";
    QString client = "C1";
    QString tmid = "M1";
    QString status = "11";
    QString date = "05 JAN 2024 10:15:01";
    QString order = "";
    QString ctcl = "";

    QString line() const {
        QStringList f(35);
        f[0] = QString::number(tradeNo);
        f[1] = status;
        f[3] = instrument;
        f[4] = symbol;
        f[5] = expiry;
        f[7] = strike;
        f[8] = option;
        f[13] = user;
        f[15] = side;
        f[16] = lots;
        f[17] = "83.2575";
        f[19] = client;
        f[22] = tmid;
        f[24] = date;
        f[25] = date;
        f[26] = order.isEmpty() ? QString::number(7000 + tradeNo) : order;
        f[29] = "05 JAN 2024 10:14:59";
        f[34] = ctcl;
        return f.join(',');
    }
};

// A USE line.
struct UseTrade {
    qint64 tradeNo;
    QString side = "B";
    QString lots = "2";
    QString user = "u1-desk";
    QString symbol = "USDINR";
    QString instrument = "FUTCUR";
    QString expiry = "25JAN2024";
    QString option = "";
    QString strike = "";
    QString client = "C1";
    QString date = "05 JAN 2024 10:15:01";
    QString order = "";

    QString line() const {
        QStringList f(24);
        f[3] = user;
        f[4] = "M1";
        f[7] = symbol;
        f[9] = side;
        f[10] = order.isEmpty() ? QString::number(8000 + tradeNo) : order;
        f[11] = QString::number(tradeNo);
        f[12] = lots;
        f[14] = "83.5";
        f[18] = expiry;
        f[19] = instrument;
        f[20] = option;
        f[21] = strike;
        f[22] = client;
        f[23] = date;
        return f.join(',');
    }
};

// A BSE record: both sides of a trade; a side with a blank member code is not the firm's.
struct BseTrade {
    qint64 tradeNo;
    QString buyer = "612";  // member codes
    QString seller = "";
    QString lots = "2";
    QString symbol = "USDINR";
    QString instrument = "FUTCUR";
    QString expiry = "25-JAN-2024";
    QString status = "11";
    QString date = "05-JAN-2024";
    QString buyUser = "0101";
    QString sellUser = "0102";
    QString buyOrder = "";
    QString sellOrder = "";
    QString buyClient = "c1";
    QString sellClient = "c2";
    QString buyCtcl = "";
    QString sellCtcl = "";
    QString price = "83.75";

    QString line() const {
        QStringList f(45);
        f[0] = QString::number(tradeNo);
        f[1] = date;
        f[2] = status;
        f[4] = instrument;
        f[5] = symbol;
        f[6] = expiry;
        f[10] = buyer;
        f[11] = seller;
        f[12] = price;
        f[14] = lots;
        f[16] = buyCtcl;
        f[19] = sellCtcl;
        f[30] = buyUser;
        f[31] = sellUser;
        f[32] = buyOrder.isEmpty() && !buyer.isEmpty() ? QString::number(9000 + tradeNo) : buyOrder;
        f[33] =
            sellOrder.isEmpty() && !seller.isEmpty() ? QString::number(9500 + tradeNo) : sellOrder;
        f[34] = buyClient;
        f[35] = sellClient;
        f[43] = date + " 10:15:01";
        f[44] = date + " 10:14:59";
        return f.join(',');
    }
};

class ExchangeTradeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        session.WorkingDate = "05-01-2024";
        session.CompanyName = "TEST BROKING";
        session.settings.ProCode = "PRO";
        session.settings.NTradeFile = dir.filePath("mcx.txt");
        session.settings.UTradeFile = dir.filePath("use.txt");
        session.settings.BTradeFile = dir.filePath("bse.txt");
    }
    void contract(const QString& exchange, const QString& name, int lot, double multiplier) {
        db.exec(
            "INSERT INTO SYSADM.COCONTRACTS (EXCHANGE, CONTNAME, MKTLOT, COMULTIPLIER) "
            "VALUES (?, ?, ?, ?)",
            {exchange, name, lot, multiplier});
    }
    template <class T>
    void write(const QString& path, const QList<T>& trades, const QByteArray& extra = {}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (const T& t : trades) f.write(t.line().toLatin1() + "\r\n");
        f.write(extra);
    }
    FeedContext feed() {
        return FeedContext{db, ui, session, dir.filePath("work"),
                           [this](const QString& s) { captions << s; }};
    }
    int count(const QString& where = "1=1", const QVariantList& binds = {}) {
        return db.scalar("SELECT COUNT(*) FROM SYSADM.COTRNMAST WHERE " + where, binds).toInt();
    }
    // The columns of the trade rows of `exchange` in trade-number and quantity order.
    QList<QVariantList> rows(const QString& exchange, const QString& columns) {
        Rows q = db.query("SELECT " + columns +
                                   " FROM SYSADM.COTRNMAST WHERE EXCHANGE = ? ORDER BY TRADENO, "
                                   "TRN_QTY, SECURITYNAME, ORDERNO",
                               {exchange});
        QList<QVariantList> out;
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < q.record().count(); ++i) row << q.value(i);
            out << row;
        }
        return out;
    }

    QTemporaryDir dir;
    TempInstall install;
    Database& db = install.db();
    ScriptedInteraction ui;
    Session session;
    QStringList captions;
};

}  // namespace tv::testing
