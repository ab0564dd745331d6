#include "field_reader.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <cmath>
#include <limits>

#include "qt_printers.h"

namespace tv {
namespace {

// The bad fields every import is driven with, against each kind of field.
TEST(FieldReader, NumbersAreWhollyNumbersWithinTheirColumn) {
    struct Case {
        const char* text;
        int precision, scale;
        std::optional<double> kept;
        bool blank = false;
    } cases[] = {
        {" 12.5 ", 18, 4, 12.5},
        {"-0.00005", 18, 4, -0.0001},
        {"1e3", 0, 0, 1000},
        {"inf", 18, 4, {}},
        {"-INF", 0, 0, {}},
        {"NaN", 0, 0, {}},
        {"1e308", 18, 4, {}},
        {"1e400", 0, 0, {}},
        {"0x1A", 0, 0, {}},
        {"12abc", 0, 0, {}},
        {"1_000", 0, 0, {}},
        {"1.000,5", 0, 0, {}},
        {"\uFF11\uFF12", 0, 0, {}},
        {"", 18, 4, {}, true},
        {"  ", 18, 4, {}, true},
        {"99999999999999", 18, 4, 99999999999999},
        {"100000000000000", 18, 4, {}},
        // Rounded to the scale from the digits, not from a double's 15 of them.
        {"1.0049999999999999", 18, 2, 1.0},
        {"2.0000000000000000001", 18, 4, 2.0},
        // A NUMBER without precision: 38 significant digits, below 10^126.
        {"9.99e125", 0, 0, 9.99e125},
        {"1e126", 0, 0, {}},
        {"1.7976931348623157e308", 0, 0, {}},
        {"1.0000000000000000000000000000000000001", 0, 0, {}},
        // No double is these: refused as a double (a layout keeps the whole one in 64 bits).
        {"2.0000000000000000001", 0, 0, {}},
        {"9007199254740993", 0, 0, {}},
        {"12345678901234.5678", 18, 4, {}},
        {"9007199254740992", 0, 0, 9007199254740992.0},
    };
    for (const auto& c : cases) {
        const auto r = ReadNumberText(QString::fromUtf8(c.text), c.precision, c.scale);
        EXPECT_EQ(r.value, c.kept) << c.text;
        EXPECT_EQ(r.blank, c.blank) << c.text;
        EXPECT_EQ(r.why.isEmpty(), c.kept.has_value() || c.blank) << c.text;
    }
}

TEST(FieldReader, WholeNumbersTakeNoFraction) {
    struct Case {
        const char* text;
        int precision;
        std::optional<qint64> kept;
    } cases[] = {
        {"2", 18, 2},
        {" -7 ", 18, -7},
        {"2.0", 18, 2},
        {"2.5", 18, {}},
        {"1e308", 18, {}},
        {"inf", 18, {}},
        {"0x1A", 18, {}},
        {"123456789012345678", 18, 123456789012345678},  // exact past a double's digits
        {"1234567890123456789", 18, {}},
        // A column of 19 digits and more (an order number's NUMBER(20)) keeps what 64 bits hold.
        {"1234567890123456789", 20, 1234567890123456789},
        {"-9223372036854775807", 20, -9223372036854775807},
        {"9223372036854775808", 20, {}},
        {"99999999999999999999", 20, {}},
        {"000000000000000000042", 18, 42},
        {"12345", 4, {}},
        {"", 18, {}},
        // Read from the digits: a fraction however small is none, and no digit is rounded off.
        {"2.0000000000000000001", 18, {}},
        {"1.99999999999999999999", 18, {}},
        {"123456789012345678.4", 20, {}},
        {"9007199254740993", 16, 9007199254740993},
        {"9999999999999999", 16, 9999999999999999},
        {"10000000000000000", 16, {}},
        {"2.50e1", 18, 25},
        {"-0", 18, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadWholeText(QString::fromUtf8(c.text), c.precision).value, c.kept) << c.text;
    EXPECT_EQ(ReadWholeText("1e20", 20).why, "is larger than a NUMBER(20) column takes");
    EXPECT_EQ(ReadWholeText("99999999999999999999", 20).why, "cannot be kept exactly here");
    EXPECT_EQ(ReadWholeText("2.0000000000000000001", 18).why, "is not a whole number");
    EXPECT_FALSE(CheckWhole(std::nan(""), 18));
    EXPECT_EQ(CheckWhole(-0.0, 18).value, 0);
    EXPECT_FALSE(CheckWhole(1e19, 18));
    // A workbook's number past 2^53 is not one whole number but the nearest of many.
    EXPECT_EQ(CheckWhole(9007199254740991.0, 18).value, 9007199254740991);
    EXPECT_FALSE(CheckWhole(9007199254740992.0, 18));
}

// A figure is kept, at its column's scale, in the double written as it, or whole in 64 bits;
// one its NUMBER(p,s) holds that neither keeps is refused as not kept here, naming the nearest.
TEST(FieldReader, FiguresAreKeptAsTheirColumnKeepsThemHereOrRefused) {
    struct Case {
        const char* text;
        int precision, scale;
        QVariant kept;
        const char* why;
    } cases[] = {
        {"12345678901234.56", 18, 2, 12345678901234.56, ""},
        {"12345678901234.564", 18, 2, 12345678901234.56, ""},
        {"99999999999999.98", 18, 2, 99999999999999.98, ""},
        {"99999999999999.99",
         18,
         2,
         {},
         "cannot be kept exactly here: the nearest figure kept is 99999999999999.98"},
        {"1234567890123456.01",
         18,
         2,
         {},
         "cannot be kept exactly here: the nearest figure kept is 1234567890123456"},
        {"9007199254740993", 18, 2, qint64(9007199254740993), ""},
        {"9007199254740993", 0, 0, qint64(9007199254740993), ""},
        {"-9223372036854775808", 19, 0, qint64(-9223372036854775807 - 1), ""},
        {"9007199254740993.5",
         0,
         0,
         {},
         "cannot be kept exactly here: the nearest figure kept is 9007199254740994"},
        {"100000000000000000000", 0, 0, 1e20, ""},
        {"99999999999999999999",
         0,
         0,
         {},
         "cannot be kept exactly here: the nearest "
         "figure kept is 100000000000000000000"},
        {"2.5", 0, 0, 2.5, ""},
    };
    for (const auto& c : cases) {
        const FieldReading<QVariant> r = ReadFigureText(c.text, c.precision, c.scale);
        EXPECT_EQ(r.value.value_or(QVariant()), c.kept) << c.text;
        EXPECT_EQ(r.why, c.why) << c.text;
    }
    // A figure to compute with is a double: the whole one past 2^53 is not kept for it.
    EXPECT_EQ(ReadNumberText("9007199254740993", 18, 2).why, "cannot be kept exactly here");
}

TEST(FieldReader, DatesAreDaysOfTheCalendar) {
    const DateMask mask(QStringLiteral("DD-MM-YYYY"));
    EXPECT_EQ(ReadDateText(QStringLiteral("05-03-2026"), mask).value, QDate(2026, 3, 5));
    EXPECT_FALSE(ReadDateText(QStringLiteral("31-02-2026"), mask));
    EXPECT_FALSE(ReadDateText(QStringLiteral("05-03-2150"), mask));
    EXPECT_TRUE(ReadDateText(QString(), mask).blank);
    EXPECT_FALSE(CheckDate(QDate()));
    EXPECT_FALSE(CheckDate(QDate(9999, 12, 31)));
}

// A date field is read by its masks, each taking only texts of its own form, whole: every
// element its width, every separator as the mask writes it, nothing left over; a year of two
// digits is read only where the mask writes two (YY, RR; which take four too).
TEST(FieldReader, ADateTextReadsOneWayUnderItsMasks) {
    const QStringList mcx = {"MM/DD/YYYY", "YYYY-MM-DD", "YYYY-MM-DD HH24:MI:SS", "DD-MON-YYYY"};
    const QStringList ncdex = {"DD-MON-RR", "DD-MM-RR", "YYYY-MM-DD"};
    const QString nul = QStringLiteral("25") + QChar(0) + QStringLiteral("JAN2030");
    const struct {
        QString text;
        QStringList masks;
        QDate date;       // invalid: refused
        const char* why;  // the refusal's words, where they matter
    } cases[] = {
        // Where the year leads, two digits are a day's.
        {"15-MAR-26", {"YYYY-MM-DD"}, {}, "is not a date"},
        {"15-03-26", {"YYYY-MM-DD"}, {}, nullptr},
        {"2026-03-15", {"YYYY-MM-DD"}, QDate(2026, 3, 15), nullptr},
        {"20260315", {"YYYY-MM-DD"}, {}, nullptr},
        {"20260315", {"YYYYMMDD"}, QDate(2026, 3, 15), nullptr},
        // Under a mask of four digits a year has four; two digits are a YY's or an RR's.
        {"15-03-26", {"DD-MM-YYYY"}, {}, nullptr},
        {"15-03-26", {"DD-MM-YY"}, QDate(2026, 3, 15), nullptr},
        {"15MAR26", {"DDMONYYYY"}, {}, nullptr},
        {"15MAR26", {"DDMONYY"}, QDate(2026, 3, 15), nullptr},
        {"03/15/26", {"MM/DD/YYYY"}, {}, nullptr},
        {"26-JUN-08", {"DD-MON-YY"}, QDate(2008, 6, 26), nullptr},
        {"26-JUN-2008", {"DD-MON-YY"}, QDate(2008, 6, 26), nullptr},
        {"26-JUN-208", {"DD-MON-YY"}, {}, nullptr},
        // The MCX sheet's forms: each text is read by the one mask of its form.
        {"15-MAR-2026", mcx, QDate(2026, 3, 15), nullptr},
        {"03/15/2026", mcx, QDate(2026, 3, 15), nullptr},
        {"2026-03-15", mcx, QDate(2026, 3, 15), nullptr},
        {"2026-03-15 10:30:00", mcx, QDate(2026, 3, 15), nullptr},
        {"05-02-10", ncdex, QDate(2010, 2, 5), nullptr},
        {"05-FEB-10", ncdex, QDate(2010, 2, 5), nullptr},
        {"05-FEB-2010", ncdex, QDate(2010, 2, 5), nullptr},
        // Two forms that read one text as two days refuse it; one that alone reads it reads it.
        {"05-03-2026",
         {"DD-MM-YYYY", "MM-DD-YYYY"},
         {},
         "reads as two dates: 05-03-2026 under DD-MM-YYYY, 03-05-2026 under MM-DD-YYYY"},
        {"25-03-2026", {"DD-MM-YYYY", "MM-DD-YYYY"}, QDate(2026, 3, 25), nullptr},
        // What stands between the elements: the mask's separators, a blank of it one or more.
        {"25 JAN 2030", {"DD MON YYYY"}, QDate(2030, 1, 25), nullptr},
        {"25  JAN 2030", {"DD MON YYYY"}, QDate(2030, 1, 25), nullptr},
        {"25 JAN 2030", {"DD-MON-YYYY"}, {}, "is not a date"},
        {"25/01/2030", {"DD-MM-YYYY"}, {}, nullptr},
        {" 25/01/2030 ", {"DD/MM/YYYY"}, QDate(2030, 1, 25), nullptr},
        // Left out only where a number meets the month's letters.
        {"25JAN2030", {"DD-MON-YYYY"}, QDate(2030, 1, 25), nullptr},
        {"25JAN2030", {"DD MON YYYY"}, QDate(2030, 1, 25), nullptr},
        {"25-JAN2030", {"DD-MON-YYYY"}, QDate(2030, 1, 25), nullptr},
        {"25-JAN-2030", {"DDMONYYYY"}, {}, nullptr},
        {nul, {"DD-MON-YYYY"}, {}, "holds a control character"},
        {nul, {"DDMONYYYY", "DD-MON-YYYY"}, {}, "holds a control character"},
        {"25JAN+2030", {"DD-MON-YYYY"}, {}, "is not a date"},
        {"25-JAN--2030", {"DD-MON-YYYY"}, {}, "is not a date"},
        {"25_JAN_2030", {"DD-MON-YYYY"}, {}, "is not a date"},
        {QString::fromUtf8("\xd9\xa2\xd9\xa5-01-2030"), {"DD-MM-YYYY"}, {}, "is not a date"},
        // A month is its three letters under MON, its number (two digits) under MM.
        {"25-JANUARY-2030", {"DD-MON-YYYY"}, {}, nullptr},
        {"25-JAN-2030", {"DD-MM-YYYY"}, {}, nullptr},
        {"25-jan-2030", {"DD-MON-YYYY"}, QDate(2030, 1, 25), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " under " + c.masks.join(", ").toStdString());
        const FieldReading<QDate> r = ReadDateText(c.text, c.masks);
        EXPECT_EQ(r.value.value_or(QDate()), c.date) << r.why.toStdString();
        if (c.why) {
            EXPECT_EQ(r.why, c.why);
        }
        if (c.masks.size() == 1) {
            EXPECT_EQ(ReadDateText(c.text, DateMask(c.masks.front())).value.value_or(QDate()),
                      c.date);
        }
    }
}

// Every form the layouts' masks and the far rows' dates are written in reads whole; each near
// miss of it (an element a digit short or long, a separator or the time left off, the time glued
// to the date, a separator the mask does not write) is no date, never another day read leniently
// ("2008-07-01 10:30" was 20 August 2007 under DD-MM-YYYY HH24:MI:SS). Oracle's own TO_DATE keeps
// its leniency.
TEST(FieldReader, ADateMatchesItsMaskWhole) {
    const struct {
        const char* mask;
        const char* text;
        QDate date;  // invalid: refused
    } cases[] = {
        {"YYYY-MM-DD", "2008-07-01", QDate(2008, 7, 1)},
        {"YYYY-MM-DD", "2008-7-01", {}},
        {"YYYY-MM-DD", "2008-07-1", {}},
        {"YYYY-MM-DD", "08-07-01", {}},
        {"YYYY-MM-DD", "2008/07/01", {}},
        {"YYYY-MM-DD", "2008-07-01 10:30", {}},
        {"YYYY-MM-DD HH24:MI:SS", "2008-07-01 10:30:00", QDate(2008, 7, 1)},
        {"YYYY-MM-DD HH24:MI:SS", "2008-07-01   10:30:00", QDate(2008, 7, 1)},
        {"YYYY-MM-DD HH24:MI:SS", "2008-07-01 10:30", {}},
        {"YYYY-MM-DD HH24:MI:SS", "2008-07-0110:30:00", {}},
        {"YYYY-MM-DD HH24:MI:SS", "2008-07-01 1:30:00", {}},
        {"YYYY-MM-DD HH24:MI:SS", "2008-07-01", {}},
        {"YYYY-MM-DD HH24:MI", "2008-07-01 10:30", QDate(2008, 7, 1)},
        {"DD-MM-YYYY", "01-07-2008", QDate(2008, 7, 1)},
        {"DD-MM-YYYY", "1-07-2008", {}},
        {"DD-MM-YYYY", "01-7-2008", {}},
        {"DD-MM-YYYY", "01-07-08", {}},
        {"DD-MM-YYYY", "01072008", {}},
        {"DD-MM-YYYY", "2008-07-01", {}},
        {"DD-MM-YYYY HH24:MI:SS", "01-07-2008 10:30:00", QDate(2008, 7, 1)},
        {"DD-MM-YYYY HH24:MI:SS", "2008-07-01 10:30", {}},
        {"DD-MM-YYYY HH24:MI:SS", "2008-08-0110:30", {}},
        {"DD-MM-YYYY HH24:MI:SS", "2012-03-05 10:30", {}},
        {"DD-MM-YYYY HH24:MI:SS", "01-07-2008 10:30", {}},
        {"DD-MM-YYYY HH24:MI:SS", "01-07-2008", {}},
        {"DD-MON-YYYY", "01-JUL-2008", QDate(2008, 7, 1)},
        {"DD-MON-YYYY", "1-JUL-2008", {}},
        {"DD-MON-YYYY", "01-JULY-2008", {}},
        {"DD-MON-YYYY", "01-07-2008", {}},
        {"DD-MON-YYYY", "01-JUL-08", {}},
        {"DD-MON-YYYY", "01JUL2008", QDate(2008, 7, 1)},
        {"DD-MON-YYYY", "01JUL08", {}},
        {"DD MON YYYY", "01 JUL 2008", QDate(2008, 7, 1)},
        {"DD MON YYYY", "01-JUL-2008", {}},
        {"DDMONYYYY", "01JUL2008", QDate(2008, 7, 1)},
        {"DDMONYYYY", "1JUL2008", {}},
        {"DDMONYYYY", "01JUL08", {}},
        {"DD/MM/YYYY", "01/07/2008", QDate(2008, 7, 1)},
        {"DD/MM/YYYY", "1/7/2008", {}},
        {"MM/DD/YYYY", "07/01/2008", QDate(2008, 7, 1)},
        {"MM/DD/YYYY", "7/1/2008", {}},
        {"DD-MON-YY", "01-JUL-08", QDate(2008, 7, 1)},
        {"DD-MON-YY", "01-JUL-2008", QDate(2008, 7, 1)},
        {"DD-MON-YY", "01-JUL-8", {}},
        {"DD-MON-RR", "01-JUL-08", QDate(2008, 7, 1)},
        {"DD-MM-RR", "01-07-08", QDate(2008, 7, 1)},
        {"DD-MM-RR", "01-07-008", {}},
        // FM: a form whose numbers may leave out their leading zeros says so; its year does not.
        {"FMDD-MON-RR", "5-FEB-10", QDate(2010, 2, 5)},
        {"FMDD-MON-RR", "05-FEB-2010", QDate(2010, 2, 5)},
        {"FMDD-MON-RR", "5-FEB-010", {}},
        {"FMDD-MM-YYYY", "5-2-2010", QDate(2010, 2, 5)},
        {"FMDD-MM-YYYY", "5-2-10", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " under " + c.mask);
        const FieldReading<QDate> r = ReadDateText(QString::fromLatin1(c.text), DateMask(c.mask));
        EXPECT_EQ(r.value.value_or(QDate()), c.date) << r.why.toStdString();
    }
    // The dialect's TO_DATE reads as Oracle does.
    EXPECT_TRUE(DateMask("DD-MM-YYYY").parseParts("1-7-2008", false, DateReading::Oracle));
    EXPECT_TRUE(DateMask("YYYY-MM-DD").parseParts("2008/07/01", false, DateReading::Oracle));
}

// One trimming for every field of every kind: the blanks at its edges are spaces, TABs and the
// other Unicode space separators; NEL and the line breaks are control characters, refused by
// every kind, at its edge as inside it.
TEST(FieldReader, AFieldIsTrimmedOfItsBlanksAndNoMore) {
    const struct {
        const char* name;
        QChar c;
        bool blank;
    } chars[] = {
        {"space", u' ', true},
        {"TAB", u'\t', true},
        {"no-break space", QChar(0xA0), true},
        {"ogham space mark", QChar(0x1680), true},
        {"en quad", QChar(0x2000), true},
        {"hair space", QChar(0x200A), true},
        {"narrow no-break space", QChar(0x202F), true},
        {"medium mathematical space", QChar(0x205F), true},
        {"ideographic space", QChar(0x3000), true},
        {"NEL", QChar(0x85), false},
        {"LF", u'\n', false},
        {"CR", u'\r', false},
        {"VT", u'\v', false},
        {"FF", u'\f', false},
        {"line separator", QChar(0x2028), false},
        {"zero-width space", QChar(0x200B), false},
    };
    for (const auto& k : chars) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(IsFieldBlank(k.c), k.blank);
        const auto edged = [&k](const char* v) { return k.c + QString::fromLatin1(v) + k.c; };
        const FieldLine line(QStringLiteral("f"), 1,
                             QStringList{edged("C1"), edged("2"), edged("12.5"),
                                         edged("05-03-2026"), QString(k.c)});
        const DateMask mask(QStringLiteral("DD-MM-YYYY"));
        if (k.blank) {
            EXPECT_EQ(TrimmedField(edged("C 1")), "C 1");
            EXPECT_TRUE(IsBlankField(QString(k.c) + k.c));
            EXPECT_EQ(line.key(0, "client"), "C1");
            EXPECT_EQ(line.whole(1, "lots"), 2);
            EXPECT_EQ(line.number(2, "price", 18, 4), 12.5);
            EXPECT_EQ(line.date(3, "day", mask), QDate(2026, 3, 5));
            EXPECT_EQ(line.numberOrBlank(4, "price"), std::nullopt);
            EXPECT_EQ(LeadingPart(edged("15 DEC 2026") + "10:15", 11), "15 DEC 2026");
        } else {
            EXPECT_EQ(TrimmedField(edged("C1")), edged("C1"));
            EXPECT_FALSE(IsBlankField(QString(k.c)));
            for (int i = 0; i < 5; ++i) {
                try {
                    switch (i) {
                        case 0: line.key(0, "client"); break;
                        case 1: line.whole(1, "lots"); break;
                        case 2: line.number(2, "price", 18, 4); break;
                        case 3: line.date(3, "day", mask); break;
                        case 4: line.numberOrBlank(4, "price"); break;
                    }
                    ADD_FAILURE() << "field " << i << " read";
                } catch (const FieldError& e) {
                    EXPECT_TRUE(e.message().endsWith("holds a control character"))
                        << e.message().toStdString();
                }
            }
        }
    }
}

TEST(FieldReader, LinesNameFileLineAndFieldWithTheFilesText) {
    const FieldLine line(QStringLiteral("trades.txt"), 3,
                         QStringList{QStringLiteral("C1"), QStringLiteral("2.5"), QString()});
    const auto message = [&](auto&& read) -> QString {
        try {
            read();
        } catch (const FieldError& e) {
            return e.message();
        }
        return {};
    };
    EXPECT_EQ(message([&] { line.whole(1, QStringLiteral("lots")); }),
              QStringLiteral("trades.txt line 3, field lots: \"2.5\" is not a whole number"));
    EXPECT_EQ(message([&] { line.key(2, QStringLiteral("client")); }),
              QStringLiteral("trades.txt line 3, field client: \"\" is empty"));
    EXPECT_EQ(message([&] { line.number(3, QStringLiteral("price")); }),
              QStringLiteral("trades.txt line 3: field 4 (price) is missing"));
    EXPECT_EQ(message([&] { line.requireFields(4); }),
              QStringLiteral("trades.txt line 3: 3 fields, where at least 4 are expected"));
    EXPECT_EQ(message([&] { line.requireExactly(2); }),
              QStringLiteral("trades.txt line 3: 3 fields, where 2 are expected"));
    EXPECT_EQ(line.numberOrBlank(2, QStringLiteral("strike")), std::nullopt);
    EXPECT_EQ(line.key(0, QStringLiteral("client")), QStringLiteral("C1"));
    EXPECT_EQ(message([&] {
                  FieldLine(QStringLiteral("f"), 1, QStringList{QStringLiteral("A\x01")})
                      .key(0, QStringLiteral("client"));
              }),
              QStringLiteral("f line 1, field client: \"A\\x01\" holds a control character"));
}

TEST(FieldReader, WorkbookCellsAreReadByTheirKind) {
    const FieldLine row(
        QStringLiteral("rates.xlsx"), 4,
        QVariantList{std::numeric_limits<double>::infinity(), 1e308, 12.25, QVariant(QDate()),
                     QDate(2026, 3, 5), QStringLiteral("x"), QVariant()},
        QStringLiteral("row"));
    EXPECT_THROW(row.number(0, QStringLiteral("PRICE"), 18, 4), FieldError);
    EXPECT_THROW(row.number(1, QStringLiteral("PRICE"), 18, 4), FieldError);
    EXPECT_EQ(row.number(2, QStringLiteral("PRICE"), 18, 4), 12.25);
    EXPECT_THROW(row.date(3, QStringLiteral("MDATE"), DateMask(QStringLiteral("DD-MM-YYYY"))),
                 FieldError);
    EXPECT_EQ(row.date(4, QStringLiteral("MDATE"), DateMask(QStringLiteral("DD-MM-YYYY"))),
              QDate(2026, 3, 5));
    EXPECT_THROW(row.number(5, QStringLiteral("PRICE")), FieldError);
    EXPECT_THROW(row.number(6, QStringLiteral("PRICE")), FieldError);
    EXPECT_EQ(row.numberOrBlank(6, QStringLiteral("PRICE")), std::nullopt);
    try {
        row.whole(2, QStringLiteral("QTY"));
        FAIL();
    } catch (const FieldError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("rates.xlsx row 4, field QTY: \"12.25\" is not a "
                                              "whole number"));
    }
}

}  // namespace
}  // namespace tv
