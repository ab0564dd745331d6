#pragma once

// The installation settings: where the data source lives, the working folder for loader control
// files and logs, the back-office database links and the installation's secrets. A per-user INI
// file ($XDG_CONFIG_HOME/teravolk/teravolk.ini), written with defaults on first start. The file
// holds secrets: it is made, and kept, readable by its owner only (mode 0600). It also names
// programs that are run: a file of another user, or one that others may change, is not used.

#include <QMap>
#include <QString>
#include <optional>
#include <stdexcept>

namespace tv {

// How long an operator's typed query may run when the settings name no other limit.
inline constexpr double kDefaultQueryTimeLimitSeconds = 60;

// The data-source name the system always opens.
inline const QString kDataSourceName = QStringLiteral("TERAVOLK");

// A settings file that cannot be used; the message names it and says why.
class SettingsError : public std::runtime_error {
  public:
    explicit SettingsError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    QString message() const { return message_; }

  private:
    QString message_;
};

class InstallationSettings {
  public:
    static QString defaultFile();

    // What a settings file that does not exist gets.
    enum class Missing {
        Create,  // written with the defaults (the default file on first start)
        Refuse,  // a SettingsError: a name the operator gave is mistyped, not a new installation
    };

    // Reads `file`. Throws SettingsError when it is refused: missing (with Missing::Refuse), not
    // a plain file, another user's, or writable by others. Its folders, when it is made, are the
    // owner's alone.
    explicit InstallationSettings(const QString& file = defaultFile(),
                                  Missing missing = Missing::Create);

    // The settings a program or tool runs with: the file given with --config, which must exist,
    // or else the default file, made with the defaults on first start. Throws SettingsError.
    static InstallationSettings forRun(const std::optional<QString>& configFile);

    // Why `file` cannot be the installation's settings; empty when it can.
    static QString refusalOf(const QString& file);
    // The same of this file, as it stands now: checked again before anything it names is run,
    // as the file may have been replaced since it was read.
    QString refusal() const { return refusalOf(file_); }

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
    void writeDefaults();
    QString value(const QString& key) const;
    QString file_;
};

}  // namespace tv
