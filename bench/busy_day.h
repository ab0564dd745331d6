#pragma once

// The benchmarks' busy day: a demo installation of today whose NSE trade file holds many more
// trades than the demo's own.

#include <QString>

namespace tv {

class InstallationSettings;

// Makes the installation under `root` (its database in root/TERAVOLK, its working folder in
// root/work, both written into `settings`) and appends `extra` trades to the demo's trade file:
// copies of the demo's own, each with a trade and order number of its own.
void MakeBusyDay(const QString& root, InstallationSettings& settings, int extra);

}  // namespace tv
