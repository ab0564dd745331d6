/*
 * Maps the settings window's fields onto the one row of SYSADM.PARAMETER. A fixed table gives each
 * window field its column, label, kind, length limit, choices and the text a null shows; loading,
 * saving and the messages all walk that table. LoadParameterFields reads the row through
 * OpenSettingsRow and turns each column into the text the window shows, throwing when a column of
 * the table is absent (AddParameterWindowColumns adds the ones the window itself owns).
 * SaveParameterFields checks the required fields and then every value before it writes all the
 * columns in one UPDATE.
 */
#include "parameter_row.h"

#include <QSqlRecord>
#include <stdexcept>

#include "database.h"
#include "date_helpers.h"
#include "db_helpers.h"
#include "oracle_values.h"
#include "settings_row.h"

namespace tv {

namespace {

// The choices of the interval lists, "1" to "10", with "0.5" first when withHalf: REFTIME gets 11
// items, TRADETIME and RATETIME 10.
QStringList minutes(bool withHalf) {
    QStringList items;
    if (withHalf) items << QStringLiteral("0.5");
    for (int m = 1; m <= 10; ++m) items << QString::number(m);
    return items;
}

// The choices of the yes/no lists; every field that uses them shows "N" for a null.
const QStringList kYesNo = {QStringLiteral("Y"), QStringLiteral("N")};

// Each row is: window field, column, label, kind, longest text (0 means no limit, as the checks
// test maxLength > 0), choices, and the text a null shows. The row order is also the order of the
// UPDATE's assignments and binds.
std::vector<ParameterField> makeTable() {
    using K = ParameterKind;
    const QString N = QStringLiteral("N");
    // clang-format off
    return {
        {"Text1",   "TRADEFILE",       "NSE Trade File Path",               K::Path,     150, {}, {}},
        {"Text6",   "NTRADEFILE",      "MCX Trade File Path",               K::Path,     100, {}, {}},
        {"Text2",   "RATEFILE",        "NSE Rate File Path",                K::Path,     100, {}, {}},
        {"Text7",   "NRATEFILE",       "MCX Rate File Path",                K::Path,     100, {}, {}},
        {"Combo1",  "TRADETIME",       "Trade Import in",                   K::Interval, 0, minutes(false), {}},
        {"Combo2",  "RATETIME",        "Rate Import in",                    K::Interval, 0, minutes(false), {}},
        {"Combo3",  "REFTIME",         "Data Refresh in",                   K::Interval, 0, minutes(true), {}},
        {"Text3",   "PROCODE",         "PRO Code",                          K::Text,     10, {}, {}},
        {"Text4",   "MEMBERID",        "NSE Member ID",                     K::Text,     10, {}, {}},
        {"Text8",   "NMEMBERID",       "MCX Member ID",                     K::Text,     10, {}, {}},
        {"Combo4",  "USERIDIMP",       "Userid wise Import",                K::List,     1, kYesNo, N},
        {"Combo5",  "NCDEXENABLE",     "MCX ACTIVE",                        K::List,     10, kYesNo, N},
        {"Combo7",  "CTCLIDFLAG",      "CTCL ID",                           K::List,     1, kYesNo, N},
        {"Combo8",  "COMB_DEP",        "Combined Deposit",                  K::List,     1, kYesNo, N},
        {"Combo9",  "MCXRATE_NEW",     "MCX Rate(New)",                     K::List,     1, kYesNo, N},
        {"Combo6",  "EXPOMGN_CAL",     "Expo Mgn Calculation",              K::List,     1,
         {"1", "2", "3"}, "1"},
        {"Text5",   "PCLOSDATE",       "Previous Day Closing Rate Date",    K::Date,     10, {}, {}},
        {"Text9",   "UTRADEFILE",      "USE Trade File Path",               K::Path,     100, {}, {}},
        {"Text10",  "URATEFILE",       "USE Rate File Path",                K::Path,     100, {}, {}},
        {"Text11",  "UMEMBERID",       "USE Member ID",                     K::Text,     10, {}, {}},
        {"Combo10", "USEENABLE",       "USE Active",                        K::List,     1, kYesNo, N},
        {"Text12",  "CURR_LINK",       "Backoffice Link Name",              K::Text,     10, {}, {}},
        {"Text13",  "PRO_CURR_LINK",   "Pro Backoffice Link Name (Dravin)", K::Text,     10, {}, {}},
        {"Combo11", "MCXTRADE_LOADER", "MCX Import(Loader)",                K::List,     1, kYesNo, N},
        {"Combo14", "BSETRADE_LOADER", "BSE Import(Loader)",                K::List,     1, kYesNo, N},
        {"Text14",  "BTRADEFILE",      "BSE Trade File Path",               K::Path,     100, {}, {}},
        {"Text15",  "BRATEFILE",       "BSE Rate File Path",                K::Path,     100, {}, {}},
        {"Text16",  "BMEMBERID",       "BSE Member ID",                     K::Text,     10, {}, {}},
        {"Combo12", "BSEENABLE",       "BSE Active",                        K::List,     1, kYesNo, N},
        {"Text17",  "OLDEXP",          "Old Expiry Date",                   K::Date,     10, {}, {}},
        {"Text18",  "NEWEXP",          "New Expiry Date",                   K::Date,     10, {}, {}},
        {"Combo13", "BR_RATE",         "BroadCast Rate ",                   K::List,     1, kYesNo, N},
        {"Combo15", "DEFAULT_GATEWAY", "Default Gateway For SMS",           K::Gateway,  20, {}, {}},
        {"Text19",  "PREFIX",          "Prefix For SMS",                    K::Text,     50, {}, {}},
        {"Text20",  "BACKOFFUSER",     "Backoffice User",                   K::Text,     10, {},
         "SYSADM"},
    };
    // clang-format on
}

// The columns the window adds itself, probed in this order.
const struct {
    // The column ColumnExists probes in PARAMETER; its statement runs only when that column is
    // absent, so a second run adds nothing.
    const char* column;
    const char* statement;
} kWindowColumns[] = {
    {"MCXTRADE_LOADER", "ALTER TABLE SYSADM.PARAMETER ADD MCXTRADE_LOADER VARCHAR2(1) DEFAULT 'N'"},
    {"BSETRADE_LOADER", "ALTER TABLE SYSADM.PARAMETER ADD BSETRADE_LOADER VARCHAR2(1) DEFAULT 'N'"},
    {"OLDEXP", "ALTER TABLE SYSADM.PARAMETER ADD OLDEXP VARCHAR2(10)"},
    {"NEWEXP", "ALTER TABLE SYSADM.PARAMETER ADD NEWEXP VARCHAR2(10)"},
    {"DEFAULT_GATEWAY", "ALTER TABLE SYSADM.PARAMETER ADD DEFAULT_GATEWAY VARCHAR2(20)"},
    {"BACKOFFUSER", "ALTER TABLE SYSADM.PARAMETER ADD BACKOFFUSER VARCHAR2(10) DEFAULT 'SYSADM'"},
};

// The stored value as the operator reads it: a number without trailing zeros ("0.5", "2"),
// a date as dd-MM-yyyy.
QString shownText(const QVariant& value, ParameterKind kind) {
    // A date is read as an ISO date-time and shown as dd-MM-yyyy; text that does not parse is
    // shown as it stands.
    if (kind == ParameterKind::Date) {
        if (const auto stamp = parseIsoDateTime(value.toString())) return ddMmYyyy(stamp->date());
        return value.toString();
    }
    // A stored double prints with up to 15 significant digits in 'g' form, so 2.0 shows "2" and
    // 0.5 shows "0.5", matching the interval choices.
    switch (value.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
            return QString::number(value.toDouble(), 'g', 15);
        default:
            break;
    }
    // An interval read as text goes through parseNumber and the same printing, so that it too
    // matches a list item.
    if (kind == ParameterKind::Interval) {
        if (const auto n = parseNumber(value.toString())) return QString::number(*n, 'g', 15);
    }
    return value.toString();
}

// A refusal: the message, the title "Validate", and the window field to focus; nothing here marks
// it saved.
SaveOutcome refused(const ParameterField& f, const QString& message) {
    SaveOutcome o;
    o.message = message;
    o.title = QStringLiteral("Validate");
    o.focusField = f.field;
    return o;
}

}  // namespace

// Built on the first call, and the same vector is handed to every later one.
const std::vector<ParameterField>& ParameterFieldTable() {
    static const std::vector<ParameterField> table = makeTable();
    return table;
}

// A linear search by window field; an unknown name throws out_of_range, so callers pass names from
// the table.
const ParameterField& ParameterFieldOf(const QString& field) {
    for (const ParameterField& f : ParameterFieldTable())
        if (f.field == field) return f;
    throw std::out_of_range("no parameter field " + field.toStdString());
}

// In name order; the first is what a null DEFAULT_GATEWAY shows, and with no rows that text is
// empty.
QStringList GatewayNames(Database& db) {
    Rows q =
        db.query(QStringLiteral("select msggateway from sysadm.msgsetting order by msggateway"));
    QStringList names;
    while (q.next()) names << q.value(0).toString();
    return names;
}

// Each absent column is added by its own ALTER TABLE, in the listed order; present ones are left
// alone.
void AddParameterWindowColumns(Database& db) {
    for (const auto& c : kWindowColumns)
        if (!ColumnExists(db, QStringLiteral("PARAMETER"), QLatin1String(c.column)))
            db.exec(QLatin1String(c.statement));
}

ParameterFields LoadParameterFields(Database& db) {
    const QStringList gateways = GatewayNames(db);
    Rows q = OpenSettingsRow(db);
    const QSqlRecord record = q.record();
    ParameterFields fields;
    for (const ParameterField& f : ParameterFieldTable()) {
        const int i = record.indexOf(f.column);
        // A column of the table absent from the row stops the whole load; nothing partial is
        // returned.
        if (i < 0)
            throw DbError(QStringLiteral("The settings row has no column %1. Run \"Start "
                                         "Update\" to add it.")
                              .arg(f.column));
        // A null becomes the first gateway for the gateway field and the table's null text for the
        // others (empty for most).
        const QVariant value = q.value(i);
        QString text;
        if (!value.isNull())
            text = shownText(value, f.kind);
        else if (f.kind == ParameterKind::Gateway)
            text = gateways.value(0);
        else
            text = f.nullShows;
        fields.insert(f.field, text);
    }
    return fields;
}

// The required fields are checked in the listed order, and the first empty one is refused with
// focus on it.
SaveOutcome SaveParameterFields(Database& db, const ParameterFields& fields) {
    const struct {
        const char* field;
        const char* message;
    } required[] = {
        {"Text1", "Trade File Path is Missing!"},
        {"Text2", "Rate File Path is Missing!"},
        {"Text3", "PRO Code is Missing!"},
    };
    for (const auto& r : required)
        if (fields.value(QLatin1String(r.field)).isEmpty())
            return refused(ParameterFieldOf(QLatin1String(r.field)), QLatin1String(r.message));

    // Every value is checked before anything is written, so that a refused save leaves the
    // row as it was.
    QStringList assignments;
    QVariantList binds;
    ParameterFields written;
    for (const ParameterField& f : ParameterFieldTable()) {
        QString text = fields.value(f.field);
        const QString name = f.label.trimmed();
        QVariant bound = text;
        // CheckDateText is asked for every date; only PCLOSDATE is bound converted by ToOraDate,
        // while OLDEXP and NEWEXP are bound as the text typed.
        if (f.kind == ParameterKind::Date) {
            // Saving by F9 does not leave the box, so its check on leaving may not have run.
            if (!CheckDateText(text))
                return refused(f, QStringLiteral("%1 is not a date (dd-mm-yyyy)!").arg(name));
            bound = text;
            if (f.column == QLatin1String("PCLOSDATE") && !text.isEmpty()) bound = ToOraDate(text);
        } else if (f.kind == ParameterKind::Interval && !text.isEmpty()) {
            const auto number = parseNumber(text);
            if (!number) return refused(f, QStringLiteral("%1 is not a number!").arg(name));
            bound = *number;
        }
        // The length test looks at the text typed, after the date and number checks: an
        // 11-character PRO Code is refused with TooLongMessage.
        if (f.maxLength > 0 && text.size() > f.maxLength) return refused(f, TooLongMessage(f));
        // An empty Text field with a null text is saved as that text: in this table only
        // BACKOFFUSER, which becomes "SYSADM".
        if (text.isEmpty() && !f.nullShows.isEmpty() && f.kind == ParameterKind::Text) {
            text = f.nullShows;
            bound = text;
        }
        assignments << f.column + QStringLiteral(" = ?");
        binds << bound;
        written.insert(f.field, text);
    }

    // The UPDATE has no WHERE, so it sets every row; a count of 0 can only mean the table has no
    // row.
    const int rows = db.exec(
        QStringLiteral("UPDATE SYSADM.PARAMETER SET ") + assignments.join(QStringLiteral(", ")),
        binds);
    SaveOutcome o;
    if (rows == 0) {
        o.message = QStringLiteral(
            "The settings row is missing: SYSADM.PARAMETER has no row. Nothing was saved.");
        o.title = QStringLiteral("Error");
        return o;
    }
    // `written` holds the text as saved, with the substitutions above, so the window can show what
    // went in.
    o.saved = true;
    o.message = QStringLiteral("Parameters Updated Successfully");
    o.title = QStringLiteral("Message");
    o.written = written;
    return o;
}

// The label is trimmed, so "BroadCast Rate " reads "BroadCast Rate is longer than 1 characters!".
QString TooLongMessage(const ParameterField& field) {
    return QStringLiteral("%1 is longer than %2 characters!")
        .arg(field.label.trimmed())
        .arg(field.maxLength);
}

// The three exposure codes of the EXPOMGN_CAL list; any other code gives empty text.
QString ExposureMethodName(const QString& code) {
    if (code == QLatin1String("1")) return QStringLiteral("Symbol wise");
    if (code == QLatin1String("2")) return QStringLiteral("SymbolExpiry wise");
    if (code == QLatin1String("3")) return QStringLiteral("Client wise");
    return {};
}

}  // namespace tv
