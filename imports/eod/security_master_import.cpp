#include "security_master_import.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "database.h"
#include "date_helpers.h"
#include "db_helpers.h"
#include "eod_line_file.h"
#include "field_reader.h"
#include "interaction.h"
#include "oracle_values.h"
#include "record_layout.h"
#include "trade_import_steps.h"

namespace tv {

namespace {

const QChar kNseSeparator = QLatin1Char('|');
const QChar kCsvSeparator = QLatin1Char(',');
const QString kFileDate = QStringLiteral("DD-MON-YYYY");

// One value of a row with the file position it came from (0 for a value of the program's own):
// a field's value as its layout read it, or the program's own. Empty text is NULL.
struct Cell {
    QVariant value;
    int position = 0;
};

bool isNumberColumn(const ColumnInfo& c) {
    return c.baseType.compare(QLatin1String("NUMBER"), Qt::CaseInsensitive) == 0;
}

bool isDateColumn(const ColumnInfo& c) {
    return c.baseType.compare(QLatin1String("DATE"), Qt::CaseInsensitive) == 0;
}

QString describe(const Cell& cell) {
    const QString value = cell.value.typeId() == QMetaType::Double
                              ? numberText(cell.value.toDouble())
                              : cell.value.toString();
    if (cell.position == 0) return QStringLiteral("the value \"%1\"").arg(CutField(value));
    return QStringLiteral("field %1 \"%2\"").arg(cell.position).arg(CutField(value));
}

// The rows of one token table, read and checked in full before the table is touched.
class MasterRows {
  public:
    MasterRows(Database& db, const QString& table, const QStringList& columns) : table_(table) {
        const QList<ColumnInfo> layout = db.columns(QStringLiteral("SYSADM"), table);
        if (layout.isEmpty())
            throw ImportError(QStringLiteral("The table SYSADM.%1 is missing; the schema update "
                                             "makes it.")
                                  .arg(table));
        for (const QString& name : columns) {
            auto it = std::find_if(layout.begin(), layout.end(),
                                   [&](const ColumnInfo& c) { return c.name == name; });
            if (it == layout.end())
                throw ImportError(
                    QStringLiteral("The table SYSADM.%1 has no column %2.").arg(table, name));
            columns_ << *it;
        }
    }

    // Adds one row, its cells in column order; a value its column cannot hold fails the line.
    void add(const EodLineFile& file, const QList<Cell>& cells) {
        QVariantList row;
        row.reserve(cells.size());
        for (qsizetype i = 0; i < cells.size(); ++i) row << stored(file, columns_[i], cells[i]);
        rows_.push_back(std::move(row));
    }

    int size() const { return static_cast<int>(rows_.size()); }

    // Runs `first`, empties the table and writes the rows, all in one transaction.
    void replace(Database& db, const std::function<void()>& first) const {
        QStringList names;
        QStringList marks;
        for (const ColumnInfo& c : columns_) {
            names << c.name;
            marks << QStringLiteral("?");
        }
        const QString sql = QStringLiteral("INSERT INTO SYSADM.%1(%2) VALUES (%3)")
                                .arg(table_, names.join(','), marks.join(','));
        Transaction tx(db);
        if (first) first();
        db.exec(QStringLiteral("TRUNCATE TABLE SYSADM.") + table_);
        // One prepared statement for every row.
        QSqlQuery insert(db.connection());
        if (!insert.prepare(sql)) throw DbError(insert.lastError().databaseText(), sql);
        for (const QVariantList& row : rows_) {
            for (qsizetype i = 0; i < row.size(); ++i) insert.bindValue(int(i), row[i]);
            if (!insert.exec()) throw DbError(insert.lastError().databaseText(), sql);
        }
        tx.commit();
    }

  private:
    // The value as the column stores it: numbers rounded to the column's scale, and refused,
    // as the database would refuse them, when they do not fit. Every value was read from its
    // field by the line's layout, or is the program's own: none is read from text again here.
    static QVariant stored(const EodLineFile& file, const ColumnInfo& column, const Cell& cell) {
        const QVariant& v = cell.value;
        if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty())) return {};
        if (isNumberColumn(column)) {
            // A column of whole numbers (a token, a lot) takes only a whole number: rounding a
            // fraction would store what the file does not say.
            if (column.scale == 0 && column.precision > 0 && column.precision <= kWholeDigits) {
                const FieldReading<qint64> r = CheckWhole(v.toDouble(), column.precision);
                if (!r)
                    file.fail(QStringLiteral("%1 %2 (%3)").arg(describe(cell), r.why, column.name));
                return *r.value;
            }
            const FieldReading<double> r =
                CheckNumber(v.toDouble(), column.precision, column.scale);
            if (!r) file.fail(QStringLiteral("%1 %2 (%3)").arg(describe(cell), r.why, column.name));
            return *r.value;
        }
        if (isDateColumn(column)) return isoDateText(v.toDate());
        const QString value = v.toString();
        if (column.length > 0 && CharacterCount(value) > column.length)
            file.fail(QStringLiteral("%1 is longer than the %2 characters of %3")
                          .arg(describe(cell))
                          .arg(column.length)
                          .arg(column.name));
        return value;
    }

    QString table_;
    QList<ColumnInfo> columns_;
    std::vector<QVariantList> rows_;
};

// How one exchange's file is loaded.
struct MasterLoad {
    QString table;
    QStringList columns;  // of the insert, in order
    bool header;          // the first line is a header, never loaded
    // Reads the current line into `rows` when it is loaded; returns whether it is counted.
    std::function<bool(const EodLineFile&, MasterRows&)> readLine;
    QString noContract;  // why a file that loads no row is refused
    QString doneText;
    QString doneTitle;
    Icon doneIcon;
};

// The common frame of the three loads.
int runLoad(Database& db, Interaction& ui, const ContractImportJob& job, const MasterLoad& load) {
    if (job.file.isEmpty()) {
        ui.message(QStringLiteral("Specify the file to import."), QStringLiteral("Information"),
                   Icon::Information);
        return 0;
    }
    auto show = [&](int count) {
        if (job.showCount) job.showCount(count);
    };
    auto refuse = [&](const QString& why) {
        ui.message(why + QStringLiteral("\nSYSADM.%1 is unchanged.").arg(load.table),
                   QStringLiteral("Error"), Icon::Exclamation);
        return 0;
    };
    int count = 0;
    try {
        MasterRows rows(db, load.table, load.columns);
        EodLineFile file(job.file);
        if (load.header && !file.next())
            throw ImportError(
                QStringLiteral("File %1: the file is empty; a header line is expected.")
                    .arg(job.file));
        show(0);
        file.forEachLine([&] {
            if (load.readLine(file, rows)) ++count;
        });
        // A file without a contract would only empty the table.
        if (rows.size() == 0)
            throw ImportError(QStringLiteral("File %1 holds no contract to load: %2.")
                                  .arg(job.file, load.noContract));
        try {
            // The window's expiry purge goes with the load, or not at all.
            rows.replace(db, job.beforeWrite);
        } catch (const DbError& e) {
            return refuse(QStringLiteral("File %1: SYSADM.%2 could not be replaced: %3")
                              .arg(job.file, load.table, e.message()));
        }
    } catch (const ImportError& e) {
        return refuse(e.message());
    } catch (const DbError& e) {
        return refuse(QStringLiteral("File %1: %2").arg(job.file, e.message()));
    }
    show(count);
    ui.message(load.doneText, load.doneTitle, load.doneIcon);
    return count;
}

// The first three characters of the instrument type as its field reads it.
bool isFuture(const QString& instrument) {
    return instrument.startsWith(QLatin1String("FUT"));
}

// A contract's instrument type: its first three characters are "FUT" or "OPT".
bool isContractType(const QString& instrument) {
    return isFuture(instrument) || instrument.startsWith(QLatin1String("OPT"));
}

// A strike as the broadcast files write it, in units of 10^-7; a future has none.
QVariant strike(const Record& f, bool future) {
    if (future) return 0.0;
    return f.number("STRIKE") / 1e7;
}

QVariant optionType(const Record& f, bool future) {
    if (future) return QStringLiteral("FX");
    return f.text("CALLPUT").toUpper();
}

// The NSE expiry: whole seconds from 1 January 1980, to the nearest second; the day is kept.
QDate nseExpiry(const Record& f) {
    const double seconds = std::nearbyint(f.number("EXPDATE"));
    if (seconds < std::numeric_limits<qint32>::min() ||
        seconds > std::numeric_limits<qint32>::max())
        f.refuse("EXPDATE", QStringLiteral("lies outside the seconds a 32-bit count can hold"));
    const QString text = SecondsToDateText(static_cast<qint32>(seconds));
    return parseDateMask(text, QStringLiteral("DDMONYYYY"))->date();
}

// What a line of a broadcast file is: its instrument type, read before the rest of the line,
// which is read by the layout of that instrument (a future's without strike and option type),
// or, in the NSE file, not at all (another instrument's line). A contract line of the NSE file
// whose fields have moved by one holds its type beside that place: the fields either side are
// read as keys too.
const RecordLayout& instrumentHead(ContractImportKind kind) {
    const auto at = [](int position, const char* name) {
        return KeyOrBlank(position, QLatin1String(name));
    };
    static const RecordLayout nse =
        RecordLayout::WithTail(QStringLiteral("NSE_SECUCDS_IMPORT"), kNseSeparator,
                               {at(1, "ASSTOKEN"), at(2, "INSTRUMENT"), at(3, "SYMBC")});
    static const RecordLayout bse = RecordLayout::WithTail(QStringLiteral("BSE_SECUBSX_Import"),
                                                           kCsvSeparator, {at(2, "INSTRUMENT")});
    return kind == ContractImportKind::BseBroadcast ? bse : nse;
}

}  // namespace

int NSE_SECUCDS_IMPORT(Database& db, Interaction& ui, const ContractImportJob& job) {
    MasterLoad load;
    load.table = QStringLiteral("SECUCDS");
    load.columns = QStringList{"TOKEN",  "ASSTOKEN", "INSTRUMENT", "SYMBC", "SERIES", "EXPDATE",
                               "STRIKE", "CALLPUT",  "TICKSIZE",   "NAME",  "LOT"};
    load.header = true;
    load.readLine = [](const EodLineFile& file, MasterRows& rows) {
        file.fieldsAtLeast(3, kNseSeparator);
        const Record head = ReadLineHead(instrumentHead(ContractImportKind::NseBroadcast), file);
        const QString instrument = head.text(QStringLiteral("INSTRUMENT"));
        const bool future = isFuture(instrument);
        // Other lines are read and counted, but not loaded, whatever their third field holds.
        // A contract line whose fields have moved by one (a token written "1|054.25", a field
        // lost before the type) has its instrument type beside that place: it is refused, never
        // passed over.
        if (!isContractType(instrument)) {
            for (const char* moved : {"SYMBC", "ASSTOKEN"}) {
                const LayoutField& beside = head.layout().field(QLatin1String(moved));
                if (isContractType(head.text(beside.name)))
                    head.refuse(QStringLiteral("INSTRUMENT"),
                                QStringLiteral("is no contract's instrument type, where "
                                               "field %1 holds one (%2): the line's fields "
                                               "have moved")
                                    .arg(QString::number(beside.position + 1),
                                         QuotedField(head.text(beside.name))));
            }
            return true;
        }
        file.fieldsAtLeast(54, kNseSeparator);
        const Record f =
            ReadEodRecord(SecurityMasterLayout(ContractImportKind::NseBroadcast, future), file);
        auto number = [&](const char* name, int position) {
            return Cell{f.value(QLatin1String(name)), position};
        };
        auto capitals = [&](const char* name, int position) {
            return Cell{f.text(QLatin1String(name)).toUpper(), position};
        };
        rows.add(file, {number("TOKEN", 1), number("ASSTOKEN", 2), capitals("INSTRUMENT", 3),
                        capitals("SYMBC", 4), capitals("SERIES", 5),
                        Cell{nseExpiry(f), 7},
                        Cell{strike(f, future), 8}, Cell{optionType(f, future), 9},
                        number("TICKSIZE", 33),
                        capitals("NAME", 54), number("LOT", 51)});
        return true;
    };
    load.noContract =
        QStringLiteral("no line after the header has an instrument type beginning with OPT or FUT");
    load.doneText = QStringLiteral("File Successfully Updated");
    load.doneTitle = QStringLiteral("Message");
    load.doneIcon = Icon::Information;
    return runLoad(db, ui, job, load);
}

int MCX_SECUMCURR_IMPORT(Database& db, Interaction& ui, const ContractImportJob& job) {
    // Column and file position; the columns are filled in this order.
    static const std::vector<std::pair<QString, int>> kFields = {
        {"INSTRUMENT", 1},  {"INSTID", 2},    {"TOKEN", 3},      {"ASSTOKEN", 4},
        {"SYMBH", 5},       {"ASSSYMBMH", 6}, {"COMGROUP", 7},   {"CALLPUT", 8},
        {"STRIKE", 9},      {"EXPDATE", 10},  {"BASEPRICE", 11}, {"DESCRIPTION", 12},
        {"UNIT", 13},       {"METRIC", 14},   {"LOT", 19},       {"TICK", 20},
        {"NEARMON", 21},    {"FARMON", 22},   {"STARTDATE", 23}, {"ENDDATE", 24},
        {"EXPROCDATE", 29}, {"DELETED", 45},  {"REMARKS", 46},   {"CURCODE", 55},
        {"FILLER3", 56},    {"CONTMONTH", 59}};
    // Text columns that keep a date, as DD-MON-YYYY text.
    static const QStringList kDateTexts = {"STARTDATE", "ENDDATE", "EXPROCDATE"};

    MasterLoad load;
    load.table = QStringLiteral("SECUMCURR");
    for (const auto& field : kFields) load.columns << field.first;
    load.header = false;
    load.readLine = [](const EodLineFile& file, MasterRows& rows) {
        const Record f =
            ReadEodRecord(SecurityMasterLayout(ContractImportKind::McxBroadcast), file);
        QList<Cell> cells;
        for (const auto& [column, position] : kFields) {
            const QVariant value = f.value(column);
            if (kDateTexts.contains(column)) {
                cells << Cell{
                    value.isNull()
                        ? QString()
                        : formatDateMask(QDateTime(value.toDate(), QTime(0, 0)), kFileDate),
                    position};
            } else {
                cells << Cell{value, position};
            }
        }
        rows.add(file, cells);
        return true;
    };
    load.noContract = QStringLiteral("the file is empty");
    load.doneText = QStringLiteral("File Successfully Imported");
    load.doneIcon = Icon::None;
    return runLoad(db, ui, job, load);
}

int BSE_SECUBSX_Import(Database& db, Interaction& ui, const ContractImportJob& job) {
    MasterLoad load;
    load.table = QStringLiteral("SECUBSX");
    load.columns = QStringList{"TOKEN",   "INSTRUMENT", "ASSETCODE", "EXPDATE", "STRIKE",
                               "CALLPUT", "LOTSIZE",    "LOTMULTI",  "SCRIP"};
    load.header = true;
    load.readLine = [](const EodLineFile& file, MasterRows& rows) {
        const bool future =
            isFuture(ReadLineHead(instrumentHead(ContractImportKind::BseBroadcast), file)
                         .text(QStringLiteral("INSTRUMENT")));
        const Record f =
            ReadEodRecord(SecurityMasterLayout(ContractImportKind::BseBroadcast, future), file);
        rows.add(file, {Cell{f.value("TOKEN"), 1}, Cell{f.text("INSTRUMENT"), 3},
                        Cell{f.text("ASSETCODE"), 4}, Cell{f.value("EXPDATE"), 7},
                        Cell{strike(f, future), 8}, Cell{optionType(f, future), 9}, Cell{1.0, 0},
                        Cell{f.value("LOTMULTI"), 52}, Cell{f.text("SCRIP"), 54}});
        return true;
    };
    load.noContract = QStringLiteral("there is no line after the header");
    load.doneText = QStringLiteral("File Successfully Imported");
    load.doneIcon = Icon::None;
    return runLoad(db, ui, job, load);
}

const RecordLayout& SecurityMasterLayout(ContractImportKind kind, bool future) {
    const QStringList date = {kFileDate};
    // Each field fills its token table's column of its name. A whole-number column (a token, a
    // lot, a tick) takes a whole number only.
    const auto whole = [](const char* table, int position, const char* name, LayoutSign sign,
                          LayoutBlank blank) {
        return WholeField(position, QLatin1String(name),
                          {QLatin1String(table), QLatin1String(name)}, sign, blank);
    };
    const auto number = [](const char* table, int position, const char* name, LayoutSign sign,
                           LayoutBlank blank) {
        return NumberField(position, QLatin1String(name),
                           {QLatin1String(table), QLatin1String(name)}, sign, blank);
    };
    const auto key = [](const char* table, int position, const char* name) {
        return KeyField(position, QLatin1String(name), {QLatin1String(table), QLatin1String(name)});
    };
    const auto text = [](const char* table, int position, const char* name) {
        return TextField(position, QLatin1String(name),
                         {QLatin1String(table), QLatin1String(name)});
    };
    // A broadcast file's strike counts 10^-7 and its NSE expiry seconds: converted before they
    // are stored, they are bounded as the figures they are, the stored value by its column.
    const auto converted = [](int position, const char* name, LayoutSign sign, LayoutBlank blank) {
        return NumberField(position, QLatin1String(name), 0, 0, sign, blank);
    };
    constexpr LayoutSign kAny = LayoutSign::Any;
    constexpr LayoutSign kNotNegative = LayoutSign::NotNegative;
    // NSE ("|"): a header, then lines of at least 54 fields, those past them not read; an empty
    // number is 0. The token is the key every rate is written by.
    static const RecordLayout nse = RecordLayout::WithTail(
        QStringLiteral("NSE_SECUCDS_IMPORT"), kNseSeparator,
        {whole("SECUCDS", 0, "TOKEN", kNotNegative, LayoutBlank::Refused),
         whole("SECUCDS", 1, "ASSTOKEN", kNotNegative, LayoutBlank::Zero),
         key("SECUCDS", 2, "INSTRUMENT"), key("SECUCDS", 3, "SYMBC"), text("SECUCDS", 4, "SERIES"),
         converted(6, "EXPDATE", kAny, LayoutBlank::Zero),
         converted(7, "STRIKE", kNotNegative, LayoutBlank::Zero), text("SECUCDS", 8, "CALLPUT"),
         whole("SECUCDS", 32, "TICKSIZE", kNotNegative, LayoutBlank::Zero),
         whole("SECUCDS", 50, "LOT", kNotNegative, LayoutBlank::Zero),
         text("SECUCDS", 53, "NAME")});
    // MCX-SX (","): every line, at least 59 fields; an empty value is NULL, a text is stored
    // without the blanks around it.
    const auto mcxText = [](int position, const char* name) {
        return Into(KeyOrBlank(position, QLatin1String(name)),
                    {QStringLiteral("SECUMCURR"), QLatin1String(name)});
    };
    static const RecordLayout mcx = RecordLayout::WithTail(
        QStringLiteral("MCX_SECUMCURR_IMPORT"), kCsvSeparator,
        {key("SECUMCURR", 0, "INSTRUMENT"), mcxText(1, "INSTID"),
         whole("SECUMCURR", 2, "TOKEN", kNotNegative, LayoutBlank::Refused),
         whole("SECUMCURR", 3, "ASSTOKEN", kNotNegative, LayoutBlank::Null),
         key("SECUMCURR", 4, "SYMBH"), mcxText(5, "ASSSYMBMH"), mcxText(6, "COMGROUP"),
         mcxText(7, "CALLPUT"), number("SECUMCURR", 8, "STRIKE", kNotNegative, LayoutBlank::Null),
         DateField(9, "EXPDATE", date, LayoutBlank::Null),
         number("SECUMCURR", 10, "BASEPRICE", kNotNegative, LayoutBlank::Null),
         mcxText(11, "DESCRIPTION"),
         whole("SECUMCURR", 12, "UNIT", kNotNegative, LayoutBlank::Null), mcxText(13, "METRIC"),
         whole("SECUMCURR", 18, "LOT", kNotNegative, LayoutBlank::Null),
         number("SECUMCURR", 19, "TICK", kNotNegative, LayoutBlank::Null),
         whole("SECUMCURR", 20, "NEARMON", kAny, LayoutBlank::Null),
         whole("SECUMCURR", 21, "FARMON", kAny, LayoutBlank::Null),
         // Stored as DD-MON-YYYY text, whatever way the file writes the date.
         DateField(22, "STARTDATE", date, LayoutBlank::Null),
         DateField(23, "ENDDATE", date, LayoutBlank::Null),
         DateField(28, "EXPROCDATE", date, LayoutBlank::Null), mcxText(44, "DELETED"),
         mcxText(45, "REMARKS"), mcxText(54, "CURCODE"), mcxText(55, "FILLER3"),
         mcxText(58, "CONTMONTH")});
    // BSE (","): a header, then lines of at least 54 fields, those past them not read.
    static const RecordLayout bse = RecordLayout::WithTail(
        QStringLiteral("BSE_SECUBSX_Import"), kCsvSeparator,
        {whole("SECUBSX", 0, "TOKEN", kNotNegative, LayoutBlank::Refused),
         key("SECUBSX", 2, "INSTRUMENT"), key("SECUBSX", 3, "ASSETCODE"),
         DateField(6, "EXPDATE", date, LayoutBlank::Null),
         converted(7, "STRIKE", kNotNegative, LayoutBlank::Zero), text("SECUBSX", 8, "CALLPUT"),
         whole("SECUBSX", 51, "LOTMULTI", kNotNegative, LayoutBlank::Refused),
         text("SECUBSX", 53, "SCRIP")});
    // A future's strike and option type are not read: it has none.
    const auto withoutStrike = [](const RecordLayout& layout) {
        QList<LayoutField> fields;
        for (const LayoutField& f : layout.fields())
            if (f.name != QLatin1String("STRIKE") && f.name != QLatin1String("CALLPUT"))
                fields << f;
        return RecordLayout::WithTail(layout.name(), layout.separator(), fields);
    };
    static const RecordLayout nseFuture = withoutStrike(nse);
    static const RecordLayout bseFuture = withoutStrike(bse);
    switch (kind) {
        case ContractImportKind::McxBroadcast:
            return mcx;
        case ContractImportKind::BseBroadcast:
            return future ? bseFuture : bse;
        default:
            return future ? nseFuture : nse;
    }
}

}  // namespace tv
