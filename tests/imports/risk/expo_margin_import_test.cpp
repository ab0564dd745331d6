#include "expo_margin_import.h"

#include <gtest/gtest.h>

#include "margin_file_support.h"
#include "margin_import_fixture.h"

namespace tv {
namespace {

using testing::MarginImportTest;

class ExpoMarginImport : public MarginImportTest {
  protected:
    ExpoMarginImport() {
        db().exec(
            "INSERT INTO SYSADM.COMTMPER(INSTRUMENT,MTMVALPER,EXCHANGE) VALUES('OLD',1,'MCX')");
        db().exec(
            "INSERT INTO SYSADM.COMTMPER(INSTRUMENT,MTMVALPER,EXCHANGE) VALUES('USDINR',3,'NSE')");
        db().exec(
            "INSERT INTO SYSADM.COMTMPER(INSTRUMENT,MTMVALPER,TYPE) VALUES('EURINR',2,'FUTCUR')");
    }
    QStringList table() {
        return rows(
            "SELECT EXCHANGE,INSTRUMENT,LOTSIZE,MTMVALPER,EXPIRYDATE,TYPE "
            "FROM SYSADM.COMTMPER ORDER BY INSTRUMENT");
    }
};

TEST_F(ExpoMarginImport, ReplacesTheMcxRowsOnly) {
    const QString path = file("expo.txt",
                              "a,b,c,symbol,expiry,f,g,percent\r\n"
                              "1,2,3,  GOLD ,05-FEB-2010,6,7,5.5,x\r\n"
                              "1,2,3,SILVER,5-feb-10,6,7,\r\n");
    for (int run = 1; run <= 2; ++run) {
        QList<int> shown;
        EXPECT_EQ(ImportMcxExposureMargins(db(), path, [&](int n) { shown << n; }), 2);
        EXPECT_EQ(shown, (QList<int>{1, 2}));
        EXPECT_EQ(table(), (QStringList{"-|EURINR|-|2|-|FUTCUR", "MCX|GOLD|0|5.5|2010-02-05|-",
                                        "MCX|SILVER|0|0|2010-02-05|-", "NSE|USDINR|-|3|-|-"}))
            << run;
    }
}

TEST_F(ExpoMarginImport, AFailureNamesTheLineAndChangesNothing) {
    const QStringList before = table();
    const struct {
        QByteArray content;
        const char* message;  // after the path
    } cases[] = {
        {"h\n1,2,3,GOLD,05-FEB-2010,6,7,5\n1,2,3,SILVER,05-FEB-2010,6,7\n",
         " line 3: 7 fields, where at least 8 are expected"},
        {"h\n1,2,3,GOLD,2010-02-05,6,7,5\n",
         " line 2, field EXPIRYDATE: \"2010-02-05\" is not a date"},
        // A percentage is wholly a number, never the number it begins with nor 0 for text.
        {"h\n1,2,3,GOLD,05-FEB-2010,6,7,5.5%\n",
         " line 2, field MTMVALPER: \"5.5%\" is not a number"},
        {"h\n1,2,3,GOLD,05-FEB-2010,6,7,n/a\n",
         " line 2, field MTMVALPER: \"n/a\" is not a number"},
        {"h\n1,2,3,GOLD,05-FEB-2010,6,7,NaN\n",
         " line 2, field MTMVALPER: \"NaN\" is not a number"},
        {"h\n1,2,3,GOLD,05-FEB-2010,6,7,0x1A\n",
         " line 2, field MTMVALPER: \"0x1A\" is not a number"},
        {"h\n1,2,3, ,05-FEB-2010,6,7,5\n", " line 2, field INSTRUMENT: \" \" is empty"},
        {"h\n1,2,3,GOLD,05-FEB-2010,6,7,5\n\n1,2,3,GOLD,05-FEB-2010,6,7,5\n",
         " line 3: 1 field, where at least 8 are expected"},
        {"h\n", ": the file has no line after its header"},
        {"", ": the file has no line after its header"},
    };
    for (const auto& c : cases) {
        const QString path = file("expo.txt", c.content);
        try {
            ImportMcxExposureMargins(db(), path);
            ADD_FAILURE() << c.message;
        } catch (const ImportError& e) {
            EXPECT_EQ(e.message(), path + c.message);
        }
        EXPECT_EQ(table(), before) << c.message;
    }
}

}  // namespace
}  // namespace tv
