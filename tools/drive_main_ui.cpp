// The driver's table for ui/main: its windows by designer name, its procedures by name.

#include "drive_args.h"
#include "drive_parts.h"

namespace tv {

void RegisterMainWindowParts(DriveRegistry& r) {
    (void)r;
}

}  // namespace tv
