// The driver's table for feeds: its windows by designer name, its procedures by name.

#include <QApplication>
#include <QDate>
#include <QLabel>

#include "app_context.h"
#include "bulk_loader.h"
#include "database.h"
#include "drive_args.h"
#include "drive_parts.h"
#include "feed_context.h"
#include "main_window.h"
#include "nse_trade_import.h"
#include "parameter_row.h"
#include "settings_row.h"
#include "startup_checks.h"

namespace tv {

StatusLine MainStatusLine() {
    return [](const QString& text) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* main = qobject_cast<MainWindow*>(w)) {
                main->Label15->setText(text);
                main->Label15->repaint();
            }
    };
}

Session& DriveSession(AppContext& c) {
    Session& s = c.session();
    if (s.WorkingDate.isEmpty()) {
        // The main window has not started: what its start-up would have set, with the schema
        // additions its start-up makes before it reads the settings row.
        Database& db = c.db();
        const QString company =
            db.scalar(QStringLiteral("select company from sysadm.para where exchange='MCX'"))
                .toString();
        StartupSchemaChecks(db, 1);
        StartupSchemaChecks(db, 2);
        AddParameterWindowColumns(db);
        ProLinkFillIn(db);
        StartupSchemaChecks(db, 3);
        LoadSettings(db, s);
        s.CompanyName = company;
        s.WorkingDate = QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"));
    }
    return s;
}

namespace {

FeedContext feedContext(AppContext& c) {
    return FeedContext{c.db(), c.ui(), DriveSession(c), c.settings().workFolder(),
                       MainStatusLine()};
}

}  // namespace

void RegisterFeeds(DriveRegistry& r) {
    auto& p = r.procedures;
    p["NSE_TradeImport"] = [](AppContext& c, const QStringList&) {
        NSE_TradeImport(feedContext(c));
        return QString();
    };
    p["sqlfile_nse"] = [](AppContext& c, const QStringList&) {
        sqlfile_nse(feedContext(c));
        return QString();
    };
    // RunLoader JOB: runs a job whose control file has been written; "NSE" is the NSE trade job.
    p["RunLoader"] = [](AppContext& c, const QStringList& a) {
        const QString job = drive::arg(a, 0);
        if (job.compare(QLatin1String("NSE"), Qt::CaseInsensitive) != 0)
            throw std::invalid_argument("unknown loader job: " + job.toStdString());
        const FeedContext fc = feedContext(c);
        return boolText(
            RunLoader(fc.db, NseTradeJob(fc.session.settings.TradeFile), fc.workFolder).success);
    };
}

}  // namespace tv
