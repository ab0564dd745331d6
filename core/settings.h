#pragma once

// The installation settings: where the data source lives, the working folder for loader control
// files and logs, the back-office database links and the installation's secrets. A per-user INI
// file ($XDG_CONFIG_HOME/teravolk/teravolk.ini), written with defaults on first start. The file
// holds secrets: it is made, and kept, readable by its owner only (mode 0600).

#include <QMap>
#include <QString>

namespace tv {

// How long an operator's typed query may run when the settings name no other limit.
inline constexpr double kDefaultQueryTimeLimitSeconds = 60;

// The data-source name the system always opens.
inline const QString kDataSourceName = QStringLiteral("TERAVOLK");

class InstallationSettings {
  public:
    static QString defaultFile();

    // Reads `file`, writing it with the defaults first when it does not exist.
    explicit InstallationSettings(const QString& file = defaultFile());

    QString file() const { return file_; }
    // The folder of a data source ("TERAVOLK"); empty when the settings name none.
    QString dataSourceFolder(const QString& name = kDataSourceName) const;
    // Where loader control files and logs are written (the program folder of the original).
    QString workFolder() const;
    // A file the system keeps beside the program, in the working folder (made when missing):
    // the name in lower case without any leading folder, an Excel workbook as ".xlsx"
    // ("Comp_Margin.XLS" -> WORK/comp_margin.xlsx).
    QString workFile(const QString& name) const;
    // Back-office database links: link name (upper case) -> database file.
    QMap<QString, QString> links() const;
    // The password of the default login; empty until the installation sets one.
    QString defaultLoginPassword() const;
    // The longest a query typed in the query builder may run, in seconds ([query]
    // time_limit_seconds; fractions allowed; missing, not a number or not above zero: 60).
    double queryTimeLimitSeconds() const;

    void setValue(const QString& key, const QString& value);

  private:
    QString value(const QString& key) const;
    QString file_;
};

}  // namespace tv
