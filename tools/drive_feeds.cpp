// The driver's table for feeds: its windows by designer name, its procedures by name.

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>

#include "app_context.h"
#include "broadcast_rates.h"
#include "bse_trade_import.h"
#include "bulk_loader.h"
#include "database.h"
#include "drive_args.h"
#include "drive_parts.h"
#include "excel_attachment.h"
#include "excel_rate_import.h"
#include "feed_context.h"
#include "line_trade_import.h"
#include "main_window.h"
#include "mcx_trade_import.h"
#include "market_watch_staging.h"
#include "nse_trade_import.h"
#include "parameter_row.h"
#include "rate_import.h"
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

// The main window's switches and boxes that the rate imports use, when the window is open.
RateImportScreen mainRateScreen() {
    MainWindow* main = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<MainWindow*>(w)) main = m;
    if (!main) return {};
    return RateImportScreen{
        [main] { return main->Check5->isChecked(); },
        [main] { return main->Check7->isChecked(); },
        [main](const QString& text) { main->Text4->setText(text); },
        [main](const QString& text) {
            main->Label11->setText(text);
            main->Label11->repaint();
        },
    };
}

using RateImportProc = void (*)(const FeedContext&, const QString&, const QString&,
                                const RateImportScreen&);

// RateImport_X CLOSDATE FILENAME: the rate date is the working date the import runs on.
DriveRegistry::Procedure rateImportProcedure(RateImportProc import) {
    return [import](AppContext& c, const QStringList& a) {
        const QString closDate = drive::arg(a, 0);
        const QString fileName = drive::arg(a, 1);
        Session session = DriveSession(c);
        if (!closDate.isEmpty()) session.WorkingDate = closDate;
        const FeedContext fc{c.db(), c.ui(), session, c.settings().workFolder(), MainStatusLine()};
        import(fc, closDate, fileName, mainRateScreen());
        return QString();
    };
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

    // Market-watch staging and the rate imports into the daily-price table.
    p["sqlfile_forate"] = [](AppContext& c, const QStringList& a) {
        sqlfile_forate(feedContext(c), drive::arg(a, 0));
        return QString();
    };
    p["RateImport_New"] = rateImportProcedure(&RateImport_New);
    p["RateImport_NewMCX"] = rateImportProcedure(&RateImport_NewMCX);
    p["RateImport_NewUSE"] = rateImportProcedure(&RateImport_NewUSE);

    // The Excel market-watch sheet, its workbook's attachment, and the broadcast masters.
    p["RateImport_NOW"] = [](AppContext& c, const QStringList& a) {
        RateImport_NOW(feedContext(c), drive::arg(a, 0), drive::arg(a, 1), drive::arg(a, 2),
                       mainRateScreen());
        return QString();
    };
    p["InitRateExcel"] = [](AppContext& c, const QStringList&) {
        InitRateExcel(c.ui(), DriveSession(c).settings);
        return QString();
    };
    p["RateImport_BR"] = [](AppContext& c, const QStringList& a) {
        RateImport_BR(feedContext(c), drive::arg(a, 0), mainRateScreen());
        return QString();
    };
    p["GetLastclosTime_NSE"] = [](AppContext& c, const QStringList&) {
        return GetLastclosTime_NSE(c.db(), DriveSession(c).WorkingDate);
    };
    p["GetLastclosTime_MCXSX"] = [](AppContext& c, const QStringList&) {
        return GetLastclosTime_MCXSX(c.db(), DriveSession(c).WorkingDate);
    };
    // The MCX, USE and BSE trade imports, line by line and through the loader.
    auto tradeImport = [](void (*import)(const FeedContext&)) {
        return [import](AppContext& c, const QStringList&) {
            import(feedContext(c));
            return QString();
        };
    };
    p["mcxSXimportCSV"] = tradeImport(&mcxSXimportCSV);
    p["USEimportCSV"] = tradeImport(&USEimportCSV);
    p["BSEimportCSV"] = tradeImport(&BSEimportCSV);
    p["MCX_TradeImport"] = tradeImport(&MCX_TradeImport);
    p["BSE_TradeImport"] = tradeImport(&BSE_TradeImport);
    p["sqlfile_MCX"] = tradeImport(&sqlfile_MCX);
    p["sqlfile_BSE"] = tradeImport(&sqlfile_BSE);
}

}  // namespace tv
