// The one table of what the driver can reach: every window by its designer name and every public
// procedure by its name. Arguments arrive as typed on the command line; dates as dd-mm-yyyy.
// A by-reference argument that the procedure rewrites follows the result as a further field.

#include <QApplication>

#include "app_context.h"
#include "date_helpers.h"
#include "db_helpers.h"
#include "drive_args.h"
#include "drive_parts.h"
#include "driver.h"
#include "live_rate.h"
#include "login_dialog.h"
#include "main_window.h"
#include "oracle_values.h"
#include "parameter_window.h"
#include "schema_upgrade.h"
#include "settings_row.h"
#include "startup_checks.h"

namespace tv {

using drive::arg;
using drive::date;
using drive::number;

void RegisterSystem(DriveRegistry& r) {
    auto& w = r.windows;
    // The start-up object: its load runs the whole start-up; a failed one ends the program.
    w["Main"] = {[](AppContext& c) -> QWidget* {
                     auto* main = new MainWindow(c);
                     if (main->load()) return main;
                     delete main;
                     return nullptr;
                 },
                 false, [](QWidget* main) { static_cast<MainWindow*>(main)->activateFirstTime(); }};
    w["login"] = {[](AppContext& c) -> QWidget* { return new LoginDialog(c, {}, {}); }, true};

    auto& p = r.procedures;
    // Procedures of the main window act on the one that is open.
    auto mainWindow = []() -> MainWindow& {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* main = qobject_cast<MainWindow*>(w)) return *main;
        throw std::invalid_argument("the main window is not open");
    };
    p["ShowTradeSummary"] = [mainWindow](AppContext&, const QStringList&) {
        mainWindow().ShowTradeSummary();
        return QString();
    };
    p["ShowGridTotal"] = [mainWindow](AppContext&, const QStringList&) {
        mainWindow().ShowGridTotal();
        return QString();
    };
    p["ShowGridTotal_1"] = [mainWindow](AppContext&, const QStringList&) {
        mainWindow().ShowGridTotal_1();
        return QString();
    };
    p["ShowGridTotal_2"] = [mainWindow](AppContext&, const QStringList&) {
        mainWindow().ShowGridTotal_2();
        return QString();
    };
    // The settings loads; the result is the refresh countdown they set.
    p["LoadSettings"] = [](AppContext& c, const QStringList&) {
        LoadSettings(c.db(), c.session());
        return QString::number(c.session().RefTime);
    };
    p["ReloadSettings"] = [](AppContext& c, const QStringList&) {
        ReloadSettings(c.db(), c.session());
        return QString::number(c.session().RefTime);
    };
    p["Grid_sort"] = [mainWindow](AppContext&, const QStringList&) {
        mainWindow().Grid_sort();
        return QString();
    };
    // Shared database and date helpers.
    p["ShowError"] = [](AppContext& c, const QStringList& a) {
        ShowError(c.ui(), a.join(' '));
        return QString();
    };
    p["TableExists"] = [](AppContext& c, const QStringList& a) {
        return boolText(TableExists(c.db(), arg(a, 0)));
    };
    p["ColumnExists"] = [](AppContext& c, const QStringList& a) {
        return boolText(ColumnExists(c.db(), arg(a, 0), arg(a, 1)));
    };
    p["IndexExists"] = [](AppContext& c, const QStringList& a) {
        return boolText(IndexExists(c.db(), arg(a, 0), arg(a, 1)));
    };
    p["PackageExists"] = [](AppContext& c, const QStringList& a) {
        return boolText(PackageExists(c.db(), arg(a, 0)));
    };
    p["ToOraDate"] = [](AppContext&, const QStringList& a) {
        return ddMmYyyy(ToOraDate(arg(a, 0)));
    };
    p["OraRound"] = [](AppContext&, const QStringList& a) {
        return numberText(OraRound(number(a, 0), static_cast<int>(number(a, 1))));
    };
    p["OraFix"] = [](AppContext&, const QStringList& a) {
        return numberText(OraFix(number(a, 0), a.size() > 1 ? static_cast<int>(number(a, 1)) : 0));
    };
    p["GetNextSequence"] = [](AppContext& c, const QStringList&) {
        return QString::number(GetNextSequence(c.db()));
    };
    p["CheckDateText"] = [](AppContext&, const QStringList& a) {
        QString text = a.value(0);
        const bool ok = CheckDateText(text);
        return boolText(ok) + '\t' + text;
    };
    p["SecondsToDateText"] = [](AppContext&, const QStringList& a) {
        return SecondsToDateText(static_cast<qint32>(number(a, 0)));
    };
    p["NextWorkingDay"] = [](AppContext& c, const QStringList& a) {
        return ddMmYyyy(NextWorkingDay(c.db(), date(a, 0), static_cast<int>(number(a, 1))));
    };

    // Schema upgrade run.
    p["UpdateDatabase"] = [](AppContext& c, const QStringList&) {
        const QString company =
            c.db()
                .scalar(QStringLiteral("select company from sysadm.para where exchange='MCX'"))
                .toString();
        return QString::number(UpdateDatabase(c.db(), c.ui(), company).failedSteps);
    };

    // Live broadcast rates.
    p["UPD_LRATE"] = [](AppContext& c, const QStringList& a) {
        UPD_LRATE(c.db(), number(a, 0), number(a, 1), arg(a, 2), number(a, 3), number(a, 4),
                  number(a, 5), number(a, 6), number(a, 7), number(a, 8));
        return QString();
    };

    // Start-up schema checks.
    p["StartupSchemaChecks"] = [](AppContext& c, const QStringList& a) {
        StartupSchemaChecks(c.db(), static_cast<int>(number(a, 0)));
        return QString();
    };

    // System parameters window.
    r.windows["Parameter"] = {[](AppContext& c) -> QWidget* { return new ParameterWindow(c, {}); },
                              true};

    RegisterMainWindowParts(r);
    RegisterFeeds(r);
    RegisterRisk(r);
    RegisterRiskImports(r);
    RegisterEodImports(r);
    RegisterDayProc(r);
    RegisterReports(r);
    RegisterMasters(r);
    RegisterSms(r);
}

}  // namespace tv
