// Editing the client grid's column model: loading, the all-or-nothing save, stored widths.

#include "column_model_edit.h"

#include <gtest/gtest.h>

#include <QSqlQuery>

#include "database.h"
#include "temp_install.h"

namespace tv {
namespace {

// Each test starts from a table holding just these three rows, inserted out of index order and
// with NULL narration, width and type in places, so the tests show how loading and saving order
// rows and carry empty cells.
class ColumnModelEditTest : public ::testing::Test {
  protected:
    ColumnModelEditTest() {
        db().exec("DELETE FROM SYSADM.CUSTOM_VIEW");
        db().exec(
            "INSERT INTO SYSADM.CUSTOM_VIEW (FIELDINDEX, FIELDNAME, FIELDNARR, FIELDREQ, "
            "FIELDWIDTH, FIELDTYPE) VALUES (1, 'TOTAL_MTM', 'MTM', 'Y', 12, 'DOUBLE'), "
            "(0, 'CODE', 'CODE', 'Y', NULL, 'CHAR'), (2, 'OVER_AMT', NULL, 'N', NULL, NULL)");
    }

    Database& db() { return install.db(); }

    // Reads every column back as text in index order; a NULL cell comes back as an empty string,
    // so a stored NULL and empty text compare alike.
    QList<QStringList> stored() {
        QList<QStringList> rows;
        Rows q = db().query(
            "SELECT FIELDINDEX, FIELDNAME, FIELDNARR, FIELDREQ, FIELDWIDTH, FIELDTYPE FROM "
            "SYSADM.CUSTOM_VIEW ORDER BY FIELDINDEX");
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < 6; ++i) row << q.value(i).toString();
            rows << row;
        }
        return rows;
    }

    testing::TempInstall install;
};

// The loader returns only index, name, narration and required flag, sorted by index even though
// row 1 was inserted first.
TEST_F(ColumnModelEditTest, LoadsInColumnOrder) {
    EXPECT_EQ(LoadColumnModelRows(db()), (QList<QStringList>{{"0", "CODE", "CODE", "Y"},
                                                             {"1", "TOTAL_MTM", "MTM", "Y"},
                                                             {"2", "OVER_AMT", "", "N"}}));
}

// The old TOTAL_MTM row's width 12 and type DOUBLE reach the saved lower-case total_mtm, which is
// stored upper-case; TOTAL_DEPOSIT had no old row, so it gets neither.
TEST_F(ColumnModelEditTest, SaveReplacesTheRowsAndKeepsWidthsAndTypes) {
    SaveColumnModel(db(), {{"0", "CODE", "Client", "Y"},
                           {"1", "total_mtm", "Today MTM", "N"},
                           {"2", "TOTAL_DEPOSIT", "Deposit", "Y"}});
    EXPECT_EQ(stored(), (QList<QStringList>{{"0", "CODE", "Client", "Y", "", "CHAR"},
                                            {"1", "TOTAL_MTM", "Today MTM", "N", "12", "DOUBLE"},
                                            {"2", "TOTAL_DEPOSIT", "Deposit", "Y", "", ""}}));
}

TEST_F(ColumnModelEditTest, ABadRowLeavesTheModelUnchanged) {
    const QList<QStringList> before = stored();
    const QStringList bad[] = {
        {"", "", "", ""},                      // an empty row of the grid
        {"x", "CODE", "CODE", "Y"},            // index not a number
        {"1.5", "CODE", "CODE", "Y"},          // not whole
        {"100", "CODE", "CODE", "Y"},          // more than two digits
        {"3", "PAR_NAME", "Name", "Y"},        // not a client-summary column
        {"3", "CODE FROM X --", "Name", "Y"},  // nor statement text
        {"3", "CODE", "A narration too long here", "Y"},
        {"3", "CODE", "CODE", "YES"},
    };
    for (const QStringList& row : bad) {
        SCOPED_TRACE(row.join('|').toStdString());
        // The valid first row shares the call with the bad one, so an unchanged table shows that
        // nothing of the call was written.
        EXPECT_THROW(SaveColumnModel(db(), {{"0", "CODE", "CODE", "Y"}, row}), DbError);
        EXPECT_EQ(stored(), before);
    }
}

// 10.5 is kept as 11, CODE never had a width so it reads as empty, and the quoted name only has to
// go through without a throw.
TEST_F(ColumnModelEditTest, WidthsAreStoredAtOnce) {
    StoreColumnWidth(db(), "OVER_AMT", 10.5);
    EXPECT_EQ(StoredColumnWidth(db(), "OVER_AMT"), 11.0);  // whole characters, half up
    EXPECT_EQ(StoredColumnWidth(db(), "CODE"), std::nullopt);
    StoreColumnWidth(db(), "O'NEIL", 9);  // a quote is a value like any other
    StoreGridWidth(db(), 14970);
    EXPECT_EQ(StoredGridWidth(db()), 14970);
}

}  // namespace
}  // namespace tv
