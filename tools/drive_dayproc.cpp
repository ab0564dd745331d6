// The driver's table for dayproc: its windows by designer name, its procedures by name.

#include "data_tuning_window.h"
#include "database_backup_window.h"
#include "drive_args.h"
#include "drive_parts.h"
#include "query_builder_window.h"

namespace tv {

void RegisterDayProc(DriveRegistry& r) {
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
}

}  // namespace tv
