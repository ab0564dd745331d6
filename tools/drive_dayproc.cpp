// The driver's table for dayproc: its windows by designer name, its procedures by name.

#include <QApplication>
#include <QLabel>

#include "app_context.h"
#include "drive_args.h"
#include "drive_parts.h"
#include "previous_day_data.h"
#include "previous_day_window.h"
#include "report_window.h"
#include "data_tuning_window.h"
#include "database_backup_window.h"
#include "drive_args.h"
#include "drive_parts.h"
#include "query_builder_window.h"
#include "data_refresh_window.h"
#include "drop_temp_tables.h"
#include "drop_temp_tables_window.h"
#include "expiry_update_window.h"

namespace tv {

namespace {

PreviousDayWindow* openPreviousDayWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<PreviousDayWindow*>(w); window && window->isVisible())
            return window;
    return nullptr;
}

}  // namespace

void RegisterDayProc(DriveRegistry& r) {
    auto& p = r.procedures;

    // --- Previous-day data from the back office ---------------------------------------------
    r.windows["varimp"] = {[](AppContext& c) -> QWidget* {
                               DriveSession(c);
                               return SingleInstance<PreviousDayWindow>(c);
                           },
                           true,
                           {},
                           QStringLiteral("m_start")};
    p["CheckInputs"] = [](AppContext&, const QStringList&) {
        PreviousDayWindow* window = openPreviousDayWindow();
        if (!window) throw std::invalid_argument("the window varimp is not open");
        return boolText(window->CheckInputs());
    };
    // The pulls take the records label to update (by its name in the open varimp; any other
    // name shows nothing) and the link name; they print True or False.
    using Pull = bool (*)(Database&, Interaction&, const ShowRecords&, const QString&);
    auto pull = [](Pull run) {
        return [run](AppContext& c, const QStringList& a) {
            DriveSession(c);
            QLabel* label = nullptr;
            if (PreviousDayWindow* window = openPreviousDayWindow())
                label = window->findChild<QLabel*>(drive::arg(a, 0));
            const ShowRecords records = [label](qint64 count) {
                if (!label) return;
                label->setText(QString::number(count));
                label->repaint();
            };
            return boolText(run(c.db(), c.ui(), records, drive::arg(a, 1)));
        };
    };
    p["UpdatePrevMargin"] = pull(&UpdatePrevMargin);
    p["UpdatePrevPL"] = pull(&UpdatePrevPL);
    p["UpdateIntLimit"] = pull(&UpdateIntLimit);
    p["UpdateFutMTM"] = pull(&UpdateFutMTM);
    p["UpdateOptionUsage"] = pull(&UpdateOptionUsage);
    // Administration: the query builder, the database backup and the data tuning.
    r.windows["querybld"] = {
        [](AppContext& c) -> QWidget* { return SingleInstance<QueryBuilderWindow>(c); },
        true,
        {},
        "m_query_bld"};
    r.windows["backup"] = {
        [](AppContext& c) -> QWidget* { return SingleInstance<DatabaseBackupWindow>(c); },
        true,
        {},
        "dbback"};
    r.windows["DataTuning"] = {
        [](AppContext& c) -> QWidget* { return SingleInstance<DataTuningWindow>(c); },
        true,
        {},
        "m_tunning"};
    // Day processing: the data refresh and the expiry update.
    r.windows["Data_Ref"] = {[](AppContext& c) -> QWidget* {
                                 DriveSession(c);
                                 return SingleInstance<DataRefreshWindow>(c);
                             },
                             true,
                             {},
                             "m_dataref"};
    r.windows["expupdate"] = {
        [](AppContext& c) -> QWidget* { return SingleInstance<ExpiryUpdateWindow>(c); },
        true,
        {},
        "expchng"};
    // The temporary-table drop opens only after its access code. Its connection and exchange
    // live as long as the program (this table), the window only while it is open.
    auto dropTool = std::make_shared<DropTempTables>();
    r.windows["droptemptable"] = {[dropTool](AppContext& c) -> QWidget* {
                                      if (!DropTablesCodeAccepted(c.settings(), c.ui()))
                                          return nullptr;
                                      return new DropTempTablesWindow(c, *dropTool);
                                  },
                                  true,
                                  {},
                                  "m_droptemp"};
}

}  // namespace tv
