#pragma once

// The exposure-margin percentage import: the MCX rows of SYSADM.COMTMPER are replaced with those
// of an MCX exposure-margin text file, in one transaction.

#include <QString>

#include "daily_margin_import.h"

namespace tv {

class Database;

// The file's first line is a header; every further line gives one row: the instrument from
// field 4 (blanks around it removed), the expiry from field 5, the percentage from the number
// field 8 begins with, lot size 0. Returns the rows written; throws ImportFileError naming the
// file and line, and then COMTMPER is as it was.
int ImportMcxExposureMargins(Database& db, const QString& path, const RowProgress& progress = {});

}  // namespace tv
