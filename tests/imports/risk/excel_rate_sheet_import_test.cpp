#include "excel_rate_sheet_import.h"

#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <QFile>
#include <QSqlRecord>
#include <QTemporaryDir>

#include "database.h"
#include "temp_install.h"
#include "trade_import_test_rows.h"
#include "workbook_reader.h"

namespace tv {
namespace {

// One sheet row: type, symbol, expiry (a date cell, or text when `expiryText` is set), price
// (none when empty).
struct SheetRow {
    const char* type;
    const char* symbol;
    lxw_datetime expiry;
    const char* price;  // "" leaves the cell empty; a text that is no number is written as text
    const char* expiryText = nullptr;
};

class ExcelRateSheetTest : public ::testing::Test {
  protected:
    QString writeSheet(const QList<SheetRow>& rows) {
        const QString path = dir.filePath(QStringLiteral("rates%1.xlsx").arg(++sheets));
        lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
        lxw_worksheet* sheet = workbook_add_worksheet(book, "Rates");
        lxw_format* date = workbook_add_format(book);
        format_set_num_format(date, "dd-mmm-yyyy");
        const char* heads[] = {"TYPE", "SYMBOL", "EXPIRY", "A", "B", "C", "D", "E", "F", "CLOSE"};
        for (int c = 0; c < 10; ++c) worksheet_write_string(sheet, 0, c, heads[c], nullptr);
        int r = 1;
        for (const SheetRow& row : rows) {
            worksheet_write_string(sheet, r, 0, row.type, nullptr);
            worksheet_write_string(sheet, r, 1, row.symbol, nullptr);
            if (row.expiryText)
                worksheet_write_string(sheet, r, 2, row.expiryText, nullptr);
            else
                worksheet_write_datetime(sheet, r, 2, const_cast<lxw_datetime*>(&row.expiry), date);
            worksheet_write_number(sheet, r, 3, 1, nullptr);
            bool isNumber = false;
            const double v = QString(row.price).toDouble(&isNumber);
            if (isNumber)
                worksheet_write_number(sheet, r, 9, v, nullptr);
            else if (*row.price)
                worksheet_write_string(sheet, r, 9, row.price, nullptr);
            ++r;
        }
        EXPECT_EQ(workbook_close(book), LXW_NO_ERROR);
        return path;
    }
    QStringList prices() {
        return testing::TradeRows(
            db(),
            "select wdate,contname,closprice,expirydate,optiontype,exchange,strikeprice from "
            "sysadm.codailyprice order by wdate,exchange,contname");
    }
    Database& db() { return install.db(); }

    testing::TempInstall install;
    QTemporaryDir dir;
    OnlineImportState state;
    int sheets = 0;
};

const lxw_datetime kDec5 = {2008, 12, 5, 0, 0, 0};
const lxw_datetime kJan5 = {2009, 1, 5, 0, 0, 0};

TEST_F(ExcelRateSheetTest, AFirstLoadAddsEveryFuturesRowPricedOrNot) {
    const QString path = writeSheet({
        {"F", "gold", kDec5, "12000.5"},
        {"O", "silver", kDec5, "10"},
        {"f", "copper", kDec5, "11"},
        {"F", "zinc", kJan5, ""},
    });
    state.importedCount = 7;
    EXPECT_EQ(excelimport(db(), "05-03-2009", path, "MCX", state), 2);
    EXPECT_EQ(state.importedCount, 0);
    EXPECT_EQ(prices(), (QStringList{"2009-03-05|FUTCOMGOLD05DEC2008|12000.5|2008-12-05|FF|MCX|0",
                                     "2009-03-05|FUTCOMZINC05JAN2009||2009-01-05|FF|MCX|0"}));
}

TEST_F(ExcelRateSheetTest, ALaterLoadUpdatesKnownContractsAndSkipsRowsWithoutAPrice) {
    db().exec(
        "insert into sysadm.codailyprice(wdate,contname,closprice,expirydate,optiontype,"
        "exchange,strikeprice) values('2009-03-05','FUTCOMGOLD05DEC2008',1,'2008-01-01',"
        "'XX','MCX',7),('2009-03-05','FUTCOMLEAD05DEC2008',2,'2008-12-05','FF','MCX',0),"
        "('2009-03-05','FUTCOMGOLD05DEC2008',3,'2008-12-05','FF','NSE',0)");
    const QString path = writeSheet({
        {"F", "Gold", kDec5, "12100"},
        {"F", "silver", kDec5, "", "05-Jan-2009"},
        {"F", "tin", kDec5, "", "not a date either"},  // no price: passed over unread
        {"F", "zinc", kJan5, "50.25", "05-JAN-2009"},
    });
    EXPECT_EQ(excelimport(db(), "05-03-2009", path, "MCX", state), 2);
    EXPECT_EQ(prices(), (QStringList{"2009-03-05|FUTCOMGOLD05DEC2008|12100|2008-12-05|FF|MCX|0",
                                     "2009-03-05|FUTCOMLEAD05DEC2008|2|2008-12-05|FF|MCX|0",
                                     "2009-03-05|FUTCOMZINC05JAN2009|50.25|2009-01-05|FF|MCX|0",
                                     "2009-03-05|FUTCOMGOLD05DEC2008|3|2008-12-05|FF|NSE|0"}));
}

TEST_F(ExcelRateSheetTest, ABadRowRefusesTheSheetNamingTheRow) {
    const struct {
        SheetRow bad;
        const char* says;
    } cases[] = {
        {{"F", "tin", kDec5, "12 000"}, "row 3, field price: \"12 000\" is not a number"},
        {{"F", "tin", kDec5, "5", "31-02-2009"},
         "row 3, field expiry: \"31-02-2009\" is not a date"},
        // 35 characters, upper-cased to 36: past what the contract name's column holds.
        {{"F",
          "\u00DF"
          "abcdefghijklmnopqrstuvwxyzabcdefgh",
          kDec5, "5"},
         "row 3, field symbol: \"\u00DF"},
    };
    for (const auto& c : cases) {
        const QString path = writeSheet({{"F", "gold", kDec5, "1"}, c.bad});
        try {
            excelimport(db(), "05-03-2009", path, "MCX", state);
            ADD_FAILURE() << c.says;
        } catch (const TradeFileError& e) {
            EXPECT_TRUE(e.message().startsWith(path)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(c.says)) << e.message().toStdString();
        }
        EXPECT_TRUE(prices().isEmpty());
    }
    EXPECT_THROW(excelimport(db(), "05-03-2009", dir.filePath("none.xlsx"), "MCX", state),
                 WorkbookError);
}

}  // namespace
}  // namespace tv
