// The driver's table for reports: its windows by designer name, its procedures by name.

#include "drive_args.h"
#include "drive_parts.h"

namespace tv {

void RegisterReports(DriveRegistry& r) {
    (void)r;
}

}  // namespace tv
