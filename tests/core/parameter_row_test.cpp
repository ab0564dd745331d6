/*
 * Tests loading and saving the single SYSADM.PARAMETER row as the parameter window's fields, keyed
 * by control names such as Text1 or Combo15. A fixture makes a temporary install, runs the
 * start-up schema checks and adds the window's columns. Helpers then set columns by raw SQL, add
 * gateways and read the row back. The tests cover how load shows nulls and stored values, column
 * defaults, the order of required checks, per-kind saving and normalising, and that a refused save
 * leaves the stored row unchanged.
 */
#include "parameter_row.h"

#include <gtest/gtest.h>

#include <QSqlRecord>

#include "database.h"
#include "startup_checks.h"
#include "temp_install.h"

namespace tv {
namespace {

// Each test gets its own install, so changes made by one test never reach another.
class ParameterRowTest : public ::testing::Test {
  protected:
    // As start-up and the window's load leave the table.
    ParameterRowTest() {
        for (int group = 1; group <= 3; ++group) StartupSchemaChecks(db, group);
        AddParameterWindowColumns(db);
    }
    // The assignments are pasted into the SQL unbound, so tests pass literal SQL such as quoted
    // dates. With no WHERE clause the update reaches every row, which here is the single parameter
    // row.
    void set(const QString& assignments) { db.exec("UPDATE SYSADM.PARAMETER SET " + assignments); }
    // Each name is bound as a parameter, one INSERT per name, so listed gateways are added in the
    // given order.
    void addGateways(const QStringList& names) {
        for (const QString& n : names)
            db.exec("INSERT INTO SYSADM.MSGSETTING (MSGGATEWAY) VALUES (?)", {n});
    }
    // The whole row, column by column, as stored.
    QStringList storedRow() {
        // Null cells become "<null>" so they differ from empty text, and an empty list means the
        // table has no row. Comparing two results shows whether a refused save wrote anything.
        Rows q = db.query("SELECT * FROM SYSADM.PARAMETER");
        QStringList cells;
        if (!q.next()) return cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << q.record().fieldName(i) + "=" +
                         (q.value(i).isNull() ? QString("<null>") : q.value(i).toString());
        return cells;
    }
    QVariant column(const QString& name) {
        return db.scalar("SELECT " + name + " FROM SYSADM.PARAMETER");
    }
    // Fields that pass every check.
    ParameterFields validFields() {
        ParameterFields f = LoadParameterFields(db);
        f["Text1"] = "/data/nse/trade.txt";
        f["Text2"] = "/data/nse/rate.txt";
        f["Text3"] = "PRO";
        return f;
    }

    // install is declared before db, so it is built first and db binds to its database before the
    // constructor body runs the schema steps.
    testing::TempInstall install;
    Database& db = install.db();
};

// A null column loads as the field table's fallback: flags as N, EXPOMGN_CAL as 1, BACKOFFUSER as
// SYSADM, and paths, dates and intervals as empty. A null default gateway shows empty text when
// MSGSETTING is empty. Otherwise it shows ALPHA, not ZETA, even though ZETA was inserted first.
TEST_F(ParameterRowTest, LoadShowsNullsAsTheFieldTableSays) {
    set("USERIDIMP = NULL, NCDEXENABLE = NULL, EXPOMGN_CAL = NULL, BACKOFFUSER = NULL, "
        "DEFAULT_GATEWAY = NULL, TRADETIME = NULL, PCLOSDATE = NULL, PREFIX = NULL, "
        "MCXRATE_NEW = NULL, BR_RATE = NULL, MEMBERID = NULL");
    EXPECT_EQ(LoadParameterFields(db).value("Combo15"), "");  // no gateway at all
    addGateways({"ZETA", "ALPHA"});
    const ParameterFields f = LoadParameterFields(db);
    const struct {
        const char* field;
        const char* shown;
    } cases[] = {
        {"Combo4", "N"},      {"Combo5", "N"},  {"Combo6", "1"}, {"Text20", "SYSADM"},
        {"Combo15", "ALPHA"}, {"Combo1", ""},   {"Text5", ""},   {"Text19", ""},
        {"Combo9", "N"},      {"Combo13", "N"}, {"Text4", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(f.value(c.field), c.shown) << c.field;
    // Load gives exactly one entry per field-table row, so no field is dropped or added.
    EXPECT_EQ(f.size(), static_cast<qsizetype>(ParameterFieldTable().size()));
}

// Stored values keep their meaning and change only form. Numbers are shortest text (0.5, 2, 10), a
// date is dd-mm-yyyy, a gateway stays even though MSGSETTING lacks it, and path letter case is
// intact.
TEST_F(ParameterRowTest, LoadShowsNumbersDatesAndAnUnlistedGatewayAsStored) {
    addGateways({"ALPHA"});
    set("REFTIME = 0.5, TRADETIME = 2, RATETIME = 10, PCLOSDATE = '2024-03-05', "
        "DEFAULT_GATEWAY = 'OLDGATE', TRADEFILE = '/Data/NSE/Trade.txt'");
    const ParameterFields f = LoadParameterFields(db);
    EXPECT_EQ(f.value("Combo3"), "0.5");
    EXPECT_EQ(f.value("Combo1"), "2");
    EXPECT_EQ(f.value("Combo2"), "10");
    EXPECT_EQ(f.value("Text5"), "05-03-2024");
    EXPECT_EQ(f.value("Combo15"), "OLDGATE");
    EXPECT_EQ(f.value("Text1"), "/Data/NSE/Trade.txt");
}

// With no row to load, LoadParameterFields throws DbError rather than returning defaults.
TEST_F(ParameterRowTest, LoadReportsAMissingRow) {
    db.exec("DELETE FROM SYSADM.PARAMETER");
    EXPECT_THROW(LoadParameterFields(db), DbError);
}

// Four window columns are dropped and added again. A second add must not fail on columns already
// present. The existing row takes each column's default, N or SYSADM, or null where none is
// declared.
TEST_F(ParameterRowTest, TheWindowsColumnsAreAddedWithTheirDefaults) {
    for (const char* c : {"MCXTRADE_LOADER", "BACKOFFUSER", "DEFAULT_GATEWAY", "OLDEXP"})
        db.exec(QString("ALTER TABLE SYSADM.PARAMETER DROP COLUMN ") + c);
    AddParameterWindowColumns(db);
    AddParameterWindowColumns(db);  // a second opening finds them all
    EXPECT_EQ(column("MCXTRADE_LOADER"), "N");
    EXPECT_EQ(column("BACKOFFUSER"), "SYSADM");
    EXPECT_TRUE(column("DEFAULT_GATEWAY").isNull());
    EXPECT_TRUE(column("OLDEXP").isNull());
}

// Text1, Text2 and Text3 are checked in that order, and only the first empty one is reported with
// its message and focus, even when later ones are filled. No failing case writes anything.
TEST_F(ParameterRowTest, RequiredFieldsAreCheckedInOrder) {
    const QStringList before = storedRow();
    const struct {
        const char *text1, *text2, *text3;
        const char* message;
        const char* focus;
    } cases[] = {
        {"", "", "", "Trade File Path is Missing!", "Text1"},
        {"/t", "", "", "Rate File Path is Missing!", "Text2"},
        {"/t", "/r", "", "PRO Code is Missing!", "Text3"},
        {"", "/r", "PRO", "Trade File Path is Missing!", "Text1"},
    };
    for (const auto& c : cases) {
        ParameterFields f = LoadParameterFields(db);
        f["Text1"] = c.text1;
        f["Text2"] = c.text2;
        f["Text3"] = c.text3;
        const SaveOutcome o = SaveParameterFields(db, f);
        EXPECT_FALSE(o.saved);
        EXPECT_EQ(o.message, c.message);
        EXPECT_EQ(o.title, "Validate");
        EXPECT_EQ(o.focusField, c.focus);
    }
    EXPECT_EQ(storedRow(), before);

    // Only an exactly empty text is missing.
    ParameterFields f = validFields();
    f["Text1"] = "   ";
    // Spaces count as filled and are stored as typed, without trimming.
    EXPECT_TRUE(SaveParameterFields(db, f).saved);
    EXPECT_EQ(column("TRADEFILE"), "   ");
}

// One value is built per field by kind: path and text values from the field name, the first list
// item, the second interval item, a fixed date and a gateway. The expected numbers for the three
// interval columns (2, 2, 1) replace the item text. Dates are expected in ISO form, and six digits
// typed for Text17 become dd-mm-yyyy in both the column and the outcome's written map.
TEST_F(ParameterRowTest, SaveWritesEveryFieldToItsColumn) {
    set("MCX_DEPOSIT = 1500.5, GRID1_WIDTH = 9000");
    ParameterFields f;
    QMap<QString, QString> expected;  // column -> stored text
    for (const ParameterField& field : ParameterFieldTable()) {
        QString value;
        switch (field.kind) {
            case ParameterKind::Path:
                value = "/Data/" + field.field + ".txt";
                break;
            case ParameterKind::Text:
                value = "V" + field.field;
                break;
            case ParameterKind::List:
                value = field.items.front();
                break;
            case ParameterKind::Interval:
                value = field.items.at(1);
                break;
            case ParameterKind::Date:
                value = "05-03-2024";
                break;
            case ParameterKind::Gateway:
                value = "ALPHA";
                break;
        }
        f[field.field] = value;
        expected[field.column] = value;
    }
    f["Text17"] = "280324";  // typed without separators and saved without leaving the box
    expected["OLDEXP"] = "28-03-2024";
    expected["PCLOSDATE"] = "2024-03-05";
    expected["TRADETIME"] = "2";
    expected["RATETIME"] = "2";
    expected["REFTIME"] = "1";

    const SaveOutcome o = SaveParameterFields(db, f);
    ASSERT_TRUE(o.saved) << o.message.toStdString();
    EXPECT_EQ(o.message, "Parameters Updated Successfully");
    EXPECT_EQ(o.title, "Message");
    EXPECT_EQ(o.written.value("Text17"), "28-03-2024");
    // Numeric columns come back as doubles and are compared through QString::number, so a stored
    // 2.0 reads as "2". Other columns compare as text.
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        const QVariant v = column(it.key());
        const QString stored =
            v.typeId() == QMetaType::Double ? QString::number(v.toDouble()) : v.toString();
        EXPECT_EQ(stored, it.value()) << it.key().toStdString();
    }
    EXPECT_EQ(column("MCX_DEPOSIT").toDouble(), 1500.5);  // not the window's
    EXPECT_EQ(column("GRID1_WIDTH").toInt(), 9000);
}

// Empty prefix, closing-rate date, member id and an unselected interval are stored as null. An
// empty back-office user instead falls back to SYSADM, which the written map reports back. REFTIME
// 0.5 is stored as 0.5 and loads back as "0.5".
TEST_F(ParameterRowTest, EmptyFieldsFollowTheNullRules) {
    ParameterFields f = validFields();
    f["Combo3"] = "0.5";
    f["Text19"] = "";  // prefix
    f["Text20"] = "";  // back-office user
    f["Text5"] = "";   // closing-rate date
    f["Text4"] = "";   // member id
    f["Combo1"] = "";  // an interval without selection
    const SaveOutcome o = SaveParameterFields(db, f);
    ASSERT_TRUE(o.saved);
    EXPECT_TRUE(column("PREFIX").isNull());
    EXPECT_EQ(column("BACKOFFUSER"), "SYSADM");
    EXPECT_EQ(o.written.value("Text20"), "SYSADM");
    EXPECT_TRUE(column("PCLOSDATE").isNull());
    EXPECT_TRUE(column("MEMBERID").isNull());
    EXPECT_TRUE(column("TRADETIME").isNull());
    EXPECT_EQ(column("REFTIME").toDouble(), 0.5);
    EXPECT_EQ(LoadParameterFields(db).value("Combo3"), "0.5");
}

// Each case also changes Text4, so a save that wrote anything before refusing would alter MEMBERID
// and show up in the row comparison. Length limits follow the column widths (20, 50, 150). Dates
// must be strict dd-mm-yyyy, and focus goes to the offending field.
TEST_F(ParameterRowTest, ValuesThatDoNotFitAreRefusedAndNothingIsWritten) {
    const QStringList before = storedRow();
    const struct {
        const char* field;
        QString value;
        const char* message;
    } cases[] = {
        {"Combo15", QString(21, 'G'), "Default Gateway For SMS is longer than 20 characters!"},
        {"Text5", "31-02-2024", "Previous Day Closing Rate Date is not a date (dd-mm-yyyy)!"},
        {"Text17", "soon", "Old Expiry Date is not a date (dd-mm-yyyy)!"},
        {"Text18", "1-3-2024", "New Expiry Date is not a date (dd-mm-yyyy)!"},
        {"Text19", QString(51, 'P'), "Prefix For SMS is longer than 50 characters!"},
        {"Text1", QString(151, 'p'), "NSE Trade File Path is longer than 150 characters!"},
    };
    for (const auto& c : cases) {
        ParameterFields f = validFields();
        f["Text4"] = "CHANGED";
        f[c.field] = c.value;
        const SaveOutcome o = SaveParameterFields(db, f);
        EXPECT_FALSE(o.saved) << c.field;
        EXPECT_EQ(o.message, c.message);
        EXPECT_EQ(o.title, "Validate");
        EXPECT_EQ(o.focusField, c.field);
    }
    EXPECT_EQ(storedRow(), before);
}

}  // namespace
}  // namespace tv
