#pragma once

// The stock holding import: SYSADM.HOLDING is replaced with a file of one value per client, in
// one transaction.

#include <QString>
#include <functional>

namespace tv {

class Database;
class RecordLayout;

// The layout of a line.
const RecordLayout& StockHoldingLayout();

// Told, after each row, the rows written so far and the client of the row.
using HoldingProgress = std::function<void(int rows, const QString& client)>;

// Every line is data: field 1 the client code (trimmed, never empty), field 2 the value (wholly
// a number, blanks around it allowed; 0 when the field is blank); further fields are not read.
// Returns the rows written;
// throws ImportError naming the file, the line and the field (an empty file, a line without a
// second field, a value that is no number), and then HOLDING is as it was.
int ImportStockHolding(Database& db, const QString& path, const HoldingProgress& progress = {});

}  // namespace tv
