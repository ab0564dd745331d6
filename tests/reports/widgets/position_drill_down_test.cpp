// A click in the symbol column of the main window's position grid opens the client's trade
// book for that row's exchange and symbol, already listed.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "app_context.h"
#include "client_trade_book_window.h"
#include "grid.h"
#include "interaction.h"
#include "main_window.h"
#include "settings.h"
#include "temp_install.h"
#include "trade_table_fixture.h"

namespace tv {
namespace {

struct Opened {
    QString window;
    QString exchange;
    QString client;
    QString symbol;
    QStringList tradeNos;  // sorted
};

TEST(PositionDrillDown, OpensTheTradeBookOnlyFromAFilledSymbolCell) {
    testing::TempInstall install;
    testing::AddTradeTableDay(install.db(), QDate(2099, 1, 15));
    ScriptedInteraction ui;
    AppContext ctx(install.settings(), ui);
    QList<Opened> opened;
    ctx.openWindow = [&](const QString& name) {
        Opened o{name, {}, {}, {}, {}};
        if (name == QLatin1String("TradeInfo")) {
            ClientTradeBookWindow* book = ClientTradeBookWindow::Open(ctx);
            o.exchange = book->Combo1->currentText();
            o.client = book->Text1->text();
            o.symbol = book->Text2->text();
            for (int r = 1; r <= book->Grid1->maxRows(); ++r)
                if (!book->Grid1->text(1, r).isEmpty()) o.tradeNos << book->Grid1->text(2, r);
            o.tradeNos.sort();
            book->unload();
        }
        opened << o;
    };
    MainWindow main(ctx);
    main.Text3->setText("C1");
    main.Grid2->setRowTexts(1, {"NSE", "USDINR"});
    main.Grid2->setRowTexts(2, {"MCX", ""});
    main.Grid2->setRowTexts(3, {"", "USDINR"});

    struct Case {
        const char* name;
        int col;
        int row;
        bool symbolSummary;
        bool opens;
    };
    const Case cases[] = {
        {"symbol cell", 2, 1, false, true},     {"exchange cell", 1, 1, false, false},
        {"column head", 2, 0, false, false},    {"empty symbol", 2, 2, false, false},
        {"empty exchange", 2, 3, false, false}, {"symbol summary", 2, 1, true, false},
    };
    for (const Case& c : cases) {
        opened.clear();
        main.Check9->setChecked(c.symbolSummary);
        main.Grid2->clickCell(c.col, c.row);
        if (!c.opens) {
            EXPECT_TRUE(opened.isEmpty()) << c.name;
            continue;
        }
        ASSERT_EQ(opened.size(), 1) << c.name;
        EXPECT_EQ(opened[0].window, "TradeInfo");
        EXPECT_EQ(opened[0].exchange, "NSE");
        EXPECT_EQ(opened[0].client, "C1");
        EXPECT_EQ(opened[0].symbol, "USDINR");
        // The brought-forward row has no trade number.
        EXPECT_EQ(opened[0].tradeNos, (QStringList{"", "100", "101", "102", "103", "104"}));
    }
    // The hand-over does not outlive the opening: a trade book opened otherwise starts empty.
    EXPECT_FALSE(main.property(kTradeBookHandOver).isValid());
}

TEST(PositionDrillDown, OptPosButtonOpensTheOptionPremium) {
    QTemporaryDir dir;
    InstallationSettings settings(dir.filePath("teravolk.ini"));
    ScriptedInteraction ui;
    AppContext ctx(settings, ui);
    QStringList opened;
    ctx.openWindow = [&](const QString& name) { opened << name; };
    MainWindow main(ctx);
    main.Command3->click();
    EXPECT_EQ(opened, QStringList{"optpos"});
}

}  // namespace
}  // namespace tv
