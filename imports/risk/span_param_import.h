#pragma once

// The exchanges' SPAN risk-parameter files (XML) into SYSTEM.CUREPCAT$_PARAM_FILE, one exchange
// at a time. The whole file is read and checked first; only a sound file replaces the exchange's
// rows, and the delete and the inserts stand or fall together, so a bad file leaves the margins
// resting on yesterday's parameters rather than on none.

#include <QString>
#include <QStringList>
#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>

namespace tv {

class Database;
class Interaction;
struct Session;

enum class SpanExchange { NSE, MCX, USE, BSE };

// What one exchange's import does differently.
struct SpanVariant {
    QString prefix;                // its rows are those whose EXCHANGE begins with this
    QStringList optionPortfolios;  // option portfolio elements read
    QString underlyingPortfolio;   // underlying portfolio element read ...
    QString underlyingElement;     // ... and its priced child
    bool bringsCodesUnderMcx;      // 'MCX...' and 'MSEI' rows end as 'MCX'
};
const SpanVariant& SpanVariantOf(SpanExchange exchange);
// Whether rows written under an exchange code are the exchange's: those its import replaces.
bool SpanVariantOwns(const SpanVariant& variant, const QString& code);

// One row of the table as the file gives it. Empty texts are stored as NULL.
struct SpanParamRow {
    QString exchange;
    QString instrumentType;  // 'C', 'S' or empty: the row-kind mark
    QString symbol;
    QString indexType;  // 'FUT' or 'OPT'
    QString expDate;    // ISO date, empty on underlying and combined-commodity rows
    double price = 0;
    std::array<double, 16> para{};
    double spreadVal = 0;
    std::optional<double> delta;
    std::optional<double> strike;
    QString callPut;
    // A spread rate after the combined commodity's first is counted but not written.
    bool written = true;
};

// A file that cannot be imported: the text names the file and the line.
class SpanFileError : public std::runtime_error {
  public:
    explicit SpanFileError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The parameter row as the file's elements give it: each element the import takes is a field of
// its kind (exch and pfCode or cc the keys, trimmed and never empty), read by the record reader
// with the XML line as the line.
class RecordLayout;
const RecordLayout& SpanParamLayout();

// Reads the whole document; throws SpanFileError when it cannot be read, is not well-formed,
// holds no pointInTime/clearingOrg, gives a row the table would not take (a number that is not
// one, or beyond its column, an empty key: FieldError naming the line and the element), or holds no
// row of the exchange (none at all, or only rows of other exchange codes). `keepAlive` is called
// now and then so that a window can repaint through a long file.
std::deque<SpanParamRow> ReadSpanParamFile(const QString& path, const SpanVariant& variant,
                                           const std::function<void()>& keepAlive = {});

// The import as an Import button runs it: checks the path, reads the file, replaces the
// exchange's rows and reports to the operator. `onCount` is told the running count after each
// row; `focusPath` is called when the path is missing. `yield` is called while the file is
// read and after each row written, inside the import's transaction: it lets the window answer,
// and throws WorkStopped (feed_context.h) when the import is to end, which then passes to the
// caller with nothing changed. True when the file was imported.
struct SpanImportHooks {
    std::function<void(int count)> onCount;
    std::function<void()> focusPath;
    std::function<void()> keepAlive;
    std::function<void()> yield;
};
bool ImportSpanParams(Database& db, Interaction& ui, Session& session, SpanExchange exchange,
                      const QString& path, const SpanImportHooks& hooks = {});

// The BSE button's step after a successful import: every futures expiry of the commodity
// risk-parameter table one day earlier.
void ShiftCommodityExpiries(Database& db);

}  // namespace tv
