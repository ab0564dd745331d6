#include "file_transfer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include "database.h"
#include "db_helpers.h"
#include "field_reader.h"
#include "input_file.h"
#include "interaction.h"
#include "oracle_values.h"
#include "owner_only.h"
#include "settings.h"
#include "stored_values.h"
#include "text_lines.h"

namespace tv {

namespace {

const QString kValidate = QStringLiteral("Validate");
const QString kMessage = QStringLiteral("Message");

void missing(Interaction& ui, const QString& what) {
    ui.message(what, kValidate, Icon::Information);
}

// A file of lines, written as Latin-1. Nothing reaches the named file until close(): a failed
// export leaves the earlier file as it was, and a link standing at the name is replaced, never
// written through.
class LineWriter {
  public:
    explicit LineWriter(const QString& path) : path_(path), file_(path) {
        if (!file_.open()) fail();
    }
    void write(const QStringList& fields) {
        QStringList shown;
        shown.reserve(fields.size());
        for (const QString& f : fields) shown << CsvField(f);
        if (!file_.write((shown.join(QLatin1Char(',')) + QStringLiteral("\r\n")).toLatin1()))
            fail();
    }
    void close() {
        if (!file_.commit()) fail();
    }

  private:
    [[noreturn]] void fail() {
        throw DbError(
            QStringLiteral("The file %1 cannot be written: %2").arg(path_, file_.errorString()));
    }
    QString path_;
    ReplacingFile file_;
};

struct FileLine {
    int number;
    QStringList fields;
};

// The import ends at once, rolled back, without a word: the program is ending.
struct TransferStopped {};

// Work between two looks at the program's exit: the window keeps answering, and an exit is
// taken well within a second however slowly the lines go.
constexpr qint64 kBatchMs = 100;

// Offers the yield after each batch of lines; throws TransferStopped when it says to stop.
class Batches {
  public:
    explicit Batches(const TransferYield& yield) : yield_(yield) { since_.start(); }
    void step() {
        if (!yield_ || since_.elapsed() < kBatchMs) return;
        if (!yield_()) throw TransferStopped{};
        since_.start();
    }

  private:
    const TransferYield& yield_;
    QElapsedTimer since_;
};

// The non-empty lines of an import file, one at a time (core's TextLineReader), split. Throws
// DbError naming the file when it is no regular file or cannot be read, and naming the file and
// the line for a line with fewer than `needed` fields or an unclosed quote; TextLineError for a
// line too long to take or not text.
class FileLines {
  public:
    FileLines(const QString& path, int needed) : path_(path), needed_(needed), file_(path) {
        if (IsMissingFileProblem(path)) {
            // A directory, FIFO or device is no file either; the message says what it is.
            if (QFileInfo::exists(path))
                throw DbError(QStringLiteral("The file %1 is not found: it %2.")
                                  .arg(path, InputFileProblem(path)));
            throw DbError(QStringLiteral("The file %1 is not found.").arg(path));
        }
        if (const QString problem = OpenInputFile(file_); !problem.isEmpty())
            throw DbError(QStringLiteral("The file %1 %2.").arg(path, problem));
        in_.emplace(file_);
    }
    bool next() {
        while (in_->next()) {
            const QString& text = in_->line();
            if (text.isEmpty()) continue;
            const int number = static_cast<int>(in_->lineNumber());
            std::optional<QStringList> fields = SplitCsvLine(text);
            auto fail = [&](const QString& what) {
                throw DbError(
                    QStringLiteral("File %1, line %2: %3").arg(path_).arg(number).arg(what));
            };
            if (!fields) fail(QStringLiteral("a quoted field is not closed"));
            if (fields->size() < needed_)
                fail(QStringLiteral("the line has %1 fields, %2 are needed")
                         .arg(fields->size())
                         .arg(needed_));
            line_ = {number, std::move(*fields)};
            return true;
        }
        return false;
    }
    const FileLine& line() const { return line_; }

  private:
    QString path_;
    int needed_;
    InputFile file_;
    std::optional<TextLineReader> in_;
    FileLine line_{0, {}};
};

// A line of our own export files read by its layout; the fields as the export quotes them.
Record fileRecord(const RecordLayout& layout, const QString& path, const FileLine& line) {
    return Record(layout, FieldLine(path, line.number, line.fields));
}

// A file that holds no line to import changes nothing: a success would say that it did.
[[noreturn]] void noLines(const QString& path, const QString& what) {
    throw DbError(QStringLiteral("File %1 holds no %2; nothing was changed.").arg(path, what));
}

QString cellText(const QVariant& v) {
    if (v.isNull()) return {};
    switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Int:
        case QMetaType::LongLong:
            return numberText(v.toDouble());
        default:
            return v.toString();
    }
}

QString monDateText(const QVariant& v) {
    if (v.isNull()) return {};
    const std::optional<QDateTime> d = parseIsoDateTime(v.toString());
    return d ? formatDateMask(*d, QStringLiteral("dd-MON-yyyy")) : v.toString();
}

// Runs an export under the error trap; -1 when it failed.
template <class Work>
int trappedExport(Interaction& ui, Work&& work) {
    try {
        const int count = work();
        ui.message(QStringLiteral("Position Exported Successfully"), kMessage, Icon::Information);
        return count;
    } catch (const std::exception& e) {
        ShowError(ui, e);
        return -1;
    }
}

Database& connected(Database* source) {
    if (!source) throw DbError(QStringLiteral("Not connected: connect to a database first."));
    return *source;
}

}  // namespace

QString CsvField(const QString& value) {
    if (!value.contains(QLatin1Char(',')) && !value.contains(QLatin1Char('"'))) return value;
    QString quoted = value;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

std::optional<QStringList> SplitCsvLine(const QString& line) {
    QStringList fields;
    QString field;
    bool quoted = false;     // inside a quoted field
    bool wasQuoted = false;  // the current field began with a quote
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c != QLatin1Char('"')) {
                field += c;
            } else if (i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
                field += c;
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == QLatin1Char(',')) {
            fields << field;
            field.clear();
            wasQuoted = false;
        } else if (c == QLatin1Char('"') && field.isEmpty() && !wasQuoted) {
            quoted = wasQuoted = true;
        } else {
            field += c;
        }
    }
    if (quoted) return std::nullopt;
    fields << field;
    return fields;
}

QString ExportFileName(const QString& typed) {
    return typed.endsWith(QLatin1String(".txt")) ? typed : typed + QStringLiteral(".txt");
}

std::unique_ptr<Database> OpenExportSource(const InstallationSettings& settings,
                                           const QString& name) {
    QString folder = settings.dataSourceFolder(name);
    if (folder.isEmpty()) folder = settings.dataSourceFolder(name.toUpper());
    if (folder.isEmpty())
        throw DbError(
            QStringLiteral("The database %1 is not a data source of this installation.").arg(name));
    auto db = std::make_unique<Database>(folder);
    // Opened for reading only: an export never writes to the database it reads.
    QSqlQuery q(db->connection());
    if (!q.exec(QStringLiteral("PRAGMA query_only = ON")))
        throw DbError(q.lastError().databaseText());
    return db;
}

int BfExport(Database* source, Interaction& ui, const QString& dateText, const QString& fileText,
             const TransferProgress& progress) {
    if (dateText.isEmpty()) {
        missing(ui, QStringLiteral("Date is Missing!"));
        return -1;
    }
    if (fileText.isEmpty()) {
        missing(ui, QStringLiteral("Export File is Missing!"));
        return -1;
    }
    return trappedExport(ui, [&] {
        Database& db = connected(source);
        const QDate date = ToOraDate(dateText);
        Rows q = db.query(
            QStringLiteral("select trade_date,symbol,expirydate,securityname,buysellind,trn_qty,"
                           "tradeprice,netprice,clientcode From sysadm.Fotrnmast where "
                           "trade_date=? and tradestatus='BF'"),
            {date});
        LineWriter out(ExportFileName(fileText));
        int count = 0;
        while (q.next()) {
            out.write({monDateText(q.value(0)), cellText(q.value(1)), monDateText(q.value(2)),
                       cellText(q.value(3)), cellText(q.value(4)), cellText(q.value(5)),
                       cellText(q.value(6)), cellText(q.value(7)), cellText(q.value(8))});
            ++count;
            if (progress) progress(count);
        }
        out.close();
        return count;
    });
}

int ClntExport(Database* source, Interaction& ui, const QString& fileText,
               const TransferProgress& progress) {
    if (fileText.isEmpty()) {
        missing(ui, QStringLiteral("Export File is Missing!"));
        return -1;
    }
    return trappedExport(ui, [&] {
        Database& db = connected(source);
        Rows q = db.query(
            QStringLiteral("select par_code,par_name,par_add1,par_add2,par_add3,par_add4,phnos,"
                           "groupclient,branchind,grouplevel1,groupcode From sysadm.partymst"));
        LineWriter out(ExportFileName(fileText));
        int count = 0;
        while (q.next()) {
            QStringList fields;
            for (int i = 0; i < 11; ++i) {
                QString value = cellText(q.value(i));
                value.remove(QLatin1Char('\''));
                value.remove(QLatin1Char(','));
                fields << value;
            }
            out.write(fields);
            ++count;
            if (progress) progress(count);
        }
        out.close();
        return count;
    });
}

int BfImport(Database& db, Interaction& ui, const QString& dateText, const QString& fileText,
             const TransferProgress& progress, const TransferYield& yield) {
    if (dateText.isEmpty()) {
        missing(ui, QStringLiteral("Date is Missing!"));
        return -1;
    }
    if (fileText.isEmpty()) {
        missing(ui, QStringLiteral("File Name is Missing!"));
        return -1;
    }
    if (!parseDdMmYyyy(dateText)) {
        ui.message(QStringLiteral("Invalid Date"), kValidate, Icon::Information);
        return -1;
    }
    try {
        // The whole file is read and checked before anything is asked or changed.
        struct Position {
            QString symbol, securityName, buySell, clientCode;
            QVariant expiry, qty, price, netPrice;
        };
        QList<Position> positions;
        Batches batches(yield);
        FileLines lines(fileText, 0);
        while (lines.next()) {
            batches.step();
            const Record line = fileRecord(BfFileLayout(), fileText, lines.line());
            const std::optional<QDate> expiry = line.dateOrBlank("EXPIRYDATE");
            // A quantity is a whole number of units, never rounded to one.
            const std::optional<qint64> qty = line.wholeOrBlank("TRN_QTY");
            positions.push_back({line.text("SYMBOL"), line.text("SECURITYNAME"),
                                 line.text("BUYSELLIND"), line.text("CLIENTCODE"),
                                 expiry ? QVariant(*expiry) : QVariant(),
                                 qty ? QVariant(*qty) : QVariant(), line.value("TRADEPRICE"),
                                 line.value("NETPRICE")});
        }
        if (positions.isEmpty()) noLines(fileText, QStringLiteral("position"));

        const QString ofDate =
            QStringLiteral(" trade_date=to_date(?,'dd-mm-yyyy') and tradestatus='BF'");
        if (db.hasRow(QStringLiteral("select * from sysadm.Fotrnmast where") + ofDate,
                      {dateText}) &&
            ui.message(QStringLiteral(
                           "BF Position already exist for this date!,Do You want to Overwrite?"),
                       QString(), Icon::None, Buttons::YesNo) != Answer::Yes)
            return -1;

        Transaction tx(db);
        db.exec(QStringLiteral("delete from sysadm.Fotrnmast where") + ofDate, {dateText});
        int count = 0;
        for (const Position& p : positions) {
            db.exec(QStringLiteral(
                        "insert into sysadm.Fotrnmast(trade_date,tradestatus,instrument_type,"
                        "symbol,expirydate,strikeprice,optiontype,securityname,booktype,"
                        "booktypename,mkt_type,buysellind,trn_qty,tradeprice,netprice,clientcode,"
                        "openclosflag,trn_slno,postingflag) values(to_date(?,'dd-mm-yyyy'),'BF',"
                        "'FUTCOM',?,?,0,'FF',?,'01','RL','01',?,?,?,?,?,'OPEN',"
                        "sysadm.sysdbsequence.nextval,null)"),
                    {dateText, p.symbol, p.expiry, p.securityName, p.buySell, p.qty, p.price,
                     p.netPrice, p.clientCode});
            ++count;
            if (progress) progress(count);
            batches.step();
        }
        db.exec(QStringLiteral(
            "update sysadm.fotrnmast set orgclientid=clientcode where tradestatus='BF'"));
        tx.commit();
        ui.message(QStringLiteral("Position File Imported Successfully"), kMessage,
                   Icon::Information);
        return count;
    } catch (const TransferStopped&) {
        return -1;
    } catch (const std::exception& e) {
        ShowError(ui, e);
        return -1;
    }
}

bool BfDelete(Database& db, Interaction& ui, const QString& dateText, bool deleteOnly) {
    if (dateText.isEmpty() || !deleteOnly) return false;
    if (!parseDdMmYyyy(dateText)) {
        ui.message(QStringLiteral("Invalid Date"), kValidate, Icon::Information);
        return false;
    }
    db.exec(QStringLiteral("delete from sysadm.fotrnmast where  trade_date=to_date(?,"
                           "'dd-mm-yyyy') and tradestatus='BF'"),
            {dateText});
    ui.message(QStringLiteral("BF Transaction Deleted"), QString(), Icon::Information);
    return true;
}

int ClntImport(Database& db, Interaction& ui, const QString& fileText,
               const TransferProgress& progress, const TransferYield& yield) {
    if (fileText.isEmpty()) {
        missing(ui, QStringLiteral("File Name is Missing!"));
        return -1;
    }
    try {
        // Each line is checked as it is read and stored at once: a bad line throws, and the
        // transaction takes back what the lines before it stored.
        FileLines lines(fileText, 0);
        Batches batches(yield);
        Transaction tx(db);
        int count = 0;
        int skipped = 0;
        while (lines.next()) {
            batches.step();
            const FileLine& line = lines.line();
            const Record fields = fileRecord(ClientFileLayout(), fileText, line);
            // Looked up and stored in the one form the code is read in.
            const QString code = fields.text("PAR_CODE");
            if (db.hasRow(QStringLiteral("select par_code from sysadm.partymst where par_code=?"),
                          {code})) {
                ++skipped;
                continue;
            }
            QVariantList values;
            for (const LayoutField& f : ClientFileLayout().fields()) values << fields.value(f.name);
            db.exec(QStringLiteral("insert into sysadm.partymst(par_code,par_name,par_add1,"
                                   "par_add2,par_add3,par_add4,phnos,groupclient,branchind,"
                                   "grouplevel1,groupcode) values(?,?,?,?,?,?,?,?,?,?,?)"),
                    values);
            ++count;
            if (progress) progress(count);
        }
        if (count == 0 && skipped == 0) noLines(fileText, QStringLiteral("client"));
        tx.commit();
        ui.message(QStringLiteral("Position File Imported Successfully"), kMessage,
                   Icon::Information);
        if (skipped > 0)
            ui.message(QStringLiteral("%1 client(s) already in the client master were skipped.")
                           .arg(skipped),
                       kMessage, Icon::Information);
        return count;
    } catch (const TransferStopped&) {
        return -1;
    } catch (const std::exception& e) {
        ShowError(ui, e);
        return -1;
    }
}

const RecordLayout& BfFileLayout() {
    // Nine fields, as the export writes them (a comma inside a value is quoted); the first is not
    // read. Each field takes the bounds of the trade table's column it fills; the quantity keeps
    // the sign the position table gives it.
    const auto trade = [](const char* column) {
        return LayoutColumn{QStringLiteral("FOTRNMAST"), QLatin1String(column)};
    };
    static const RecordLayout layout = RecordLayout::Fixed(
        QStringLiteral("BfImport"), ',', 9,
        {KeyField(1, "SYMBOL", trade("SYMBOL")),
         DateField(2, "EXPIRYDATE", {QStringLiteral("DD-MON-YYYY")}, LayoutBlank::Null),
         KeyField(3, "SECURITYNAME", trade("SECURITYNAME")),
         KeyField(4, "BUYSELLIND", trade("BUYSELLIND")),
         WholeField(5, "TRN_QTY", trade("TRN_QTY"), LayoutSign::Any, LayoutBlank::Null),
         NumberField(6, "TRADEPRICE", trade("TRADEPRICE"), LayoutSign::NotNegative,
                     LayoutBlank::Null),
         NumberField(7, "NETPRICE", trade("NETPRICE"), LayoutSign::Any, LayoutBlank::Null),
         KeyField(8, "CLIENTCODE", trade("CLIENTCODE"))});
    return layout;
}

const RecordLayout& ClientFileLayout() {
    // Eleven fields, as the export writes them, each into the client master's column of that
    // name, in this order.
    const auto party = [](const char* column) {
        return LayoutColumn{QStringLiteral("PARTYMST"), QLatin1String(column)};
    };
    static const RecordLayout layout = RecordLayout::Fixed(
        QStringLiteral("ClntImport"), ',', 11,
        {KeyField(0, "PAR_CODE", party("PAR_CODE")), TextField(1, "PAR_NAME", party("PAR_NAME")),
         TextField(2, "PAR_ADD1", party("PAR_ADD1")), TextField(3, "PAR_ADD2", party("PAR_ADD2")),
         TextField(4, "PAR_ADD3", party("PAR_ADD3")), TextField(5, "PAR_ADD4", party("PAR_ADD4")),
         TextField(6, "PHNOS", party("PHNOS")), TextField(7, "GROUPCLIENT", party("GROUPCLIENT")),
         TextField(8, "BRANCHIND", party("BRANCHIND")),
         TextField(9, "GROUPLEVEL1", party("GROUPLEVEL1")),
         TextField(10, "GROUPCODE", party("GROUPCODE"))});
    return layout;
}

}  // namespace tv
