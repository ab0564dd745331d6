#pragma once

// The exposure-margin percentage import: the MCX rows of SYSADM.COMTMPER are replaced with those
// of an MCX exposure-margin text file, in one transaction.

#include <QString>

#include "daily_margin_import.h"

namespace tv {

class Database;
class RecordLayout;

// The layout of a line after the header.
const RecordLayout& ExposureMarginLayout();

// The file's first line is a header; every further line gives one row: the instrument from
// field 4 (blanks around it removed, never empty), the expiry from field 5, the percentage from
// field 8 (wholly a number; 0 when blank), lot size 0; the other fields are not read. Returns the
// rows written; throws ImportError naming the file, the line and the field, and then COMTMPER is as
// it was.
int ImportMcxExposureMargins(Database& db, const QString& path, const RowProgress& progress = {});

}  // namespace tv
