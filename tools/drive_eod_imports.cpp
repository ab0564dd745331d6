// The driver's table for imports/eod: its windows by designer name, its procedures by name.

#include "drive_args.h"
#include "drive_parts.h"

namespace tv {

void RegisterEodImports(DriveRegistry& r) {
    (void)r;
}

}  // namespace tv
