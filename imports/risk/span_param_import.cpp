#include "span_param_import.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>

#include "database.h"
#include "db_helpers.h"
#include "field_reader.h"
#include "input_file.h"
#include "interaction.h"
#include "margin_file_support.h"
#include "oracle_values.h"
#include "record_layout.h"
#include "session.h"
#include "xml_input.h"

namespace tv {

const SpanVariant& SpanVariantOf(SpanExchange exchange) {
    static const QString oop = QStringLiteral("oopPf");
    static const SpanVariant nse{"NSE", {oop}, "phyPf", "phy", false};
    static const SpanVariant mcx{"MCX", {oop}, "phyPf", "phy", true};
    static const SpanVariant use{"USE", {oop}, "phyPf", "phy", false};
    static const SpanVariant bse{"BSE", {oop, "ooePf"}, "equityPf", "equity", false};
    switch (exchange) {
        case SpanExchange::NSE:
            return nse;
        case SpanExchange::MCX:
            return mcx;
        case SpanExchange::USE:
            return use;
        case SpanExchange::BSE:
            return bse;
    }
    return nse;
}

bool SpanVariantOwns(const SpanVariant& variant, const QString& code) {
    return code.startsWith(variant.prefix) ||
           (variant.bringsCodesUnderMcx && code == QLatin1String("MSEI"));
}

// The parameter row as the file's elements give it: each element's text is a field of its kind.
// exch and pfCode (or a ccDef's cc) are the row's keys; a price and a strike are never negative;
// the delta, the risk-array values and a spread keep their sign.
const RecordLayout& SpanParamLayout() {
    static const RecordLayout layout = [] {
        const QString rows = QStringLiteral("CUREPCAT$_PARAM_FILE");
        QList<LayoutField> fields = {
            KeyField(0, QStringLiteral("EXCHANGE"), {rows, "EXCHANGE"}),
            KeyField(1, QStringLiteral("SYMBOL"), {rows, "SYMBOL"}),
            NumberField(2, QStringLiteral("PRICE"), {rows, "PRICE"}, LayoutSign::NotNegative),
            // Exchange files write the expiry without separators (20261229), others with them.
            Into(DateField(3, QStringLiteral("setlDate"),
                           {QStringLiteral("YYYY-MM-DD"), QStringLiteral("YYYYMMDD"),
                            QStringLiteral("YYYY/MM/DD")}),
                 {rows, "EXPDATE"}),
            TextField(4, QStringLiteral("CALLPUTFLAG"), {rows, "CALLPUTFLAG"}),
            NumberField(5, QStringLiteral("STRIKEPRICE"), {rows, "STRIKEPRICE"},
                        LayoutSign::NotNegative),
            NumberField(6, QStringLiteral("DELTA"), {rows, "DELTA"})};
        for (int n = 0; n < 16; ++n) {
            const QString para = QStringLiteral("PARA%1").arg(n + 1, 2, 10, QLatin1Char('0'));
            fields << NumberField(7 + n, para, {rows, para});
        }
        fields << NumberField(23, QStringLiteral("SPREADVAL"), {rows, "SPREADVAL"});
        // Elements the import does not take are passed over. The separator only names how the
        // fields of a row are written out for tests; the file's fields are its elements.
        return RecordLayout::WithTail(QStringLiteral("SPAN parameter row"), QLatin1Char('|'),
                                      fields);
    }();
    return layout;
}

namespace {

// One element's text read as its field of the row's layout, alone: the field at position 0, so
// that the element's text is the record's one cell.
const RecordLayout& elementLayout(const QString& field) {
    static const QHash<QString, RecordLayout> byField = [] {
        QHash<QString, RecordLayout> h;
        for (LayoutField f : SpanParamLayout().fields()) {
            const QString name = f.name;
            f.position = 0;
            h.insert(name, RecordLayout::WithTail(SpanParamLayout().name(),
                                                  SpanParamLayout().separator(), {f}));
        }
        return h;
    }();
    return *byField.constFind(field);
}

struct Portfolio {
    QString exchange;
    QString symbol;
};

// A walk of the document in document order, element by element, building the rows.
class SpanWalker {
  public:
    SpanWalker(QIODevice* device, const QString& path, const SpanVariant& variant,
               const std::function<void()>& keepAlive)
        : xml_(device), path_(path), variant_(variant), keepAlive_(keepAlive) {}

    std::deque<SpanParamRow> walk() {
        if (!nextChild()) fail(QStringLiteral("the file holds no XML document"));
        bool clearingOrg = false;
        while (nextChild()) {
            if (name() != QLatin1String("pointInTime")) {
                skip();
                continue;
            }
            while (nextChild()) {
                if (name() == QLatin1String("clearingOrg")) {
                    clearingOrg = true;
                    readClearingOrg();
                } else {
                    skip();
                }
            }
        }
        // The rest of the file must be well-formed too.
        while (!xml_.atEnd()) xml_.readNext();
        checkXml();
        if (!clearingOrg) fail(QStringLiteral("no pointInTime/clearingOrg element"));
        checkExchanges();
        return std::move(rows_);
    }

  private:
    [[noreturn]] void fail(const QString& what) const {
        throw SpanFileError(QStringLiteral("%1, line %2: %3")
                                .arg(QDir::toNativeSeparators(path_))
                                .arg(xml_.lineNumber())
                                .arg(what));
    }
    void checkXml() const {
        if (xml_.hasError() && xml_.error() != QXmlStreamReader::PrematureEndOfDocumentError)
            fail(xml_.errorString());
        if (xml_.hasError()) fail(QStringLiteral("the document ends before it is complete"));
    }

    // The next child element of the current one; false at the current one's end.
    bool nextChild() {
        const bool found = xml_.readNextStartElement();
        checkXml();
        if (found && keepAlive_ && (++elements_ & 0xFFF) == 0) keepAlive_();
        return found;
    }
    QStringView name() const { return xml_.name(); }
    void skip() { readToEnd(nullptr); }
    QString text() {
        QString t;
        readToEnd(&t);
        // Only XML's own white space around an element's text is the document's layout; any other
        // character is the field's, for its reader to trim or refuse (a NEL is no blank).
        const auto xmlSpace = [](QChar c) {
            return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
        };
        qsizetype b = 0, e = t.size();
        while (b < e && xmlSpace(t[b])) ++b;
        while (e > b && xmlSpace(t[e - 1])) --e;
        return t.mid(b, e - b);
    }
    // Reads to the end of the current element, level by level rather than by recursion, so that
    // a hostile depth cannot exhaust the stack; `text` gathers the text of all its descendants.
    void readToEnd(QString* text) {
        const QString element = name().toString();
        int depth = 0;
        while (true) {
            switch (xml_.readNext()) {
                case QXmlStreamReader::StartElement:
                    if (++depth > kMaxNesting)
                        fail(QStringLiteral("%1 holds elements nested more than %2 levels deep")
                                 .arg(element)
                                 .arg(kMaxNesting));
                    break;
                case QXmlStreamReader::EndElement:
                    if (depth-- == 0) return;
                    break;
                case QXmlStreamReader::Characters:
                    if (text) *text += xml_.text();
                    break;
                case QXmlStreamReader::EndDocument:
                case QXmlStreamReader::Invalid:
                    checkXml();
                    fail(QStringLiteral("the document ends before it is complete"));
                default:
                    break;
            }
        }
    }
    // Far beyond any exchange's layout, far below what would strain the reader.
    static constexpr int kMaxNesting = 256;
    // `text`, the current element's, read as `field` of the row's layout: the file and the XML
    // line are the record's.
    Record fieldOf(const QString& field, const QString& text) const {
        return Record(elementLayout(field),
                      FieldLine(QDir::toNativeSeparators(path_), xml_.lineNumber(),
                                QVariantList{text}, QStringLiteral("line")));
    }
    Record field(const QString& field) { return fieldOf(field, text()); }
    double number(const QString& name) { return field(name).number(name); }
    QString key(const QString& name) { return field(name).text(name); }
    double readDelta() { return number(QStringLiteral("DELTA")); }
    // Read by the layout's masks: written with "-" or "/" or without separators (20261229).
    QString date() {
        const QString t = text();
        // A file repeats a few expiries many thousand times. (An empty text is never one.)
        if (!lastDate_.isEmpty() && t == lastDateText_) return lastDate_;
        const QString name = QStringLiteral("setlDate");
        lastDate_ = isoDateText(fieldOf(name, t).date(name));
        lastDateText_ = t;
        return lastDate_;
    }

    // Children that must come in this order, each once; others are passed over.
    struct Order {
        QString container;
        QStringList names;
        int done = 0;
    };
    // The position of the current element in `order`, -1 when it is not one of them.
    int step(Order& order) {
        const int at = order.names.indexOf(name().toString());
        if (at < 0) return -1;
        if (at != order.done)
            fail(QStringLiteral("%1 in %2 is out of place (expected %3)")
                     .arg(order.names[at], order.container,
                          order.done < order.names.size() ? order.names[order.done]
                                                          : QStringLiteral("its end")));
        ++order.done;
        return at;
    }
    void finish(const Order& order) const {
        if (order.done < order.names.size())
            fail(QStringLiteral("%1 has no %2").arg(order.container, order.names[order.done]));
    }

    // The sixteen scenario values, and the delta that follows them where one is expected.
    std::array<double, 16> readRiskArray(std::optional<double>* delta) {
        std::array<double, 16> a{};
        int n = 0;
        while (nextChild()) {
            if (name() == QLatin1String("a")) {
                if (delta && delta->has_value()) fail(QStringLiteral("an a value after d in ra"));
                if (n == 16) fail(QStringLiteral("ra holds more than 16 a values"));
                a[n] = number(QStringLiteral("PARA%1").arg(n + 1, 2, 10, QLatin1Char('0')));
                ++n;
            } else if (delta && name() == QLatin1String("d")) {
                if (n < 16) fail(QStringLiteral("ra holds %1 a values, not 16").arg(n));
                if (delta->has_value()) fail(QStringLiteral("ra holds a second d"));
                *delta = readDelta();
            } else {
                skip();
            }
        }
        if (n < 16) fail(QStringLiteral("ra holds %1 a values, not 16").arg(n));
        if (delta && !delta->has_value()) fail(QStringLiteral("ra has no d"));
        return a;
    }

    void readClearingOrg() {
        while (nextChild()) {
            if (name() == QLatin1String("exchange"))
                readExchange();
            else if (name() == QLatin1String("ccDef"))
                readCcDef();
            else
                skip();
        }
    }

    void readExchange() {
        bool exchRead = false;
        bool portfolioRead = false;
        while (nextChild()) {
            const QString n = name().toString();
            if (n == QLatin1String("exch")) {
                currentExchange_ = key(QStringLiteral("EXCHANGE"));
                exchRead = true;
            } else if (n == variant_.underlyingPortfolio) {
                if (portfolioRead)
                    fail(QStringLiteral("%1 after a futures or option portfolio").arg(n));
                if (!exchRead) fail(QStringLiteral("%1 before the exchange's exch").arg(n));
                readUnderlying();
            } else if (n == QLatin1String("futPf")) {
                portfolioRead = true;
                readFutures();
            } else if (variant_.optionPortfolios.contains(n)) {
                portfolioRead = true;
                readOptions();
            } else {
                skip();
            }
        }
    }

    Portfolio readUndPf() {
        Portfolio p;
        bool exch = false, pfCode = false;
        while (nextChild()) {
            if (name() == QLatin1String("exch")) {
                p.exchange = key(QStringLiteral("EXCHANGE"));
                exch = true;
            } else if (name() == QLatin1String("pfCode")) {
                p.symbol = key(QStringLiteral("SYMBOL"));
                pfCode = true;
            } else {
                skip();
            }
        }
        if (!exch) fail(QStringLiteral("undPf has no exch"));
        if (!pfCode) fail(QStringLiteral("undPf has no pfCode"));
        return p;
    }

    void readFutures() {
        std::optional<Portfolio> und;
        while (nextChild()) {
            if (name() == QLatin1String("undPf")) {
                und = readUndPf();
            } else if (name() == QLatin1String("fut")) {
                if (!und) fail(QStringLiteral("fut before the portfolio's undPf"));
                readFut(*und);
            } else {
                skip();
            }
        }
    }

    void readFut(const Portfolio& und) {
        SpanParamRow row;
        row.exchange = und.exchange;
        row.symbol = und.symbol;
        row.indexType = QStringLiteral("FUT");
        row.delta = 1;
        row.strike = 0;
        Order order{"fut", {"p", "setlDate", "ra"}};
        while (nextChild()) {
            switch (step(order)) {
                case 0:
                    row.price = number(QStringLiteral("PRICE"));
                    break;
                case 1: {
                    row.expDate = date();
                    SpanParamRow price = row;
                    price.instrumentType = QStringLiteral("C");
                    send(price);
                    break;
                }
                case 2:
                    row.price = 0;
                    row.para = readRiskArray(nullptr);
                    send(row);
                    break;
                default:
                    skip();
            }
        }
        finish(order);
    }

    void readOptions() {
        std::optional<Portfolio> und;
        while (nextChild()) {
            if (name() == QLatin1String("undPf")) {
                und = readUndPf();
                optionWritten_ = false;
            } else if (name() == QLatin1String("series")) {
                if (!und) fail(QStringLiteral("series before the portfolio's undPf"));
                readSeries(*und);
            } else {
                skip();
            }
        }
    }

    void readSeries(const Portfolio& und) {
        QString expiry;
        while (nextChild()) {
            if (name() == QLatin1String("setlDate")) {
                expiry = date();
            } else if (name() == QLatin1String("opt")) {
                if (expiry.isEmpty()) fail(QStringLiteral("opt before the series' setlDate"));
                readOpt(und, expiry);
            } else {
                skip();
            }
        }
    }

    void readOpt(const Portfolio& und, const QString& expiry) {
        SpanParamRow row;
        row.exchange = und.exchange;
        row.symbol = und.symbol;
        row.indexType = QStringLiteral("OPT");
        row.expDate = expiry;
        Order order{"opt", {"o", "k", "p", "d", "ra"}};
        while (nextChild()) {
            switch (step(order)) {
                case 0:
                    row.callPut =
                        field(QStringLiteral("CALLPUTFLAG")).text(QStringLiteral("CALLPUTFLAG"));
                    break;
                case 1:
                    row.strike = number(QStringLiteral("STRIKEPRICE"));
                    break;
                case 2:
                    row.price = number(QStringLiteral("PRICE"));
                    break;
                case 3:
                    row.delta = readDelta();
                    break;
                case 4:
                    row.para = readRiskArray(nullptr);
                    if (!optionWritten_) row.instrumentType = QStringLiteral("C");
                    optionWritten_ = true;
                    send(row);
                    break;
                default:
                    skip();
            }
        }
        finish(order);
    }

    void readUnderlying() {
        QString symbol;
        bool pfCode = false, priced = false;
        while (nextChild()) {
            const QString n = name().toString();
            if (n == QLatin1String("pfCode")) {
                if (priced) fail(QStringLiteral("pfCode after %1").arg(variant_.underlyingElement));
                symbol = key(QStringLiteral("SYMBOL"));
                pfCode = true;
            } else if (n == variant_.underlyingElement) {
                if (!pfCode) fail(QStringLiteral("%1 before pfCode").arg(n));
                if (priced)
                    fail(QStringLiteral("a second %1 in %2").arg(n, variant_.underlyingPortfolio));
                readPhy(symbol);
                priced = true;
            } else {
                skip();
            }
        }
    }

    void readPhy(const QString& symbol) {
        SpanParamRow row;
        row.exchange = currentExchange_;
        row.instrumentType = QStringLiteral("C");
        row.symbol = symbol;
        row.indexType = QStringLiteral("OPT");
        row.strike = 0;
        Order order{variant_.underlyingElement, {"p", "ra"}};
        while (nextChild()) {
            switch (step(order)) {
                case 0:
                    row.price = number(QStringLiteral("PRICE"));
                    break;
                case 1:
                    row.para = readRiskArray(&row.delta);
                    send(row);
                    break;
                default:
                    skip();
            }
        }
        finish(order);
    }

    void readCcDef() {
        bool spreadWritten = false;
        std::optional<QString> cc;
        auto commodityRow = [&] {
            if (!cc) fail(QStringLiteral("%1 before the ccDef's cc").arg(name()));
            SpanParamRow row;
            row.exchange = currentExchange_;
            row.symbol = *cc;
            row.indexType = QStringLiteral("OPT");
            row.callPut = QStringLiteral("P");
            return row;
        };
        while (nextChild()) {
            if (name() == QLatin1String("cc")) {
                cc = key(QStringLiteral("SYMBOL"));
            } else if (name() == QLatin1String("somTiers")) {
                SpanParamRow row = commodityRow();
                row.instrumentType = QStringLiteral("S");
                row.spreadVal = readSomTiers();
                send(row);
            } else if (name() == QLatin1String("dSpread")) {
                SpanParamRow row = commodityRow();
                row.delta = 0;
                row.strike = 0;
                while (nextChild()) {
                    if (name() != QLatin1String("rate")) {
                        skip();
                        continue;
                    }
                    // Only the first rate of the ccDef is written; every rate is counted.
                    row.written = !spreadWritten;
                    const std::optional<double> val = readRateVal(false, row.written);
                    if (row.written && !val) fail(QStringLiteral("rate has no val"));
                    row.spreadVal = val.value_or(0);
                    send(row);
                    spreadWritten = true;
                }
            } else {
                skip();
            }
        }
    }

    // The val of a rate; `single` refuses a second one, `stored` a val the column cannot keep.
    std::optional<double> readRateVal(bool single, bool stored) {
        std::optional<double> val;
        while (nextChild()) {
            if (name() != QLatin1String("val")) {
                skip();
                continue;
            }
            if (single && val) fail(QStringLiteral("somTiers holds more than one val"));
            // A rate that is counted but not written is not read as a number.
            if (stored) {
                val = number(QStringLiteral("SPREADVAL"));
            } else {
                skip();
                val = 0.0;
            }
        }
        return val;
    }

    double readSomTiers() {
        std::optional<double> val;
        int tiers = 0;
        while (nextChild()) {
            if (name() != QLatin1String("tier")) {
                skip();
                continue;
            }
            if (++tiers > 1) fail(QStringLiteral("somTiers holds more than one tier"));
            int rates = 0;
            while (nextChild()) {
                if (name() != QLatin1String("rate")) {
                    skip();
                    continue;
                }
                if (++rates > 1) fail(QStringLiteral("somTiers holds more than one rate"));
                val = readRateVal(true, true);
            }
        }
        if (!val) fail(QStringLiteral("somTiers has no tier/rate/val"));
        return *val;
    }

    // A file that would only empty the exchange's rows, or replace them with another
    // exchange's, is refused as a whole.
    void checkExchanges() const {
        QStringList codes;
        for (const SpanParamRow& row : rows_) {
            if (!row.written) continue;
            if (SpanVariantOwns(variant_, row.exchange)) return;
            if (!codes.contains(row.exchange) && codes.size() < 5) codes << row.exchange;
        }
        const QString file = QDir::toNativeSeparators(path_);
        if (codes.isEmpty())
            throw SpanFileError(QStringLiteral("%1: the file holds no parameter row").arg(file));
        QStringList quoted;
        for (const QString& c : codes) quoted << QuotedField(c);
        throw SpanFileError(QStringLiteral("%1: the file holds no %2 parameter row (its exchange "
                                           "codes: %3)")
                                .arg(file, variant_.prefix, quoted.join(QStringLiteral(", "))));
    }

    // Every text of the row was read, and its width checked, by the row's layout.
    void send(const SpanParamRow& row) { rows_.push_back(row); }

    XmlInput xml_;
    QString path_;
    const SpanVariant& variant_;
    const std::function<void()>& keepAlive_;
    std::deque<SpanParamRow> rows_;
    QString currentExchange_;
    bool optionWritten_ = false;
    unsigned elements_ = 0;
    QString lastDateText_, lastDate_;
};

QVariant textValue(const QString& text) {
    return text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text);
}
QVariant numberValue(const std::optional<double>& value) {
    return value ? QVariant(*value) : QVariant(QMetaType(QMetaType::Double));
}

// Sets the flag the refresh cycle waits on, for the length of a scope.
class ImportRunningFlag {
  public:
    explicit ImportRunningFlag(Session& s) : s_(s), was_(s.ImportRunning) {
        s_.ImportRunning = true;
    }
    ~ImportRunningFlag() { s_.ImportRunning = was_; }
    ImportRunningFlag(const ImportRunningFlag&) = delete;
    ImportRunningFlag& operator=(const ImportRunningFlag&) = delete;

  private:
    Session& s_;
    bool was_;
};

// The exchange's rows replaced by the file's, in one transaction.
void ReplaceRows(Database& db, const SpanVariant& variant, const QString& workingDate,
                 const std::deque<SpanParamRow>& rows, const SpanImportHooks& hooks) {
    const std::function<void(int)>& onCount = hooks.onCount;
    Transaction tx(db);
    // A busy day's file left hundreds of thousands of rows: the window answers from inside their
    // delete, and an exit ends it with the import rolled back.
    db.runAnswering(
        [&] {
            db.exec(QStringLiteral("DELETE FROM SYSTEM.CUREPCAT$_PARAM_FILE WHERE EXCHANGE LIKE ?"),
                    {variant.prefix + '%'});
        },
        hooks.yield);
    // One prepared statement for every row: a real file holds a hundred thousand of them.
    QSqlQuery insert(db.connection());
    const QString sql = QStringLiteral(
        "INSERT INTO SYSTEM.CUREPCAT$_PARAM_FILE (EXCHANGE, WDATE, INSTRUMENT_TYPE, SYMBOL, "
        "INDEXTYPE, EXPDATE, PRICE, PARA01, PARA02, PARA03, PARA04, PARA05, PARA06, PARA07, "
        "PARA08, PARA09, PARA10, PARA11, PARA12, PARA13, PARA14, PARA15, PARA16, SPREADVAL, "
        "DELTA, STRIKEPRICE, CALLPUTFLAG) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    if (!insert.prepare(sql)) throw DbError(insert.lastError().databaseText(), sql);
    int count = 0;
    for (const SpanParamRow& row : rows) {
        if (row.written) {
            int i = 0;
            insert.bindValue(i++, textValue(row.exchange));
            insert.bindValue(i++, workingDate);
            insert.bindValue(i++, textValue(row.instrumentType));
            insert.bindValue(i++, textValue(row.symbol));
            insert.bindValue(i++, textValue(row.indexType));
            insert.bindValue(i++, textValue(row.expDate));
            insert.bindValue(i++, row.price);
            for (double a : row.para) insert.bindValue(i++, a);
            insert.bindValue(i++, row.spreadVal);
            insert.bindValue(i++, numberValue(row.delta));
            insert.bindValue(i++, numberValue(row.strike));
            insert.bindValue(i++, textValue(row.callPut));
            if (!insert.exec()) throw DbError(insert.lastError().databaseText(), sql);
        }
        if (onCount) onCount(++count);
        if (hooks.yield) hooks.yield();
    }
    if (variant.bringsCodesUnderMcx) {
        db.exec(QStringLiteral(
            "UPDATE SYSTEM.CUREPCAT$_PARAM_FILE SET EXCHANGE='MCX' WHERE EXCHANGE LIKE 'MCX%'"));
        db.exec(QStringLiteral(
            "UPDATE SYSTEM.CUREPCAT$_PARAM_FILE SET EXCHANGE='MCX' WHERE EXCHANGE='MSEI'"));
    }
    tx.commit();
}

}  // namespace

std::deque<SpanParamRow> ReadSpanParamFile(const QString& path, const SpanVariant& variant,
                                           const std::function<void()>& keepAlive) {
    InputFile file(path);
    if (const QString why = OpenInputFile(file); !why.isEmpty())
        throw SpanFileError(QStringLiteral("%1: it %2").arg(QDir::toNativeSeparators(path), why));
    return SpanWalker(&file, path, variant, keepAlive).walk();
}

bool ImportSpanParams(Database& db, Interaction& ui, Session& session, SpanExchange exchange,
                      const QString& path, const SpanImportHooks& hooks) {
    if (path.isEmpty()) {
        ui.message(QStringLiteral("File Name is Missing!"), QStringLiteral("Validate"),
                   Icon::Information);
        if (hooks.focusPath) hooks.focusPath();
        return false;
    }
    if (!QFileInfo(path).isFile()) {
        ui.message(
            MissingFileText(QStringLiteral("Invalid File Name or Path.\nFile does not exist."),
                            path, QStringLiteral("\n")));
        return false;
    }
    ImportRunningFlag running(session);
    BusyCursor busy(ui);
    try {
        const SpanVariant& variant = SpanVariantOf(exchange);
        QDate working = QDate::currentDate();
        if (!session.WorkingDate.isEmpty()) working = ToOraDate(session.WorkingDate);
        const auto rows = ReadSpanParamFile(path, variant, [&hooks] {
            if (hooks.keepAlive) hooks.keepAlive();
            if (hooks.yield) hooks.yield();
        });
        if (hooks.onCount) hooks.onCount(0);
        ReplaceRows(db, variant, isoDateText(working), rows, hooks);
    } catch (const std::exception& e) {
        ShowError(ui, e);
        return false;
    }
    ui.message(QStringLiteral("Risk Parameter File Successfully Imported"),
               QStringLiteral("Message"), Icon::Information);
    return true;
}

void ShiftCommodityExpiries(Database& db) {
    // Nothing to move where the commodity table was never made.
    if (!TableExists(db, QStringLiteral("REPCAT$_PARAM_FILE"))) return;
    db.exec(QStringLiteral(
        "UPDATE SYSADM.REPCAT$_PARAM_FILE SET EXPDATE = CASE WHEN LENGTH(EXPDATE) > 10 "
        "THEN DATETIME(EXPDATE, '-1 day') ELSE DATE(EXPDATE, '-1 day') END "
        "WHERE EXPDATE IS NOT NULL"));
}

}  // namespace tv
