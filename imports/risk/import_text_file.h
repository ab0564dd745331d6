#pragma once

#include "oracle_values.h"

// Reading the back office's and the exchanges' text files for the ledger, terminal-id and
// client-margin imports as whole lines, each then read by its layout.

#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>

#include "database.h"
#include "field_reader.h"
#include "import_error.h"

namespace tv {

// The lines of a text file in the order they stand (core's ReadTextLines: Latin-1, lines ended by
// CR LF, LF or CR; a final line end does not make an empty last line). Throws ImportError when
// the file cannot be read or holds a line too long to take.
QStringList ReadImportLines(const QString& path);

}  // namespace tv
