// A record read by its declared layout: the count rule, optional fields left off, a tail that is
// not read, a trailing separator, and each kind's reading; then the walk every layout gets,
// over a small import of the test's own, so that a walk that passes a faulty import is seen.

#include "record_layout.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QMap>

#include "layout_walk.h"
#include "qt_printers.h"
#include "text_lines.h"
#include "workbook_reader.h"

namespace tv {
namespace {

const RecordLayout& fixedLayout() {
    static const RecordLayout layout = RecordLayout::Fixed(
        "trades", ',', 6,
        {KeyField(0, "CLIENT", 10), WholeField(1, "LOTS", 9, LayoutSign::Positive),
         NumberField(2, "PRICE", 18, 4, LayoutSign::NotNegative),
         DateField(3, "TRADEDATE", {"DD-MON-YYYY", "DD-MM-YYYY"}),
         OneOfField(4, "SIDE", {"B", "S"}), Optional(KeyField(5, "CTCLID"))});
    return layout;
}

const RecordLayout& tailLayout() {
    static const RecordLayout layout = RecordLayout::WithTail(
        "margins", ',',
        {KeyField(0, "CLIENTCD"), NumberField(1, "MARGIN", 14, 2, LayoutSign::Any,
                                              LayoutBlank::Zero)});
    return layout;
}

TEST(RecordLayout, ReadsEachKindAndShape) {
    struct Row {
        const char* line;
        const RecordLayout* layout;
        const char* refusal;  // empty: read
    };
    const Row rows[] = {
        {" C1 ,2,101.5,05-MAR-2026,B,T9", &fixedLayout(), ""},
        {"C1,2,101.5,05-03-2026,s,T9", &fixedLayout(), ""},
        // The optional CTCL id left off, or blank, or the line ended by its separator.
        {"C1,2,101.5,05-MAR-2026,B", &fixedLayout(), ""},
        {"C1,2,101.5,05-MAR-2026,B,", &fixedLayout(), ""},
        {"C1,2,101.5,05-MAR-2026,B,T9,", &fixedLayout(), ""},
        {"C1,2,101.5,05-MAR-2026,B,T9,,", &fixedLayout(), ""},
        {"C1,2,101.5,05-MAR-2026", &fixedLayout(), "4 fields, where 5 to 6 are expected"},
        {"C1,2,101.5,05-MAR-2026,B,T9,X", &fixedLayout(), "7 fields, where 5 to 6 are expected"},
        // A split figure moves the later fields out of their kinds.
        {"C1,1,000,101.5,05-MAR-2026,B", &fixedLayout(), "field TRADEDATE"},
        {"C1,0,101.5,05-MAR-2026,B", &fixedLayout(), "field LOTS: \"0\" is 0"},
        {"C1,-2,101.5,05-MAR-2026,B", &fixedLayout(), "field LOTS: \"-2\" is negative"},
        {"C1,2.5,101.5,05-MAR-2026,B", &fixedLayout(), "is not a whole number"},
        {"C1,2,-1,05-MAR-2026,B", &fixedLayout(), "field PRICE: \"-1\" is negative"},
        {"C1,2,1,31-02-2026,B", &fixedLayout(), "field TRADEDATE"},
        {"C1,2,1,05-MAR-2026,X", &fixedLayout(), "field SIDE: \"X\" is not one of B, S"},
        {"C\t1,2,1,05-MAR-2026,B", &fixedLayout(), "holds a control character"},
        // Every field trimmed of its blanks, a TAB and the Unicode ones among them, a side too;
        // NEL is none.
        {"\tC1\xc2\xa0,\xe3\x80\x80 2,101.5\t,\t05-MAR-2026 , b\t,T9", &fixedLayout(), ""},
        {"C1,2,101.5,05-MAR-2026,B\xc2\x85", &fixedLayout(),
         "field SIDE: \"B\\x85\" holds a control character"},
        {"C1\xc2\x85,2,101.5,05-MAR-2026,B", &fixedLayout(), "holds a control character"},
        {"C1,2,101.5,5-MAR-2026,B", &fixedLayout(), "field TRADEDATE: \"5-MAR-2026\" is not a date"},
        {"CLIENT00001,2,1,05-MAR-2026,B", &fixedLayout(),
         "is longer than the 10 characters of CLIENT"},
        {" ,2,1,05-MAR-2026,B", &fixedLayout(), "field CLIENT: \" \" is empty"},
        // A tail is passed over, whatever it holds; a blank margin is 0.
        {"C1,5", &tailLayout(), ""},
        {"C1,5,12.25,x,,", &tailLayout(), ""},
        {"C1,", &tailLayout(), ""},
        {"C1", &tailLayout(), "1 field, where at least 2 are expected"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.line);
        try {
            const Record rec = ReadRecord(*r.layout, "f.csv", 3, QString::fromUtf8(r.line));
            EXPECT_STREQ(r.refusal, "") << "read";
            if (r.layout == &fixedLayout()) {
                EXPECT_EQ(rec.text("CLIENT"), "C1");
                EXPECT_EQ(rec.whole("LOTS"), 2);
                EXPECT_EQ(rec.value("LOTS").typeId(), QMetaType::LongLong);
                EXPECT_DOUBLE_EQ(rec.number("PRICE"), 101.5);
                EXPECT_EQ(rec.date("TRADEDATE"), QDate(2026, 3, 5));
            } else {
                EXPECT_EQ(rec.text("CLIENTCD"), "C1");
            }
        } catch (const FieldError& e) {
            EXPECT_TRUE(e.message().startsWith("f.csv line 3")) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(r.refusal)))
                << e.message().toStdString();
            EXPECT_STRNE(r.refusal, "") << e.message().toStdString();
        }
    }
    EXPECT_TRUE(ReadRecord(tailLayout(), "f", 1, "C1,").isBlank("MARGIN") == false);
    EXPECT_DOUBLE_EQ(ReadRecord(tailLayout(), "f", 1, "C1,").number("MARGIN"), 0.0);
    EXPECT_TRUE(ReadRecord(fixedLayout(), "f", 1, "C1,2,1,05-MAR-2026,B").isBlank("CTCLID"));
}

// A width counts characters as the column does, one outside the Basic Multilingual Plane too;
// a control character is one whatever the bytes that wrote it.
TEST(RecordLayout, AWidthCountsCharacters) {
    static const RecordLayout layout =
        RecordLayout::WithTail("names", ',', {KeyField(0, "NAME", 3), TextField(1, "NOTE", 2)});
    const QString three = QString::fromUtf8("\xc3\xa9\xe2\x82\xac\xf0\x9d\x84\x9e");
    EXPECT_EQ(ReadRecord(layout, "f", 1, three + "," + three.right(2)).text("NAME"), three);
    const struct {
        QString line;
        const char* refusal;
    } refused[] = {
        {three + "x,", "is longer than the 3 characters of NAME"},
        {"a," + three, "is longer than the 2 characters of NOTE"},
        {"a,x" + QString(QChar(0x85)) + "y", "field NOTE: \"x\\x85y\" holds a control character"},
        {"a,xy" + QString(QChar(0x85)), "field NOTE: \"xy\\x85\" holds a control character"},
    };
    // A text is trimmed, then measured.
    EXPECT_EQ(ReadRecord(layout, "f", 1, "a,\t" + three.right(2) + "   ").text("NOTE"),
              three.right(2));
    EXPECT_EQ(ReadRecord(layout, "f", 1, "a," + QString(QChar(0xA0))).text("NOTE"), "");
    for (const auto& r : refused) {
        try {
            ReadRecord(layout, "f", 1, r.line);
            ADD_FAILURE() << r.refusal;
        } catch (const FieldError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(r.refusal)))
                << e.message().toStdString();
        }
    }
}

TEST(RecordLayout, RefusesAWorkbookErrorCellByName) {
    const QVariantList cells = {"C1", QVariant::fromValue(WorkbookErrorCell{"#DIV/0!"})};
    try {
        ReadRecord(tailLayout(), "m.xlsx", 4, cells);
        FAIL() << "an error cell read";
    } catch (const FieldError& e) {
        EXPECT_EQ(e.message(), "m.xlsx row 4, field MARGIN: \"#DIV/0!\" is an error cell");
    }
}

// A field is trimmed before it is cut, and never cut inside its value: a trade date with blanks
// before it is its day, not a two-digit year, and its time what follows it, whatever the blanks;
// a date with more after it than a time is refused.
TEST(RecordLayout, ALeadingDateIsTrimmedBeforeItIsCut) {
    const RecordLayout trades = RecordLayout::WithTail(
        "online", ',', {DateTimeField(0, "TRADE_DATE", 11, {"DD MON YYYY"})});
    const RecordLayout expiries =
        RecordLayout::WithTail("far", ',', {LeadingDateField(0, "EXPIRYDATE", 10, {"YYYY-MM-DD"})});
    const struct {
        const RecordLayout& layout;
        const char* text;
        QDate day;  // null: refused
        const char* time;
    } cases[] = {
        {trades, "  15 DEC 2026 10:15:02", QDate(2026, 12, 15), "10:15:02"},
        {trades, "   15 DEC 2026 10:15:02", QDate(2026, 12, 15), "10:15:02"},
        {trades, "15 DEC 2026   10:15:02  ", QDate(2026, 12, 15), "10:15:02"},
        {trades, "  15 DEC 2026", QDate(2026, 12, 15), ""},
        {trades, "5 DEC 2026 10:15:02", QDate(), ""},
        {trades, "\t15 DEC 2026\t", QDate(2026, 12, 15), ""},
        {trades, "15 DEC 202610:15:02", QDate(), ""},
        {trades, "15 DEC 26 10:21:00", QDate(), ""},
        {expiries, " 2008-07-30", QDate(2008, 7, 30), nullptr},
        {expiries, "2008-07-30 00:00:00", QDate(2008, 7, 30), nullptr},
        {expiries, "2008-07-301", QDate(), nullptr},
        {expiries, "2008-07-30xyz", QDate(), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            const Record r = ReadRecord(c.layout, "t", 1, c.text);
            const QString name = c.layout.fields()[0].name;
            EXPECT_EQ(r.date(name), c.day);
            if (c.time) {
                EXPECT_EQ(r.time(name), c.time);
            }
        } catch (const FieldError& e) {
            EXPECT_TRUE(c.day.isNull()) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains("is not a date")) << e.message().toStdString();
        }
    }
}

TEST(RecordLayout, ALeadingDateReadsItsCharactersOnly) {
    const RecordLayout layout = RecordLayout::WithTail(
        "online", ',', {LeadingDateField(0, "TRADE_DATE", 11, {"DD MON YYYY"})});
    EXPECT_EQ(ReadRecord(layout, "t", 1, "05 MAR 2009 10:15:30").date("TRADE_DATE"),
              QDate(2009, 3, 5));
    EXPECT_EQ(ReadRecord(layout, "t", 1, "05 MAR 2009").date("TRADE_DATE"), QDate(2009, 3, 5));
    try {
        ReadRecord(layout, "t", 2, "31 FEB 2009 10:15:30");
        FAIL();
    } catch (const FieldError& e) {
        EXPECT_EQ(e.message(), "t line 2, field TRADE_DATE: \"31 FEB 2009\" is not a date");
    }
    // A time is measured as it is kept, without the blanks around it.
    const RecordLayout timed = RecordLayout::WithTail(
        "online", ',',
        {DateTimeField(0, "TRADE_DATE", 11, {"DD MON YYYY"}, {"COTRNMAST", "TRADE_TIME"})});
    EXPECT_EQ(
        ReadRecord(timed, "t", 1, " 05 MAR 2009 " + QString(20, '9') + " ").time("TRADE_DATE"),
        QString(20, '9'));
    try {
        ReadRecord(timed, "t", 3, "05 MAR 2009 " + QString(21, '9'));
        FAIL();
    } catch (const FieldError& e) {
        EXPECT_TRUE(
            e.message().startsWith("t line 3, field TRADE_DATE: ") &&
            e.message().endsWith("holds a time longer than the 20 characters of TRADE_TIME"))
            << e.message().toStdString();
    }
}

// A small import of the test's own: one table row a record, all or nothing.
struct TinyImport {
    bool trimKeys = true;
    bool checkLayout = true;
    QMap<QString, QString> stored;

    void run(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) throw ImportError("cannot open " + path);
        const QStringList lines = ReadTextLines(f);
        QMap<QString, QString> rows;
        for (int i = 0; i < lines.size(); ++i) {
            if (checkLayout) {
                const Record r = ReadRecord(fixedLayout(), path, i + 1, lines[i]);
                rows[r.text("CLIENT")] = r.value("LOTS").toString() + "@" + r.value("PRICE").toString();
            } else {
                const QStringList fl = lines[i].split(',');
                rows[trimKeys ? fl.value(0).trimmed() : fl.value(0)] = fl.value(1) + "@" + fl.value(2);
            }
        }
        stored = rows;
    }
};

testing::LayoutWalk tinyWalk(TinyImport& import) {
    testing::LayoutWalk w;
    w.layout = &fixedLayout();
    w.valid = {"C1", "2", "101.5", "05-MAR-2026", "B", "T9"};
    w.fileName = "tiny.csv";
    w.reset = [&import] { import.stored.clear(); };
    w.run = [&import](const QString& p) { return testing::ThrownOutcome([&] { import.run(p); }); };
    w.snapshot = [&import] {
        QStringList s;
        for (auto it = import.stored.begin(); it != import.stored.end(); ++it)
            s << it.key() + "=" + it.value();
        return s.join(';');
    };
    return w;
}

TEST(LayoutWalk, WalksEveryFieldOfALayout) {
    TinyImport import;
    const testing::WalkCounts counts = testing::WalkLayout(tinyWalk(import));
    EXPECT_GE(counts.valid, 5);
    EXPECT_GE(counts.bad, 40);
}

TEST(LayoutWalk, FailsAnImportThatReadsAroundItsLayout) {
    TinyImport import;
    import.checkLayout = false;
    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD,
            &failures);
        testing::WalkLayout(tinyWalk(import));
    }
    EXPECT_GT(failures.size(), 10);
}

}  // namespace
}  // namespace tv
