#pragma once

// The installation settings: where the data source lives, the working folder for loader control
// files and logs, the back-office database links and the installation's secrets. A per-user INI
// file ($XDG_CONFIG_HOME/teravolk/teravolk.ini), written with defaults on first start. The file
// holds secrets: it is made, and kept, readable by its owner only (mode 0600). It also names
// programs that are run: a file of another user, or one that others may change (or below a
// folder, from `/` down, that others may change), is not used.
//
// The file is read once, at the start; the run keeps those values and the changes it stores.
// It is checked on what was opened, at that read and at every write: its folders are walked from
// `/` (CheckedFolder), it is opened in the last one without following a link, and its owner and
// rights are taken from the open descriptor. Every write goes to a new file renamed over the
// name, so a name swapped meanwhile is never written through.

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>
#include <utility>

#include "link_files.h"

namespace tv {

// How long an operator's typed query may run when the settings name no other limit.
inline constexpr double kDefaultQueryTimeLimitSeconds = 60;
// The limits a [query] time_limit_seconds must keep.
inline constexpr double kMinQueryTimeLimitSeconds = 1;
inline constexpr double kMaxQueryTimeLimitSeconds = 3600;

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

    // What a run reads of the file: every value, or every value but the [secrets], for a tool
    // that needs none of them and so never holds them (nor leaves them in a core file).
    enum class Secrets { Read, Leave };

    // Reads `file`. Throws SettingsError when it is refused: missing (with Missing::Refuse), a
    // link or not a plain file, another user's, writable by others or in a folder others may
    // change, or not this program's settings (empty, or not an INI file with its sections).
    // Found readable by others, it is narrowed to its owner, once it has been read as the
    // settings. Its folders, when it is made, are the owner's alone. A [query]
    // time_limit_seconds outside its limits is said on standard error and in notes().
    explicit InstallationSettings(const QString& file = defaultFile(),
                                  Missing missing = Missing::Create,
                                  Secrets secrets = Secrets::Read);

    // The settings a program or tool runs with: the file given with --config, which must exist,
    // or else the default file, made with the defaults on first start. Throws SettingsError, also
    // when they name no folder for the data source, and when a link of [links] takes the name of
    // a schema of the database (SYSTEM, SYSADM, TEMP, MAIN) or is given twice (in any case, or
    // in two [links] sections), naming it.
    static InstallationSettings forRun(const std::optional<QString>& configFile,
                                       Secrets secrets = Secrets::Read);

    // Why `file` cannot be the installation's settings; empty when it can.
    static QString refusalOf(const QString& file);
    // The same of this file, as it stands now: checked again before anything it names is run,
    // as the file may have been replaced since it was read.
    QString refusal() const { return refusalOf(file_); }

    // What the start found amiss in settings it still uses (a value refused, its default used).
    QStringList notes() const { return notes_; }

    QString file() const { return file_; }
    // The folder of a data source ("TERAVOLK"); empty when the settings name none. A relative
    // folder is read against the settings file's folder.
    QString dataSourceFolder(const QString& name = kDataSourceName) const;
    // Where loader control files and logs are written (the program folder of the original); a
    // relative folder is read against the settings file's folder.
    QString workFolder() const;
    // A file the system keeps beside the program, in the working folder (made when missing;
    // SettingsError when it, or a folder above it, is another user's or writable by others):
    // the name in lower case without any leading folder, an Excel workbook as ".xlsx"
    // ("Comp_Margin.XLS" -> WORK/comp_margin.xlsx).
    QString workFile(const QString& name) const;
    // Back-office database links: link name (upper case) -> database file. A relative file is
    // read against the settings file's folder, and only when it is the operator's own.
    LinkFiles links() const;
    // The password of the default login; empty until the installation sets one.
    QString defaultLoginPassword() const;
    // The longest a query typed in the query builder may run, in seconds ([query]
    // time_limit_seconds, 1 to 3600, fractions allowed; missing or outside them: 60).
    double queryTimeLimitSeconds() const;

    // A value by "section/key", as the file held it at the start (or as this run stored it); a
    // list (items split at commas) joined with ", ". Empty when missing.
    QString value(const QString& key) const;
    // The same as its items: one for a plain value, none when missing.
    QStringList values(const QString& key) const;

    // Stores a value, or removes the key, in the file as it stands now (what else it holds is
    // kept) and in this run's values. The file is written anew (mode 0600) and renamed over its
    // name; throws SettingsError, changing nothing, when the file is refused now or was replaced
    // while it was written.
    void setValue(const QString& key, const QString& value);
    void remove(const QString& key);

  private:
    // A value as read: its section, and its items (one for a plain value).
    struct Entry {
        QString section;
        QStringList items;
    };
    void writeDefaults();
    void change(const QString& key, const std::optional<QString>& value);
    // Keeps a value as it now stands in the file: its section and items, or none when removed.
    void keep(const QString& key, const std::optional<std::pair<QString, QStringList>>& entry);
    QString file_;
    QStringList notes_;
    // Why [links] as the file held it at the start cannot be used (forRun); empty when it can.
    QString linksRefusal_;
    QMap<QString, Entry> entries_;  // "section/key" -> value, read once at the start
};

// Why the program cannot write in `folder` (the database folder, the working folder), as
// "cannot write the database folder /x/y: Read-only file system"; empty when it can. `what`
// names the folder ("database folder").
QString FolderWriteRefusal(const QString& what, const QString& folder);

}  // namespace tv
