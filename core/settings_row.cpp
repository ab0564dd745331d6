/*
 * Reads the single row of SYSADM.PARAMETER into the session's settings globals and a
 * MainWindowSettings. OpenSettingsRow runs the query and steps to its first row, and Row wraps
 * that open query for lookups by column name. LoadSettings reads every column it uses.
 * ReloadSettings reads only the part shared with it (loadCommon), leaving the other fields of the
 * returned struct at their defaults. ProLinkFillIn copies CURR_LINK into an empty PRO_CURR_LINK.
 */
#include "settings_row.h"

#include <QSqlRecord>
#include <cmath>

#include "database.h"
#include "firm_pattern.h"

namespace tv {

namespace {

// The seed row's refresh interval, taken when the column is empty so that the program can still
// start and the operator can set it in the Parameters window.
constexpr double kDefaultRefTimeMinutes = 2;

// Building a Row already throws DbError when the table has no row, because OpenSettingsRow steps
// to the first row.
class Row {
  public:
    explicit Row(Database& db) : q_(OpenSettingsRow(db)) {}
    // Looks the column up by name on every call; a column the table lacks throws DbError rather
    // than reading as NULL.
    QVariant value(const char* column) const {
        const int i = q_.record().indexOf(QLatin1String(column));
        if (i < 0)
            throw DbError(
                QStringLiteral("The settings row has no column %1.").arg(QLatin1String(column)));
        return q_.value(i);
    }
    // The column's text, or `orElse` when it is NULL.
    QString text(const char* column, const QString& orElse = {}) const {
        const QVariant v = value(column);
        return v.isNull() ? orElse : v.toString();
    }

  private:
    Rows q_;
};

// A NULL REFTIME counts as 2 minutes.
double refTimeMinutes(const Row& row) {
    const QVariant v = row.value("REFTIME");
    return v.isNull() ? kDefaultRefTimeMinutes : v.toDouble();
}

void loadCommon(const Row& row, Session& s, MainWindowSettings& w) {
    SettingsGlobals& g = s.settings;
    g.TradeFile = row.text("TRADEFILE");
    g.NTradeFile = row.text("NTRADEFILE");
    g.RateFile = row.text("RATEFILE");
    g.NRateFile = row.text("NRATEFILE");
    g.CurrLink = row.text("CURR_LINK");
    g.ProCode = row.text("PROCODE");
    // The countdown depends on the company name, so s.CompanyName must be set before this runs.
    s.RefTime = RefreshCountdown(refTimeMinutes(row), s.CompanyName);
    // An empty member id leaves the one loaded before.
    if (!row.value("MEMBERID").isNull()) g.MemberId = row.text("MEMBERID");
    w.userIdImport = row.text("USERIDIMP") == QLatin1String("Y");
    g.UTradeFile = row.text("UTRADEFILE");
    // These flags read as "N" when their column is NULL.
    g.UseEnable = row.text("USEENABLE", QStringLiteral("N"));
    g.BseEnable = row.text("BSEENABLE", QStringLiteral("N"));
    g.BTradeFile = row.text("BTRADEFILE");
    g.NcdexEnable = row.text("NCDEXENABLE", QStringLiteral("N"));
    g.McxRateNew = row.text("MCXRATE_NEW", QStringLiteral("N"));
    g.McxTradeLoader = row.text("MCXTRADE_LOADER", QStringLiteral("N"));
    g.BseTradeLoader = row.text("BSETRADE_LOADER", QStringLiteral("N"));
    g.BrRate = row.text("BR_RATE", QStringLiteral("N"));
    g.OldExp = row.text("OLDEXP");
    g.NewExp = row.text("NEWEXP");
    g.SmsPrefix = row.text("PREFIX");
}

}  // namespace

Rows OpenSettingsRow(Database& db) {
    // Only the first row is used; any further rows are ignored.
    Rows q = db.query(QStringLiteral("select * from sysadm.parameter"));
    if (!q.next())
        throw DbError(
            QStringLiteral("The settings row is missing: SYSADM.PARAMETER has no row. "
                           "Run \"Start Update\" to create it."));
    return q;
}

int RefreshCountdown(double refTimeMinutes, const QString& companyName) {
    const double factor = CompanyMatches(companyName, QStringLiteral("YOT*")) ? 10 : 60;
    // With REFTIME 2 this gives 120, or 20 for a "YOT*" company. nearbyint rounds halves to even
    // in the default mode, so 2.25 × 10 = 22.5 becomes 22.
    return static_cast<int>(std::nearbyint(refTimeMinutes * factor));
}

void ProLinkFillIn(Database& db) {
    db.exec(
        QStringLiteral("UPDATE SYSADM.PARAMETER SET PRO_CURR_LINK = CURR_LINK "
                       "WHERE PRO_CURR_LINK IS NULL"));
}

MainWindowSettings LoadSettings(Database& db, Session& session) {
    const Row row(db);
    MainWindowSettings w;
    session.settings.ProCurrLink = row.text("PRO_CURR_LINK");
    session.settings.BackOffUser = row.text("BACKOFFUSER", QStringLiteral("SYSADM"));
    // A NULL member id clears the one held here, so only a reload keeps the earlier one.
    if (row.value("MEMBERID").isNull()) session.settings.MemberId.clear();
    loadCommon(row, session, w);
    // A NULL deposit reads as 0.
    w.mcxDeposit = row.value("MCX_DEPOSIT").toDouble();
    w.ncdexDeposit = row.value("NCDEX_DEPOSIT").toDouble();
    const QVariant width = row.value("GRID1_WIDTH");
    // A NULL width leaves the struct's own default width.
    if (!width.isNull()) w.grid1WidthTwips = width.toInt();
    return w;
}

MainWindowSettings ReloadSettings(Database& db, Session& session) {
    const Row row(db);
    MainWindowSettings w;
    loadCommon(row, session, w);
    return w;
}

}  // namespace tv
