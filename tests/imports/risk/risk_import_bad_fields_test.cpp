// Every risk-parameter, margin and ledger import driven with the one set of bad fields: each bad
// field in place of a good one of its kind, a line a field short, a figure written with a decimal
// comma, and a file without a record. Each is refused or told, naming the file (and the line and
// field), changes nothing, and no success is shown.

#include <gtest/gtest.h>

#include <functional>

#include "bad_fields.h"
#include "client_margin_import.h"
#include "daily_margin_import.h"
#include "expo_margin_import.h"
#include "import_error.h"
#include "interaction.h"
#include "margin_import_fixture.h"
#include "opening_balance_import.h"
#include "session.h"
#include "span_param_import.h"
#include "stock_holding_import.h"
#include "terminal_id_import.h"

namespace tv {
namespace {

using testing::BadFields;
using testing::FieldKind;
using testing::kDecimalCommaNumber;

// What an import run shows: whether it reports success, and what it told.
struct Outcome {
    bool ok = false;
    QString told;
};

struct Field {
    int index;
    FieldKind kind;
    // Where the import gives an empty field a value of its own, an empty field is no refusal.
    bool blankTaken = false;
};

struct ImportPath {
    const char* name;
    QString fileName;
    QString header;      // lines before the record
    QStringList record;  // a good record's fields
    QString separator;   // between the fields of a line
    std::vector<Field> fields;
    bool lines = true;  // a line file: a short line and a decimal comma apply
    QString table;      // what the import writes
    std::function<Outcome(const QString& path)> run;
    // The file's text of a record; by default the header and the fields joined.
    std::function<QString(const QStringList& record)> text = {};
};

// A run that reports through the error it throws.
template <class Import>
Outcome thrown(Import&& import) {
    try {
        import();
        return {true, {}};
    } catch (const std::exception& e) {
        return {false, QString::fromStdString(e.what())};
    }
}

// A run that reports through message boxes: success is its own message.
Outcome shown(ScriptedInteraction& ui, bool ok) {
    return {ok, ui.takeEvents().join('\n')};
}

QString el(const QString& name, const QString& body) {
    return "<" + name + ">" + body + "</" + name + ">";
}

// A SPAN document of one future whose price and settlement date are the record's fields.
QString spanDocument(const QStringList& f) {
    QString ra;
    for (int i = 0; i < 16; ++i) ra += el("a", QString::number(i));
    const QString fut = el("fut", el("p", f.value(0)) + el("setlDate", f.value(1)) + el("ra", ra));
    const QString futPf =
        el("futPf", el("undPf", el("exch", "NSE") + el("pfCode", "USDINR")) + fut);
    return "<?xml version=\"1.0\"?>\n<spanFile>\n<pointInTime>\n<clearingOrg>\n" +
           el("exchange", el("exch", "NSE") + futPf) +
           "\n</clearingOrg></pointInTime></spanFile>\n";
}

class RiskImportBadFields : public testing::MarginImportTest {
  protected:
    RiskImportBadFields() {
        session.WorkingDate = "05-03-2026";
        // A row of each table, which a refused file must leave as it is.
        db().exec(
            "INSERT INTO SYSADM.FOMARGIN (WDATE, CLIENTCD, MARGIN, EXCHANGE, FILETYPE) "
            "VALUES ('2026-03-05', 'OLD', 1, 'NSE', 'MG13'), "
            "('2026-03-05', 'OLD', 1, 'MCX', 'MG13')");
        db().exec(
            "INSERT INTO SYSADM.DLYMGN(MDATE,SYMBOL,EXCHANGE) VALUES('2010-01-20','OLD','MCX'),"
            "('2010-01-20','OLD','NCDEX')");
        db().exec(
            "INSERT INTO SYSADM.COMTMPER(INSTRUMENT,MTMVALPER,EXCHANGE) VALUES('OLD',1,'MCX')");
        db().exec("INSERT INTO SYSADM.HOLDING(PARTY_CD,VALUE) VALUES('OLD',1)");
        db().exec(
            "INSERT INTO SYSADM.PARTYTRN VALUES ('OLD', 'NSE', '2026-01-02', 10, 0, 'O', "
            "'2026-01-02')");
        db().exec("INSERT INTO SYSADM.COBRANCHFILE (EXCHANGE, BRANCHCODE) VALUES ('NSE', 'OLD')");
        db().exec(
            "INSERT INTO SYSTEM.CUREPCAT$_PARAM_FILE (EXCHANGE, SYMBOL) VALUES ('NSE', 'OLD')");
    }

    std::vector<ImportPath> paths() {
        using K = FieldKind;
        return {
            {"NSE MG13 (ImportMarginFile_NSE)",
             "nse_mg13.csv",
             {},
             {"05-03-2026", "C1", "1", "2", "3", "4"},
             ",",
             {{0, K::Date},
              {1, K::Key},
              {2, K::Number, true},
              {3, K::Number, true},
              {4, K::Number, true},
              {5, K::Number, true}},
             true,
             "SELECT * FROM SYSADM.FOMARGIN ORDER BY ROWID",
             [this](const QString& p) { return shown(ui, ImportMarginFile_NSE(db(), ui, p)); }},
            {"MCX MG13 (ImportMarginFile_MCX)",
             "mcx_mg13.csv",
             {},
             {"05MAR2026", "a", "b", "c", "M1", "d", "1", "e", "f", "g", "2"},
             ",",
             {{0, K::Date}, {4, K::Key}, {6, K::Number, true}, {10, K::Number, true}},
             true,
             "SELECT * FROM SYSADM.FOMARGIN ORDER BY ROWID",
             [this](const QString& p) { return shown(ui, ImportMarginFile_MCX(db(), ui, p)); }},
            {"NCDEX daily margin (margimp)",
             "NCDEXMG25012010.txt",
             "h\n",
             {"1", "FUTCOM", "GUAR", "20-JAN-2010", "10", "5", "2", "17", "3", "4", "1", "1"},
             ",",
             {{2, K::Key}, {3, K::Date, true}, {4, K::Number, true}, {11, K::Number, true}},
             true,
             "SELECT * FROM SYSADM.DLYMGN ORDER BY ROWID",
             [this](const QString& p) {
                 return thrown([&] { ImportNcdexDailyMargin(db(), p, true); });
             }},
            {"MCX daily margin workbook (MCXMGNIMPORT)",
             "mcx_margin.xls",
             {},
             {"x", "01/25/2010", "y", "GOLD", "02/05/2010", "6", "7", "8", "9", "10", "11", "12",
              "13"},
             ",",
             {{1, K::Date},
              {3, K::Key},
              {4, K::Date, true},
              {5, K::Number, true},
              {12, K::Number, true}},
             false,
             "SELECT * FROM SYSADM.DLYMGN ORDER BY ROWID",
             [this](const QString& p) {
                 // The sheet's one row is the record's fields, each a text cell (a workbook holds
                 // Unicode text: the full-width digits come as they are).
                 return thrown([&] {
                     ImportMcxDailyMargin(db(), p, [](const QString& path) {
                         QFile f(path);
                         f.open(QIODevice::ReadOnly);
                         const QString text = QString::fromUtf8(f.readAll()).trimmed();
                         QList<QVariantList> rows;
                         if (text.isEmpty()) return rows;
                         QVariantList row;
                         for (const QString& cell : text.split(',')) row << cell;
                         rows << row;
                         return rows;
                     });
                 });
             }},
            {"exposure-margin percentages (MCX_IMPORT)",
             "expo.txt",
             "h\n",
             {"1", "2", "3", "GOLD", "05-FEB-2010", "6", "7", "5.5"},
             ",",
             {{3, K::Key}, {4, K::Date, true}, {7, K::Number, true}},
             true,
             "SELECT * FROM SYSADM.COMTMPER ORDER BY ROWID",
             [this](const QString& p) {
                 return thrown([&] { ImportMcxExposureMargins(db(), p); });
             }},
            {"stock holding (HoldValImp finimport)",
             "hold.txt",
             {},
             {"C001", "2500.75"},
             ",",
             {{0, K::Key}, {1, K::Number, true}},
             true,
             "SELECT * FROM SYSADM.HOLDING ORDER BY ROWID",
             [this](const QString& p) { return thrown([&] { ImportStockHolding(db(), p); }); }},
            {"Orbell ledger (finimport)",
             "orbell.txt",
             {},
             {"NSE", "C001", "1500.50"},
             ",",
             {{0, K::Key}, {1, K::Key}, {2, K::Number, true}},
             true,
             "SELECT * FROM SYSADM.PARTYTRN ORDER BY ROWID",
             [this](const QString& p) {
                 return shown(ui, finimport(db(), ui, p, "05-03-2026", {}));
             }},
            {"Dravin ledger (finimport1)",
             "dravin.txt",
             {},
             {"C001", "a", "b", "300"},
             "|",
             {{0, K::Key}, {3, K::Number, true}},
             true,
             "SELECT * FROM SYSADM.PARTYTRN ORDER BY ROWID",
             [this](const QString& p) {
                 return shown(ui, finimport1(db(), ui, p, "05-03-2026", {}));
             }},
            {"terminal ids (frmbrimp)",
             "userid.txt",
             {},
             {"NSE", "T01", "C001", "B", "1", "P01"},
             ",",
             {{0, K::Key}, {1, K::Key}},
             true,
             "SELECT * FROM SYSADM.COBRANCHFILE ORDER BY ROWID",
             [this](const QString& p) { return shown(ui, RunTerminalIdFileImport(db(), ui, p)); }},
            {"SPAN risk parameters (RISKPARAM)",
             "span.xml",
             {},
             {"83.25", "2026-12-29"},
             "\t",
             {{0, K::Number}, {1, K::Date}},
             false,
             "SELECT * FROM SYSTEM.CUREPCAT$_PARAM_FILE ORDER BY ROWID",
             [this](const QString& p) {
                 return shown(ui, ImportSpanParams(db(), ui, session, SpanExchange::NSE, p));
             },
             [](const QStringList& f) { return spanDocument(f); }},
        };
    }

    QString write(const ImportPath& path, const QStringList& record) {
        return file(path.fileName, contentOf(path, record).toUtf8());
    }

    // Runs `path` on `record` and checks it is refused or told as a refusal, naming the file
    // (and `where`, the line and field), and that nothing was stored.
    void expectRefused(const ImportPath& path, const QString& content, const QString& where,
                       const std::string& what) {
        const QStringList before = rows(path.table);
        const QString file = this->file(path.fileName, content.toUtf8());
        const Outcome o = path.run(file);
        EXPECT_FALSE(o.ok) << path.name << ": " << what;
        EXPECT_TRUE(o.told.contains(file))
            << path.name << ": " << what << ": " << o.told.toStdString();
        EXPECT_TRUE(o.told.contains(where))
            << path.name << ": " << what << ": expected " << where.toStdString() << " in "
            << o.told.toStdString();
        EXPECT_FALSE(o.told.contains("Success")) << path.name << ": " << what;
        EXPECT_EQ(rows(path.table), before) << path.name << ": " << what;
    }

    QString contentOf(const ImportPath& path, const QStringList& record) {
        return path.text ? path.text(record) : path.header + record.join(path.separator) + "\n";
    }

    ScriptedInteraction ui;
    Session session;
};

TEST_F(RiskImportBadFields, EveryPathRefusesWhatItsFileDoesNotSay) {
    for (const ImportPath& path : paths()) {
        // The good record is taken, so that every refusal below is the bad field's.
        {
            const QString p = write(path, path.record);
            const Outcome o = path.run(p);
            EXPECT_TRUE(o.ok) << path.name << ": " << o.told.toStdString();
        }
        const int line = path.header.count('\n') + 1;
        for (const Field& field : path.fields) {
            for (const testing::BadField& bad : BadFields()) {
                if (std::find(bad.kinds.begin(), bad.kinds.end(), field.kind) == bad.kinds.end())
                    continue;
                QStringList record = path.record;
                record[field.index] = bad.text;
                const std::string what =
                    std::string(bad.name) + " in field " + std::to_string(field.index + 1);
                if (bad.text.isEmpty() && field.blankTaken) {
                    EXPECT_TRUE(path.run(write(path, record)).ok) << path.name << ": " << what;
                    continue;
                }
                // A workbook's first row holds the titles: the record is row 2.
                const QString where = path.text    ? QString(" line ")
                                      : path.lines ? QString(" line %1").arg(line)
                                                   : QString(" row 2");
                expectRefused(path, contentOf(path, record), where, what);
            }
        }
        if (path.lines) {
            QStringList shortLine = path.record;
            shortLine.removeLast();
            expectRefused(path, contentOf(path, shortLine), QString(" line %1").arg(line),
                          "a line one field short");
            // A figure written with a decimal comma: one field too many.
            for (const Field& field : path.fields) {
                if (field.kind != FieldKind::Number) continue;
                QStringList record = path.record;
                record[field.index] = kDecimalCommaNumber;
                expectRefused(path, contentOf(path, record), QString(" line %1").arg(line),
                              "a decimal comma in field " + std::to_string(field.index + 1));
            }
        }
        // A file of no record.
        expectRefused(path, path.header, QString(), "a file of no record");
    }
}

// A workbook's date cell the calendar does not hold is refused, never stored as no date.
TEST_F(RiskImportBadFields, AMarginDateBeyondTheCalendarIsRefused) {
    const QStringList before = rows("SELECT * FROM SYSADM.DLYMGN ORDER BY ROWID");
    for (const QVariant& mdate : {QVariant(QDate()), QVariant(QDateTime()), QVariant()}) {
        try {
            ImportMcxDailyMargin(db(), "/in/mcx.xls", [&](const QString&) {
                return QList<QVariantList>{{"x", mdate, "y", "GOLD", QDate(2010, 2, 5), 6.0}};
            });
            ADD_FAILURE() << mdate.typeName();
        } catch (const ImportError& e) {
            EXPECT_TRUE(e.message().startsWith("/in/mcx.xls row 2, field MDATE: "))
                << e.message().toStdString();
        }
        EXPECT_EQ(rows("SELECT * FROM SYSADM.DLYMGN ORDER BY ROWID"), before);
    }
}

}  // namespace
}  // namespace tv
