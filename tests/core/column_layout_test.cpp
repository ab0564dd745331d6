/*
 * Checks how the rows of SYSADM.CUSTOM_VIEW marked 'Y' become the client grid's columns, what an
 * empty or broken table gives, and which firm names take the fixed list of headers.
 */
#include "column_layout.h"

#include <gtest/gtest.h>

#include "database.h"
#include "temp_install.h"

namespace tv {
namespace {

TEST(ClientGridLayout, ReadsTheShownColumnsOfTheModel) {
    testing::TempInstall install;
    Database& db = install.db();
    db.exec("DELETE FROM SYSADM.CUSTOM_VIEW");
    const char* insert =
        "INSERT INTO SYSADM.CUSTOM_VIEW (FIELDINDEX, FIELDNAME, FIELDNARR, "
        "FIELDREQ, FIELDWIDTH, FIELDTYPE) VALUES (?, ?, ?, ?, ?, ?)";
    // Rows go in out of order, and NOT_SHOWN shares position 2 with DELTA, so only the 'Y' rows
    // should come back, sorted by FIELDINDEX.
    db.exec(insert, {1, "MCX_MTM", "MCX MTM", "Y", 0, "DOUBLE"});
    db.exec(insert, {0, "CODE", "CODE", "Y", QVariant(), "CHAR"});
    db.exec(insert, {2, "DELTA", QVariant(), "Y", 12, "double"});
    db.exec(insert, {2, "NOT_SHOWN", "X", "N", 5, "CHAR"});
    const ClientGridLayout l = LoadClientGridLayout(db);
    EXPECT_EQ(l.gridCols, 11);
    // CODE at FIELDINDEX 0 lands in grid column 1, CHAR gives Text and DOUBLE gives Number, a null
    // width stays unset while 0 is kept, and a null header reads as empty.
    ASSERT_EQ(l.columns.size(), 3);
    EXPECT_EQ(l.columns[0].column, 1);
    EXPECT_EQ(l.columns[0].type, ModelColumn::Type::Text);
    EXPECT_FALSE(l.columns[0].width.has_value());
    EXPECT_EQ(l.columns[1].header, "MCX MTM");
    EXPECT_EQ(l.columns[1].type, ModelColumn::Type::Number);
    EXPECT_EQ(l.columns[1].width, 0);
    EXPECT_EQ(l.columns[2].header, "");
    EXPECT_EQ(l.columns[2].type, ModelColumn::Type::Unchanged);  // "double" is not "DOUBLE"

    db.exec("DELETE FROM SYSADM.CUSTOM_VIEW");
    // With no shown row the grid has 8 columns, three fewer than with the three shown rows above.
    EXPECT_EQ(LoadClientGridLayout(db).gridCols, 8);
    db.exec(insert, {QVariant(), "CODE", "CODE", "Y", QVariant(), "CHAR"});
    EXPECT_THROW(LoadClientGridLayout(db), DbError);
}

TEST(ClientGridLayout, FixedHeadersOnlyOverTheOrdinaryModel) {
    EXPECT_EQ(FixedClientGridHeaders().size(), 26);
    EXPECT_EQ(FixedClientGridHeaders().last(), "SALE_TUR_STK");
    for (const char* firm : {"ACME", "", "TOLMERA", "keston"})
        EXPECT_TRUE(UsesFixedClientGridHeaders(firm)) << firm;
    for (const char* firm : {"KESTON FX", "PERIVAN", "ORB SECURITIES"})
        EXPECT_FALSE(UsesFixedClientGridHeaders(firm)) << firm;
}

}  // namespace
}  // namespace tv
