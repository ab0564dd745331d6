#pragma once
#include <QStringList>
namespace tv {
// CREATE statements for the tables a new data source must already hold before the
// first start-up (the ones start-up and the upgrade run alter but never create).
QStringList baseSchemaStatements();
}  // namespace tv
