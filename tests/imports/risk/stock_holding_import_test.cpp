#include "stock_holding_import.h"

#include <gtest/gtest.h>

#include "margin_file_support.h"
#include "margin_import_fixture.h"

namespace tv {
namespace {

using testing::MarginImportTest;

class StockHoldingImport : public MarginImportTest {
  protected:
    StockHoldingImport() {
        db().exec("INSERT INTO SYSADM.HOLDING(PARTY_CD,VALUE) VALUES('OLD',1)");
    }
    QStringList table() { return rows("SELECT PARTY_CD,VALUE FROM SYSADM.HOLDING ORDER BY ROWID"); }
};

TEST_F(StockHoldingImport, EveryLineIsAClientValue) {
    const QString path = file("hold.txt",
                              "C001,2500.75\r\n"
                              "C002,\r\n"
                              "C001,-10,ignored\r\n"
                              " C003 , 1000 \r\n");
    QStringList shown;
    EXPECT_EQ(ImportStockHolding(db(), path,
                                 [&](int n, const QString& c) { shown << QString::number(n) + c; }),
              4);
    // The status shows the client as it is read and stored.
    EXPECT_EQ(shown, (QStringList{"1C001", "2C002", "3C001", "4C003"}));
    // The client is stored trimmed, so that " C003 " and "C003" are one client.
    EXPECT_EQ(table(), (QStringList{"C001|2500.75", "C002|0", "C001|-10", "C003|1000"}));
}

// Lines ended by a CR alone are lines: no client is lost, no figure takes the next line's digits.
TEST_F(StockHoldingImport, CrEndedLinesKeepEveryClient) {
    for (const QByteArray& content :
         {QByteArray("C001,2500.75\rC002,100\r"), QByteArray("C001,2500.75\rC002,100")}) {
        EXPECT_EQ(ImportStockHolding(db(), file("hold.txt", content)), 2);
        EXPECT_EQ(table(), (QStringList{"C001|2500.75", "C002|100"}));
    }
}

TEST_F(StockHoldingImport, AFailureNamesTheLineAndKeepsTheHoldings) {
    const struct {
        QByteArray content;
        const char* message;  // after the path
    } cases[] = {
        {"C001,5\nC002\n", " line 2: 1 field, where at least 2 are expected"},
        {"C001,5\n\nC002,6\n", " line 2: 1 field, where at least 2 are expected"},
        {"C0000000001,5\n",
         " line 1, field PARTY_CD: \"C0000000001\" is longer than the 10 characters of PARTY_CD"},
        {" ,5\n", " line 1, field PARTY_CD: \" \" is empty"},
        {"C001,1e400\n", " line 1, field VALUE: \"1e400\" is too large for a number"},
        {"C001,1e200\n", " line 1, field VALUE: \"1e200\" is larger than a NUMBER column takes"},
        // A value that is no number, wholly, is refused rather than read as 0 or in part.
        {"C001,5\nC002,abc\n", " line 2, field VALUE: \"abc\" is not a number"},
        {"C001,1O00\n", " line 1, field VALUE: \"1O00\" is not a number"},
        {"C001,-\n", " line 1, field VALUE: \"-\" is not a number"},
        {"C001,1 000\n", " line 1, field VALUE: \"1 000\" is not a number"},
        {"C001,NaN\n", " line 1, field VALUE: \"NaN\" is not a number"},
        {"", ": the file is empty"},
    };
    for (const auto& c : cases) {
        const QString path = file("hold.txt", c.content);
        try {
            ImportStockHolding(db(), path);
            ADD_FAILURE() << c.message;
        } catch (const ImportError& e) {
            EXPECT_EQ(e.message(), path + c.message);
        }
        EXPECT_EQ(table(), QStringList{"OLD|1"}) << c.message;
    }
}

}  // namespace
}  // namespace tv
