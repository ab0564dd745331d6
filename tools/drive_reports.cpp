// The driver's table for reports: its windows by designer name, its procedures by name.

#include "drive_args.h"
#include "drive_parts.h"
#include "report_window.h"
#include "span_per_lot_window.h"

namespace tv {

void RegisterReports(DriveRegistry& r) {
    // Per-lot symbol margin.
    r.windows["SPAN_PER"] = {
        [](AppContext& c) -> QWidget* { return SingleInstance<SpanPerLotWindow>(c); },
        true,
        {},
        "symmar"};
}

}  // namespace tv
