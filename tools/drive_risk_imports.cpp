// The driver's table for imports/risk: its windows by designer name, its procedures by name.

#include "drive_args.h"
#include "drive_parts.h"

namespace tv {

void RegisterRiskImports(DriveRegistry& r) {
    (void)r;
}

}  // namespace tv
