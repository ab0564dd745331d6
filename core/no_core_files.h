#pragma once

// Every program of the installation holds something no file may keep: the gateway's password,
// the operators' passwords as typed, the default login's word, the drop code, a client's
// workbook. A crash must not leave them in a core file, whatever the machine's limits and
// whatever program the kernel hands a dump to: the process gives up its core size and its
// dumpability. Called first thing by every program's main. Without Qt, so that the small
// reader processes take it too.

namespace tv {

void NoCoreFiles();

}  // namespace tv
