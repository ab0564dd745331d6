#pragma once

// The settings of the online trade import: the table IMPFILES (one row per file type: "TRADE"
// for the trade file and its minutes between imports, "NETPOS" for a report time), and what the
// online trade import window reads when it loads.

#include <QString>
#include <optional>

namespace tv {

class Database;

// Creates SYSADM.IMPFILES when it is missing.
void EnsureImpFiles(Database& db);

struct ImpFilesRow {
    QString path;
    QString time;  // minutes as text ("" when NULL)
    std::optional<double> minutes;
};

// The first row of the file type, or nullopt.
std::optional<ImpFilesRow> LoadImpFilesRow(Database& db, const QString& fileType);

// What the online trade import window shows when it loads.
struct OnlineImportSetup {
    QString tradeDate;     // today, dd-mm-yyyy
    QString exchangeCode;  // FOCMID of the first PARA row, when not NULL
    QString tradeFile;     // PATH of the "TRADE" row
    int interval = 300;    // seconds between automatic imports: TIME x 60, else 300
};
OnlineImportSetup LoadOnlineImportSetup(Database& db);

// The folder in which the trade file dialog opens (FOLDERS of the first PARA row), or "".
QString TradeFileFolder(Database& db);

// The outcome of a save of the settings windows.
struct SettingsSave {
    bool saved = false;
    QString message;  // why a value was refused ("" when saved or when nothing was to be saved)
};

// Saves (fileType, path, minutes): nothing when the path or the minutes are empty. Minutes must
// be a number that fits one digit (0 to 9), the path at most 100 characters.
SettingsSave SaveImportSetting(Database& db, const QString& fileType, const QString& path,
                               const QString& minutes);
// Saves (fileType, minutes) with PATH left as it is (NULL for a new row).
SettingsSave SaveTimeSetting(Database& db, const QString& fileType, const QString& minutes);

}  // namespace tv
