// The driver's table for sms: its windows by designer name, its procedures by name.

#include "drive_args.h"
#include "drive_parts.h"

namespace tv {

void RegisterSms(DriveRegistry& r) {
    (void)r;
}

}  // namespace tv
